/*
 * Keeps three lists of external file entries, chosen by kind. When a store was created, it also
 * holds copies of the files of the entries with known paths. setExternalList and changeEntry keep
 * the store in step with a list; deleteEntry and appends hand an edited copy to setExternalList,
 * while assignList replaces a list with no check and no store change. Modification checks compare
 * a file's date with the entry's, copyOut writes stored copies to a directory, and
 * readProjectFileSources lists the C and C++ sources named in a project file.
 */
#include "model/ModuleExternals.h"

#include <set>

#include "platform/Platform.h"

namespace orven::model {

namespace {

// A shared empty list lets list() return a reference for an unknown kind.
const ExternalList& emptyList() {
    static const ExternalList empty;
    return empty;
}

bool hasKnownEntryNamed(const ExternalList& list, const std::string& name) {
    for (const ExternalEntry& e : list) {
        if (e.pathKnown() && e.name() == name)
            return true;
    }
    return false;
}

bool hasUnknownEntryNamed(const ExternalList& list, const std::string& name) {
    for (const ExternalEntry& e : list) {
        if (!e.pathKnown() && e.name() == name)
            return true;
    }
    return false;
}

bool hasEntryNamed(const ExternalList& list, std::string_view name) {
    for (const ExternalEntry& e : list) {
        if (e.name() == name)
            return true;
    }
    return false;
}

// The extension of a path: the text after its last "."; empty without "."
// or when the "." is the last character.
std::string_view extensionOf(std::string_view text) {
    std::size_t dot = text.rfind('.');
    // "main.cpp" gives "cpp"; "main." and "main" give an empty view.
    if (dot == std::string_view::npos || dot + 1 == text.size())
        return {};
    return text.substr(dot + 1);
}

}  // namespace

ModuleExternals::ModuleExternals(std::string_view externalsDirectory, std::string_view groupName) {
    createStore(externalsDirectory, groupName);
}

bool ModuleExternals::createStore(std::string_view externalsDirectory, std::string_view groupName) {
    // The old store goes first, so a refused call leaves none, and list changes then skip the
    // store.
    store_.reset();
    if (externalsDirectory.empty() || groupName.empty())
        return false;
    store_ = std::make_unique<TemporaryExternals>(externalsDirectory, groupName);
    return true;
}

const ExternalList& ModuleExternals::list(int kind) const {
    switch (kind) {
        case kExternalData:
            return data_;
        case kExternalCode:
            return code_;
        case kExternalPassive:
            return passive_;
        default:
            return emptyList();
    }
}

ExternalList* ModuleExternals::mutableList(int kind) {
    switch (kind) {
        case kExternalData:
            return &data_;
        case kExternalCode:
            return &code_;
        case kExternalPassive:
            return &passive_;
        default:
            return nullptr;
    }
}

bool ModuleExternals::assignList(int kind, ExternalList list) {
    ExternalList* target = mutableList(kind);
    if (target == nullptr)
        return false;
    *target = std::move(list);
    return true;
}

bool ModuleExternals::setExternalList(int kind, ExternalList list) {
    ExternalList* target = mutableList(kind);
    if (target == nullptr)
        return false;
    // Every entry must pass isStorableEntry; with no store that is the only check, so duplicate
    // names are accepted.
    for (const ExternalEntry& e : list) {
        if (!isStorableEntry(e))
            return false;
    }
    if (!store_) {
        *target = std::move(list);
        return true;
    }
    // With a store, names must be distinct, since stored copies are looked up by name and kind.
    std::set<std::string> names;
    for (const ExternalEntry& e : list) {
        if (!names.insert(e.name()).second)
            return false;
    }
    const ExternalList& old = *target;
    // Names that leave the list must have their stored copies.
    std::vector<std::string> removed;
    for (const ExternalEntry& e : old) {
        // Only names that leave the known-path entries are removed. Each one needs a stored copy,
        // checked before anything changes, so a refusal leaves the store as it was.
        if (!e.pathKnown() || hasKnownEntryNamed(list, e.name()))
            continue;
        if (store_->indexOf(e.name(), kind) < 0)
            return false;
        removed.push_back(e.name());
    }
    // New names are copied first, so that a copy that fails leaves the old
    // list with all of its stored copies.
    const std::size_t before = store_->size();
    for (const ExternalEntry& e : list) {
        if (!e.pathKnown() || hasKnownEntryNamed(old, e.name()))
            continue;
        if (!store_->addFile(e.path(), e.name(), kind)) {
            // The copies this call made are removed from the end, back to the size before them.
            while (store_->size() > before)
                store_->removeAt(store_->size() - 1);
            return false;
        }
    }
    // The copy extracted for an entry of unknown path is needed no longer
    // once no entry of unknown path keeps its name: left behind, it would
    // make the saved module file incoherent.
    for (const ExternalEntry& e : old) {
        if (!e.pathKnown() && !hasUnknownEntryNamed(list, e.name()))
            removed.push_back(e.name());
    }
    // A copy whose temporary file cannot be deleted is still taken out: the
    // list must not go on naming a record that the store no longer holds.
    for (const std::string& name : removed) {
        // The index is looked up again for each name because each removal shifts the later
        // records.
        int at = store_->indexOf(name, kind);
        if (at >= 0)
            store_->removeAt(static_cast<std::size_t>(at));
    }
    *target = std::move(list);
    return true;
}

bool entryDateOfFile(std::string_view path, std::uint32_t& date) {
    // The date is the status's modification time cut to 32 bits; opening the file only decides
    // whether the call succeeds.
    platform::FileStatus status = platform::fileStatus(path);
    platform::File f = platform::openExisting(path);
    if (!f)
        return false;
    date = static_cast<std::uint32_t>(status.modificationTime);
    return true;
}

bool changePlainEntry(ExternalList& list, std::size_t position, const ExternalEntry& entry) {
    // A position past the end appends, refused only when the name is already listed; a position in
    // range overwrites with no name check.
    if (position >= list.size()) {
        if (hasEntryNamed(list, entry.name()))
            return false;
        list.push_back(entry);
        return true;
    }
    list[position] = entry;
    return true;
}

bool ModuleExternals::changeEntry(int kind, std::size_t position, std::string_view path,
                                  std::string_view name) {
    ExternalList* target = mutableList(kind);
    if (target == nullptr)
        return false;
    std::uint32_t date = 0;
    if (!entryDateOfFile(std::string(path) + "//" + std::string(name), date))
        return false;
    ExternalEntry entry(path, name, date);
    ExternalList copy = *target;
    // Appending goes through setExternalList, which copies the new file into the store.
    if (position >= copy.size()) {
        if (hasEntryNamed(copy, entry.name()))
            return false;
        copy.push_back(entry);
        return setExternalList(kind, std::move(copy));
    }
    if (!isStorableEntry(entry))
        return false;
    for (std::size_t i = 0; i < copy.size(); ++i) {
        if (i != position && copy[i].name() == entry.name())
            return false;
    }
    const ExternalEntry old = copy[position];
    copy[position] = entry;
    if (!store_) {
        *target = std::move(copy);
        return true;
    }
    // The file's current content is stored again even when the name stays;
    // the old copy goes only once the new one is in the store.
    if (!store_->addFile(entry.path(), entry.name(), kind))
        return false;
    int at = store_->indexOf(old.name(), kind);
    // When the old name equals the new one, the lookup can find the copy just added at the end;
    // that copy is not the old one, so it counts as not found.
    if (at >= 0 && static_cast<std::size_t>(at) == store_->size() - 1)
        at = -1;
    // An old entry with a known path must have a copy to remove; without one, the new copy is
    // taken out again and nothing changes.
    if (at < 0 && old.pathKnown()) {
        store_->removeAt(store_->size() - 1);
        return false;
    }
    if (at >= 0)
        store_->removeAt(static_cast<std::size_t>(at));
    *target = std::move(copy);
    return true;
}

bool ModuleExternals::deleteEntry(int kind, std::size_t position) {
    ExternalList* target = mutableList(kind);
    if (target == nullptr)
        return false;
    ExternalList copy = *target;
    // A position past the end empties the list: deleteEntry(kind, 5) on three entries removes all
    // three, together with their stored copies.
    if (position < copy.size()) {
        copy.erase(copy.begin() + static_cast<std::ptrdiff_t>(position));
    } else {
        copy.clear();
    }
    return setExternalList(kind, std::move(copy));
}

// Returns 0 when the file is newer than the recorded date, 1 when it is not, and 2 when it cannot
// be opened.
int checkEntryModification(const ExternalEntry& entry) {
    std::uint32_t date = 0;
    if (!entryDateOfFile(entry.path() + "\\" + entry.name(), date))
        return 2;
    return date > entry.date() ? 0 : 1;
}

int ModuleExternals::checkModification(int kind, std::size_t position) const {
    const ExternalList& l = list(kind);
    // An unknown kind or a position past the end also gives 2.
    if (!isModuleKind(kind) || position >= l.size())
        return 2;
    return checkEntryModification(l[position]);
}

bool ModuleExternals::copyOut(int kind, std::string_view directory) const {
    if (!isModuleKind(kind))
        return false;
    // Without a store nothing is copied and the call succeeds. Entries of unknown path are
    // skipped, and the first missing or failing copy stops with false, leaving the earlier copies
    // written.
    if (!store_)
        return true;
    for (const ExternalEntry& e : list(kind)) {
        if (!e.pathKnown())
            continue;
        int at = store_->indexOf(e.name(), kind);
        if (at < 0)
            return false;
        if (!store_->copyOut(static_cast<std::size_t>(at), directory, e.name()))
            return false;
    }
    return true;
}

bool readProjectFileSources(std::string_view projectFile, ExternalList& out) {
    // out is cleared first, so a refused file leaves it empty.
    out.clear();
    std::string_view ext = extensionOf(projectFile);
    if (ext != "DSP" && ext != "dsp")
        return false;
    std::string text;
    if (!platform::readWholeFile(projectFile, text))
        return false;
    static constexpr std::string_view kKey = "SOURCE=";
    std::size_t at = 0;
    // Each "SOURCE=" runs to the end of its line, and only .cpp, .CPP, .c and .C values are kept,
    // split at the last backslash. "SOURCE=.\src\main.cpp" gives path ".\src" and name "main.cpp";
    // a value with no backslash gets path ".".
    while ((at = text.find(kKey, at)) != std::string::npos) {
        std::size_t start = at + kKey.size();
        std::size_t end = text.find_first_of("\n\r", start);
        if (end == std::string::npos)
            end = text.size();
        std::string_view source(text.data() + start, end - start);
        std::string_view sext = extensionOf(source);
        if (sext == "cpp" || sext == "CPP" || sext == "c" || sext == "C") {
            std::size_t slash = source.rfind('\\');
            ExternalEntry entry;
            if (slash == std::string_view::npos) {
                entry.setPath(".");
                entry.setName(source);
            } else {
                entry.setPath(source.substr(0, slash));
                entry.setName(source.substr(slash + 1));
            }
            out.push_back(entry);
        }
        if (end >= text.size())
            break;
        at = end + 1;
    }
    return true;
}

}  // namespace orven::model
