/*
 * Writes the module's implementation class as a header file and a body file. When the IDL compile
 * is known to have succeeded, both read the skeleton header that the compiler left in the output
 * directory and index it for method arguments and exceptions. The header gets one services row per
 * service, plus the global and external data. The body also interprets each service's server code
 * and the startup, ending and global sections through one CodeInterpreter. It then adds dependency
 * rows and timing bounds before expanding its zone into the file already created.
 */
#include "codegen/ImplementationStage.h"

#include <charconv>

#include "codegen/CodeInterpreter.h"
#include "codegen/ModuleNames.h"
#include "codegen/SkeletonHeaderReader.h"
#include "codegen/StageScript.h"
#include "macroscript/TextFunctions.h"
#include "model/OxaModule.h"
#include "platform/Platform.h"

namespace orven::codegen {

namespace {
constexpr std::string_view kHeaderZone = "IMPL_HEADER_FILE";
constexpr std::string_view kBodyZone = "IMPL_BODY_FILE";
constexpr std::string_view kHandlerParameters =
    "const char *origin, ORVEN::EnteringInfo & orveninfo";
constexpr std::string_view kMonitorParameters = "ORVEN::EnteringInfo & orveninfo";
// This stands in the exceptions slot of services that are not callable, so their declaration ends
// right there with this comment.
constexpr std::string_view kNotCallable = "; // THIS SERVICE SHOULD NOT BE CALLED BY ANY MODULE";

// The parameters of a service's method, shared by header and body.
std::string methodParameters(const model::Service& service, const SkeletonHeaderIndex& header,
                             std::string_view skeleton, std::string_view method) {
    // Handlers and monitors get fixed parameter lists. Other services take their arguments from
    // the skeleton header, and a method with no arguments gets "void".
    if (isHandler(service))
        return std::string(kHandlerParameters);
    if (isMonitor(service))
        return std::string(kMonitorParameters);
    std::string arguments = methodArguments(header, skeleton, method);
    return arguments.empty() ? "void" : arguments;
}

// A designed time in seconds as C++ text: the shortest form that reads back
// as the same float, "-1" when the bound is not set.
std::string secondsText(float value) {
    // The negated comparison also sends NaN to "-1", since NaN fails every comparison.
    if (!(value >= 0.0f))
        return "-1";
    char buffer[32];
    // to_chars without a format gives the shortest text that reads back to the same float: 2.0f
    // gives "2", 0.25f gives "0.25".
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    if (ec != std::errc())
        return "-1";
    std::string text(buffer, end);
    // A text with no point or exponent gets ".0" so that it stays a floating literal: "2" becomes
    // "2.0", while "1e+20" is kept as it is.
    if (text.find_first_of(".e") == std::string::npos)
        text += ".0";
    return text;
}

// The text inside a C++ string literal that reads as the given text.
std::string stringContent(std::string_view text) {
    std::string out;
    for (char c : text) {
        unsigned char u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 32 || u == 127) {
            static const char* hex = "0123456789abcdef";
            out += "\\x";
            out += hex[u >> 4];
            out += hex[u & 15];
            out += "\"\"";  // ends the escape: "\x0a" "b"
        } else {
            // Bytes of 128 and above pass through unchanged.
            out += c;
        }
    }
    return out;
}

// A code section of the module, interpreted for the body.
struct Section {
    // A reference into the module, so a Section must not outlive the module it came from.
    const model::CodeSection& section;
    // The message passed to script.fail when interpretation fails.
    const char* failure;
    // The name under which the interpreter charges the expansion to the budget.
    const char* name;
    // Whether the interpreted code is indented one tab level.
    bool indent;
    std::string code;
};

}  // namespace

// Without a successful IDL compile, the text stays empty and the result is true, so the stage goes
// on with an empty index; with one, a missing skeleton header fails.
bool ImplementationStage::skeletonHeader(std::string& text) const {
    text.clear();
    if (!idlCompiled_)
        return true;
    const model::OxaModule& module = *context_.module;
    return platform::readWholeFile(context_.output(moduleBaseName(module.name()) + "S.h"), text);
}

bool ImplementationStage::run(std::string& error) {
    // The body is written only after the header succeeded.
    return header(error) && body(error);
}

bool ImplementationStage::open(StageScript& script, platform::File& file,
                               std::string_view extension, std::string_view cannotWrite,
                               std::string_view noSkeleton, std::string& skeletonText) {
    file = platform::createFile(
        context_.output(implementationName(context_.module->name()) + std::string(extension)));
    if (!file)
        return script.fail(cannotWrite);
    // The skeleton failure message is set only when the script opened but the skeleton header
    // could not be read.
    return script.open() && (skeletonHeader(skeletonText) || script.fail(noSkeleton));
}

bool ImplementationStage::header(std::string& error) {
    const model::OxaModule& module = *context_.module;
    const std::string impl = implementationName(module.name());
    // The stem of the skeleton header and class: base Foo gives FooS.
    const std::string skeleton = moduleBaseName(module.name()) + "S";
    constexpr std::string_view kCannotWrite = "Impossible to write implementation .h file";
    StageScript script(context_, error);
    platform::File file;
    std::string headerText;
    if (!open(script, file, ".h", kCannotWrite,
              "Thought that IDL was compiled, but files were not found", headerText)) {
        return false;
    }
    const SkeletonHeaderIndex index(headerText);

    // Callable services take their exceptions from the skeleton header; any other service gets
    // kNotCallable in that slot.
    bool walked = module.forEachService([&](const model::ServiceVisit& v) {
        const model::Service& service = v.service;
        std::string method = macroscript::ConvertToIdentifier(service.name());
        return script.row(
            kHeaderZone, "services", static_cast<std::uint32_t>(v.runningIndex),
            {{"groupname", v.group.name()},
             {"groupdescr", v.group.description()},
             {"servicename", service.name()},
             {"servicedescr", service.description()},
             {"servicemethod", method},
             {"serviceparms", methodParameters(service, index, skeleton, method)},
             {"serviceexcps", isCallable(service) ? methodExceptions(index, skeleton, method)
                                                  : std::string(kNotCallable)}},
            "Error registering repetition macros");
    });
    if (!walked)
        return false;

    std::string externals;
    // Each external data entry becomes an #include of its name, one per line.
    for (const model::ExternalEntry& entry : module.externals().list(model::kExternalData))
        externals += "#include \"" + entry.name() + "\"\n";
    std::string globalData = module.globalData().text();
    macroscript::IndentLines(globalData, 1, '\t');
    // implprot is the implementation name as an upper-case identifier; corbaroot is the skeleton
    // stem.
    return script.macros(
               {{"ORVENversion", kOrvenVersion},
                {"OXAname", module.name()},
                {"implprot", macroscript::ToUpperAscii(macroscript::ConvertToIdentifier(impl))},
                {"corbaroot", skeleton},
                {"classname", macroscript::ConvertToIdentifier(module.name())},
                {"globaldata", globalData},
                {"externaldata", externals}},
               "Error registering macros for implementation header file macroscript") &&
           script.writeZone(kHeaderZone, file, kCannotWrite,
                            "Error applying macros on implementation header file macroscript");
}

bool ImplementationStage::serviceRows(StageScript& script, CodeInterpreter& interpreter,
                                      const SkeletonHeaderIndex& index,
                                      const std::string& skeleton) {
    // Each service's server code is interpreted, and charged to the budget under the service's
    // name, before its row is registered; the first failure stops the walk.
    return context_.module->forEachService([&](const model::ServiceVisit& v) {
        const model::Service& service = v.service;
        std::string code;
        if (!interpreter.interpret(service.serverCode().text(), code,
                                   "code of service " + service.name())) {
            return script.fail("Error interpreting code of service " + service.name());
        }
        macroscript::IndentLines(code, 1, '\t');
        std::string method = macroscript::ConvertToIdentifier(service.name());
        const std::uint32_t flags = service.characteristics();
        // isserializing is TRUE only for regular services without kReentrant; no other type ever
        // serializes.
        bool regular = service.type() == model::kRegularService;
        // Unset time bounds come out as "-1" through secondsText.
        const model::TimeRestriction& time = service.serverCode().timeRestriction();
        return script.row(
            kBodyZone, "services", static_cast<std::uint32_t>(v.runningIndex),
            {{"ismonitor", upperTruth(isMonitor(service))},
             {"isdynamicprio", upperTruth(service.priorityType() == model::kNoPriority)},
             {"indexofgroup", std::to_string(v.groupPosition)},
             {"indexofservice", std::to_string(v.servicePosition)},
             {"isserializing", upperTruth(regular && (flags & model::kReentrant) == 0)},
             {"servicemethod", method},
             {"serviceparms", methodParameters(service, index, skeleton, method)},
             {"servicecode", code},
             {"servicepermanent", upperTruth((flags & model::kPermanent) != 0)},
             {"servicestring", stringContent(service.name())},
             {"servicetimemin", secondsText(time.minimum())},
             {"servicetimemax", secondsText(time.maximum())}},
            "Error registering repetition macros");
    });
}

// Each depended module gets a row in two repetitions under the same number j, so its include and
// its variable share a position.
bool ImplementationStage::dependencyRows(StageScript& script) {
    std::uint32_t j = 0;
    for (const std::string& name : context_.module->dependencies().dependedModules()) {
        std::string id = macroscript::ConvertToIdentifier(name);
        constexpr std::string_view kFailure = "Could not register dependencies macros";
        // When the header row fails, the dependencies row is not registered.
        if (!script.row(kBodyZone, "dependencies_headers", j,
                        {{"corbaChfile", clientHeaderStem(name)}}, kFailure) ||
            !script.row(kBodyZone, "dependencies", j,
                        {{"objectname", id}, {"objectvar", id + "_var"}}, kFailure)) {
            return false;
        }
        ++j;
    }
    return true;
}

bool ImplementationStage::body(std::string& error) {
    const model::OxaModule& module = *context_.module;
    const std::string base = moduleBaseName(module.name());
    const std::string impl = implementationName(module.name());
    const std::string skeleton = base + "S";
    constexpr std::string_view kCannotWrite = "Impossible to write implementation .cpp file";
    StageScript script(context_, error);
    platform::File file;
    std::string headerText;
    if (!open(script, file, ".cpp", kCannotWrite, "Thought that IDL was compiled, but not found",
              headerText)) {
        return false;
    }
    const SkeletonHeaderIndex index(headerText);
    // One interpreter serves the whole body, so the atom library is read at most once for all
    // service code and sections.
    CodeInterpreter interpreter(context_);
    if (!serviceRows(script, interpreter, index, skeleton) || !dependencyRows(script))
        return false;

    // The order matters: indexes 0 to 3 are used below for the times and macros, and global code
    // is the only section left unindented.
    Section sections[] = {
        {module.startupCode(), "Error interpreting startup code", "startup code", true, {}},
        {module.preEndingCode(), "Error interpreting pre-ending code", "pre-ending code", true, {}},
        {module.postEndingCode(),
         "Error interpreting post-ending code",
         "post-ending code",
         true,
         {}},
        {module.globalCode(), "Error interpreting global code", "global code", false, {}},
    };
    for (Section& s : sections) {
        // The sections are interpreted in turn, and the first failure stops the stage with that
        // section's own message.
        if (!interpreter.interpret(s.section.text(), s.code, s.name))
            return script.fail(s.failure);
        if (s.indent)
            macroscript::IndentLines(s.code, 1, '\t');
    }
    // The time bounds come from the section records, not from the interpreted text; no bounds of
    // the global code are used.
    const model::TimeRestriction& startup = sections[0].section.timeRestriction();
    const model::TimeRestriction& preEnding = sections[1].section.timeRestriction();
    const model::TimeRestriction& postEnding = sections[2].section.timeRestriction();
    // withVOXL uses lower-case truth text, while the service flags use upper-case truth text.
    return script.macros({{"withVOXL", lowerTruth(withVoxl_)},
                          {"ORVENversion", kOrvenVersion},
                          {"OXAname", module.name()},
                          {"implheader", impl + ".h"},
                          {"myselfChfile", base + "C"},
                          {"classname", macroscript::ConvertToIdentifier(module.name())},
                          {"startupcode", sections[0].code},
                          {"globalcode", sections[3].code},
                          {"preendingcode", sections[1].code},
                          {"postendingcode", sections[2].code},
                          {"startuptimemin", secondsText(startup.minimum())},
                          {"startuptimemax", secondsText(startup.maximum())},
                          {"preendingtimemin", secondsText(preEnding.minimum())},
                          {"preendingtimemax", secondsText(preEnding.maximum())},
                          {"postendingtimemin", secondsText(postEnding.minimum())},
                          {"postendingtimemax", secondsText(postEnding.maximum())},
                          {"OXAstring", stringContent(module.name())}},
                         "Error registering macros for implementation body file macroscript") &&
           script.writeZone(kBodyZone, file, kCannotWrite,
                            "Error applying macros on implementation body file macroscript");
}

}  // namespace orven::codegen
