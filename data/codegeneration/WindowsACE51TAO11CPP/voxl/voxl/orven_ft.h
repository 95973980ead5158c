// VOXL run-time support of ORVEN modules: fault-tolerance platform.
// The user log: one line per event, with time stamp and module name; the
// checks of time restrictions; faults and recoveries written once.
#ifndef ORVEN_VOXL_FT_H_INCLUDED
#define ORVEN_VOXL_FT_H_INCLUDED

#include <string>

namespace ORVEN {

// Writes "<date time> [<module>] <message>" to standard error and, when a
// log file is set, appends it to that file. Line feeds inside the message
// are written as blanks, so that one event is one line; a message longer
// than 4000 bytes is cut.
void userLog(const std::string& message);

// Writes the message unless a line of the same key was written less than
// interval seconds ago. Once that time is over, one line says how many were
// left out: "<message> ... and N more like this in the last second". Limited
// lines of all keys together are written at most 50 times a second (the
// rest is counted in one line), and at most 1024 keys are remembered. Used
// for what a misbehaving client can repeat at will, so that it cannot flood
// the log.
void userLogLimited(const std::string& key, const std::string& message, double interval = 1.0);

// Writes the counts of left-out lines whose time is over (the run time
// calls it every second and when the module ends).
void flushUserLog();

// Sets the file the user log is appended to ("" stops writing a file).
// False when the file cannot be opened; the previous file is then kept.
bool setUserLogFile(const std::string& path);

// The last line written to the user log (empty before the first).
std::string lastUserLogLine();

// A duration in seconds as the log writes it: up to six decimals, without
// trailing zeros ("0.04", "1.5", "12").
std::string formatSeconds(double seconds);

// Reports an execution of a section whose elapsed time lies outside
// [minimum, maximum] (seconds; negative bounds: unbounded). what names the
// section ("service grabFrame", "startup logic", ...), whose tells whose
// restriction it is ("designed", "expected by Robot Arm"). Reports of one
// section are written at most once a second (with the number left out).
// Returns 0 within bounds, 1 over the maximum, 2 under the minimum.
int checkTimeRestriction(const std::string& what, double elapsed, double minimum, double maximum,
                         const std::string& whose = "designed");

// Faults and recoveries of one thing (a module depended on, the naming
// service, the subscriptions with a producer): the first fault of the key
// writes its line, later faults of the same key write nothing until the
// key recovers; a recovery writes its line only after a fault. True when a
// line was written.
bool reportFault(const std::string& key, const std::string& message);
bool reportRecovery(const std::string& key, const std::string& message);
bool inFault(const std::string& key);
// Seconds since the key's fault began (0 when it is not in fault).
double faultDuration(const std::string& key);
// Forgets every fault and held-back line (a new run of the module).
void forgetFaults();

}  // namespace ORVEN

#endif
