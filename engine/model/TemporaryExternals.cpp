/*
 * Keeps a module's external files as numbered temporary copies in one directory and moves them in
 * and out of a module file. Each record pairs an entry name and an owner (the list kind) with the
 * temporary path, its size and the identity of the file created; later opens and deletes go
 * through openIfSame or deleteFileIfSame with that identity. Copies come from source files
 * (addFile), other copies (addCopyOf) or a module file's appendix (extract), and go to a directory
 * (copyOut) or into a module file (appendTo). The destructor deletes every copy.
 */
#include "model/TemporaryExternals.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

#include "model/ExternalEntry.h"
#include "platform/Platform.h"

namespace orven::model {

namespace {

// One counter for the whole process: -1 when the library is loaded,
// increased before every try.
long long g_temporaryCounter = -1;

// Chunk size for copyBytes: 40000 bytes go as 16384, 16384 and 7232.
constexpr std::size_t kBlock = 16384;

// Every path the store builds or keeps passes through here, so it holds "\" only.
std::string backslashed(std::string text) {
    for (char& c : text) {
        if (c == '/')
            c = '\\';
    }
    return text;
}

// Little-endian: 0x01020304 is written as the bytes 04 03 02 01, the order getU32 reads back.
void putU32(unsigned char* p, std::uint32_t v) {
    p[0] = static_cast<unsigned char>(v & 0xff);
    p[1] = static_cast<unsigned char>((v >> 8) & 0xff);
    p[2] = static_cast<unsigned char>((v >> 16) & 0xff);
    p[3] = static_cast<unsigned char>((v >> 24) & 0xff);
}

std::uint32_t getU32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// Copies exactly n bytes from the current position of in to the current
// position of out.
bool copyBytes(platform::File& in, platform::File& out, std::uint64_t n) {
    std::array<char, kBlock> block;
    while (n > 0) {
        // The last chunk is the remainder; any failed read or write makes the whole copy return
        // false.
        std::size_t chunk = n < kBlock ? static_cast<std::size_t>(n) : kBlock;
        if (!in.read(block.data(), chunk) || !out.write(block.data(), chunk))
            return false;
        n -= chunk;
    }
    return true;
}

}  // namespace

TemporaryExternals::TemporaryExternals(std::string_view directory, std::string_view groupName)
    : directory_(backslashed(std::string(directory))), groupName_(groupName) {}

TemporaryExternals::~TemporaryExternals() {
    removeAll();
}

void TemporaryExternals::resetCounterForTests() {
    g_temporaryCounter = -1;
}

bool TemporaryExternals::createTemporary(std::string& name, platform::File& file,
                                         platform::FileIdentity& identity) {
    // Every name tried costs one number; a directory full of other files
    // ends the search instead of going on for ever.
    for (int tries = 0; tries < 100000; ++tries) {
        // Increased before use, so the first name of the process ends in _0.tmp; numbers are never
        // reused, even after a copy is deleted.
        ++g_temporaryCounter;
        name = backslashed(directory_ + "/" + groupName_ + "_" +
                           std::to_string(g_temporaryCounter) + ".tmp");
        file = platform::createNewFile(name, true);
        if (file) {
            // The identity is taken from the open handle, so it describes the file this call
            // created.
            identity = platform::identityOf(file);
            return true;
        }
        // Anything that stands under the name (a read-only file, a
        // directory, a link) is left alone; any other failure is final.
        if (platform::lastErrorNumber() != EEXIST)
            return false;
    }
    return false;
}

bool TemporaryExternals::ensureDirectory() const {
    return platform::isDirectory(directory_) || platform::makeDirectory(directory_);
}

bool TemporaryExternals::addFile(std::string_view path, std::string_view name, int owner) {
    std::string source = backslashed(std::string(path) + "/" + std::string(name));
    if (!ensureDirectory())
        return false;
    platform::File in = platform::openExisting(source);
    if (!in)
        return false;
    Record record{std::string(name), std::string(), 0, owner, {}};
    platform::File out;
    // A failed creation leaves no file behind, so only the later failures delete a temporary copy.
    if (!createTemporary(record.temporaryPath, out, record.identity))
        return false;
    bool ok = platform::copyContent(in, out);
    // The size of what was really copied.
    std::int64_t size = out.tell();
    // A failed close or an unknown size (negative tell) also fails the add.
    ok = out.close() && ok && size >= 0;
    if (!ok) {
        // Deleted only if it is still the file this call created, so nothing that took its name is
        // removed.
        platform::deleteFileIfSame(record.temporaryPath, record.identity);
        return false;
    }
    record.size = static_cast<std::uint64_t>(size);
    records_.push_back(std::move(record));
    return true;
}

int TemporaryExternals::indexOf(std::string_view name) const {
    for (std::size_t i = 0; i < records_.size(); ++i) {
        if (records_[i].name == name)
            return static_cast<int>(i);
    }
    return -1;
}

int TemporaryExternals::indexOf(std::string_view name, int owner) const {
    for (std::size_t i = 0; i < records_.size(); ++i) {
        // A name may stand once per owner, so both must match to find one list's copy.
        if (records_[i].name == name && records_[i].owner == owner)
            return static_cast<int>(i);
    }
    return -1;
}

void TemporaryExternals::setOwner(std::size_t position, int owner) {
    if (position < records_.size())
        records_[position].owner = owner;
}

bool TemporaryExternals::addCopyOf(std::size_t position, int owner) {
    if (position >= records_.size())
        return false;
    const Record& from = records_[position];
    // The source is opened only if it is still the copy this store created.
    platform::File in = platform::openIfSame(from.temporaryPath, from.identity);
    if (!in)
        return false;
    Record record{from.name, std::string(), from.size, owner, {}};
    platform::File out;
    if (!createTemporary(record.temporaryPath, out, record.identity))
        return false;
    bool ok = platform::copyContent(in, out);
    ok = out.close() && ok;
    if (!ok) {
        platform::deleteFileIfSame(record.temporaryPath, record.identity);
        return false;
    }
    records_.push_back(std::move(record));
    return true;
}

bool TemporaryExternals::removeAt(std::size_t position) {
    if (position >= records_.size())
        return false;
    // Moved out and erased first, so the record leaves the list even when its file cannot be
    // deleted; the result reports only the deletion.
    Record record = std::move(records_[position]);
    records_.erase(records_.begin() + static_cast<std::ptrdiff_t>(position));
    return platform::deleteFileIfSame(record.temporaryPath, record.identity);
}

bool TemporaryExternals::copyOut(std::size_t position, std::string_view directory,
                                 std::string_view name) const {
    if (position >= records_.size() || !isPlainFileName(name))
        return false;
    std::string destination = backslashed(std::string(directory) + "/" + std::string(name));
    const Record& r = records_[position];
    platform::File in = platform::openIfSame(r.temporaryPath, r.identity);
    if (!in)
        return false;
    platform::ReplacementFile out;
    // Each step runs only if the one before succeeded; the destination is written through a
    // ReplacementFile and committed only after a full copy.
    return out.open(destination) && platform::copyContent(in, out.file()) && out.commit(false);
}

void TemporaryExternals::removeAll() {
    // Each removeAt erases its record whether or not the file goes, so the loop always ends.
    while (!records_.empty())
        removeAt(0);
}

bool TemporaryExternals::extract(std::string_view moduleFile, std::uint64_t position) {
    // Earlier records and copies are dropped first; on failure fail() also drops those extracted
    // so far, so the store is left empty.
    removeAll();
    auto fail = [this] {
        removeAll();
        return false;
    };
    platform::FileStatus status = platform::fileStatus(moduleFile);
    platform::File in = platform::openExisting(moduleFile);
    if (!in)
        return fail();
    const std::uint64_t fileSize = status.size;
    unsigned char head[4];
    // The four-byte count must fit between position and the end of the file.
    if (position > fileSize || fileSize - position < 4)
        return fail();
    if (!in.seek(position) || !in.read(head, 4))
        return fail();
    const std::uint64_t count = getU32(head);
    // With position 1000 and count 2 the table ends at 1004 + 2 * kRecordSize, and every embedded
    // file must start at or after that point.
    const std::uint64_t tableEnd = position + 4 + kRecordSize * count;
    if (tableEnd > fileSize)
        return fail();
    // The embedded files lie after the table; together they cannot be
    // larger than what the file holds after it.
    std::uint64_t room = fileSize - tableEnd;
    if (count > 0 && !ensureDirectory())
        return fail();
    for (std::uint64_t k = 0; k < count; ++k) {
        unsigned char record[kRecordSize];
        if (!in.seek(position + 4 + kRecordSize * k) || !in.read(record, kRecordSize)) {
            return fail();
        }
        // The name ends with its zero byte within the field: a field full of
        // name bytes holds a name that no saved file could carry again.
        std::size_t nameLength = 0;
        while (nameLength < kNameField && record[nameLength] != 0)
            ++nameLength;
        if (nameLength == kNameField)
            return fail();
        std::string name(reinterpret_cast<const char*>(record), nameLength);
        std::uint64_t start = getU32(record + kNameField);
        std::uint64_t size = getU32(record + kNameField + 4);
        // Each file must lie wholly inside the module file after the table, and the sizes may not
        // add up to more than room: two 600-byte entries with 1000 bytes after the table fail at
        // the second.
        if (start < tableEnd || start > fileSize || size > fileSize - start || size > room) {
            return fail();
        }
        room -= size;
        // Extracted copies start with no owner; setOwner can assign one.
        Record r{std::move(name), std::string(), size, kNoOwner, {}};
        platform::File out;
        if (!createTemporary(r.temporaryPath, out, r.identity))
            return fail();
        // The seek is needed because start can lie anywhere after the table, not just after the
        // previous file.
        bool ok = in.seek(start) && copyBytes(in, out, size);
        ok = out.close() && ok;
        if (!ok) {
            platform::deleteFileIfSame(r.temporaryPath, r.identity);
            return fail();
        }
        records_.push_back(std::move(r));
    }
    return true;
}

std::vector<std::size_t> TemporaryExternals::appendixOrder() const {
    // Every record keeps its place, except that the records of one name
    // take their places in the order of their owners' lists.
    auto rank = [](int owner) {
        switch (owner) {
            case 0:  // external data
                return 0;
            case 1:  // external code
                return 1;
            case 3:  // external passive
                return 2;
            default:
                return 3;
        }
    };
    std::vector<std::size_t> order(records_.size());
    std::vector<bool> placed(records_.size(), false);
    // Records [A owner 3, B owner 0, A owner 0] give order [2, 1, 0]: the two A records swap
    // places so the data copy comes first, and B stays at position 1.
    for (std::size_t i = 0; i < records_.size(); ++i) {
        if (placed[i])
            continue;
        std::vector<std::size_t> same;
        for (std::size_t j = i; j < records_.size(); ++j) {
            if (!placed[j] && records_[j].name == records_[i].name)
                same.push_back(j);
        }
        std::vector<std::size_t> byOwner = same;
        // stable_sort keeps records of equal rank, such as two without owner, in their present
        // order.
        std::stable_sort(byOwner.begin(), byOwner.end(), [&](std::size_t a, std::size_t b) {
            return rank(records_[a].owner) < rank(records_[b].owner);
        });
        for (std::size_t k = 0; k < same.size(); ++k) {
            order[same[k]] = byOwner[k];
            placed[same[k]] = true;
        }
    }
    return order;
}

bool TemporaryExternals::appendTo(platform::File& out, std::uint64_t position) const {
    const std::uint64_t count = records_.size();
    std::uint64_t next = position + 4 + kRecordSize * count;
    std::vector<unsigned char> table(4 + kRecordSize * count, 0);
    if (count > 0xffffffffULL)
        return false;
    const std::vector<std::size_t> order = appendixOrder();
    putU32(table.data(), static_cast<std::uint32_t>(count));
    for (std::size_t k = 0; k < records_.size(); ++k) {
        const Record& r = records_[order[k]];
        // The name field holds at most 127 bytes and a zero byte; a longer
        // name could not be found again.
        if (r.name.size() >= kNameField)
            return false;
        if (next > 0xffffffffULL || r.size > 0xffffffffULL)
            return false;
        unsigned char* p = table.data() + 4 + kRecordSize * k;
        std::memcpy(p, r.name.data(), r.name.size());
        putU32(p + kNameField, static_cast<std::uint32_t>(next));
        putU32(p + kNameField + 4, static_cast<std::uint32_t>(r.size));
        next += r.size;
    }
    // The last file may end exactly at 2^32, but the files as a whole may not go beyond it.
    if (next > 0x100000000ULL)
        return false;
    // The whole table is written before any content, and the files then follow in the same order
    // as their records, so each start computed above is where its bytes land.
    if (!out.seek(position) || !out.write(table.data(), table.size()))
        return false;
    for (std::size_t k : order) {
        const Record& r = records_[k];
        platform::File in = platform::openIfSame(r.temporaryPath, r.identity);
        // A copy whose identity no longer matches, or a copy that cannot be read in full, ends the
        // write with false.
        if (!in || !copyBytes(in, out, r.size))
            return false;
    }
    return true;
}

bool TemporaryExternals::appendTo(std::string_view moduleFile, std::uint64_t position) const {
    platform::File out = platform::openExisting(moduleFile);
    if (!out)
        return false;
    bool ok = appendTo(out, position);
    return out.close() && ok;
}

}  // namespace orven::model
