// VOXL communications platform on omniORB.
#include "orven_comms.h"

#include <dlfcn.h>
#include <omniORB4/CORBA.h>
#include <omniORB4/IIOP.h>
#include <omniORB4/omniURI.h>
#include <omnithread.h>
#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <omniORB4/Naming.hh>
#include <sstream>
#include <thread>

#include "orven_events.h"

namespace ORVEN {

namespace {

// Minor code of the TRANSIENT a service raises when its requests are
// blocked or were cleaned: the caller sees status -5 and does not retry.
const ::CORBA::ULong kBlockedMinor = 0x4f560001;  // "OV" 1
// Minor code of the TRANSIENT a module raises when it is ending.
const ::CORBA::ULong kEndingMinor = 0x4f560002;
// Modules that are not declared dependencies but are reached by name.
const size_t kMostOtherModules = 64;
// Cap on asynchronous requests awaiting their reply in the pending table. Once this many are held,
// sendAsynchronous refuses a new one. An entry leaves the table only when waitReply collects it or
// when finish() drops the table.
const size_t kMostAsynchronous = 256;

// _name() may give a null pointer; a generic text is used instead, so the string concatenations in
// the log messages below have something to join.
std::string exceptionName(const ::CORBA::Exception& e) {
    const char* n = e._name();
    return n != 0 ? n : "CORBA exception";
}

// Threads of the run time and of module code are not all omniORB threads;
// the calls that set a thread's timeout need one.
struct OmniThreadGuard {
    // Set only when the constructor made a dummy omni_thread, so that the destructor releases the
    // dummy it made and nothing else.
    bool made = false;
    OmniThreadGuard() {
        if (omni_thread::self() == 0) {
            omni_thread::create_dummy();
            made = true;
        }
    }
    ~OmniThreadGuard() {
        if (made)
            omni_thread::release_dummy();
    }
};

// Sets omniORB's call timeout for the calling thread. A zero or non-positive value gives 0, which
// is how callers here clear a timeout after an attempt. The thread_local guard registers the
// thread with omni_thread on its first call and is destroyed when the thread exits.
void setThreadTimeout(double seconds) {
    static thread_local OmniThreadGuard guard;
    (void)guard;
    ::CORBA::ULong ms = 0;
    if (seconds > 0.0) {
        // Rounded up to whole milliseconds, at least 1 and at most a day. For example, 0.0004 s
        // gives ceil(0.4) = 1 ms, 2.5 s gives 2500 ms, and 100000 s is capped to 86400000 ms. The
        // floor of 1 keeps a tiny positive timeout from turning into 0.
        double m = std::ceil(seconds * 1000.0);
        ms = m > 86400000.0 ? 86400000u : static_cast<::CORBA::ULong>(m < 1.0 ? 1.0 : m);
    }
    omniORB::setClientThreadCallTimeout(ms);
}

// Whether a failure says the module may be gone (its object should be
// resolved again).
bool reachabilityFailure(const ::CORBA::SystemException& e) {
    // A TRANSIENT counts as a reachability failure unless it carries the blocked minor. The ending
    // minor still counts, so a module that is shutting down is resolved again on the next attempt.
    if (::CORBA::TRANSIENT::_downcast(&e) != 0)
        return e.minor() != kBlockedMinor;
    return ::CORBA::COMM_FAILURE::_downcast(&e) != 0 ||
           ::CORBA::OBJECT_NOT_EXIST::_downcast(&e) != 0;
}

// Maps a caught exception to a request status. User exceptions, and system exceptions not listed
// below, fall to kRequestFailed. Retry decisions use reachabilityFailure instead, so this status
// is only what is returned once no retry is made.
int statusOf(const ::CORBA::Exception& e) {
    const ::CORBA::SystemException* s = ::CORBA::SystemException::_downcast(&e);
    if (s == 0)
        return kRequestFailed;
    if (::CORBA::TIMEOUT::_downcast(s) != 0)
        return kRequestTimedOut;
    if (::CORBA::NO_PERMISSION::_downcast(s) != 0)
        return kRequestRefused;
    // Only the blocked minor maps to kRequestBlocked; a TRANSIENT with any other minor, the ending
    // one included, reaches the final kRequestFailed.
    if (::CORBA::TRANSIENT::_downcast(s) != 0 && s->minor() == kBlockedMinor)
        return kRequestBlocked;
    // Calls whose operation or arguments the target does not accept are kept apart from transport
    // failures.
    if (::CORBA::BAD_OPERATION::_downcast(s) != 0 || ::CORBA::BAD_PARAM::_downcast(s) != 0 ||
        ::CORBA::MARSHAL::_downcast(s) != 0)
        return kRequestBadCall;
    return kRequestFailed;
}

// Process-wide state used by free functions that have no Runtime at hand. runtime and impl are
// atomics, so instance() and acquire() read them without the mutex. The mutex guards the two
// dependency containers.
struct Shared {
    std::atomic<Runtime*> runtime{0};
    std::atomic<Runtime::Impl*> impl{0};
    std::mutex mutex;
    // Dependencies by identifier: the generated ones, and others made for
    // dynamic requests and information (owned here).
    std::map<std::string, DependencyBase*> dependencies;
    // Owns the dependencies that dependency() makes for modules found by name. The map keeps raw
    // pointers to them, so both containers are cleared together under the mutex in the Runtime
    // destructor.
    std::vector<std::unique_ptr<DependencyBase>> others;
    // Source of the number in each EnteringInfo. It is pre-incremented, so the first request is
    // numbered 1, and the cast to ULong keeps only its low 32 bits.
    std::atomic<unsigned long> sequence{0};
    // Default communication timeout in microseconds, 0 meaning none, held as an integer atomic;
    // see setCommunicationTimeout.
    std::atomic<long long> timeoutMicroseconds{0};
};

// A function-local static, built on first use from whichever thread comes first, whatever the
// order of static initialisation.
Shared& shared() {
    static Shared s;
    return s;
}

// A dependency with no generated stubs behind it, made for a module reached only by name through
// dynamic requests or module information.
class OtherModule : public DependencyBase {
  public:
    explicit OtherModule(const char* identifier) : DependencyBase(identifier) {}
};

// Names that mean the calling program itself: an empty name, the literal This module with or
// without quotes, its own name, or any name whose identifier is its own. Requests to these go to
// the module's own object rather than to a dependency.
bool isThisModule(const std::string& module) {
    return module.empty() || module == "This module" || module == "\"This module\"" ||
           module == moduleName() || identifierOf(module) == moduleIdentifier();
}

}  // namespace

// ---- Runtime ------------------------------------------------------------

struct Runtime::Impl : public events::Host {
    ::CORBA::ORB_var orb;
    PortableServer::POA_var poa;
    std::mutex namingMutex;
    CosNaming::NamingContext_var naming;
    std::string namingText;  // how the naming service was named, for the log
    ::CORBA::Object_var self;
    PortableServer::ObjectId_var selfId;
    BetaEventHandler_var selfHandler_;
    std::string name;
    std::string identifier;
    // Whether the name resolves to this object, as last seen by bind() or the keeper thread; read
    // by Runtime::bound().
    std::atomic<bool> bound{false};
    // Set by the first successful bind and not cleared anywhere in this file. finish() uses it to
    // give exit code 3 to a program that served an object but was never bound.
    std::atomic<bool> everBound{false};
    // How long a request without its own timeout keeps trying to resolve its target, in seconds: 3
    // unless -ORVENwait gives a value from 0 to 3600.
    double waitSeconds = 3.0;
    // Written under startupMutex and signalled through startupCv, so waitForStartup cannot miss
    // the change between its check and its wait.
    std::atomic<bool> startupDone{false};
    // Once true, new service scopes are refused with the ending minor, and startup waits, retries
    // and the keeper loop stop early.
    std::atomic<bool> closing{false};
    std::mutex startupMutex;
    std::condition_variable startupCv;
    // Valid only when signalThreadStarted is true.
    pthread_t signalThread;
    bool signalThreadStarted = false;
    // Tells the signal watcher to return when it next wakes; the destructor sets it and then sends
    // SIGTERM to wake the watcher.
    std::atomic<bool> finishing{false};
    // Runs keepBinding, started by activate(). It is joined by finish(), or by the destructor if
    // finish() did not run.
    std::thread keeper;
    // 0 on a normal end, 1 after a failed code section or abandon(), 3 when an object was served
    // but never bound. It is returned by finish() and passed to _Exit.
    int exitCode = 0;
    // The SSL transport: files named on the command line (kept for the
    // ORB's whole life, which reads them through pointers).
    std::string sslAuthorities;
    std::string sslKey;
    std::string sslPassword;

    ::ORVEN::BetaEventHandler_ptr selfHandler() override {
        // Returns a new reference, which the caller owns and must release.
        return BetaEventHandler::_duplicate(selfHandler_.in());
    }
    ::CORBA::Object_ptr resolve(const std::string& identifier, std::string& why) override;

    // Returns a duplicate taken under namingMutex, so the caller keeps a usable reference while
    // another thread assigns naming. It is nil until findNaming has succeeded.
    CosNaming::NamingContext_ptr namingContext();
    bool findNaming(std::string& why);
    bool bind(std::string& why);
    void keepBinding();
    std::string endpoints();
};

namespace {

// A one-component CosNaming name of kind OXA. Binding, lookup and unbinding all use this shape,
// and applicationInfo filters the naming listing on the same kind.
CosNaming::Name nameOf(const std::string& identifier) {
    CosNaming::Name n;
    n.length(1);
    n[0].id = ::CORBA::string_dup(identifier.c_str());
    n[0].kind = ::CORBA::string_dup("OXA");
    return n;
}

// Receives SIGINT, SIGTERM and SIGHUP through sigwait, because the constructor blocks them in
// every thread. Each signal asks for shutdown, except SIGINT while the console interrupt is
// disabled. The loop goes on after each signal and returns only once finishing is set.
void* signalWatcher(void* arg) {
    Runtime::Impl* impl = static_cast<Runtime::Impl*>(arg);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGHUP);
    for (;;) {
        int sig = 0;
        // A failed sigwait is simply waited again.
        if (sigwait(&set, &sig) != 0)
            continue;
        // The destructor sends SIGTERM after setting finishing; testing the flag first makes that
        // signal end the thread instead of asking for another shutdown.
        if (impl->finishing)
            return 0;
        // Repeated ignored interrupts go through the limited log so that they do not fill it.
        if (sig == SIGINT && !consoleInterruptEnabled()) {
            userLogLimited("interrupt", "console interrupt ignored (it is disabled)");
            continue;
        }
        std::ostringstream o;
        o << "signal " << sig << " received: shutting down";
        userLog(o.str());
        requestShutdown();
    }
}

// A priority string starts with M and a digit, as in M14:19,G0S0:15. Callers also require a colon,
// so a plain argument such as M1 stays with the module.
bool isPriorityString(const std::string& a) {
    return a.size() > 1 && a[0] == 'M' && a[1] >= '0' && a[1] <= '9';
}

// A number of seconds given on the command line: false for anything but a
// plain non-negative number up to an hour.
bool readSeconds(const std::string& text, double& seconds) {
    // Texts over 32 characters are refused before strtod sees them. For example, 2.5 gives 2.5; 2s
    // fails on its trailing character; -1 and nan fail the non-negative test (NaN compares false);
    // 3601 fails the hour limit; an empty text fails at once.
    if (text.empty() || text.size() > 32)
        return false;
    char* end = 0;
    errno = 0;
    double v = std::strtod(text.c_str(), &end);
    if (errno != 0 || end == text.c_str() || *end != '\0' || !(v >= 0.0) || v > 3600.0)
        return false;
    seconds = v;
    return true;
}

// The naming service as the command line names it (for the log).
std::string namingReference(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i] != 0 ? argv[i] : "";
        std::string value;
        if (a == "-ORBInitRef" && i + 1 < argc && argv[i + 1] != 0)
            value = argv[i + 1];
        else if (a.compare(0, 12, "-ORBInitRef=") == 0)
            value = a.substr(12);
        if (value.compare(0, 12, "NameService=") == 0)
            return value.substr(12);
    }
    // Otherwise the ORBInitRef environment variable is read in the same way. An empty result means
    // the naming service was not named, which changes the wording of the log messages in
    // findNaming.
    const char* env = std::getenv("ORBInitRef");
    if (env != 0 && std::string(env).compare(0, 12, "NameService=") == 0)
        return std::string(env).substr(12);
    return std::string();
}

// Each of these options takes one value; both loops of the constructor rely on that to skip it.
bool isRuntimeOption(const std::string& a) {
    return a == "-ORVENpriorities" || a == "-ORVENuserlog" || a == "-ORVENwait" ||
           a == "-ORVENsslCA" || a == "-ORVENsslKey" || a == "-ORVENsslPassword";
}

bool readable(const std::string& path) {
    std::ifstream in(path.c_str());
    return in.good();
}

const char* kNamingHint =
    "start the program with -ORBInitRef NameService=corbaloc::HOST:PORT/NameService "
    "(for example corbaloc::127.0.0.1:2809/NameService, where omniNames listens)";

}  // namespace

// Reads the command line, starts the signal watcher, builds the ORB and its root POA, and looks
// for the naming service. A bad option or an ORB failure returns early with started_ false, so
// activate() refuses the servant and runStartup() does not start event delivery. groups and
// maxServicesPerGroup are not used.
Runtime::Runtime(int& argc, char** argv, const char* name, const char* identifier, unsigned groups,
                 unsigned maxServicesPerGroup)
    : impl_(new Impl), started_(false) {
    (void)groups;
    (void)maxServicesPerGroup;
    impl_->name = name != 0 ? name : "";
    impl_->identifier = identifier != 0 ? identifier : "";
    setModuleIdentity(impl_->name, impl_->identifier);
    // Any earlier shutdown request is reset before this runtime's threads begin to wait on it.
    resetShutdown();
    // Published before the ORB exists, so instance() and shared().impl are set for everything run
    // from here on.
    shared().runtime = this;
    shared().impl = impl_;
    impl_->namingText = namingReference(argc, argv);

    // The signals of shutdown go to one watcher thread; every thread made
    // from now on (the ORB's as well) inherits the blocked mask.
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGHUP);
    // Blocking must come before ORB_init creates its threads, because new threads inherit the
    // mask. A thread that did not block them could take a signal with its default action and end
    // the process without the ending logic.
    int masked = pthread_sigmask(SIG_BLOCK, &set, 0);
    // The watcher starts only if the mask was set; if either step fails the log says so, and the
    // signals keep their default actions.
    impl_->signalThreadStarted =
        masked == 0 && pthread_create(&impl_->signalThread, 0, signalWatcher, impl_) == 0;
    if (!impl_->signalThreadStarted)
        userLog(std::string("the signals of shutdown cannot be watched (") + std::strerror(errno) +
                "): SIGTERM ends the module without its ending logic");

    // The options of the run time are checked before anything starts: a bad
    // value ends the program with a clear message.
    bool bad = false;
    std::vector<std::string> endpoints;
    bool serverRule = false;
    bool traceLevel = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i] != 0 ? argv[i] : "";
        bool option = isRuntimeOption(a);
        // Any -ORB option written without = is taken to have its value in the next argument, which
        // is skipped here and left to ORB_init. Only the -ORBendPoint values, and whether a
        // transport rule or trace level was given, are recorded for the SSL and trace settings
        // below.
        if (a.compare(0, 4, "-ORB") == 0 && a.find('=') == std::string::npos) {
            // An option of the ORB and its value.
            if (a == "-ORBendPoint" && i + 1 < argc && argv[i + 1] != 0)
                endpoints.push_back(argv[i + 1]);
            serverRule = serverRule || a == "-ORBserverTransportRule";
            traceLevel = traceLevel || a == "-ORBtraceLevel";
            ++i;
        } else if (option && (i + 1 >= argc || argv[i + 1] == 0)) {
            // A run-time option given as the last argument has no value. It is reported here and
            // takes none of the branches below, so each argv[++i] there has an argument to read.
            userLog("the option " + a + " needs a value");
            bad = true;
        } else if (a == "-ORVENpriorities" || (isPriorityString(a) && a.find(':') != a.npos)) {
            // With -ORVENpriorities the string is the next argument; otherwise the argument itself
            // is the string.
            std::string text = a == "-ORVENpriorities" ? argv[++i] : a;
            if (!priorities().parse(text)) {
                userLog("the priority string \"" + text.substr(0, 200) +
                        "\" is not understood: it reads like M14:19,G0S0:15,G0S1:*");
                bad = true;
            }
        } else if (a == "-ORVENuserlog") {
            std::string file = argv[++i];
            if (!setUserLogFile(file)) {
                userLog("the user log file " + file + " cannot be opened for writing");
                bad = true;
            }
        } else if (a == "-ORVENwait") {
            std::string text = argv[++i];
            // On failure waitSeconds keeps its default, but the program ends anyway because bad is
            // set.
            if (!readSeconds(text, impl_->waitSeconds)) {
                userLog("-ORVENwait takes a number of seconds from 0 to 3600, not \"" +
                        text.substr(0, 200) + "\"");
                bad = true;
            }
        } else if (a == "-ORVENsslCA") {
            impl_->sslAuthorities = argv[++i];
        } else if (a == "-ORVENsslKey") {
            impl_->sslKey = argv[++i];
        } else if (a == "-ORVENsslPassword") {
            // Only the first line of the file is the key password. An empty file fails getline and
            // is an error, while an empty first line gives an empty password.
            std::string file = argv[++i];
            std::ifstream in(file.c_str());
            if (!in || !std::getline(in, impl_->sslPassword)) {
                userLog("the password file " + file + " cannot be read");
                bad = true;
            }
        }
    }
    // Giving either SSL file turns the SSL transport on; sslOptionsUsable then demands both.
    const bool ssl = !impl_->sslAuthorities.empty() || !impl_->sslKey.empty();
    // Checked only when no other option was bad, so the transport library is not loaded for a
    // command line that is refused anyway.
    if (ssl && !bad)
        bad = !sslOptionsUsable(endpoints, serverRule);
    // Returning here leaves started_ false with no ORB and no object, so finish() later finds a
    // nil ORB and a nil self.
    if (bad)
        return;

    // The ORB's own messages go to standard error only when asked for
    // (-ORBtraceLevel): any client can provoke them, and what the module
    // has to say is in the user log. With the SSL transport, only
    // connections over SSL are served, and only from peers with a
    // certificate of the authorities given.
    const char* orbOptions[4][2] = {{0, 0}, {0, 0}, {0, 0}, {0, 0}};
    // orbOptions has four rows and at most three are filled (traceLevel, serverTransportRule,
    // endPoint), so the last row stays {0, 0} and ends the list ORB_init reads.
    size_t given = 0;
    auto option = [&](const char* name, const char* value) {
        orbOptions[given][0] = name;
        orbOptions[given][1] = value;
        ++given;
    };
    // The trace level is set to 0 only when the command line gives no -ORBtraceLevel, so an
    // explicit one wins.
    if (!traceLevel)
        option("traceLevel", "0");
    if (ssl) {
        option("serverTransportRule", "* ssl");
        // With SSL and no explicit endpoint, giop:ssl:: lets the ORB pick host and port. Explicit
        // endpoints were already required to be giop:ssl ones by sslOptionsUsable.
        if (endpoints.empty())
            option("endPoint", "giop:ssl::");
    }
    try {
        // ORB_init removes the -ORB arguments it recognises and updates argc. That is why argc is
        // a reference and why the loop below sees only what is left.
        impl_->orb = ::CORBA::ORB_init(argc, argv, "omniORB4", orbOptions);
        ::CORBA::Object_var obj = impl_->orb->resolve_initial_references("RootPOA");
        impl_->poa = PortableServer::POA::_narrow(obj);
        PortableServer::POAManager_var manager = impl_->poa->the_POAManager();
        // The POA manager is activated at once, so an object activated later by activate() is
        // served as soon as it exists.
        manager->activate();
    } catch (const ::CORBA::Exception& e) {
        userLog("the ORB could not be initialised (" + exceptionName(e) +
                "): look at the -ORB options of the command line");
        return;
    }

    // What the ORB and the run time leave is the module's command line.
    std::vector<char*> rest;
    // The rebuilt list starts with the program name and drops run-time options with their values,
    // and priority strings. It holds pointers into argv, not copies.
    rest.push_back(argc > 0 ? argv[0] : 0);
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i] != 0 ? argv[i] : "";
        if (isRuntimeOption(a))
            ++i;
        else if (!(isPriorityString(a) && a.find(':') != a.npos))
            rest.push_back(argv[i]);
    }
    setArguments(static_cast<int>(rest.size()), rest.data());
    // With priorities given, the main thread runs at the highest priority of the string.
    if (priorities().present())
        setCurrentPriority(priorities().highest());

    if (ssl)
        userLog("the SSL transport is on: only peers with a certificate of the authorities in " +
                impl_->sslAuthorities + " are served");
    std::string why;
    // A missing naming service is recorded as a fault, not a failure: the program still starts,
    // and keepBinding retries findNaming every second.
    if (!impl_->findNaming(why))
        reportFault("naming", "no naming service: " + why +
                                  "; the module is not reachable by "
                                  "name until there is one (tried again every second)");
    // Reached only with a working ORB and POA; activate() and runStartup() test this flag.
    started_ = true;
}

// Whether the options of the SSL transport can be used, and if so loads
// omniORB's SSL transport (libomnisslTP4) and gives it the files; what is
// wrong is in the user log. The transport is loaded only when it is asked
// for, so that every program can have it whatever it was built with, and a
// program on plain IIOP does not depend on it.
bool Runtime::sslOptionsUsable(const std::vector<std::string>& endpoints, bool serverRule) {
    // Checks, in order: both files are given, both are readable, every explicit endpoint is an SSL
    // one, and no transport rule was given by the user. Each failure logs its reason and returns
    // false. The constructor calls this before ORB_init, so the transport's settings are in place
    // when the ORB starts.
    if (impl_->sslAuthorities.empty() || impl_->sslKey.empty()) {
        userLog(
            "the SSL transport needs both -ORVENsslCA FILE (the certificates of the trusted "
            "authorities) and -ORVENsslKey FILE (this program's certificate and private "
            "key)");
        return false;
    }
    for (const std::string& file : {impl_->sslAuthorities, impl_->sslKey}) {
        if (!readable(file)) {
            userLog("the file " + file + " of the SSL transport cannot be read");
            return false;
        }
    }
    for (const std::string& e : endpoints) {
        if (e.compare(0, 9, "giop:ssl:") != 0) {
            userLog("with the SSL transport every -ORBendPoint is giop:ssl:HOST:PORT, not " +
                    e.substr(0, 200));
            return false;
        }
    }
    if (serverRule) {
        userLog("with the SSL transport the run time sets -ORBserverTransportRule itself");
        return false;
    }
    void* transport = 0;
    // The versioned name is tried first, then the unversioned one. RTLD_GLOBAL makes the library's
    // symbols visible process-wide. The handle is not closed here.
    for (const char* library : {"libomnisslTP4.so.2", "libomnisslTP4.so"}) {
        transport = ::dlopen(library, RTLD_NOW | RTLD_GLOBAL);
        if (transport != 0)
            break;
    }
    if (transport == 0) {
        const char* why = ::dlerror();
        userLog(std::string("omniORB's SSL transport cannot be loaded (") +
                (why != 0 ? why : "libomnisslTP4.so.2 not found") +
                "): install it (Debian: libomniorb4-2)");
        return false;
    }
    // The transport's settings: static members of its class sslContext.
    const char** authorities = static_cast<const char**>(
        ::dlsym(transport, "_ZN10sslContext26certificate_authority_fileE"));
    // Each setting is looked up by its symbol name; if any is missing, the SSL transport is
    // refused.
    const char** key = static_cast<const char**>(::dlsym(transport, "_ZN10sslContext8key_fileE"));
    const char** password =
        static_cast<const char**>(::dlsym(transport, "_ZN10sslContext17key_file_passwordE"));
    if (authorities == 0 || key == 0 || password == 0) {
        userLog("omniORB's SSL transport was loaded but its settings cannot be found");
        return false;
    }
    // The transport reads the key only when it has a password, which may be
    // empty.
    *authorities = impl_->sslAuthorities.c_str();
    *key = impl_->sslKey.c_str();
    *password = impl_->sslPassword.c_str();
    // The transport's three settings now point into impl_'s strings, which must stay unchanged for
    // as long as the ORB can read them.
    return true;
}

// Stops whatever finish() may not have stopped: the keeper thread, event delivery and the signal
// watcher. It then unregisters this runtime and drops every dependency pointer before deleting
// Impl.
Runtime::~Runtime() {
    // A joinable keeper means finish() did not run. Setting closing and requesting shutdown end
    // keepBinding's loop within its one-second wait.
    if (impl_->keeper.joinable()) {
        impl_->closing = true;
        requestShutdown();
        impl_->keeper.join();
    }
    events::stop();
    // pthread_kill's SIGTERM is blocked in the watcher too, but its sigwait takes it, sees
    // finishing and returns, so the join ends.
    if (impl_->signalThreadStarted) {
        impl_->finishing = true;
        // The watcher ends when it sees the signal; one that cannot be told
        // is left to the end of the process.
        if (pthread_kill(impl_->signalThread, SIGTERM) == 0)
            pthread_join(impl_->signalThread, 0);
        else
            pthread_detach(impl_->signalThread);
    }
    {
        std::lock_guard<std::mutex> lock(shared().mutex);
        Runtime* me = this;
        // Clears the global pointers only if they still name this runtime, so a newer Runtime
        // registered meanwhile stays reachable.
        if (shared().runtime.compare_exchange_strong(me, 0))
            shared().impl = 0;
        // Generated dependencies registered themselves by raw pointer; after this, none of them is
        // reached through the map.
        shared().dependencies.clear();
        shared().others.clear();
    }
    events::clear();
    forgetFaults();
    delete impl_;
}

Runtime* Runtime::instance() {
    return shared().runtime.load();
}

::CORBA::ORB_ptr Runtime::orb() const {
    return impl_->orb.in();
}

CosNaming::NamingContext_ptr Runtime::Impl::namingContext() {
    std::lock_guard<std::mutex> lock(namingMutex);
    return CosNaming::NamingContext::_duplicate(naming.in());
}

// Finds the naming service from the ORB's initial references.
bool Runtime::Impl::findNaming(std::string& why) {
    // A context found once is reused for every later lookup; nothing in this file clears it.
    if (!::CORBA::is_nil(namingContext()))
        return true;
    try {
        ::CORBA::Object_var obj = orb->resolve_initial_references("NameService");
        // _unchecked_narrow makes no remote call, so a reference to a naming service that is down
        // still succeeds here; the failure shows at the first resolve or rebind.
        CosNaming::NamingContext_var ctx = CosNaming::NamingContext::_unchecked_narrow(obj);
        if (::CORBA::is_nil(ctx)) {
            why = "the NameService reference is nil";
            return false;
        }
        // The lock covers only the assignment. Two threads that both found it nil may each assign,
        // and the later assignment replaces the earlier one.
        std::lock_guard<std::mutex> lock(namingMutex);
        naming = ctx;
        return true;
    } catch (const ::CORBA::ORB::InvalidName&) {
        // InvalidName means no NameService initial reference exists at all, so the hint on how to
        // give one goes into the reason.
        why = std::string("none is configured: ") + kNamingHint;
    } catch (const ::CORBA::Exception& e) {
        // Other failures are worded by whether the command line named the service: if it did, that
        // reference is quoted; otherwise the hint is given.
        why = namingText.empty()
                  ? std::string("none is configured (") + exceptionName(e) + "): " + kNamingHint
                  : "the reference " + namingText + " cannot be used (" + exceptionName(e) + ")";
    }
    return false;
}

::CORBA::Object_ptr Runtime::Impl::resolve(const std::string& id, std::string& why) {
    // Returns the object bound under the identifier with kind OXA, or nil with why set. The object
    // itself is not contacted, so a stale binding is returned just like a live one.
    if (!findNaming(why))
        return ::CORBA::Object::_nil();
    CosNaming::NamingContext_var ctx = namingContext();
    try {
        return ctx->resolve(nameOf(id));
    } catch (const CosNaming::NamingContext::NotFound&) {
        why = "it is not bound in the naming service";
    } catch (const ::CORBA::Exception& e) {
        why = "the naming service does not answer (" + exceptionName(e) + ")";
    }
    return ::CORBA::Object::_nil();
}

// Binds the module's object under its identifier; true when bound.
bool Runtime::Impl::bind(std::string& why) {
    // rebind replaces whatever is bound under the name, so a binding left by an earlier run, or by
    // another program of the same module, is taken over.
    if (!findNaming(why))
        return false;
    CosNaming::NamingContext_var ctx = namingContext();
    try {
        ctx->rebind(nameOf(identifier), self.in());
        bound = true;
        return true;
    } catch (const ::CORBA::Exception& e) {
        why = "the naming service " + (namingText.empty() ? std::string() : namingText + " ") +
              "does not answer (" + exceptionName(e) + ")";
    }
    // A failure clears bound; everBound is left as it was.
    bound = false;
    return false;
}

// Where the module's requests are served: the addresses of its object.
std::string Runtime::Impl::endpoints() {
    // Turns the object's stringified IOR back into bytes and decodes its profiles, so the log can
    // show where the module listens. It lists host:port for each IIOP profile with a non-zero
    // port, plus SSL host:port for each SSL component. Any decoding error, including a bad hex
    // pair in stoi, gives ?.
    std::string list;
    try {
        ::CORBA::String_var ior = orb->object_to_string(self.in());
        std::string hex(ior.in());
        if (hex.compare(0, 4, "IOR:") != 0)
            return "?";
        std::vector<::CORBA::Octet> bytes;
        // Two hex digits make one byte after IOR:; for example, 0100 becomes 0x01 and 0x00. An odd
        // last digit is dropped by the i + 1 test.
        for (size_t i = 4; i + 1 < hex.size(); i += 2)
            bytes.push_back(static_cast<::CORBA::Octet>(std::stoi(hex.substr(i, 2), 0, 16)));
        // The bytes form a CDR encapsulation, whose first byte gives its byte order.
        cdrEncapsulationStream s(bytes.data(), static_cast<::CORBA::ULong>(bytes.size()), 1);
        IOP::IOR decoded;
        decoded <<= s;
        for (::CORBA::ULong i = 0; i < decoded.profiles.length(); ++i) {
            if (decoded.profiles[i].tag != IOP::TAG_INTERNET_IOP)
                continue;
            IIOP::ProfileBody body;
            IIOP::unmarshalProfile(decoded.profiles[i], body);
            const std::string host = body.address.host.in();
            // No plain address is listed for a port of 0; the profile's SSL components may still
            // give addresses.
            if (body.address.port != 0)
                list += (list.empty() ? "" : ", ") + host + ":" + std::to_string(body.address.port);
            for (::CORBA::ULong c = 0; c < body.components.length(); ++c) {
                if (body.components[c].tag != IOP::TAG_SSL_SEC_TRANS)
                    continue;
                // SSLIOP::SSL: target supports, target requires, port.
                const IOP::TaggedComponent& ssl = body.components[c];
                // The two association-option reads only move the stream to the port that follows
                // them.
                cdrEncapsulationStream in(ssl.component_data.get_buffer(),
                                          ssl.component_data.length(), 1);
                ::CORBA::UShort associationOptions = 0, port = 0;
                associationOptions <<= in;  // what the target supports
                associationOptions <<= in;  // what it requires
                port <<= in;
                list += (list.empty() ? "" : ", ") + std::string("SSL ") + host + ":" +
                        std::to_string(port);
            }
        }
    } catch (...) {
        return "?";
    }
    return list.empty() ? "?" : list;
}

// Keeps the binding: every second the name is looked up and bound again
// when it is missing or names another object (a naming service that was
// restarted without its data, or one that was not there at start).
void Runtime::Impl::keepBinding() {
    // Each lookup or rebind on this thread times out after 2 s, so a naming service that hangs
    // delays a round by about that much instead of stopping the loop.
    setThreadTimeout(2.0);
    const std::string key = "naming";
    // waitForShutdown(1.0) returns early on a shutdown, so the loop runs about once a second and
    // ends within a second of closing or a shutdown request.
    while (!closing && !waitForShutdown(1.0)) {
        flushUserLog();
        std::string why;
        if (!findNaming(why)) {
            reportFault(key, "no naming service: " + why);
            continue;
        }
        CosNaming::NamingContext_var ctx = namingContext();
        bool ok = false;
        try {
            ::CORBA::Object_var found = ctx->resolve(nameOf(identifier));
            // A name bound to another object counts as lost and is taken back by the rebind below.
            ok = found->_is_equivalent(self.in());
            if (!ok)
                why = "the name was bound to another object";
        } catch (const CosNaming::NamingContext::NotFound&) {
            why = "the name was not bound any more";
        } catch (const ::CORBA::Exception& e) {
            why = "the naming service does not answer (" + exceptionName(e) + ")";
            reportFault(key, "naming service lost: " + why +
                                 "; the module is bound again as soon as it answers");
            // While the naming service does not answer, bound stays false and nothing is rebound
            // until a later round reaches it.
            bound = false;
            continue;
        }
        if (ok) {
            bound = true;
            continue;
        }
        std::string failure;
        // Checked once more, so no rebind happens after finish() has begun to unbind the name.
        if (closing)
            break;
        if (bind(failure)) {
            // exchange reads and sets everBound in one step; only a bind that finds it still
            // false, here or before any in activate(), is worded as the first.
            bool first = !everBound.exchange(true);
            // Time without a binding, rounded to milliseconds: 4.23456 s becomes 4.235 s.
            double lost = std::round(faultDuration(key) * 1000.0) / 1000.0;
            const std::string bound = (first ? "bound as \"" : "bound again as \"") + identifier +
                                      "\" (kind OXA) in the naming service";
            // When reportRecovery returns false, the binding is logged without the duration.
            if (!reportRecovery(key, bound + " after " + formatSeconds(lost) + " s without it" +
                                         (first ? std::string() : ": " + why)))
                userLog(bound + (first ? std::string() : ": " + why));
        } else {
            reportFault(key,
                        "the module cannot be bound: " + failure + "; tried again every second");
        }
    }
}

// A given name replaces the display name. A second registration with the same identifier replaces
// the first pointer in the map.
void Runtime::registerDependency(const char* name, DependencyBase& dependency) {
    if (name != 0)
        dependency.setName(name);
    std::lock_guard<std::mutex> lock(shared().mutex);
    shared().dependencies[dependency.identifier()] = &dependency;
}

// Looks for a dependency by identifier or by display name, scanning the map under the shared
// mutex. Failing that, it makes an OtherModule owned by the runtime. Returns null for a name with
// an empty identifier or once 64 such modules exist. The pointer stays valid until the Runtime
// destructor clears the containers.
DependencyBase* Runtime::dependency(const std::string& module) {
    std::string id = identifierOf(module);
    Shared& s = shared();
    std::lock_guard<std::mutex> lock(s.mutex);
    for (std::map<std::string, DependencyBase*>::iterator it = s.dependencies.begin();
         it != s.dependencies.end(); ++it) {
        if (it->first == id || it->second->name() == module)
            return it->second;
    }
    // The 65th distinct unknown module gets null, which dynamicRequest turns into kRequestBadCall
    // and requestModuleInfo into kRequestNoModule.
    if (id.empty() || s.others.size() >= kMostOtherModules)
        return 0;
    // The new entry is stored under its identifier, so later lookups by the same name or
    // identifier find it in the map.
    s.others.push_back(std::unique_ptr<DependencyBase>(new OtherModule(id.c_str())));
    s.others.back()->setName(module);
    s.dependencies[id] = s.others.back().get();
    return s.others.back().get();
}

// Takes ownership of servant, activates it in the root POA, binds it in the naming service and
// starts the keeper thread. Returns false only for a null servant, a run time that did not start,
// or a failed activation. A failed bind still returns true, and the keeper retries it.
bool Runtime::activate(ModuleServant* servant) {
    if (servant == 0)
        return false;
    // The POA holds its own reference once the servant is active; the
    // caller's is given up in every case, so that nothing is leaked.
    PortableServer::ServantBase_var given(servant);
    if (!started_) {
        userLog("the servant is not activated: the run time did not start");
        return false;
    }
    try {
        // The object id is kept so that finish() can deactivate the object by it.
        impl_->selfId = impl_->poa->activate_object(servant);
        impl_->self = impl_->poa->id_to_reference(impl_->selfId.in());
        // The same object seen as an event handler; _narrow gives nil when its interface does not
        // match.
        impl_->selfHandler_ = BetaEventHandler::_narrow(impl_->self);
    } catch (const ::CORBA::Exception& e) {
        userLog("the servant could not be activated: " + exceptionName(e));
        return false;
    }
    // The addresses are read before binding, so the start message can list them whether or not the
    // bind succeeds.
    std::string where = impl_->endpoints();
    std::string why;
    // The first bind waits at most 5 s. The timeout is cleared afterwards so later calls on this
    // thread are not limited by it.
    setThreadTimeout(5.0);
    bool bound = impl_->bind(why);
    setThreadTimeout(0.0);
    if (bound) {
        impl_->everBound = true;
        userLog("started: bound as \"" + impl_->identifier + "\" (kind OXA) in the naming service" +
                (impl_->namingText.empty() ? std::string() : " " + impl_->namingText) +
                "; requests are served at " + where);
    } else {
        userLog("started: requests are served at " + where + "; not bound in a naming service");
        reportFault("naming", "the module cannot be bound: " + why + "; tried again every second");
    }
    // Started even when the bind succeeded, to keep watching the binding. It captures this, so the
    // Runtime must outlive it; finish() and the destructor join it.
    impl_->keeper = std::thread([this] { impl_->keepBinding(); });
    return true;
}

::CORBA::Object_var Runtime::selfReference() {
    return ::CORBA::Object::_duplicate(impl_->self.in());
}

bool Runtime::bound() const {
    return impl_->bound;
}

namespace {

// "ORVEN::Camera::Moved" -> "Camera"; "" when the text has another shape.
std::string producerOf(const std::string& codeText) {
    const std::string prefix = "ORVEN::";
    if (codeText.compare(0, prefix.size(), prefix) != 0)
        return std::string();
    size_t end = codeText.find("::", prefix.size());
    if (end == std::string::npos)
        return std::string();
    return codeText.substr(prefix.size(), end - prefix.size());
}

}  // namespace

// Handlers are filed under the producing module taken from the event's code text. A code text
// without the ORVEN::X:: shape counts as an event of this module itself.
void Runtime::registerHandler(const char* codeText, ::CORBA::Long code, unsigned group,
                              unsigned position, const char* handlerName, HandlerFunction handler) {
    std::string producer = producerOf(codeText != 0 ? codeText : "");
    if (producer.empty())
        producer = impl_->identifier;
    events::registerHandler(producer, code, group, position, handlerName != 0 ? handlerName : "",
                            handler);
}

// On failure it closes the module and wakes every thread in waitForStartup, so queued callers are
// refused at once instead of after their 60 s wait. On success it marks startup done and, only if
// the run time started, starts event delivery with Impl as its host.
bool Runtime::runStartup(const std::function<void()>& startup) {
    if (!runSection(startup)) {
        userLog("the startup logic failed: the module ends without serving");
        impl_->closing = true;
        impl_->startupCv.notify_all();
        requestShutdown();
        return false;
    }
    {
        std::lock_guard<std::mutex> lock(impl_->startupMutex);
        impl_->startupDone = true;
    }
    impl_->startupCv.notify_all();
    if (started_)
        events::start(*impl_);
    return true;
}

// Runs one piece of module code and turns any exception into a log line and exit code 1; nothing
// propagates.
bool Runtime::runSection(const std::function<void()>& section) {
    try {
        section();
        return true;
    } catch (const ::CORBA::Exception& e) {
        userLog("code section ended by " + exceptionName(e));
    } catch (const std::exception& e) {
        userLog(std::string("code section ended by an exception: ") + e.what());
    } catch (...) {
        userLog("code section ended by an exception");
    }
    // Only the exit code is set here; requesting shutdown is left to callers such as runStartup.
    impl_->exitCode = 1;
    return false;
}

bool Runtime::startupDone() const {
    return impl_->startupDone;
}

// True once startup is done; false when the run time closes, shutdown is requested, or seconds
// pass. The wait is cut into slices of at most 0.1 s, and all three conditions are tested after
// each slice.
bool Runtime::waitForStartup(double seconds) {
    const double until = steadySeconds() + seconds;
    std::unique_lock<std::mutex> lock(impl_->startupMutex);
    while (!impl_->startupDone) {
        double left = until - steadySeconds();
        if (impl_->closing || left <= 0.0 || shutdownRequested())
            return false;
        // Looks again now and then: a shutdown does not wake this wait.
        impl_->startupCv.wait_for(lock, std::chrono::duration<double>(std::min(left, 0.1)));
    }
    return true;
}

void Runtime::serveUntilShutdown() {
    waitForShutdown(-1.0);
}

void Runtime::abandon(const std::string& why) {
    userLog(why + ": the module ends");
    impl_->exitCode = 1;
    requestShutdown();
}

// closing is set under startupMutex and the waiters are notified, so a request held in
// waitForStartup sees it and is refused. The module lock's waiting is then cancelled, requests in
// progress get up to seconds to end, and any still counted are logged.
void Runtime::finishPendingRequests(double seconds) {
    {
        std::lock_guard<std::mutex> lock(impl_->startupMutex);
        impl_->closing = true;
    }
    impl_->startupCv.notify_all();
    moduleLock().cancelWaiting();
    if (!waitNoPendingRequests(seconds)) {
        std::ostringstream o;
        o << pendingRequests() << " request(s) still pending at shutdown";
        userLog(o.str());
    }
}

namespace {
void dropAsynchronousRequests();
}

// Ends the program's communication in a fixed order. The keeper goes first, so it cannot bind the
// name again after the unbind below. Events, local channels and uncollected asynchronous requests
// follow. The name is unbound only if it still names this object. Last, the exit code is settled
// and the object and ORB are torn down.
int Runtime::finish() {
    impl_->closing = true;
    requestShutdown();
    if (impl_->keeper.joinable())
        impl_->keeper.join();
    events::stop();
    deactivateAllLocalChannels();
    dropAsynchronousRequests();
    flushUserLog();
    setThreadTimeout(2.0);
    // bound is only a hint. The resolve and _is_equivalent checks make sure the name still names
    // this object before it is unbound, and any failure is ignored.
    if (impl_->bound) {
        try {
            CosNaming::NamingContext_var ctx = impl_->namingContext();
            ::CORBA::Object_var found = ctx->resolve(nameOf(impl_->identifier));
            // The name may have been taken over by another program of the
            // same module: leave it to that one.
            if (found->_is_equivalent(impl_->self.in()))
                ctx->unbind(nameOf(impl_->identifier));
        } catch (const ::CORBA::Exception&) {
        }
        impl_->bound = false;
    }
    setThreadTimeout(0.0);
    // A program that served an object but never had it bound failed its
    // purpose; a program that only makes requests is not bound at all.
    const bool served = !::CORBA::is_nil(impl_->self);
    // An earlier failure, exit code 1, is not replaced by 3.
    if (served && !impl_->everBound && impl_->exitCode == 0) {
        userLog("ended without ever being bound in a naming service");
        impl_->exitCode = 3;
    }
    // _Exit skips the ORB teardown and static destructors; fflush(0) first writes out every C
    // output stream.
    if (monitorsLeftRunning()) {
        // A monitor thread may still use the ORB: end without tearing down.
        std::fflush(0);
        std::_Exit(impl_->exitCode);
    }
    try {
        // selfId is non-null only when activate() got as far as activate_object.
        if (impl_->selfId.operator->() != 0)
            impl_->poa->deactivate_object(impl_->selfId.in());
        if (!::CORBA::is_nil(impl_->orb))
            impl_->orb->destroy();
    } catch (const ::CORBA::Exception& e) {
        userLog("the ORB did not end cleanly: " + exceptionName(e));
    }
    return impl_->exitCode;
}

double Runtime::requestWait() const {
    return impl_->waitSeconds;
}

bool Runtime::closing() const {
    return impl_->closing;
}

// ---- Dependencies --------------------------------------------------------

DependencyBase::DependencyBase(const char* identifier)
    : identifier_(identifier != 0 ? identifier : ""), name_(identifier_) {}

DependencyBase::~DependencyBase() {}

// Guarded by the dependency's mutex, because dependency() can call setName on one thread while
// requests read the name on another.
std::string DependencyBase::name() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return name_;
}

void DependencyBase::setName(const std::string& name) {
    std::lock_guard<std::mutex> lock(mutex_);
    name_ = name;
}

// One fault key per module identifier, so lost() and reached() report and recover the same fault.
std::string DependencyBase::faultKey() const {
    return "module:" + identifier_;
}

::CORBA::Object_ptr DependencyBase::acquire(double deadline) {
    {
        // Fast path: a cached object comes back as a new reference with no remote call. Only
        // invalidate() drops it.
        std::lock_guard<std::mutex> lock(mutex_);
        if (!::CORBA::is_nil(object_))
            return ::CORBA::Object::_duplicate(object_.in());
    }
    // Without a running runtime nothing can be resolved; nil is returned and no fault is reported.
    Runtime* rt = Runtime::instance();
    Runtime::Impl* impl = shared().impl;
    if (rt == 0 || impl == 0)
        return ::CORBA::Object::_nil();
    std::string why;
    // Resolves until an object is found, the deadline passes, the run time closes or shutdown is
    // requested. Each failed try pauses min(left, 0.05 × (attempt + 1), 0.5) s: 0.05, 0.10, and so
    // on up to 0.5 s from the tenth try on. With a deadline of now, as reachable() passes, exactly
    // one try is made.
    for (unsigned attempt = 0;; ++attempt) {
        ::CORBA::Object_var obj = impl->resolve(identifier_, why);
        if (!::CORBA::is_nil(obj)) {
            std::lock_guard<std::mutex> lock(mutex_);
            // Another thread may have stored an object while this one was resolving. The first
            // stored object is kept and returned, so all callers share one reference.
            if (::CORBA::is_nil(object_))
                object_ = ::CORBA::Object::_duplicate(obj.in());
            return ::CORBA::Object::_duplicate(object_.in());
        }
        double left = deadline - steadySeconds();
        if (left <= 0.0 || rt->closing())
            break;
        double pause = std::min(left, std::min(0.5, 0.05 * (attempt + 1)));
        if (waitForShutdown(pause))
            break;
    }
    // Every exit from the loop without an object reports the module lost, with the last reason
    // from resolve.
    lost(why);
    return ::CORBA::Object::_nil();
}

// Drops the cached object only if it is the one the failed call used, so a fresh one stored by
// another thread is kept. The comparison is by pointer, not object equivalence.
void DependencyBase::invalidate(::CORBA::Object_ptr stale) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!::CORBA::is_nil(object_) && object_.in() == stale)
        object_ = ::CORBA::Object::_nil();
}

// Reported under the module's fault key, the same key reached() checks and recovers.
void DependencyBase::lost(const std::string& why) {
    reportFault(faultKey(), "module " + name() + " cannot be reached: " + why +
                                "; requests to it fail until it is back");
}

// Costs one inFault lookup unless the module is in fault. Otherwise the recovery is reported with
// the fault's duration rounded to milliseconds, for example 12.3456 s as 12.346 s.
void DependencyBase::reached() {
    const std::string key = faultKey();
    if (!inFault(key))
        return;
    double d = std::round(faultDuration(key) * 1000.0) / 1000.0;
    reportRecovery(key, "module " + name() + " reached again after " + formatSeconds(d) + " s");
}

// Probes the module with a single resolve attempt, then _non_existent under a 2 s timeout. A nil
// object, an exception or a true answer gives false. An exception also drops the cached object and
// reports the loss; a nil object was already reported by acquire.
bool DependencyBase::reachable() {
    ::CORBA::Object_var obj = acquire(steadySeconds());
    if (::CORBA::is_nil(obj))
        return false;
    bool exists = false;
    try {
        setThreadTimeout(2.0);
        exists = !obj->_non_existent();
    } catch (const ::CORBA::Exception& e) {
        invalidate(obj.in());
        lost(exceptionName(e));
    }
    setThreadTimeout(0.0);
    if (exists)
        reached();
    return exists;
}

// ---- ModuleServant -------------------------------------------------------

ModuleServant::ModuleServant(const char*, const char*) {}

ModuleServant::~ModuleServant() {}

::CORBA::Boolean ModuleServant::orven_subscribe(const char* subscriber, ::CORBA::Long eventcode,
                                                BetaEventHandler_ptr handler,
                                                const SubscriptionToken& token) {
    // Subscription, unsubscription and delivery go straight to the events module.
    return events::subscribe(subscriber, eventcode, handler, token);
}

void ModuleServant::orven_unsubscribe(const char* subscriber, ::CORBA::Long eventcode,
                                      const SubscriptionToken& token) {
    events::unsubscribe(subscriber, eventcode, token);
}

void ModuleServant::orven_deliver(const char* origin, ::CORBA::Long eventcode,
                                  const EnteringInfo& info, const SubscriptionToken& token) {
    events::deliver(origin, eventcode, info, token);
}

char* ModuleServant::orven_name() {
    return ::CORBA::string_dup(moduleName().c_str());
}

ModuleInfo* ModuleServant::orven_info() {
    // Allocated with new and returned; under the CORBA return mapping, the ORB frees it after
    // sending the reply.
    ModuleInfo* mi = new ModuleInfo;
    mi->name = ::CORBA::string_dup(moduleName().c_str());
    mi->identifier = ::CORBA::string_dup(moduleIdentifier().c_str());
    mi->version = ::CORBA::string_dup(VERSION);
    mi->lowestPriority = priorities().lowest();
    mi->highestPriority = priorities().highest();
    mi->pendingRequests = pendingRequests();
    std::vector<std::string> handled = events::handledEvents();
    mi->handledEvents.length(static_cast<::CORBA::ULong>(handled.size()));
    for (size_t i = 0; i < handled.size(); ++i)
        mi->handledEvents[static_cast<::CORBA::ULong>(i)] = ::CORBA::string_dup(handled[i].c_str());
    return mi;
}

// ---- Requests ------------------------------------------------------------

EnteringInfo makeEnteringInfo(double minimum, double maximum) {
    // Builds what each request carries: caller name and section, priority, the expected time
    // bounds, the send time and a process-wide sequence number.
    EnteringInfo info;
    info.caller = ::CORBA::string_dup(moduleName().c_str());
    info.callerSection = ::CORBA::string_dup(currentContext().section.c_str());
    info.priority = currentPriority();
    // Negative, infinite or not a number: unbounded. A bound is at most a
    // billion seconds, so that it fits the entering information.
    const double most = 1e9;
    // Normalises the bounds. A minimum that is negative or NaN makes both -1 (unbounded), and a
    // maximum below the minimum is raised to it. Examples: (2, 1) gives (2, 2); (-1, 5) gives (-1,
    // -1); (3, inf) gives (3, -1); (2e9, 3e9) gives (1e9, -1).
    if (!(minimum >= 0.0))
        minimum = maximum = -1.0;
    else if (minimum > most)
        minimum = most;
    if (!(maximum >= 0.0) || maximum > most)
        maximum = -1.0;
    else if (maximum < minimum)
        maximum = minimum;
    info.timeMin = static_cast<::CORBA::Float>(minimum);
    info.timeMax = static_cast<::CORBA::Float>(maximum);
    Time now = currentTime();
    info.sent.seconds = now.seconds;
    info.sent.microseconds = static_cast<::CORBA::Long>(now.microseconds);
    // The atomic increment keeps numbers distinct across threads; the cast keeps the low 32 bits.
    info.number = static_cast<::CORBA::ULong>(++shared().sequence);
    return info;
}

// For a monitor call the caller section is the monitor's service, and the priority is the one the
// priority string gives that service. No time bounds are sent.
EnteringInfo monitorEnteringInfo(const char* service, unsigned group, unsigned position) {
    EnteringInfo info = makeEnteringInfo(-1.0, -1.0);
    info.callerSection = ::CORBA::string_dup(service != 0 ? service : "");
    info.priority = priorities().service(group, position);
    return info;
}

// The bounds kept are the normalised ones from info_, rounded to float. timeout_ is the call's own
// timeout or, when that is not positive, the communication timeout; timed_ is true when either is
// positive.
ServiceRequest::ServiceRequest(const char* service, const char* module, double minimum,
                               double maximum, double timeout)
    : info_(makeEnteringInfo(minimum, maximum)),
      service_(service != 0 ? service : ""),
      module_(module != 0 ? module : ""),
      minimum_(info_.timeMin),
      maximum_(info_.timeMax),
      timeout_(timeout > 0.0 ? timeout : communicationTimeout()),
      start_(steadySeconds()),
      timed_(timeout_ > 0.0) {
    Runtime* rt = Runtime::instance();
    // deadline_ bounds resolving and retrying. It uses the timeout when there is one, else the
    // -ORVENwait time, which is 3 s by default. For example, a 2 s timeout started at t gives a
    // deadline of t + 2.
    double wait = timed_ ? timeout_ : (rt != 0 ? rt->requestWait() : 0.0);
    deadline_ = start_ + wait;
}

ServiceRequest::~ServiceRequest() {}

// Gives the call what is left of the deadline as its thread timeout, at least 1 ms, because an
// expired deadline must not give 0, which would remove the limit. For example, 0.25 s left sets
// 250 ms.
void ServiceRequest::beginAttempt() {
    if (timed_) {
        double left = deadline_ - steadySeconds();
        setThreadTimeout(left > 0.001 ? left : 0.001);
    }
}

// Untimed requests never set a timeout, so there is nothing to clear.
void ServiceRequest::endAttempt() {
    if (timed_)
        setThreadTimeout(0.0);
}

// Decides whether a failed call is tried again. Only a reachability failure qualifies, and it
// always drops the cached object and reports the module lost. A retry follows only if the call
// surely did not reach the service (COMPLETED_NO), time is left and no shutdown is requested,
// after a pause of up to 0.1 s.
bool ServiceRequest::again(DependencyBase& module, ::CORBA::Object_ptr object,
                           const ::CORBA::SystemException& e) {
    if (!reachabilityFailure(e))
        return false;
    module.invalidate(object);
    module.lost(exceptionName(e));
    // A call that may have reached the service is not made twice.
    if (e.completed() != ::CORBA::COMPLETED_NO)
        return false;
    double left = deadline_ - steadySeconds();
    if (left <= 0.0 || shutdownRequested())
        return false;
    // The wait's result is not tested; a shutdown only shortens the pause before the next attempt
    // resolves the module again.
    waitForShutdown(std::min(left, 0.1));
    return true;
}

// Records the communication time and checks the elapsed time against the expected bounds. A result
// of 1 means late and gives kRequestLate; anything else gives kRequestDone.
int ServiceRequest::done() {
    currentContext().lastCommunication = currentTime();
    double elapsed = steadySeconds() - start_;
    int r = checkTimeRestriction("request of " + service_ + " of module " + module_, elapsed,
                                 minimum_, maximum_, "expected");
    return r == 1 ? kRequestLate : kRequestDone;
}

int ServiceRequest::failed(const ::CORBA::Exception& e) {
    currentContext().lastCommunication = currentTime();
    int status = statusOf(e);
    const ::CORBA::SystemException* s = ::CORBA::SystemException::_downcast(&e);
    // Losing a module is reported by its dependency, once; the rest here,
    // at most once in a while for the same service.
    if (s == 0 || !reachabilityFailure(*s)) {
        // The key combines module, service and exception name, so one repeating failure is limited
        // while different failures are each logged.
        userLogLimited("request:" + module_ + ":" + service_ + ":" + exceptionName(e),
                       "request of " + service_ + " of module " + module_ + " failed: " +
                           exceptionName(e) + " (status " + std::to_string(status) + ")");
    }
    return status;
}

// Used when no object could be acquired; acquire has normally reported the loss already.
int ServiceRequest::noObject() {
    currentContext().lastCommunication = currentTime();
    return kRequestNoModule;
}

// Runs call on the module's object until it succeeds, fails for good, or no object can be had.
// Each pass acquires again, so after again() drops a stale object the next pass resolves the name
// anew. Success marks the module reached.
int ServiceRequest::callModule(DependencyBase& module,
                               const std::function<void(::CORBA::Object_ptr)>& call) {
    for (;;) {
        ::CORBA::Object_var object = module.acquire(deadline_);
        if (::CORBA::is_nil(object))
            return noObject();
        try {
            beginAttempt();
            call(object.in());
            endAttempt();
            module.reached();
            return done();
        } catch (const ::CORBA::SystemException& e) {
            endAttempt();
            // A system exception that again() rejects, or any other CORBA exception, ends the
            // request with its status. endAttempt runs first on each of these paths, so a timed
            // thread's timeout is cleared.
            if (!again(module, object.in(), e))
                return failed(e);
        } catch (const ::CORBA::Exception& e) {
            endAttempt();
            return failed(e);
        }
    }
}

// ---- Dynamic and asynchronous requests ---------------------------------

struct DynamicArguments::Argument {
    ::CORBA::Flags mode;
    ::CORBA::Any value;
    // For an output argument, writes the reply's value back into the caller's variable; empty for
    // inputs.
    std::function<void(const ::CORBA::Any&)> store;
};

DynamicArguments::DynamicArguments() {}

// The arguments belong to this object and are freed with it.
DynamicArguments::~DynamicArguments() {
    for (size_t i = 0; i < arguments_.size(); ++i)
        delete arguments_[i];
}

namespace {

// Appends a new argument owned by the list and returns it so its value can be set.
DynamicArguments::Argument* newArgument(std::vector<DynamicArguments::Argument*>& list,
                                        ::CORBA::Flags mode) {
    list.push_back(new DynamicArguments::Argument);
    list.back()->mode = mode;
    return list.back();
}

}  // namespace

// Each in() appends one input in call order. buildRequest sends arguments by position, so the
// order must match the target operation's parameters.
void DynamicArguments::in(bool v) {
    newArgument(arguments_, ::CORBA::ARG_IN)->value <<= ::CORBA::Any::from_boolean(v);
}
void DynamicArguments::in(char v) {
    newArgument(arguments_, ::CORBA::ARG_IN)->value <<= ::CORBA::Any::from_char(v);
}
void DynamicArguments::in(short v) {
    newArgument(arguments_, ::CORBA::ARG_IN)->value <<= static_cast<::CORBA::Short>(v);
}
void DynamicArguments::in(unsigned short v) {
    newArgument(arguments_, ::CORBA::ARG_IN)->value <<= static_cast<::CORBA::UShort>(v);
}
void DynamicArguments::in(int v) {
    newArgument(arguments_, ::CORBA::ARG_IN)->value <<= static_cast<::CORBA::Long>(v);
}
void DynamicArguments::in(unsigned int v) {
    newArgument(arguments_, ::CORBA::ARG_IN)->value <<= static_cast<::CORBA::ULong>(v);
}
void DynamicArguments::in(long v) {
    newArgument(arguments_, ::CORBA::ARG_IN)->value <<= static_cast<::CORBA::Long>(v);
}
void DynamicArguments::in(unsigned long v) {
    newArgument(arguments_, ::CORBA::ARG_IN)->value <<= static_cast<::CORBA::ULong>(v);
}
void DynamicArguments::in(long long v) {
    newArgument(arguments_, ::CORBA::ARG_IN)->value <<= static_cast<::CORBA::LongLong>(v);
}
void DynamicArguments::in(unsigned long long v) {
    newArgument(arguments_, ::CORBA::ARG_IN)->value <<= static_cast<::CORBA::ULongLong>(v);
}
void DynamicArguments::in(float v) {
    newArgument(arguments_, ::CORBA::ARG_IN)->value <<= static_cast<::CORBA::Float>(v);
}
void DynamicArguments::in(double v) {
    newArgument(arguments_, ::CORBA::ARG_IN)->value <<= static_cast<::CORBA::Double>(v);
}
void DynamicArguments::in(const char* v) {
    newArgument(arguments_, ::CORBA::ARG_IN)->value <<= (v != 0 ? v : "");
}
void DynamicArguments::in(const std::string& v) {
    // Inserting a const char* into an Any copies the string, so v may change after the call.
    newArgument(arguments_, ::CORBA::ARG_IN)->value <<= v.c_str();
}

namespace {

// An output argument: its Any carries the type, store writes the reply.
template <class Wire, class Var>
void addOutput(std::vector<DynamicArguments::Argument*>& list, Var& var) {
    // The Any gets the variable's current value only so that the request carries the right type
    // for the reply.
    DynamicArguments::Argument* a = newArgument(list, ::CORBA::ARG_OUT);
    a->value <<= static_cast<Wire>(var);
    // The lambda holds a reference to var, which must still exist when dynamicRequest or waitReply
    // stores the reply. A reply that does not hold a Wire leaves the variable unchanged.
    a->store = [&var](const ::CORBA::Any& any) {
        Wire w;
        if (any >>= w)
            var = static_cast<Var>(w);
    };
}

}  // namespace

// bool and char go through the from_/to_ wrappers, because CORBA Boolean and Char share C++ types
// with other IDL types.
void DynamicArguments::out(bool& v) {
    Argument* a = newArgument(arguments_, ::CORBA::ARG_OUT);
    a->value <<= ::CORBA::Any::from_boolean(v);
    a->store = [&v](const ::CORBA::Any& any) {
        ::CORBA::Boolean b;
        if (any >>= ::CORBA::Any::to_boolean(b))
            v = b != 0;
    };
}
void DynamicArguments::out(char& v) {
    Argument* a = newArgument(arguments_, ::CORBA::ARG_OUT);
    a->value <<= ::CORBA::Any::from_char(v);
    a->store = [&v](const ::CORBA::Any& any) {
        ::CORBA::Char c;
        if (any >>= ::CORBA::Any::to_char(c))
            v = static_cast<char>(c);
    };
}
void DynamicArguments::out(short& v) {
    addOutput<::CORBA::Short>(arguments_, v);
}
void DynamicArguments::out(unsigned short& v) {
    addOutput<::CORBA::UShort>(arguments_, v);
}
void DynamicArguments::out(int& v) {
    addOutput<::CORBA::Long>(arguments_, v);
}
void DynamicArguments::out(unsigned int& v) {
    addOutput<::CORBA::ULong>(arguments_, v);
}
void DynamicArguments::out(long& v) {
    addOutput<::CORBA::Long>(arguments_, v);
}
void DynamicArguments::out(unsigned long& v) {
    addOutput<::CORBA::ULong>(arguments_, v);
}
void DynamicArguments::out(long long& v) {
    addOutput<::CORBA::LongLong>(arguments_, v);
}
void DynamicArguments::out(unsigned long long& v) {
    addOutput<::CORBA::ULongLong>(arguments_, v);
}
void DynamicArguments::out(float& v) {
    addOutput<::CORBA::Float>(arguments_, v);
}
void DynamicArguments::out(double& v) {
    addOutput<::CORBA::Double>(arguments_, v);
}
// The empty string gives the argument its string type. Extracting a const char* leaves the string
// owned by the Any, so it is copied into v; a null or non-string reply leaves v as it was.
void DynamicArguments::out(std::string& v) {
    Argument* a = newArgument(arguments_, ::CORBA::ARG_OUT);
    a->value <<= "";
    a->store = [&v](const ::CORBA::Any& any) {
        const char* s = 0;
        if ((any >>= s) && s != 0)
            v = s;
    };
}

namespace {

// The entering information as an Any, built through DynAny with a type
// code made once: the stubs of orven.idl carry no Any operators.
::CORBA::TypeCode_ptr enteringInfoType(::CORBA::ORB_ptr orb) {
    static std::mutex mutex;
    static ::CORBA::TypeCode_var type;
    std::lock_guard<std::mutex> lock(mutex);
    // Built once per process under the static mutex and then reused.
    if (::CORBA::is_nil(type)) {
        ::CORBA::StructMemberSeq stamp;
        stamp.length(2);
        stamp[0].name = ::CORBA::string_dup("seconds");
        stamp[0].type = ::CORBA::TypeCode::_duplicate(::CORBA::_tc_longlong);
        stamp[1].name = ::CORBA::string_dup("microseconds");
        stamp[1].type = ::CORBA::TypeCode::_duplicate(::CORBA::_tc_long);
        ::CORBA::TypeCode_var stampType =
            orb->create_struct_tc("IDL:ORVEN/TimeStamp:1.0", "TimeStamp", stamp);
        ::CORBA::StructMemberSeq m;
        // The seven members, in this order, must match EnteringInfo and the order in which
        // enteringInfoAny inserts values.
        m.length(7);
        const char* names[] = {"caller",  "callerSection", "priority", "timeMin",
                               "timeMax", "sent",          "number"};
        ::CORBA::TypeCode_ptr types[] = {
            ::CORBA::_tc_string, ::CORBA::_tc_string, ::CORBA::_tc_long, ::CORBA::_tc_float,
            ::CORBA::_tc_float,  stampType.in(),      ::CORBA::_tc_ulong};
        for (::CORBA::ULong i = 0; i < 7; ++i) {
            m[i].name = ::CORBA::string_dup(names[i]);
            m[i].type = ::CORBA::TypeCode::_duplicate(types[i]);
        }
        // The TimeStamp type code is nested as the type of the sent member.
        type = orb->create_struct_tc("IDL:ORVEN/EnteringInfo:1.0", "EnteringInfo", m);
    }
    return ::CORBA::TypeCode::_duplicate(type.in());
}

::CORBA::Any* enteringInfoAny(::CORBA::ORB_ptr orb, const EnteringInfo& info) {
    ::CORBA::Object_var f = orb->resolve_initial_references("DynAnyFactory");
    // Fills a DynAny member by member, moving on with next(); the nested sent struct is filled
    // through its own component DynAny. The inserts must follow the member order of
    // enteringInfoType.
    DynamicAny::DynAnyFactory_var factory = DynamicAny::DynAnyFactory::_narrow(f);
    ::CORBA::TypeCode_var type = enteringInfoType(orb);
    DynamicAny::DynAny_var dyn = factory->create_dyn_any_from_type_code(type.in());
    dyn->insert_string(info.caller.in());
    dyn->next();
    dyn->insert_string(info.callerSection.in());
    dyn->next();
    dyn->insert_long(info.priority);
    dyn->next();
    dyn->insert_float(info.timeMin);
    dyn->next();
    dyn->insert_float(info.timeMax);
    dyn->next();
    {
        DynamicAny::DynAny_var sent = dyn->current_component();
        sent->insert_longlong(info.sent.seconds);
        sent->next();
        sent->insert_long(info.sent.microseconds);
    }
    dyn->next();
    dyn->insert_ulong(info.number);
    ::CORBA::Any* any = dyn->to_any();
    // A DynAny must be destroyed explicitly; to_any has already made a separate Any, which the
    // caller owns.
    dyn->destroy();
    return any;
}

// Builds the request of operation on object with the arguments and the
// entering information.
::CORBA::Request_ptr buildRequest(::CORBA::Object_ptr object, const std::string& operation,
                                  DynamicArguments& arguments, const EnteringInfo& info) {
    ::CORBA::Request_var req = object->_request(operation.c_str());
    // A Dynamic Invocation Interface request: the caller's arguments in order, then the entering
    // information as the last in argument. Only operations with that parameter shape can be called
    // this way.
    std::vector<DynamicArguments::Argument*>& args = arguments.arguments();
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i]->mode == ::CORBA::ARG_OUT)
            req->add_out_arg() = args[i]->value;
        else
            req->add_in_arg() = args[i]->value;
    }
    ::CORBA::Any_var infoAny = enteringInfoAny(Runtime::instance()->orb(), info);
    req->add_in_arg() = infoAny.in();
    // With a void return type, results can come back only through out arguments.
    req->set_return_type(::CORBA::_tc_void);
    return req._retn();
}

// Raises the exception a finished request holds, if any.
void raiseIfFailed(::CORBA::Request_ptr req) {
    ::CORBA::Exception* e = req->env()->exception();
    // An exception from the server is held in the request's environment; raising it here lets the
    // caller's catch blocks treat it like a stub call's exception.
    if (e != 0)
        e->_raise();
}

// Writes the outputs of a finished request into the out() variables.
void storeOutputs(::CORBA::Request_ptr req, DynamicArguments& outputs) {
    ::CORBA::NVList_ptr list = req->arguments();
    // Matches outputs by position: the k-th out argument of the request goes to the k-th out
    // argument of outputs, skipping inputs on both sides, the entering information included.
    // Outputs left over on either side are ignored.
    std::vector<DynamicArguments::Argument*>& wanted = outputs.arguments();
    size_t next = 0;
    for (::CORBA::ULong i = 0; i < list->count(); ++i) {
        ::CORBA::NamedValue_ptr nv = list->item(i);
        if (nv->flags() != ::CORBA::ARG_OUT)
            continue;
        while (next < wanted.size() && wanted[next]->mode != ::CORBA::ARG_OUT)
            ++next;
        if (next >= wanted.size())
            return;
        if (wanted[next]->store)
            wanted[next]->store(*nv->value());
        ++next;
    }
}

// The object of a module for dynamic requests: the dependency to use, or
// the module's own object (dependency null).
bool targetOf(const std::string& module, DependencyBase*& dependency) {
    // false when there is no runtime or no dependency can be given; true with a null dependency
    // when the module is this program; true with a dependency otherwise.
    dependency = 0;
    Runtime* rt = Runtime::instance();
    if (rt == 0)
        return false;
    if (isThisModule(module))
        return true;
    dependency = rt->dependency(module);
    return dependency != 0;
}

// A sent asynchronous request, plus what waitReply needs to report it like a synchronous one.
struct Pending {
    ::CORBA::Request_var request;
    std::string service;
    std::string module;
    double start = 0.0;
    double minimum = -1.0;
    double maximum = -1.0;
    // -1 when neither the call's timeout nor the communication timeout gives a limit.
    double deadline = -1.0;  // the request's own timeout, steady seconds
    DependencyBase* dependency = 0;
};

// Pending requests by handle, held through shared_ptr so waitReply can keep using an entry after
// it lets go of the table's mutex.
struct PendingTable {
    std::mutex mutex;
    std::map<int, std::shared_ptr<Pending>> requests;
    // The last handle given out; see sendAsynchronous for the range.
    int next = 0;
};

PendingTable& pendingTable() {
    static PendingTable t;
    return t;
}

// Called by finish(): takes every entry at once and logs how many were never collected.
void dropAsynchronousRequests() {
    PendingTable& t = pendingTable();
    std::map<int, std::shared_ptr<Pending>> left;
    {
        std::lock_guard<std::mutex> lock(t.mutex);
        // The swap empties the table under the lock, so the polling below runs without holding it.
        left.swap(t.requests);
    }
    if (!left.empty())
        userLog(std::to_string(left.size()) + " asynchronous request(s) never waited for");
    for (std::map<int, std::shared_ptr<Pending>>::iterator it = left.begin(); it != left.end();
         ++it) {
        // A request still on its way is left alone (its object is not
        // released under the ORB's feet).
        bool finished = false;
        try {
            finished = it->second->request->poll_response();
        } catch (...) {
            finished = true;
        }
        if (!finished)
            it->second->request._retn();
    }
}

}  // namespace

// Synchronous dynamic request whose operation name is the service's identifier. It goes to a
// dependency, with retries through callModule, or to the module's own object through call. Returns
// kRequestBadCall for an empty operation or a target that cannot be found.
int dynamicRequest(const std::string& module, const std::string& service,
                   DynamicArguments& arguments, double minimum, double maximum, double timeout) {
    std::string operation = identifierOf(service);
    DependencyBase* dependency = 0;
    if (operation.empty() || !targetOf(module, dependency))
        return kRequestBadCall;
    std::string shown = dependency != 0 ? dependency->name() : moduleName();
    ServiceRequest request(service.c_str(), shown.c_str(), minimum, maximum, timeout);
    auto call = [&](::CORBA::Object_ptr object) {
        ::CORBA::Request_var req = buildRequest(object, operation, arguments, request.info());
        req->invoke();
        raiseIfFailed(req.in());
        // Outputs are stored only after invoke returned and the environment held no exception, so
        // a failed attempt leaves the variables as they were.
        storeOutputs(req.in(), arguments);
    };
    if (dependency != 0)
        return request.callModule(*dependency, call);
    ::CORBA::Object_var self = Runtime::instance()->selfReference();
    return request.call(self, call);
}

// Sends without waiting and returns a handle for waitReply, or a status on failure. The target is
// acquired within the timeout or the -ORVENwait time. A failure to build or send is reported at
// once, with no retry.
int sendAsynchronous(const std::string& module, const std::string& service,
                     DynamicArguments& arguments, double minimum, double maximum, double timeout) {
    std::string operation = identifierOf(service);
    DependencyBase* dependency = 0;
    if (operation.empty() || !targetOf(module, dependency))
        return kRequestBadCall;
    PendingTable& t = pendingTable();
    {
        std::lock_guard<std::mutex> lock(t.mutex);
        // The cap is checked here; the insert happens later, under the lock again.
        if (t.requests.size() >= kMostAsynchronous) {
            userLogLimited("asynchronous", "asynchronous request of " + service +
                                               " refused: " + std::to_string(kMostAsynchronous) +
                                               " requests are waiting for their reply");
            return kRequestBadCall;
        }
    }
    std::shared_ptr<Pending> p = std::make_shared<Pending>();
    p->service = service;
    p->module = dependency != 0 ? dependency->name() : moduleName();
    p->dependency = dependency;
    p->start = steadySeconds();
    EnteringInfo info = makeEnteringInfo(minimum, maximum);
    p->minimum = info.timeMin;
    p->maximum = info.timeMax;
    // own is the request's timeout, else the communication timeout. A positive value sets the
    // deadline waitReply uses when it is given no wait time.
    double own = timeout > 0.0 ? timeout : communicationTimeout();
    if (own > 0.0)
        p->deadline = p->start + own;
    Runtime* rt = Runtime::instance();
    // reach bounds only the resolution of the target. With no timeout and the default wait, the
    // dependency is sought for up to 3 s.
    double reach = p->start + (own > 0.0 ? own : rt->requestWait());
    ::CORBA::Object_var object =
        dependency != 0 ? dependency->acquire(reach) : rt->selfReference()._retn();
    if (::CORBA::is_nil(object))
        return kRequestNoModule;
    try {
        p->request = buildRequest(object.in(), operation, arguments, info);
        // send_deferred sends and returns at once; the reply is collected in waitReply through
        // poll_response and get_response.
        p->request->send_deferred();
    } catch (const ::CORBA::Exception& e) {
        // Made only so the failure is logged and mapped like a synchronous request's.
        ServiceRequest report(service.c_str(), p->module.c_str(), -1.0, -1.0);
        return report.failed(e);
    }
    std::lock_guard<std::mutex> lock(t.mutex);
    // Handles run from 1 to 1000000000, then wrap back to 1, skipping any still in the table. For
    // example, after 1000000000 comes 1, or 2 if 1 is still pending.
    do {
        t.next = t.next >= 1000000000 ? 1 : t.next + 1;
    } while (t.requests.count(t.next) != 0);
    // The entry stays until waitReply collects it or finish() drops it.
    t.requests[t.next] = p;
    return t.next;
}

// Waits for the reply to a handle from sendAsynchronous and stores its outputs. An unknown handle
// gives kRequestBadCall. A wait that times out returns kRequestTimedOut and keeps the entry, so
// the same handle can be waited on again.
int waitReply(int handle, double timeout, DynamicArguments& outputs) {
    PendingTable& t = pendingTable();
    std::shared_ptr<Pending> p;
    {
        std::lock_guard<std::mutex> lock(t.mutex);
        std::map<int, std::shared_ptr<Pending>>::iterator it = t.requests.find(handle);
        if (it == t.requests.end())
            return kRequestBadCall;
        p = it->second;
    }
    // The wait ends at now + timeout when one is given, else at the request's own deadline. With
    // neither, until is -1 and the wait lasts until the reply comes or shutdown is requested.
    double until = timeout > 0.0 ? steadySeconds() + timeout : p->deadline;
    bool finished = false;
    {
        ModuleLockRelease release;
        // Polling pauses double from 0.5 ms to a cap of 20 ms: 0.5, 1, 2, 4, 8, 16, 20, 20 ms and
        // so on. A quick reply is seen early, and a slow one costs few wakeups.
        for (double pause = 0.0005;; pause = std::min(pause * 2.0, 0.02)) {
            try {
                finished = p->request->poll_response();
            } catch (const ::CORBA::Exception&) {
                // An exception while polling counts as finished, so the failure is reported
                // through get_response below instead of being waited on.
                finished = true;
            }
            if (finished)
                break;
            if (until > 0.0 && steadySeconds() >= until)
                break;
            // A deadline takes precedence over shutdown: with a deadline, the wait goes on until
            // it passes even when shutdown is requested.
            if (shutdownRequested() && until <= 0.0)
                break;
            std::this_thread::sleep_for(std::chrono::duration<double>(pause));
        }
    }
    if (!finished)
        return kRequestTimedOut;
    {
        std::lock_guard<std::mutex> lock(t.mutex);
        // Removed before the reply is read, so the handle is invalid after this call whatever the
        // outcome.
        t.requests.erase(handle);
    }
    ServiceRequest report(p->service.c_str(), p->module.c_str(), p->minimum, p->maximum);
    try {
        p->request->get_response();
        raiseIfFailed(p->request.in());
    } catch (const ::CORBA::SystemException& e) {
        // As in callModule, a reachability failure drops the dependency's cached object, only if
        // it is this request's target, and reports the loss; no retry is made.
        if (p->dependency != 0 && reachabilityFailure(e)) {
            ::CORBA::Object_var target = p->request->target();
            p->dependency->invalidate(target.in());
            p->dependency->lost(exceptionName(e));
        }
        return report.failed(e);
    } catch (const ::CORBA::Exception& e) {
        return report.failed(e);
    }
    // The outputs given here receive the values, matched by position among out arguments.
    storeOutputs(p->request.in(), outputs);
    if (p->dependency != 0)
        p->dependency->reached();
    currentContext().lastCommunication = currentTime();
    int r = checkTimeRestriction("request of " + p->service + " of module " + p->module,
                                 steadySeconds() - p->start, p->minimum, p->maximum, "expected");
    return r == 1 ? kRequestLate : kRequestDone;
}

// ---- Scopes --------------------------------------------------------------

namespace {

// How long a request from another module waits for the end of the startup
// logic before it is refused, and how many may wait at a time.
const double kStartupWaitSeconds = 60.0;
const int kMostWaitingForStartup = 32;
std::atomic<int> waitingForStartup(0);

// Counts threads waiting for startup. The count rises even for a thread that is refused, and the
// destructor lowers it, so the 33rd simultaneous waiter is refused while the first 32 wait.
struct WaitingForStartup {
    bool admitted;
    WaitingForStartup() : admitted(++waitingForStartup <= kMostWaitingForStartup) {}
    ~WaitingForStartup() { --waitingForStartup; }
    WaitingForStartup(const WaitingForStartup&) = delete;
    WaitingForStartup& operator=(const WaitingForStartup&) = delete;
};

// A time a caller expects: one that is not a number, infinite or beyond a
// billion seconds says nothing (unbounded).
double callerTime(::CORBA::Float seconds) {
    // NaN fails both comparisons and gives -1, as do negatives, infinity and anything above 1e9.
    return seconds >= 0.0f && seconds <= 1e9f ? static_cast<double>(seconds) : -1.0;
}

// A priority that came with a request: one outside what a priority string
// can give is the default.
int requestPriority(::CORBA::Long priority) {
    // A priority from the wire outside 0 to 1000000 becomes -1, the default.
    return priority >= 0 && priority <= 1000000 ? static_cast<int>(priority) : -1;
}

// COMPLETED_NO tells the caller the service did not run. A caller's again() retries after the
// ending minor, as a reachability failure, but not after the blocked minor.
[[noreturn]] void refuse(::CORBA::ULong minor) {
    throw ::CORBA::TRANSIENT(minor, ::CORBA::COMPLETED_NO);
}

const char* kindText(int kind) {
    switch (kind) {
        case kMonitorService:
            return "monitor ";
        case kHandlerService:
            return "handler ";
        default:
            return "service ";
    }
}

}  // namespace

// An empty section means the thread is outside every scope, as is an ORB thread entering a service
// from another module.
bool runningModuleCode() {
    return !currentContext().section.empty();
}

// Entry to a service call. It refuses the call when the module is ending or the service is
// blocked, and holds outside callers until the startup logic ends. It then counts the request,
// saves and replaces the thread's context and priority, and takes the execution lock if asked.
// Each refusal throws TRANSIENT, and a constructor that throws gets no destructor call.
ServiceScope::ServiceScope(const char* service, const EnteringInfo& info, unsigned group,
                           unsigned position, bool serialize, double designedMinimum,
                           double designedMaximum, int kind)
    : service_(service != 0 ? service : ""),
      caller_(),
      execution_(service_),
      callerMinimum_(callerTime(info.timeMin)),
      callerMaximum_(callerTime(info.timeMax)),
      designedMinimum_(designedMinimum),
      designedMaximum_(designedMaximum),
      kind_(kind),
      serialize_(serialize),
      locked_(false),
      first_(true),
      counted_(false),
      running_(false),
      savedPriority_(currentPriority()),
      lockDepth_(0),
      savedCode_(0) {
    Runtime* rt = Runtime::instance();
    if (rt != 0 && rt->closing())
        refuse(kEndingMinor);
    // Only regular services are refused for being blocked; monitors and handlers are not.
    if (kind_ == kRegularService && execution_.blocked())
        refuse(kBlockedMinor);
    const char* caller = info.caller.in() != 0 ? info.caller.in() : "";
    // The caller's name, cut to 64 characters, is kept only when the caller sent a time bound,
    // since only the report of that bound names it.
    if (callerMinimum_ >= 0.0 || callerMaximum_ >= 0.0)
        caller_ = std::string(caller).substr(0, 64);  // for a report of its time
    // Calls from outside wait for the end of the startup logic; the module's
    // own calls (its startup logic calling its services) do not.
    if (rt != 0 && !rt->startupDone() && !runningModuleCode()) {
        // A waiter that is not admitted is refused with the ending minor, just like one whose 60 s
        // wait ran out.
        WaitingForStartup waiting;
        if (!waiting.admitted || !rt->waitForStartup(kStartupWaitSeconds))
            refuse(kEndingMinor);
    }
    // From here the request counts as pending; counted_ lets the refusal below and the destructor
    // end it exactly once.
    beginRequest();
    counted_ = true;
    SectionContext& ctx = currentContext();
    // The previous section, termination flag and event fields are saved, so nested scopes, such as
    // the startup logic calling its own service, are restored on exit.
    savedSection_.swap(ctx.section);
    savedTerminated_ = ctx.terminated;
    savedCode_ = ctx.eventCode;
    savedOrigin_ = ctx.eventOrigin;
    ctx.section = service_;
    ctx.terminated = false;
    int own = priorities().service(group, position);
    // The priority string's entry for this service wins. Without one, the caller's priority is
    // used if valid, else the default -1.
    setCurrentPriority(own >= 0 ? own : requestPriority(info.priority));
    if (serialize_) {
        // The lock attempt gives up when the run time closes. Because no destructor will run, the
        // context, priority and request count set above are undone by hand before the refusal.
        if (!execution_.lock([rt] { return rt != 0 && rt->closing(); })) {
            ctx.section.swap(savedSection_);
            ctx.terminated = savedTerminated_;
            setCurrentPriority(savedPriority_);
            endRequest();
            counted_ = false;
            refuse(kBlockedMinor);
        }
        locked_ = true;
    }
    // The lock depth after the scope's own lock; the destructor unlocks anything above it that the
    // service left locked.
    lockDepth_ = moduleLock().depthOfThisThread();
    start_ = steadySeconds();
    running_ = true;
}

std::string ServiceScope::what() const {
    return std::string(kindText(kind_)) + service_;
}

// Ends a round once; running_ stops the destructor from checking a round that repeat() already
// ended. Elapsed time is checked against the designed bounds and the caller's bounds separately,
// and is not even read when neither exists.
void ServiceScope::endExecution() {
    if (!running_)
        return;  // the last round was ended and checked already, or never began
    running_ = false;
    execution_.finished();
    const bool designed = designedMinimum_ >= 0.0 || designedMaximum_ >= 0.0;
    const bool expected = callerMinimum_ >= 0.0 || callerMaximum_ >= 0.0;
    if (!designed && !expected)
        return;  // nothing to check: no time taken, no text made
    double elapsed = steadySeconds() - start_;
    // A round the shutdown cut short (its suspension ended early) is not too
    // quick; a maximum still holds.
    const bool cutShort = shutdownRequested();
    // With shutdown requested the minimum is passed as -1, so only the maximum is checked.
    if (designed)
        checkTimeRestriction(what(), elapsed, cutShort ? -1.0 : designedMinimum_, designedMaximum_,
                             "designed");
    if (expected)
        checkTimeRestriction(what(), elapsed, cutShort ? -1.0 : callerMinimum_, callerMaximum_,
                             "expected by " + (caller_.empty() ? std::string("?") : caller_));
}

// Undoes the constructor in reverse: ends the round, gives back locks the service kept, then its
// own lock, then the request count, then the saved context and priority.
ServiceScope::~ServiceScope() {
    endExecution();
    // For example, entering at depth 1 and now at depth 3 means two unlocks bring it back to 1;
    // this is logged at most once in a while per service.
    if (moduleLock().depthOfThisThread() > lockDepth_) {
        userLogLimited("kept lock:" + service_, what() +
                                                    " ended holding the module's lock it took: "
                                                    "the lock is given back");
        while (moduleLock().depthOfThisThread() > lockDepth_)
            moduleLock().unlock();
    }
    // false when the scope never locked, or when repeat() gave the lock back and could not take it
    // again.
    if (locked_)
        moduleLock().unlock();
    if (counted_)
        endRequest();
    SectionContext& ctx = currentContext();
    ctx.section.swap(savedSection_);
    ctx.terminated = savedTerminated_;
    ctx.eventCode = savedCode_;
    ctx.eventOrigin.swap(savedOrigin_);
    setCurrentPriority(savedPriority_);
}

// Loop control for services that run in rounds. The first call only decides whether the first
// round runs. Each later call ends the round, releases the lock, yields, retakes the lock and
// restarts timing. Returns false once the service is terminated, shutdown is requested, or the
// lock cannot be retaken.
bool ServiceScope::repeat() {
    if (first_) {
        first_ = false;
        running_ = !currentContext().terminated && !shutdownRequested();
        return running_;
    }
    endExecution();
    if (locked_) {
        moduleLock().unlock();
        locked_ = false;
    }
    if (currentContext().terminated || shutdownRequested())
        return false;
    // Yielding between release and retake gives other threads waiting for the lock a chance to
    // take it.
    std::this_thread::yield();
    if (serialize_) {
        Runtime* rt = Runtime::instance();
        if (!moduleLock().lockUnless([rt] { return rt != 0 && rt->closing(); }))
            return false;
        locked_ = true;
    }
    start_ = steadySeconds();
    running_ = true;
    return true;
}

// Only marks the thread's context; repeat() sees the mark and ends the loop at the next round.
void ServiceScope::terminate() {
    currentContext().terminated = true;
}

// Holds the module's lock for the whole life of the scope and checks the run time against its
// designed bounds. Unlike ServiceScope, it saves only the section name.
SectionScope::SectionScope(const char* section, double minimum, double maximum)
    : section_(section != 0 ? section : ""),
      minimum_(minimum),
      maximum_(maximum),
      savedSection_(currentContext().section) {
    currentContext().section = section_;
    moduleLock().lock();
    start_ = steadySeconds();
}

SectionScope::~SectionScope() {
    // Checked before the lock is given back, so the time covers the whole locked span.
    checkTimeRestriction(section_, steadySeconds() - start_, minimum_, maximum_, "designed");
    moduleLock().unlock();
    currentContext().section = savedSection_;
}

// NO_PERMISSION reaches the caller as kRequestRefused through statusOf, and COMPLETED_NO says the
// service did not run.
void refuseCall(const char* service) {
    std::string s = service != 0 ? service : "";
    userLogLimited("refused:" + s,
                   "service " + s + " is not callable by other modules: call refused");
    throw ::CORBA::NO_PERMISSION(0, ::CORBA::COMPLETED_NO);
}

// ---- Module and application information ---------------------------------

int requestModuleInfo(const std::string& module, ModuleDescription& description) {
    // Fetches another module's information, or this module's own through its own object, in one
    // call with no retry. Returns 0 on success, kRequestNoModule when no object can be had, else
    // the status of the failure.
    Runtime* rt = Runtime::instance();
    if (rt == 0)
        return kRequestNoModule;
    ::CORBA::Object_var object;
    DependencyBase* dependency = 0;
    if (isThisModule(module)) {
        object = rt->selfReference();
    } else {
        dependency = rt->dependency(module);
        if (dependency == 0)
            return kRequestNoModule;
        object = dependency->acquire(steadySeconds() + rt->requestWait());
    }
    if (::CORBA::is_nil(object))
        return kRequestNoModule;
    try {
        double t = communicationTimeout();
        // Uses the communication timeout, or 5 s when none is set, and clears it on every path
        // afterwards.
        setThreadTimeout(t > 0.0 ? t : 5.0);
        // No remote type check is made; a wrong object shows up as a failure of orven_info.
        OxaModule_var target = OxaModule::_unchecked_narrow(object.in());
        ModuleInfo_var info = target->orven_info();
        setThreadTimeout(0.0);
        description.name = info->name.in();
        description.identifier = info->identifier.in();
        description.version = info->version.in();
        description.lowestPriority = info->lowestPriority;
        description.highestPriority = info->highestPriority;
        description.pendingRequests = info->pendingRequests;
        description.handledEvents.clear();
        // At most 4096 event names are copied, however many the module sends.
        for (::CORBA::ULong i = 0; i < info->handledEvents.length() && i < 4096; ++i)
            description.handledEvents.push_back(info->handledEvents[i].in());
        if (dependency != 0)
            dependency->reached();
        return 0;
    } catch (const ::CORBA::SystemException& e) {
        setThreadTimeout(0.0);
        if (dependency != 0 && reachabilityFailure(e)) {
            dependency->invalidate(object.in());
            dependency->lost(exceptionName(e));
        }
        return statusOf(e);
    } catch (const ::CORBA::Exception& e) {
        setThreadTimeout(0.0);
        return statusOf(e);
    }
}

// Lists the application's running modules: names bound with kind OXA in the naming service whose
// objects answer orven_name, sorted. Returns 0, kRequestNoModule without a naming service, or
// kRequestFailed when the listing fails.
int applicationInfo(ApplicationDescription& description) {
    description.modules.clear();
    description.priorities = priorities().text();
    Runtime::Impl* impl = shared().impl;
    std::string why;
    if (impl == 0 || !impl->findNaming(why))
        return kRequestNoModule;
    CosNaming::NamingContext_var ctx = impl->namingContext();
    ModuleLockRelease release;
    setThreadTimeout(2.0);
    try {
        CosNaming::BindingList_var list;
        CosNaming::BindingIterator_var rest;
        // A single list call returns at most 1000 bindings; the iterator holding any more is
        // destroyed at once, so those are not listed.
        ctx->list(1000, list.out(), rest.out());
        if (!::CORBA::is_nil(rest))
            rest->destroy();
        for (::CORBA::ULong i = 0; i < list->length(); ++i) {
            const CosNaming::Binding& b = list[i];
            // Only plain object bindings with a one-component name of kind OXA, the shape nameOf
            // makes, are taken.
            if (b.binding_type != CosNaming::nobject || b.binding_name.length() != 1 ||
                std::string(b.binding_name[0].kind.in()) != "OXA")
                continue;
            try {
                ::CORBA::Object_var obj = ctx->resolve(b.binding_name);
                OxaModule_var m = OxaModule::_unchecked_narrow(obj.in());
                ::CORBA::String_var name = m->orven_name();
                description.modules.push_back(name.in());
            } catch (const ::CORBA::Exception&) {
                // bound but gone: not a running module of the application
            }
        }
    } catch (const ::CORBA::Exception& e) {
        setThreadTimeout(0.0);
        userLogLimited("application", "the naming service cannot be listed: " + exceptionName(e));
        return kRequestFailed;
    }
    setThreadTimeout(0.0);
    // Sorted by module name, so the order does not depend on the naming service.
    std::sort(description.modules.begin(), description.modules.end());
    return 0;
}

// ---- Timing and checks ---------------------------------------------------

void events::setCallTimeout(double seconds) {
    setThreadTimeout(seconds);
}

// Sets the default timeout for requests that give none. A negative value or NaN is refused with
// -1, and anything above a day is capped. For example, 1.5 s is stored as 1500000 microseconds; 0
// means no timeout.
int setCommunicationTimeout(double seconds) {
    if (!(seconds >= 0.0))
        return -1;
    if (seconds > 86400.0)
        seconds = 86400.0;
    shared().timeoutMicroseconds = static_cast<long long>(seconds * 1e6);
    return 0;
}

double communicationTimeout() {
    return static_cast<double>(shared().timeoutMicroseconds.load()) / 1e6;
}

Time lastCommunicationTime() {
    return currentContext().lastCommunication;
}

// Probes every known dependency, generated or made by name, and returns true if any is
// unreachable. The pointers are copied under the mutex and probed without it, each probe taking up
// to about 2 s.
bool checkDisconnection() {
    std::vector<DependencyBase*> deps;
    {
        std::lock_guard<std::mutex> lock(shared().mutex);
        for (std::map<std::string, DependencyBase*>::const_iterator it =
                 shared().dependencies.begin();
             it != shared().dependencies.end(); ++it)
            deps.push_back(it->second);
    }
    ModuleLockRelease release;
    bool lost = false;
    for (size_t i = 0; i < deps.size(); ++i) {
        if (!deps[i]->reachable())
            lost = true;
    }
    return lost;
}

}  // namespace ORVEN
