// VOXL execution platform.
#include "orven_exec.h"

#include <fcntl.h>
#include <mqueue.h>
#include <sys/stat.h>
#include <time.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <vector>

#include "orven_ft.h"

namespace ORVEN {

// ---- Module identity ----------------------------------------------------
namespace {

struct Identity {
    std::mutex mutex;
    std::string name;
    std::string identifier;
    std::vector<std::string> arguments;
};

Identity& identity() {
    static Identity id;
    return id;
}

}  // namespace

// Both values are replaced together under the identity's mutex, so a reader in another thread
// never sees a new name paired with an old identifier.
void setModuleIdentity(const std::string& name, const std::string& identifier) {
    Identity& id = identity();
    std::lock_guard<std::mutex> lock(id.mutex);
    id.name = name;
    id.identifier = identifier;
}

std::string moduleName() {
    Identity& id = identity();
    std::lock_guard<std::mutex> lock(id.mutex);
    return id.name;
}

std::string moduleIdentifier() {
    Identity& id = identity();
    std::lock_guard<std::mutex> lock(id.mutex);
    return id.identifier;
}

// Trims spaces and tabs at both ends, puts "x_" in front of a leading digit, and turns each
// character that is not an ASCII letter or digit into '_'. For example, "  2nd stage-A " becomes
// "x_2nd_stage_A". An empty or all-blank name gives an empty string.
std::string identifierOf(const std::string& name) {
    size_t b = name.find_first_not_of(" \t");
    if (b == std::string::npos)
        return std::string();
    size_t e = name.find_last_not_of(" \t");
    std::string out;
    if (name[b] >= '0' && name[b] <= '9')
        out = "x_";
    for (size_t i = b; i <= e; ++i) {
        char c = name[i];
        bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        out.push_back(alnum ? c : '_');
    }
    return out;
}

// ---- Command line -------------------------------------------------------
void setArguments(int argc, char** argv) {
    // Replaces any earlier list. argv[0] is skipped, and null entries are skipped too, so the
    // stored arguments hold only the real options and values.
    Identity& id = identity();
    std::lock_guard<std::mutex> lock(id.mutex);
    id.arguments.clear();
    for (int i = 1; i < argc; ++i) {
        if (argv[i] != 0)
            id.arguments.push_back(argv[i]);
    }
}

// Returns 0 when found and 1 when not; an empty name is never found. Both "name value" and
// "name=value" are accepted, and the first matching argument wins. For example, {"-port", "9000"}
// and {"-port=9000"} both give "9000". When "-port" is the last argument, it is found with an
// empty value.
int readArgument(const std::string& name, std::string& value) {
    if (name.empty())
        return 1;
    Identity& id = identity();
    std::lock_guard<std::mutex> lock(id.mutex);
    for (size_t i = 0; i < id.arguments.size(); ++i) {
        const std::string& a = id.arguments[i];
        if (a == name) {
            // The next argument is taken as it stands, even when it is itself another option.
            value = i + 1 < id.arguments.size() ? id.arguments[i + 1] : std::string();
            return 0;
        }
        if (a.size() > name.size() && a.compare(0, name.size(), name) == 0 &&
            a[name.size()] == '=') {
            value = a.substr(name.size() + 1);
            return 0;
        }
    }
    return 1;
}

// ---- User interaction ---------------------------------------------------
void outputText(const std::string& origin, const std::string& text) {
    // One static mutex for all callers keeps the lines of different threads whole. The flush makes
    // each line appear at once, even when stdout is a pipe or a file.
    static std::mutex outputMutex;
    std::lock_guard<std::mutex> lock(outputMutex);
    std::printf("[%s] %s\n", origin.c_str(), text.c_str());
    std::fflush(stdout);
}

namespace {
std::atomic<bool> interruptEnabled(true);
}

int disableConsoleInterrupt() {
    // exchange returns the previous value, so the message is logged only when the setting really
    // changes; repeated calls are silent and still return 0.
    if (interruptEnabled.exchange(false))
        userLog("the console interrupt (Ctrl+C) is disabled: SIGTERM still ends the module");
    return 0;
}

int enableConsoleInterrupt() {
    if (!interruptEnabled.exchange(true))
        userLog("the console interrupt (Ctrl+C) ends the module again");
    return 0;
}

bool consoleInterruptEnabled() {
    return interruptEnabled;
}

// ---- Shutdown -----------------------------------------------------------
namespace {

// The flag only goes from false to true through requestShutdown; resetShutdown sets it back
// without waking anyone, because waiters only wait for true.
struct ShutdownState {
    std::mutex mutex;
    std::condition_variable changed;
    bool requested = false;
};

ShutdownState& shutdownState() {
    static ShutdownState s;
    return s;
}

// Waits on cv until pred() or the time has passed (negative: no limit; a
// wait of more than a day is cut to a day, one that is not a number does
// not wait).
template <typename Pred>
bool waitFor(std::condition_variable& cv, std::unique_lock<std::mutex>& lock, double seconds,
             Pred pred) {
    if (seconds < 0.0) {
        cv.wait(lock, pred);
        return true;
    }
    // The negated test also catches NaN, which compares false with everything. NaN becomes 0, so
    // the predicate is checked once with no waiting; anything over a day becomes a day.
    if (!(seconds <= 86400.0))
        seconds = std::isnan(seconds) ? 0.0 : 86400.0;
    // For example, 1.5 seconds gives 1,500,000 microseconds; fractions below a microsecond are
    // dropped. The steady clock keeps the deadline unaffected by changes of the wall clock.
    auto deadline = std::chrono::steady_clock::now() +
                    std::chrono::microseconds(static_cast<long long>(seconds * 1e6));
    return cv.wait_until(lock, deadline, pred);
}

}  // namespace

void requestShutdown() {
    ShutdownState& s = shutdownState();
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        // The flag is set under the mutex that waiters hold while testing it, so a waiter cannot
        // test false and then miss the notification before it starts to wait.
        s.requested = true;
    }
    s.changed.notify_all();
}

bool shutdownRequested() {
    ShutdownState& s = shutdownState();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.requested;
}

// Returns true when a shutdown has been requested within the time; a negative time waits for it
// without limit.
bool waitForShutdown(double seconds) {
    ShutdownState& s = shutdownState();
    std::unique_lock<std::mutex> lock(s.mutex);
    return waitFor(s.changed, lock, seconds, [&s] { return s.requested; });
}

int shutdownModule() {
    userLog("shutdown requested by the module");
    requestShutdown();
    return 0;
}

void resetShutdown() {
    ShutdownState& s = shutdownState();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.requested = false;
}

// ---- Critical zones -----------------------------------------------------
namespace {

struct Zone {
    std::mutex mutex;
    std::condition_variable released;
    bool held = false;
    bool destroyed = false;
    std::thread::id owner;
};

struct ZoneTable {
    std::mutex mutex;
    std::vector<std::shared_ptr<Zone> > zones;
};

ZoneTable& zoneTable() {
    static ZoneTable t;
    return t;
}

std::shared_ptr<Zone> zoneAt(int index) {
    ZoneTable& t = zoneTable();
    std::lock_guard<std::mutex> lock(t.mutex);
    if (index < 0 || static_cast<size_t>(index) >= t.zones.size())
        return std::shared_ptr<Zone>();
    return t.zones[static_cast<size_t>(index)];
}

}  // namespace

// Returns the index of the first new zone, or -1 when count is outside 1 to 100000. For example,
// with 3 zones already made, creating 2 returns 3, and the new zones are 3 and 4.
int createCriticalZones(int count) {
    if (count < 1 || count > 100000)
        return -1;
    ZoneTable& t = zoneTable();
    std::lock_guard<std::mutex> lock(t.mutex);
    int first = static_cast<int>(t.zones.size());
    for (int i = 0; i < count; ++i)
        t.zones.push_back(std::make_shared<Zone>());
    return first;
}

// All or nothing: when any zone is held, it returns -2 and nothing is destroyed. Otherwise it
// marks every zone destroyed, wakes its waiters, empties the table and returns how many there
// were. Indexes then start again from 0 at the next creation.
int destroyCriticalZones() {
    ZoneTable& t = zoneTable();
    std::lock_guard<std::mutex> lock(t.mutex);
    for (size_t i = 0; i < t.zones.size(); ++i) {
        std::lock_guard<std::mutex> zl(t.zones[i]->mutex);
        if (t.zones[i]->held)
            return -2;
    }
    int n = static_cast<int>(t.zones.size());
    for (size_t i = 0; i < t.zones.size(); ++i) {
        {
            std::lock_guard<std::mutex> zl(t.zones[i]->mutex);
            t.zones[i]->destroyed = true;
        }
        t.zones[i]->released.notify_all();
    }
    t.zones.clear();
    return n;
}

int numberOfCriticalZones() {
    ZoneTable& t = zoneTable();
    std::lock_guard<std::mutex> lock(t.mutex);
    return static_cast<int>(t.zones.size());
}

// Results: -1 no such zone, -2 this thread already holds it (zones are not recursive), 1 a
// shutdown began while waiting, -3 the zones were destroyed while waiting, 0 entered.
int enterCriticalZone(int index) {
    std::shared_ptr<Zone> z = zoneAt(index);
    if (!z)
        return -1;
    std::unique_lock<std::mutex> lock(z->mutex);
    if (z->held && z->owner == std::this_thread::get_id())
        return -2;
    // Wake up now and then to notice that the module began to shut down.
    bool ending = shutdownRequested();
    while (z->held && !z->destroyed) {
        // The timed wait lets the loop poll shutdownRequested about every 100 ms even when no
        // release notifies it.
        z->released.wait_for(lock, std::chrono::milliseconds(100));
        if (z->held && !ending && shutdownRequested())
            return 1;
    }
    if (z->destroyed)
        return -3;
    z->held = true;
    z->owner = std::this_thread::get_id();
    return 0;
}

// Only the owning thread may leave; any other caller gets -2 and the zone stays held. Only one
// waiter is woken, as only one can take the zone.
int leaveCriticalZone(int index) {
    std::shared_ptr<Zone> z = zoneAt(index);
    if (!z)
        return -1;
    {
        std::lock_guard<std::mutex> lock(z->mutex);
        if (!z->held || z->owner != std::this_thread::get_id())
            return -2;
        z->held = false;
        z->owner = std::thread::id();
    }
    z->released.notify_one();
    return 0;
}

// ---- The module's lock --------------------------------------------------
void ModuleLock::lock() {
    // An empty function never gives up, so lock() waits until the lock is taken.
    lockUnless(std::function<bool()>());
}

// The lock is recursive for its owner: a second call only raises the depth. giveUp is asked before
// each wait and once more after the lock becomes free; when it says yes, the call returns false
// without owning the lock.
bool ModuleLock::lockUnless(const std::function<bool()>& giveUp) {
    std::thread::id me = std::this_thread::get_id();
    std::unique_lock<std::mutex> guard(mutex_);
    if (depth_ > 0 && owner_ == me) {
        ++depth_;
        return true;
    }
    while (depth_ > 0) {
        if (giveUp && giveUp())
            return false;
        // Woken by unlock, release and cancelWaiting; the last one wakes threads only so that they
        // ask giveUp again.
        free_.wait(guard);
    }
    if (giveUp && giveUp()) {
        free_.notify_one();  // another waiter may take it
        return false;
    }
    owner_ = me;
    depth_ = 1;
    return true;
}

// A call from a thread that does not own the lock is ignored. Each call removes one level; only
// the last one frees the lock and wakes the waiters.
void ModuleLock::unlock() {
    {
        std::lock_guard<std::mutex> guard(mutex_);
        if (depth_ == 0 || owner_ != std::this_thread::get_id())
            return;
        if (--depth_ > 0)
            return;
        owner_ = std::thread::id();
    }
    free_.notify_all();
}

bool ModuleLock::heldByThisThread() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return depth_ > 0 && owner_ == std::this_thread::get_id();
}

unsigned ModuleLock::depthOfThisThread() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return depth_ > 0 && owner_ == std::this_thread::get_id() ? depth_ : 0;
}

// Drops every level at once and returns the depth it had, so that reacquire can restore it. For
// example, at depth 3 it returns 3 and the lock is free; reacquire(3) takes the lock again at
// depth 3. It returns 0 when this thread does not own the lock.
unsigned ModuleLock::release() {
    unsigned depth = 0;
    {
        std::lock_guard<std::mutex> guard(mutex_);
        if (depth_ == 0 || owner_ != std::this_thread::get_id())
            return 0;
        depth = depth_;
        depth_ = 0;
        owner_ = std::thread::id();
    }
    free_.notify_all();
    return depth;
}

void ModuleLock::reacquire(unsigned depth) {
    if (depth == 0)
        return;
    // lock() makes this thread the owner at depth 1 before the depth is raised, so no other thread
    // can take the lock between the two steps.
    lock();
    std::lock_guard<std::mutex> guard(mutex_);
    depth_ = depth;
}

void ModuleLock::cancelWaiting() {
    { std::lock_guard<std::mutex> guard(mutex_); }
    free_.notify_all();
}

ModuleLock& moduleLock() {
    static ModuleLock lock;
    return lock;
}

int lockModule() {
    moduleLock().lock();
    return 0;
}

// Returns -1 when this thread does not hold the module lock; otherwise it removes one level of a
// nested lock.
int unlockModule() {
    if (!moduleLock().heldByThisThread())
        return -1;
    moduleLock().unlock();
    return 0;
}

// ---- Services -----------------------------------------------------------
namespace {

// count is the number of requests begun and not yet ended; watchers tells endRequest whether
// anyone needs a notification at all.
struct PendingState {
    std::mutex mutex;
    std::condition_variable changed;
    std::atomic<unsigned> count{0};
    std::atomic<int> watchers{0};  // threads waiting for no pending request
};

PendingState& pendingState() {
    static PendingState s;
    return s;
}

}  // namespace

void beginRequest() {
    ++pendingState().count;
}

// The compare-exchange loop lowers the count but never below zero; an extra end on a zero count
// changes nothing. now keeps the value from before the decrease, so now <= 1 means the count is
// zero afterwards. For example, from 1 it goes to 0 and the watchers are woken.
void endRequest() {
    PendingState& s = pendingState();
    unsigned now = s.count.load();
    while (now > 0 && !s.count.compare_exchange_weak(now, now - 1)) {
    }
    if (now <= 1 && s.watchers.load() > 0) {
        // Somebody waits for no pending request: wake them up.
        { std::lock_guard<std::mutex> lock(s.mutex); }
        s.changed.notify_all();
    }
}

unsigned pendingRequests() {
    return pendingState().count;
}

bool waitNoPendingRequests(double seconds) {
    PendingState& s = pendingState();
    std::unique_lock<std::mutex> lock(s.mutex);
    // The watcher is counted under the mutex before the count is tested, so an endRequest that
    // brings the count to zero afterwards sees it and notifies.
    ++s.watchers;
    bool none = waitFor(s.changed, lock, seconds, [&s] { return s.count == 0; });
    --s.watchers;
    return none;
}

// The counts of one service. The table keeps every slot for the life of the
// program, so that an execution holds its slot's address; the counts
// themselves are atomic, so that an execution takes the table's mutex only
// once, to find its slot.
struct ServiceExecution::Slot {
    // Number of ServiceExecution objects now alive for the method.
    std::atomic<unsigned> running{0};
    // Threads now inside ServiceExecution::lock, waiting for the module lock.
    std::atomic<unsigned> waiting{0};
    // Raised by cleanPendingRequests; a waiter that sees it change gives up.
    std::atomic<unsigned long> cleanings{0};
    // Raised by finished(), so only executions that reached it are counted.
    std::atomic<unsigned long> executions{0};
    std::atomic<bool> blocked{false};
};

namespace {

// services is replaced as a whole by registerServices; slots are keyed by method name, made on
// first use and never removed.
struct ServiceTable {
    std::mutex mutex;
    std::vector<ServiceDescription> services;
    std::map<std::string, ServiceExecution::Slot> slots;
};

ServiceTable& serviceTable() {
    static ServiceTable t;
    return t;
}

// The slot of a method; the caller holds the table's mutex. std::map keeps
// the address of an element for its whole life.
ServiceExecution::Slot& slotOf(ServiceTable& t, const std::string& method) {
    // operator[] makes a zeroed slot when the method has none yet.
    return t.slots[method];
}

bool matches(const ServiceDescription& d, const std::string& service) {
    // A service is found by its display name, by its method, or by the identifier form of the
    // given text. For example, "Read data" becomes "Read_data" and matches that method.
    return service == d.name || service == d.method || identifierOf(service) == d.method;
}

bool everyService(const std::string& service) {
    return service.empty() || service == "*";
}

}  // namespace

// The description list is replaced, but the slots are kept, so counts and blocks carry over to
// methods with the same name.
void registerServices(const ServiceDescription* services, size_t count) {
    ServiceTable& t = serviceTable();
    std::lock_guard<std::mutex> lock(t.mutex);
    t.services.assign(services, services + count);
}

// Returns the first match, or 0. The pointer refers to the table's own copy, which
// registerServices replaces.
const ServiceDescription* findService(const std::string& nameOrMethod) {
    ServiceTable& t = serviceTable();
    std::lock_guard<std::mutex> lock(t.mutex);
    for (size_t i = 0; i < t.services.size(); ++i) {
        if (matches(t.services[i], nameOrMethod))
            return &t.services[i];
    }
    return 0;
}

// Only regular services are blocked or unblocked; every one that matches is changed. Returns -1
// when a named service matches none. "*" or an empty name with nothing registered still returns 0.
int blockRequests(const std::string& service, bool block) {
    ServiceTable& t = serviceTable();
    std::lock_guard<std::mutex> lock(t.mutex);
    int found = 0;
    for (size_t i = 0; i < t.services.size(); ++i) {
        const ServiceDescription& d = t.services[i];
        if (d.kind != kRegularService || !(everyService(service) || matches(d, service)))
            continue;
        slotOf(t, d.method).blocked = block;
        ++found;
    }
    if (found == 0 && !everyService(service))
        return -1;
    return 0;
}

bool requestsBlocked(const std::string& method) {
    ServiceTable& t = serviceTable();
    std::lock_guard<std::mutex> lock(t.mutex);
    // find keeps this lookup from making a slot. A method with no slot is not blocked. Unlike the
    // other calls, this one matches the method name only.
    std::map<std::string, ServiceExecution::Slot>::const_iterator it = t.slots.find(method);
    return it != t.slots.end() && it->second.blocked;
}

// Unlike blocking, this covers services of every kind. It adds up the threads now waiting for the
// module lock in each matching service and raises their cleanings count. It returns that sum, or
// -1 when a named service matches none.
int cleanPendingRequests(const std::string& service) {
    int cleaned = 0;
    bool known = everyService(service);
    {
        ServiceTable& t = serviceTable();
        std::lock_guard<std::mutex> lock(t.mutex);
        for (size_t i = 0; i < t.services.size(); ++i) {
            const ServiceDescription& d = t.services[i];
            if (!(everyService(service) || matches(d, service)))
                continue;
            known = true;
            ServiceExecution::Slot& slot = slotOf(t, d.method);
            cleaned += static_cast<int>(slot.waiting.load());
            ++slot.cleanings;
        }
    }
    if (!known)
        return -1;
    // This runs after the table's mutex is released. It wakes every waiter of the module lock, so
    // that the waiters of the cleaned services see the changed count and give up.
    moduleLock().cancelWaiting();
    return cleaned;
}

// findService takes and releases the mutex, and then it is taken again here; slotOf makes the slot
// when the method has never run. The priority comes from priorities() by the service's group and
// position.
int serviceState(const std::string& service, ServiceState& state) {
    const ServiceDescription* d = findService(service);
    if (d == 0)
        return -1;
    ServiceTable& t = serviceTable();
    std::lock_guard<std::mutex> lock(t.mutex);
    const ServiceExecution::Slot& slot = slotOf(t, d->method);
    state.running = slot.running;
    state.blocked = slot.blocked;
    state.priority = priorities().service(d->group, d->position);
    state.timeMinimum = d->timeMinimum;
    state.timeMaximum = d->timeMaximum;
    state.executions = slot.executions;
    return 0;
}

// The slot's address is kept for the object's life; this is valid because slots are never erased
// and std::map does not move its elements. running counts this execution until the destructor.
ServiceExecution::ServiceExecution(const std::string& method) {
    ServiceTable& t = serviceTable();
    {
        std::lock_guard<std::mutex> lock(t.mutex);
        slot_ = &slotOf(t, method);
    }
    ++slot_->running;
}

ServiceExecution::~ServiceExecution() {
    --slot_->running;
}

bool ServiceExecution::blocked() const {
    return slot_->blocked;
}

// The cleanings count is read before the thread counts itself as waiting. A cleaning that happens
// at any later point changes the count, and the wait then ends with false. For example, if seen is
// 4 and a cleaning raises it to 5, giveUp becomes true. The caller's own giveUp is also asked.
bool ServiceExecution::lock(const std::function<bool()>& giveUp) {
    Slot* slot = slot_;
    const unsigned long seen = slot->cleanings;
    ++slot->waiting;
    bool taken = moduleLock().lockUnless(
        [slot, seen, &giveUp] { return slot->cleanings != seen || (giveUp && giveUp()); });
    --slot->waiting;
    return taken;
}

void ServiceExecution::finished() {
    ++slot_->executions;
}

// One context per thread: what one service or monitor sets here is not seen by other threads.
SectionContext& currentContext() {
    static thread_local SectionContext context;
    return context;
}

void terminateService() {
    currentContext().terminated = true;
}

std::string eventOrigin() {
    return currentContext().eventOrigin;
}

long eventCode() {
    return currentContext().eventCode;
}

// ---- Monitor threads ----------------------------------------------------
namespace {
// Set once any monitor was detached because it did not end within its join time; it is never
// cleared.
std::atomic<bool> leftRunning(false);
}

// The thread and the MonitorThread share this through a shared_ptr, so it lasts as long as either
// one needs it.
struct MonitorThread::State {
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    std::string name;
};

// A std::thread that is still joinable when destroyed would end the program, so a running thread
// is detached and an ended one is joined.
MonitorThread::~MonitorThread() {
    if (thread_.joinable()) {
        if (running())
            thread_.detach();
        else
            thread_.join();
    }
}

// Returns false when there is no routine, when this object already has a thread, or when the
// system cannot start one. The thread applies its priority, names its section, runs the routine,
// logs any exception it throws, and then marks itself done.
bool MonitorThread::start(const std::string& name, unsigned group, unsigned position,
                          void (*routine)()) {
    if (routine == 0 || thread_.joinable())
        return false;
    std::shared_ptr<State> state = std::make_shared<State>();
    state->name = name;
    int priority = priorities().service(group, position);
    try {
        thread_ = std::thread([state, routine, priority]() {
            setCurrentPriority(priority);
            // A negative priority leaves the thread at the system default without trying; a
            // refused priority is only logged, and the routine still runs.
            if (priority >= 0 && !applyThreadPriority(priority))
                userLog("monitor " + state->name + " runs at the default priority: the system " +
                        "refused its priority " + std::to_string(priority));
            currentContext().section = state->name;
            try {
                routine();
            } catch (const std::exception& e) {
                userLog("monitor " + state->name + " ended by an exception: " + e.what());
            } catch (...) {
                userLog("monitor " + state->name + " ended by an exception");
            }
            {
                std::lock_guard<std::mutex> lock(state->mutex);
                state->done = true;
            }
            state->ended.notify_all();
        });
    } catch (const std::system_error& e) {
        userLog("monitor " + name + " could not be started: " + e.what());
        return false;
    }
    // state_ is set only after the thread has started, so running() is false for an object whose
    // start failed.
    state_ = state;
    return true;
}

// Returns true when there is nothing to join or the thread ended in time; a negative time waits
// without limit. On timeout, the thread is detached and counted in monitorsLeftRunning, and the
// call returns false.
bool MonitorThread::join(double seconds) {
    if (!state_ || !thread_.joinable())
        return true;
    bool done;
    {
        std::unique_lock<std::mutex> lock(state_->mutex);
        State* s = state_.get();
        done = waitFor(state_->ended, lock, seconds, [s] { return s->done; });
    }
    if (!done) {
        userLog("monitor " + state_->name + " did not end; it is left running");
        leftRunning = true;
        thread_.detach();
        return false;
    }
    thread_.join();
    return true;
}

bool MonitorThread::running() const {
    if (!state_)
        return false;
    std::lock_guard<std::mutex> lock(state_->mutex);
    return !state_->done;
}

bool monitorsLeftRunning() {
    return leftRunning;
}

// ---- Local channels -----------------------------------------------------
namespace {

// Channel numbers are 0 to 63, the indexes of the table.
const int kMaxChannels = 64;
const long kMaxMessage = 8192 - 12;  // payload; 12 bytes carry the send time

// An open channel. Senders and receivers hold it while they use its
// descriptor, so that a deactivation in another thread never closes the
// descriptor under them (the system could give its number to the next
// queue opened): the last holder closes it. A deactivated channel ends the
// waits of its holders.
struct Channel {
    // -1 means no open descriptor; the destructor closes only a real one.
    mqd_t queue = static_cast<mqd_t>(-1);
    std::string path;
    // Set by deactivation; the send and receive loops check it before each slice and return -1.
    std::atomic<bool> closed{false};
    ~Channel() {
        if (queue != static_cast<mqd_t>(-1) && ::mq_close(queue) != 0)
            userLog("local channel " + path + " could not be closed: " + std::strerror(errno));
    }
};

struct ChannelTable {
    std::mutex mutex;
    std::shared_ptr<Channel> channels[kMaxChannels];
};

ChannelTable& channelTable() {
    static ChannelTable t;
    return t;
}

// The POSIX form of a queue name is a leading '/' and no other slash. The name is checked for
// length and then cleaned. For example, "cam 1" gives "/orven_cam_1". It fails for an empty name
// or one over 200 characters.
bool channelName(const std::string& name, std::string& path) {
    if (name.empty() || name.size() > 200)
        return false;
    path = "/orven_";
    for (size_t i = 0; i < name.size(); ++i) {
        char c = name[i];
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                  c == '_' || c == '-' || c == '.';
        path += ok ? c : '_';
    }
    return true;
}

// The returned copy keeps the channel, and so its descriptor, alive while the caller uses it, even
// after deactivation.
std::shared_ptr<Channel> channelOf(int id) {
    ChannelTable& t = channelTable();
    std::lock_guard<std::mutex> lock(t.mutex);
    if (id < 0 || id >= kMaxChannels)
        return std::shared_ptr<Channel>();
    return t.channels[id];
}

// mq_timedsend and mq_timedreceive take an absolute deadline on CLOCK_REALTIME; currentTime is
// used only if that clock cannot be read. For example, now at 10.9 s plus 250 ms gives a
// nanosecond field of 1,150,000,000, which carries to 11.15 s. One carry suffices because both
// parts are below a second.
struct timespec deadlineAfter(long ms) {
    struct timespec ts;
    if (::clock_gettime(CLOCK_REALTIME, &ts) != 0) {
        Time now = currentTime();
        ts.tv_sec = static_cast<time_t>(now.seconds);
        ts.tv_nsec = now.microseconds * 1000L;
    }
    ts.tv_sec += ms / 1000;
    ts.tv_nsec += (ms % 1000) * 1000000L;
    if (ts.tv_nsec >= 1000000000L) {
        ts.tv_nsec -= 1000000000L;
        ts.tv_sec += 1;
    }
    return ts;
}

}  // namespace

// Results: -1 bad number or name, -2 already active, -3 the queue could not be opened, 0 active.
// The table's mutex is held across mq_open, so two activations of the same number cannot both
// succeed.
int activateLocalChannel(int id, const std::string& name, bool create) {
    std::string path;
    if (id < 0 || id >= kMaxChannels || !channelName(name, path)) {
        userLogLimited("channel:" + std::to_string(id),
                       "local channel " + std::to_string(id) + " (" + name.substr(0, 64) +
                           ") not activated: the number must be 0 to 63 and the name 1 to 200 "
                           "characters");
        return -1;
    }
    ChannelTable& t = channelTable();
    std::lock_guard<std::mutex> lock(t.mutex);
    if (t.channels[id]) {
        userLogLimited("channel:" + std::to_string(id), "local channel " + std::to_string(id) +
                                                            " not activated again: it is active");
        return -2;
    }
    struct mq_attr attr;
    std::memset(&attr, 0, sizeof attr);
    // Up to 10 messages of 8192 bytes each (the payload plus 12). These attributes apply only when
    // the queue is created; an existing queue keeps its own.
    attr.mq_maxmsg = 10;
    attr.mq_msgsize = kMaxMessage + 12;
    mqd_t q = create ? ::mq_open(path.c_str(), O_RDWR | O_CREAT, 0600, &attr)
                     : ::mq_open(path.c_str(), O_RDWR);
    if (q == static_cast<mqd_t>(-1)) {
        userLog("local channel " + name + " could not be opened: " + std::strerror(errno));
        return -3;
    }
    std::shared_ptr<Channel> channel = std::make_shared<Channel>();
    channel->queue = q;
    channel->path = path;
    t.channels[id] = channel;
    return 0;
}

namespace {

// Takes channel id out of the table; empty when it is not active.
std::shared_ptr<Channel> takeChannel(int id) {
    // swap leaves the table's slot empty, so later lookups of the number fail at once.
    std::shared_ptr<Channel> channel;
    ChannelTable& t = channelTable();
    std::lock_guard<std::mutex> lock(t.mutex);
    if (id >= 0 && id < kMaxChannels)
        channel.swap(t.channels[id]);
    return channel;
}

}  // namespace

// Returns -1 when the number is not active. Marking the channel closed makes senders and receivers
// in other threads return -1 at their next slice. With remove, the queue's name is unlinked;
// ENOENT is ignored because the name is already gone.
int deactivateLocalChannel(int id, bool remove) {
    std::shared_ptr<Channel> channel = takeChannel(id);
    if (!channel) {
        // The atom has no result: a mistake of the module's code is said here.
        userLogLimited("channel:" + std::to_string(id), "local channel " + std::to_string(id) +
                                                            " not deactivated: it is not active");
        return -1;
    }
    channel->closed = true;
    if (remove && ::mq_unlink(channel->path.c_str()) != 0 && errno != ENOENT)
        userLog("local channel " + channel->path +
                " could not be removed: " + std::strerror(errno));
    return 0;  // the descriptor is closed by its last holder
}

namespace {
// A timeout in whole milliseconds (<= 0: none), at most a day.
long timeoutMilliseconds(double seconds) {
    // The negated test sends zero, negative values and NaN to 0, which the callers treat as no
    // limit.
    if (!(seconds > 0.0))
        return 0;
    if (seconds > 86400.0)
        seconds = 86400.0;
    // Rounds up to whole milliseconds, with a minimum of 1. For example, 0.0015 s gives 1.5 +
    // 0.999 = 2.499, which becomes 2 ms.
    long ms = static_cast<long>(seconds * 1000.0 + 0.999);
    return ms > 0 ? ms : 1;
}
}  // namespace

// Results: 0 sent, -1 channel not active or deactivated, -2 payload over 8180 bytes, -3 system
// error, -4 timeout or a shutdown began. A length of 0 or less sends all of data; otherwise at
// most length bytes are sent.
int sendLocalMessage(int id, const std::string& data, long length, unsigned priority,
                     double timeout) {
    long timeoutMs = timeoutMilliseconds(timeout);
    std::shared_ptr<Channel> channel = channelOf(id);
    if (!channel)
        return -1;
    const mqd_t q = channel->queue;
    size_t n = length <= 0
                   ? data.size()
                   : (static_cast<size_t>(length) < data.size() ? static_cast<size_t>(length)
                                                                : data.size());
    if (n > static_cast<size_t>(kMaxMessage))
        return -2;
    // POSIX guarantees message priorities 0 to 31, so higher values are lowered to 31.
    if (priority > 31)
        priority = 31;
    bool ending = shutdownRequested();
    Time now = currentTime();
    std::string buf(12 + n, '\0');
    long long secs = now.seconds;
    int usecs = static_cast<int>(now.microseconds);
    // Layout: 8 bytes of seconds, then 4 bytes of microseconds, in the machine's own byte order,
    // then the payload; receiveLocalMessage reads it back the same way.
    std::memcpy(&buf[0], &secs, 8);
    std::memcpy(&buf[8], &usecs, 4);
    if (n > 0)
        std::memcpy(&buf[12], data.data(), n);
    ModuleLockRelease release;
    for (;;) {
        // Wait in slices so that a shutdown of the module ends the wait.
        long slice = timeoutMs > 0 && timeoutMs < 200 ? timeoutMs : 200;
        struct timespec ts = deadlineAfter(slice);
        if (channel->closed)
            return -1;
        if (::mq_timedsend(q, buf.data(), buf.size(), priority, &ts) == 0)
            return 0;
        // An interrupted call is simply tried again, and the interrupted slice is not charged to
        // the timeout.
        if (errno != ETIMEDOUT && errno != EINTR)
            return -3;
        if (errno == ETIMEDOUT && timeoutMs > 0) {
            timeoutMs -= slice;
            if (timeoutMs <= 0)
                return -4;
        }
        // As with the critical zones, only a shutdown requested after the call began ends the
        // wait.
        if (!ending && shutdownRequested())
            return -4;
    }
}

// Results: 0 received, -1 channel not active or deactivated, -3 system error, -4 timeout, 1 a
// shutdown began while waiting. A negative maxLength takes the whole payload; otherwise the
// payload is cut to maxLength bytes.
int receiveLocalMessage(int id, long maxLength, double timeout, std::string& data, Time& when,
                        unsigned& priority) {
    long timeoutMs = timeoutMilliseconds(timeout);
    std::shared_ptr<Channel> channel = channelOf(id);
    if (!channel)
        return -1;
    const mqd_t q = channel->queue;
    struct mq_attr attr;
    if (::mq_getattr(q, &attr) != 0)
        return -3;
    // mq_timedreceive fails when the buffer is smaller than the queue's message size, so the
    // buffer is sized from the queue's own attributes.
    std::vector<char> buf(static_cast<size_t>(attr.mq_msgsize) + 1);
    bool ending = shutdownRequested();
    ModuleLockRelease release;
    for (;;) {
        long slice = timeoutMs > 0 && timeoutMs < 200 ? timeoutMs : 200;
        struct timespec ts = deadlineAfter(slice);
        if (channel->closed)
            return -1;
        unsigned prio = 0;
        ssize_t got = ::mq_timedreceive(q, buf.data(), buf.size(), &prio, &ts);
        if (got >= 12) {
            long long secs = 0;
            int usecs = 0;
            std::memcpy(&secs, buf.data(), 8);
            std::memcpy(&usecs, buf.data() + 8, 4);
            size_t n = static_cast<size_t>(got) - 12;
            if (maxLength >= 0 && n > static_cast<size_t>(maxLength))
                n = static_cast<size_t>(maxLength);
            data.assign(buf.data() + 12, n);
            when.seconds = secs;
            when.microseconds = usecs;
            priority = prio;
            return 0;
        }
        // A message of 0 to 11 bytes has no send time, so it is dropped, and the wait goes on with
        // a new slice.
        if (got >= 0)
            continue;  // not one of ours: skip it
        if (errno != ETIMEDOUT && errno != EINTR)
            return -3;
        if (errno == ETIMEDOUT && timeoutMs > 0) {
            timeoutMs -= slice;
            if (timeoutMs <= 0)
                return -4;
        }
        if (!ending && shutdownRequested())
            return 1;
    }
}

// Every channel is taken out of the table and marked closed; no queue name is unlinked. Each
// descriptor is closed when its last holder lets go.
void deactivateAllLocalChannels() {
    for (int i = 0; i < kMaxChannels; ++i) {
        std::shared_ptr<Channel> channel = takeChannel(i);
        if (channel)
            channel->closed = true;
    }
}

}  // namespace ORVEN
