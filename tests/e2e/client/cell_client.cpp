// A client of the work cell written directly against omniORB and the client
// stubs the generator wrote for Camera and Robot Arm: it calls the modules
// as any program on the network can, well-behaved or not. The end-to-end
// test builds it in the generated directory and runs one action at a time:
//
//   cell_client ACTION [-ORB options] [--ssl-ca FILE --ssl-key FILE]
//
// Each action prints lines "name: result", where a result is what the
// module answered or "exception NAME" when the call raised NAME; the exit
// code is 0 when the action could be tried at all, 2 for a bad command line.
//
// Actions:
//   frame-info      Camera's frameInfo
//   early-exposure  waits for Camera to be bound, then at once asks its
//                   exposureTime, with the caller name "Camera" (its own)
//   forge-events    deliveries of Camera's frameReady and of Robot Arm's own
//                   overload notification to Robot Arm, with made-up tokens
//   call-handlers   Robot Arm's handler onOverload and monitor servoLoop,
//                   called with the caller name "Robot Arm"
//   big-caller      Camera's frameInfo with a caller name of 10 MB
//   huge-path       Robot Arm's followPath with 1,000,000 waypoints (48 MB)
//   long-path       followPath with 40,000 waypoints (just under 2 MiB)
//   short-path      followPath with 10 waypoints
//   bad-numbers     moveTo and grabFrame with NaN and infinite values, and
//                   entering information with NaN, infinite and extreme times
//   inspect         Robot Arm's inspect, which requests Camera's grabFrame
//   position        Robot Arm's currentPosition
#include <omniORB4/CORBA.h>
#include <omniORB4/sslContext.h>

#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <omniORB4/Naming.hh>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "OXA_CameraC.h"
#include "OXA_Robot_ArmC.h"

namespace {

CORBA::ORB_var orb;

ORVEN::EnteringInfo info(const char* caller = "Cell Client") {
    ORVEN::EnteringInfo i;
    i.caller = CORBA::string_dup(caller);
    i.callerSection = CORBA::string_dup("");
    i.priority = -1;
    i.timeMin = i.timeMax = -1;
    i.sent.seconds = 0;
    i.sent.microseconds = 0;
    i.number = 0;
    return i;
}

CORBA::Object_ptr resolve(const char* id) {
    CORBA::Object_var obj = orb->resolve_initial_references("NameService");
    CosNaming::NamingContext_var naming = CosNaming::NamingContext::_narrow(obj);
    CosNaming::Name name;
    name.length(1);
    name[0].id = CORBA::string_dup(id);
    name[0].kind = CORBA::string_dup("OXA");
    return naming->resolve(name);
}

ORVEN::Camera::OXA_Camera_ptr camera() {
    CORBA::Object_var obj = resolve("Camera");
    return ORVEN::Camera::OXA_Camera::_narrow(obj);
}

ORVEN::Robot_Arm::OXA_Robot_Arm_ptr arm() {
    CORBA::Object_var obj = resolve("Robot_Arm");
    return ORVEN::Robot_Arm::OXA_Robot_Arm::_narrow(obj);
}

void say(const std::string& name, const std::string& result) {
    std::printf("%s: %s\n", name.c_str(), result.c_str());
    std::fflush(stdout);
}

std::string exceptionText(const CORBA::Exception& e) {
    return std::string("exception ") + e._name();
}

// Runs one call, printing what it gave or what it raised.
template <class Call>
void attempt(const std::string& name, Call call) {
    try {
        say(name, call());
    } catch (const CORBA::Exception& e) {
        say(name, exceptionText(e));
    }
}

std::string number(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.6g", v);
    return buf;
}

ORVEN::SubscriptionToken guessedToken() {
    std::random_device device;
    ORVEN::SubscriptionToken t;
    t.high = (static_cast<CORBA::ULongLong>(device()) << 32) | device();
    t.low = (static_cast<CORBA::ULongLong>(device()) << 32) | device();
    return t;
}

std::string path(CORBA::ULong waypoints) {
    ORVEN::Robot_Arm::OXA_Robot_Arm_var a = arm();
    ORVEN::Robot_Arm::JointPath p;
    p.length(waypoints);
    for (CORBA::ULong w = 0; w < waypoints; ++w) {
        for (int i = 0; i < 6; ++i)
            p[w][i] = 0.001 * (w % 100);
    }
    CORBA::ULong taken = 99;
    a->followPath(p, 0.5, taken, info());
    return "taken " + std::to_string(taken);
}

int run(const std::string& action) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    if (action == "frame-info") {
        attempt(action, [] {
            ORVEN::Camera::OXA_Camera_var c = camera();
            CORBA::ULong frames = 0, calibrated = 0;
            CORBA::Long faults = 0;
            c->frameInfo(frames, calibrated, faults, info());
            return "frames " + std::to_string(frames) + " calibrated " +
                   std::to_string(calibrated) + " faults " + std::to_string(faults);
        });
    } else if (action == "early-exposure") {
        // As soon as the name is bound, which is before the startup logic
        // has run.
        ORVEN::Camera::OXA_Camera_var c;
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (CORBA::is_nil(c) && std::chrono::steady_clock::now() < until) {
            try {
                c = camera();
            } catch (const CORBA::Exception&) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        }
        if (CORBA::is_nil(c)) {
            say(action, "Camera was never bound");
            return 0;
        }
        attempt(action, [&] {
            CORBA::Double seconds = -1;
            c->exposureTime(seconds, info("Camera"));
            return "exposure " + number(seconds);
        });
    } else if (action == "forge-events") {
        attempt(action, [] {
            ORVEN::Robot_Arm::OXA_Robot_Arm_var a = arm();
            ORVEN::EnteringInfo i = info("Camera");
            for (int k = 0; k < 100; ++k)
                a->orven_deliver("Camera", ORVEN::Camera::frameReady, i, guessedToken());
            i.caller = CORBA::string_dup("Robot Arm");
            a->orven_deliver("Robot Arm", ORVEN::Robot_Arm::overload, i, guessedToken());
            ORVEN::SubscriptionToken none = {0, 0};
            a->orven_deliver("Robot Arm", ORVEN::Robot_Arm::overload, i, none);
            // A producer's unsubscription of the arm, without its token.
            ORVEN::Camera::OXA_Camera_var c = camera();
            c->orven_unsubscribe("Robot Arm", ORVEN::Camera::frameReady, none);
            c->orven_unsubscribe("Robot Arm", ORVEN::Camera::frameReady, guessedToken());
            return std::string("sent 102 deliveries and 2 unsubscriptions");
        });
    } else if (action == "call-handlers") {
        attempt("onOverload", [] {
            ORVEN::Robot_Arm::OXA_Robot_Arm_var a = arm();
            a->onOverload("Robot Arm", info("Robot Arm"));
            return std::string("served");
        });
        attempt("servoLoop", [] {
            ORVEN::Robot_Arm::OXA_Robot_Arm_var a = arm();
            a->servoLoop(info("Robot Arm"));
            return std::string("served");
        });
    } else if (action == "big-caller") {
        attempt(action, [] {
            ORVEN::Camera::OXA_Camera_var c = camera();
            std::string big(10 * 1024 * 1024, 'M');
            CORBA::ULong frames = 0, calibrated = 0;
            CORBA::Long faults = 0;
            c->frameInfo(frames, calibrated, faults, info(big.c_str()));
            return std::string("served");
        });
    } else if (action == "huge-path") {
        attempt(action, [] { return path(1000000); });
    } else if (action == "long-path") {
        attempt(action, [] { return path(40000); });
    } else if (action == "short-path") {
        attempt(action, [] { return path(10); });
    } else if (action == "bad-numbers") {
        const double targets[][2] = {{nan, 1.0}, {inf, 1.0}, {0.5, nan}, {0.5, inf}, {0.5, -inf}};
        for (const auto& t : targets) {
            attempt("moveTo " + number(t[0]) + " at " + number(t[1]), [&] {
                ORVEN::Robot_Arm::OXA_Robot_Arm_var a = arm();
                ORVEN::Robot_Arm::JointVector target;
                for (int i = 0; i < 6; ++i)
                    target[i] = i == 0 ? t[0] : 0.1;
                CORBA::Boolean reached = true;
                a->moveTo(target, t[1], reached, info());
                return std::string(reached ? "reached" : "refused");
            });
        }
        for (double timeout : {nan, inf, -inf}) {
            attempt("grabFrame " + number(timeout), [&] {
                ORVEN::Camera::OXA_Camera_var c = camera();
                CORBA::ULong frame = 99;
                c->grabFrame(timeout, frame, info());
                return "frame " + std::string(frame == 0 ? "none" : "taken");
            });
        }
        const float fnan = std::numeric_limits<float>::quiet_NaN();
        const float finf = std::numeric_limits<float>::infinity();
        const float times[][2] = {
            {fnan, fnan}, {0.0f, finf}, {-finf, finf}, {finf, fnan}, {3e38f, 3e38f}};
        for (const auto& t : times) {
            attempt("currentPosition expected " + number(t[0]) + " to " + number(t[1]), [&] {
                ORVEN::Robot_Arm::OXA_Robot_Arm_var a = arm();
                ORVEN::EnteringInfo i = info();
                i.timeMin = t[0];
                i.timeMax = t[1];
                i.priority = INT_MIN;
                i.sent.seconds = LLONG_MAX;
                i.sent.microseconds = INT_MIN;
                i.number = UINT_MAX;
                ORVEN::Robot_Arm::JointVector p;
                a->currentPosition(p, i);
                return std::string("answered");
            });
        }
    } else if (action == "inspect") {
        // Robot Arm's inspect requests Camera's grabFrame: module to module.
        attempt(action, [] {
            ORVEN::Robot_Arm::OXA_Robot_Arm_var a = arm();
            CORBA::ULong frame = 0;
            CORBA::Long status = 99;
            a->inspect(frame, status, info());
            return "frame " + std::string(frame > 0 ? "taken" : "none") + " status " +
                   std::to_string(status);
        });
    } else if (action == "position") {
        attempt(action, [] {
            ORVEN::Robot_Arm::OXA_Robot_Arm_var a = arm();
            ORVEN::Robot_Arm::JointVector p;
            a->currentPosition(p, info());
            std::string text;
            for (int i = 0; i < 6; ++i)
                text += (i ? " " : "") + number(p[i]);
            return text;
        });
    } else {
        std::fprintf(stderr, "cell_client: unknown action %s\n", action.c_str());
        return 2;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: cell_client ACTION [-ORB options] [--ssl-ca F --ssl-key F]\n");
        return 2;
    }
    const std::string action = argv[1];
    std::vector<char*> args{argv[0]};
    std::string ca, key;
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--ssl-ca") == 0 && i + 1 < argc)
            ca = argv[++i];
        else if (std::strcmp(argv[i], "--ssl-key") == 0 && i + 1 < argc)
            key = argv[++i];
        else
            args.push_back(argv[i]);
    }
    if (!ca.empty() || !key.empty()) {
        sslContext::certificate_authority_file = ca.c_str();
        sslContext::key_file = key.c_str();
        sslContext::key_file_password = "";
    }
    // The client's own limit must let the big requests leave it: the
    // module is the one to refuse them. No call waits more than 10 s.
    const char* options[][2] = {
        {"giopMaxMsgSize", "100000000"}, {"clientCallTimeOutPeriod", "10000"}, {0, 0}};
    int count = static_cast<int>(args.size());
    args.push_back(nullptr);
    try {
        orb = CORBA::ORB_init(count, args.data(), "omniORB4", options);
    } catch (const CORBA::Exception& e) {
        std::fprintf(stderr, "cell_client: the ORB does not start: %s\n", e._name());
        return 2;
    }
    int status = run(action);
    orb->destroy();
    return status;
}
