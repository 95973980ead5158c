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

// One key of limited lines: the window that began with the last line
// written, and what was left out of it.
struct Limited {
    double windowStart = 0.0;
    double interval = 1.0;
    unsigned long leftOut = 0;
    std::string message;
};

// Limited lines of every key together are written at most this often per
// second; the rest is counted and said in one line.
const unsigned kLimitedLinesPerSecond = 50;

struct Fault {
    double since = 0.0;
};

struct LogState {
    std::mutex mutex;
    std::FILE* file = 0;
    std::string last;
    std::map<std::string, Limited> limited;
    double lastSweep = 0.0;
    double budgetStart = 0.0;
    unsigned budgetUsed = 0;
    unsigned long budgetLeftOut = 0;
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
    // Standard error has nowhere else to go when it fails.
    (void)std::fprintf(stderr, "%s\n", line.c_str());
    (void)std::fflush(stderr);
    if (s.file != 0 &&
        (std::fprintf(s.file, "%s\n", line.c_str()) < 0 || std::fflush(s.file) != 0)) {
        (void)std::fprintf(stderr,
                           "%s [%s] the user log file cannot be written any more: only "
                           "standard error has the log from now on\n",
                           stamp().c_str(), name.c_str());
        (void)std::fclose(s.file);
        s.file = 0;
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

namespace {

std::string periodText(double interval) {
    if (interval == 1.0)
        return "in the last second";
    return "in the last " + formatSeconds(interval) + " seconds";
}

// Whether one more limited line may be written now; the caller holds the
// log's mutex. A second over, what was left out of it is said first.
bool takeBudget(LogState& s, double now) {
    if (now - s.budgetStart >= 1.0) {
        if (s.budgetLeftOut > 0) {
            writeLine(s, "... and " + std::to_string(s.budgetLeftOut) +
                             " more lines of repeated events in the last second, left out to keep "
                             "the log readable");
        }
        s.budgetStart = now;
        s.budgetUsed = 0;
        s.budgetLeftOut = 0;
    }
    if (s.budgetUsed >= kLimitedLinesPerSecond) {
        ++s.budgetLeftOut;
        return false;
    }
    ++s.budgetUsed;
    return true;
}

// Says how many lines of a key were left out of its window.
void closeWindow(LogState& s, Limited& l, double now) {
    if (l.leftOut == 0)
        return;
    if (takeBudget(s, now)) {
        writeLine(s, l.message + " ... and " + std::to_string(l.leftOut) + " more like this " +
                         periodText(l.interval));
    } else {
        s.budgetLeftOut += l.leftOut;
    }
    l.leftOut = 0;
}

// Closes every window that is over; the caller holds the log's mutex.
void sweep(LogState& s, double now) {
    s.lastSweep = now;
    for (std::map<std::string, Limited>::iterator it = s.limited.begin(); it != s.limited.end();
         ++it) {
        if (it->second.leftOut > 0 && now - it->second.windowStart >= it->second.interval)
            closeWindow(s, it->second, now);
    }
    if (s.budgetLeftOut > 0 && now - s.budgetStart >= 1.0)
        takeBudget(s, now);
}

}  // namespace

void userLogLimited(const std::string& key, const std::string& message, double interval) {
    if (!(interval > 0.0) || interval > 3600.0)
        interval = 1.0;
    LogState& s = logState();
    double now = steadySeconds();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (now - s.lastSweep >= 0.25)
        sweep(s, now);
    std::map<std::string, Limited>::iterator it = s.limited.find(key);
    if (it == s.limited.end()) {
        if (s.limited.size() >= kMostKeys) {
            // The oldest key goes; what it held back is counted all the same.
            s.budgetLeftOut += s.limited.begin()->second.leftOut;
            s.limited.erase(s.limited.begin());
        }
        it = s.limited.insert(std::make_pair(key, Limited())).first;
    } else if (now - it->second.windowStart < it->second.interval) {
        ++it->second.leftOut;
        return;
    } else {
        closeWindow(s, it->second, now);
    }
    Limited& l = it->second;
    l.windowStart = now;
    l.interval = interval;
    l.message = message.size() > kLongestMessage ? message.substr(0, kLongestMessage) : message;
    if (takeBudget(s, now))
        writeLine(s, message);
}

void flushUserLog() {
    LogState& s = logState();
    double now = steadySeconds();
    std::lock_guard<std::mutex> lock(s.mutex);
    sweep(s, now);
}

bool setUserLogFile(const std::string& path) {
    LogState& s = logState();
    std::lock_guard<std::mutex> lock(s.mutex);
    std::FILE* f = 0;
    if (!path.empty()) {
        f = std::fopen(path.c_str(), "a");
        if (f == 0)
            return false;
    }
    // What the previous file could not take any more is lost; the new one
    // (or standard error alone) goes on.
    if (s.file != 0 && std::fclose(s.file) != 0)
        (void)std::fprintf(stderr, "the previous user log file was not written whole\n");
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
    s.budgetUsed = 0;
    s.budgetLeftOut = 0;
}

}  // namespace ORVEN
