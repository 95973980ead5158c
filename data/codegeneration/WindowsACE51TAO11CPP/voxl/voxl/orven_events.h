// VOXL run-time support of ORVEN modules: beta events and notifications.
// Used by the communications platform (orven_comms.cpp); module code uses
// the calls of orven_comms.h. Everything about subscriptions lives here:
// the handlers of this module and what they are subscribed to, the
// renewal of the subscriptions, the subscribers of this module's events
// with their leases, and the delivery of events.
//
// Protocol (operations of ORVEN::BetaEventProducer and BetaEventHandler in
// orven.idl): a module with handlers of another module's events calls
// orven_subscribe(own identifier, code, own object) on that producer once a
// second for every code it handles. The producer keeps a subscription for
// kLeaseSeconds after its last renewal, so a subscriber that is gone drops
// out by itself, and drops it at once when a delivery fails; a producer
// that was restarted gets every subscription back within a second. An
// event is delivered with orven_deliver(producer's name, code, info), and
// the subscriber runs it only when it comes from a producer it subscribed
// to under that name.
#ifndef ORVEN_VOXL_EVENTS_H_INCLUDED
#define ORVEN_VOXL_EVENTS_H_INCLUDED

#include <omniORB4/Naming.hh>
#include <string>
#include <vector>

#include "orven_comms.h"

namespace ORVEN {
namespace events {

const double kRenewalSeconds = 1.0;
const double kLeaseSeconds = 5.0;

// What the events need of the run time.
struct Host {
    // The module's own object as a handler of events (nil before
    // activation).
    virtual ::ORVEN::BetaEventHandler_ptr selfHandler() = 0;
    // The object bound under identifier in the naming service: nil with
    // the reason when it cannot be had now.
    virtual ::CORBA::Object_ptr resolve(const std::string& identifier, std::string& why) = 0;
    virtual ~Host() {}
};

void registerHandler(const std::string& producer, ::CORBA::Long code, unsigned group,
                     unsigned position, const std::string& handler, HandlerFunction function);
// Starts the renewal of the subscriptions (after the startup logic).
void start(Host& host);
// Ends the renewal, unsubscribes, and forgets handlers and subscribers.
void stop();
void clear();

// Producer side: the operations of ORVEN::BetaEventProducer.
bool subscribe(const char* subscriber, ::CORBA::Long code, ::ORVEN::BetaEventHandler_ptr handler);
void unsubscribe(const char* subscriber, ::CORBA::Long code);
// Subscriber side: ORVEN::BetaEventHandler::orven_deliver.
void deliver(const char* origin, ::CORBA::Long code, const ::ORVEN::EnteringInfo& info);

// "<producer>:<code>" of every event the module handles.
std::vector<std::string> handledEvents();

// The timeout of the calling thread's calls (seconds, 0: none).
void setCallTimeout(double seconds);

}  // namespace events
}  // namespace ORVEN

#endif
