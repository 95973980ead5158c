/*
 * Tests the implementation stage, which writes a module's servant header and body from the
 * IMPL_HEADER_FILE and IMPL_BODY_FILE zones of the code macro scripts. Each test builds a module
 * in a GeneratorWorkDir that holds scripts.tpx and the atom library quenoratoms.tpx, then runs
 * ImplementationStage through a StageRun. It compares the recorded trace of registrations and the
 * written files with expectations built by headerEntries and bodyEntries. part() splits the trace
 * so that the header registrations are checked apart from the body ones. The stage's first flag
 * says whether the IDL counts as compiled and the second sets withVOXL, as the first two tests
 * show.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "GeneratorFixture.h"
#include "codegen/ImplementationStage.h"
#include "model/OxaModule.h"

using namespace orven::codegen;
using namespace orven::test;
namespace model = orven::model;

namespace {
// Parameter list expected for the handler kinds (1 and 2 in sampleModule); these are never read
// from the skeleton header, even when the IDL is compiled.
const std::string kHandlerParms = "const char *origin, ORVEN::EnteringInfo & orveninfo";
// Monitors get only the entering info parameter, compiled or not.
const std::string kMonitorParms = "ORVEN::EnteringInfo & orveninfo";
// Text expected in place of a raising list for every monitor and handler.
const std::string kNotCallable = "; // THIS SERVICE SHOULD NOT BE CALLED BY ANY MODULE";

// An atom library with one atom LOG(text).
const std::string kAtoms =
    "Atoms.\n#TPX-ZONE(LOG,text)#log(\"#TPX-MACRO(text,?)#\");#TPX-ENDZONE(LOG)#\n";

// Appends the seven services-area registrations expected in the header zone for the service at
// repetition index k, in the order the stage makes them. Descriptions are expected to be the group
// or service name followed by a fixed suffix.
void headerEntries(std::vector<Registration>& to, std::uint32_t k, const std::string& group,
                   const std::string& service, const std::string& method, const std::string& parms,
                   const std::string& excps) {
    const std::string z = "IMPL_HEADER_FILE";
    to.push_back(rep(z, "services", "groupname", k, group));
    to.push_back(rep(z, "services", "groupdescr", k, group + " group description"));
    to.push_back(rep(z, "services", "servicename", k, service));
    to.push_back(rep(z, "services", "servicedescr", k, service + " service description"));
    to.push_back(rep(z, "services", "servicemethod", k, method));
    to.push_back(rep(z, "services", "serviceparms", k, parms));
    to.push_back(rep(z, "services", "serviceexcps", k, excps));
}

// Fields are in the order of bodyEntries' registrations, so the tests fill them by brace lists; a
// list that stops early leaves the time bounds at "-1". For example, calc's list ends at "2.0", so
// its timeMax stays "-1".
struct BodyService {
    std::string monitor, dynamic, group, service, serializing, method, parms, code, permanent;
    std::string name;  // as a C++ string's content
    std::string timeMin = "-1", timeMax = "-1";
};
// Appends the twelve body-zone registrations expected for service k, in field order from ismonitor
// to servicetimemax.
void bodyEntries(std::vector<Registration>& to, std::uint32_t k, const BodyService& b) {
    const std::string z = "IMPL_BODY_FILE";
    to.push_back(rep(z, "services", "ismonitor", k, b.monitor));
    to.push_back(rep(z, "services", "isdynamicprio", k, b.dynamic));
    to.push_back(rep(z, "services", "indexofgroup", k, b.group));
    to.push_back(rep(z, "services", "indexofservice", k, b.service));
    to.push_back(rep(z, "services", "isserializing", k, b.serializing));
    to.push_back(rep(z, "services", "servicemethod", k, b.method));
    to.push_back(rep(z, "services", "serviceparms", k, b.parms));
    to.push_back(rep(z, "services", "servicecode", k, b.code));
    to.push_back(rep(z, "services", "servicepermanent", k, b.permanent));
    to.push_back(rep(z, "services", "servicestring", k, b.name));
    to.push_back(rep(z, "services", "servicetimemin", k, b.timeMin));
    to.push_back(rep(z, "services", "servicetimemax", k, b.timeMax));
}

// Splits a trace at the first registration of the body zone.
std::vector<Registration> part(const std::vector<Registration>& all, bool body) {
    // inBody never goes back to false: everything after the first body registration, macros
    // included, lands in rest.
    std::vector<Registration> header, rest;
    bool inBody = false;
    for (const Registration& r : all) {
        if (r.kind == Registration::Repetition && r.zone == "IMPL_BODY_FILE")
            inBody = true;
        // A module with no services or dependencies has no body repetitions; withVOXL, the first
        // body macro, then marks where the body part starts.
        if (r.kind == Registration::Macro && r.name == "withVOXL")
            inBody = true;
        (inBody ? rest : header).push_back(r);
    }
    return body ? rest : header;
}

// Module "my module": group "G1" (a regular service "ping" and a monitor
// "watch dog", PERMANENT), group "G2" (a reentrant regular service "calc", a
// beta-event handler "onBump" and a notification handler "onNote").
std::unique_ptr<model::OxaModule> sampleModule() {
    // The fourth argument of addService is the kind: 0 for the regular services and the monitor, 1
    // for the beta-event handler, 2 for the notification handler. ping carries a 0.01 to 0.04 time
    // restriction.
    auto m = cppModule("my module");
    addService(*m, "G1", "ping", 0)
        .setServerCode(model::CodeSection("pong();\n", model::TimeRestriction(0.01f, 0.04f)));
    // The monitor's code pulls in the LOG atom of kAtoms, so the body expectation shows its
    // expansion.
    addService(*m, "G1", "watch dog", 0, model::kMonitor | model::kPermanent | model::kPrioritized)
        .setServerCode(model::CodeSection("#TPX-INCLUDE(LOG,watching)#\nsleep(1);"));
    addService(*m, "G2", "calc", 0, model::kReentrant)
        .setServerCode(model::CodeSection("", model::TimeRestriction(2.0f, -1.0f)));
    addService(*m, "G2", "onBump", 1);
    addService(*m, "G2", "onNote", 2);
    return m;
}

// Skeleton header declaring only ping and calc, in the " name (" form the stage searches for; the
// doubled parentheses of the throw clause are copied as they stand into the raising list.
const std::string kSkeleton =
    "class POA_ORVEN_my_module {\n"
    "  virtual void ping ( CORBA::Long x ) throw (( CORBA::SystemException )) = 0;\n"
    "  virtual CORBA::Long calc (  ) throw (( CORBA::SystemException )) = 0;\n"
    "};\n";
}  // namespace

// Without a compiled IDL, every regular service gets placeholder comments for parameters and
// exceptions. Every header and body value is checked in registration order, both in the trace and
// in the printed files.
TEST(StageImplementation, NotCompiledIdlGivesCommentsAndEveryValueInOrder) {
    GeneratorWorkDir dir;
    dir.addResource("scripts.tpx", fixtureScripts());
    dir.addResource("quenoratoms.tpx", kAtoms);
    auto m = sampleModule();
    // Only the file name of each external entry reaches the header: one #include line per entry,
    // in list order, with the directory dropped.
    m->externals().setExternalList(
        model::kExternalData,
        {model::ExternalEntry("C:\\inc", "pulse.h"), model::ExternalEntry("C:\\inc", "limits.h")});
    m->setSection(model::ModuleSection::GlobalData, model::CodeSection("int count;\nint max;"));
    m->setSection(model::ModuleSection::StartupCode,
                  model::CodeSection("#TPX-INCLUDE(LOG,start)#\nbegin();"));
    m->setSection(model::ModuleSection::PreEndingCode,
                  model::CodeSection("pre();", model::TimeRestriction(0.0f, 2.5f)));
    m->setSection(model::ModuleSection::PostEndingCode, model::CodeSection("post();\n"));
    m->setSection(model::ModuleSection::GlobalCode, model::CodeSection("int helper() {\n}\n"));
    // Camera appears twice, with and without a service, yet the body expects a single Camera
    // dependency at index 0.
    ASSERT_TRUE(m->dependencies().add(model::ModuleDependency("Camera", "grab")));
    ASSERT_TRUE(m->dependencies().add(model::ModuleDependency("Camera", "")));
    // The space in "Base Unit" becomes an underscore in every dependency value.
    ASSERT_TRUE(m->dependencies().add(model::ModuleDependency("Base Unit", "go")));

    StageRun run(dir, *m);
    std::string error;
    // Not compiled: no skeleton header is read, even when one is there.
    writeFile(dir.out("OXA_my_moduleS.h"), kSkeleton);
    // false: the IDL is taken as not compiled, so the skeleton written above is ignored. true:
    // withVOXL is registered as "true".
    ASSERT_TRUE(ImplementationStage(run.context, false, true).run(error)) << error;

    const std::string params =
        " /* IDL file not compiled. Consult the OXA_my_moduleS.h file for knowing the CORBA "
        "parameters of this method */ ";
    const std::string excps =
        " /* IDL file not compiled. Consult the OXA_my_moduleS.h file for knowing the CORBA "
        "exception raising list of this method */ ";
    std::vector<Registration> header;
    headerEntries(header, 0, "G1", "ping", "ping", params, excps);
    // The method name replaces the space of "watch dog" with an underscore; the service name keeps
    // it.
    headerEntries(header, 1, "G1", "watch dog", "watch_dog", kMonitorParms, kNotCallable);
    headerEntries(header, 2, "G2", "calc", "calc", params, excps);
    headerEntries(header, 3, "G2", "onBump", "onBump", kHandlerParms, kNotCallable);
    headerEntries(header, 4, "G2", "onNote", "onNote", kHandlerParms, kNotCallable);
    // The module-wide macros follow all the services repetitions.
    header.push_back(mac("ORVENversion", "03.800"));
    header.push_back(mac("OXAname", "my module"));
    header.push_back(mac("implprot", "OXA_MY_MODULE_I"));
    header.push_back(mac("corbaroot", "OXA_my_moduleS"));
    header.push_back(mac("classname", "my_module"));
    // Each line of the global data gets a leading tab: "int count;\nint max;" becomes "\tint
    // count;\n\tint max;".
    header.push_back(mac("globaldata", "\tint count;\n\tint max;"));
    header.push_back(mac("externaldata", "#include \"pulse.h\"\n#include \"limits.h\"\n"));
    EXPECT_TRUE(sameRegistrations(part(run.trace.entries(), false), header));
    // The written header must equal the fixture's print of the zone from exactly these
    // registrations.
    EXPECT_EQ(readFile(dir.out("OXA_my_module_i.h")), expectedPrint("IMPL_HEADER_FILE", header));

    std::vector<Registration> body;
    // The designed time restrictions in seconds, as the shortest text that
    // reads back as the same value; "-1" where a bound is not set.
    bodyEntries(body, 0,
                {"FALSE", "TRUE", "0", "0", "TRUE", "ping", params, "\tpong();\n", "FALSE", "ping",
                 "0.01", "0.04"});
    // A monitor is a regular service: serializing unless REENTRANT.
    bodyEntries(body, 1,
                {"TRUE", "FALSE", "0", "1", "TRUE", "watch_dog", kMonitorParms,
                 "\tlog(\"watching\");\n\tsleep(1);", "TRUE", "watch dog"});
    // A service in the second group at position 0: indexes 1 and 0, k = 2.
    bodyEntries(body, 2,
                {"FALSE", "TRUE", "1", "0", "FALSE", "calc", params, "", "FALSE", "calc", "2.0"});
    // Handlers are neither serializing nor given code, and their parameters are the fixed handler
    // list.
    bodyEntries(
        body, 3,
        {"FALSE", "FALSE", "1", "1", "FALSE", "onBump", kHandlerParms, "", "FALSE", "onBump"});
    bodyEntries(
        body, 4,
        {"FALSE", "FALSE", "1", "2", "FALSE", "onNote", kHandlerParms, "", "FALSE", "onNote"});
    const std::string z = "IMPL_BODY_FILE";
    // Each dependency has a header entry and an object entry under the same index; the header name
    // is "OXA_" plus the name plus "C".
    body.push_back(rep(z, "dependencies_headers", "corbaChfile", 0, "OXA_CameraC"));
    body.push_back(rep(z, "dependencies", "objectname", 0, "Camera"));
    body.push_back(rep(z, "dependencies", "objectvar", 0, "Camera_var"));
    body.push_back(rep(z, "dependencies_headers", "corbaChfile", 1, "OXA_Base_UnitC"));
    body.push_back(rep(z, "dependencies", "objectname", 1, "Base_Unit"));
    body.push_back(rep(z, "dependencies", "objectvar", 1, "Base_Unit_var"));
    body.push_back(mac("withVOXL", "true"));
    body.push_back(mac("ORVENversion", "03.800"));
    body.push_back(mac("OXAname", "my module"));
    body.push_back(mac("implheader", "OXA_my_module_i.h"));
    body.push_back(mac("myselfChfile", "OXA_my_moduleC"));
    body.push_back(mac("classname", "my_module"));
    // The startup code gets the same atom expansion and tab indent as service code.
    body.push_back(mac("startupcode", "\tlog(\"start\");\n\tbegin();"));
    // Unlike the other sections, the global code is passed through without a tab indent.
    body.push_back(mac("globalcode", "int helper() {\n}\n"));
    body.push_back(mac("preendingcode", "\tpre();"));
    body.push_back(mac("postendingcode", "\tpost();\n"));
    body.push_back(mac("startuptimemin", "-1"));
    body.push_back(mac("startuptimemax", "-1"));
    // The set lower bound 0 is written "0.0", which stays distinct from the unset "-1".
    body.push_back(mac("preendingtimemin", "0.0"));
    body.push_back(mac("preendingtimemax", "2.5"));
    body.push_back(mac("postendingtimemin", "-1"));
    body.push_back(mac("postendingtimemax", "-1"));
    // The module name in the string-literal form that the escaping test checks.
    body.push_back(mac("OXAstring", "my module"));
    EXPECT_TRUE(sameRegistrations(part(run.trace.entries(), true), body));
    EXPECT_EQ(readFile(dir.out("OXA_my_module_i.cpp")), expectedPrint("IMPL_BODY_FILE", body));
}

// With a compiled IDL, parameters and raising lists come from the skeleton header; a service
// missing from it gets placeholder comments instead.
TEST(StageImplementation, CompiledIdlTakesParametersAndExceptionsFromTheSkeleton) {
    GeneratorWorkDir dir;
    dir.addResource("scripts.tpx", fixtureScripts());
    dir.addResource("quenoratoms.tpx", kAtoms);
    auto m = sampleModule();
    // "lost" lands after calc in G2, so it takes repetition index 3 and pushes the handlers to 4
    // and 5.
    addService(*m, "G2", "lost", 0);  // not in the skeleton header
    writeFile(dir.out("OXA_my_moduleS.h"), kSkeleton);
    StageRun run(dir, *m);
    std::string error;
    // true: the IDL is taken as compiled. false: withVOXL comes out "false".
    ASSERT_TRUE(ImplementationStage(run.context, true, false).run(error)) << error;

    std::vector<Registration> header;
    // Everything between the parameter list's ")" and the ";", with "= 0" removed.
    const std::string raising = "throw (( CORBA::SystemException ));";
    headerEntries(header, 0, "G1", "ping", "ping", "CORBA::Long x", raising);
    headerEntries(header, 1, "G1", "watch dog", "watch_dog", kMonitorParms, kNotCallable);
    // An empty parameter list gives "void".
    headerEntries(header, 2, "G2", "calc", "calc", "void", raising);
    // Neither "lost" nor any declaration of it is in kSkeleton, so both values fall back to the
    // not-found comments.
    headerEntries(
        header, 3, "G2", "lost", "lost",
        " /* Parameters not found in IDL file compilation. Consult OXA_my_moduleS.h file */ ",
        " /* Exception raising list not found in IDL file compilation. Consult OXA_my_moduleS.h "
        "file */ ");
    headerEntries(header, 4, "G2", "onBump", "onBump", kHandlerParms, kNotCallable);
    headerEntries(header, 5, "G2", "onNote", "onNote", kHandlerParms, kNotCallable);
    std::vector<Registration> trace = part(run.trace.entries(), false);
    // Only the first 42 header registrations (six services times seven) are compared; the header
    // macros after them are not checked here.
    trace.resize(std::min(trace.size(), header.size()));
    EXPECT_TRUE(sameRegistrations(trace, header));

    // The body uses the same parameters; without VOXL.
    std::vector<Registration> body = part(run.trace.entries(), true);
    auto value = [&](const std::string& name, std::uint32_t k) {
        for (const Registration& r : body) {
            if (r.name == name && r.index == k && r.zone == "IMPL_BODY_FILE" &&
                r.area == "services")
                return r.value;
        }
        return std::string("<none>");
    };
    EXPECT_EQ(value("serviceparms", 0), "CORBA::Long x");
    EXPECT_EQ(value("serviceparms", 2), "void");
    // The service missing from the skeleton still gets its body entries.
    EXPECT_EQ(value("servicemethod", 3), "lost");
    auto voxl = std::find_if(body.begin(), body.end(),
                             [](const Registration& r) { return r.name == "withVOXL"; });
    ASSERT_NE(voxl, body.end());
    EXPECT_EQ(voxl->value, "false");
}

// With no services and no dependencies, a compiled-IDL run fails for lack of a skeleton, and a
// non-compiled run registers only macros.
TEST(StageImplementation, AModuleWithoutServicesOrDependencies) {
    GeneratorWorkDir dir;
    dir.addResource("scripts.tpx", fixtureScripts());
    dir.addResource("quenoratoms.tpx", kAtoms);
    auto m = cppModule("Empty");
    StageRun run(dir, *m);
    std::string error;
    // The missing skeleton ends the stage before the body file is written.
    ASSERT_TRUE(ImplementationStage(run.context, true, true).run(error) == false);
    // Compiled but no skeleton header: the header part fails first.
    EXPECT_EQ(error, "Thought that IDL was compiled, but files were not found");
    EXPECT_FALSE(fileExists(dir.out("OXA_Empty_i.cpp")));

    // Clears the failed run's registrations so the loop below sees only the second run.
    run.trace.clear();
    ASSERT_TRUE(ImplementationStage(run.context, false, true).run(error)) << error;
    // With nothing to repeat, the trace must hold no repetition registrations at all.
    for (const Registration& r : run.trace.entries())
        EXPECT_EQ(r.kind, Registration::Macro) << r;
}

// Each case makes one step of the stage fail. It checks the message returned, and which of the two
// output files exist afterwards.
TEST(StageImplementation, FailuresEndTheStageWithTheirMessage) {
    struct Case {
        std::string name;
        // Changes the module or the resources to provoke the failure.
        void (*prepare)(GeneratorWorkDir&, model::OxaModule&, std::string& output);
        std::string error;
        // Whether the header file exists after the failure; for example, a missing scripts file
        // still leaves the header written but no body.
        bool headerWritten;
        bool bodyWritten;
    };
    using model::CodeSection;
    using model::ModuleSection;
    // The code cases fail while the body is interpreted, after both files already exist, so both
    // flags are true there.
    const Case cases[] = {
        {"no scripts",
         [](GeneratorWorkDir& d, model::OxaModule&, std::string&) {
             std::filesystem::remove(d.resource("scripts.tpx"));
         },
         "File of code macroscripts not found", true, false},
        {"unwritable output",
         [](GeneratorWorkDir& d, model::OxaModule&, std::string& out) {
             // "plain" is a regular file, so the output directory "plain/out" below it cannot be
             // created, and neither file is written.
             writeFile(d.file("plain"), "x");
             out = d.file("plain/out");
         },
         "Impossible to write implementation .h file", false, false},
        {"no header zone",
         [](GeneratorWorkDir& d, model::OxaModule&, std::string&) {
             d.addResource("scripts.tpx", fixtureScripts({"IMPL_HEADER_FILE"}));
         },
         "Error applying macros on implementation header file macroscript", true, false},
        {"no body zone",
         [](GeneratorWorkDir& d, model::OxaModule&, std::string&) {
             d.addResource("scripts.tpx", fixtureScripts({"IMPL_BODY_FILE"}));
         },
         "Error applying macros on implementation body file macroscript", true, true},
        {"service code with an unterminated directive",
         [](GeneratorWorkDir&, model::OxaModule& m, std::string&) {
             // An #TPX-IF with no end; the error names the service whose code failed.
             m.findService("G1", "ping")->setServerCode(CodeSection("#TPX-IF(x)# never ends"));
         },
         "Error interpreting code of service ping", true, true},
        {"startup code",
         [](GeneratorWorkDir&, model::OxaModule& m, std::string&) {
             // A macro directive cut off before its closing "#".
             m.setSection(ModuleSection::StartupCode, CodeSection("#TPX-MACRO(x"));
         },
         "Error interpreting startup code", true, true},
        {"pre-ending code",
         [](GeneratorWorkDir&, model::OxaModule& m, std::string&) {
             // Includes a name the atom library does not define.
             m.setSection(ModuleSection::PreEndingCode, CodeSection("#TPX-INCLUDE(NOPE)#"));
         },
         "Error interpreting pre-ending code", true, true},
        {"post-ending code",
         [](GeneratorWorkDir&, model::OxaModule& m, std::string&) {
             // A zone definition inside code, which the interpreter rejects.
             m.setSection(ModuleSection::PostEndingCode,
                          CodeSection("#TPX-ZONE(Z)##TPX-ENDZONE(Z)#"));
         },
         "Error interpreting post-ending code", true, true},
        {"global code",
         [](GeneratorWorkDir&, model::OxaModule& m, std::string&) {
             m.setSection(ModuleSection::GlobalCode, CodeSection("#TPX-UNKNOWN#"));
         },
         "Error interpreting global code", true, true},
        {"no atom library",
         [](GeneratorWorkDir& d, model::OxaModule&, std::string&) {
             // Without the atom library, the failure is reported for ping, the first service
             // interpreted, although ping's own code uses no atom.
             std::filesystem::remove(d.resource("quenoratoms.tpx"));
         },
         "Error interpreting code of service ping", true, true},
    };
    // Each case gets a fresh directory and module, so one case's changes do not reach the next.
    for (const Case& c : cases) {
        GeneratorWorkDir dir;
        dir.addResource("scripts.tpx", fixtureScripts());
        dir.addResource("quenoratoms.tpx", kAtoms);
        auto m = sampleModule();
        StageRun run(dir, *m);
        // prepare runs after StageRun is built so it can replace the output directory held in the
        // context.
        c.prepare(dir, *m, run.context.outputDirectory);
        std::string error;
        EXPECT_FALSE(ImplementationStage(run.context, false, true).run(error)) << c.name;
        EXPECT_EQ(error, c.error) << c.name;
        EXPECT_EQ(fileExists(dir.out("OXA_my_module_i.h")), c.headerWritten) << c.name;
        EXPECT_EQ(fileExists(dir.out("OXA_my_module_i.cpp")), c.bodyWritten) << c.name;
    }
}

// Names go into the servant as the contents of C++ string literals: quotes
// and backslashes are escaped, so that any name the module holds builds.
TEST(StageImplementation, NamesAreEscapedForStringLiterals) {
    GeneratorWorkDir dir;
    dir.addResource("scripts.tpx", fixtureScripts());
    dir.addResource("quenoratoms.tpx", kAtoms);
    // The module name holds double quotes and the service name a backslash.
    auto m = cppModule("say \"hi\"");
    addService(*m, "G1", "back\\slash", 0);
    StageRun run(dir, *m);
    std::string error;
    ASSERT_TRUE(ImplementationStage(run.context, false, true).run(error)) << error;
    auto value = [&](const std::string& name) {
        for (const Registration& r : run.trace.entries()) {
            // Macros are matched with an empty zone; repetitions only in the body zone.
            if (r.name == name && (r.zone.empty() || r.zone == "IMPL_BODY_FILE"))
                return r.value;
        }
        return std::string("(not registered)");
    };
    // Each quote gets a backslash: say "hi" becomes say \"hi\".
    EXPECT_EQ(value("OXAstring"), "say \\\"hi\\\"");
    // A single backslash is doubled.
    EXPECT_EQ(value("servicestring"), "back\\\\slash");
}
