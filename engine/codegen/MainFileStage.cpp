/*
 * Writes the module's main file: walks every service of the module, registering rows for handlers
 * and monitors in the "MAIN_FILE" zone of the stage script, then rows for each depended module,
 * then the single-value macros, and finally expands the zone into the base name + "_main.cpp".
 * Rows keeps one counter per group of areas, so each area's rows are numbered 0, 1, 2… in the
 * order they are registered. The "dependencies_headers" area is filled both by handlers of other
 * modules' events and by dependencies, so its counter runs across both. The script must be opened
 * before any row is registered, and the first failure ends the run with false.
 */
#include "codegen/MainFileStage.h"

#include <algorithm>

#include "codegen/ModuleNames.h"
#include "codegen/StageScript.h"
#include "macroscript/TextFunctions.h"
#include "model/OxaModule.h"

namespace orven::codegen {

namespace {
constexpr std::string_view kZone = "MAIN_FILE";
constexpr std::string_view kRegistering = "Error registering repetition macros";

// The rows of the handlers, the monitors and the modules the main file
// needs, counted as they are registered.
class Rows {
  public:
    // Holds references only: the script and the class name, a local of run, must outlive it.
    Rows(StageScript& script, const std::string& classname)
        : script_(script), classname_(classname) {}

    bool handler(const model::ServiceVisit& v);
    bool monitor(const model::ServiceVisit& v);
    bool dependency(const std::string& name);

    std::uint32_t handlers() const { return h_; }
    std::uint32_t monitors() const { return m_; }

  private:
    StageScript& script_;
    const std::string& classname_;
    std::uint32_t h_ = 0;  // handlers
    std::uint32_t m_ = 0;  // monitors
    // Shared by handler and dependency, so header rows from both stay numbered without gaps.
    std::uint32_t d_ = 0;  // entries of "dependencies_headers"
    // One index for the "dependencies", "retrieve_deps" and "depdynreq" rows of a dependency.
    std::uint32_t j_ = 0;  // dependencies
};

}  // namespace

// Registers one "betaevents" row for the handler and, when the event comes from another module, a
// header row for that module's client header.
bool Rows::handler(const model::ServiceVisit& v) {
    const model::Service& service = v.service;
    std::string event;
    service.eventHandlerCode(event);
    std::string producer;
    // Only beta-event handlers whose generator module is found and non-empty take the producer's
    // name; notification handlers always use this module's class name.
    bool fromOtherModule = service.type() == model::kBetaEventHandler &&
                           service.eventGeneratorModule(producer) && !producer.empty();
    std::string origin =
        "ORVEN::" + (fromOtherModule ? macroscript::ConvertToIdentifier(producer) : classname_) +
        "::" + event;
    if (!script_.row(kZone, "betaevents", h_++,
                     {{"betaeventcode", origin},
                      {"indexofgroup", std::to_string(v.groupPosition)},
                      {"indexofservice", std::to_string(v.servicePosition)},
                      {"betaeventhandler", macroscript::ConvertToIdentifier(service.name())}},
                     kRegistering)) {
        return false;
    }
    // Short-circuits, so a header row is added only for an event from another module.
    return !fromOtherModule || script_.row(kZone, "dependencies_headers", d_++,
                                           {{"corbaChfile", clientHeaderStem(producer)}},
                                           "Error registering dependencies headers macro");
}

// Every monitor gets rows in four areas under the same index m_, so its routine, thread creation,
// handle and completion rows line up.
bool Rows::monitor(const model::ServiceVisit& v) {
    const std::string id = macroscript::ConvertToIdentifier(v.service.name());
    const std::string g = std::to_string(v.groupPosition);
    const std::string s = std::to_string(v.servicePosition);
    for (const char* area : {"monitor_routines", "monitor_thread_creation"}) {
        if (!script_.row(kZone, area, m_,
                         {{"monitor_service_id", id},
                          {"monitor_service", v.service.name()},
                          {"indexofgroup", g},
                          {"indexofservice", s}},
                         kRegistering)) {
            return false;
        }
    }
    // m_ advances once per monitor, after the first two areas used its old value.
    const std::uint32_t m = m_++;
    return script_.row(kZone, "monitor_handles", m, {{"themonitorname", id}}, kRegistering) &&
           script_.row(kZone, "monitor_thread_completion", m, {{"monitorname", id}}, kRegistering);
}

// The three dependency areas share index j; the header row takes the next d_ instead, which
// handler may already have advanced.
bool Rows::dependency(const std::string& name) {
    const std::string id = macroscript::ConvertToIdentifier(name);
    const std::string var = id + "_var";
    constexpr std::string_view kFailure = "Error registering dependencies macros";
    const std::uint32_t j = j_++;
    return script_.row(kZone, "dependencies", j, {{"objectname", id}, {"objectvar", var}},
                       kFailure) &&
           script_.row(kZone, "dependencies_headers", d_++,
                       {{"corbaChfile", clientHeaderStem(name)}}, kFailure) &&
           script_.row(kZone, "retrieve_deps", j,
                       {{"objectname", name}, {"objectvar", var}, {"objectclass", id}}, kFailure) &&
           script_.row(kZone, "depdynreq", j, {{"objname", name}, {"objvar", var}}, kFailure);
}

bool MainFileStage::run(std::string& error) {
    const model::OxaModule& module = *context_.module;
    const std::string classname = macroscript::ConvertToIdentifier(module.name());
    StageScript script(context_, error);
    if (!script.open())
        return false;

    Rows rows(script, classname);
    std::size_t maxServices = 0;
    bool walked = module.forEachService(
        [&](const model::ServiceVisit& v) {
            const model::Service& service = v.service;
            // Relies on the type constants being ordered, with every valid type between these two.
            if (service.type() < model::kRegularService ||
                service.type() > model::kNotificationHandler) {
                return script.fail("Invalid type of service (" + std::to_string(service.type()) +
                                   ")");
            }
            // Handlers and monitors add rows; any other valid service adds none and the walk goes
            // on.
            if (isHandler(service))
                return rows.handler(v);
            return !isMonitor(service) || rows.monitor(v);
        },
        [&](const model::GroupOfServices& group, std::size_t) {
            maxServices = std::max(maxServices, group.serviceCount());
            return true;
        });
    if (!walked)
        return false;

    const std::vector<std::string> depended = module.dependencies().dependedModules();
    for (const std::string& name : depended) {
        if (!rows.dependency(name))
            return false;
    }

    // "numberofdeps" counts depended modules only, not header rows, and "therearebetaevents"
    // counts notification handlers as well.
    return script.macros({{"ORVENversion", kOrvenVersion},
                          {"OXAname", module.name()},
                          {"numberofdeps", std::to_string(depended.size())},
                          {"implname", implementationName(module.name())},
                          {"classname", classname},
                          {"therearemonitors", upperTruth(rows.monitors() > 0)},
                          {"therearedeps", upperTruth(!depended.empty())},
                          {"therearebetaevents", upperTruth(rows.handlers() > 0)},
                          {"numberofgroups", std::to_string(module.groupCount())},
                          {"maxnumberofservices", std::to_string(maxServices)}},
                         "Error registering macros for main file macroscript") &&
           script.writeZone(kZone, context_.output(moduleBaseName(module.name()) + "_main.cpp"),
                            "Impossible to write main file",
                            "Error applying macros on main file macroscript");
}

}  // namespace orven::codegen
