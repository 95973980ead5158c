// The run-time support against a naming service of the test's own
// (omniNames on a free loopback port): the binding said at start and kept
// up, modules depended on resolved when needed and again after a failure,
// and subscriptions to beta events made, renewed and delivered.
#include <gtest/gtest.h>

#include <omniORB4/Naming.hh>
#include <string>
#include <thread>
#include <vector>

#include "Processes.h"
#include "RuntimeProbe.h"
#include "orven_events.h"
#include "orven_voxl.h"

namespace {

using orven::test::eventually;
using orven::test::NamingService;
using orven::test::ProbeServant;

class RuntimeNaming : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        if (!orven::test::onPath("omniNames"))
            return;
        char dir[] = "/tmp/orven-runtime-names-XXXXXX";
        if (::mkdtemp(dir) == nullptr)
            return;
        directory_ = dir;
        naming_ = new NamingService(directory_);
    }
    static void TearDownTestSuite() {
        delete naming_;
        naming_ = nullptr;
        if (!directory_.empty())
            std::system(("rm -rf '" + directory_ + "'").c_str());
    }

    void SetUp() override {
        if (naming_ == nullptr || !naming_->started())
            GTEST_SKIP() << "omniNames is not installed";
        ORVEN::resetShutdown();
        args_ = {"test", "-ORVENwait", "0.3", "-ORBInitRef", naming_->initRef()};
        for (std::string& a : args_)
            argv_.push_back(a.data());
        argv_.push_back(nullptr);
        argc_ = static_cast<int>(args_.size());
        runtime_ = new ORVEN::Runtime(argc_, argv_.data(), "Self Test", "Self_Test", 1, 2);
        ASSERT_TRUE(runtime_->started());
        // The naming service may still be starting.
        ASSERT_TRUE(eventually(
            [&] {
                try {
                    naming()->_non_existent();
                    return true;
                } catch (const CORBA::Exception&) {
                    return false;
                }
            },
            std::chrono::seconds(20)))
            << naming_->output();
    }
    void TearDown() override {
        if (runtime_ != nullptr) {
            runtime_->finish();
            delete runtime_;
        }
        ORVEN::resetShutdown();
    }

    CosNaming::NamingContext_var naming() {
        CORBA::Object_var obj = runtime_->orb()->string_to_object(
            ("corbaloc::" + naming_->endpoint() + "/NameService").c_str());
        return CosNaming::NamingContext::_narrow(obj);
    }
    static CosNaming::Name name(const char* id) {
        CosNaming::Name n;
        n.length(1);
        n[0].id = CORBA::string_dup(id);
        n[0].kind = CORBA::string_dup("OXA");
        return n;
    }
    bool boundTo(const char* id, CORBA::Object_ptr object) {
        try {
            CORBA::Object_var found = naming()->resolve(name(id));
            return found->_is_equivalent(object);
        } catch (const CORBA::Exception&) {
            return false;
        }
    }
    // A further object of the probe interface served by this program.
    ORVEN::Probe::OXA_Probe_ptr another(ProbeServant*& servant, PortableServer::ObjectId_var& id) {
        CORBA::Object_var p = runtime_->orb()->resolve_initial_references("RootPOA");
        PortableServer::POA_var poa = PortableServer::POA::_narrow(p);
        servant = new ProbeServant;
        id = poa->activate_object(servant);
        CORBA::Object_var obj = poa->id_to_reference(id.in());
        return ORVEN::Probe::OXA_Probe::_narrow(obj);
    }
    void deactivate(const PortableServer::ObjectId& id) {
        CORBA::Object_var p = runtime_->orb()->resolve_initial_references("RootPOA");
        PortableServer::POA_var poa = PortableServer::POA::_narrow(p);
        poa->deactivate_object(id);
    }
    int add(ORVEN::Dependency<ORVEN::Probe::OXA_Probe>& module) {
        ORVEN::ServiceRequest r("add", module.name().c_str(), -1, -1);
        CORBA::Long sum;
        CORBA::Double half;
        CORBA::String_var text;
        return r.call(module, [&](auto t) { t->add(1, 1, sum, half, text.out(), r.info()); });
    }
    static std::string directory_;
    static NamingService* naming_;
    std::vector<std::string> args_;
    std::vector<char*> argv_;
    int argc_ = 0;
    ORVEN::Runtime* runtime_ = nullptr;
};

std::string RuntimeNaming::directory_;
NamingService* RuntimeNaming::naming_ = nullptr;

// At start the module says under which name it is bound, where the naming
// service is and where it serves; a binding removed from outside, or lost
// with a naming service that was restarted empty, comes back by itself.
TEST_F(RuntimeNaming, TheBindingIsSaidAtStartAndKeptUp) {
    ASSERT_TRUE(runtime_->activate(new ProbeServant));
    std::string line = ORVEN::lastUserLogLine();
    EXPECT_NE(line.find("started: bound as \"Self_Test\" (kind OXA) in the naming service "
                        "corbaloc::" +
                        naming_->endpoint() + "/NameService; requests are served at "),
              std::string::npos)
        << line;
    CORBA::Object_var self = runtime_->selfReference();
    EXPECT_TRUE(boundTo("Self_Test", self));

    naming()->unbind(name("Self_Test"));
    EXPECT_FALSE(boundTo("Self_Test", self));
    EXPECT_TRUE(eventually([&] { return boundTo("Self_Test", self); }, std::chrono::seconds(5)));
    EXPECT_NE(ORVEN::lastUserLogLine().find("bound again as \"Self_Test\""), std::string::npos)
        << ORVEN::lastUserLogLine();

    // A naming service that comes back without its data gets the binding
    // back too.
    naming_->stop();
    std::system(("rm -rf '" + directory_ + "/data'").c_str());
    naming_->start();
    EXPECT_TRUE(eventually([&] { return boundTo("Self_Test", self); }, std::chrono::seconds(15)))
        << naming_->output();
}

// A module started before its naming service says so, binds as soon as the
// naming service is there, and ends with 0.
TEST(RuntimeLateNaming, AModuleStartedBeforeItsNamingServiceBindsLater) {
    if (!orven::test::onPath("omniNames"))
        GTEST_SKIP() << "omniNames is not installed";
    char dir[] = "/tmp/orven-runtime-late-XXXXXX";
    ASSERT_NE(::mkdtemp(dir), nullptr);
    const std::string directory = dir;
    const int port = orven::test::freeLoopbackPort();
    ASSERT_NE(port, 0);
    const std::string initRef =
        "NameService=corbaloc::127.0.0.1:" + std::to_string(port) + "/NameService";
    std::vector<std::string> args = {"test", "-ORBInitRef", initRef};
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    int argc = static_cast<int>(args.size());
    ORVEN::resetShutdown();
    auto* runtime = new ORVEN::Runtime(argc, argv.data(), "Self Test", "Self_Test", 1, 2);
    ASSERT_TRUE(runtime->started());
    ASSERT_TRUE(runtime->activate(new ProbeServant));
    EXPECT_NE(ORVEN::lastUserLogLine().find("the module cannot be bound: the naming service " +
                                            initRef.substr(12) + " does not answer"),
              std::string::npos)
        << ORVEN::lastUserLogLine();
    EXPECT_FALSE(runtime->bound());
    {
        orven::test::ChildProcess naming(
            {"omniNames", "-start", std::to_string(port), "-always", "-datadir", directory,
             "-errlog", directory + "/errors.log", "-ORBendPoint",
             "giop:tcp:127.0.0.1:" + std::to_string(port)},
            directory, directory + "/omniNames.log");
        EXPECT_TRUE(eventually([&] { return runtime->bound(); }, std::chrono::seconds(20)))
            << naming.output();
        EXPECT_NE(ORVEN::lastUserLogLine().find("bound as \"Self_Test\" (kind OXA) in the naming "
                                                "service after"),
                  std::string::npos)
            << ORVEN::lastUserLogLine();
        EXPECT_EQ(runtime->finish(), 0);
    }
    delete runtime;
    ORVEN::resetShutdown();
    std::system(("rm -rf '" + directory + "'").c_str());
}

// A module depended on is resolved when first needed: a request while it is
// not bound fails with -3 within -ORVENwait and says so once; once it is
// bound the next request works and says so once. When its object is gone
// (OBJECT_NOT_EXIST) the same request resolves it again and succeeds.
TEST_F(RuntimeNaming, DependenciesAreResolvedWhenNeededAndAgainAfterAFailure) {
    ASSERT_TRUE(runtime_->activate(new ProbeServant));
    ASSERT_TRUE(runtime_->runStartup([] {}));
    ORVEN::Dependency<ORVEN::Probe::OXA_Probe> late("Late_Module");
    runtime_->registerDependency("Late Module", late);

    ORVEN::userLog("marker 1");
    EXPECT_EQ(add(late), ORVEN::kRequestNoModule);
    EXPECT_NE(ORVEN::lastUserLogLine().find("module Late Module cannot be reached: it is not "
                                            "bound in the naming service"),
              std::string::npos)
        << ORVEN::lastUserLogLine();
    ORVEN::userLog("marker 2");
    EXPECT_EQ(add(late), ORVEN::kRequestNoModule);
    EXPECT_NE(ORVEN::lastUserLogLine().find("marker 2"), std::string::npos)
        << "the same fault is written once: " << ORVEN::lastUserLogLine();

    ProbeServant* first = nullptr;
    PortableServer::ObjectId_var firstId;
    ORVEN::Probe::OXA_Probe_var a = another(first, firstId);
    naming()->rebind(name("Late_Module"), a.in());
    EXPECT_EQ(add(late), 0);
    EXPECT_NE(ORVEN::lastUserLogLine().find("module Late Module reached again after"),
              std::string::npos)
        << ORVEN::lastUserLogLine();
    EXPECT_EQ(first->calls, 1);

    // The object goes; the name now holds a new one.
    ProbeServant* second = nullptr;
    PortableServer::ObjectId_var secondId;
    ORVEN::Probe::OXA_Probe_var b = another(second, secondId);
    deactivate(firstId.in());
    naming()->rebind(name("Late_Module"), b.in());
    EXPECT_EQ(add(late), 0);
    EXPECT_EQ(second->calls, 1);
    EXPECT_NE(ORVEN::lastUserLogLine().find("module Late Module reached again"), std::string::npos)
        << ORVEN::lastUserLogLine();
    EXPECT_FALSE(ORVEN::checkDisconnection());
    deactivate(secondId.in());
    EXPECT_TRUE(ORVEN::checkDisconnection());
}

// A module that handles the beta events of another subscribes after its
// startup logic, renews the subscription every second, and runs the
// producer's events with the producer's name as origin. Here the producer
// "Camera" is the module itself, bound under a second name.
TEST_F(RuntimeNaming, SubscriptionsAreMadeRenewedAndDelivered) {
    ProbeServant* servant = new ProbeServant;
    ASSERT_TRUE(runtime_->activate(servant));
    CORBA::Object_var self = runtime_->selfReference();
    naming()->rebind(name("Camera"), self.in());
    std::mutex m;
    std::condition_variable cv;
    std::vector<std::string> origins;
    runtime_->registerHandler("ORVEN::Camera::frameReady", 101, 0, 0, "OnFrame",
                              [&](const char* origin, ORVEN::EnteringInfo&) {
                                  std::lock_guard<std::mutex> lock(m);
                                  origins.push_back(origin);
                                  cv.notify_all();
                              });
    ASSERT_TRUE(runtime_->runStartup([] {}));
    // Subscribed within about a second: the event reaches the handler.
    ASSERT_TRUE(eventually([] { return ORVEN::sendBetaEvent(101) >= 1; }, std::chrono::seconds(5)));
    {
        std::unique_lock<std::mutex> lock(m);
        ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(5), [&] { return !origins.empty(); }));
        EXPECT_EQ(origins.front(), "Self Test");
    }
    // Deliveries that do not carry the subscription's token are refused,
    // whatever origin they claim: from outside, or the module's own name.
    ORVEN::BetaEventHandler_var handler = ORVEN::BetaEventHandler::_narrow(self);
    size_t delivered = 0;
    {
        std::lock_guard<std::mutex> lock(m);
        delivered = origins.size();
    }
    ORVEN::EnteringInfo info = ORVEN::makeEnteringInfo(-1, -1);
    for (const char* claimed : {"Self Test", "Camera", ""}) {
        handler->orven_deliver(claimed, 101, info, ORVEN::events::makeToken());
        handler->orven_deliver(claimed, 101, info, ORVEN::SubscriptionToken{0, 0});
    }
    EXPECT_TRUE(eventually(
        [] {
            return ORVEN::lastUserLogLine().find(
                       "refused: it does not carry the token of a "
                       "subscription of this module") != std::string::npos;
        },
        std::chrono::seconds(5)))
        << ORVEN::lastUserLogLine();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    {
        std::lock_guard<std::mutex> lock(m);
        EXPECT_EQ(origins.size(), delivered) << "a forged delivery was run";
    }

    // The producer forgets the subscription (as a restarted one does): the
    // renewal brings it back.
    ORVEN::BetaEventProducer_var producer = ORVEN::BetaEventProducer::_narrow(self);
    ORVEN::events::dropSubscribers();
    EXPECT_EQ(ORVEN::sendBetaEvent(101), 0);
    EXPECT_TRUE(eventually([] { return ORVEN::sendBetaEvent(101) >= 1; }, std::chrono::seconds(5)));

    // A subscriber that is not renewed any more lapses.
    EXPECT_TRUE(producer->orven_subscribe(
        "Gone Module", 102, ORVEN::BetaEventHandler::_narrow(self), ORVEN::events::makeToken()));
    EXPECT_EQ(ORVEN::sendBetaEvent(102), 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(5300));
    EXPECT_EQ(ORVEN::sendBetaEvent(102), 0);
    EXPECT_NE(ORVEN::lastUserLogLine().find("subscriber Gone Module of beta event 102 dropped"),
              std::string::npos)
        << ORVEN::lastUserLogLine();
}

// The application: the modules bound in the naming service that answer.
TEST_F(RuntimeNaming, ApplicationInfoListsTheModulesThatAnswer) {
    ASSERT_TRUE(runtime_->activate(new ProbeServant));
    CORBA::Object_var self = runtime_->selfReference();
    naming()->rebind(name("Alias"), self.in());
    ORVEN::ApplicationDescription app;
    ASSERT_EQ(ORVEN::applicationInfo(app), 0);
    // Both names lead to this module; no other module runs.
    EXPECT_EQ(app.modules, std::vector<std::string>({"Self Test", "Self Test"}));
    naming()->unbind(name("Alias"));
}

}  // namespace
