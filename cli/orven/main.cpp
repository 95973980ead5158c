// orven: the command line of ORVEN. It drives the engine only through
// orven.h, as the designer does: generation with verification and build,
// the verification report, a module as text, the format transformer and the
// priorities of an application.
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "AppRun.h"
#include "ApplicationFile.h"
#include "Call.h"
#include "EngineText.h"
#include "Generation.h"
#include "Help.h"
#include "ModuleDocument.h"
#include "Transformer.h"
#include "WorkDirectory.h"
#include "orven.h"

namespace fs = std::filesystem;
using namespace orven;
using orven::cli::commandHelp;
using orven::cli::generalHelp;
using orven::cli::Transformer;

namespace {

// Three exit codes: kOk when the command did its work, kFailed when the work or writing its result
// failed, and kUsage for a command line that cannot be run, which is the only code usage()
// returns.
constexpr int kOk = 0;
constexpr int kFailed = 1;
constexpr int kUsage = 2;

// Every diagnostic goes to stderr with the "orven: " prefix, so stdout carries only a command's
// result, as written by writeOut().
void say(const std::string& line) {
    std::fprintf(stderr, "orven: %s\n", line.c_str());
}

// Example: usage("verify", "name one module file") prints "orven verify: name one module file" and
// then "Try "orven help verify"."; with an empty command it prints "orven: ..." and "Try "orven
// help".".
int usage(const std::string& command, const std::string& problem) {
    const std::string prefix = command.empty() ? "orven" : "orven " + command;
    std::fprintf(stderr, "%s: %s\nTry \"orven help%s\".\n", prefix.c_str(), problem.c_str(),
                 command.empty() ? "" : (" " + command).c_str());
    return kUsage;
}

int failed(const std::string& problem) {
    say(problem);
    return kFailed;
}

// True only when every byte was written and the flush succeeded, so a closed pipe or a full disk
// turns into kFailed. Callers return kFailed without a message of their own.
bool writeOut(const std::string& text) {
    return std::fwrite(text.data(), 1, text.size(), stdout) == text.size() &&
           std::fflush(stdout) == 0;
}

// ---- Arguments -------------------------------------------------------------

struct OptionRule {
    std::string name;  // long name without "--"
    char letter;       // short name, or 0
    bool value;        // takes a value
};

// The result of parseArguments: words that are not options in their order, option values by long
// name, and flags by long name. value() is nullopt when the option was not given and "" when it
// was given empty, as in "--output=".
struct Arguments {
    std::vector<std::string> positional;
    std::map<std::string, std::string> values;
    std::set<std::string> flags;
    bool help = false;
    bool has(const std::string& name) const { return flags.count(name) > 0; }
    std::optional<std::string> value(const std::string& name) const {
        auto it = values.find(name);
        return it == values.end() ? std::nullopt : std::optional<std::string>(it->second);
    }
};

// Rules: a word shorter than two characters or not starting with '-' is positional, so "-" alone
// is one, and after "--" every word is. Short options match only as exactly two characters, so
// "-qo" or "-oDIR" are unknown. A repeated value option keeps its last value.
bool parseArguments(const std::vector<std::string>& args, const std::vector<OptionRule>& rules,
                    Arguments& out, std::string& problem) {
    bool options = true;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (!options || a.size() < 2 || a[0] != '-') {
            out.positional.push_back(a);
            continue;
        }
        if (a == "--") {
            options = false;
            continue;
        }
        if (a == "--help" || a == "-h") {
            out.help = true;
            continue;
        }
        const OptionRule* option = nullptr;
        std::optional<std::string> inlineValue;
        // Long form split at the first '=': "--output=out/x" gives the name "output" and the value
        // "out/x", and "--stages=" gives an empty value.
        if (a.compare(0, 2, "--") == 0) {
            std::string name = a.substr(2);
            if (const std::size_t eq = name.find('='); eq != std::string::npos) {
                inlineValue = name.substr(eq + 1);
                name.resize(eq);
            }
            // No early break, so when several rules share a name the last one wins.
            for (const OptionRule& s : rules) {
                if (s.name == name) {
                    option = &s;
                }
            }
        } else if (a.size() == 2) {
            // A letter of 0 means the option has no short name, so "-" followed by a NUL cannot
            // match it.
            for (const OptionRule& s : rules) {
                if (s.letter != 0 && s.letter == a[1]) {
                    option = &s;
                }
            }
        }
        // Parsing stops at the first unknown word, and the caller turns the problem into a usage
        // error, so words already collected are never used.
        if (option == nullptr) {
            problem = "unknown option " + a;
            return false;
        }
        // A flag cannot take a value: "--build=yes" is refused. A short flag never has an inline
        // value because only the two-character form matches.
        if (!option->value) {
            if (inlineValue) {
                problem = "the option --" + option->name + " takes no value";
                return false;
            }
            out.flags.insert(option->name);
            continue;
        }
        // Without "=value" the next word is the value, even when it starts with '-'. "-o" as the
        // last word fails with the option named as the user typed it.
        if (!inlineValue) {
            if (i + 1 >= args.size()) {
                problem = "the option " + a + " needs a value";
                return false;
            }
            // The pre-increment consumes the value word, so the loop does not read it again as a
            // positional word.
            inlineValue = args[++i];
        }
        out.values[option->name] = *inlineValue;
    }
    return true;
}

// ---- The engine in the user's working directory ----------------------------

class Runtime {
  public:
    // Taken before start() changes the current directory, so absolute() keeps resolving the user's
    // paths against where the command was run. When current_path fails, userDirectory_ is empty
    // and absolute() returns the path as given, only normalised.
    Runtime() {
        std::error_code ec;
        userDirectory_ = fs::current_path(ec).string();
        installation_ = frontend::locateInstallation(frontend::programPath());
    }

    // A path named by the user, for the engine.
    std::string absolute(const std::string& path) const {
        // Example: with "/home/u/proj" and "../m/a.oxa" the result is "/home/u/m/a.oxa". An
        // absolute path replaces the base, because std::filesystem's operator/ does so.
        // lexically_normal works on the text only and resolves no symbolic links.
        return (fs::path(userDirectory_) / path).lexically_normal().string();
    }
    const frontend::Installation& installation() const { return installation_; }

    // Prepares the working directory, enters it and starts the engine.
    bool start(std::string& problem) {
        // Order of steps: find and prepare the working directory, print its notes, put the tools
        // first on the search path, create the externals, enter the directory, and only then start
        // the engine. The engine gets the externals' relative path, which resolves because the
        // directory has already been entered.
        std::string work;
        if (!frontend::userWorkDirectory(work, problem)) {
            return false;
        }
        std::vector<std::string> notes;
        if (!frontend::prepareWorkDirectory(work, installation_, notes, problem)) {
            return false;
        }
        for (const std::string& n : notes) {
            say("note: " + n);
        }
        // Done before the engine starts, so that from here on a search by name finds the
        // installation's tools ahead of other directories.
        frontend::prependToSearchPath(installation_.tools);
        if (!externals_.create(work, problem)) {
            return false;
        }
        std::error_code ec;
        fs::current_path(work, ec);
        if (ec) {
            problem = "cannot enter the working directory " + work + ": " + ec.message();
            return false;
        }
        std::string message;
        if (!engine_.start(externals_.relative(), message)) {
            problem = "the engine cannot start in " + work + ": " + message;
            return false;
        }
        return true;
    }

  private:
    std::string userDirectory_;
    frontend::Installation installation_;
    frontend::PrivateExternals externals_;
    // Members are destroyed in reverse order of declaration, so engine_ has to stay declared after
    // externals_ for the existing comment to hold.
    frontend::EngineSession engine_;  // ends before the externals go
};

// Loads a module file; false with a line naming it, and the way out when
// its format is an older one.
bool load(const std::string& path, const std::string& shown, std::string& problem) {
    // On failure the engine's message is prefixed with the file name as the user typed it.
    // Example: "a.oxa: <message>", and when the message mentions "Transformer" the hint "(see
    // "orven convert --formats a.oxa")" is added.
    if (frontend::loadModule(path, problem)) {
        return true;
    }
    problem = shown + ": " + problem;
    if (problem.find("Transformer") != std::string::npos) {
        problem += " (see \"orven convert --formats " + shown + "\")";
    }
    return false;
}

// A module file named by the user must be a file before the engine sees it.
bool checkModuleFile(const Runtime& rt, const std::string& shown, std::string& problem) {
    // A filesystem error leaves exists() false and is reported as "no such file". is_regular_file
    // follows symbolic links, so a link to a regular file passes.
    std::error_code ec;
    const fs::path p = rt.absolute(shown);
    if (!fs::exists(p, ec)) {
        problem = shown + ": no such file";
        return false;
    }
    if (!fs::is_regular_file(p, ec)) {
        problem = shown + ": not a module file";
        return false;
    }
    return true;
}

// Before any work: the output directory is a directory, or can be made in
// the nearest directory that exists.
bool checkOutput(const std::string& shown, const std::string& path, std::string& problem) {
    // Nothing is created here. Example: for "/tmp/a/b/c" when only /tmp exists, the loop walks
    // /tmp/a/b and /tmp/a up to /tmp, and /tmp must be a directory that can be written.
    std::error_code ec;
    if (fs::exists(path, ec)) {
        if (!fs::is_directory(path, ec)) {
            problem = shown + ": not a directory";
            return false;
        }
        return true;
    }
    fs::path existing = fs::path(path).parent_path();
    while (!existing.empty() && !fs::exists(existing, ec)) {
        existing = existing.parent_path();
    }
    // When no ancestor exists at all, existing ends empty and the path is accepted; the real
    // attempt happens in prepareOutput.
    if (!existing.empty() && !fs::is_directory(existing, ec)) {
        problem = "cannot create the directory " + shown + ": " + existing.string() +
                  " is not a directory";
        return false;
    }
    // access() with W_OK checks write permission on the nearest existing ancestor only, and errno
    // comes from that call.
    if (!existing.empty() && ::access(existing.c_str(), W_OK) != 0) {
        problem = "cannot create the directory " + shown + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

// The output directory exists (or is made) and can be written.
bool prepareOutput(const std::string& shown, const std::string& path, std::string& problem) {
    // Unlike checkOutput this makes the directory. create_directories reports no error when the
    // directory already exists. The step is handed to the generation as request.prepareDirectory,
    // so it runs inside generateModules rather than before the engine starts.
    std::error_code ec;
    if (fs::exists(path, ec) && !fs::is_directory(path, ec)) {
        problem = shown + ": not a directory";
        return false;
    }
    fs::create_directories(path, ec);
    if (ec) {
        problem = "cannot create the directory " + shown + ": " + ec.message();
        return false;
    }
    // mkstemp replaces the trailing six X characters in place, which is why the buffer is a
    // non-const string. The probe file is closed and removed at once, so only the proof of write
    // access remains.
    std::string probe = (fs::path(path) / ".orven-probe-XXXXXX").string();
    const int fd = ::mkstemp(probe.data());
    if (fd < 0) {
        problem = "cannot write into " + shown + ": " + std::strerror(errno);
        return false;
    }
    ::close(fd);
    ::unlink(probe.c_str());
    return true;
}

// Two decimals and a unit, so that 1.234 becomes "1.23 s". 32 characters leave room for any
// duration the caller passes.
std::string seconds(double s) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f s", s);
    return text;
}

// ---- Commands --------------------------------------------------------------

int printHelp(const std::string& command) {
    // The result of commandHelp is not checked; the callers pass only names of commands this file
    // handles.
    std::string text;
    commandHelp(command, text);
    return writeOut(text) ? kOk : kFailed;
}

// Long on purpose: the command's options, then its steps in the order the
// user sees them reported.
int runGenerate(const std::vector<std::string>& args) {
    // Every option is checked before a Runtime exists, so a usage error never touches the working
    // directory or the engine. When the options are absent, stages default to "all" and
    // verification to "repair".
    Arguments a;
    std::string problem;
    if (!parseArguments(args,
                        {{"output", 'o', true},
                         {"stages", 0, true},
                         {"verify", 0, true},
                         {"build", 0, false},
                         {"reload-externals", 0, false},
                         {"quiet", 'q', false}},
                        a, problem)) {
        return usage("generate", problem);
    }
    if (a.help) {
        return printHelp("generate");
    }
    if (a.positional.empty()) {
        return usage("generate", "name at least one module file");
    }
    // The directory may be given as -o DIR, --output DIR or --output=DIR. An empty value counts as
    // missing.
    const std::optional<std::string> output = a.value("output");
    if (!output || output->empty()) {
        return usage("generate", "name the output directory with -o DIR");
    }
    frontend::GenerationRequest request;
    if (!frontend::optionsFromStages(a.value("stages").value_or("all"), request.options, problem)) {
        return usage("generate", problem);
    }
    const std::string verify = a.value("verify").value_or("repair");
    if (verify == "repair") {
        request.verify = frontend::VerifyMode::kRepair;
    } else if (verify == "report") {
        request.verify = frontend::VerifyMode::kReport;
    } else if (verify == "none") {
        request.verify = frontend::VerifyMode::kNone;
    } else {
        return usage("generate", "--verify takes repair, report or none, not \"" + verify + "\"");
    }
    request.build = a.has("build");
    request.reloadExternals = a.has("reload-externals");
    const bool quiet = a.has("quiet");

    // Each module file and the output directory are checked before rt.start(), so a mistyped name
    // fails before the engine starts.
    Runtime rt;
    for (const std::string& file : a.positional) {
        if (!checkModuleFile(rt, file, problem)) {
            return failed(problem);
        }
        // Each module keeps two names: the absolute path for the engine and the name as typed for
        // messages.
        request.modules.push_back({rt.absolute(file), file});
    }
    request.shownDirectory = *output;
    request.directory = rt.absolute(*output);
    if (!checkOutput(request.shownDirectory, request.directory, problem)) {
        return failed(problem);
    }
    // The lambda holds request by reference, which is fine because request lives until
    // generateModules returns.
    request.prepareDirectory = [&](std::string& p) {
        return prepareOutput(request.shownDirectory, request.directory, p);
    };
    if (!rt.start(problem)) {
        return failed(problem);
    }
    frontend::GenerationEvents events;
    // Example line: "orven: [2/3] a.oxa: verify (1.23 s)". --quiet hides only these step lines;
    // notes, reports and build messages are still printed.
    events.step = [quiet](const std::string& module, int position, int count,
                          const std::string& step, double s) {
        if (!quiet) {
            say("[" + std::to_string(position) + "/" + std::to_string(count) + "] " + module +
                ": " + step + " (" + seconds(s) + ")");
        }
    };
    events.note = [](const std::string& text) { say(text); };
    events.report = [](const std::string& module, const std::string& report) {
        std::fprintf(stderr, "orven: verification report of %s:\n%s\n", module.c_str(),
                     report.c_str());
    };
    events.buildMessage = [](const std::string& line) {
        std::fprintf(stderr, "%s\n", line.c_str());
    };
    // Generation fails with the engine's message, and a message that mentions the transformer gets
    // a pointer to the convert command.
    if (!frontend::generateModules(request, events, problem)) {
        if (problem.find("Transformer") != std::string::npos) {
            problem += " (orven convert rewrites older module files)";
        }
        return failed(problem);
    }
    return kOk;
}

// Outcome of GeneratorValidate in r: -1 means not completed, 1 means nothing found, 2 means every
// finding repaired, and any other value means findings are left. The report goes to stdout before
// r is judged, so it is shown in every case.
int runVerify(const std::vector<std::string>& args) {
    Arguments a;
    std::string problem;
    if (!parseArguments(args, {{"repair", 0, false}}, a, problem)) {
        return usage("verify", problem);
    }
    if (a.help) {
        return printHelp("verify");
    }
    if (a.positional.size() != 1) {
        return usage("verify", "name one module file");
    }
    const std::string& shown = a.positional[0];
    Runtime rt;
    const std::string path = rt.absolute(shown);
    // The || short-circuits, so the engine starts only after the file proved to be a regular file,
    // and problem holds the message of whichever step failed.
    if (!checkModuleFile(rt, shown, problem) || !rt.start(problem)) {
        return failed(problem);
    }
    if (!load(path, shown, problem)) {
        return failed(problem);
    }
    const bool repair = a.has("repair");
    int r = 0;
    std::string report = frontend::callOnce(
        frontend::kReportBytes,
        [&](char* b, int n) { return GeneratorValidate(0, repair ? 1 : 0, b, n); }, &r);
    // The report is made to end with a newline so that the following stderr lines start on their
    // own line.
    if (!report.empty() && report.back() != '\n') {
        report += '\n';
    }
    if (!writeOut(report)) {
        return kFailed;
    }
    if (r == -1) {
        return failed(shown + ": the verification could not be completed");
    }
    if (r == 1) {
        say(shown + ": nothing found");
        return kOk;
    }
    // The module is saved back over the file the user named. This happens only with --repair and
    // only when something was found. A return of 0 from SaveOXAModule is taken as failure.
    if (repair) {
        if (SaveOXAModule(path.c_str()) == 0) {
            return failed(shown + ": the repaired module cannot be saved (the file is unchanged)");
        }
        if (r == 2) {
            say(shown + ": every finding repaired; the module file is saved");
            return kOk;
        }
        return failed(shown + ": findings left; what could be repaired or marked is saved");
    }
    // Without --repair, any findings make the command fail, so scripts can test the exit code.
    return failed(shown + ": findings (repair them with --repair)");
}

int runShow(const std::vector<std::string>& args) {
    Arguments a;
    std::string problem;
    if (!parseArguments(args, {{"json", 0, false}}, a, problem)) {
        return usage("show", problem);
    }
    if (a.help) {
        return printHelp("show");
    }
    if (a.positional.size() != 1) {
        return usage("show", "name one module file");
    }
    // The time zone is set before the Runtime and the engine start, and before any time is
    // formatted.
    const std::string& shown = a.positional[0];
    // The same text for everybody, whatever their time zone.
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    Runtime rt;
    const std::string path = rt.absolute(shown);
    if (!checkModuleFile(rt, shown, problem) || !rt.start(problem)) {
        return failed(problem);
    }
    if (!load(path, shown, problem)) {
        return failed(problem);
    }
    // This is a private scratch directory for readCurrentModule. When mkdtemp fails, an empty path
    // is passed instead, which is also what runCall passes. Whatever is left in the directory is
    // removed afterwards.
    std::string scratch = (fs::temp_directory_path() / "orven-show-XXXXXX").string();
    if (::mkdtemp(scratch.data()) == nullptr) {
        scratch.clear();
    }
    const frontend::ModuleDoc doc = frontend::readCurrentModule(scratch);
    if (!scratch.empty()) {
        std::error_code ec;
        fs::remove_all(scratch, ec);
    }
    return writeOut(a.has("json") ? frontend::moduleJson(doc) : frontend::moduleText(doc))
               ? kOk
               : kFailed;
}

// The engine is never started here: only the transformer library is loaded, from the
// installation's tools directory. Without --output the converted module overwrites the source
// file.
int runConvert(const std::vector<std::string>& args) {
    Arguments a;
    std::string problem;
    if (!parseArguments(args, {{"to", 0, true}, {"output", 'o', true}, {"formats", 0, false}}, a,
                        problem)) {
        return usage("convert", problem);
    }
    if (a.help) {
        return printHelp("convert");
    }
    const bool list = a.has("formats");
    // With --formats the file is optional (zero or one); without it, exactly one module file must
    // be named.
    if (list ? a.positional.size() > 1 : a.positional.size() != 1) {
        return usage("convert", list ? "name at most one file" : "name one module file");
    }
    if (!list && !a.value("to")) {
        return usage("convert", "name the format with --to FORMAT");
    }
    Runtime rt;
    if (!a.positional.empty() && !checkModuleFile(rt, a.positional[0], problem)) {
        return failed(problem);
    }
    Transformer transformer;
    if (!transformer.load(rt.installation().tools, problem)) {
        return failed(problem);
    }
    // A format's position in this list is both the number shown by --formats and the value passed
    // to transform().
    const std::vector<std::string> formats = transformer.formats();
    if (list) {
        std::string text;
        for (std::size_t i = 0; i < formats.size(); ++i) {
            text += std::to_string(i) + "\t" + formats[i] + "\n";
        }
        if (!a.positional.empty()) {
            const std::string format = transformer.formatOf(rt.absolute(a.positional[0]));
            text += a.positional[0] + ": " + (format.empty() ? "unknown format" : format) + "\n";
        }
        return writeOut(text) ? kOk : kFailed;
    }
    // Dereferencing is safe because the value was checked above for every case that is not a
    // listing. Example: with formats {"A", "B"}, both "--to b" and "--to 1" give position 1. When
    // several formats match, the last one wins.
    const std::string wanted = *a.value("to");
    int position = -1;
    for (std::size_t i = 0; i < formats.size(); ++i) {
        if (strcasecmp(formats[i].c_str(), wanted.c_str()) == 0 || wanted == std::to_string(i)) {
            position = static_cast<int>(i);
        }
    }
    if (position < 0) {
        std::string known;
        for (const std::string& f : formats) {
            known += (known.empty() ? "" : ", ") + f;
        }
        return usage("convert", "unknown format \"" + wanted + "\" (formats: " + known + ")");
    }
    const std::string& shown = a.positional[0];
    const std::string source = rt.absolute(shown);
    const std::string shownOut = a.value("output").value_or(shown);
    const std::string destination = rt.absolute(shownOut);
    // The source format is read before the transform, because by default the destination is the
    // same file and is overwritten.
    const std::string before = transformer.formatOf(source);
    std::string log;
    const int r = transformer.transform(source, destination, position, log);
    // Codes as declared by Transformer::transform. The library's log is printed only when the
    // conversion did not succeed.
    if (r == 2) {
        say(shown + ": " + (before.empty() ? "?" : before) + " -> " + formats[position] +
            ", written to " + shownOut);
        return kOk;
    }
    if (!log.empty()) {
        std::fprintf(stderr, "%s%s", log.c_str(), log.back() == '\n' ? "" : "\n");
    }
    return failed(shown + (r == 1 ? ": the conversion to " + formats[position] + " is not supported"
                                  : ": the file could not be read or written"));
}

// Long on purpose: the command's options, then the application's modules
// loaded, their priorities computed and the table written.
// The engine started and the application's priorities calculated: a row
// per module, in the application's order.
bool calculatePriorities(Runtime& rt, const frontend::Application& app,
                         std::vector<frontend::ModulePriorities>& rows, int& used,
                         std::string& problem) {
    // The && short-circuits: when the engine cannot start, no calculation is done and problem
    // holds the start failure.
    return rt.start(problem) && frontend::calculatePriorities(app, rows, used, problem);
}

// --offset is parsed in base 10. Empty text, trailing characters, overflow (errno), negatives and
// values above INT_MAX are refused, so "12x" and "-1" fail. strtol skips leading blanks, so " 5"
// is accepted.
int runPriorities(const std::vector<std::string>& args) {
    Arguments a;
    std::string problem;
    if (!parseArguments(args, {{"offset", 0, true}, {"module", 0, true}}, a, problem)) {
        return usage("priorities", problem);
    }
    if (a.help) {
        return printHelp("priorities");
    }
    if (a.positional.empty()) {
        return usage("priorities", "name an application file or module files");
    }
    std::optional<int> offset;
    if (const auto text = a.value("offset")) {
        char* end = nullptr;
        errno = 0;
        const long v = std::strtol(text->c_str(), &end, 10);
        if (text->empty() || *end != '\0' || errno != 0 || v < 0 || v > 2147483647L) {
            return usage("priorities", "--offset takes a number from 0 to 2147483647");
        }
        offset = static_cast<int>(v);
    }
    // The suffix test ignores case and needs at least one character before ".oxa", so "A.OXA"
    // counts and ".oxa" alone does not.
    auto isModuleFile = [](const std::string& p) {
        return p.size() > 4 && strcasecmp(p.c_str() + p.size() - 4, ".oxa") == 0;
    };
    std::size_t modules = 0;
    for (const std::string& p : a.positional) {
        modules += isModuleFile(p) ? 1 : 0;
    }
    // Accepted forms are all .oxa files, or exactly one word of any kind. Example: "a.oxa b.txt"
    // is refused, and "app.txt" alone is read as an application file.
    if (modules != a.positional.size() && a.positional.size() != 1) {
        return usage("priorities", "name one application file, or module files (.oxa)");
    }
    Runtime rt;
    frontend::Application app;
    if (modules == 0) {
        if (!frontend::readApplicationFile(rt.absolute(a.positional[0]), app, problem)) {
            // Messages name the file as the user did.
            const std::string full = rt.absolute(a.positional[0]);
            // The name is replaced only when the message starts with the full path. Example:
            // "/home/u/app.txt: bad line" becomes "app.txt: bad line".
            if (problem.compare(0, full.size(), full) == 0) {
                problem = a.positional[0] + problem.substr(full.size());
            }
            return failed(problem);
        }
    } else {
        // Module files named directly become one unit, with each file checked and kept in the
        // order given.
        app.units.push_back({"Modules", 0, {}});
        for (const std::string& p : a.positional) {
            if (!checkModuleFile(rt, p, problem)) {
                return failed(problem);
            }
            app.units.back().modules.push_back({rt.absolute(p), 0, std::nullopt});
        }
    }
    // The application's own offset is replaced only when --offset was given.
    if (offset) {
        app.offset = *offset;
    }
    std::vector<frontend::ModulePriorities> rows;
    int used = 0;
    if (!calculatePriorities(rt, app, rows, used, problem)) {
        return failed(problem);
    }
    std::string text;
    bool found = false;
    // With --module, only the priorities of the matching row are printed, without its name; if
    // several rows match, the last one wins. Otherwise every row is printed as module, tab,
    // priorities.
    for (const frontend::ModulePriorities& row : rows) {
        if (const auto only = a.value("module")) {
            if (row.module == *only) {
                text = row.priorities + "\n";
                found = true;
            }
            continue;
        }
        text += row.module + "\t" + row.priorities + "\n";
    }
    if (const auto only = a.value("module"); only && !found) {
        return failed("no module named \"" + *only + "\" in the application");
    }
    if (!writeOut(text)) {
        return kFailed;
    }
    // The count goes to stderr and only with the full table, so the output of --module can be used
    // as it is.
    if (!a.value("module")) {
        say(std::to_string(used) + " priorities used");
    }
    return kOk;
}

// orven app generate|build|run APPLICATION-FILE -o DIR: generate and build
// go the road of "orven generate" with the application's module files.
int runApp(const std::vector<std::string>& args) {
    // For generate and build the words are rebuilt into a command line for runGenerate. Run parses
    // its own options and starts the built programs.
    if (args.empty() || args[0] == "--help" || args[0] == "-h") {
        return args.empty() ? usage("app", "name generate, build or run") : printHelp("app");
    }
    const std::string action = args[0];
    if (action != "generate" && action != "build" && action != "run") {
        return usage("app", "\"" + action + "\" is not generate, build or run");
    }
    std::vector<std::string> rest(args.begin() + 1, args.end());
    Runtime rt;
    std::string problem;
    // The application file is the first word that is not an option or its value.
    std::size_t fileAt = rest.size();
    // Each of the listed value options skips the word after it, so in "-o out app.txt" the word
    // "out" is not taken as the file. "--output=out" starts with '-' and consumes nothing more.
    // Flags such as --build are passed over.
    for (std::size_t i = 0; i < rest.size(); ++i) {
        const std::string& a = rest[i];
        if (a == "-o" || a == "--output" || a == "--stages" || a == "--verify" || a == "--time" ||
            a == "--port") {
            ++i;
        } else if (a == "--help" || a == "-h") {
            return printHelp("app");
        } else if (a.empty() || a[0] != '-') {
            fileAt = i;
            break;
        }
    }
    if (fileAt == rest.size()) {
        return usage("app", "name an application file");
    }
    const std::string shown = rest[fileAt];
    frontend::Application app;
    if (!frontend::readApplicationFile(rt.absolute(shown), app, problem)) {
        const std::string full = rt.absolute(shown);
        if (problem.compare(0, full.size(), full) == 0) {
            problem = shown + problem.substr(full.size());
        }
        return failed(problem);
    }
    // After the file is removed, rest holds only the other words. runGenerate parses them again,
    // so options given to "app generate" must be ones it knows.
    rest.erase(rest.begin() + static_cast<std::ptrdiff_t>(fileAt));
    if (action != "run") {
        for (const frontend::ApplicationUnit& unit : app.units) {
            for (const frontend::ApplicationModule& module : unit.modules) {
                // Each module path of the application becomes a positional word, in unit order,
                // and runGenerate checks each one as if the user had typed it.
                rest.push_back(module.path);
            }
        }
        if (action == "build") {
            // Adding the flag makes "app build" the same as "orven generate --build" over the
            // application's modules.
            rest.push_back("--build");
        }
        return runGenerate(rest);
    }
    Arguments a;
    if (!parseArguments(
            rest,
            {{"output", 'o', true}, {"time", 0, true}, {"port", 0, true}, {"commands", 0, false}},
            a, problem)) {
        return usage("app", problem);
    }
    // With the application file removed, any other plain word is refused here.
    if (!a.positional.empty()) {
        return usage("app", "unexpected \"" + a.positional[0] + "\"");
    }
    const std::optional<std::string> output = a.value("output");
    if (!output || output->empty()) {
        return usage("app", "name the directory of the built programs with -o DIR");
    }
    cli::RunOptions options;
    options.directory = rt.absolute(*output);
    options.commands = a.has("commands");
    if (const auto time = a.value("time")) {
        char* end = nullptr;
        // !(seconds > 0) also refuses NaN. Empty text leaves end at the start, which still points
        // at the terminating NUL, so the explicit empty test is needed to refuse it.
        options.seconds = std::strtod(time->c_str(), &end);
        if (time->empty() || *end != '\0' || !(options.seconds > 0) || options.seconds > 1e7) {
            return usage("app", "--time takes a number of seconds above 0");
        }
    }
    if (const auto port = a.value("port")) {
        char* end = nullptr;
        const long p = std::strtol(port->c_str(), &end, 10);
        if (port->empty() || *end != '\0' || p < 1 || p > 65535) {
            return usage("app", "--port takes a number from 1 to 65535");
        }
        options.port = static_cast<int>(p);
    }
    std::vector<frontend::ModulePriorities> rows;
    int used = 0;
    if (!calculatePriorities(rt, app, rows, used, problem)) {
        return failed(problem);
    }
    std::vector<cli::RunProgram> programs;
    for (const frontend::ModulePriorities& row : rows) {
        // Each program row holds the module name, a directory named after moduleStem of the module
        // with "_project" added under the -o directory, and the module's priorities.
        programs.push_back(
            {row.module,
             (fs::path(options.directory) / (frontend::moduleStem(row.module) + "_project"))
                 .string(),
             row.priorities});
    }
    return cli::runPrograms(programs, options);
}

// orven call MODULE SERVICE [VALUE...]: the values may be negative numbers,
// so only the named options are taken as options.
int runCall(const std::vector<std::string>& args) {
    // Only --help, -h, "--" and the four named options are read as options, and they may appear
    // anywhere before "--". A single-dash word such as "-5" stays a value. "--naming=x" is refused
    // as an unknown option. A repeated option keeps its last value.
    std::vector<std::string> positional;
    std::map<std::string, std::string> values;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--help" || a == "-h") {
            return printHelp("call");
        }
        if (a == "--") {
            positional.insert(positional.end(), args.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                              args.end());
            break;
        }
        if (a == "--naming" || a == "--module-file" || a == "--application" || a == "--timeout") {
            if (i + 1 >= args.size()) {
                return usage("call", a + " needs a value");
            }
            values[a] = args[++i];
            continue;
        }
        if (a.rfind("--", 0) == 0) {
            return usage("call", "unknown option " + a);
        }
        positional.push_back(a);
    }
    if (positional.size() < 2) {
        return usage("call", "name the module and its service");
    }
    cli::CallRequest request;
    request.module = positional[0];
    request.service = positional[1];
    request.arguments.assign(positional.begin() + 2, positional.end());
    // The naming address is taken, in order, from --naming, then from ORVEN_NAMING when it is set
    // and not empty, and then from the default address.
    std::string naming = values.count("--naming") != 0 ? values["--naming"] : "";
    if (naming.empty()) {
        const char* fromEnvironment = std::getenv("ORVEN_NAMING");
        naming = fromEnvironment != nullptr && *fromEnvironment != '\0' ? fromEnvironment
                                                                        : "127.0.0.1:2809";
    }
    // The result always has the "NameService=" form. Example: "host:2809" becomes
    // "NameService=corbaloc::host:2809/NameService", while a "corbaloc:" or "IOR:" reference is
    // only prefixed.
    if (naming.rfind("NameService=", 0) == 0) {
        request.naming = naming;
    } else if (naming.rfind("corbaloc:", 0) == 0 || naming.rfind("IOR:", 0) == 0) {
        request.naming = "NameService=" + naming;
    } else {
        request.naming = "NameService=corbaloc::" + naming + "/NameService";
    }
    if (values.count("--timeout") != 0) {
        char* end = nullptr;
        request.timeout = std::strtod(values["--timeout"].c_str(), &end);
        // Example: "--timeout 2.5" is accepted. "2s" fails on the trailing character, and "" gives
        // 0 and fails the lower bound.
        if (*end != '\0' || !(request.timeout > 0) || request.timeout > 3600) {
            return usage("call", "--timeout takes seconds from above 0 to 3600");
        }
    }
    Runtime rt;
    std::vector<std::string> files;
    std::string problem;
    // When both options are given, --module-file wins. Every file is later loaded by the engine to
    // read the module's data definitions.
    if (values.count("--module-file") != 0) {
        files.push_back(rt.absolute(values["--module-file"]));
    } else if (values.count("--application") != 0) {
        frontend::Application app;
        if (!frontend::readApplicationFile(rt.absolute(values["--application"]), app, problem)) {
            return failed(problem);
        }
        for (const frontend::ApplicationUnit& unit : app.units) {
            for (const frontend::ApplicationModule& module : unit.modules) {
                files.push_back(module.path);
            }
        }
    } else {
        return usage("call",
                     "name the module's file (--module-file FILE) or its application "
                     "(--application FILE): its data definitions give the types of the values");
    }
    if (!rt.start(problem)) {
        return failed(problem);
    }
    // Files are loaded one after another. A file whose module name differs is skipped, and the
    // first matching module decides the outcome, whether or not it has the service.
    bool found = false;
    for (const std::string& file : files) {
        if (!load(file, file, problem)) {
            return failed(problem);
        }
        if (frontend::currentModuleName() != request.module) {
            continue;
        }
        found = true;
        const frontend::ModuleDoc doc = frontend::readCurrentModule("");
        for (const frontend::GroupDoc& group : doc.groups) {
            for (const frontend::ServiceDoc& service : group.services) {
                if (service.name != request.service) {
                    continue;
                }
                // Only services of type 0 are treated as callable; any other type is refused with
                // the event message.
                if (service.type != 0) {
                    return failed(request.service + " of " + request.module +
                                  " handles events; only regular services can be called");
                }
                request.inputs = service.input.text;
                request.outputs = service.output.text;
                // The request already holds the input and output text, so the loaded module is
                // released before the call is made.
                DeleteCurrentOXAModule();
                return cli::callService(request);
            }
        }
        return failed(request.module + " has no service \"" + request.service + "\"");
    }
    return failed(found ? problem
                        : "no module named \"" + request.module + "\" in the files named");
}

// Without arguments the general help goes to stdout. With more than one word, or an unknown
// command, it is a usage error naming the first word.
int runHelp(const std::vector<std::string>& args) {
    if (args.empty()) {
        return writeOut(generalHelp()) ? kOk : kFailed;
    }
    std::string text;
    if (args.size() > 1 || !commandHelp(args[0], text)) {
        return usage("help", "no command \"" + args[0] + "\"");
    }
    return writeOut(text) ? kOk : kFailed;
}

// A missing command is a usage error: the general help goes to stderr, not stdout. --help, -h and
// --version are recognised only as the first word; the rest goes to the command.
int run(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) {
        std::fputs(generalHelp().c_str(), stderr);
        return kUsage;
    }
    const std::string command = args[0];
    args.erase(args.begin());
    if (command == "--help" || command == "-h") {
        return runHelp({});
    }
    if (command == "--version") {
        // The buffer is zero-filled, so the text stays terminated even when ORVENVersion writes
        // fewer characters.
        char version[8] = {};
        ORVENVersion(version);
        return writeOut(std::string("orven ") + version + "\n") ? kOk : kFailed;
    }
    if (command == "generate") {
        return runGenerate(args);
    }
    if (command == "verify") {
        return runVerify(args);
    }
    if (command == "show") {
        return runShow(args);
    }
    if (command == "convert") {
        return runConvert(args);
    }
    if (command == "priorities") {
        return runPriorities(args);
    }
    if (command == "call") {
        return runCall(args);
    }
    if (command == "app") {
        return runApp(args);
    }
    if (command == "help") {
        return runHelp(args);
    }
    return usage("", "unknown command \"" + command + "\"");
}

}  // namespace

// Any std::exception escaping a command becomes kFailed with an "internal error" line. Other
// thrown types are not caught here.
int main(int argc, char** argv) {
    try {
        return run(argc, argv);
    } catch (const std::exception& e) {
        return failed(std::string("internal error: ") + e.what());
    }
}
