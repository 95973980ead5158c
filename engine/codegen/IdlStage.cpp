/*
 * Writes the module's IDL file, its base name plus ".idl", from the IDL_FILE zone. Each service
 * gets a services row holding its group, description, identifier, parameters and a comment chosen
 * by its type. Each defined signal gets a betaeventsproduced row. The module-wide macros are
 * registered next, and the zone is expanded last. The first failing step ends the stage.
 */
#include "codegen/IdlStage.h"

#include "codegen/ModuleNames.h"
#include "codegen/ServiceParameters.h"
#include "codegen/StageScript.h"
#include "macroscript/TextFunctions.h"
#include "model/OxaModule.h"

namespace orven::codegen {

namespace {
constexpr std::string_view kZone = "IDL_FILE";
constexpr std::string_view kNotCallable = "/* THIS SERVICE SHOULD NOT BE CALLED BY ANY MODULE */";

// The parameters of a service's operation.
std::string operationParameters(const model::Service& service) {
    // A callable service gets its IDL parameter list from its input and output data. A handler
    // gets an origin string followed by the not-callable comment. Any other service gets the
    // comment alone.
    if (isCallable(service))
        return serviceParameterList(service.inputData().text(), service.outputData().text());
    if (isHandler(service))
        return "in string origin " + std::string(kNotCallable) + ",";
    return std::string(kNotCallable);
}

// The comment of a service's operation; empty for a type that has none.
std::string_view operationComment(const model::Service& service) {
    // Only these three types have a comment; the empty result for any other type makes run fail
    // with the service-type error.
    switch (service.type()) {
        case model::kRegularService:
            return "(Regular Service)";
        case model::kBetaEventHandler:
            return "(Beta Event Handler)";
        case model::kNotificationHandler:
            return "(Notification Handler)";
        default:
            return {};
    }
}
}  // namespace

bool IdlStage::run(std::string& error) {
    const model::OxaModule& module = *context_.module;
    StageScript script(context_, error);
    if (!script.open())
        return false;

    bool walked = module.forEachService([&](const model::ServiceVisit& v) {
        const model::Service& service = v.service;
        std::string_view comment = operationComment(service);
        if (comment.empty())
            return script.fail("Error with the type of a service");
        return script.row(kZone, "services", static_cast<std::uint32_t>(v.runningIndex),
                          {{"groupname", v.group.name()},
                           {"groupdescr", v.group.description()},
                           {"servicename", service.name()},
                           {"servicedescr", service.description()},
                           {"serviceid", macroscript::ConvertToIdentifier(service.name())},
                           {"serviceparms", operationParameters(service)},
                           {"comment", comment}},
                          "Error registering repetition macros");
    });
    if (!walked)
        return false;

    std::uint32_t j = 0;
    // Signals are numbered from 0 in the order module.signals() yields them.
    for (const auto& [name, signal] : module.signals()) {
        // The signal code gets the prefix "10" for beta events and "20" for any other kind; for
        // example, a beta event with code "5" gives "105".
        bool beta = signal.kind() == model::kBetaEvent;
        if (!script.row(kZone, "betaeventsproduced", j++,
                        {{"betaeventname", name},
                         {"betaeventcode", (beta ? "10" : "20") + signal.code()},
                         {"comment", beta ? "Beta Event Definition"
                                          : "Notification Definition, SHOULD NOT BE USED OUTSIDE "
                                            "THIS MODULE"}},
                        "Error registering defined signals")) {
            return false;
        }
    }

    std::string predefinitions = module.preDefinitions().text();
    // The predefinitions are indented by two tab levels before they become a macro.
    macroscript::IndentLines(predefinitions, 2, '\t');
    // The macros are registered only after all rows, and the zone is written only when they all
    // succeeded.
    return script.macros({{"ORVENversion", kOrvenVersion},
                          {"OXAname", module.name()},
                          {"OXAid", macroscript::ConvertToIdentifier(module.name())},
                          {"predefinitions", predefinitions}},
                         "Error registering macros for IDL file macroscript") &&
           script.writeZone(kZone, context_.output(moduleBaseName(module.name()) + ".idl"),
                            "Impossible to write IDL file",
                            "Error applying macros on IDL file macroscript");
}

}  // namespace orven::codegen
