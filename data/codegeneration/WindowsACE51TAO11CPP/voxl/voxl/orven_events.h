// VOXL run-time support of ORVEN modules: beta events and notifications.
// Used by the communications platform (orven_comms.cpp); module code uses
// the calls of orven_comms.h. Everything about subscriptions lives here:
// the handlers of this module and what they are subscribed to, the
// renewal of the subscriptions, the subscribers of this module's events
// with their leases, and the delivery of events.
//
// Protocol (operations of ORVEN::BetaEventProducer and BetaEventHandler in
// orven.idl): a module with handlers of another module's events calls
// orven_subscribe(own name, code, own object, token) on that producer once
// a second for every code it handles. The token is an unpredictable number
// the subscriber makes once for each producer and keeps. The producer keeps
// a subscription for kLeaseSeconds after its last renewal, so a subscriber
// that is gone drops out by itself, and drops it at once when a delivery
// fails; a producer that was restarted gets every subscription back within
// a second. Only the token a subscription was made with ends it. An event
// is delivered with orven_deliver(producer's name, code, info, token), and
// the subscriber runs it only when the token is the one it gave to a
// producer it subscribed to for that code; the origin its handlers see is
// the name that producer gave itself. Whatever else arrives (a forged
// delivery, one of the module's own notifications) is refused.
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
bool subscribe(const char* subscriber, ::CORBA::Long code, ::ORVEN::BetaEventHandler_ptr handler,
               const ::ORVEN::SubscriptionToken& token);
void unsubscribe(const char* subscriber, ::CORBA::Long code,
                 const ::ORVEN::SubscriptionToken& token);
// Forgets every subscriber of this module's events, as a producer that was
// started again has none.
void dropSubscribers();
// Subscriber side: ORVEN::BetaEventHandler::orven_deliver.
void deliver(const char* origin, ::CORBA::Long code, const ::ORVEN::EnteringInfo& info,
             const ::ORVEN::SubscriptionToken& token);

// A new unpredictable token (never all zero).
::ORVEN::SubscriptionToken makeToken();

// "<producer>:<code>" of every event the module handles.
std::vector<std::string> handledEvents();

// The timeout of the calling thread's calls (seconds, 0: none).
void setCallTimeout(double seconds);

}  // namespace events
}  // namespace ORVEN

#endif
