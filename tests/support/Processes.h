// Programs that tests start themselves: a child process with its output in
// a log file, stopped when the object goes (and killed by the system when
// the test program dies first), a free loopback port, and a naming service
// (omniNames) of the test's own on such a port with its own directories.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "../../cli/lib/Loopback.h"

namespace orven::test {

using frontend::acceptsConnections;
using frontend::freeLoopbackPort;

// Waits at most the given time for a condition, looking every 50 ms.
inline bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds patience) {
    auto deadline = std::chrono::steady_clock::now() + patience;
    for (;;) {
        if (condition())
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

// A program started in a directory with its standard output and error in a
// log file. It is stopped (SIGTERM, then SIGKILL) when the object goes, and
// the system kills it when the test program ends without doing so.
class ChildProcess {
  public:
    ChildProcess(const std::vector<std::string>& args, const std::string& directory,
                 const std::string& log)
        : log_(log) {
        std::vector<char*> argv;
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        const pid_t parent = ::getpid();
        pid_ = ::fork();
        if (pid_ == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (::getppid() != parent)
                ::_exit(125);
            int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (fd < 0 || ::chdir(directory.c_str()) != 0)
                ::_exit(126);
            ::dup2(fd, 1);
            ::dup2(fd, 2);
            // The test may block signals in its threads; the child starts clean.
            sigset_t none;
            sigemptyset(&none);
            ::sigprocmask(SIG_SETMASK, &none, nullptr);
            ::execvp(argv[0], argv.data());
            ::_exit(127);
        }
    }
    ~ChildProcess() {
        if (running())
            stop(std::chrono::seconds(5));
    }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }
    bool running() { return started() && !exited(); }
    const std::string& log() const { return log_; }
    std::string output() const {
        std::ifstream in(log_, std::ios::binary);
        std::ostringstream all;
        all << in.rdbuf();
        return all.str();
    }

    // Sends the signal (SIGTERM by default) and waits at most the given time;
    // the exit status (128 + the signal when a signal ended it), or -1 when
    // the program did not end in time (it is then killed).
    int stop(std::chrono::milliseconds patience, int signal = SIGTERM) {
        if (!running())
            return status();
        ::kill(pid_, signal);
        auto deadline = std::chrono::steady_clock::now() + patience;
        while (!exited() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (exited())
            return status();
        kill();
        return -1;
    }

    // Ends the program at once (SIGKILL), as a crash would.
    void kill() {
        if (!running())
            return;
        ::kill(pid_, SIGKILL);
        while (::waitpid(pid_, &status_, 0) < 0 && errno == EINTR) {
        }
        done_ = true;
    }

    int status() const {
        return WIFEXITED(status_) ? WEXITSTATUS(status_) : 128 + WTERMSIG(status_);
    }

  private:
    bool exited() {
        if (done_)
            return true;
        if (::waitpid(pid_, &status_, WNOHANG) == pid_)
            done_ = true;
        return done_;
    }

    std::string log_;
    pid_t pid_ = -1;
    int status_ = 0;
    bool done_ = false;
};

// True when the program can be found on the search path.
inline bool onPath(const std::string& program) {
    std::string command = "command -v '" + program + "' > /dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

// omniNames on a free port of the loopback interface, with its data and
// logs in directory (which must exist).
class NamingService {
  public:
    explicit NamingService(const std::string& directory)
        : directory_(directory), port_(freeLoopbackPort()) {
        start();
    }
    bool started() const { return port_ != 0 && process_ && process_->started(); }
    int port() const { return port_; }
    std::string endpoint() const { return "127.0.0.1:" + std::to_string(port_); }
    // The option value of -ORBInitRef.
    std::string initRef() const { return "NameService=corbaloc::" + endpoint() + "/NameService"; }
    // Stops it (it keeps its data: start() brings the same bindings back).
    int stop() { return process_ ? process_->stop(std::chrono::seconds(10)) : 0; }
    // Starts it again on the same port.
    void start() {
        if (port_ == 0)
            return;
        process_.reset();
        const std::string data = directory_ + "/data";
        // -start only without data; afterwards omniNames reads its log.
        bool fresh = ::mkdir(data.c_str(), 0755) == 0;
        std::vector<std::string> args{"omniNames"};
        if (fresh)
            args.insert(args.end(), {"-start", std::to_string(port_)});
        args.insert(args.end(), {"-always", "-datadir", data, "-errlog", directory_ + "/errors.log",
                                 "-ORBendPoint", "giop:tcp:" + endpoint()});
        process_.reset(new ChildProcess(args, directory_, directory_ + "/omniNames.log"));
        // Programs started next must find it answering, however loaded the
        // machine is.
        eventually([this] { return !process_->running() || acceptsConnections(port_); },
                   std::chrono::seconds(20));
    }
    std::string output() const { return process_ ? process_->output() : std::string(); }

  private:
    std::string directory_;
    int port_;
    std::unique_ptr<ChildProcess> process_;
};

}  // namespace orven::test
