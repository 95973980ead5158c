// Exports of the external entries: the module's three lists (kinds 0, 1
// and 3) and the entries read from a project file (kind 2).
#include <cstddef>
#include <string>

#include "api/Boundary.h"
#include "api/EngineState.h"
#include "api/ExportScopes.h"
#include "model/ModuleExternals.h"
#include "model/OxaModule.h"
#include "orven.h"
#include "platform/Platform.h"

using namespace orven;
using orven::api::guarded;
using orven::api::textIn;
using orven::api::textOut;
using orven::api::withModule;
using orven::model::ExternalEntry;
using orven::model::ExternalList;
using orven::model::ModuleExternals;
using orven::model::OxaModule;

namespace {

// The list of a kind: the module's for 0, 1 and 3, the read-externals list
// for 2; none for another kind.
const ExternalList* listOfKind(const model::OxaModule& module, int kind) {
    // Kind 2 is tested first; only then is a kind checked against the module's own kinds.
    if (kind == model::kReadExternals)
        return &engine().readExternals;
    if (ModuleExternals::isModuleKind(kind))
        return &module.externals().list(kind);
    return nullptr;
}

}  // namespace

ORVEN_API NumberOfExternalDataEntries(int kind) {
    return withModule([&](OxaModule& m) {
        const ExternalList* list = listOfKind(m, kind);
        // An unknown kind counts as 0 entries, the same as an empty list.
        return list == nullptr ? 0 : static_cast<int>(list->size());
    });
}

ORVEN_API RetrieveExternalDataEntry(int kind, int position, char* pathBuffer, char* nameBuffer,
                                    char* dateBuffer, int pathSize, int nameSize, int dateSize) {
    return withModule([&](OxaModule& m) {
        const ExternalList* list = listOfKind(m, kind);
        // Negative or too large positions are refused before the cast to size_t.
        if (list == nullptr || position < 0 || static_cast<std::size_t>(position) >= list->size())
            return 0;
        const ExternalEntry& e = (*list)[static_cast<std::size_t>(position)];
        textOut(e.path(), pathBuffer, pathSize);
        textOut(e.name(), nameBuffer, nameSize);
        // The stored date is written as text through ctimeText, not as a number.
        textOut(platform::ctimeText(e.date()), dateBuffer, dateSize);
        return 1;
    });
}

ORVEN_API ChangeExternalDataEntry(int kind, int position, const char* path, const char* name) {
    return withModule([&](OxaModule& m) {
        // A negative position is refused for every kind before any text is read.
        if (position < 0)
            return 0;
        const std::string p = textIn(path);
        const std::string n = textIn(name);
        const auto at = static_cast<std::size_t>(position);
        if (kind == model::kReadExternals) {
            // Entries of the read list are made with a date of 0 and must pass isStorableEntry
            // before they replace the one at that position.
            ExternalEntry entry(p, n, 0);
            if (!model::isStorableEntry(entry))
                return 0;
            return model::changePlainEntry(engine().readExternals, at, entry) ? 1 : 0;
        }
        if (!ModuleExternals::isModuleKind(kind))
            return 0;
        // The module's own lists do their own checking of the position, the path and the name.
        return m.externals().changeEntry(kind, at, p, n) ? 1 : 0;
    });
}

ORVEN_API DeleteExternalDataEntry(int kind, int position) {
    return withModule([&](OxaModule& m) {
        if (position < 0)
            return 0;
        const auto at = static_cast<std::size_t>(position);
        if (kind == model::kReadExternals) {
            ExternalList& list = engine().readExternals;
            // A position past the end of the read list clears the whole list and still reports 1:
            // with 3 entries, position 7 empties it.
            if (at < list.size())
                list.erase(list.begin() + static_cast<std::ptrdiff_t>(at));
            else
                list.clear();
            return 1;
        }
        if (!ModuleExternals::isModuleKind(kind))
            return 0;
        // For the module's kinds, the module's externals decide whether the position exists.
        return m.externals().deleteEntry(kind, at) ? 1 : 0;
    });
}

ORVEN_API CheckModificationsDataEntry(int kind, int position) {
    return withModule(
        [&](OxaModule& m) {
            // Answers 2 for an unknown kind or a position out of range, and withModule gives the
            // same 2 when no module exists.
            const ExternalList* list = listOfKind(m, kind);
            if (list == nullptr || position < 0 ||
                static_cast<std::size_t>(position) >= list->size())
                return 2;
            return model::checkEntryModification((*list)[static_cast<std::size_t>(position)]);
        },
        2);
}

ORVEN_API CopyExternalsIntoFiles(int kind, const char* directory) {
    return withModule([&](OxaModule& m) {
        // Kind 2 is refused: the read entries cannot be copied out with this call.
        if (!ModuleExternals::isModuleKind(kind))
            return 0;
        return m.externals().copyOut(kind, textIn(directory)) ? 1 : 0;
    });
}

ORVEN_API ReadExternalCodeFromDSP(const char* projectFilePath) {
    return guarded([&] {
        // The list is cleared before reading, so a failed read leaves it empty, not holding the
        // previous project's entries.
        engine().readExternals.clear();
        return model::readProjectFileSources(textIn(projectFilePath), engine().readExternals) ? 1
                                                                                              : 0;
    });
}

ORVEN_API SetExternalCodeFromReadExternals(int mode) {
    return withModule([&](OxaModule& m) {
        ExternalList list;
        // Mode 1 replaces the module's external code with the read entries; any other mode appends
        // them to it: with 2 entries and 3 read, mode 0 gives 5 and mode 1 gives 3.
        if (mode != 1)
            list = m.externals().list(model::kExternalCode);
        // The read entries are copied, not moved, so they stay available for a later call.
        list.insert(list.end(), engine().readExternals.begin(), engine().readExternals.end());
        // A refused list shows only in the number of entries afterwards.
        m.externals().setExternalList(model::kExternalCode, std::move(list));
        return 1;
    });
}
