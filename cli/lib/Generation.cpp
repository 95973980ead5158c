/*
 * Generates, and optionally verifies and builds, a set of module files through the engine.
 * optionsFromStages turns a list of stage names into the generator's option text, one character
 * for each Option position. generateModules first loads every module to learn which modules need
 * which, orders them with orderModules, and warns about needs that are neither named nor already
 * generated. It then reloads each module in that order to check its external files and
 * descriptions, verify it, generate it and build it, reporting through GenerationEvents. Each load
 * replaces the engine's current module, so every engine call for a module follows that module's
 * load, and the first failure ends the run with its problem in error.
 */
#include "Generation.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <filesystem>
#include <sstream>

#include "BuildMessages.h"
#include "EngineText.h"
#include "ModuleOrder.h"
#include "orven.h"

namespace orven::frontend {

namespace {

// Positions in the generator's option text.
enum Option {
    kIdl,
    kCompileIdl,
    kImplementation,
    kMain,
    kProject,
    kGlobalIdl,
    kOtherFiles,
    kStopOnIdlError,
    kForceIdlSuccess,
    kWithMfc,
    kVoxl,
    // The length of the option text, since each enumerator before it is the index of its
    // character.
    kOptionCount
};

struct Stage {
    const char* name;
    Option option;
};
// stageNames lists the stages in this order. kForceIdlSuccess and kWithMfc belong to no stage, so
// optionsFromStages always leaves them blank.
const std::array<Stage, 8> kStages = {{
    {"global-idl", kGlobalIdl},
    {"idl", kIdl},
    {"compile-idl", kCompileIdl},
    {"implementation", kImplementation},
    {"main", kMain},
    {"project", kProject},
    {"other-files", kOtherFiles},
    {"voxl", kVoxl},
}};

class Stopwatch {
  public:
    // Seconds since construction or since the last lap, after which counting starts again, so each
    // step reports only its own time.
    double lap() {
        const auto now = std::chrono::steady_clock::now();
        const double s = std::chrono::duration<double>(now - start_).count();
        start_ = now;
        return s;
    }

  private:
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

std::string joinNames(const std::vector<std::string>& names) {
    std::string out;
    for (const std::string& n : names) {
        out += (out.empty() ? "" : ", ") + n;
    }
    return out;
}

// The external files of kinds 0 and 1 (those compiled into the program)
// whose files changed or are gone since they were stored.
void checkExternals(const std::string& module, bool reload, const GenerationEvents& events) {
    // Files are sorted by the engine's state: 0 is changed, 2 is missing, and any other value is
    // not noted. With reload, a changed file whose ChangeExternalDataEntry returns 0 is still
    // counted as changed.
    std::vector<std::string> changed, missing, reloaded;
    for (int kind : {0, 1}) {
        const int n = NumberOfExternalDataEntries(kind);
        for (int i = 0; i < n; ++i) {
            ExternalEntry entry;
            if (!readExternalEntry(kind, i, entry)) {
                continue;
            }
            const std::string& path = entry.path;
            const std::string& entryName = entry.name;
            // The entry's file: its directory and its name, shown the
            // native way.
            std::string file = path;
            // A path that does not end in a separator gets "/" before the name: "lib\x" with "a.h"
            // gives "lib/x/a.h" once backslashes are replaced.
            if (!file.empty() && file.back() != '\\' && file.back() != '/') {
                file += '/';
            }
            file += entryName;
            std::replace(file.begin(), file.end(), '\\', '/');
            const int state = CheckModificationsDataEntry(kind, i);
            if (state == 0 && reload &&
                ChangeExternalDataEntry(kind, i, path.c_str(), entryName.c_str()) != 0) {
                reloaded.push_back(file);
            } else if (state == 0) {
                changed.push_back(file);
            } else if (state == 2) {
                missing.push_back(file);
            }
        }
    }
    if (!reloaded.empty()) {
        events.note("note: " + module +
                    ": external files taken again from disk: " + joinNames(reloaded));
    }
    if (!changed.empty()) {
        events.note("note: " + module + ": external files changed on disk since they were " +
                    "stored; the stored copies are used (--reload-externals takes the files " +
                    "on disk): " + joinNames(changed));
    }
    if (!missing.empty()) {
        events.note("note: " + module + ": external files not found on disk; the copies " +
                    "stored in the module are used: " + joinNames(missing));
    }
}

}  // namespace

const std::vector<std::string>& stageNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> v;
        for (const Stage& s : kStages) {
            v.emplace_back(s.name);
        }
        return v;
    }();
    return names;
}

bool optionsFromStages(const std::string& list, std::string& options, std::string& error) {
    // Every position starts blank and '*' turns one on; stop-on-IDL-error is on whatever stages
    // are named.
    options.assign(kOptionCount, ' ');
    options[kStopOnIdlError] = '*';  // the designer's defaults
    std::stringstream in(list);
    std::string name;
    bool any = false;
    // Empty items, as in "idl,,main" or after a trailing comma, are skipped, and a repeated name
    // does no harm. A list made only of commas still fails as "no stage named".
    while (std::getline(in, name, ',')) {
        if (name.empty()) {
            continue;
        }
        any = true;
        if (name == "all") {
            for (const Stage& s : kStages) {
                options[s.option] = '*';
            }
            continue;
        }
        bool found = false;
        for (const Stage& s : kStages) {
            if (name == s.name) {
                options[s.option] = '*';
                found = true;
            }
        }
        if (!found) {
            error = "unknown stage \"" + name + "\" (stages: all, " + joinNames(stageNames()) + ")";
            return false;
        }
    }
    if (!any) {
        error = "no stage named";
        return false;
    }
    return true;
}

bool generateModules(const GenerationRequest& request, const GenerationEvents& events,
                     std::string& error) {
    namespace fs = std::filesystem;
    // Which module needs which: every file is read once first.
    std::vector<ModuleSummary> summaries;
    // The first pass loads the modules in request order, and the first file that fails stops the
    // run, its shown path leading the message.
    for (const ModuleFile& file : request.modules) {
        std::string message;
        if (!loadModule(file.path, message)) {
            error = file.shown + ": " + message;
            return false;
        }
        summaries.push_back(summarizeCurrentModule(file.shown));
    }
    std::vector<std::size_t> order;
    if (!orderModules(summaries, order, error)) {
        return false;
    }
    // A need yields only a warning, and only when no loaded module has that name and the directory
    // holds no .idl file under its stem. Passing an error_code keeps exists from throwing, and an
    // error counts as absent.
    for (const ModuleSummary& s : summaries) {
        for (const std::string& need : s.needs) {
            bool named = false;
            for (const ModuleSummary& other : summaries) {
                named = named || other.name == need;
            }
            std::error_code ec;
            if (!named &&
                !fs::exists(fs::path(request.directory) / (moduleStem(need) + ".idl"), ec)) {
                events.note("warning: " + s.name + " needs the module " + need +
                            ", which is neither named nor generated in " + request.shownDirectory +
                            " yet");
            }
        }
    }

    const int count = static_cast<int>(order.size());
    // order holds positions that index both request.modules and summaries, which line up because
    // one summary was pushed for each file.
    for (int k = 0; k < count; ++k) {
        const ModuleFile& file = request.modules[order[static_cast<std::size_t>(k)]];
        const std::string& name = summaries[order[static_cast<std::size_t>(k)]].name;
        // The position is reported counting from one: the second of three modules gives 2 and 3.
        auto step = [&](const std::string& text, double seconds) {
            if (events.step) {
                events.step(name, k + 1, count, text, seconds);
            }
        };
        Stopwatch watch;
        std::string message;
        // Loaded again because the first pass left only the last module current.
        if (!loadModule(file.path, message)) {
            error = file.shown + ": " + message;
            return false;
        }
        checkExternals(name, request.reloadExternals, events);
        {
            // valid starts at 1, so a warning is noted only when the call itself returns 0.
            int valid = 1;
            const std::string text = readEngineText(
                [](char* b, int n) { return ValidateDescriptionsOXAModule(b, n); }, &valid);
            if (valid == 0) {
                events.note("warning: " + name + ": the " + text + " seems invalid");
            }
        }
        step("loaded " + file.shown, watch.lap());

        if (request.verify != VerifyMode::kNone) {
            const bool repair = request.verify == VerifyMode::kRepair;
            // One call: a repeated verification would find its own repairs.
            int r = 0;
            const std::string report = callOnce(
                kReportBytes,
                [&](char* b, int n) { return GeneratorValidate(0, repair ? 1 : 0, b, n); }, &r);
            // Results: 1 means nothing was found, 2 every finding was repaired, 0 findings remain,
            // -1 the verification failed. The report is passed on for every result but 1, provided
            // it is not empty.
            if (r != 1 && !report.empty() && events.report) {
                events.report(name, report);
            }
            if (r == -1) {
                error = name + ": the automatic verification failed";
                return false;
            }
            if (r == 0) {
                error = name + (repair ? ": the automatic verification did not fix every finding"
                                       : ": the automatic verification found faults");
                return false;
            }
            step(r == 2 ? "verified: every finding repaired (the module file is not changed)"
                        : "verified: nothing found",
                 watch.lap());
        }

        // prepareDirectory runs once, after the first module has loaded and passed verification,
        // so an earlier failure leaves the directory untouched.
        if (k == 0 && request.prepareDirectory && !request.prepareDirectory(error)) {
            return false;
        }
        int generated = 0;
        const std::string generateError = callOnce(
            kMessageBytes,
            [&](char* b, int n) {
                return Generate(0, request.directory.c_str(), n, b, request.options.c_str());
            },
            &generated);
        if (generated == 0) {
            error = name + ": " + generateError;
            return false;
        }
        step("generated into " + request.shownDirectory, watch.lap());

        if (!request.build) {
            continue;
        }
        const std::string stem = moduleStem(name);
        const std::string program = stem + "_project";
        const fs::path programPath = fs::path(request.directory) / program;
        std::error_code ec;
        // Taken before the build starts. The program counts as new when its write time is no more
        // than two seconds earlier than this moment, which allows for a file time that lags
        // slightly behind the clock.
        const auto before = fs::file_time_type::clock::now();
        if (CompileLinkAutomatically(request.directory.c_str()) == 0) {
            error = name + ": the build could not be started in " + request.shownDirectory;
            return false;
        }
        int errors = 0, warnings = 0;
        for (const BuildMessage& m : readBuildMessages()) {
            (m.isError() ? errors : warnings) += 1;
            if (events.buildMessage) {
                events.buildMessage(formatBuildMessage(m, request.shownDirectory, program));
            }
        }
        // The program must be there, and new: an old one may be left over.
        const bool built = fs::is_regular_file(programPath, ec) &&
                           fs::last_write_time(programPath, ec) >= before - std::chrono::seconds(2);
        if (errors > 0 || !built) {
            // The counts take the singular only at one, as in "1 error, 0 warnings".
            error = name + ": the build failed (" + std::to_string(errors) + " error" +
                    (errors == 1 ? "" : "s") + ", " + std::to_string(warnings) + " warning" +
                    (warnings == 1 ? "" : "s") + ")";
            return false;
        }
        step("built " + (fs::path(request.shownDirectory) / program).string() +
                 (warnings > 0 ? " (" + std::to_string(warnings) + " warnings)" : ""),
             watch.lap());
    }
    return true;
}

}  // namespace orven::frontend
