/*
 * Provides the help texts of the command line tool. kPages holds one entry per command: its name,
 * a one-line summary and its full page. generalHelp builds the usage text by listing every entry's
 * name and summary, in table order, between a fixed heading and a fixed footer about the working
 * directory and exit statuses. commandHelp returns one entry's full page by exact name. The tables
 * hold only string literals, so the texts live for the whole program and no state changes after
 * start.
 */
#include "Help.h"

#include <array>

namespace orven::cli {

namespace {

// The three pointers refer to string literals of static storage, so copying them into std::string
// at any time is fine.
struct Page {
    const char* command;
    const char* summary;
    const char* text;
};

// The size 8 must equal the number of entries. More entries fail to compile, and fewer would leave
// trailing entries with null pointers that generalHelp and commandHelp would then read. The order
// here is the order of the command list in generalHelp.
const std::array<Page, 8> kPages = {{
    {"generate", "generate modules into a directory, and build them",
     R"HELP(Usage: orven generate MODULE.oxa... -o DIR [options]

Loads each module file, checks its external files and descriptions,
verifies its code, generates the chosen stages into DIR and, with --build,
compiles and links its program there, as the designer's GENERATE does.
Several modules go into one directory in dependency order: a module that
another one depends on, or whose beta events it handles, is generated (and
built) first, whatever the order they are named in. Modules they need that
are not named must already be generated in DIR.

Options:
  -o, --output DIR      the output directory (made when missing)
  --stages LIST         comma-separated stages to run (default: all):
                        global-idl, idl, compile-idl, implementation, main,
                        project, other-files, voxl
  --verify=MODE         repair (default): verify and repair in memory, stop
                          when a finding cannot be repaired;
                        report: verify without repairing, stop at any finding;
                        none: do not verify.
                        The module file itself is never changed.
  --build               compile and link each module's program in DIR
  --reload-externals    take external files that changed on disk since they
                        were stored instead of the stored copies
  -q, --quiet           no progress lines

A progress line is printed per module and step with its time. Build errors
are printed as "file:line: error: text" with the file's path in DIR.

DIR then holds a CMakeLists.txt that builds every module program of the
directory against the system's omniORB (see README_ORVEN.txt there):
  cmake -S DIR -B DIR/build && cmake --build DIR/build

Example:
  orven generate robot_arm.oxa camera.oxa -o out --build
)HELP"},
    {"verify", "the automatic verification report of a module",
     R"HELP(Usage: orven verify MODULE.oxa [--repair]

Checks the module's code for constructions that are not portable and terms
that break the coding rules, and prints the report.

  --repair   repair what can be repaired, mark what cannot, and save the
             module file (the previous file is kept when saving fails)

Exit status: 0 when nothing was found (or, with --repair, everything found
was repaired and saved), 1 when something was found or the check failed.
)HELP"},
    {"show", "a module as readable text, or as JSON",
     R"HELP(Usage: orven show MODULE.oxa [--json]

Prints the whole module: name, description, priority, codification
language, general information, code sections with their time restrictions,
signals, dependencies, external files (with the size and checksum of the
copies the module holds), components, and every group with its services
(type, handled signal, characteristics, priority, data and code). The text
is stable and made for diffs: one value per line, code as "| " lines. Dates
are shown in UTC. --json prints the same as one JSON object (texts read as
Latin-1).

To let git show changes of module files as text:
  git config diff.orven.textconv "orven show"
  echo "*.oxa diff=orven" >> .gitattributes
)HELP"},
    {"convert", "convert a module file to another format",
     R"HELP(Usage: orven convert FILE --to FORMAT [-o OUTPUT]
       orven convert --formats [FILE]

Rewrites a module file in another format with the format transformer
(libORVEN_transformer_DLL.so). FORMAT is a format's name (such as FF200704)
or its position in the list of --formats. Without -o the file is replaced;
a failed conversion keeps it. --formats lists the formats the transformer
writes, and the format of FILE when one is given.
)HELP"},
    {"priorities", "the priority strings of an application's modules",
     R"HELP(Usage: orven priorities APPLICATION-FILE [--offset N] [--module NAME]
       orven priorities MODULE.oxa... [--offset N] [--module NAME]

Runs the application's priority calculation and prints, for each module, its
name and, after a tab, its priority string, which the module's program takes
on its command line. Module files named directly form one conceptual unit.
--offset N adds N to every priority (it replaces the offset of the
application file); --module NAME prints only that module's string.

An application file is a small text file:
  # comments and blank lines are ignored
  application Arm cell
  description The robot arm and its camera
  offset 10
  unit Vision
  module camera.oxa
  unit Motion
  module robot_arm.oxa priority 7
  module "../shared/clock module.oxa"
"application", "description" and "unit" take the rest of the line; a
module's path is relative to the application file (in double quotes when it
holds blanks) and may be followed by "priority N", which replaces the
priority held in the module file. A module belongs to the unit above it.

Example:
  ./OXA_Camera_project "$(orven priorities cell.oxapp --module Camera)"
)HELP"},
    {"app", "generate, build and run a whole application",
     R"HELP(Usage: orven app generate APPLICATION-FILE -o DIR [generate options]
       orven app build APPLICATION-FILE -o DIR [generate options]
       orven app run APPLICATION-FILE -o DIR [--time SECONDS] [--port PORT]
                                                          [--commands]

generate and build take every module of the application into one directory,
in dependency order, as "orven generate" does (build also compiles and links
each program; the build's errors come as "file:line: error: text").

run starts a naming service (omniNames) of its own on a free port of the
loopback interface, with its data in a new temporary directory, then every
program built in DIR with its priority string and the naming service's
reference. Each line a program writes comes out with "[MODULE] " in front;
lines of orven itself start with "orven: " and tell when a module is
starting, bound and when it exited with its code. The run lasts --time
seconds, or until SIGINT or SIGTERM; then every program gets SIGTERM, and
SIGKILL when it has not ended 5 s later, and the naming service is stopped
and its directory removed. Every program runs in a process group of its own
and is killed by the system when orven dies. --commands reads commands from
the standard input: "restart MODULE" and "stop" (the end of the input stops
the run too).

Examples:
  orven app build examples/work_cell.oxapp -o /tmp/cell
  orven app run examples/work_cell.oxapp -o /tmp/cell --time 20
)HELP"},
    {"call", "send one request to a running module",
     R"HELP(Usage: orven call MODULE SERVICE [VALUE...] (--module-file FILE | --application FILE)
                  [--naming REFERENCE] [--timeout SECONDS]

Sends one request of a regular service of a running module, found through
the naming service, and prints its status, the time it took and its output
data ("name = value", one a line). The values are the service's input data,
in the order of its data definitions, which the module's file gives (named
directly, or found by the module's name among the modules of an application
file). Numbers, true/false, one character, or text.
--naming takes HOST:PORT, a corbaloc or IOR reference, or
"NameService=REFERENCE" (the line "orven app run" prints); without it
$ORVEN_NAMING, else 127.0.0.1:2809. --timeout: 10 s by default.
Exit status: 0 answered, 1 the request failed (the reason is printed),
2 a bad value or use.

Example:
  orven call "Robot Arm" moveTo 0.3 0.1 0.2 --application work_cell.oxapp \
      --naming 127.0.0.1:2809
)HELP"},
    {"help", "describe a command",
     R"HELP(Usage: orven help [COMMAND]
)HELP"},
}};

}  // namespace

// Builds the text fresh on each call from the heading, one line per page and the footer. Nothing
// is cached.
std::string generalHelp() {
    std::string text =
        "Usage: orven COMMAND [ARGUMENTS]\n"
        "\n"
        "Generates, verifies and inspects OXA modules from the command line, with\n"
        "the engine the designer ORVEN_MD uses.\n"
        "\n"
        "Commands:\n";
    // Every page is listed, including "help" itself, so a new page appears in the overview as soon
    // as it is added to kPages.
    for (const Page& p : kPages) {
        std::string name = p.command;
        // Pads the name with blanks to 12 columns so the summaries line up. For example, "call"
        // gets 8 blanks and "priorities" gets 2. A name longer than 12 characters would be cut to
        // 12, and the summary would follow without a gap.
        name.resize(12, ' ');
        text += "  " + name + p.summary + "\n";
    }
    // The footer describes the working directory and exit statuses that the rest of the tool uses.
    // It must be kept in line with them when they change, because nothing checks it.
    text +=
        "\n"
        "Run \"orven help COMMAND\" or \"orven COMMAND --help\" for a command.\n"
        "\n"
        "The engine runs in a working directory of the user that holds its data\n"
        "(templates, components, externals): $ORVEN_WORKDIR when set, else\n"
        "$XDG_DATA_HOME/orven or ~/.local/share/orven, made from the installed\n"
        "data on first use. Paths on the command line are taken relative to the\n"
        "directory orven is started in.\n"
        "\n"
        "Exit status: 0 success, 1 the work failed, 2 wrong usage. Messages go to\n"
        "standard error.\n";
    return text;
}

// Matches the name exactly and case-sensitively against each page, so "Call" or "call " finds
// nothing. On false, text is left as it was, which lets the caller report an unknown command.
bool commandHelp(const std::string& command, std::string& text) {
    for (const Page& p : kPages) {
        if (command == p.command) {
            text = p.text;
            return true;
        }
    }
    return false;
}

}  // namespace orven::cli
