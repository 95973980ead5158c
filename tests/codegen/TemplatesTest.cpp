// The code macro scripts of the C++ generator (scripts.tpx) and the
// resources beside them. The text checks need nothing but the files; the
// expansion checks fill the zones with the macros the stages register and
// compile what comes out against the ORB and the run-time support.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "TestSupport.h"

#if __has_include("macroscript/MacroScript.h")
#include "macroscript/MacroScript.h"
#include "macroscript/TextFunctions.h"
// ORVEN_TEMPLATES_EXPAND is defined only when the macro-script headers can be included. It gates
// the helpers and the two tests below that expand and interpret zones, so without those headers
// only the two text checks are built.
#define ORVEN_TEMPLATES_EXPAND 1
#endif

namespace {

using orven::test::fileExists;
using orven::test::readFile;

// Returns the directory of the generator's scripts and resource trees. It ends in a slash, so
// callers append a relative name directly, as in resources() + "scripts.tpx".
std::string resources() {
    return orven::test::sourceDir() + "/data/codegeneration/WindowsACE51TAO11CPP/";
}

// Takes the text strictly between the first "#TPX-ZONE(name)#" and the first
// "#TPX-ENDZONE(name)#". For "x#TPX-ZONE(A)#body#TPX-ENDZONE(A)#", b is 1 and open.size() is 13,
// so the body starts at 14; e is 18, so the length is 18 - 1 - 13 = 4, giving "body". The closing
// ")#" in both markers means a zone name does not match a longer name that starts with it.
std::string zoneBody(const std::string& text, const std::string& zone) {
    std::string open = "#TPX-ZONE(" + zone + ")#";
    size_t b = text.find(open);
    size_t e = text.find("#TPX-ENDZONE(" + zone + ")#");
    // A missing marker, or a closer placed before the opener, yields an empty string, which the
    // callers treat as failure through their emptiness checks.
    if (b == std::string::npos || e == std::string::npos || e < b)
        return std::string();
    return text.substr(b + open.size(), e - b - open.size());
}

// For one zone of scripts.tpx, lists the simple macros and the (repetition area, macro) pairs that
// its stage registers. The first test requires each of them to appear in that zone's body.
struct ZoneUse {
    // Zone name exactly as written inside "#TPX-ZONE(...)#" and "#TPX-ENDZONE(...)#".
    const char* zone;
    std::vector<const char*> macros;                               // simple macros
    // An area is listed once for each macro it uses, because each pair is checked on its own.
    std::vector<std::pair<const char*, const char*>> repetitions;  // area, macro
};

// What each stage registers; every template uses all of it.
const ZoneUse kZones[] = {
    {"ORVEN_IDL_FILE", {"ORVENversion", "OXAname"}, {}},
    {"IDL_FILE",
     {"ORVENversion", "OXAname", "OXAid", "predefinitions"},
     {{"services", "groupname"},
      {"services", "groupdescr"},
      {"services", "servicename"},
      {"services", "servicedescr"},
      {"services", "serviceid"},
      {"services", "serviceparms"},
      {"services", "comment"},
      {"betaeventsproduced", "betaeventname"},
      {"betaeventsproduced", "betaeventcode"},
      {"betaeventsproduced", "comment"}}},
    {"IMPL_HEADER_FILE",
     {"ORVENversion", "OXAname", "implprot", "corbaroot", "classname", "globaldata",
      "externaldata"},
     {{"services", "groupname"},
      {"services", "servicename"},
      {"services", "servicemethod"},
      {"services", "serviceparms"},
      {"services", "serviceexcps"}}},
    {"IMPL_BODY_FILE",
     {"withVOXL", "ORVENversion", "OXAname", "implheader", "myselfChfile", "classname",
      "startupcode", "globalcode", "preendingcode", "postendingcode", "startuptimemin",
      "startuptimemax", "preendingtimemin", "preendingtimemax", "postendingtimemin",
      "postendingtimemax", "OXAstring"},
     {{"services", "ismonitor"},
      {"services", "isdynamicprio"},
      {"services", "indexofgroup"},
      {"services", "indexofservice"},
      {"services", "isserializing"},
      {"services", "servicemethod"},
      {"services", "serviceparms"},
      {"services", "servicecode"},
      {"services", "servicepermanent"},
      {"services", "servicestring"},
      {"services", "servicetimemin"},
      {"services", "servicetimemax"},
      {"dependencies_headers", "corbaChfile"},
      {"dependencies", "objectname"},
      {"dependencies", "objectvar"}}},
    {"MAIN_FILE",
     {"ORVENversion", "OXAname", "numberofdeps", "implname", "classname", "therearemonitors",
      "therearedeps", "therearebetaevents", "numberofgroups", "maxnumberofservices"},
     {{"betaevents", "betaeventcode"},
      {"betaevents", "indexofgroup"},
      {"betaevents", "indexofservice"},
      {"betaevents", "betaeventhandler"},
      {"monitor_routines", "monitor_service_id"},
      {"monitor_routines", "monitor_service"},
      {"monitor_routines", "indexofgroup"},
      {"monitor_routines", "indexofservice"},
      {"monitor_thread_creation", "monitor_service_id"},
      {"monitor_thread_creation", "monitor_service"},
      {"monitor_thread_creation", "indexofgroup"},
      {"monitor_thread_creation", "indexofservice"},
      {"monitor_handles", "themonitorname"},
      {"monitor_thread_completion", "monitorname"},
      {"dependencies_headers", "corbaChfile"},
      {"dependencies", "objectname"},
      {"dependencies", "objectvar"},
      {"retrieve_deps", "objectname"},
      {"retrieve_deps", "objectvar"},
      {"retrieve_deps", "objectclass"},
      {"depdynreq", "objname"},
      {"depdynreq", "objvar"}}},
    {"DSW_FILE_ZONE", {"OXAName", "ORVENversion", "ProjectFileName"}, {}},
    {"DSP_FILE_ZONE",
     {"WithMFC", "withVOXL", "DSPFileName", "ORVENVersion", "MainFile", "ImplFiles", "CORBAFiles",
      "IDLFile", "CORBACompiler"},
     {{"server_objects", "serverCfile"},
      {"server_idls", "serverIDLFile"},
      {"server_headers", "serverCheaderfile"},
      {"external_toinclude", "externaltoinclude"},
      {"external_tocompile", "externaltocompile"},
      {"external_libs", "externaltolink"}}},
};

// A simple macro counts as used when the body holds "#TPX-MACRO(name," or "#TPX-IF(name,". The
// trailing comma keeps "OXAname" from being satisfied by a longer name such as "OXAnameX".
TEST(Templates, EveryZoneUsesWhatItsStageRegisters) {
    std::string text = readFile(resources() + "scripts.tpx");
    // An empty read means the script is missing or empty. The ASSERT ends the test here instead of
    // failing once per zone.
    ASSERT_FALSE(text.empty());
    for (const ZoneUse& z : kZones) {
        // SCOPED_TRACE tags every failure in this iteration with the zone name, so a bare macro
        // name in a message can be traced to its zone.
        SCOPED_TRACE(z.zone);
        std::string body = zoneBody(text, z.zone);
        // Ends the whole test at the first zone whose markers are not found.
        ASSERT_FALSE(body.empty());
        for (const char* m : z.macros) {
            bool used = body.find(std::string("#TPX-MACRO(") + m + ",") != std::string::npos ||
                        body.find(std::string("#TPX-IF(") + m + ",") != std::string::npos;
            EXPECT_TRUE(used) << m;
        }
        // Each area must be opened with "#TPX-REPAREA(area)#", and the body must contain
        // "(area,macro,", the form a repetition reference takes. Both are plain substring searches
        // over the whole zone body, so the reference is not required to sit inside that area.
        for (const auto& [area, macro] : z.repetitions) {
            EXPECT_NE(body.find(std::string("#TPX-REPAREA(") + area + ")#"), std::string::npos)
                << area;
            EXPECT_NE(body.find(std::string("(") + area + "," + macro + ","), std::string::npos)
                << area << " " << macro;
        }
    }
}

// Checks three things: the resource trees copied into each output directory are non-empty, the
// project template lists every VOXL source, and every entry of otherfileslist.txt exists under
// resources().
TEST(Templates, ResourceTreesAndOtherFilesExist) {
    // The trees copied into every output directory must hold files.
    for (const char* f :
         {"voxl/voxl/orven_voxl.h", "voxl/voxl/orven_comms.h", "voxl/voxl/orven_comms.cpp",
          "voxl/voxl/orven_exec.h", "voxl/voxl/orven_exec.cpp", "voxl/voxl/orven_rt.h",
          "voxl/voxl/orven_rt.cpp", "voxl/voxl/orven_ft.h", "voxl/voxl/orven_ft.cpp",
          "voxl/voxl/orven_events.h", "voxl/voxl/orven_events.cpp",
          "ACE51TAO11/ACE51TAO11/orven_orb.h"})
        EXPECT_FALSE(readFile(resources() + f).empty()) << f;
    // Every VOXL source is listed in the project template.
    std::string dsp = zoneBody(readFile(resources() + "scripts.tpx"), "DSP_FILE_ZONE");
    // Only the VOXL .cpp files are checked. Each must appear with the backslash path ".\voxl\"
    // used by the project file format.
    for (const char* f :
         {"orven_comms.cpp", "orven_events.cpp", "orven_exec.cpp", "orven_rt.cpp", "orven_ft.cpp"})
        EXPECT_NE(dsp.find(std::string("SOURCE=.\\voxl\\") + f), std::string::npos) << f;
    // The list of other files ends at its first empty line; each file exists.
    std::string list = readFile(resources() + "otherfileslist.txt");
    // Walks otherfileslist.txt line by line, with b at the start of the current line and e at the
    // next newline. For "a\nb\n\nc": a is read at b 0, b at b 2, then the empty line at b 4 stops
    // the walk, so n is 2 and c is ignored.
    size_t b = 0;
    int n = 0;
    while (b < list.size()) {
        size_t e = list.find('\n', b);
        // When no newline remains, the npos length takes the rest of the text, so a last line
        // without a trailing newline is still checked.
        std::string line = list.substr(b, e == std::string::npos ? std::string::npos : e - b);
        if (line.empty())
            break;
        // Each line is a path relative to the resources directory, used exactly as written.
        EXPECT_TRUE(fileExists(resources() + line)) << line;
        ++n;
        if (e == std::string::npos)
            break;
        b = e + 1;
    }
    // Requires at least one entry, so an empty list, or one that starts with a blank line, fails
    // here.
    EXPECT_GE(n, 1);
}

#ifdef ORVEN_TEMPLATES_EXPAND

using orven::macroscript::ConvertToIdentifier;
using orven::macroscript::IndentLines;
using orven::macroscript::MacroScript;
using orven::test::TempDir;
using orven::test::writeFile;

// Runs command from inside dir, with stdout and stderr redirected to run_out.txt there; out
// receives that file so a failing tool's messages can be printed. It returns the exit code, or -1
// when the shell did not exit normally, for example when it was killed by a signal. Only dir is
// single-quoted, so a command's own arguments must be quoted by the caller, as done below for the
// VOXL paths.
int run(const std::string& dir, const std::string& command, std::string& out) {
    std::string line = "cd '" + dir + "' && " + command + " > run_out.txt 2>&1";
    int status = std::system(line.c_str());
    out = readFile(dir + "/run_out.txt");
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// One registration of a repetition macro. The index tells repetitions of the same area apart:
// below, betaeventsproduced receives a name, code and comment at index 0 and again at index 1.
struct Rep {
    std::string area, macro;
    unsigned index;
    std::string value;
};

// Builds a fresh MacroScript from scripts.tpx on each call, so registrations from one zone cannot
// reach another. It registers the simple macros, expecting each registration to succeed, then the
// repetitions under this zone, and expands the zone with tab indentation.
std::string expand(const std::string& zone,
                   const std::vector<std::pair<std::string, std::string>>& macros,
                   const std::vector<Rep>& reps) {
    MacroScript script(readFile(resources() + "scripts.tpx"));
    for (const auto& [n, v] : macros)
        EXPECT_TRUE(script.RegisterMacro(n, v));
    for (const Rep& r : reps)
        script.RegisterRepetitionMacro(zone, r.area, r.macro, r.index, r.value);
    std::string out;
    // On failure the message shows the zone and whatever partial output was produced. The output
    // is still returned, so the checks that follow also run.
    EXPECT_TRUE(script.ApplyZone(zone, out, 0, '\t')) << zone << "\n" << out;
    return out;
}

// Module code interpreted against the atom library, as the body stage does.
std::string interpret(const std::string& code) {
    // Appends a one-zone wrapper around the code to the generator's atom library, so each
    // #TPX-INCLUDE in the code resolves to a library zone when the wrapper zone is applied.
    MacroScript script(readFile(resources() + "quenoratoms.tpx") +
                       "#TPX-ZONE(__iNtErPrEtInGzOnE__)#" + code +
                       "#TPX-ENDZONE(__iNtErPrEtInGzOnE__)#");
    std::string out;
    EXPECT_TRUE(script.ApplyZone("__iNtErPrEtInGzOnE__", out, 0, '\t')) << out;
    return out;
}

// An atom as the code assistant writes it into module code.
std::string atom(const std::string& name,
                 const std::vector<std::pair<std::string, std::string>>& values) {
    // Uses the assistant's atom script under data/quenoratoms/CPP, which is a different file from
    // the generator library read by interpret. Applying the named zone with the given values
    // yields the #TPX-INCLUDE line the assistant writes, with every argument in single quotes.
    MacroScript script(
        readFile(orven::test::sourceDir() + "/data/quenoratoms/CPP/quenoratoms.tpx"));
    for (const auto& [n, v] : values)
        script.RegisterMacro(n, v);
    std::string out;
    EXPECT_TRUE(script.ApplyZone(name, out, 0, ' ')) << name;
    return out;
}

// Checks atoms in two steps: the assistant turns values into an include line, and the generator
// library turns that line into C++. It then probes every atom of the library.
TEST(Templates, AssistantAtomsExpandAndInterpret) {
    std::string a = atom("rt-suspend", {{"seconds", "1"}, {"error_var", "err"}});
    // Slots follow the atom's parameter order: seconds '1', an empty microseconds slot, error
    // variable 'err', and a final empty slot. Interpreting the line shows the empty microseconds
    // slot becoming 0 in the call.
    EXPECT_EQ(a, "#TPX-INCLUDE(rt-suspend,'1','','err','')#");
    EXPECT_EQ(interpret(a), "/* real-time suspend */ err = ORVEN::rtSuspend(1, 0);");
    std::string r = atom("request-synchronous&blocking", {{"service", "Move"},
                                                          {"module", "Arm"},
                                                          {"method", "Move"},
                                                          {"object", "REMOTE_Arm_var"},
                                                          {"arguments", "1, 2, total"},
                                                          {"max_time", "INF"}});
    // Although "1, 2, total" contains commas, the quoting keeps it as a single argument, so it
    // reaches the target call unsplit.
    std::string code = interpret(r);
    // The argument list, commas and all, comes through the quotes whole.
    EXPECT_NE(code.find("orven_request.call(REMOTE_Arm_var, [&](auto orven_target) {"),
              std::string::npos)
        << code;
    EXPECT_NE(code.find("orven_target->Move(1, 2, total, orven_request.info());"),
              std::string::npos)
        << code;
    // Unset min_time and timeout, and the unbounded max_time "INF", all appear as -1 after the
    // service and module names.
    EXPECT_NE(code.find("\"Move\", \"Arm\", -1, -1, -1"), std::string::npos) << code;
    // Seconds go through as written; "INF" is unbounded.
    code = interpret(atom("request-synchronous&blocking", {{"service", "grab frame"},
                                                           {"module", "Camera"},
                                                           {"method", "grab_frame"},
                                                           {"object", "REMOTE_Camera_var"},
                                                           {"min_time", "0.01"},
                                                           {"max_time", "0.04"},
                                                           {"timeout", "0.5"}}));
    // Seconds given explicitly appear unchanged in the same three slots: 0.01, 0.04 and 0.5.
    EXPECT_NE(code.find("\"grab frame\", \"Camera\", 0.01, 0.04, 0.5"), std::string::npos) << code;
    EXPECT_NE(code.find("orven_target->grab_frame(orven_request.info());"), std::string::npos)
        << code;
    // The dynamic request names its module, or the module itself.
    code = interpret(atom("request-dynamic&blocking", {{"module", "\"This module\""},
                                                       {"service", "grab frame"},
                                                       {"p1", "0.5"},
                                                       {"io1", "I"},
                                                       {"p2", "frame"},
                                                       {"io2", "O"}}));
    // Each numbered pair p/io becomes one argument call, kept in order: "I" gives in() and "O"
    // gives out(), separated by a newline and a tab.
    EXPECT_NE(code.find("orven_arguments.in(0.5);\n\torven_arguments.out(frame);"),
              std::string::npos)
        << code;
    // A module value that is already in double quotes is passed through as it is.
    EXPECT_NE(code.find("ORVEN::dynamicRequest(\"This module\", \"grab frame\""), std::string::npos)
        << code;
    code = interpret(atom("request-dynamic&blocking", {{"module", "Robot Arm"}, {"service", "x"}}));
    // An unquoted module, even one containing a space such as "Robot Arm", comes out as a string
    // literal too.
    EXPECT_NE(code.find("ORVEN::dynamicRequest(\"Robot Arm\", \"x\""), std::string::npos) << code;
    // Every atom expands with no value given (the editor's probe) and
    // interprets against the library; none is left unimplemented.
    MacroScript cpp(readFile(orven::test::sourceDir() + "/data/quenoratoms/CPP/quenoratoms.tpx"));
    std::string lib = readFile(resources() + "quenoratoms.tpx");
    size_t at = 0;
    int zones = 0;
    // Finds each zone in the generator library. The name ends at the first ',' or ')', which
    // covers zones declared with parameters as well as those without.
    while ((at = lib.find("#TPX-ZONE(", at)) != std::string::npos) {
        size_t end = lib.find_first_of(",)", at);
        // The offset 10 is the length of "#TPX-ZONE(". Moving at to end makes the next search
        // start past this name.
        std::string name = lib.substr(at + 10, end - at - 10);
        at = end;
        // Zones whose names start with module-lock are neither probed nor counted.
        if (name.compare(0, 11, "module-lock") == 0)
            continue;  // written by hand, not offered by the assistant
        std::string out;
        // Each library zone must also exist in the assistant's script, or the test stops here with
        // its name.
        ASSERT_TRUE(cpp.ApplyZone(name, out, 0, ' ')) << name;
        EXPECT_NE(out, "<Not implemented>") << name;
        std::string expanded = interpret(out);
        EXPECT_FALSE(expanded.empty()) << name;
        EXPECT_EQ(expanded.find("#error"), std::string::npos) << name;
        ++zones;
    }
    // Fixes the number of library zones outside the module-lock family. Adding or removing an atom
    // zone means changing this count.
    EXPECT_EQ(zones, 39);
}

// Runs the stages' registrations on a sample and checks the output compiles.
TEST(Templates, GeneratedModulesCompileAgainstTheOrbAndVoxl) {
    // All generated files go into this temporary directory. The write lambda stores a named file
    // inside it.
    TempDir dir;
    auto write = [&](const std::string& name, const std::string& text) {
        writeFile(dir.file(name), text);
    };
    write("orven.idl",
          expand("ORVEN_IDL_FILE", {{"ORVENversion", "03.800"}, {"OXAname", "Arm"}}, {}));
    // The module Camera (a dependency) and the module Robot Arm.
    write("OXA_Camera.idl",
          expand("IDL_FILE",
                 {{"ORVENversion", "03.800"},
                  {"OXAname", "Camera"},
                  {"OXAid", "Camera"},
                  {"predefinitions", ""}},
                 {{"services", "groupname", 0, "Imaging"},
                  {"services", "servicename", 0, "Snap"},
                  {"services", "serviceid", 0, "Snap"},
                  {"services", "serviceparms", 0, "out long count,"},
                  {"services", "comment", 0, "(Regular Service)"},
                  {"betaeventsproduced", "betaeventname", 0, "Ready"},
                  {"betaeventsproduced", "betaeventcode", 0, "101"},
                  {"betaeventsproduced", "comment", 0, "Beta Event Definition"}}));
    // IDL parameter text for the beta-event and notification handlers. Like the Camera service's
    // "out long count,", it ends in a comma.
    const std::string handler =
        "in string origin /* THIS SERVICE SHOULD NOT BE CALLED BY ANY MODULE */,";
    // Every atom of the assistant, with the values a user would give, in one
    // regular service: each must build against the run time.
    std::string everyAtom =
        "long err_var = 0; int result = 0; int n = 0; bool check_var = false;\n"
        "double timeout = 0; long long s1 = 0; long us1 = 0; std::string text; long length = 0;\n"
        "unsigned prio = 0; int handle = 0; long sum = 0; double half = 0; std::string word;\n"
        "bool blocked = false; unsigned running = 0; int priority = 0; double tmin = 0, tmax = 0;\n"
        "std::string origin, version, modules, priorities; unsigned long pending = 0;\n"
        "long low = 0, high = 0; size_t count = 0; long code = 0;\n";
    // Atoms with the values a user would enter, in the order they are appended to everyAtom, which
    // becomes the body of Ping. Three entries are markers, not atoms: "<{" and "}>" put
    // module-lock inside a block of its own, and the empty name inserts a statement that reads
    // every variable. That statement must come after the atoms that set those variables and before
    // terminateservice.
    const std::vector<std::pair<std::string, std::vector<std::pair<std::string, std::string>>>>
        atoms = {
            {"request-synchronous&blocking",
             {{"service", "Snap"},
              {"module", "Camera"},
              {"method", "Snap"},
              {"object", "REMOTE_Camera_var"},
              {"arguments", "n"},
              {"error_var", "err_var"},
              {"min_time", "0"},
              {"max_time", "0.5"},
              {"timeout", "2"},
              {"on_failure", "result = -1;"}}},
            {"request-dynamic&blocking",
             {{"module", "Camera"},
              {"service", "Snap"},
              {"p1", "sum"},
              {"io1", "O"},
              {"error_var", "err_var"},
              {"min_time", "0"},
              {"max_time", "INF"}}},
            {"request-asynchronous&nonblocking",
             {{"module", "\"This module\""},
              {"service", "Move"},
              {"p1", "1"},
              {"io1", "I"},
              {"p2", "2"},
              {"io2", "I"},
              {"p3", "sum"},
              {"io3", "O"},
              {"handle_var", "handle"}}},
            {"waitreply-asynchronous&nonblocking",
             {{"handle", "handle"}, {"o1", "sum"}, {"error_var", "err_var"}, {"timeout", "1.5"}}},
            {"getserviceinfo",
             {{"service", "Move"},
              {"running_var", "running"},
              {"blocked_var", "blocked"},
              {"priority_var", "priority"},
              {"min_time_var", "tmin"},
              {"max_time_var", "tmax"},
              {"error_var", "err_var"}}},
            {"blockrequests", {{"service", "Move"}, {"block", "true"}, {"result_var", "result"}}},
            {"cleanpendantrequests", {{"service", "Move"}, {"result_var", "result"}}},
            {"criticalzonecreate", {{"count", "1"}, {"result_var", "result"}}},
            {"criticalzonedestroy", {{"result_var", "result"}}},
            {"criticalzoneenter", {{"zone", "0"}, {"result_var", "result"}}},
            {"criticalzoneleave", {{"zone", "0"}, {"result_var", "result"}}},
            {"numberofcriticalzones", {{"count_var", "n"}}},
            {"set-timeoutcommunications", {{"timeout", "0.25"}, {"result_var", "result"}}},
            {"get-timeoutcommunications", {{"timeout_var", "timeout"}}},
            {"rt-suspend", {{"seconds", "0"}, {"microseconds", "1000"}, {"error_var", "err_var"}}},
            {"get-currenttime", {{"seconds_var", "s1"}, {"microseconds_var", "us1"}}},
            {"difftimes",
             {{"seconds1", "s1"},
              {"microseconds1", "us1"},
              {"seconds2", "s1"},
              {"microseconds2", "us1"},
              {"diff_seconds_var", "s1"},
              {"diff_microseconds_var", "us1"}}},
            {"get-timestamp", {{"seconds_var", "s1"}, {"microseconds_var", "us1"}}},
            {"set-beta-handler",
             {{"handler", "OnReady"},
              {"event", "Ready"},
              {"module_id", "Camera"},
              {"result_var", "result"}}},
            {"remove-beta-handler",
             {{"handler", "OnReady"},
              {"event", "Ready"},
              {"module_id", "Camera"},
              {"result_var", "result"}}},
            {"send-beta-event",
             {{"event", "Moved"}, {"module_id", "Robot_Arm"}, {"module", "Robot Arm"}}},
            {"wait-beta-event",
             {{"event", "Ready"},
              {"module_id", "Camera"},
              {"timeout", "0.5"},
              {"origin_var", "origin"},
              {"error_var", "err_var"}}},
            {"get-event-origin", {{"origin_var", "origin"}, {"code_var", "code"}}},
            {"send-notification", {{"notification", "Done"}, {"module_id", "Robot_Arm"}}},
            {"request-module-info",
             {{"module", "Camera"},
              {"version_var", "version"},
              {"pending_var", "pending"},
              {"lowest_var", "low"},
              {"highest_var", "high"},
              {"error_var", "err_var"}}},
            {"get-application-info",
             {{"modules_var", "modules"},
              {"count_var", "count"},
              {"priorities_var", "priorities"},
              {"error_var", "err_var"}}},
            {"check-disconnection", {{"check_var", "check_var"}}},
            {"output-text", {{"origin", "Robot Arm"}, {"text", "\"moved, at last\""}}},
            {"read-commandlineargument",
             {{"name", "\"-speed\""}, {"value_var", "word"}, {"error_var", "err_var"}}},
            {"shutdown-module", {{"result_var", "result"}}},
            {"disable-menu", {{"result_var", "result"}}},
            {"enable-menu", {{"result_var", "result"}}},
            {"activate-local-channel",
             {{"channel", "0"}, {"name", "\"channel0\""}, {"create", "true"}}},
            {"send-message-local-channel",
             {{"channel", "0"},
              {"message", "text"},
              {"length", "0"},
              {"priority", "1"},
              {"error_var", "err_var"}}},
            {"receive-message-local-channel",
             {{"channel", "0"},
              {"max_length", "500"},
              {"timeout", "0.1"},
              {"message_var", "text"},
              {"length_var", "length"},
              {"seconds_var", "s1"},
              {"microseconds_var", "us1"},
              {"priority_var", "prio"},
              {"error_var", "err_var"}}},
            {"deactivate-local-channel", {{"channel", "0"}, {"remove", "true"}}},
            {"user-log", {{"message", "\"every atom\""}}},
            {"<{", {}},
            {"module-lock", {}},
            {"}>", {}},
            {"module-lock-take", {{"result_var", "result"}}},
            {"module-lock-release", {{"result_var", "result"}}},
            {"return-server-routine", {}},
            {"", {}},
            {"terminateservice", {{"message", "\"bye\""}}},
        };
    // Builds everyAtom after its declarations, one line per entry of atoms.
    for (const auto& [name, values] : atoms) {
        if (name == "<{" || name == "}>") {
            // The braces open and close a C++ block around the module-lock entry between them.
            everyAtom += name == "<{" ? "{\n" : "}\n";
            continue;
        }
        // The assistant script does not offer module-lock atoms, so their include line is built by
        // hand: each value is quoted and followed by a comma, then an empty final slot is added.
        // For example, module-lock-take with result gives
        // "#TPX-INCLUDE(module-lock-take,'result','')#", and module-lock gives
        // "#TPX-INCLUDE(module-lock,'')#".
        if (name.compare(0, 11, "module-lock") == 0) {
            // Written by hand: the library's zone, as the user writes it.
            std::string text = "#TPX-INCLUDE(" + name + ",";
            for (const auto& [n, v] : values)
                text += "'" + v + "',";
            everyAtom += text + "'')#\n";
            continue;
        }
        if (name.empty()) {
            // Every variable the atoms set is read, as module code would.
            everyAtom +=
                "auto used = [](auto&&...) {};\n"
                "used(err_var, result, n, check_var, timeout, s1, us1, text, length, prio, "
                "handle, sum, half, word, blocked, running, priority, tmin, tmax, origin, "
                "version, modules, priorities, pending, low, high, count, code);\n";
            continue;
        }
        // Every other atom goes through the assistant script, as it would from the editor.
        everyAtom += atom(name, values) + "\n";
    }
    // IDL parameter text for the monitor: a comment with no parameters.
    const std::string monitor = "/* THIS SERVICE SHOULD NOT BE CALLED BY ANY MODULE */";
    // One service of the Robot Arm module. Its index in svcs is the repetition index used for that
    // service in the IDL, header and body zones.
    struct Svc {
        const char* group;
        const char* name;
        int type;  // 0 regular, 1 beta handler, 2 notification handler, 3 monitor
        // IDL parameter text, passed as serviceparms to the IDL zone.
        const char* idlParms;
        // Module code that may contain #TPX-INCLUDE atoms; it is interpreted before it reaches the
        // body zone.
        const char* code;
        // Becomes servicepermanent, TRUE or FALSE.
        bool permanent;
    };
    // Five services in two groups: Motion holds Move, OnReady and Watch, and Status holds OnDone
    // and Ping. The groupOf and posOf tables below depend on this order. Move uses twice() from
    // globalcode and moves from globaldata, and sends Moved, which the module's IDL declares.
    // OnReady stores into lastOrigin. Watch is the permanent monitor that calls Camera.
    const Svc svcs[] = {
        {"Motion", "Move", 0, "in long x, in long y, out long total,",
         "total = x + y + twice(moves);\n#TPX-INCLUDE(send-beta-event,'Moved','Robot_Arm','Robot "
         "Arm','')#",
         false},
        {"Motion", "OnReady", 1, handler.c_str(),
         "#TPX-INCLUDE(get-event-origin,'lastOrigin','','')#", false},
        {"Motion", "Watch", 3, monitor.c_str(),
         "::CORBA::Long count = "
         "0;\n#TPX-INCLUDE(rt-suspend,'0','100000','','')#\n#TPX-INCLUDE(request-synchronous&"
         "blocking,'Snap','Camera','Snap','REMOTE_Camera_var','count','','0','INF','','','')#",
         true},
        {"Status", "OnDone", 2, handler.c_str(), "#TPX-INCLUDE(return-server-routine,'')#", false},
        {"Status", "Ping", 0, "", everyAtom.c_str(), false},
    };
    // Services repetitions for the Robot Arm IDL. The bound 5 is the number of entries in svcs.
    std::vector<Rep> idl;
    for (unsigned k = 0; k < 5; ++k) {
        const Svc& s = svcs[k];
        // Only types 1 and 2 get a handler comment, so the monitor, type 3, is described as a
        // regular service.
        const char* comment = s.type == 1   ? "(Beta Event Handler)"
                              : s.type == 2 ? "(Notification Handler)"
                                            : "(Regular Service)";
        for (const auto& [m, v] :
             std::vector<std::pair<std::string, std::string>>{{"groupname", s.group},
                                                              {"groupdescr", ""},
                                                              {"servicename", s.name},
                                                              {"servicedescr", "a service"},
                                                              {"serviceid", s.name},
                                                              {"serviceparms", s.idlParms},
                                                              {"comment", comment}})
            idl.push_back({"services", m, k, v});
    }
    // The module produces two events: index 0 is the notification Done with code 201, and index 1
    // is the beta event Moved with code 102. Move sends Moved; Done is routed to OnDone in the
    // main program.
    idl.push_back({"betaeventsproduced", "betaeventname", 0, "Done"});
    idl.push_back({"betaeventsproduced", "betaeventcode", 0, "201"});
    idl.push_back({"betaeventsproduced", "comment", 0, "Notification Definition"});
    idl.push_back({"betaeventsproduced", "betaeventname", 1, "Moved"});
    idl.push_back({"betaeventsproduced", "betaeventcode", 1, "102"});
    idl.push_back({"betaeventsproduced", "comment", 1, "Beta Event Definition"});
    // predefinitions is inserted verbatim, so it carries its own indentation and closing newline.
    write("OXA_Robot_Arm.idl",
          expand("IDL_FILE",
                 {{"ORVENversion", "03.800"},
                  {"OXAname", "Robot Arm"},
                  {"OXAid", "Robot_Arm"},
                  {"predefinitions", "\t\ttypedef sequence<long> Positions;\n"}},
                 idl));
    std::string out;
    // Runs the IDL compiler from the build tree inside the temporary directory. The servant and
    // main program compiled later depend on its generated stubs and skeletons.
    ASSERT_EQ(run(dir.path(), orven::test::binaryDir() + "/tools/bin/tao_idl OXA_Camera.idl", out),
              0)
        << out;
    ASSERT_EQ(
        run(dir.path(), orven::test::binaryDir() + "/tools/bin/tao_idl OXA_Robot_Arm.idl", out), 0)
        << out;
    // Skeleton header written by the IDL compiler. The params lambda takes the exact C++ parameter
    // list of each regular service from it.
    std::string skeleton = readFile(dir.file("OXA_Robot_ArmS.h"));
    // Finds " name (" and takes the text between that '(' and the next ')', then drops its first
    // and last character. For example, " a, b " becomes "a, b". This is the list the servant's
    // method must declare to match the skeleton.
    auto params = [&](const std::string& m) {
        size_t at = skeleton.find(" " + m + " (");
        size_t open = skeleton.find('(', at);
        size_t close = skeleton.find(')', open);
        std::string t = skeleton.substr(open + 1, close - open - 1);
        return t.substr(1, t.size() - 2);
    };

    // One repetition list for each remaining zone: header, body and main program.
    std::vector<Rep> header, body, mainReps;
    // Group index and position within the group for each entry of svcs: Move 0/0, OnReady 0/1,
    // Watch 0/2, OnDone 1/0, Ping 1/1. mainReps and the scope checks below use the same numbers.
    const unsigned groupOf[] = {0, 0, 0, 1, 1};
    const unsigned posOf[] = {0, 1, 2, 0, 1};
    for (unsigned k = 0; k < 5; ++k) {
        const Svc& s = svcs[k];
        std::string p, e;
        // Handlers and the monitor take fixed C++ parameter lists and get a trailing comment in
        // serviceexcps. Only regular services read their list from the skeleton.
        if (s.type == 1 || s.type == 2) {
            p = "const char *origin, ORVEN::EnteringInfo & orveninfo";
            e = "; // THIS SERVICE SHOULD NOT BE CALLED BY ANY MODULE";
        } else if (s.type == 3) {
            p = "ORVEN::EnteringInfo & orveninfo";
            e = "; // THIS SERVICE SHOULD NOT BE CALLED BY ANY MODULE";
        } else {
            p = params(s.name);
            e = ";";
        }
        for (const auto& [m, v] :
             std::vector<std::pair<std::string, std::string>>{{"groupname", s.group},
                                                              {"groupdescr", ""},
                                                              {"servicename", s.name},
                                                              {"servicedescr", ""},
                                                              {"servicemethod", s.name},
                                                              {"serviceparms", p},
                                                              {"serviceexcps", e}})
            header.push_back({"services", m, k, v});
        // Service code is interpreted into C++ first, then indented one tab level, before it is
        // registered as servicecode.
        std::string code = interpret(s.code);
        IndentLines(code, 1, '\t');
        // ismonitor is TRUE only for type 3, and isdynamicprio only for regular services.
        // isserializing is TRUE for regular services and the monitor. Only Move (k 0) gets a
        // maximum time, 0.5; every other limit is -1.
        for (const auto& [m, v] : std::vector<std::pair<std::string, std::string>>{
                 {"ismonitor", s.type == 3 ? "TRUE" : "FALSE"},
                 {"isdynamicprio", s.type == 0 ? "TRUE" : "FALSE"},
                 {"indexofgroup", std::to_string(groupOf[k])},
                 {"indexofservice", std::to_string(posOf[k])},
                 {"isserializing", s.type == 0 || s.type == 3 ? "TRUE" : "FALSE"},
                 {"servicemethod", s.name},
                 {"serviceparms", p},
                 {"servicecode", code},
                 {"servicepermanent", s.permanent ? "TRUE" : "FALSE"},
                 {"servicestring", s.name},
                 {"servicetimemin", "-1"},
                 {"servicetimemax", k == 0 ? "0.5" : "-1"}})
            body.push_back({"services", m, k, v});
    }
    // Camera is the only dependency: its client header, object name and variable.
    body.push_back({"dependencies_headers", "corbaChfile", 0, "OXA_CameraC"});
    body.push_back({"dependencies", "objectname", 0, "Camera"});
    body.push_back({"dependencies", "objectvar", 0, "Camera_var"});
    // The globaldata lines are expected, verbatim, inside struct OXA_Robot_Arm_state in the
    // generated header. externaldata adds <cmath>.
    write("OXA_Robot_Arm_i.h",
          expand("IMPL_HEADER_FILE",
                 {{"ORVENversion", "03.800"},
                  {"OXAname", "Robot Arm"},
                  {"implprot", "OXA_ROBOT_ARM_I"},
                  {"corbaroot", "OXA_Robot_ArmS"},
                  {"classname", "Robot_Arm"},
                  {"globaldata", "\tint moves = 0;\n\tstd::string lastOrigin;\n"},
                  {"externaldata", "#include <cmath>\n"}},
                 header));
    // The startup and pre-ending code is atom code, interpreted like service code and given a
    // leading tab. globalcode defines twice(), which Move calls.
    write("OXA_Robot_Arm_i.cpp",
          expand("IMPL_BODY_FILE",
                 {{"withVOXL", "true"},
                  {"ORVENversion", "03.800"},
                  {"OXAname", "Robot Arm"},
                  {"implheader", "OXA_Robot_Arm_i.h"},
                  {"myselfChfile", "OXA_Robot_ArmC"},
                  {"classname", "Robot_Arm"},
                  {"startupcode", "\t" + interpret("#TPX-INCLUDE(criticalzonecreate,'2','','')#")},
                  {"globalcode", "static int twice(int v) { return 2 * v; }\n"},
                  {"preendingcode", "\t" + interpret("#TPX-INCLUDE(user-log,'\"ending\"','')#")},
                  {"postendingcode", ""}},
                 body));
    // Two event routes: Camera's Ready goes to OnReady (group 0, service 1), and the module's own
    // Done goes to OnDone (group 1, service 0). These pairs must match groupOf and posOf.
    mainReps = {{"betaevents", "betaeventcode", 0, "ORVEN::Camera::Ready"},
                {"betaevents", "indexofgroup", 0, "0"},
                {"betaevents", "indexofservice", 0, "1"},
                {"betaevents", "betaeventhandler", 0, "OnReady"},
                {"dependencies_headers", "corbaChfile", 0, "OXA_CameraC"},
                {"betaevents", "betaeventcode", 1, "ORVEN::Robot_Arm::Done"},
                {"betaevents", "indexofgroup", 1, "1"},
                {"betaevents", "indexofservice", 1, "0"},
                {"betaevents", "betaeventhandler", 1, "OnDone"}};
    // Both monitor areas describe the same monitor, Watch, at index 0, placed at group 0, position
    // 2.
    for (const char* area : {"monitor_routines", "monitor_thread_creation"}) {
        mainReps.push_back({area, "monitor_service_id", 0, "Watch"});
        mainReps.push_back({area, "monitor_service", 0, "Watch"});
        mainReps.push_back({area, "indexofgroup", 0, "0"});
        mainReps.push_back({area, "indexofservice", 0, "2"});
    }
    mainReps.push_back({"monitor_handles", "themonitorname", 0, "Watch"});
    mainReps.push_back({"monitor_thread_completion", "monitorname", 0, "Watch"});
    mainReps.push_back({"dependencies", "objectname", 0, "Camera"});
    mainReps.push_back({"dependencies", "objectvar", 0, "Camera_var"});
    mainReps.push_back({"dependencies_headers", "corbaChfile", 1, "OXA_CameraC"});
    mainReps.push_back({"retrieve_deps", "objectname", 0, "Camera"});
    mainReps.push_back({"retrieve_deps", "objectvar", 0, "Camera_var"});
    mainReps.push_back({"retrieve_deps", "objectclass", 0, "Camera"});
    mainReps.push_back({"depdynreq", "objname", 0, "Camera"});
    mainReps.push_back({"depdynreq", "objvar", 0, "Camera_var"});
    // numberofgroups is 2 and maxnumberofservices is 3, the size of Motion, the larger group.
    // numberofdeps is 1, for Camera.
    write("OXA_Robot_Arm_main.cpp", expand("MAIN_FILE",
                                           {{"ORVENversion", "03.800"},
                                            {"OXAname", "Robot Arm"},
                                            {"numberofdeps", "1"},
                                            {"implname", "OXA_Robot_Arm_i"},
                                            {"classname", "Robot_Arm"},
                                            {"therearemonitors", "TRUE"},
                                            {"therearedeps", "TRUE"},
                                            {"therearebetaevents", "TRUE"},
                                            {"numberofgroups", "2"},
                                            {"maxnumberofservices", "3"}},
                                           mainReps));
    // The project file is checked only as text; it is not built. The external library mathlib.LIB
    // is registered once and is expected both as a SOURCE entry and on the link line.
    std::string dsp = expand("DSP_FILE_ZONE",
                             {{"WithMFC", "false"},
                              {"withVOXL", "true"},
                              {"DSPFileName", "OXA_Robot_Arm_project"},
                              {"ORVENVersion", "03.800"},
                              {"MainFile", "OXA_Robot_Arm_main"},
                              {"ImplFiles", "OXA_Robot_Arm_i"},
                              {"CORBAFiles", "OXA_Robot_Arm"},
                              {"IDLFile", "OXA_Robot_Arm"},
                              {"Directory", dir.path()},
                              {"CORBACompiler", "tao_idl"}},
                             {{"server_objects", "serverCfile", 0, "OXA_CameraC"},
                              {"server_idls", "serverIDLFile", 0, "OXA_Camera"},
                              {"server_headers", "serverCheaderfile", 0, "OXA_CameraC"},
                              {"external_libs", "externaltolink", 0, "mathlib.LIB"}});
    // Each expected fragment is checked separately, so one message names every fragment that is
    // missing.
    for (const char* line : {"SOURCE=.\\OXA_Robot_Arm_main.cpp", "SOURCE=.\\OXA_Robot_Arm_i.cpp",
                             "SOURCE=.\\OXA_Robot_ArmC.cpp", "SOURCE=.\\OXA_CameraC.cpp",
                             "SOURCE=.\\orvenC.cpp", "SOURCE=.\\mathlib.LIB",
                             "/I \".\" /I \"ACE51TAO11\" /I \"voxl\"", " mathlib.LIB /nologo"})
        EXPECT_NE(dsp.find(line), std::string::npos) << line;
    // The workspace must point to the project file by its ProjectFileName.
    EXPECT_NE(expand("DSW_FILE_ZONE",
                     {{"OXAName", "Robot Arm"},
                      {"ORVENversion", "03.800"},
                      {"ProjectFileName", "OXA_Robot_Arm_project"}},
                     {})
                  .find("Project: \"OXA_Robot_Arm_project\"=\".\\OXA_Robot_Arm_project.dsp\""),
              std::string::npos);

    // Handlers run under the module's lock like non-reentrant services; the
    // designed time restriction of a service goes to its scope, in seconds.
    const std::string servant = readFile(dir.file("OXA_Robot_Arm_i.cpp"));
    // For OnReady the scope takes the group 0 and position 1 from the tables, the min and max time
    // -1 and -1, and the handler kind.
    EXPECT_NE(servant.find("ORVEN::ServiceScope orven_scope(\"OnReady\", orveninfo, 0, 1, true, "
                           "-1, -1, ORVEN::kHandlerService);"),
              std::string::npos)
        << servant;
    // For Move the scope carries 0 and 0 from the tables and the maximum time 0.5 registered for k
    // 0.
    EXPECT_NE(servant.find("ORVEN::ServiceScope orven_scope(\"Move\", orveninfo, 0, 0, true, -1, "
                           "0.5, ORVEN::kRegularService);"),
              std::string::npos)
        << servant;
    // The state of the module is value-initialised with the servant.
    EXPECT_NE(servant.find(": ORVEN::ModuleServant(orven_name_text, \"Robot_Arm\"),\n"
                           "\t  OXA_Robot_Arm_state()"),
              std::string::npos)
        << servant;
    // The header keeps the globaldata text exactly as registered, tabs and initialisers included,
    // inside the state struct.
    EXPECT_NE(
        readFile(dir.file("OXA_Robot_Arm_i.h"))
            .find("struct OXA_Robot_Arm_state\n{\n\tint moves = 0;\n\tstd::string lastOrigin;"),
        std::string::npos)
        << readFile(dir.file("OXA_Robot_Arm_i.h"));

    // What the generator writes and the run-time support build without a
    // warning under g++ -Wall -Wextra -Wconversion and clang++ -Wall
    // -Wextra. The IDL compiler's output is taken as it is: the servant and
    // the main program are compiled from a directory of their own, so that
    // the headers of the IDL compiler are found as system headers.
    ASSERT_EQ(run(dir.path(),
                  "mkdir own && mv OXA_Robot_Arm_i.h OXA_Robot_Arm_i.cpp "
                  "OXA_Robot_Arm_main.cpp own/",
                  out),
              0)
        << out;
    // VOXL run-time sources, compiled in place from the resource tree.
    std::string voxl = resources() + "voxl/voxl";
    // -fsyntax-only checks the code without writing object files, and -Werror turns every warning
    // into a failing exit code. "-isystem .." makes the directory holding the IDL compiler's
    // output, as seen from own/, a system include path; the VOXL directory is a normal -I path, so
    // its headers are checked for warnings. The ORB's installed headers are also added as system
    // headers.
    const std::string flags = " -std=gnu++17 -fsyntax-only -Wall -Wextra -Werror -isystem .. -I'" +
                              voxl + "' -isystem /usr/include/omniORB4 ";
    // The two generated files are named relative to own/. Each VOXL source is added by its
    // single-quoted absolute path.
    std::vector<std::string> sources = {"OXA_Robot_Arm_i.cpp", "OXA_Robot_Arm_main.cpp"};
    for (const char* v :
         {"orven_comms.cpp", "orven_events.cpp", "orven_exec.cpp", "orven_ft.cpp", "orven_rt.cpp"})
        sources.push_back("'" + voxl + "/" + v + "'");
    // Every source is compiled by both compilers, with -Wconversion for g++ only. EXPECT, not
    // ASSERT, lets every compiler and source pair report its output.
    for (const std::string compiler : {"g++ -Wconversion", "clang++"}) {
        for (const std::string& src : sources) {
            EXPECT_EQ(run(dir.path() + "/own", compiler + flags + src, out), 0)
                << compiler << " " << src << "\n"
                << out;
        }
    }
}

#endif

}  // namespace
