/*
 * Shared support for the command-line tests: build-time paths, temporary directories removed on
 * destruction, and whole-file reads and writes. EngineDir copies the installed data into a fresh
 * directory, makes it the current directory and initializes the engine there; its destructor
 * finalizes the engine and restores the previous directory, so engine calls such as saveModule's
 * belong within its lifetime. run starts a program with a merged environment in a given directory,
 * with no input, and returns its exit code and both outputs.
 */
#include "CliTestSupport.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "orven.h"

extern char** environ;

namespace fs = std::filesystem;

namespace orven::clitest {

std::string sourceDir() {
    return ORVEN_SOURCE_DIR;
}
std::string binaryDir() {
    return ORVEN_BINARY_DIR;
}
std::string orvenProgram() {
    return ORVEN_CLI;
}

TempDir::TempDir() {
    std::string pattern = (fs::temp_directory_path() / "orven-cli-test-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place, so path_ takes the created name. On failure the test
    // is marked failed and path_ keeps the pattern.
    if (::mkdtemp(pattern.data()) == nullptr) {
        ADD_FAILURE() << "cannot create a temporary directory";
    }
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ec;
    // The error_code form keeps the destructor from throwing when removal fails.
    fs::remove_all(path_, ec);
}

void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    // An ASSERT in a void helper returns only from the helper; the calling test goes on.
    ASSERT_TRUE(out.good()) << "cannot write " << path;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    // A file that cannot be opened yields an empty string.
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string line;
    // getline drops each '\n'. A final newline adds no empty line, while "a\n\nb" gives three
    // lines, the middle one empty.
    while (std::getline(in, line)) {
        out.push_back(line);
    }
    return out;
}

EngineDir::EngineDir() : previous_(fs::current_path().string()) {
    // The engine is started with the relative path "externals", so the copy and the directory
    // change must come before InitializeOrvenInterface.
    fs::copy(sourceDir() + "/data", dir_.path(), fs::copy_options::recursive);
    fs::create_directory(dir_.file("externals"));
    fs::current_path(dir_.path());
    char message[256] = {};
    EXPECT_EQ(InitializeOrvenInterface("externals", "", message, sizeof message), 1) << message;
}

EngineDir::~EngineDir() {
    // Finalizes before restoring the directory, so the engine shuts down in the directory it was
    // started in.
    FinalizeOrvenInterface();
    std::error_code ec;
    fs::current_path(previous_, ec);
}

void saveModule(const std::string& file, const std::string& name, int priority,
                const std::vector<ServiceSpec>& services) {
    ASSERT_EQ(CreateNewOXAModule(name.c_str(), "A module of the command line's tests"), 1);
    ASSERT_EQ(SetOXAModuleCodificationLanguage(0), 1);
    ASSERT_EQ(ChangeOXAModulePriority(priority), 1);
    ASSERT_EQ(AddNewGroupOfServices("G", "The group of every service"), 1);
    for (const ServiceSpec& s : services) {
        ASSERT_EQ(CreateOXAService("G", s.name.c_str(), "A service of the tests"), 1);
        ASSERT_EQ(ChangeOXAServiceType("G", s.name.c_str(), s.type), 1);
        ASSERT_EQ(ChangeOXAServiceChars("G", s.name.c_str(), s.characteristics.c_str()), 1)
            << s.name;
        // A relative priority of 0 is not set, so the engine's default stays.
        if (s.relativePriority != 0) {
            ASSERT_EQ(ChangeOXAServiceRelPrio("G", s.name.c_str(), s.relativePriority), 1);
        }
    }
    ASSERT_EQ(SaveOXAModule(file.c_str()), 1);
    // Clears the current module so the next saveModule or test starts without it.
    DeleteCurrentOXAModule();
}

Result run(const std::vector<std::string>& argv, const std::string& directory,
           const std::vector<std::string>& environment) {
    Result result;
    TempDir capture;
    const std::string out = capture.file("out"), err = capture.file("err");
    // The environment: this process's, with the given entries replacing
    // those of the same name.
    std::map<std::string, std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        // Entries are keyed by the text before '=', and an entry without '=' is keyed by its whole
        // text. Later given entries replace earlier ones of the same name, and the map passes them
        // on in name order.
        env[entry.substr(0, entry.find('='))] = entry;
    }
    for (const std::string& entry : environment) {
        env[entry.substr(0, entry.find('='))] = entry;
    }
    std::vector<std::string> envStrings;
    for (const auto& [name, entry] : env) {
        envStrings.push_back(entry);
    }
    std::vector<char*> envp, args;
    // envp and args point into envStrings and argvCopy, which must stay alive and unchanged until
    // posix_spawn returns.
    for (std::string& s : envStrings) {
        envp.push_back(s.data());
    }
    envp.push_back(nullptr);
    std::vector<std::string> argvCopy = argv;
    for (std::string& s : argvCopy) {
        args.push_back(s.data());
    }
    args.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // The child starts in the directory (posix_spawn has no such action in
    // this C library): change here around the spawn.
    const std::string previous = fs::current_path().string();
    fs::current_path(directory);
    pid_t pid = 0;
    // args[0] is used as the program's path as given; posix_spawn does not search PATH.
    const int spawned = ::posix_spawn(&pid, args[0], &actions, nullptr, args.data(), envp.data());
    // The working directory is process-wide, so it is restored right after the spawn so the test
    // itself sees no change.
    fs::current_path(previous);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        ADD_FAILURE() << "cannot start " << argv[0] << ": " << std::strerror(spawned);
        return result;
    }
    int status = 0;
    // waitpid is retried while a signal interrupts it.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A child killed by a signal leaves result.exit at Result's default.
    if (WIFEXITED(status)) {
        result.exit = WEXITSTATUS(status);
    }
    result.out = readFile(out);
    result.err = readFile(err);
    return result;
}

Result runOrven(const std::vector<std::string>& args, const std::string& directory,
                const std::vector<std::string>& environment) {
    // The orven program's path is argv[0], so run can spawn it directly.
    std::vector<std::string> argv = {orvenProgram()};
    argv.insert(argv.end(), args.begin(), args.end());
    return run(argv, directory, environment);
}

}  // namespace orven::clitest
