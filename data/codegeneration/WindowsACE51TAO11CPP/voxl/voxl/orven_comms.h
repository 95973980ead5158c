// VOXL run-time support of ORVEN modules: communications platform.
// The ORB and the naming service, the module's servant base, the modules it
// depends on, requests (static, dynamic and asynchronous) with timing and
// recovery, beta events and notifications, module and application
// information, timeouts and disconnection checks. Times are in seconds.
// Needs the client header of orven.idl (orvenC.h, written by tao_idl).
#ifndef ORVEN_VOXL_COMMS_H_INCLUDED
#define ORVEN_VOXL_COMMS_H_INCLUDED

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "orvenC.h"
#include "orven_exec.h"
#include "orven_ft.h"
#include "orven_rt.h"

namespace ORVEN {

// Module code names the types and helpers of the ORB as ORVEN::X (the
// verification of a module writes "ORVEN::" for "CORBA::"): every name of
// the CORBA namespace is reachable through ORVEN as well. Names the run time
// declares itself come first; is_nil is brought in with its overloads.
using namespace ::CORBA;
using ::CORBA::is_nil;

// Status of a request, as the request atoms give it.
enum RequestStatus {
    kRequestDone = 0,       // answered within the expected time
    kRequestLate = 1,       // answered later than the expected maximum
    kRequestFailed = -1,    // communication failure
    kRequestTimedOut = -2,  // no answer within the timeout
    kRequestNoModule = -3,  // the module is not bound in the naming service
    kRequestRefused = -4,   // the service refused the call (handler, monitor)
    kRequestBlocked = -5,   // the service's requests are blocked or were cleaned
    kRequestBadCall = -6    // unknown operation, bad arguments or handle
};

// A handler service of the module: called with the producer's name.
typedef std::function<void(const char* origin, EnteringInfo& info)> HandlerFunction;

// Base of every module's servant: the operations of ORVEN::OxaModule.
class ModuleServant : public virtual POA_ORVEN::OxaModule {
  public:
    ModuleServant(const char* name, const char* identifier);
    virtual ~ModuleServant();

    ::CORBA::Boolean orven_subscribe(const char* subscriber, ::CORBA::Long eventcode,
                                     ::ORVEN::BetaEventHandler_ptr handler,
                                     const ::ORVEN::SubscriptionToken& token);
    void orven_unsubscribe(const char* subscriber, ::CORBA::Long eventcode,
                           const ::ORVEN::SubscriptionToken& token);
    void orven_deliver(const char* origin, ::CORBA::Long eventcode,
                       const ::ORVEN::EnteringInfo& info, const ::ORVEN::SubscriptionToken& token);
    char* orven_name();
    ::ORVEN::ModuleInfo* orven_info();
};

// ---- Modules depended on -------------------------------------------------
// A module this module depends on, known by the identifier it is bound
// under in the naming service. Its object is resolved when it is first
// needed and again after a communication failure; each loss and each
// recovery is written to the user log once.
class DependencyBase {
  public:
    explicit DependencyBase(const char* identifier);
    virtual ~DependencyBase();
    DependencyBase(const DependencyBase&) = delete;
    DependencyBase& operator=(const DependencyBase&) = delete;

    const std::string& identifier() const { return identifier_; }
    // The module's name for the log ("Robot Arm"); the identifier until the
    // program tells it.
    std::string name() const;
    void setName(const std::string& name);

    // The module's object, resolved now when it is not known; tries until
    // the deadline (steadySeconds()) while the name is not bound. Nil when
    // it could not be had (the reason is in the user log, once).
    ::CORBA::Object_ptr acquire(double deadline);
    // Forgets the object after a failure of a call on it (only when it is
    // still the object known, so that a newer one is kept).
    void invalidate(::CORBA::Object_ptr stale);
    // A call failed for a reason of the module's reachability.
    void lost(const std::string& why);
    // A call on the module succeeded: a loss reported before is over.
    void reached();
    // True when the module answers (its object is resolved and exists).
    bool reachable();

  private:
    std::string faultKey() const;
    std::string identifier_;
    mutable std::mutex mutex_;
    std::string name_;
    ::CORBA::Object_var object_;
};

template <class T>
class Dependency : public DependencyBase {
  public:
    typedef typename T::_ptr_type Ptr;
    typedef typename T::_var_type Var;

    explicit Dependency(const char* identifier) : DependencyBase(identifier) {}

    // The typed object, resolved when needed (nil when not available).
    Var target(double deadline) {
        ::CORBA::Object_var object = acquire(deadline);
        return T::_unchecked_narrow(object.in());
    }

    // For code that calls the module directly (dependency->operation(...)):
    // the object is resolved when needed; a module that cannot be had raises
    // CORBA::TRANSIENT.
    struct Holder {
        Var object;
        Ptr operator->() {
            if (::CORBA::is_nil(object))
                throw ::CORBA::TRANSIENT(0, ::CORBA::COMPLETED_NO);
            return object.in();
        }
    };
    Holder operator->() { return Holder{target(steadySeconds())}; }
    Var in() { return target(steadySeconds()); }
};

// ---- The run time of one module program ---------------------------------
class Runtime {
  public:
    // Initialises the ORB (which takes its -ORB options) and reads the
    // options of the run time: the priority string (an argument such as
    // M14:19,G0S0:15 or -ORVENpriorities TEXT), -ORVENuserlog FILE and
    // -ORVENwait SECONDS (how long a request without a timeout of its own
    // keeps trying to reach a module that is not there, 3 by default).
    // -ORVENsslCA FILE and -ORVENsslKey FILE (with -ORVENsslPassword FILE
    // for a key that has one) put the program on omniORB's SSL transport
    // with mutual authentication: it serves only connections over SSL from
    // peers whose certificate one of the authorities in the first file
    // signed, and shows the certificate and key of the second file (PEM)
    // to its peers. Plain IIOP is the default.
    // Bad values of these options are refused: started() is then false.
    // Prepares the shutdown on SIGINT, SIGTERM and SIGHUP.
    Runtime(int& argc, char** argv, const char* name, const char* identifier, unsigned groups,
            unsigned maxServicesPerGroup);
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    static Runtime* instance();
    bool started() const { return started_; }
    ::CORBA::ORB_ptr orb() const;

    // A module depended on: its name, for the log and for dynamic requests.
    void registerDependency(const char* name, DependencyBase& dependency);
    // The dependency object of a module (by name or identifier), made when
    // the module is not a declared dependency; null when no more can be
    // made.
    DependencyBase* dependency(const std::string& module);

    // Activates the servant and binds it in the naming service under the
    // module identifier (kind "OXA"); the binding is retried until it
    // succeeds and kept up while the module runs. The run time takes over
    // the caller's reference to the servant whatever happens: a servant
    // that cannot be activated is released at once.
    [[nodiscard]] bool activate(ModuleServant* servant);
    ::CORBA::Object_var selfReference();
    bool bound() const;

    // A handler of the event "ORVEN::<producer>::<event>" (codeText) with
    // the given code: events of the module itself are dispatched locally,
    // others are subscribed with their producer after the startup logic.
    void registerHandler(const char* codeText, ::CORBA::Long code, unsigned group,
                         unsigned position, const char* handlerName, HandlerFunction handler);

    // Runs the startup logic (checked against its designed time
    // restriction), then opens the module to requests from other modules
    // and starts the subscriptions of the handlers. False when the startup
    // logic failed (what it threw is in the user log): the module must not
    // serve then, and its exit code is 1.
    [[nodiscard]] bool runStartup(const std::function<void()>& startup);
    // Runs a code section, reporting what it throws; false when it threw.
    bool runSection(const std::function<void()>& section);
    bool startupDone() const;
    // Waits at most the time for the end of the startup logic; false when
    // it has not ended by then or the module is ending.
    bool waitForStartup(double seconds);
    // Blocks until shutdown is requested.
    void serveUntilShutdown();
    // Something the module cannot do without failed: says so in the user
    // log, ends the module and makes its exit code 1.
    void abandon(const std::string& why);
    // Refuses new requests and waits for the pending ones.
    void finishPendingRequests(double seconds = 10.0);
    // Unbinds, deactivates, destroys the ORB; the program's exit code.
    int finish();

    // How long a request without a timeout of its own keeps trying.
    double requestWait() const;
    bool closing() const;

    struct Impl;  // the ORB, POA, naming context and state of the program

  private:
    bool sslOptionsUsable(const std::vector<std::string>& endpoints, bool serverRule);
    Impl* impl_;
    bool started_;
};

// ---- Requests -----------------------------------------------------------
// One request of a service: builds the entering information, reaches the
// target module (resolving it again after a communication failure, within
// the request's timeout) and measures the round trip against the time the
// caller expects.
class ServiceRequest {
  public:
    // minimum, maximum: the time the caller expects (seconds, negative:
    // none); timeout: how long the request may take at most (seconds,
    // <= 0: the module's communication timeout, else no limit on the call
    // and -ORVENwait for reaching the module).
    ServiceRequest(const char* service, const char* module, double minimum, double maximum,
                   double timeout = -1.0);
    ~ServiceRequest();
    ServiceRequest(const ServiceRequest&) = delete;
    ServiceRequest& operator=(const ServiceRequest&) = delete;

    const EnteringInfo& info() const { return info_; }

    // Calls call(target) on a module depended on; the status.
    template <class T, class Call>
    int call(Dependency<T>& module, Call call) {
        return callModule(module, [&call](::CORBA::Object_ptr object) {
            typename T::_var_type target = T::_unchecked_narrow(object);
            call(target.in());
        });
    }
    int callModule(DependencyBase& module, const std::function<void(::CORBA::Object_ptr)>& call);

    // Calls call(object) on an object known for good (the module's own).
    template <class Var, class Call>
    int call(Var& object, Call call) {
        if (::CORBA::is_nil(object))
            return noObject();
        try {
            beginAttempt();
            call(object.in());
            endAttempt();
            return done();
        } catch (const ::CORBA::Exception& e) {
            endAttempt();
            return failed(e);
        }
    }

    // After the reply: 0 in time, 1 later than the maximum (reported).
    int done();
    // After an exception: the status, reported in the user log.
    int failed(const ::CORBA::Exception& e);
    // The target module could not be had: -3.
    int noObject();

  private:
    void beginAttempt();
    void endAttempt();
    // Whether to try again after e: the object is forgotten when the failure
    // says the module may be gone; true when the call did not reach the
    // module and there is time left.
    bool again(DependencyBase& module, ::CORBA::Object_ptr object,
               const ::CORBA::SystemException& e);

    EnteringInfo info_;
    std::string service_;
    std::string module_;
    double minimum_;
    double maximum_;
    double timeout_;
    double start_;
    double deadline_;
    bool timed_;
};

// ---- Dynamic and asynchronous requests ---------------------------------
// The arguments of a request made through the dynamic invocation interface,
// in the order of the service's parameters (its input data, then its output
// data). A C++ value is sent as the IDL type of its kind: bool -> boolean,
// char -> char, short -> short, int and long -> long (32 bits), long long
// -> long long, unsigned types likewise, float, double, and text (const
// char*, std::string) -> string.
class DynamicArguments {
  public:
    DynamicArguments();
    ~DynamicArguments();
    DynamicArguments(const DynamicArguments&) = delete;
    DynamicArguments& operator=(const DynamicArguments&) = delete;

    void in(bool v);
    void in(char v);
    void in(short v);
    void in(unsigned short v);
    void in(int v);
    void in(unsigned int v);
    void in(long v);
    void in(unsigned long v);
    void in(long long v);
    void in(unsigned long long v);
    void in(float v);
    void in(double v);
    void in(const char* v);
    void in(const std::string& v);

    // An output: its variable is written after the reply.
    void out(bool& v);
    void out(char& v);
    void out(short& v);
    void out(unsigned short& v);
    void out(int& v);
    void out(unsigned int& v);
    void out(long& v);
    void out(unsigned long& v);
    void out(long long& v);
    void out(unsigned long long& v);
    void out(float& v);
    void out(double& v);
    void out(std::string& v);

    struct Argument;
    std::vector<Argument*>& arguments() { return arguments_; }

  private:
    std::vector<Argument*> arguments_;
};

// Requests service (its name in the design) of module (its name, or
// "This module") through the dynamic invocation interface and waits for
// the reply; the status of the request.
int dynamicRequest(const std::string& module, const std::string& service,
                   DynamicArguments& arguments, double minimum, double maximum,
                   double timeout = -1.0);

// Sends the same request without waiting: a handle (1 or more) for
// waitReply, or a negative status when it could not be sent. At most 256
// requests of a module are waited for at a time (-6 beyond).
int sendAsynchronous(const std::string& module, const std::string& service,
                     DynamicArguments& arguments, double minimum, double maximum,
                     double timeout = -1.0);

// Waits for the reply of an asynchronous request (at most timeout seconds;
// <= 0: the request's own timeout, else until the reply comes) and writes
// its outputs into the out() variables of outputs, in order. The status of
// the request; -2 when the reply did not come in time (the request keeps
// running and can be waited for again), -6 for an unknown handle.
int waitReply(int handle, double timeout, DynamicArguments& outputs);

// ---- Services and code sections ----------------------------------------
// Whether the calling thread runs code of this module: a code section, a
// service, a handler or a monitor. The module's calls of its own services
// (made through its own object, which the ORB serves in the calling thread)
// are known this way, never from what a caller writes into the entering
// information.
bool runningModuleCode();

// The scope of one execution of a service: counts it as pending, refuses it
// when the module is ending or its requests are blocked, waits for the end
// of the startup logic (except for the module's own calls: see
// runningModuleCode; at most 32 calls wait, more are refused), takes the
// module's lock when the service is not reentrant, sets the thread's
// context and priority, and checks every execution (every round of a
// permanent service) against the designed time restriction and the one the
// caller expects. Throws CORBA::TRANSIENT when the request is refused.
class ServiceScope {
  public:
    ServiceScope(const char* service, const EnteringInfo& info, unsigned group, unsigned position,
                 bool serialize, double designedMinimum = -1.0, double designedMaximum = -1.0,
                 int kind = kRegularService);
    ~ServiceScope();
    ServiceScope(const ServiceScope&) = delete;
    ServiceScope& operator=(const ServiceScope&) = delete;

    // Loop condition of a permanent service: true for each new round until
    // shutdown or terminate(); the lock is released between rounds.
    bool repeat();
    void terminate();

  private:
    void endExecution();
    std::string what() const;
    std::string service_;
    std::string caller_;
    ServiceExecution execution_;
    double callerMinimum_;
    double callerMaximum_;
    double designedMinimum_;
    double designedMaximum_;
    int kind_;
    bool serialize_;
    bool locked_;
    bool first_;
    bool counted_;
    bool running_;  // an execution (or a round of a permanent one) is being timed
    int savedPriority_;
    unsigned lockDepth_;  // how often the thread holds the module's lock inside
    std::string savedSection_;
    bool savedTerminated_;
    std::string savedOrigin_;
    long savedCode_;
    double start_;
};

// The scope of a code section (startup, pre-ending, post-ending logic): it
// runs under the module's lock and is checked against its designed time
// restriction.
class SectionScope {
  public:
    explicit SectionScope(const char* section, double minimum = -1.0, double maximum = -1.0);
    ~SectionScope();
    SectionScope(const SectionScope&) = delete;
    SectionScope& operator=(const SectionScope&) = delete;

  private:
    std::string section_;
    double minimum_;
    double maximum_;
    std::string savedSection_;
    double start_;
};

// Entering information of a monitor service started by the module itself.
EnteringInfo monitorEnteringInfo(const char* service, unsigned group, unsigned position);
// Entering information for a request issued by the calling thread; the
// times in seconds.
EnteringInfo makeEnteringInfo(double minimum, double maximum);

// The CORBA operation of a handler or monitor: it is never called by other
// modules; reports the attempt and throws CORBA::NO_PERMISSION.
void refuseCall(const char* service);

// ---- Signals -------------------------------------------------------------
// Sends a beta event of this module: its own handlers run at once, in the
// calling thread; the subscribed modules get it from a thread of the run
// time, in the order the events were sent (a subscriber that is slow to
// answer never holds up the sender). The number of own handlers run and of
// modules the event is sent to; -1 before the run time started.
int sendBetaEvent(::CORBA::Long code);
// Runs the module's own handlers of a notification; their number, -1
// before start-up.
int sendNotification(::CORBA::Long code);
// Makes the handler service handler (a beta-event handler of this module,
// by name) handle the event code of module producer (name or identifier)
// from now on; the subscription follows. 0; -1 no such handler service.
int setBetaHandler(const std::string& handler, const std::string& producer, ::CORBA::Long code);
// The handler service no longer handles that event. 0; -1 it did not.
int removeBetaHandler(const std::string& handler, const std::string& producer, ::CORBA::Long code);
// Waits until the event code of module producer reaches this module (at
// most timeout seconds, <= 0: until it comes or the module shuts down).
// 0 and the name of the sender in origin; -2 timeout; 1 shutdown.
int waitBetaEvent(const std::string& producer, ::CORBA::Long code, double timeout,
                  std::string& origin);

// ---- Module and application information ---------------------------------
struct ModuleDescription {
    std::string name;
    std::string identifier;
    std::string version;
    long lowestPriority = -1;
    long highestPriority = -1;
    unsigned long pendingRequests = 0;
    std::vector<std::string> handledEvents;
};
// Asks a module (by name, or "This module") for its description. 0; -3 the
// module is not bound; -1 it does not answer.
int requestModuleInfo(const std::string& module, ModuleDescription& description);

struct ApplicationDescription {
    std::vector<std::string> modules;  // names of the modules that answer
    std::string priorities;            // this module's priority string
};
// The modules of the application bound in the naming service (kind "OXA")
// that answer, and this module's priority string. 0; -3 no naming service.
int applicationInfo(ApplicationDescription& description);

// ---- Timing of communications ------------------------------------------
// Module-wide timeout of requests (seconds, 0: none). 0; -1 for a negative
// time.
int setCommunicationTimeout(double seconds);
double communicationTimeout();
// When the calling thread's last request was answered.
Time lastCommunicationTime();

// True when a module depended on can no longer be reached.
bool checkDisconnection();

}  // namespace ORVEN

#endif
