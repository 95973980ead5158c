/*
 * Runs a built application: starts a naming service on a loopback port with a scratch data
 * directory, then every module program pointed at it. It relays their output line by line with
 * each module's name in front. Each Child owns a process group and the read end of one pipe. The
 * main loop polls those pipes and standard input, drains and reaps children, and handles "stop"
 * and "restart MODULE" commands. stopAll is the shared shutdown path: SIGTERM, polling until the
 * patience runs out, SIGKILL, then a final drain.
 */
#include "AppRun.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

#include "Loopback.h"

namespace orven::cli {

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Written only by the handler; the main loop checks it each round, so a signal takes effect within
// about one poll timeout.
volatile sig_atomic_t stopSignal = 0;

void onSignal(int signal) {
    stopSignal = signal;
}

// Lines for the user on standard output, flushed at once: a reader (the
// designer's run pane) follows them as they come.
void tell(const std::string& line) {
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

using frontend::acceptsConnections;
using frontend::freeLoopbackPort;

// A child in a process group of its own, its standard output and error on
// one pipe, killed by the system when this program dies first.
struct Child {
    std::string name;
    std::vector<std::string> args;
    pid_t pid = -1;
    int out = -1;
    std::string pending;  // a line not ended yet
    bool bound = false;
    bool running = false;

    // argv is built before fork, so the child only calls system functions before exec. Its exit
    // codes 125, 126 and 127 mark a parent already gone, a directory that cannot be entered and a
    // program that cannot be executed.
    bool start(const std::string& directory) {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) {
            return false;
        }
        std::vector<char*> argv;
        for (std::string& a : args) {
            // argv points into args, which must therefore stay unchanged until exec.
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        const pid_t parent = ::getpid();
        pid = ::fork();
        if (pid < 0) {
            ::close(fds[0]);
            ::close(fds[1]);
            return false;
        }
        if (pid == 0) {
            ::setpgid(0, 0);
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            // If the parent died before prctl took effect, the death signal would never arrive, so
            // the child gives up instead.
            if (::getppid() != parent) {
                ::_exit(125);
            }
            ::dup2(fds[1], 1);
            ::dup2(fds[1], 2);
            const int null = ::open("/dev/null", O_RDONLY);
            if (null >= 0) {
                ::dup2(null, 0);
            }
            // The child inherits the signal mask and the handlers; restoring defaults lets SIGTERM
            // from stopAll end it.
            sigset_t none;
            sigemptyset(&none);
            ::sigprocmask(SIG_SETMASK, &none, nullptr);
            ::signal(SIGINT, SIG_DFL);
            ::signal(SIGTERM, SIG_DFL);
            if (::chdir(directory.c_str()) != 0) {
                ::_exit(126);
            }
            ::execvp(argv[0], argv.data());
            ::_exit(127);
        }
        ::setpgid(pid, pid);
        ::close(fds[1]);
        // The write end is closed in the parent so read returns 0 once the child and its
        // descendants close theirs.
        out = fds[0];
        running = true;
        bound = false;
        pending.clear();
        return true;
    }

    // The exit status when it ended (128 + signal), -1 while it runs.
    int reap(bool wait) {
        if (!running) {
            return -1;
        }
        int status = 0;
        pid_t r;
        do {
            r = ::waitpid(pid, &status, wait ? 0 : WNOHANG);
        } while (r < 0 && errno == EINTR);
        if (r != pid) {
            return -1;
        }
        running = false;
        // Example: exit(3) gives 3; death by SIGTERM (15) gives 143.
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    void signal(int s) const {
        if (running) {
            ::kill(-pid, s);
        }
    }
};

// Reads what a child wrote; complete lines go out with its name in front.
void drain(Child& c, bool all) {
    if (c.out < 0) {
        return;
    }
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(c.out, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // On the non-blocking pipe EAGAIN means nothing more for now and keeps it open; end of
        // file or another error closes it.
        if (n <= 0) {
            if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) {
                ::close(c.out);
                c.out = -1;
            }
            break;
        }
        c.pending.append(buffer, static_cast<std::size_t>(n));
        std::size_t end;
        while ((end = c.pending.find('\n')) != std::string::npos) {
            std::string line = c.pending.substr(0, end);
            c.pending.erase(0, end + 1);
            if (!line.empty() && line.back() == '\r') {
                line.pop_back();
            }
            tell("[" + c.name + "] " + line);
            // Reported once per start; start resets bound, so a restarted module is reported
            // again.
            if (!c.bound && line.find("bound as \"") != std::string::npos) {
                c.bound = true;
                tell("orven: " + c.name + ": bound");
            }
        }
        // Without all, at most one buffer is read per call, so a busy child cannot hold up the
        // loop.
        if (!all) {
            break;
        }
    }
    // A last line without a newline is printed only once the pipe has closed.
    if (c.out < 0 && !c.pending.empty()) {
        tell("[" + c.name + "] " + c.pending);
        c.pending.clear();
    }
}

void startOne(Child& c, const std::string& directory) {
    if (!c.start(directory)) {
        tell("orven: " + c.name + ": cannot be started: " + std::strerror(errno));
        return;
    }
    ::fcntl(c.out, F_SETFL, ::fcntl(c.out, F_GETFL) | O_NONBLOCK);
    tell("orven: " + c.name + ": starting (process " + std::to_string(c.pid) + ")");
}

// SIGTERM, then SIGKILL after the patience; every child reaped.
void stopAll(std::vector<Child*>& children, double patience, bool report) {
    for (Child* c : children) {
        c->signal(SIGTERM);
    }
    const auto deadline = Clock::now() + std::chrono::duration<double>(patience);
    for (;;) {
        bool left = false;
        for (Child* c : children) {
            drain(*c, true);
            const int status = c->reap(false);
            if (status >= 0 && report) {
                tell("orven: " + c->name + ": exited with " + std::to_string(status));
            }
            // reap returns the status only once; a child already reaped has running false and adds
            // nothing to left.
            left = left || c->running;
        }
        if (!left) {
            break;
        }
        if (Clock::now() >= deadline) {
            for (Child* c : children) {
                if (c->running) {
                    tell("orven: " + c->name + ": did not stop in time, killed");
                    c->signal(SIGKILL);
                    // After SIGKILL the wait blocks until the child is gone, so every child is
                    // reaped before returning.
                    const int status = c->reap(true);
                    if (report) {
                        tell("orven: " + c->name + ": exited with " + std::to_string(status));
                    }
                }
            }
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    for (Child* c : children) {
        drain(*c, true);
        // The pipe is closed even if a descendant still holds the write end open.
        if (c->out >= 0) {
            ::close(c->out);
            c->out = -1;
        }
    }
}

}  // namespace

int runPrograms(const std::vector<RunProgram>& programs, const RunOptions& options) {
    for (const RunProgram& p : programs) {
        // Every program is checked before anything starts, so a missing build starts no process at
        // all.
        if (::access(p.program.c_str(), X_OK) != 0) {
            std::fprintf(stderr, "orven: %s: no program %s (build the application first)\n",
                         p.module.c_str(), p.program.c_str());
            return 1;
        }
    }
    // In $TMPDIR when set: a run killed outright leaves its directory there.
    std::error_code tempError;
    // Holds the naming service's data and error log and is removed at the end of the run.
    std::string scratch = (fs::temp_directory_path(tempError) / "orven-names-XXXXXX").string();
    if (tempError || ::mkdtemp(scratch.data()) == nullptr) {
        std::fprintf(stderr, "orven: no directory for the naming service\n");
        return 1;
    }
    const std::string namesDir = scratch;
    const int port = options.port != 0 ? options.port : freeLoopbackPort();
    const std::string endpoint = "127.0.0.1:" + std::to_string(port);
    const std::string reference = "NameService=corbaloc::" + endpoint + "/NameService";

    struct sigaction action {};
    // sa_flags stays zero and SIGPIPE is ignored, so a vanished output reader makes writes fail
    // instead of ending this program.
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGHUP, &action, nullptr);
    ::signal(SIGPIPE, SIG_IGN);

    Child names;
    names.name = "omniNames";
    names.args = {"omniNames",
                  "-start",
                  std::to_string(port),
                  "-datadir",
                  namesDir,
                  "-errlog",
                  namesDir + "/errors.log",
                  "-ORBendPoint",
                  "giop:tcp:" + endpoint};
    int status = 0;
    std::vector<Child> children(programs.size());
    std::vector<Child*> all;
    if (!names.start(namesDir)) {
        std::fprintf(stderr, "orven: omniNames cannot be started\n");
        status = 1;
    } else {
        ::fcntl(names.out, F_SETFL, ::fcntl(names.out, F_GETFL) | O_NONBLOCK);
        const auto patience = Clock::now() + std::chrono::seconds(20);
        // Waits up to 20 seconds until the port accepts connections or omniNames has exited.
        while (!acceptsConnections(port) && names.reap(false) < 0 && Clock::now() < patience) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        if (!names.running || !acceptsConnections(port)) {
            drain(names, true);
            std::fprintf(stderr, "orven: the naming service does not answer on %s\n",
                         endpoint.c_str());
            status = 1;
        }
    }
    if (status == 0) {
        tell("orven: naming service " + reference);
        for (std::size_t i = 0; i < programs.size(); ++i) {
            Child& c = children[i];
            c.name = programs[i].module;
            c.args = {programs[i].program, programs[i].priorities, "-ORBInitRef", reference};
            all.push_back(&c);
            startOne(c, options.directory);
        }
        const auto end = Clock::now() + std::chrono::duration<double>(options.seconds);
        std::string input;
        bool inputOpen = options.commands;
        bool stopRequested = false;
        // A seconds value of zero or less runs until a stop command, a signal or the end of
        // standard input.
        while (stopSignal == 0 && !stopRequested && (options.seconds <= 0 || Clock::now() < end)) {
            std::vector<pollfd> fds;
            for (Child* c : all) {
                if (c->out >= 0) {
                    fds.push_back({c->out, POLLIN, 0});
                }
            }
            if (inputOpen) {
                fds.push_back({0, POLLIN, 0});
            }
            ::poll(fds.data(), fds.size(), 100);
            for (Child* c : all) {
                drain(*c, false);
                const int s = c->reap(false);
                if (s >= 0) {
                    drain(*c, true);
                    tell("orven: " + c->name + ": exited with " + std::to_string(s));
                }
            }
            // Standard input is appended last while open, so fds.back() is its entry.
            if (inputOpen && !fds.empty() && (fds.back().revents & (POLLIN | POLLHUP)) != 0) {
                char buffer[512];
                const ssize_t n = ::read(0, buffer, sizeof buffer);
                if (n <= 0) {
                    inputOpen = false;  // the reader went: stop like on a signal
                    stopRequested = true;
                } else {
                    input.append(buffer, static_cast<std::size_t>(n));
                }
                std::size_t nl;
                while ((nl = input.find('\n')) != std::string::npos) {
                    const std::string command = input.substr(0, nl);
                    input.erase(0, nl + 1);
                    if (command == "stop") {
                        stopRequested = true;
                    } else if (command.rfind("restart ", 0) == 0) {
                        // "restart " is 8 characters; the rest must equal a module name exactly.
                        const std::string which = command.substr(8);
                        bool found = false;
                        for (Child* c : all) {
                            if (c->name == which) {
                                found = true;
                                std::vector<Child*> one{c};
                                // Only that child is stopped, with the same patience, then started
                                // again with its old arguments in the same Child.
                                stopAll(one, options.stopPatience, true);
                                startOne(*c, options.directory);
                            }
                        }
                        if (!found) {
                            tell("orven: no module \"" + which + "\" in the application");
                        }
                    } else if (!command.empty()) {
                        tell("orven: unknown command \"" + command + "\" (restart MODULE, stop)");
                    }
                }
            }
        }
        tell("orven: stopping");
        stopAll(all, options.stopPatience, true);
    }
    std::vector<Child*> namesOnly{&names};
    // The naming service stops last, after every module, and its exit is not reported.
    stopAll(namesOnly, options.stopPatience, false);
    std::error_code ec;
    fs::remove_all(namesDir, ec);
    if (stopSignal != 0) {
        tell("orven: stopped by signal " + std::to_string(stopSignal));
    }
    return status;
}

}  // namespace orven::cli
