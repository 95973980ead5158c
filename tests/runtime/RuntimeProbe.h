// The tests' own module: a servant of probe.idl written the way the
// generator writes one (service scopes, the module's identity).
#pragma once

#include <atomic>
#include <string>
#include <thread>

#include "orven_voxl.h"
#include "probeC.h"

namespace orven::test {

// Serves the probe interface and also derives from ModuleServant, which carries the module's
// display name and identifier; both bases are virtual.
class ProbeServant : public virtual POA_ORVEN::Probe::OXA_Probe,
                     public virtual ORVEN::ModuleServant {
  public:
    ProbeServant() : ORVEN::ModuleServant("Self Test", "Self_Test") {}
    // The flag is not owned: it must outlive the servant, and the destructor sets it so a test can
    // see when the servant was destroyed.
    explicit ProbeServant(std::atomic<bool>* destroyed)
        : ORVEN::ModuleServant("Self Test", "Self_Test"), destroyed_(destroyed) {}
    ~ProbeServant() override {
        if (destroyed_ != nullptr)
            *destroyed_ = true;
    }

    void add(::CORBA::Long a, ::CORBA::Double b, ::CORBA::Long& sum, ::CORBA::Double& half,
             ::CORBA::String_out text, const ::ORVEN::EnteringInfo& orveninfo) override {
        // The scope is opened before any work and lasts for the whole call, so the counting and
        // the reply both happen inside it.
        ORVEN::ServiceScope scope("add", orveninfo, 0, 0, true, -1, -1);
        ++calls;
        // The double is truncated toward zero before adding: a = 3, b = 2.7 gives sum 5 and half
        // 1.35.
        sum = a + static_cast<::CORBA::Long>(b);
        half = b / 2.0;
        // The reply names the caller taken from the entering information; string_dup gives the out
        // parameter its own copy.
        text = ::CORBA::string_dup(("from " + std::string(orveninfo.caller.in())).c_str());
    }

    void slow(::CORBA::Double seconds, const ::ORVEN::EnteringInfo& orveninfo) override {
        ORVEN::ServiceScope scope("slow", orveninfo, 0, 1, true, 0.0, 0.05);
        ++calls;
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    }

    // Atomic, so a test can read the count while requests run in other threads.
    std::atomic<int> calls{0};

  private:
    // Null unless the second constructor was used, in which case the destructor writes nothing.
    std::atomic<bool>* destroyed_ = nullptr;
};

}  // namespace orven::test
