// Exports of the module model: the module, its groups and services, the
// module's code sections, priority and general information, the details of
// services, the defined signals and the dependencies.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "api/Boundary.h"
#include "api/EngineState.h"
#include "api/ExportScopes.h"
#include "model/OxaModule.h"
#include "model/TextRules.h"
#include "orven.h"

using namespace orven;
using model::GroupOfServices;
using model::OxaModule;
using model::Service;
using orven::api::clearOut;
using orven::api::guarded;
using orven::api::textIn;
using orven::api::textOut;
using orven::api::withGroup;
using orven::api::withModule;
using orven::api::withService;

namespace {

// A position from the boundary as an index; negative ones never match.
bool validPosition(int position, std::size_t count) {
    // Negative positions fail here, before any cast to size_t: with a count of 3, only 0 to 2
    // pass.
    return position >= 0 && static_cast<std::size_t>(position) < count;
}

int retrieveModuleSection(model::ModuleSection which, char* buffer, int size) {
    // The buffer is cleared before the module is checked, so a failed call leaves it empty rather
    // than holding older text.
    clearOut(buffer, size);
    return withModule([&](OxaModule& m) {
        textOut(m.section(which).text(), buffer, size);
        return 1;
    });
}

// The section's whole text is replaced; nothing is appended.
int changeModuleSection(model::ModuleSection which, const char* text) {
    return withModule([&](OxaModule& m) {
        m.section(which).setText(textIn(text));
        return 1;
    });
}

// The time restriction of a pair from the boundary, built by the setter (a
// refused pair gives no restriction).
model::TimeRestriction restrictionOf(const float* pair) {
    // Reads exactly two floats, the minimum and then the maximum; callers check the pointer for
    // null first.
    return model::TimeRestriction(pair[0], pair[1]);
}

// Writes in the same order restrictionOf reads, so a retrieved pair can be passed straight back to
// a setter.
void writePair(const model::TimeRestriction& r, float* pair) {
    pair[0] = r.minimum();
    pair[1] = r.maximum();
}

int retrieveServiceSection(model::ServiceSection which, const char* group, const char* service,
                           char* buffer, int size) {
    // As with module sections, the buffer is cleared first so a missing group or service leaves it
    // empty.
    clearOut(buffer, size);
    return withService(group, service, [&](Service& s) {
        textOut(s.section(static_cast<int>(which))->text(), buffer, size);
        return 1;
    });
}

int changeServiceSection(model::ServiceSection which, const char* group, const char* service,
                         const char* text) {
    return withService(group, service, [&](Service& s) {
        s.section(static_cast<int>(which))->setText(textIn(text));
        return 1;
    });
}

}  // namespace

// ---- module, groups of services and services ------------------------------

ORVEN_API CreateNewOXAModule(const char* name, const char* description) {
    // An invalid name leaves the current module in place; a valid one replaces it, and the new
    // module starts with the engine's externals directory and the temporary group name.
    return guarded([&] {
        std::string n = textIn(name);
        if (!model::isValidName(n))
            return 0;
        engine().module =
            std::make_unique<OxaModule>(std::move(n), textIn(description),
                                        engine().externalsDirectory, model::kTemporaryGroupName);
        return 1;
    });
}

ORVEN_API DeleteCurrentOXAModule(void) {
    // Answers 0 when there was no module to delete.
    return withModule([&](OxaModule&) {
        engine().module.reset();
        return 1;
    });
}

ORVEN_API ValidateDescriptionsOXAModule(char* buffer, int size) {
    // The module's description is checked first; service and group descriptions are checked only
    // when it is valid.
    return withModule([&](OxaModule& m) {
        std::string failed;
        if (!model::isValidDescription(m.description())) {
            failed = "Description of the module";
        } else {
            // Each callback returns true to go on and false when it finds an invalid description,
            // after writing that description's owner into failed.
            m.forEachService(
                [&](const model::ServiceVisit& v) {
                    if (model::isValidDescription(v.service.description()))
                        return true;
                    failed = "Description of service [" + v.service.name() + "]";
                    return false;
                },
                [&](GroupOfServices& group, std::size_t) {
                    if (model::isValidDescription(group.description()))
                        return true;
                    failed = "Description of services group [" + group.name() + "]";
                    return false;
                });
        }
        // Success writes nothing, so the buffer is written only with the name of a failing
        // description.
        if (failed.empty())
            return 1;
        textOut(failed, buffer, size);
        return 0;
    });
}

ORVEN_API ChangeNameDescriptionOXAModule(const char* name, const char* description) {
    return withModule([&](OxaModule& m) {
        // A refused name returns before the description is touched, so the module keeps both.
        if (!m.setName(textIn(name)))
            return 0;
        m.setDescription(textIn(description));
        return 1;
    });
}

ORVEN_API NameOXAModule(char* buffer, int size) {
    // Cleared first, so with no module the caller gets an empty text.
    clearOut(buffer, size);
    return withModule([&](OxaModule& m) {
        textOut(m.name(), buffer, size);
        return 1;
    });
}

ORVEN_API DescriptionOXAModule(char* buffer, int size) {
    clearOut(buffer, size);
    return withModule([&](OxaModule& m) {
        textOut(m.description(), buffer, size);
        return 1;
    });
}

ORVEN_API AddNewGroupOfServices(const char* name, const char* description) {
    return withModule([&](OxaModule& m) {
        // addGroup gives null when it refuses the group, for example over its name.
        return m.addGroup(textIn(name), textIn(description)) != nullptr ? 1 : 0;
    });
}

ORVEN_API ExistGroupOfServices(const char* name) {
    // Answers 1 when the group exists; otherwise withGroup gives its own result.
    return withGroup(name, [](GroupOfServices&) { return 1; });
}

ORVEN_API ChangeNameDescriptionGroup(const char* oldName, const char* newName,
                                     const char* description) {
    return withModule([&](OxaModule& m) {
        // The module renames the group and sets its description in one call, which may refuse.
        return m.renameGroup(textIn(oldName), textIn(newName), textIn(description)) ? 1 : 0;
    });
}

ORVEN_API DescriptionGroupOfServices(const char* group, char* buffer, int size) {
    return withGroup(group, [&](GroupOfServices& g) {
        if (buffer == nullptr)
            return 0;
        textOut(g.description(), buffer, size);
        return 1;
    });
}

ORVEN_API DeleteGroupOfServices(const char* name) {
    // The module decides whether a group of that name exists.
    return withModule([&](OxaModule& m) { return m.removeGroup(textIn(name)) ? 1 : 0; });
}

ORVEN_API NumberOfGroups(void) {
    return withModule([](OxaModule& m) { return static_cast<int>(m.groupCount()); });
}

ORVEN_API GetNameOfGroupByPos(int position, int size, char* buffer) {
    // Takes the size before the buffer, unlike most exports here; both null and out-of-range
    // positions give 0.
    return withModule([&](OxaModule& m) {
        if (buffer == nullptr || !validPosition(position, m.groupCount()))
            return 0;
        textOut(m.groupAt(static_cast<std::size_t>(position))->name(), buffer, size);
        return 1;
    });
}

ORVEN_API NumberOfServices(const char* group) {
    // Counts the services of the named group only, not of the whole module.
    return withGroup(group, [](GroupOfServices& g) { return static_cast<int>(g.serviceCount()); });
}

ORVEN_API GetNameOfServiceByPos(const char* group, int position, int size, char* buffer) {
    // Size comes before the buffer, as in GetNameOfGroupByPos.
    return withGroup(group, [&](GroupOfServices& g) {
        if (buffer == nullptr || !validPosition(position, g.serviceCount()))
            return 0;
        textOut(g.serviceAt(static_cast<std::size_t>(position))->name(), buffer, size);
        return 1;
    });
}

ORVEN_API CreateOXAService(const char* group, const char* name, const char* description) {
    return withGroup(group, [&](GroupOfServices& g) {
        // addService gives null when it refuses the service.
        return g.addService(textIn(name), textIn(description)) != nullptr ? 1 : 0;
    });
}

ORVEN_API ExistOXAService(const char* group, const char* service) {
    return withService(group, service, [](Service&) { return 1; });
}

ORVEN_API DeleteOXAService(const char* group, const char* service) {
    return withGroup(group,
                     [&](GroupOfServices& g) { return g.removeService(textIn(service)) ? 1 : 0; });
}

ORVEN_API ChangeOXAServiceIDs(const char* group, const char* oldName, const char* newName,
                              const char* description) {
    return withGroup(group, [&](GroupOfServices& g) {
        // The group renames the service and sets its description in one call.
        return g.renameService(textIn(oldName), textIn(newName), textIn(description)) ? 1 : 0;
    });
}

ORVEN_API DescriptionOXAService(const char* group, const char* service, char* buffer, int size) {
    return withService(group, service, [&](Service& s) {
        if (buffer == nullptr)
            return 0;
        textOut(s.description(), buffer, size);
        return 1;
    });
}

// ---- module code sections, priority and general information --------------

ORVEN_API OXAModulePriority(void) {
    // The stored priority is answered directly, so it cannot signal a failure apart from
    // withModule's own result.
    return withModule([](OxaModule& m) { return m.priority(); });
}

ORVEN_API ChangeOXAModulePriority(int priority) {
    return withModule([&](OxaModule& m) {
        m.setPriority(priority);
        return 1;
    });
}

ORVEN_API LengthOXAModuleData(int selector) {
    return withModule([&](OxaModule& m) {
        // The selector chooses one of the module's sections; an unknown selector gives length 0,
        // the same as an empty section.
        const model::CodeSection* s = m.sectionBySelector(selector);
        return s == nullptr ? 0 : static_cast<int>(s->text().size());
    });
}

ORVEN_API RetrieveTimeRestriction(int selector, float* pair) {
    return withModule([&](OxaModule& m) {
        const model::CodeSection* s = m.sectionBySelector(selector);
        if (s == nullptr || pair == nullptr)
            return 0;
        // The pair gets the section's minimum and maximum in that order.
        writePair(s->timeRestriction(), pair);
        return 1;
    });
}

ORVEN_API SetTimeRestriction(int selector, const float* pair) {
    return withModule([&](OxaModule& m) {
        model::CodeSection* s = m.sectionBySelector(selector);
        if (s == nullptr || pair == nullptr)
            return 0;
        // restrictionOf hands the values to the restriction's constructor, which decides what a
        // refused pair becomes; this call reports 1 anyway.
        s->setTimeRestriction(restrictionOf(pair));
        return 1;
    });
}

ORVEN_API RetrieveOXAModuleGlobalData(char* buffer, int size) {
    // Each pair of exports below reads or replaces one module section through the two helpers
    // above.
    return retrieveModuleSection(model::ModuleSection::GlobalData, buffer, size);
}
ORVEN_API ChangeOXAModuleGlobalData(const char* text) {
    return changeModuleSection(model::ModuleSection::GlobalData, text);
}
ORVEN_API RetrieveOXAModuleGlobalCode(char* buffer, int size) {
    return retrieveModuleSection(model::ModuleSection::GlobalCode, buffer, size);
}
ORVEN_API ChangeOXAModuleGlobalCode(const char* text) {
    return changeModuleSection(model::ModuleSection::GlobalCode, text);
}
ORVEN_API RetrieveOXAModulePreDefinitions(char* buffer, int size) {
    return retrieveModuleSection(model::ModuleSection::PreDefinitions, buffer, size);
}
ORVEN_API ChangeOXAModulePreDefinitions(const char* text) {
    return changeModuleSection(model::ModuleSection::PreDefinitions, text);
}
ORVEN_API RetrieveOXAModuleStartupCode(char* buffer, int size) {
    return retrieveModuleSection(model::ModuleSection::StartupCode, buffer, size);
}
ORVEN_API ChangeOXAModuleStartupCode(const char* text) {
    return changeModuleSection(model::ModuleSection::StartupCode, text);
}
ORVEN_API RetrieveOXAModulePreEndingCode(char* buffer, int size) {
    return retrieveModuleSection(model::ModuleSection::PreEndingCode, buffer, size);
}
ORVEN_API ChangeOXAModulePreEndingCode(const char* text) {
    return changeModuleSection(model::ModuleSection::PreEndingCode, text);
}
ORVEN_API RetrieveOXAModulePostEndingCode(char* buffer, int size) {
    return retrieveModuleSection(model::ModuleSection::PostEndingCode, buffer, size);
}
ORVEN_API ChangeOXAModulePostEndingCode(const char* text) {
    return changeModuleSection(model::ModuleSection::PostEndingCode, text);
}

ORVEN_API GetOXAModuleGeneralInfo(int versionSize, char* version, int dateSize, char* date,
                                  int authorSize, char* author, int otherDependenciesSize,
                                  char* otherDependencies, int commentsSize, char* comments) {
    // Each field is written with its own size, so a small buffer for one field does not affect the
    // others.
    return withModule([&](OxaModule& m) {
        const model::GeneralInfo& info = m.generalInfo();
        textOut(info.version, version, versionSize);
        textOut(info.date, date, dateSize);
        textOut(info.author, author, authorSize);
        textOut(info.otherDependencies, otherDependencies, otherDependenciesSize);
        textOut(info.comments, comments, commentsSize);
        return 1;
    });
}

ORVEN_API SetOXAModuleGeneralInfo(const char* version, const char* date, const char* author,
                                  const char* otherDependencies, const char* comments) {
    return withModule([&](OxaModule& m) {
        // All five fields are replaced at once; a field not meant to change must be passed again
        // as it was.
        model::GeneralInfo info;
        info.version = textIn(version);
        info.date = textIn(date);
        info.author = textIn(author);
        info.otherDependencies = textIn(otherDependencies);
        info.comments = textIn(comments);
        m.setGeneralInfo(info);
        return 1;
    });
}

// ---- service details -------------------------------------------------------

ORVEN_API OXAServiceCharacteristics(const char* group, const char* service, char* sixByteBuffer) {
    return withService(group, service, [&](Service& s) {
        if (sixByteBuffer == nullptr)
            return 0;
        // Bit k becomes byte k: characteristics 5 (bits 0 and 2) gives "* *   "; exactly six bytes
        // are written, with no terminator.
        for (int k = 0; k < 6; ++k)
            sixByteBuffer[k] = (s.characteristics() & (1u << k)) ? '*' : ' ';
        return 1;
    });
}

ORVEN_API ChangeOXAServiceChars(const char* group, const char* service, const char* sixByteText) {
    return withService(group, service, [&](Service& s) {
        // Bytes past the end of a shorter text count as cleared flags.
        const std::string text = textIn(sixByteText);
        // Any character other than '*' clears its flag: "*  *" sets bits 0 and 3, flags 9.
        std::uint32_t flags = 0;
        for (std::size_t k = 0; k < 6 && k < text.size(); ++k) {
            if (text[k] == '*')
                flags |= 1u << k;
        }
        // setCharacteristics may refuse the flags, which gives 0.
        return s.setCharacteristics(flags) ? 1 : 0;
    });
}

ORVEN_API OXAServiceType(const char* group, const char* service) {
    // -1 is the result when the group or service is missing, kept apart from every type value.
    return withService(
        group, service, [](Service& s) { return s.type(); }, -1);
}

ORVEN_API ChangeOXAServiceType(const char* group, const char* service, int type) {
    return withService(group, service, [&](Service& s) { return s.setType(type) ? 1 : 0; });
}

ORVEN_API OXAServiceEventHandlerCode(const char* group, const char* service, char* buffer,
                                     int size) {
    return withService(group, service, [&](Service& s) {
        std::string code;
        // Also 0 when the service has no event handler code to give.
        if (buffer == nullptr || !s.eventHandlerCode(code))
            return 0;
        textOut(code, buffer, size);
        return 1;
    });
}

ORVEN_API SetOXAServiceEventHandlerCode(const char* group, const char* service, const char* code) {
    return withService(group, service,
                       [&](Service& s) { return s.setEventHandlerCode(textIn(code)) ? 1 : 0; });
}

ORVEN_API OXAServiceEventGeneratorModule(const char* group, const char* service, char* buffer,
                                         int size) {
    return withService(group, service, [&](Service& s) {
        std::string module;
        // Also 0 when the service names no event generator module.
        if (buffer == nullptr || !s.eventGeneratorModule(module))
            return 0;
        textOut(module, buffer, size);
        return 1;
    });
}

ORVEN_API SetOXAServiceEventGeneratorModule(const char* group, const char* service,
                                            const char* moduleName) {
    return withService(group, service, [&](Service& s) {
        return s.setEventGeneratorModule(textIn(moduleName)) ? 1 : 0;
    });
}

ORVEN_API OXAServiceRelPriority(const char* group, const char* service) {
    // The stored value is answered directly, as for the module's priority.
    return withService(group, service, [](Service& s) { return s.relativePriority(); });
}

ORVEN_API ChangeOXAServiceRelPrio(const char* group, const char* service, int priority) {
    return withService(group, service,
                       [&](Service& s) { return s.setRelativePriority(priority) ? 1 : 0; });
}

ORVEN_API OXAServicePriorityType(const char* group, const char* service) {
    return withService(group, service, [](Service& s) { return s.priorityType(); });
}

ORVEN_API RetrieveOXAServiceInputData(const char* group, const char* service, char* buffer,
                                      int size) {
    // Each pair of exports below reads or replaces one service section through the helpers above.
    return retrieveServiceSection(model::ServiceSection::InputData, group, service, buffer, size);
}
ORVEN_API ChangeOXAServiceInputData(const char* group, const char* service, const char* text) {
    return changeServiceSection(model::ServiceSection::InputData, group, service, text);
}
ORVEN_API RetrieveOXAServiceOutputData(const char* group, const char* service, char* buffer,
                                       int size) {
    return retrieveServiceSection(model::ServiceSection::OutputData, group, service, buffer, size);
}
ORVEN_API ChangeOXAServiceOutputData(const char* group, const char* service, const char* text) {
    return changeServiceSection(model::ServiceSection::OutputData, group, service, text);
}
ORVEN_API RetrieveOXAServiceServerCode(const char* group, const char* service, char* buffer,
                                       int size) {
    return retrieveServiceSection(model::ServiceSection::ServerCode, group, service, buffer, size);
}
ORVEN_API ChangeOXAServiceServerCode(const char* group, const char* service, const char* text) {
    return changeServiceSection(model::ServiceSection::ServerCode, group, service, text);
}

ORVEN_API LengthOXAServiceData(int selector, const char* group, const char* service) {
    return withService(group, service, [&](Service& s) {
        // Here the selector is passed as an int and an unknown one gives length 0.
        const model::CodeSection* c = s.section(selector);
        return c == nullptr ? 0 : static_cast<int>(c->text().size());
    });
}

ORVEN_API RetrieveTimeRestrictionService(int selector, const char* group, const char* service,
                                         float* pair) {
    return withService(group, service, [&](Service& s) {
        const model::CodeSection* c = s.section(selector);
        if (c == nullptr || pair == nullptr)
            return 0;
        writePair(c->timeRestriction(), pair);
        return 1;
    });
}

ORVEN_API SetTimeRestrictionService(int selector, const char* group, const char* service,
                                    const float* pair) {
    return withService(group, service, [&](Service& s) {
        model::CodeSection* c = s.section(selector);
        if (c == nullptr || pair == nullptr)
            return 0;
        // As for the module's sections, the setter decides about the pair and this call reports 1.
        c->setTimeRestriction(restrictionOf(pair));
        return 1;
    });
}

// ---- signals and module dependencies ---------------------------------------

ORVEN_API NumberOfDefinedSignals(void) {
    // Counts the signals defined in the current module.
    return withModule([](OxaModule& m) { return static_cast<int>(m.signalCount()); });
}

ORVEN_API ClearDefinedSignals(void) {
    return withModule([](OxaModule& m) {
        m.clearSignals();
        return 1;
    });
}

ORVEN_API ReadDefinedSignal(int position, char* nameBuffer, int nameSize, char* kindOut,
                            char* codeBuffer, int codeSize) {
    return withModule([&](OxaModule& m) {
        // All three outputs must be given and the position must exist before anything is written.
        if (nameBuffer == nullptr || kindOut == nullptr || codeBuffer == nullptr ||
            !validPosition(position, m.signalCount())) {
            return 0;
        }
        const auto* entry = m.signalAt(static_cast<std::size_t>(position));
        textOut(entry->first, nameBuffer, nameSize);
        *kindOut = model::signalKindLetter(entry->second.kind());
        textOut(entry->second.code(), codeBuffer, codeSize);
        return 1;
    });
}

ORVEN_API AddNewDefinedSignal(const char* name, const char* kindText, const char* code) {
    return withModule([&](OxaModule& m) {
        if (name == nullptr || kindText == nullptr || code == nullptr)
            return 0;
        const std::string letter = textIn(kindText);
        // Only the first letter of kindText counts; an empty text gives '\0', which
        // signalKindFromLetter decides about.
        std::optional<int> kind = model::signalKindFromLetter(letter.empty() ? '\0' : letter[0]);
        if (!kind)
            return 0;
        return m.addSignal(textIn(name), *kind, textIn(code)) ? 1 : 0;
    });
}

ORVEN_API RemoveDefinedSignal(int position) {
    return withModule([&](OxaModule& m) {
        // A negative position is refused before the cast; removeSignalAt checks the upper end.
        if (position < 0)
            return 0;
        return m.removeSignalAt(static_cast<std::size_t>(position)) ? 1 : 0;
    });
}

ORVEN_API GetNumberOfModuleDependencies(void) {
    return withModule([](OxaModule& m) { return static_cast<int>(m.dependencies().size()); });
}

ORVEN_API ExistsModuleDependency(const char* moduleName, const char* serviceName) {
    return withModule([&](OxaModule& m) {
        // A dependency is matched by module name and service name together.
        return m.dependencies().contains(textIn(moduleName), textIn(serviceName)) ? 1 : 0;
    });
}

ORVEN_API ReadModuleDependency(int position, char* moduleBuffer, char* serviceBuffer,
                               int moduleSize, int serviceSize, float* pair) {
    return withModule([&](OxaModule& m) {
        // All three outputs must be given and the position must exist before anything is written.
        if (moduleBuffer == nullptr || serviceBuffer == nullptr || pair == nullptr ||
            !validPosition(position, m.dependencies().size())) {
            return 0;
        }
        const model::ModuleDependency* d = m.dependencies().at(static_cast<std::size_t>(position));
        textOut(d->moduleName(), moduleBuffer, moduleSize);
        textOut(d->serviceName(), serviceBuffer, serviceSize);
        writePair(d->timeRestriction(), pair);
        return 1;
    });
}

ORVEN_API AddModuleDependency(const char* moduleName, const char* serviceName, const float* pair) {
    return withModule([&](OxaModule& m) {
        if (pair == nullptr)
            return 0;
        // The dependency is built with the restriction from the pair; the list's add may refuse
        // it, which gives 0.
        model::ModuleDependency d(textIn(moduleName), textIn(serviceName), restrictionOf(pair));
        return m.dependencies().add(d) ? 1 : 0;
    });
}

ORVEN_API RemoveModuleDependency(int position) {
    return withModule([&](OxaModule& m) {
        // A negative position is refused before the cast; removeAt checks the upper end.
        if (position < 0)
            return 0;
        return m.dependencies().removeAt(static_cast<std::size_t>(position)) ? 1 : 0;
    });
}
