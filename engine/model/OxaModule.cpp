/*
 * Implements the module's walk over its groups and services, group creation and renaming, the
 * code-section selectors and the name-ordered signal map. The inherited container admits only
 * groups of services, so the walk casts each included object without checking. Signals are reached
 * by position by stepping through the map, so positions follow name order and shift whenever a
 * signal is added or removed.
 */
#include "model/OxaModule.h"

#include <iterator>

#include "model/TextRules.h"

namespace orven::model {

// externals_ is built from the two strings once they are stored, which relies on both being
// declared before externals_; an empty directory or group name leaves the module without a store.
OxaModule::OxaModule(std::string name, std::string description, std::string externalsDirectory,
                     std::string temporaryGroupName)
    : ContainerObject(std::move(name), std::move(description)),
      externalsDirectory_(std::move(externalsDirectory)),
      temporaryGroupName_(std::move(temporaryGroupName)),
      externals_(externalsDirectory_, temporaryGroupName_) {}

OxaModule::~OxaModule() {
    // Groups go first, each with its services, while the module is whole.
    clearIncluded();
}

bool OxaModule::forEachService(const ServiceVisitor& onService, const GroupVisitor& onGroup) const {
    // k counts services over the whole module and s restarts at each group: with groups of two and
    // three services the last service has s 2 and k 4.
    std::size_t k = 0;
    std::size_t g = 0;
    // A module includes only groups and a group only services (accepts).
    for (const auto& groupEntry : included()) {
        auto& group = static_cast<GroupOfServices&>(*groupEntry.second);
        if (onGroup && !onGroup(group, g))
            return false;
        std::size_t s = 0;
        for (const auto& serviceEntry : group.included()) {
            auto& service = static_cast<Service&>(*serviceEntry.second);
            if (!onService(ServiceVisit{group, g, service, s, k}))
                return false;
            ++s;
            ++k;
        }
        ++g;
    }
    return true;
}

GroupOfServices* OxaModule::groupAt(std::size_t k) const {
    return dynamic_cast<GroupOfServices*>(includedAt(k));
}

GroupOfServices* OxaModule::addGroup(std::string name, std::string description) {
    // Checked before the group is built, so a refused name allocates nothing.
    if (!isValidName(name) || findIncluded(name) != nullptr)
        return nullptr;
    auto group = std::make_unique<GroupOfServices>(name, std::move(description));
    // Taken before the move, which empties group.
    GroupOfServices* raw = group.get();
    if (!include(std::move(group)))
        return nullptr;
    return raw;
}

bool OxaModule::renameGroup(std::string_view oldName, std::string_view newName,
                            std::string description) {
    if (!renameIncluded(oldName, newName))
        return false;
    // The rename has just succeeded, so the new name is found; the description changes only then.
    findIncluded(newName)->setDescription(std::move(description));
    return true;
}

Service* OxaModule::findService(std::string_view group, std::string_view service) const {
    GroupOfServices* g = findGroup(group);
    return g == nullptr ? nullptr : g->findService(service);
}

void OxaModule::setFilePath(std::string_view path) {
    filePath_.assign(path);
    // For example "dir/sub/m.oxa" is stored as "dir\sub\m.oxa".
    for (char& c : filePath_) {
        if (c == '/')
            c = '\\';
    }
}

const CodeSection& OxaModule::section(ModuleSection which) const {
    switch (which) {
        case ModuleSection::PreDefinitions:
            return preDefinitions_;
        case ModuleSection::GlobalData:
            return globalData_;
        case ModuleSection::StartupCode:
            return startupCode_;
        case ModuleSection::PreEndingCode:
            return preEndingCode_;
        case ModuleSection::PostEndingCode:
            return postEndingCode_;
        case ModuleSection::GlobalCode:
            // GlobalCode, and any value outside the enum, falls through to the global code
            // section.
            break;
    }
    return globalCode_;
}

CodeSection& OxaModule::section(ModuleSection which) {
    // Reuses the const lookup; the const is removed again because the call is made on a non-const
    // module.
    return const_cast<CodeSection&>(static_cast<const OxaModule*>(this)->section(which));
}

const CodeSection* OxaModule::sectionBySelector(int selector) const {
    switch (selector) {
        case 0:
        case 2:
        case 3:
        case 4:
        case 5:
        case 6:
            // The selectors equal the enum values; 1 has no module section.
            return &section(static_cast<ModuleSection>(selector));
        default:
            return nullptr;
    }
}

CodeSection* OxaModule::sectionBySelector(int selector) {
    return const_cast<CodeSection*>(
        static_cast<const OxaModule*>(this)->sectionBySelector(selector));
}

const SignalMap::value_type* OxaModule::signalAt(std::size_t k) const {
    if (k >= signals_.size())
        return nullptr;
    // A map has no random access, so this steps k entries from the start.
    return &*std::next(signals_.begin(), static_cast<std::ptrdiff_t>(k));
}

bool OxaModule::addSignal(std::string name, int kind, std::string code) {
    if (kind != kBetaEvent && kind != kNotification)
        return false;
    if (!isValidSignalName(name) || !isValidSignalCode(code))
        return false;
    if (signals_.find(name) != signals_.end())
        return false;
    // A code may repeat across kinds: with "A" an event "7", a notification "7" is accepted but
    // another event "7" is refused.
    for (const auto& [existingName, signal] : signals_) {
        if (signal.kind() == kind && signal.code() == code)
            return false;
    }
    signals_.emplace(std::move(name), DefinedSignal(kind, std::move(code)));
    return true;
}

bool OxaModule::putSignal(std::string name, const DefinedSignal& signal) {
    if (signal.kind() != kBetaEvent && signal.kind() != kNotification)
        return false;
    if (!isValidSignalName(name) || !isValidSignalCode(signal.code()))
        return false;
    // Unlike addSignal, neither name nor code is checked for duplicates; an existing name is
    // overwritten.
    signals_.insert_or_assign(std::move(name), signal);
    return true;
}

bool OxaModule::removeSignalAt(std::size_t k) {
    if (k >= signals_.size())
        return false;
    signals_.erase(std::next(signals_.begin(), static_cast<std::ptrdiff_t>(k)));
    return true;
}

bool OxaModule::accepts(const LinkedObject& object) const {
    return dynamic_cast<const GroupOfServices*>(&object) != nullptr;
}

}  // namespace orven::model
