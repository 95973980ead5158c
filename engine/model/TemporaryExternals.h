// A module's store of external files: private copies of the files that its
// external entries name, kept as temporary files in the engine's externals
// directory, and embedded into (and extracted from) the appendix of a
// module file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Platform.h"

namespace orven::model {

class TemporaryExternals {
  public:
    struct Record {
        std::string name;           // the name by which entries refer to the copy
        std::string temporaryPath;  // full name of the temporary file
        std::uint64_t size = 0;     // size of the file when it was stored
        // The list whose entry the copy belongs to (an external kind), or
        // kNoOwner while no entry has claimed it: the same name may stand in
        // several lists, each entry with its own copy.
        int owner = kNoOwner;
        // The temporary file this store created: only that file is read back
        // and deleted, whatever may later stand under its name.
        platform::FileIdentity identity;
    };
    static constexpr int kNoOwner = -1;

    // Size of one record of the appendix table: 128 bytes of name, position
    // and size.
    static constexpr std::uint64_t kRecordSize = 136;
    static constexpr std::size_t kNameField = 128;

    // "/" in the directory become "\".
    TemporaryExternals(std::string_view directory, std::string_view groupName);
    // Deletes every temporary file of the store.
    virtual ~TemporaryExternals();
    TemporaryExternals(const TemporaryExternals&) = delete;
    TemporaryExternals& operator=(const TemporaryExternals&) = delete;

    const std::string& directory() const { return directory_; }
    const std::string& groupName() const { return groupName_; }
    const std::vector<Record>& records() const { return records_; }
    std::size_t size() const { return records_.size(); }

    // Creates the next free temporary file, such as externals\xtrnl_0.tmp:
    // the numbers come from one counter for the whole process and are never
    // reused; a name under which anything stands (a file, a directory, a
    // link, even a dangling one) is passed over. The file is created
    // exclusively, readable by its owner only, and never through a link.
    // False when no file can be created in the directory.
    bool createTemporary(std::string& name, platform::File& file, platform::FileIdentity& identity);

    // Copies path + "/" + name into a new temporary file and appends its
    // record for the owner; false (and no record, no temporary file) when a
    // file cannot be opened or the copy fails.
    bool addFile(std::string_view path, std::string_view name, int owner = kNoOwner);

    // Position of the first record with that name, -1 when there is none.
    int indexOf(std::string_view name) const;
    // Position of the record of that name that belongs to the owner.
    int indexOf(std::string_view name, int owner) const;
    // Gives a record to an owner.
    void setOwner(std::size_t position, int owner);
    // Appends a second copy of a record's file for another owner.
    bool addCopyOf(std::size_t position, int owner);

    // Takes the record out and deletes its temporary file; false for a
    // position out of range or a file that cannot be deleted (the record is
    // gone all the same).
    bool removeAt(std::size_t position);

    // Copies the record's file to directory + "/" + name, replacing a file of
    // that name. Refused for a position out of range and for a name that
    // would lead out of the directory (see isPlainFileName).
    bool copyOut(std::size_t position, std::string_view directory, std::string_view name) const;

    void removeAll();

    // Replaces the records by the files embedded in the appendix of a module
    // file that starts at the given position; the records have no owner yet.
    // Counts, positions and sizes are checked against the file's real size,
    // and a name field must end with its zero byte; any failure leaves the
    // store empty and gives false.
    bool extract(std::string_view moduleFile, std::uint64_t position);

    // Writes the appendix at the position of an open file: the count, the
    // table, then every file's bytes. Records of the same name are written
    // in the order of their owners' lists (data, code, passive), the order
    // in which loading gives them back. False on any write or read failure,
    // or when a position would not fit the 32-bit fields.
    bool appendTo(platform::File& out, std::uint64_t position) const;
    // The same into an existing file.
    bool appendTo(std::string_view moduleFile, std::uint64_t position) const;

    // Resets the process-wide temporary-name counter (for tests only).
    static void resetCounterForTests();

  private:
    bool ensureDirectory() const;
    // The order in which appendTo writes the records.
    std::vector<std::size_t> appendixOrder() const;

    std::string directory_;
    std::string groupName_;
    std::vector<Record> records_;
};

}  // namespace orven::model
