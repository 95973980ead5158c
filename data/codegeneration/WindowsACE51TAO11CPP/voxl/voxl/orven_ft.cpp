// VOXL fault-tolerance platform: the user log, time restrictions, faults.
#include "orven_ft.h"

#include <cmath>
#include <cstdio>
#include <ctime>
#include <map>
#include <mutex>

#include "orven_exec.h"
#include "orven_rt.h"

namespace ORVEN {

namespace {

const size_t kLongestMessage = 4000;
// Keys remembered for limited lines and faults; beyond, the oldest state is
// forgotten (a client cannot make the run time grow without bound).
const size_t kMostKeys = 1024;

struct Limited {
    double last = 0.0;
    unsigned long leftOut = 0;
};

struct Fault {
    double since = 0.0;
};

struct LogState {
    std::mutex mutex;
    std::FILE* file = 0;
    std::string last;
    std::map<std::string, Limited> limited;
    std::map<std::string, Fault> faults;
};

LogState& logState() {
    static LogState state;
    return state;
}

std::string stamp() {
    Time t = currentTime();
    std::time_t secs = static_cast<std::time_t>(t.seconds);
    struct tm parts;
    localtime_r(&secs, &parts);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d.%03ld", parts.tm_year + 1900,
                  parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec,
                  t.microseconds / 1000);
    return buf;
}

// Writes one line; the caller holds the log's mutex.
void writeLine(LogState& s, const std::string& message) {
    std::string text =
        message.size() > kLongestMessage ? message.substr(0, kLongestMessage) + "..." : message;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' || text[i] == '\r')
            text[i] = ' ';
    }
    std::string name = moduleName();
    std::string line = stamp() + " [" + (name.empty() ? std::string("?") : name) + "] " + text;
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
    if (s.file != 0) {
        std::fprintf(s.file, "%s\n", line.c_str());
        std::fflush(s.file);
    }
    s.last = line;
}

template <typename Map>
void keepBounded(Map& map) {
    if (map.size() >= kMostKeys)
        map.erase(map.begin());
}

}  // namespace

void userLog(const std::string& message) {
    LogState& s = logState();
    std::lock_guard<std::mutex> lock(s.mutex);
    writeLine(s, message);
}

void userLogLimited(const std::string& key, const std::string& message, double interval) {
    LogState& s = logState();
    double now = steadySeconds();
    std::lock_guard<std::mutex> lock(s.mutex);
    std::map<std::string, Limited>::iterator it = s.limited.find(key);
    if (it == s.limited.end()) {
        keepBounded(s.limited);
        it = s.limited.insert(std::make_pair(key, Limited())).first;
    } else if (now - it->second.last < interval) {
        ++it->second.leftOut;
        return;
    }
    std::string text = message;
    if (it->second.leftOut > 0)
        text += " (" + std::to_string(it->second.leftOut) + " more like it not written)";
    it->second.last = now;
    it->second.leftOut = 0;
    writeLine(s, text);
}

bool setUserLogFile(const std::string& path) {
    LogState& s = logState();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (path.empty()) {
        if (s.file != 0)
            std::fclose(s.file);
        s.file = 0;
        return true;
    }
    std::FILE* f = std::fopen(path.c_str(), "a");
    if (f == 0)
        return false;
    if (s.file != 0)
        std::fclose(s.file);
    s.file = f;
    return true;
}

std::string lastUserLogLine() {
    LogState& s = logState();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.last;
}

std::string formatSeconds(double seconds) {
    if (std::isnan(seconds))
        return "?";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.6f", seconds);
    std::string text = buf;
    size_t dot = text.find('.');
    if (dot != std::string::npos) {
        size_t end = text.find_last_not_of('0');
        text.erase(end == dot ? dot : end + 1);
    }
    return text == "-0" ? "0" : text;
}

int checkTimeRestriction(const std::string& what, double elapsed, double minimum, double maximum,
                         const std::string& whose) {
    int result = 0;
    std::string text;
    if (maximum >= 0.0 && elapsed > maximum) {
        result = 1;
        text = "time restriction exceeded: " + what + " took " + formatSeconds(elapsed) +
               " s, more than the " + whose + " maximum of " + formatSeconds(maximum) + " s";
    } else if (minimum >= 0.0 && elapsed < minimum) {
        result = 2;
        text = "time restriction undershot: " + what + " took " + formatSeconds(elapsed) +
               " s, less than the " + whose + " minimum of " + formatSeconds(minimum) + " s";
    }
    if (result != 0)
        userLogLimited("time:" + what + ":" + whose + ":" + std::to_string(result), text, 1.0);
    return result;
}

bool reportFault(const std::string& key, const std::string& message) {
    LogState& s = logState();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.faults.count(key) != 0)
        return false;
    keepBounded(s.faults);
    s.faults[key].since = steadySeconds();
    writeLine(s, message);
    return true;
}

bool reportRecovery(const std::string& key, const std::string& message) {
    LogState& s = logState();
    std::lock_guard<std::mutex> lock(s.mutex);
    std::map<std::string, Fault>::iterator it = s.faults.find(key);
    if (it == s.faults.end())
        return false;
    s.faults.erase(it);
    writeLine(s, message);
    return true;
}

bool inFault(const std::string& key) {
    LogState& s = logState();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.faults.count(key) != 0;
}

double faultDuration(const std::string& key) {
    LogState& s = logState();
    std::lock_guard<std::mutex> lock(s.mutex);
    std::map<std::string, Fault>::const_iterator it = s.faults.find(key);
    return it == s.faults.end() ? 0.0 : steadySeconds() - it->second.since;
}

void forgetFaults() {
    LogState& s = logState();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.faults.clear();
    s.limited.clear();
}

}  // namespace ORVEN
