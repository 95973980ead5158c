// VOXL: beta events and notifications, subscriptions and their renewal.
#include "orven_events.h"

#include <sys/random.h>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <map>
#include <random>
#include <set>
#include <thread>

namespace ORVEN {
namespace events {

// Draws 128 random bits for a subscription token from getrandom; when it yields fewer than the 16
// bytes asked for, each 64-bit word is built from two 32-bit draws of std::random_device instead
// (the first shifted up by 32 and XORed with the second).
SubscriptionToken makeToken() {
    ::CORBA::ULongLong words[2] = {0, 0};
    // Draws again while both words are zero, because subscribe refuses an all-zero token as
    // "none".
    while (words[0] == 0 && words[1] == 0) {
        if (::getrandom(words, sizeof words, 0) != static_cast<ssize_t>(sizeof words)) {
            std::random_device device;
            for (::CORBA::ULongLong& w : words)
                w = (static_cast<::CORBA::ULongLong>(device()) << 32) ^ device();
        }
    }
    SubscriptionToken token;
    token.high = words[0];
    token.low = words[1];
    return token;
}

namespace {

// A producer cannot be made to keep more subscriptions than this.
const size_t kMostSubscribers = 1024;
// subscribe refuses subscriber names longer than this many characters.
const size_t kLongestSubscriberName = 256;

// One binding of a handler service to a (producer, code) pair; removeBetaHandler clears active
// instead of erasing the entry, so setBetaHandler can switch the same entry on again.
struct Handler {
    std::string producer;  // identifier of the producing module
    ::CORBA::Long code;
    std::string name;  // identifier of the handler service
    HandlerFunction function;
    bool active;
};

// A handler service as the program registered it, for set-beta-handler.
struct HandlerService {
    // The function as registered, so that setBetaHandler can make new bindings for the service by
    // its name.
    HandlerFunction function;
};

// XOR is zero only for equal words, so the OR of both XORs is zero exactly when high and low both
// match.
bool sameToken(const SubscriptionToken& a, const SubscriptionToken& b) {
    // Every bit is looked at, whatever the first difference.
    return ((a.high ^ b.high) | (a.low ^ b.low)) == 0;
}

// A producer whose events this module handles or waits for.
struct Producer {
    // Empty until renew has reached the producer; deliver refuses events from a producer whose
    // name is still empty.
    std::string name;  // its module name, learnt when it is first reached
    // Nil until renew resolves the producer, and set back to nil when a subscription call on it
    // throws, so that the next round resolves it again.
    BetaEventProducer_var object;
    // The codes the producer accepted in the last renew; the keeper compares them with needed() to
    // give back codes nothing wants any more.
    std::set<::CORBA::Long> subscribed;  // codes it has taken
    bool everSubscribed = false;
    // Made once, when the map first creates the entry; the same token goes with every subscribe
    // and unsubscribe to this producer, and deliver uses it to tell which producer an event really
    // comes from.
    SubscriptionToken token = makeToken();  // given to it, kept for good
};

// A subscription another module made with this module; expires is the steady time at which its
// lease ends, moved forward each time the same subscription is made again.
struct Subscriber {
    std::string name;
    ::CORBA::Long code;
    BetaEventHandler_var handler;
    SubscriptionToken token;
    double expires;
};

// An event queued for the sender thread, with the entering information as it was when the event
// was sent.
struct Outgoing {
    ::CORBA::Long code;
    EnteringInfo info;
};
// Events waiting for their delivery at most; more are not sent.
const size_t kMostOutgoing = 1024;
// How long the subscribers of an event that is sent while the module ends
// may take together.
const double kLastDeliveriesSeconds = 2.0;

// Counted per (producer, code) by dispatch; waitBetaEvent compares the count with the one it saw
// first, and origin holds the latest sender's name.
struct Arrivals {
    unsigned long count = 0;
    std::string origin;
};

// All tables below are guarded by the one mutex; remote calls are made only after copying what
// they need and unlocking.
struct State {
    std::mutex mutex;
    std::vector<Handler> handlers;
    std::map<std::string, HandlerService> services;
    std::map<std::string, Producer> producers;
    std::set<std::pair<std::string, ::CORBA::Long>> watched;  // waited for
    std::map<std::pair<std::string, ::CORBA::Long>, Arrivals> arrivals;
    std::condition_variable arrived;
    std::vector<Subscriber> subscribers;
    Host* host = 0;
    // The keeper thread loops while this is true; start sets it, and stop clears it and then joins
    // the thread.
    bool running = false;
    // Wakes the keeper before its renewal wait ends: handler changes, a new waited-for event,
    // stop.
    std::condition_variable wake;
    std::thread keeper;
    // This module's events on their way to the subscribers: a thread of
    // their own delivers them, so that a subscriber that is slow to answer
    // never holds up the module's services.
    std::deque<Outgoing> outbox;
    // Signalled when an event is queued and when sending stops.
    std::condition_variable sending;
    std::thread sender;
    // Set by stopSending for the sender thread to finish, and cleared again after the join so that
    // a later event can start a new sender.
    bool sendingStopped = false;
};

// A function-local static, built on first use; C++11 makes that first construction thread-safe.
State& state() {
    static State s;
    return s;
}

// The key under which reportFault, reportRecovery and faultDuration track one producer's
// subscription trouble, so that a loss and its recovery pair up.
std::string faultKey(const std::string& producer) {
    return "events:" + producer;
}

// Falls back to a fixed text when the exception gives no name.
std::string exceptionName(const ::CORBA::Exception& e) {
    const char* n = e._name();
    return n != 0 ? n : "CORBA exception";
}

// The codes each producer other than this module must have subscribed.
std::map<std::string, std::set<::CORBA::Long>> needed(State& s) {
    std::map<std::string, std::set<::CORBA::Long>> want;
    // Events this module produces are dispatched locally and never subscribed, so its own
    // identifier is left out.
    const std::string self = moduleIdentifier();
    for (size_t i = 0; i < s.handlers.size(); ++i) {
        // Inactive bindings do not count, so removing the last handler of a code lets the keeper
        // give that code back.
        if (s.handlers[i].active && s.handlers[i].producer != self)
            want[s.handlers[i].producer].insert(s.handlers[i].code);
    }
    for (std::set<std::pair<std::string, ::CORBA::Long>>::const_iterator it = s.watched.begin();
         it != s.watched.end(); ++it) {
        // Codes that waitBetaEvent waits for are wanted even when no handler exists for them.
        if (it->first != self)
            want[it->first].insert(it->second);
    }
    return want;
}

// Subscribes (again) with one producer; called by the keeper thread.
void renew(State& s, const std::string& producer, const std::set<::CORBA::Long>& codes) {
    // Copies the producer's object, name and token under the lock, then makes every remote call
    // without it, so a slow producer never blocks dispatch or deliver.
    BetaEventProducer_var object;
    std::string name;
    SubscriptionToken token;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        // operator[] creates the Producer on first need, and that is when its token is drawn.
        Producer& p = s.producers[producer];
        object = BetaEventProducer::_duplicate(p.object.in());
        name = p.name;
        token = p.token;
    }
    const std::string shown = name.empty() ? producer : name;
    std::string why;
    // With no object known, the producer is resolved through the host; a failure is reported and
    // left for the keeper's next round.
    if (::CORBA::is_nil(object)) {
        ::CORBA::Object_var found = s.host->resolve(producer, why);
        if (::CORBA::is_nil(found)) {
            reportFault(faultKey(producer), "beta events of " + shown + " cannot be subscribed: " +
                                                why + "; tried again every second");
            return;
        }
        // The unchecked narrow makes no remote call; the orven_name request just below is the
        // first contact and so tests whether the module answers.
        object = BetaEventProducer::_unchecked_narrow(found.in());
        try {
            OxaModule_var module = OxaModule::_unchecked_narrow(found.in());
            ::CORBA::String_var n = module->orven_name();
            name = n.in();
        } catch (const ::CORBA::Exception& e) {
            reportFault(faultKey(producer), "beta events of " + shown +
                                                " cannot be subscribed: it does not answer (" +
                                                exceptionName(e) + "); tried again every second");
            return;
        }
        std::lock_guard<std::mutex> lock(s.mutex);
        Producer& p = s.producers[producer];
        p.object = BetaEventProducer::_duplicate(object.in());
        p.name = name;
        // A newly resolved object holds none of this module's subscriptions, so the accepted codes
        // start empty.
        p.subscribed.clear();
    }
    // The object producers deliver this module's events to.
    BetaEventHandler_var self = s.host->selfHandler();
    const std::string me = moduleName();
    std::set<::CORBA::Long> taken;
    try {
        // Every round subscribes all wanted codes, including those already taken; making the same
        // subscription again is what moves its lease forward (see subscribe). A refused code is
        // reported and the others are still tried.
        for (std::set<::CORBA::Long>::const_iterator c = codes.begin(); c != codes.end(); ++c) {
            if (!object->orven_subscribe(me.c_str(), *c, self.in(), token)) {
                reportFault(faultKey(producer), "module " + name + " refused the subscription to " +
                                                    "its beta event " + std::to_string(*c) +
                                                    "; tried again every second");
                continue;
            }
            taken.insert(*c);
        }
    } catch (const ::CORBA::Exception& e) {
        {
            std::lock_guard<std::mutex> lock(s.mutex);
            Producer& p = s.producers[producer];
            // The object is forgotten only when it is still the one this call used; the accepted
            // codes are cleared in any case.
            if (p.object.in() == object.in())
                p.object = BetaEventProducer::_nil();
            p.subscribed.clear();
        }
        reportFault(faultKey(producer), "beta events of " + name + " cannot be subscribed: it " +
                                            "does not answer (" + exceptionName(e) +
                                            "); subscribed again as soon as it is back");
        return;
    }
    bool first = false;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        Producer& p = s.producers[producer];
        p.subscribed = taken;
        // first is true only for the first round in which the producer ever accepted a code.
        first = !p.everSubscribed && !taken.empty();
        p.everSubscribed = p.everSubscribed || !taken.empty();
    }
    // Recovery is reported only when every wanted code was taken; a partial result leaves the
    // fault open.
    if (taken.size() == codes.size()) {
        const std::string key = faultKey(producer);
        // Rounded to milliseconds: a duration of 2.34567 s becomes 2346 / 1000 = 2.346.
        const std::string lost = formatSeconds(std::round(faultDuration(key) * 1000.0) / 1000.0);
        if (first) {
            // When reportRecovery returns false for the first subscription, it is logged plainly
            // instead.
            if (!reportRecovery(key, "subscribed to the beta events of " + name + " (after " +
                                         lost + " s without it)"))
                userLog("subscribed to the beta events of " + name);
        } else {
            reportRecovery(
                key, "subscribed again to the beta events of " + name + " after " + lost + " s");
        }
    }
}

// Each round computes what is needed, gives back codes no longer wanted, renews every producer,
// then sleeps kRenewalSeconds or until woken. Its own calls use a 2 s timeout.
void keeperLoop(State& s) {
    setCallTimeout(2.0);
    std::unique_lock<std::mutex> lock(s.mutex);
    while (s.running) {
        std::map<std::string, std::set<::CORBA::Long>> want = needed(s);
        // Codes that nothing needs any more are given back.
        std::vector<std::pair<std::string, ::CORBA::Long>> drop;
        for (std::map<std::string, Producer>::iterator p = s.producers.begin();
             p != s.producers.end(); ++p) {
            for (std::set<::CORBA::Long>::const_iterator c = p->second.subscribed.begin();
                 c != p->second.subscribed.end(); ++c) {
                // operator[] also adds empty sets to want for producers nothing needs; the renewal
                // loop skips those.
                if (want[p->first].count(*c) == 0)
                    drop.push_back(std::make_pair(p->first, *c));
            }
        }
        // Unlocked for the unsubscribe and renew calls, which go over the network.
        lock.unlock();
        for (size_t i = 0; i < drop.size(); ++i) {
            BetaEventProducer_var object;
            SubscriptionToken token;
            {
                std::lock_guard<std::mutex> l(s.mutex);
                Producer& p = s.producers[drop[i].first];
                // The code is erased from the accepted set before the call, so it is not counted
                // as held even if the producer cannot be told.
                p.subscribed.erase(drop[i].second);
                object = BetaEventProducer::_duplicate(p.object.in());
                token = p.token;
            }
            try {
                if (!::CORBA::is_nil(object))
                    object->orven_unsubscribe(moduleName().c_str(), drop[i].second, token);
            } catch (const ::CORBA::Exception&) {
                // A producer that does not answer drops the subscription by itself.
            }
        }
        for (std::map<std::string, std::set<::CORBA::Long>>::const_iterator w = want.begin();
             w != want.end(); ++w) {
            if (!w->second.empty())
                renew(s, w->first, w->second);
        }
        lock.lock();
        // stop may have cleared running while the lock was released; checking again avoids a full
        // renewal wait.
        if (!s.running)
            break;
        s.wake.wait_for(lock, std::chrono::duration<double>(kRenewalSeconds));
    }
}

// Runs the handlers of (producer, code) in the calling thread; their number.
int dispatch(const std::string& producer, const std::string& origin, ::CORBA::Long code,
             const EnteringInfo& info) {
    // Copies the matching handlers and records the arrival under the lock, then runs the handlers
    // unlocked, so a handler can send events or change handlers, which take the same non-recursive
    // mutex.
    State& s = state();
    std::vector<Handler> chosen;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        for (size_t i = 0; i < s.handlers.size(); ++i) {
            if (s.handlers[i].active && s.handlers[i].producer == producer &&
                s.handlers[i].code == code)
                chosen.push_back(s.handlers[i]);
        }
        // The arrival is counted even when no handler matches, so waitBetaEvent sees events that
        // nothing handles.
        Arrivals& a = s.arrivals[std::make_pair(producer, code)];
        ++a.count;
        a.origin = origin;
    }
    s.arrived.notify_all();
    for (size_t i = 0; i < chosen.size(); ++i) {
        // The thread's event origin and code are saved and restored around each handler, so an
        // event sent from inside a handler leaves the outer values intact.
        SectionContext& ctx = currentContext();
        std::string savedOrigin = ctx.eventOrigin;
        long savedCode = ctx.eventCode;
        ctx.eventOrigin = origin;
        ctx.eventCode = code;
        // Each handler gets its own copy, so changes one handler makes never reach the next.
        EnteringInfo copy = info;
        try {
            chosen[i].function(origin.c_str(), copy);
        } catch (const ::CORBA::Exception& e) {
            // A module that is ending refuses its handlers: nothing to report.
            Runtime* rt = Runtime::instance();
            // CORBA exceptions raised while the module is closing are not logged.
            if (rt == 0 || !rt->closing())
                userLogLimited("handler:" + chosen[i].name,
                               "handler " + chosen[i].name + " failed: " + exceptionName(e));
        } catch (const std::exception& e) {
            userLogLimited("handler:" + chosen[i].name,
                           "handler " + chosen[i].name + " failed: " + e.what());
        } catch (...) {
            userLogLimited("handler:" + chosen[i].name, "handler " + chosen[i].name + " failed");
        }
        ctx.eventOrigin = savedOrigin;
        ctx.eventCode = savedCode;
    }
    return static_cast<int>(chosen.size());
}

}  // namespace

// Appends an active binding and records the function under the handler's name. Registering the
// same triple twice adds a second entry, and dispatch then runs both.
void registerHandler(const std::string& producer, ::CORBA::Long code, unsigned group,
                     unsigned position, const std::string& handler, HandlerFunction function) {
    (void)group;
    (void)position;
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    Handler h;
    h.producer = producer;
    h.code = code;
    h.name = handler;
    h.function = function;
    h.active = true;
    s.handlers.push_back(h);
    s.services[handler].function = function;
}

void start(Host& host) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    // A second start while running does nothing.
    if (s.running)
        return;
    s.host = &host;
    s.running = true;
    s.keeper = std::thread([&s] { keeperLoop(s); });
}

void stopSending();

// The sender is stopped first, so queued events still get their last deliveries; then the keeper
// is joined, so it cannot subscribe again while the subscriptions are given back below.
void stop() {
    stopSending();
    State& s = state();
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        if (!s.running)
            return;
        s.running = false;
    }
    // Wakes the keeper out of its renewal wait so the join returns at once.
    s.wake.notify_all();
    s.keeper.join();
    // Tell the producers at once that this module is gone.
    struct Given {
        BetaEventProducer_var producer;
        ::CORBA::Long code;
        SubscriptionToken token;
    };
    std::vector<Given> given;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        // Collects every accepted code with its own duplicate of the producer reference, and
        // clears the sets, under the lock; the calls are made after it is released.
        for (std::map<std::string, Producer>::iterator p = s.producers.begin();
             p != s.producers.end(); ++p) {
            for (std::set<::CORBA::Long>::const_iterator c = p->second.subscribed.begin();
                 c != p->second.subscribed.end(); ++c)
                given.push_back(Given{BetaEventProducer::_duplicate(p->second.object.in()), *c,
                                      p->second.token});
            p->second.subscribed.clear();
        }
    }
    // Each unsubscribe may take at most one second.
    setCallTimeout(1.0);
    const std::string me = moduleName();
    for (size_t i = 0; i < given.size(); ++i) {
        try {
            if (!::CORBA::is_nil(given[i].producer))
                given[i].producer->orven_unsubscribe(me.c_str(), given[i].code, given[i].token);
        } catch (const ::CORBA::Exception&) {
            // Its lease ends the subscription.
        }
    }
    setCallTimeout(0.0);
}

// Empties every table and forgets the host; the threads, the running flag and the outbox are left
// as they are.
void clear() {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.handlers.clear();
    s.services.clear();
    s.producers.clear();
    s.watched.clear();
    s.arrivals.clear();
    s.subscribers.clear();
    s.host = 0;
}

bool subscribe(const char* subscriber, ::CORBA::Long code, BetaEventHandler_ptr handler,
               const SubscriptionToken& token) {
    const SubscriptionToken none = {0, 0};
    // Refuses a null or empty name, a nil handler, the all-zero token and names longer than
    // kLongestSubscriberName.
    if (subscriber == 0 || *subscriber == '\0' || ::CORBA::is_nil(handler) ||
        sameToken(token, none) ||
        std::char_traits<char>::length(subscriber) > kLongestSubscriberName)
        return false;
    State& s = state();
    double expires = steadySeconds() + kLeaseSeconds;
    std::lock_guard<std::mutex> lock(s.mutex);
    for (size_t i = 0; i < s.subscribers.size(); ++i) {
        Subscriber& sub = s.subscribers[i];
        // Only the same name, code and token renew an entry; the same module with a different
        // token is a separate subscription.
        if (sub.name == subscriber && sub.code == code && sameToken(sub.token, token)) {
            sub.handler = BetaEventHandler::_duplicate(handler);
            sub.expires = expires;
            return true;
        }
    }
    // Lapsed subscriptions make room before a new one is refused.
    double now = steadySeconds();
    // Lapsed subscriptions are purged only here, when a new one arrives, and in sendBetaEvent.
    s.subscribers.erase(std::remove_if(s.subscribers.begin(), s.subscribers.end(),
                                       [now](const Subscriber& x) { return x.expires < now; }),
                        s.subscribers.end());
    // With 1024 live subscriptions, a new one is refused even from a known module.
    if (s.subscribers.size() >= kMostSubscribers) {
        userLogLimited("subscribers", "subscription of " + std::string(subscriber).substr(0, 64) +
                                          " refused: too many subscriptions");
        return false;
    }
    Subscriber sub;
    sub.name = subscriber;
    sub.code = code;
    sub.handler = BetaEventHandler::_duplicate(handler);
    sub.token = token;
    sub.expires = expires;
    s.subscribers.push_back(sub);
    // Logged under a key per subscriber and code, so repeated subscriptions of the same pair stay
    // limited in the log.
    userLogLimited(
        "subscriber:" + sub.name.substr(0, 64) + ":" + std::to_string(code),
        "module " + sub.name.substr(0, 64) + " subscribed to beta event " + std::to_string(code));
    return true;
}

// Only an entry with the same name, code and token is removed, so a caller that lacks the token
// cannot cancel someone else's subscription; a null name does nothing.
void unsubscribe(const char* subscriber, ::CORBA::Long code, const SubscriptionToken& token) {
    if (subscriber == 0)
        return;
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.subscribers.erase(std::remove_if(s.subscribers.begin(), s.subscribers.end(),
                                       [&](const Subscriber& x) {
                                           return x.name == subscriber && x.code == code &&
                                                  sameToken(x.token, token);
                                       }),
                        s.subscribers.end());
}

void dropSubscribers() {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.subscribers.clear();
}

// The token alone decides which producer sent the event; the origin the caller gives is used only
// in the refusal message.
void deliver(const char* origin, ::CORBA::Long code, const EnteringInfo& info,
             const SubscriptionToken& token) {
    const std::string claimed = origin != 0 ? std::string(origin).substr(0, 64) : std::string();
    State& s = state();
    std::string producer;
    std::string name;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        std::map<std::string, std::set<::CORBA::Long>> want = needed(s);
        for (std::map<std::string, Producer>::const_iterator p = s.producers.begin();
             p != s.producers.end(); ++p) {
            // Accepted only from a producer renew has reached (name known) and for a code still
            // wanted, so an event of a removed handler is refused.
            if (sameToken(p->second.token, token) && !p->second.name.empty() &&
                want[p->first].count(code) != 0) {
                producer = p->first;
                name = p->second.name;
                break;
            }
        }
    }
    if (producer.empty()) {
        userLogLimited("refused delivery:" + claimed,
                       "beta event " + std::to_string(code) + " said to come from \"" + claimed +
                           "\" refused: it does not carry the token of a subscription of this "
                           "module");
        return;
    }
    // Dispatched under the producer's identifier and the name learnt from it, not the claimed
    // origin.
    dispatch(producer, name, code, info);
}

// One "producer:code" entry per active binding; two services bound to the same pair give two equal
// entries.
std::vector<std::string> handledEvents() {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    std::vector<std::string> list;
    for (size_t i = 0; i < s.handlers.size(); ++i) {
        if (s.handlers[i].active)
            list.push_back(s.handlers[i].producer + ":" + std::to_string(s.handlers[i].code));
    }
    return list;
}

}  // namespace events

// ---- Signals of module code ----------------------------------------------

namespace events {

// Drops the subscription a delivery failed for; the caller holds no lock.
void dropFailed(State& s, const Subscriber& target, const ::CORBA::Exception& e) {
    // Logs before taking the lock, then removes every entry with the same name, code and token.
    userLogLimited("dropped:" + target.name.substr(0, 64),
                   "subscriber " + target.name.substr(0, 64) + " of beta event " +
                       std::to_string(target.code) + " dropped: it does not answer (" +
                       exceptionName(e) + ")");
    std::lock_guard<std::mutex> lock(s.mutex);
    for (size_t k = 0; k < s.subscribers.size();) {
        if (s.subscribers[k].name == target.name && s.subscribers[k].code == target.code &&
            sameToken(s.subscribers[k].token, target.token))
            s.subscribers.erase(s.subscribers.begin() + static_cast<long>(k));
        else
            ++k;
    }
}

// The thread that delivers this module's events, one after the other, to
// the modules subscribed to them at the time.
void sendLoop(State& s) {
    // Each delivery call may take at most one second; the module name is read once for the
    // thread's whole life.
    setCallTimeout(1.0);
    const std::string name = moduleName();
    std::unique_lock<std::mutex> lock(s.mutex);
    // Stays negative until sending stops with events still queued.
    double until = -1.0;  // once stopped: the end of the last deliveries
    for (;;) {
        // An empty queue ends the thread only after stopSending; otherwise the thread sleeps until
        // an event is queued.
        if (s.outbox.empty()) {
            if (s.sendingStopped)
                break;
            s.sending.wait(lock);
            continue;
        }
        if (s.sendingStopped) {
            // The limit starts the first time the loop sees the stop with events left, and is
            // checked before each event; an event begun just before the limit still finishes all
            // of its deliveries.
            if (until < 0.0)
                until = steadySeconds() + kLastDeliveriesSeconds;
            else if (steadySeconds() > until) {
                // The events left over are counted in the log and dropped.
                userLog(std::to_string(s.outbox.size()) +
                        " beta event(s) not delivered: the module ended first");
                s.outbox.clear();
                break;
            }
        }
        Outgoing event = s.outbox.front();
        s.outbox.pop_front();
        std::vector<Subscriber> targets;
        const double now = steadySeconds();
        // Subscribers whose lease has lapsed are skipped here but left in the table.
        for (size_t i = 0; i < s.subscribers.size(); ++i) {
            if (s.subscribers[i].code == event.code && s.subscribers[i].expires >= now)
                targets.push_back(s.subscribers[i]);
        }
        // Unlocked during the deliveries, so sendBetaEvent can keep queueing meanwhile.
        lock.unlock();
        for (size_t i = 0; i < targets.size(); ++i) {
            try {
                targets[i].handler->orven_deliver(name.c_str(), event.code, event.info,
                                                  targets[i].token);
            } catch (const ::CORBA::Exception& e) {
                // Any CORBA exception, a timeout included, ends that subscription.
                dropFailed(s, targets[i], e);
            }
        }
        lock.lock();
    }
    setCallTimeout(0.0);
}

void stopSending() {
    State& s = state();
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        // Without a sender thread there is nothing to stop.
        if (!s.sender.joinable())
            return;
        s.sendingStopped = true;
    }
    s.sending.notify_all();
    s.sender.join();
    std::lock_guard<std::mutex> lock(s.mutex);
    // The sender only exits with an empty queue, so the flag can be cleared for a later
    // sendBetaEvent to start a new thread.
    s.sendingStopped = false;
}

}  // namespace events

// Own handlers run at once under this module's identifier; live matching subscriptions are then
// counted and the event queued once for the sender. With 2 own handlers and 3 subscriptions of the
// code it returns 5, a count of queued deliveries, not of answered ones.
int sendBetaEvent(::CORBA::Long code) {
    if (Runtime::instance() == 0)
        return -1;
    const std::string self = moduleIdentifier();
    const std::string name = moduleName();
    EnteringInfo info = makeEnteringInfo(-1.0, -1.0);
    int reached = events::dispatch(self, name, code, info);
    events::State& s = events::state();
    int subscribed = 0;
    const double now = steadySeconds();
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        for (size_t i = 0; i < s.subscribers.size();) {
            events::Subscriber& sub = s.subscribers[i];
            // Lapsed subscriptions are purged here while the live ones are counted.
            if (sub.expires < now) {
                userLogLimited("dropped:" + sub.name.substr(0, 64),
                               "subscriber " + sub.name.substr(0, 64) + " of beta event " +
                                   std::to_string(sub.code) +
                                   " dropped: its subscription was not renewed");
                s.subscribers.erase(s.subscribers.begin() + static_cast<long>(i));
                continue;
            }
            if (sub.code == code)
                ++subscribed;
            ++i;
        }
        // With no subscription of the code, nothing is queued and no thread is started.
        if (subscribed == 0)
            return reached;
        // With a full queue only the subscribers miss the event; the own handlers have already
        // run.
        if (s.outbox.size() >= events::kMostOutgoing) {
            userLogLimited("outbox", "beta event " + std::to_string(code) +
                                         " not sent: " + std::to_string(events::kMostOutgoing) +
                                         " events wait for their delivery already");
            return reached;
        }
        s.outbox.push_back(events::Outgoing{code, info});
        // The sender is started when the first event is queued, under the lock; the new thread
        // blocks on that same lock until this block ends.
        if (!s.sender.joinable()) {
            try {
                s.sender = std::thread([&s] { events::sendLoop(s); });
            } catch (const std::system_error& e) {
                // When the thread cannot be made, the whole queue is emptied.
                s.outbox.clear();
                userLogLimited("outbox", std::string("beta events cannot be sent: ") + e.what());
                return reached;
            }
        }
    }
    s.sending.notify_one();
    return reached + subscribed;
}

// Notifications reach only this module's own handlers, in the calling thread.
int sendNotification(::CORBA::Long code) {
    if (Runtime::instance() == 0)
        return -1;
    EnteringInfo info = makeEnteringInfo(-1.0, -1.0);
    return events::dispatch(moduleIdentifier(), moduleName(), code, info);
}

int setBetaHandler(const std::string& handler, const std::string& producer, ::CORBA::Long code) {
    events::State& s = events::state();
    const std::string id = identifierOf(handler);
    // An empty identifier for the producer falls back to this module.
    std::string from = identifierOf(producer);
    if (from.empty())
        from = moduleIdentifier();
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        std::map<std::string, events::HandlerService>::const_iterator it = s.services.find(id);
        // -1 when no handler service of that name was ever registered.
        if (it == s.services.end())
            return -1;
        bool found = false;
        for (size_t i = 0; i < s.handlers.size(); ++i) {
            events::Handler& h = s.handlers[i];
            // Every matching entry is switched on; a new binding is added only when none exists.
            if (h.name == id && h.producer == from && h.code == code) {
                h.active = true;
                found = true;
            }
        }
        if (!found) {
            events::Handler h;
            h.producer = from;
            h.code = code;
            h.name = id;
            h.function = it->second.function;
            h.active = true;
            s.handlers.push_back(h);
        }
    }
    // Wakes the keeper so the subscription is made without waiting for the renewal period.
    s.wake.notify_all();
    return 0;
}

int removeBetaHandler(const std::string& handler, const std::string& producer, ::CORBA::Long code) {
    events::State& s = events::state();
    const std::string id = identifierOf(handler);
    std::string from = identifierOf(producer);
    if (from.empty())
        from = moduleIdentifier();
    bool found = false;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        for (size_t i = 0; i < s.handlers.size(); ++i) {
            events::Handler& h = s.handlers[i];
            if (h.name == id && h.producer == from && h.code == code && h.active) {
                h.active = false;
                found = true;
            }
        }
    }
    // The keeper, woken here, gives back codes that no other handler or waiter still needs.
    s.wake.notify_all();
    return found ? 0 : -1;
}

int waitBetaEvent(const std::string& producer, ::CORBA::Long code, double timeout,
                  std::string& origin) {
    events::State& s = events::state();
    std::string from = identifierOf(producer);
    if (from.empty())
        from = moduleIdentifier();
    const std::pair<std::string, ::CORBA::Long> key(from, code);
    ModuleLockRelease release;
    std::unique_lock<std::mutex> lock(s.mutex);
    // A newly watched pair makes the keeper subscribe with the producer at once; the pair is not
    // removed when the wait ends.
    if (s.watched.insert(key).second)
        s.wake.notify_all();
    // Only arrivals after this snapshot count; an event that came before the call does not end the
    // wait.
    const unsigned long seen = s.arrivals[key].count;
    // Capped at one day; a timeout of 0 or less leaves until at -1, which means no limit.
    const double until = timeout > 0.0 ? steadySeconds() + std::min(timeout, 86400.0) : -1.0;
    for (;;) {
        // An arrival is checked before shutdown, so an event that came wins over an ending module.
        if (s.arrivals[key].count != seen) {
            origin = s.arrivals[key].origin;
            return 0;
        }
        // shutdownRequested is called without the events lock.
        lock.unlock();
        bool ending = shutdownRequested();
        lock.lock();
        if (ending)
            return 1;
        // Waits in slices of at most 0.1 s so shutdown is seen soon without a notification; a
        // timeout of 0.25 s waits 0.1, 0.1 and 0.05 s, then returns -2.
        double slice = 0.1;
        if (until > 0.0) {
            double left = until - steadySeconds();
            if (left <= 0.0)
                return -2;
            slice = std::min(slice, left);
        }
        s.arrived.wait_for(lock, std::chrono::duration<double>(slice));
    }
}

}  // namespace ORVEN
