// VOXL run-time support of ORVEN modules: execution platform.
// Module identity, command line, text output, shutdown state, critical
// zones, the module's lock, the services of the module, pending requests,
// the context of the running section, monitor threads and local channels.
// Times are in seconds.
#ifndef ORVEN_VOXL_EXEC_H_INCLUDED
#define ORVEN_VOXL_EXEC_H_INCLUDED

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "orven_rt.h"

namespace ORVEN {

// ---- Module identity ----------------------------------------------------
void setModuleIdentity(const std::string& name, const std::string& identifier);
std::string moduleName();
std::string moduleIdentifier();
// The identifier form of a name, as the generator makes it: blanks at both
// ends dropped, every character other than a letter or a digit replaced by
// "_", and "x_" put in front of a leading digit ("Robot Arm" -> "Robot_Arm").
std::string identifierOf(const std::string& name);

// ---- Command line -------------------------------------------------------
// The arguments of the program (after the ORB and the run time have taken
// their own).
void setArguments(int argc, char** argv);
// Finds "name value" or "name=value" among the arguments: 0 and the value
// ("" for a name that ends the command line), 1 when the name is absent.
int readArgument(const std::string& name, std::string& value);

// ---- User interaction ---------------------------------------------------
// Writes "[origin] text" as one line on standard output.
void outputText(const std::string& origin, const std::string& text);

// The console's interrupt (Ctrl+C, SIGINT), the way a user ends a module
// from its console like with the close entry of a console window's menu:
// disabled, it is ignored (SIGTERM still ends the module); enabled again,
// it ends the module. Both return 0.
int disableConsoleInterrupt();
int enableConsoleInterrupt();
bool consoleInterruptEnabled();

// ---- Shutdown -----------------------------------------------------------
void requestShutdown();
bool shutdownRequested();
// Waits until shutdown is requested or the time has passed (negative: no
// limit); true when shutdown was requested.
bool waitForShutdown(double seconds);
// The shutdown atom: asks the module to end; 0.
int shutdownModule();
// Back to the running state (used by tests of the run time).
void resetShutdown();

// ---- Critical zones -----------------------------------------------------
// Zones are numbered from 0 in creation order and shared by the threads of
// the module. A zone is not recursive: entering a zone the thread already
// holds fails instead of blocking for ever.
// Creates count zones; the number of the first new zone, -1 for count < 1.
int createCriticalZones(int count);
// Destroys every zone; the number destroyed, -2 when a zone is held.
int destroyCriticalZones();
int numberOfCriticalZones();
// 0 entered; -1 no such zone; -2 already held by this thread; -3 the zone
// was destroyed while waiting; 1 the module shut down while waiting.
int enterCriticalZone(int zone);
// 0 left; -1 no such zone; -2 not held by this thread.
int leaveCriticalZone(int zone);

// ---- The module's lock --------------------------------------------------
// Non-reentrant services, event and notification handlers, monitor
// iterations and the code sections run one at a time under this lock. A
// thread that holds it may take it again (a service that sends a
// notification runs the module's handlers in its own thread).
class ModuleLock {
  public:
    void lock();
    // Waits for the lock unless giveUp() becomes true first (checked when
    // the lock is released or cancelWaiting() is called); false then.
    bool lockUnless(const std::function<bool()>& giveUp);
    void unlock();
    bool heldByThisThread() const;
    // How often the calling thread holds the lock (0: not at all).
    unsigned depthOfThisThread() const;
    // Gives the lock up entirely while the calling thread waits for
    // something else; the depth to hand to reacquire (0: it was not held).
    unsigned release();
    void reacquire(unsigned depth);
    // Wakes the threads waiting for the lock, so that they look at their
    // giveUp condition again.
    void cancelWaiting();

  private:
    mutable std::mutex mutex_;
    std::condition_variable free_;
    std::thread::id owner_;
    unsigned depth_ = 0;
};
ModuleLock& moduleLock();

// Releases the module's lock for the lifetime of the object when the
// calling thread holds it (a monitor does not hold it while it sleeps).
class ModuleLockRelease {
  public:
    ModuleLockRelease() : depth_(moduleLock().release()) {}
    ~ModuleLockRelease() { moduleLock().reacquire(depth_); }
    ModuleLockRelease(const ModuleLockRelease&) = delete;
    ModuleLockRelease& operator=(const ModuleLockRelease&) = delete;

  private:
    unsigned depth_;
};

// The module's lock for reentrant code. A REENTRANT service runs beside the
// others; where it reads or changes the module's state it takes the lock
// for a block (the atom module-lock):
//     { ORVEN::ModuleLockScope lock; frames = frames + 1; }
// The lock is given back at the end of the block, also when the block is
// left by return or an exception. A thread that holds the lock may take it
// again (a non-reentrant service holds it already).
class ModuleLockScope {
  public:
    ModuleLockScope() { moduleLock().lock(); }
    ~ModuleLockScope() { moduleLock().unlock(); }
    ModuleLockScope(const ModuleLockScope&) = delete;
    ModuleLockScope& operator=(const ModuleLockScope&) = delete;
};
// A name of its own for each ModuleLockScope the atom writes.
#define ORVEN_MODULE_LOCK_JOIN2(a, b) a##b
#define ORVEN_MODULE_LOCK_JOIN(a, b) ORVEN_MODULE_LOCK_JOIN2(a, b)
#define ORVEN_MODULE_LOCK_SCOPE ORVEN_MODULE_LOCK_JOIN(orven_module_lock_, __LINE__)

// The same without a block (the atoms module-lock-take and
// module-lock-release): 0 taken; 0 given back, -1 when the calling thread
// does not hold it. A service that ends still holding the lock it took
// this way gives it back then (and says so in the user log).
int lockModule();
int unlockModule();

// ---- Services -----------------------------------------------------------
// What the generated servant tells the run time about each service.
enum ServiceKind { kRegularService = 0, kMonitorService = 1, kHandlerService = 2 };
struct ServiceDescription {
    const char* name;    // the service's name in the design
    const char* method;  // its identifier, the name of its operation
    unsigned group;      // position of its group in the module
    unsigned position;   // position within the group
    double timeMinimum;  // designed time restriction, seconds (-1: none)
    double timeMaximum;
    bool serialized;  // runs under the module's lock
    int kind;         // ServiceKind
};
void registerServices(const ServiceDescription* services, size_t count);
// The description of a service by name or identifier; null when unknown.
const ServiceDescription* findService(const std::string& nameOrMethod);

// Requests being served; finishPendingRequests of the run time waits for 0.
void beginRequest();
void endRequest();
unsigned pendingRequests();
// True when no request is pending any more; false after the time.
bool waitNoPendingRequests(double seconds);

// Blocks (block true) or opens again the requests to a service of the
// module ("" or "*": every regular service). A blocked service refuses new
// requests, which the calling module sees as status -5. 0; -1 no such
// service.
int blockRequests(const std::string& service, bool block);
bool requestsBlocked(const std::string& method);
// Refuses the requests to a service ("" or "*": every service) that wait for
// the module's lock at this moment; their number, -1 for no such service.
int cleanPendingRequests(const std::string& service);

// What is known of a service of the module at this moment.
struct ServiceState {
    unsigned running = 0;  // executions running or waiting for the lock
    bool blocked = false;
    int priority = -1;  // absolute priority from the priority string
    double timeMinimum = -1.0;
    double timeMaximum = -1.0;
    unsigned long executions = 0;  // executions finished since the start
};
// 0 and the state; -1 for no such service.
int serviceState(const std::string& service, ServiceState& state);

// One execution of a service, counted from its arrival to its end.
class ServiceExecution {
  public:
    explicit ServiceExecution(const std::string& method);
    ~ServiceExecution();
    ServiceExecution(const ServiceExecution&) = delete;
    ServiceExecution& operator=(const ServiceExecution&) = delete;
    // Takes the module's lock; false when the request was cleaned away, or
    // giveUp() became true, while it waited.
    bool lock(const std::function<bool()>& giveUp);
    // One execution done (a permanent service counts every round).
    void finished();
    // Whether the service's requests are blocked.
    bool blocked() const;

    struct Slot;  // the counts of one service

  private:
    Slot* slot_;
};

// What the calling thread is running: a service or a code section.
struct SectionContext {
    std::string section;              // service or code section name, "" outside
    bool terminated = false;          // the terminate-service atom ran
    std::string eventOrigin;          // module that sent the event being handled
    long eventCode = 0;               // code of that event
    Time lastCommunication = {0, 0};  // when the last request was answered
};
SectionContext& currentContext();

// The terminate-service atom: ends the running service (a permanent one
// stops repeating).
void terminateService();
std::string eventOrigin();
long eventCode();

// ---- Monitor threads ----------------------------------------------------
class MonitorThread {
  public:
    MonitorThread() = default;
    ~MonitorThread();
    MonitorThread(const MonitorThread&) = delete;
    MonitorThread& operator=(const MonitorThread&) = delete;

    // Runs routine in a new thread at the priority of service (group,
    // position); false when the thread cannot be started.
    [[nodiscard]] bool start(const std::string& name, unsigned group, unsigned position,
                             void (*routine)());
    // Waits for the end of the routine; after the time limit the thread is
    // left running, reported in the user log, and false is returned.
    [[nodiscard]] bool join(double seconds = 5.0);
    bool running() const;

  private:
    struct State;
    std::shared_ptr<State> state_;
    std::thread thread_;
};

// True when a monitor did not end when it was joined: the process must then
// end without tearing down what that thread may still use.
bool monitorsLeftRunning();

// ---- Local channels -----------------------------------------------------
// Message channels between programs of the same machine, known by name.
// Up to 64 channels (numbers 0 to 63) per program.
// Opens channel number id on the named channel; create makes the channel
// when it does not exist. 0; -1 bad number or name; -2 already active; -3
// the system refused (the message tells why in the user log).
int activateLocalChannel(int id, const std::string& name, bool create);
// Closes channel id; remove also deletes the named channel. 0; -1 not active.
int deactivateLocalChannel(int id, bool remove);
// Sends length bytes of data (length <= 0: the whole text) with a priority
// from 0 (lowest) to 31. 0; -1 not active; -2 too long; -3 refused; -4 the
// channel stayed full for the timeout (seconds, <= 0: no limit).
int sendLocalMessage(int id, const std::string& data, long length, unsigned priority,
                     double timeout = 0.0);
// Receives one message of at most maxLength bytes (longer ones are cut),
// waiting up to timeout seconds (<= 0: until a message comes or the module
// shuts down). 0; -1 not active; -3 refused; -4 timeout; 1 shutdown.
int receiveLocalMessage(int id, long maxLength, double timeout, std::string& data, Time& when,
                        unsigned& priority);
void deactivateAllLocalChannels();

}  // namespace ORVEN

#endif
