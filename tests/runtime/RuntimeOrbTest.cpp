// The run-time support with an ORB, without a naming service that answers:
// the program's command line, the servant's base operations, signals,
// serialisation, service scopes, and requests on the module's own object
// (static, dynamic and asynchronous).
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include "RuntimeProbe.h"
#include "orven_events.h"
#include "orven_voxl.h"

namespace {

using orven::test::ProbeServant;

// The module's program with the given command line (after the program name).
class RuntimeProgram {
  public:
    explicit RuntimeProgram(const std::vector<std::string>& args) : args_(args) {
        args_.insert(args_.begin(), "test");
        for (std::string& a : args_)
            argv_.push_back(a.data());
        argv_.push_back(nullptr);
        argc_ = static_cast<int>(args_.size());
        runtime_ = new ORVEN::Runtime(argc_, argv_.data(), "Self Test", "Self_Test", 1, 2);
    }
    ~RuntimeProgram() {
        if (runtime_->started() && !finished_)
            runtime_->finish();
        delete runtime_;
        ORVEN::resetShutdown();
        ORVEN::priorities().clear();
    }
    ORVEN::Runtime& runtime() { return *runtime_; }
    int finish() {
        finished_ = true;
        return runtime_->finish();
    }

  private:
    std::vector<std::string> args_;
    std::vector<char*> argv_;
    int argc_ = 0;
    ORVEN::Runtime* runtime_ = nullptr;
    bool finished_ = false;
};

// A naming service named on the command line that cannot be reached.
const char* kNowhere = "NameService=corbaloc::127.0.0.1:1/NameService";

class RuntimeOrb : public ::testing::Test {
  protected:
    void SetUp() override {
        ORVEN::resetShutdown();
        program_.reset(new RuntimeProgram({"M10:20,G0S0:15,G0S1:*", "-ORVENwait", "0.2", "-user",
                                           "value", "-ORBInitRef", kNowhere}));
        runtime_ = &program_->runtime();
    }
    void TearDown() override { program_.reset(); }

    // The module's servant, activated, and its object.
    ProbeServant* activate() {
        ProbeServant* servant = new ProbeServant;
        servant->_add_ref();  // the test keeps it for its counts
        EXPECT_TRUE(runtime_->activate(servant));
        ::CORBA::Object_var self = runtime_->selfReference();
        probe_ = ORVEN::Probe::OXA_Probe::_narrow(self);
        kept_.reset(servant);
        return servant;
    }

    std::unique_ptr<RuntimeProgram> program_;
    ORVEN::Runtime* runtime_ = nullptr;
    ORVEN::Probe::OXA_Probe_var probe_;
    struct Release {
        void operator()(ProbeServant* s) const { s->_remove_ref(); }
    };
    std::unique_ptr<ProbeServant, Release> kept_;
};

TEST_F(RuntimeOrb, StartsAndReadsItsCommandLine) {
    ASSERT_TRUE(runtime_->started());
    EXPECT_EQ(ORVEN::Runtime::instance(), runtime_);
    EXPECT_EQ(ORVEN::moduleName(), "Self Test");
    EXPECT_TRUE(ORVEN::priorities().present());
    EXPECT_EQ(ORVEN::priorities().service(0, 0), 15);
    EXPECT_DOUBLE_EQ(runtime_->requestWait(), 0.2);
    std::string v;
    EXPECT_EQ(ORVEN::readArgument("-user", v), 0);
    EXPECT_EQ(v, "value");
    EXPECT_EQ(ORVEN::readArgument("-ORVENwait", v), 1);  // taken by the run time
}

// Bad values of the run time's options are refused with a line that says
// what is wrong; the program does not start.
TEST(RuntimeOptions, BadValuesAreRefused) {
    const std::vector<std::pair<std::vector<std::string>, std::string> > cases = {
        {{"-ORVENwait", "soon"}, "-ORVENwait takes a number of seconds"},
        {{"-ORVENwait", "-1"}, "-ORVENwait takes a number of seconds"},
        {{"-ORVENwait", "1e9"}, "-ORVENwait takes a number of seconds"},
        {{"-ORVENwait"}, "the option -ORVENwait needs a value"},
        {{"M12:x"}, "the priority string \"M12:x\" is not understood"},
        {{"-ORVENpriorities", "G0S0:1"}, "the priority string \"G0S0:1\" is not understood"},
        {{"-ORVENuserlog", "/nonexistent-dir/x/user.log"}, "cannot be opened for writing"},
        {{"-ORVENwait", "nan"}, "-ORVENwait takes a number of seconds"},
        {{"-ORVENwait", "inf"}, "-ORVENwait takes a number of seconds"},
        {{"-ORVENwait", "2s"}, "-ORVENwait takes a number of seconds"},
        {{"-ORVENsslCA", "/etc/hostname"}, "needs both -ORVENsslCA FILE"},
        {{"-ORVENsslKey", "/etc/hostname"}, "needs both -ORVENsslCA FILE"},
        {{"-ORVENsslCA", "/nonexistent/ca.pem", "-ORVENsslKey", "/etc/hostname"},
         "the file /nonexistent/ca.pem of the SSL transport cannot be read"},
        {{"-ORVENsslCA", "/etc/hostname", "-ORVENsslKey", "/etc/hostname", "-ORBendPoint",
          "giop:tcp::"},
         "every -ORBendPoint is giop:ssl:HOST:PORT, not giop:tcp::"},
        {{"-ORVENsslCA", "/etc/hostname", "-ORVENsslKey", "/etc/hostname",
          "-ORBserverTransportRule", "* tcp"},
         "the run time sets -ORBserverTransportRule itself"},
        {{"-ORVENsslPassword", "/nonexistent/password"}, "the password file"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"-ORBInitRef", kNowhere};
        args.insert(args.end(), c.first.begin(), c.first.end());
        RuntimeProgram program(args);
        EXPECT_FALSE(program.runtime().started()) << c.second;
        EXPECT_NE(ORVEN::lastUserLogLine().find(c.second), std::string::npos)
            << ORVEN::lastUserLogLine();
    }
}

// Without any naming service the program says how to name one, and a
// program that was never bound does not end with 0.
TEST(RuntimeOptions, WithoutANamingServiceTheProgramSaysWhatIsMissing) {
    RuntimeProgram program({});
    ASSERT_TRUE(program.runtime().started());
    EXPECT_NE(ORVEN::lastUserLogLine().find("-ORBInitRef NameService=corbaloc::"),
              std::string::npos)
        << ORVEN::lastUserLogLine();
    ASSERT_TRUE(program.runtime().activate(new ProbeServant));
    EXPECT_EQ(program.finish(), 3);
    EXPECT_NE(ORVEN::lastUserLogLine().find("ended without ever being bound"), std::string::npos)
        << ORVEN::lastUserLogLine();
}

// The run time takes over the reference to the servant it is given, also
// when the servant cannot be activated: nothing is leaked.
TEST(RuntimeActivation, AServantThatCannotBeActivatedIsReleased) {
    std::atomic<bool> destroyed(false);
    {
        RuntimeProgram refused({"-ORVENwait", "never"});
        ASSERT_FALSE(refused.runtime().started());
        EXPECT_FALSE(refused.runtime().activate(new ProbeServant(&destroyed)));
        EXPECT_TRUE(destroyed) << "the servant of a program that did not start is leaked";
    }
    destroyed = false;
    RuntimeProgram program({"-ORBInitRef", kNowhere});
    ASSERT_TRUE(program.runtime().started());
    ProbeServant* servant = new ProbeServant(&destroyed);
    servant->_add_ref();  // the test's own reference
    ASSERT_TRUE(program.runtime().activate(servant));
    const CORBA::ULong active = servant->_refcount_value();
    servant->_add_ref();  // handed over with the second activation, which fails
    EXPECT_FALSE(program.runtime().activate(servant));
    EXPECT_EQ(servant->_refcount_value(), active);
    EXPECT_NE(ORVEN::lastUserLogLine().find("could not be activated: ServantAlreadyActive"),
              std::string::npos)
        << ORVEN::lastUserLogLine();
    servant->_remove_ref();
    EXPECT_FALSE(destroyed);
}

TEST_F(RuntimeOrb, ServantAnswersItsBaseOperations) {
    ASSERT_TRUE(runtime_->started());
    activate();
    CORBA::String_var name = probe_->orven_name();
    EXPECT_STREQ(name.in(), "Self Test");
    ORVEN::ModuleInfo_var info = probe_->orven_info();
    EXPECT_STREQ(info->identifier.in(), "Self_Test");
    EXPECT_EQ(info->lowestPriority, 10);
    EXPECT_EQ(info->highestPriority, 20);
    // A nil handler, a name too long for a subscriber and a subscription
    // without a token are refused.
    const ORVEN::SubscriptionToken token = ORVEN::events::makeToken();
    EXPECT_FALSE(probe_->orven_subscribe("Other", 101, ORVEN::BetaEventHandler::_nil(), token));
    EXPECT_FALSE(probe_->orven_subscribe(std::string(300, 'x').c_str(), 101, probe_.in(), token));
    EXPECT_FALSE(
        probe_->orven_subscribe("Other", 101, probe_.in(), ORVEN::SubscriptionToken{0, 0}));

    ORVEN::ModuleDescription d;
    ASSERT_EQ(ORVEN::requestModuleInfo("This module", d), 0);
    EXPECT_EQ(d.name, "Self Test");
    EXPECT_EQ(d.highestPriority, 20);
}

// Handlers of the module's own events run at once, with the module's name
// as origin; a delivery from a module this one did not subscribe to is
// ignored; a subscriber of the module's events gets them.
TEST_F(RuntimeOrb, EventsReachTheirHandlersWithTheModulesName) {
    ASSERT_TRUE(runtime_->started());
    activate();
    std::mutex m;
    std::vector<std::string> seen;
    auto record = [&](const std::string& what) {
        std::lock_guard<std::mutex> lock(m);
        seen.push_back(what);
    };
    runtime_->registerHandler("ORVEN::Self_Test::Done", 201, 0, 1, "OnDone",
                              [&](const char* origin, ORVEN::EnteringInfo& info) {
                                  record(std::string("OnDone from ") + origin + " code " +
                                         std::to_string(ORVEN::eventCode()) + " caller " +
                                         info.caller.in());
                              });
    runtime_->registerHandler(
        "ORVEN::Camera::Ready", 101, 0, 0, "OnReady",
        [&](const char*, ORVEN::EnteringInfo&) { record("OnReady from " + ORVEN::eventOrigin()); });
    ASSERT_TRUE(runtime_->runStartup([] {}));

    EXPECT_EQ(ORVEN::sendNotification(201), 1);
    EXPECT_EQ(ORVEN::sendNotification(999), 0);
    // Camera was never reached: its events are not accepted. Nor is the
    // module's own notification from outside.
    ORVEN::EnteringInfo info = ORVEN::makeEnteringInfo(-1, -1);
    probe_->orven_deliver("Camera", 101, info, ORVEN::events::makeToken());
    EXPECT_NE(ORVEN::lastUserLogLine().find("beta event 101 said to come from \"Camera\" "
                                            "refused: it does not carry the token"),
              std::string::npos)
        << ORVEN::lastUserLogLine();
    probe_->orven_deliver("Self Test", 201, info, ORVEN::events::makeToken());
    // A module subscribed to the event gets it (here the module itself, which
    // refuses it as it did not subscribe to itself).
    const ORVEN::SubscriptionToken other = ORVEN::events::makeToken();
    EXPECT_TRUE(probe_->orven_subscribe("Other", 201, probe_.in(), other));
    EXPECT_TRUE(probe_->orven_subscribe("Other", 201, probe_.in(), other));  // renewal
    EXPECT_EQ(ORVEN::sendBetaEvent(201), 2);  // own handler + subscriber "Other"
    // Only the subscription's own token ends it.
    probe_->orven_unsubscribe("Other", 201, ORVEN::events::makeToken());
    EXPECT_EQ(ORVEN::sendBetaEvent(201), 2);
    probe_->orven_unsubscribe("Other", 201, other);
    EXPECT_EQ(ORVEN::sendBetaEvent(201), 1);
    ORVEN::events::stop();  // the deliveries made

    std::lock_guard<std::mutex> lock(m);
    EXPECT_EQ(
        std::count(seen.begin(), seen.end(), "OnDone from Self Test code 201 caller Self Test"), 4);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), "OnReady from Camera"), 0);
}

// Handlers set and removed at run time, and waiting for an event.
TEST_F(RuntimeOrb, HandlersAreSetRemovedAndEventsWaitedFor) {
    ASSERT_TRUE(runtime_->started());
    activate();
    std::atomic<int> runs(0);
    runtime_->registerHandler("ORVEN::Self_Test::Done", 201, 0, 1, "OnDone",
                              [&](const char*, ORVEN::EnteringInfo&) { ++runs; });
    ASSERT_TRUE(runtime_->runStartup([] {}));
    EXPECT_EQ(ORVEN::removeBetaHandler("OnDone", "Self_Test", 201), 0);
    EXPECT_EQ(ORVEN::removeBetaHandler("OnDone", "Self_Test", 201), -1);
    EXPECT_EQ(ORVEN::sendBetaEvent(201), 0);
    EXPECT_EQ(ORVEN::setBetaHandler("OnDone", "Self Test", 202), 0);  // another event
    EXPECT_EQ(ORVEN::sendBetaEvent(202), 1);
    EXPECT_EQ(ORVEN::setBetaHandler("Nothing", "Self_Test", 201), -1);
    EXPECT_EQ(runs, 1);

    std::string origin;
    EXPECT_EQ(ORVEN::waitBetaEvent("Self_Test", 203, 0.05, origin), -2);
    std::thread sender([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ORVEN::sendBetaEvent(203);
    });
    EXPECT_EQ(ORVEN::waitBetaEvent("Self_Test", 203, 5.0, origin), 0);
    EXPECT_EQ(origin, "Self Test");
    sender.join();
}

// Handlers, monitor rounds and non-reentrant services never run at the same
// time; a service that sends a notification runs its handler in its own
// thread without blocking itself.
TEST_F(RuntimeOrb, HandlersAreSerialisedWithNonReentrantServices) {
    ASSERT_TRUE(runtime_->started());
    std::atomic<int> inside(0);
    std::atomic<int> most(0);
    auto busy = [&] {
        int now = ++inside;
        int seen = most;
        while (now > seen && !most.compare_exchange_weak(seen, now)) {
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        --inside;
    };
    std::atomic<int> handled(0);
    runtime_->registerHandler(
        "ORVEN::Self_Test::Tick", 301, 0, 1, "OnTick", [&](const char*, ORVEN::EnteringInfo& info) {
            ORVEN::ServiceScope scope("OnTick", info, 0, 1, true, -1, -1, ORVEN::kHandlerService);
            busy();
            ++handled;
        });
    ASSERT_TRUE(runtime_->runStartup([] {}));
    std::vector<std::thread> threads;
    for (int i = 0; i < 3; ++i) {
        threads.emplace_back([&] {
            for (int k = 0; k < 10; ++k) {
                ORVEN::EnteringInfo info = ORVEN::makeEnteringInfo(-1, -1);
                ORVEN::ServiceScope scope("Move", info, 0, 0, true);
                busy();
            }
        });
        threads.emplace_back([&] {
            for (int k = 0; k < 10; ++k)
                ORVEN::sendNotification(301);
        });
    }
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(most, 1);
    EXPECT_EQ(handled, 30);
    // From inside a non-reentrant service.
    {
        ORVEN::EnteringInfo info = ORVEN::makeEnteringInfo(-1, -1);
        ORVEN::ServiceScope scope("Move", info, 0, 0, true);
        EXPECT_EQ(ORVEN::sendNotification(301), 1);
    }
    EXPECT_EQ(handled, 31);
}

// Before the startup logic has ended, only the module itself is served:
// its startup logic calling its own services through its own object. A
// caller from outside is held back until the end of the startup logic,
// whatever name it writes into its entering information (here the
// module's own), and a failed startup logic serves nobody.
TEST_F(RuntimeOrb, OnlyTheModuleItselfIsServedBeforeItsStartupEnds) {
    ASSERT_TRUE(runtime_->started());
    ProbeServant* servant = activate();
    auto add = [&](ORVEN::EnteringInfo info) {
        CORBA::Long sum = 0;
        CORBA::Double half = 0;
        CORBA::String_var text;
        probe_->add(1, 2.0, sum, half, text.out(), info);
        return sum;
    };
    std::atomic<int> outside(-1);
    std::thread forger([&] {
        ORVEN::EnteringInfo info = ORVEN::makeEnteringInfo(-1, -1);
        info.caller = CORBA::string_dup("Self Test");  // the module's own name
        outside = add(info);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(servant->calls, 0) << "served before the startup logic ended";
    int during = -1;
    ASSERT_TRUE(runtime_->runStartup([&] {
        ORVEN::SectionScope scope("startup logic");
        during = add(ORVEN::makeEnteringInfo(-1, -1));
        EXPECT_EQ(servant->calls, 1) << "the module's own call waits for nothing";
    }));
    EXPECT_EQ(during, 3);
    forger.join();
    EXPECT_EQ(outside, 3);
    EXPECT_EQ(servant->calls, 2);
}

TEST(RuntimeStartup, AFailedStartupLogicServesNobodyAndEndsWithOne) {
    RuntimeProgram program({"-ORBInitRef", kNowhere});
    ORVEN::Runtime& runtime = program.runtime();
    ASSERT_TRUE(runtime.started());
    EXPECT_FALSE(runtime.runStartup([] { throw std::runtime_error("camera not found"); }));
    EXPECT_TRUE(ORVEN::shutdownRequested());
    EXPECT_NE(ORVEN::lastUserLogLine().find("the startup logic failed"), std::string::npos)
        << ORVEN::lastUserLogLine();
    ORVEN::EnteringInfo info = ORVEN::makeEnteringInfo(-1, -1);
    EXPECT_THROW(ORVEN::ServiceScope("Move", info, 0, 0, true), CORBA::TRANSIENT);
    EXPECT_EQ(program.finish(), 1);
}

TEST_F(RuntimeOrb, NonReentrantServicesAreSerialisedAndRefusedWhenClosing) {
    ASSERT_TRUE(runtime_->started());
    ASSERT_TRUE(runtime_->runStartup([] {}));
    std::atomic<int> inside(0);
    std::atomic<int> most(0);
    auto service = [&] {
        ORVEN::EnteringInfo info = ORVEN::makeEnteringInfo(-1, -1);
        ORVEN::ServiceScope scope("Move", info, 0, 0, true);
        int now = ++inside;
        if (now > most)
            most = now;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        --inside;
    };
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i)
        threads.emplace_back(service);
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(most, 1);

    // Priorities: the table's value, else the caller's.
    {
        ORVEN::EnteringInfo info = ORVEN::makeEnteringInfo(-1, -1);
        info.priority = 12;
        ORVEN::ServiceScope a("Move", info, 0, 0, false);
        EXPECT_EQ(ORVEN::currentPriority(), 15);
        ORVEN::ServiceScope b("Ping", info, 0, 1, false);
        EXPECT_EQ(ORVEN::currentPriority(), 12);
        EXPECT_EQ(ORVEN::currentContext().section, "Ping");
    }

    runtime_->finishPendingRequests(1.0);
    ORVEN::EnteringInfo info = ORVEN::makeEnteringInfo(-1, -1);
    EXPECT_THROW(ORVEN::ServiceScope("Move", info, 0, 0, true), CORBA::TRANSIENT);
}

// A reentrant service takes the module's lock where it touches the
// module's state, for a block or explicitly; a service that ends still
// holding what it took gives it back.
TEST_F(RuntimeOrb, ReentrantServicesTakeTheModulesLockWhenTheyNeedIt) {
    ASSERT_TRUE(runtime_->started());
    ASSERT_TRUE(runtime_->runStartup([] {}));
    long counter = 0;  // the module's state, without atomics
    auto reentrant = [&] {
        ORVEN::EnteringInfo info = ORVEN::makeEnteringInfo(-1, -1);
        ORVEN::ServiceScope scope("Count", info, 0, 1, false);
        ORVEN::ModuleLockScope ORVEN_MODULE_LOCK_SCOPE;
        counter = counter + 1;
    };
    auto serialised = [&] {
        ORVEN::EnteringInfo info = ORVEN::makeEnteringInfo(-1, -1);
        ORVEN::ServiceScope scope("Reset", info, 0, 0, true);
        ORVEN::ModuleLockScope ORVEN_MODULE_LOCK_SCOPE;  // held already: taken again
        counter = counter + 1;
    };
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i) {
        threads.emplace_back([&] {
            for (int k = 0; k < 500; ++k)
                reentrant();
        });
        threads.emplace_back([&] {
            for (int k = 0; k < 100; ++k)
                serialised();
        });
    }
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(counter, 4 * 600);
    EXPECT_FALSE(ORVEN::moduleLock().heldByThisThread());

    EXPECT_EQ(ORVEN::unlockModule(), -1);
    {
        ORVEN::EnteringInfo info = ORVEN::makeEnteringInfo(-1, -1);
        ORVEN::ServiceScope scope("Forgetful", info, 0, 1, false);
        EXPECT_EQ(ORVEN::lockModule(), 0);
        EXPECT_EQ(ORVEN::lockModule(), 0);
        EXPECT_EQ(ORVEN::unlockModule(), 0);
    }
    EXPECT_FALSE(ORVEN::moduleLock().heldByThisThread());
    EXPECT_NE(ORVEN::lastUserLogLine().find("service Forgetful ended holding the module's lock"),
              std::string::npos)
        << ORVEN::lastUserLogLine();
    std::thread other([] {
        ORVEN::moduleLock().lock();
        ORVEN::moduleLock().unlock();
    });
    other.join();  // nobody is kept waiting
}

TEST_F(RuntimeOrb, PermanentLoopsEndOnTerminateAndShutdown) {
    ASSERT_TRUE(runtime_->started());
    ASSERT_TRUE(runtime_->runStartup([] {}));
    ORVEN::EnteringInfo info = ORVEN::monitorEnteringInfo("Watch", 0, 0);
    EXPECT_EQ(info.priority, 15);
    int rounds = 0;
    {
        ORVEN::ServiceScope scope("Watch", info, 0, 0, true, -1, -1, ORVEN::kMonitorService);
        while (scope.repeat()) {
            if (++rounds == 3)
                scope.terminate();
        }
    }
    EXPECT_EQ(rounds, 3);
    EXPECT_FALSE(ORVEN::currentContext().terminated);  // restored after the service
    ORVEN::requestShutdown();
    rounds = 0;
    {
        ORVEN::ServiceScope scope("Watch", info, 0, 0, false, -1, -1, ORVEN::kMonitorService);
        while (scope.repeat())
            ++rounds;
    }
    EXPECT_EQ(rounds, 0);
}

// A round of a permanent service that the shutdown cuts short is counted once
// and is not reported as quicker than its designed minimum.
TEST_F(RuntimeOrb, ARoundTheShutdownCutsShortIsCountedOnceAndNotTooQuick) {
    ASSERT_TRUE(runtime_->started());
    ASSERT_TRUE(runtime_->runStartup([] {}));
    static const ORVEN::ServiceDescription table[] = {
        {"Servo", "Servo", 0, 0, 0.05, -1, false, ORVEN::kMonitorService}};
    ORVEN::registerServices(table, 1);
    ORVEN::EnteringInfo info = ORVEN::monitorEnteringInfo("Servo", 0, 0);
    ORVEN::userLog("marker");
    int rounds = 0;
    {
        ORVEN::ServiceScope scope("Servo", info, 0, 0, false, 0.05, -1, ORVEN::kMonitorService);
        while (scope.repeat()) {
            if (++rounds == 1)
                ORVEN::requestShutdown();  // as SIGTERM does in the middle of a round
        }
    }
    EXPECT_EQ(rounds, 1);
    EXPECT_NE(ORVEN::lastUserLogLine().find("marker"), std::string::npos)
        << ORVEN::lastUserLogLine();
    ORVEN::ServiceState state;
    ASSERT_EQ(ORVEN::serviceState("Servo", state), 0);
    EXPECT_EQ(state.executions, 1u);
    ORVEN::registerServices(nullptr, 0);
}

// Every execution is checked against the designed time restriction of the
// service (and every round of a permanent one), in seconds.
TEST_F(RuntimeOrb, DesignedTimeRestrictionsAreChecked) {
    ASSERT_TRUE(runtime_->started());
    ASSERT_TRUE(runtime_->runStartup([] {}));
    ORVEN::EnteringInfo info = ORVEN::makeEnteringInfo(-1, -1);
    {
        ORVEN::ServiceScope scope("calibrate", info, 0, 0, true, 0.0, 0.01);
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    EXPECT_NE(ORVEN::lastUserLogLine().find("service calibrate took 0.0"), std::string::npos)
        << ORVEN::lastUserLogLine();
    EXPECT_NE(ORVEN::lastUserLogLine().find("more than the designed maximum of 0.01 s"),
              std::string::npos)
        << ORVEN::lastUserLogLine();
    ORVEN::userLog("marker");
    { ORVEN::ServiceScope scope("quick", info, 0, 0, true, 0.0, 5.0); }
    EXPECT_EQ(ORVEN::lastUserLogLine().find("marker") != std::string::npos, true);
    {
        ORVEN::ServiceScope scope("servo", info, 0, 0, true, 0.05, -1, ORVEN::kMonitorService);
        int rounds = 0;
        while (scope.repeat() && ++rounds < 3) {
        }
    }
    EXPECT_NE(ORVEN::lastUserLogLine().find("time restriction undershot: monitor servo took 0"),
              std::string::npos)
        << ORVEN::lastUserLogLine();
    {
        ORVEN::SectionScope scope("startup logic", 0.0, 0.001);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_NE(ORVEN::lastUserLogLine().find("startup logic took"), std::string::npos)
        << ORVEN::lastUserLogLine();
}

// Requests of the module's own services: static, dynamic and asynchronous,
// with their outputs and statuses.
TEST_F(RuntimeOrb, RequestsOfTheModulesOwnServices) {
    ASSERT_TRUE(runtime_->started());
    ProbeServant* servant = activate();
    ASSERT_TRUE(runtime_->runStartup([] {}));

    ORVEN::Probe::OXA_Probe_var object = ORVEN::Probe::OXA_Probe::_duplicate(probe_.in());
    CORBA::Long sum = 0;
    CORBA::Double half = 0;
    CORBA::String_var text;
    {
        ORVEN::ServiceRequest request("add", "Self Test", 0, 10);
        EXPECT_EQ(request.call(object,
                               [&](auto target) {
                                   target->add(2, 5.0, sum, half, text.out(), request.info());
                               }),
                  0);
    }
    EXPECT_EQ(sum, 7);
    EXPECT_DOUBLE_EQ(half, 2.5);
    EXPECT_STREQ(text.in(), "from Self Test");

    // Dynamic: inputs and outputs of several kinds, by the service's name.
    long dsum = 0;
    double dhalf = 0;
    std::string dtext;
    {
        ORVEN::DynamicArguments arguments;
        arguments.in(40);
        arguments.in(3.0);
        arguments.out(dsum);
        arguments.out(dhalf);
        arguments.out(dtext);
        EXPECT_EQ(ORVEN::dynamicRequest("This module", "add", arguments, -1, -1), 0);
    }
    EXPECT_EQ(dsum, 43);
    EXPECT_DOUBLE_EQ(dhalf, 1.5);
    EXPECT_EQ(dtext, "from Self Test");
    {
        ORVEN::DynamicArguments none;
        EXPECT_EQ(ORVEN::dynamicRequest("This module", "no such service", none, -1, -1),
                  ORVEN::kRequestBadCall);
    }

    // Asynchronous: sent, then its reply waited for.
    long asum = 0;
    double ahalf = 0;
    std::string atext;
    int handle;
    {
        ORVEN::DynamicArguments arguments;
        arguments.in(1);
        arguments.in(1.0);
        arguments.out(asum);
        arguments.out(ahalf);
        arguments.out(atext);
        handle = ORVEN::sendAsynchronous("This module", "add", arguments, -1, -1);
    }
    ASSERT_GT(handle, 0);
    {
        ORVEN::DynamicArguments outputs;
        outputs.out(asum);
        outputs.out(ahalf);
        outputs.out(atext);
        EXPECT_EQ(ORVEN::waitReply(handle, 5.0, outputs), 0);
    }
    EXPECT_EQ(asum, 2);
    EXPECT_DOUBLE_EQ(ahalf, 0.5);
    EXPECT_EQ(atext, "from Self Test");
    ORVEN::DynamicArguments nothing;
    EXPECT_EQ(ORVEN::waitReply(handle, 1.0, nothing), ORVEN::kRequestBadCall);  // gone
    EXPECT_EQ(ORVEN::waitReply(987654, 1.0, nothing), ORVEN::kRequestBadCall);

    // A slow one: the reply is not there within the wait, then it is; it is
    // later than the caller expects (status 1) and overruns its design.
    {
        ORVEN::DynamicArguments arguments;
        arguments.in(0.3);
        handle = ORVEN::sendAsynchronous("This module", "slow", arguments, 0, 0.1);
    }
    ASSERT_GT(handle, 0);
    EXPECT_EQ(ORVEN::waitReply(handle, 0.05, nothing), ORVEN::kRequestTimedOut);
    EXPECT_EQ(ORVEN::waitReply(handle, 5.0, nothing), ORVEN::kRequestLate);
    EXPECT_GE(servant->calls, 4);

    // Blocked requests are refused with their own status.
    static const ORVEN::ServiceDescription table[] = {
        {"add", "add", 0, 0, -1, -1, true, ORVEN::kRegularService}};
    ORVEN::registerServices(table, 1);
    ASSERT_EQ(ORVEN::blockRequests("add", true), 0);
    {
        ORVEN::ServiceRequest request("add", "Self Test", -1, -1);
        EXPECT_EQ(request.call(object,
                               [&](auto target) {
                                   target->add(2, 5.0, sum, half, text.out(), request.info());
                               }),
                  ORVEN::kRequestBlocked);
    }
    ORVEN::blockRequests("add", false);
    ORVEN::registerServices(nullptr, 0);
}

TEST_F(RuntimeOrb, RequestsReportLatenessAndFailures) {
    ASSERT_TRUE(runtime_->started());
    {
        ORVEN::ServiceRequest r("Move", "Arm", 0, 1000, -1);
        EXPECT_STREQ(r.info().caller.in(), "Self Test");
        EXPECT_FLOAT_EQ(r.info().timeMax, 1000.0f);
        EXPECT_EQ(r.done(), 0);
    }
    {
        ORVEN::ServiceRequest r("Move", "Arm", 0, 0.001, -1);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_EQ(r.done(), 1);
        EXPECT_NE(ORVEN::lastUserLogLine().find("request of Move of module Arm took"),
                  std::string::npos)
            << ORVEN::lastUserLogLine();
    }
    {
        ORVEN::ServiceRequest r("Move", "Arm", -1, 5, -1);  // no minimum: no maximum either
        EXPECT_FLOAT_EQ(r.info().timeMin, -1.0f);
        EXPECT_FLOAT_EQ(r.info().timeMax, -1.0f);
        EXPECT_EQ(r.failed(CORBA::TIMEOUT()), -2);
        EXPECT_EQ(r.failed(CORBA::NO_PERMISSION()), -4);
        EXPECT_EQ(r.failed(CORBA::TRANSIENT()), -1);
        EXPECT_EQ(r.failed(CORBA::BAD_OPERATION()), -6);
        EXPECT_EQ(r.noObject(), -3);
    }
    EXPECT_EQ(ORVEN::setCommunicationTimeout(-1), -1);
    EXPECT_EQ(ORVEN::setCommunicationTimeout(0.25), 0);
    EXPECT_DOUBLE_EQ(ORVEN::communicationTimeout(), 0.25);
    EXPECT_EQ(ORVEN::setCommunicationTimeout(0), 0);
    // No dependency registered: nothing is disconnected.
    EXPECT_FALSE(ORVEN::checkDisconnection());
    // A module that cannot be had: the request gives up after -ORVENwait,
    // and says so once.
    ORVEN::Dependency<ORVEN::Probe::OXA_Probe> camera("Camera");
    runtime_->registerDependency("Camera", camera);
    EXPECT_TRUE(ORVEN::checkDisconnection());
    double start = ORVEN::steadySeconds();
    {
        ORVEN::ServiceRequest r("add", "Camera", -1, -1);
        CORBA::Long sum;
        CORBA::Double half;
        CORBA::String_var text;
        EXPECT_EQ(r.call(camera, [&](auto t) { t->add(1, 1, sum, half, text.out(), r.info()); }),
                  -3);
    }
    EXPECT_LT(ORVEN::steadySeconds() - start, 2.0);
}

// The disable-menu and enable-menu atoms: while the console interrupt is
// disabled, SIGINT does not end the module; enabled again, it does.
TEST_F(RuntimeOrb, TheConsoleInterruptEndsTheModuleOnlyWhenEnabled) {
    ASSERT_TRUE(runtime_->started());
    ASSERT_EQ(ORVEN::disableConsoleInterrupt(), 0);
    ::kill(::getpid(), SIGINT);
    EXPECT_FALSE(ORVEN::waitForShutdown(0.3));
    EXPECT_NE(ORVEN::lastUserLogLine().find("console interrupt ignored"), std::string::npos)
        << ORVEN::lastUserLogLine();
    ASSERT_EQ(ORVEN::enableConsoleInterrupt(), 0);
    ::kill(::getpid(), SIGINT);
    EXPECT_TRUE(ORVEN::waitForShutdown(5.0));
}

TEST_F(RuntimeOrb, HandlerAndMonitorOperationsRefuseCalls) {
    EXPECT_THROW(ORVEN::refuseCall("OnReady"), CORBA::NO_PERMISSION);
    EXPECT_NE(ORVEN::lastUserLogLine().find("OnReady"), std::string::npos);
}

// The names of the ORB are reachable as ORVEN::X, as the verification of a
// module writes them: types, exceptions and helpers.
TEST(RuntimeNames, OrbNamesAreReachableThroughOrven) {
    static_assert(std::is_same<ORVEN::ULong, CORBA::ULong>::value, "ULong");
    static_assert(std::is_same<ORVEN::Long, CORBA::Long>::value, "Long");
    static_assert(std::is_same<ORVEN::Double, CORBA::Double>::value, "Double");
    static_assert(std::is_same<ORVEN::Boolean, CORBA::Boolean>::value, "Boolean");
    static_assert(std::is_same<ORVEN::Object_var, CORBA::Object_var>::value, "Object_var");
    static_assert(std::is_same<ORVEN::String_var, CORBA::String_var>::value, "String_var");
    static_assert(std::is_same<ORVEN::Any, CORBA::Any>::value, "Any");
    static_assert(std::is_same<ORVEN::Exception, CORBA::Exception>::value, "Exception");
    static_assert(std::is_same<ORVEN::SystemException, CORBA::SystemException>::value, "SE");
    static_assert(std::is_same<ORVEN::Request, CORBA::Request>::value, "Request");
    ORVEN::String_var s = ORVEN::string_dup("copied");
    EXPECT_STREQ(s.in(), "copied");
    char* raw = ORVEN::string_alloc(4);
    ORVEN::string_free(raw);
    ORVEN::Object_var nil = ORVEN::Object::_nil();
    EXPECT_TRUE(ORVEN::is_nil(nil));
    EXPECT_TRUE(ORVEN::is_nil(ORVEN::BetaEventHandler::_nil()));
    EXPECT_THROW(throw ORVEN::TRANSIENT(0, ORVEN::COMPLETED_NO), CORBA::TRANSIENT);
}

}  // namespace
