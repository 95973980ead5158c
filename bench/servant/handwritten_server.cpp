// A minimal hand-written omniORB servant of the benchmark's interface: what a
// CORBA programmer writes by hand for the same IDL, to compare the generated
// servant with. It binds its object in the naming service under the name
// given on the command line (kind "OXA") and serves until SIGTERM.
//   handwritten_server NAME -ORBInitRef NameService=...
#include <omniORB4/CORBA.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <omniORB4/Naming.hh>
#include <string>

#include "benchC.h"

namespace {

class Servant : public virtual POA_ORVEN::Bench::OXA_Bench {
  public:
    void ping(::CORBA::Long x, ::CORBA::Long& y, const ::ORVEN::EnteringInfo&) override {
        y = x + 1;
    }
    void pingSerial(::CORBA::Long x, ::CORBA::Long& y, const ::ORVEN::EnteringInfo&) override {
        y = x + 1;
    }
    // The operations of the base interface, which the benchmark does not use.
    ::CORBA::Boolean orven_subscribe(const char*, ::CORBA::Long, ::ORVEN::BetaEventHandler_ptr,
                                     const ::ORVEN::SubscriptionToken&) override {
        return 0;
    }
    void orven_unsubscribe(const char*, ::CORBA::Long, const ::ORVEN::SubscriptionToken&) override {
    }
    void orven_deliver(const char*, ::CORBA::Long, const ::ORVEN::EnteringInfo&,
                       const ::ORVEN::SubscriptionToken&) override {}
    char* orven_name() override { return ::CORBA::string_dup("Handwritten"); }
    ::ORVEN::ModuleInfo* orven_info() override { return new ::ORVEN::ModuleInfo; }
};

std::atomic<bool> stop(false);
void onSignal(int) {
    stop = true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: handwritten_server NAME [ORB options]\n");
        return 2;
    }
    const std::string name = argv[1];
    signal(SIGTERM, onSignal);
    signal(SIGINT, onSignal);
    try {
        CORBA::ORB_var orb = CORBA::ORB_init(argc, argv);
        CORBA::Object_var obj = orb->resolve_initial_references("RootPOA");
        PortableServer::POA_var poa = PortableServer::POA::_narrow(obj);
        PortableServer::POAManager_var manager = poa->the_POAManager();
        manager->activate();
        Servant* servant = new Servant;
        PortableServer::ObjectId_var id = poa->activate_object(servant);
        servant->_remove_ref();
        CORBA::Object_var self = poa->id_to_reference(id.in());
        CosNaming::Name n;
        n.length(1);
        n[0].id = CORBA::string_dup(name.c_str());
        n[0].kind = CORBA::string_dup("OXA");
        // The naming service may still be starting.
        CosNaming::NamingContext_var naming;
        for (int attempt = 0;; ++attempt) {
            try {
                CORBA::Object_var ns = orb->resolve_initial_references("NameService");
                naming = CosNaming::NamingContext::_unchecked_narrow(ns);
                naming->rebind(n, self.in());
                break;
            } catch (const CORBA::SystemException&) {
                if (attempt >= 200 || stop)
                    throw;
                usleep(100000);
            }
        }
        std::printf("bound as %s\n", name.c_str());
        std::fflush(stdout);
        while (!stop)
            usleep(20000);
        naming->unbind(n);
        orb->destroy();
    } catch (const CORBA::Exception& e) {
        std::fprintf(stderr, "handwritten_server: %s\n", e._name());
        return 1;
    }
    return 0;
}
