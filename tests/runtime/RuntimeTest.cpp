// The run-time support that generated module programs link (VOXL tree):
// the parts that need no ORB.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <functional>
#include <limits>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "orven_voxl.h"

namespace {

// ---- Real time ------------------------------------------------------------

TEST(RuntimeTime, DiffTimesNormalisesTheDifference) {
    // A start time s1.us1, an end time s2.us2, and the expected difference as whole seconds plus
    // microseconds.
    struct Case {
        long long s1;
        long us1;
        long long s2;
        long us2;
        long long ds;
        long dus;
    };
    // 10.75 to 11.25 borrows a second and gives 0 s 500000 us. 12.0 to 11.75 gives -1 s 750000 us:
    // the seconds carry the sign and the microseconds stay positive. A start of 0 s 2500000 us
    // counts as 2.5 s, so the result is 0.5 s. 1 s -1 us to 1.0 is 1 us.
    const Case cases[] = {
        {10, 0, 12, 500000, 2, 500000},  {10, 750000, 11, 250000, 0, 500000},
        {12, 0, 11, 750000, -1, 750000}, {5, 5, 5, 5, 0, 0},
        {0, 2500000, 3, 0, 0, 500000},   {1, -1, 1, 0, 0, 1},
    };
    for (const Case& c : cases) {
        // The outputs are preset to 99, so a case that leaves them unwritten fails.
        long long ds = 99;
        long dus = 99;
        ORVEN::diffTimes(c.s1, c.us1, c.s2, c.us2, ds, dus);
        EXPECT_EQ(ds, c.ds) << c.s1 << "." << c.us1 << " -> " << c.s2 << "." << c.us2;
        EXPECT_EQ(dus, c.dus) << c.s1 << "." << c.us1 << " -> " << c.s2 << "." << c.us2;
    }
    ORVEN::Time a = {100, 250000};
    ORVEN::Time b = {101, 0};
    // 101.0 - 100.25 = 0.75; swapping the arguments flips the sign.
    EXPECT_DOUBLE_EQ(ORVEN::secondsBetween(a, b), 0.75);
    EXPECT_DOUBLE_EQ(ORVEN::secondsBetween(b, a), -0.75);
}

TEST(RuntimeTime, PriorityStringsAreReadOrRefusedWhole) {
    ORVEN::PriorityTable t;
    // The text holds M followed by the lowest and highest priority, then GxSy entries giving the
    // priority of group x, service y. An asterisk, or a service not listed, reads back as -1.
    ASSERT_TRUE(t.parse("M14:19,G0S0:15,G0S1:*,G2S3:18"));
    EXPECT_TRUE(t.present());
    EXPECT_EQ(t.lowest(), 14);
    EXPECT_EQ(t.highest(), 19);
    EXPECT_EQ(t.service(0, 0), 15);
    EXPECT_EQ(t.service(0, 1), -1);
    EXPECT_EQ(t.service(2, 3), 18);
    EXPECT_EQ(t.service(5, 5), -1);
    // text() gives back the accepted string exactly as it was written.
    EXPECT_EQ(t.text(), "M14:19,G0S0:15,G0S1:*,G2S3:18");
    // A successful parse replaces the whole table, so the G0S0 entry from the previous text is
    // gone.
    ASSERT_TRUE(t.parse("M1:4"));
    EXPECT_EQ(t.service(0, 0), -1);

    // A text of 70000 entries, which must be refused.
    std::string endless = "M1:2";
    for (int i = 0; i < 70000; ++i)
        endless += ",G0S0:1";
    // Empty, no bounds, a missing bound, a wrong letter, a trailing comma, an entry with no
    // priority, a group with no service, a wrong separator, trailing characters, a number out of
    // range, a lowest bound above the highest (9 > 2), and the endless text.
    const std::string bad[] = {
        "",          "M",          "M1",        "M1:",         "X1:2",         "M1:2,",
        "M1:2,G0S0", "M1:2,G0S0:", "M1:2,G0:3", "M1:2;G0S0:3", "M1:2,G0S0:3x", "M1:99999999999",
        "M9:2",      endless};
    for (const std::string& text : bad) {
        ORVEN::PriorityTable u;
        // Every case starts from a table loaded anew, so a refusal can be checked against known
        // contents.
        ASSERT_TRUE(u.parse("M7:9,G1S1:8"));
        // substr keeps the failure message short when the endless text is refused.
        EXPECT_FALSE(u.parse(text)) << text.substr(0, 40);
        EXPECT_EQ(u.lowest(), 7) << "a refused text must leave the table alone: "
                                 << text.substr(0, 40);
        EXPECT_EQ(u.service(1, 1), 8) << text.substr(0, 40);
    }
}

TEST(RuntimeTime, SuspensionEndsAtShutdownOnlyWhileTheModuleRuns) {
    // The shutdown state is shared by the whole process, so it is cleared before and after this
    // test.
    ORVEN::resetShutdown();
    // Negative seconds or microseconds are refused with -1; a 1 ms suspension runs its full time
    // and returns 0.
    EXPECT_EQ(ORVEN::rtSuspend(-1, 0), -1);
    EXPECT_EQ(ORVEN::rtSuspend(0, -5), -1);
    EXPECT_EQ(ORVEN::rtSuspend(0, 1000), 0);

    std::thread stopper([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ORVEN::requestShutdown();
    });
    // A 600 s suspension returns 1 about 50 ms in, when the other thread requests the shutdown.
    EXPECT_EQ(ORVEN::rtSuspend(600, 0), 1);  // woken by the shutdown
    stopper.join();
    // In the ending logic a suspension takes its whole time.
    EXPECT_EQ(ORVEN::rtSuspend(0, 2000), 0);
    // Cleared so later tests do not see a requested shutdown.
    ORVEN::resetShutdown();
}

// A monitor that sleeps does not keep the module's lock: a service waiting
// for it runs during the sleep.
// Waits far beyond what a program runs wait until the shutdown instead of
// overflowing into no wait at all; a wait of no number does not wait.
TEST(RuntimeTime, HugeWaitsLastUntilTheShutdownAndNaNDoesNotWait) {
    ORVEN::resetShutdown();
    const double begin = ORVEN::steadySeconds();
    // A NaN wait returns false at once (within 0.5 s) rather than blocking.
    EXPECT_FALSE(ORVEN::waitForShutdown(std::numeric_limits<double>::quiet_NaN()));
    EXPECT_LT(ORVEN::steadySeconds() - begin, 0.5);
    struct Case {
        const char* what;
        std::function<bool()> wait;  // true when woken by the shutdown
    };
    // Each of these lengths (1e10 s, 9e18 us, 1e300 s, infinity) is far too large to convert
    // naively; each must block until the shutdown and then report it.
    const Case cases[] = {
        {"suspension of 1e10 s", [] { return ORVEN::rtSuspend(10000000000LL, 0) == 1; }},
        {"suspension of 1e10 ms in microseconds",
         [] { return ORVEN::rtSuspend(0, 9000000000000000000L) == 1; }},
        {"shutdown wait of 1e300 s", [] { return ORVEN::waitForShutdown(1e300); }},
        {"shutdown wait of infinity",
         [] { return ORVEN::waitForShutdown(std::numeric_limits<double>::infinity()); }},
    };
    for (const Case& c : cases) {
        ORVEN::resetShutdown();
        std::atomic<bool> woken(false);
        const double start = ORVEN::steadySeconds();
        // The thread captures by reference, which is safe because it is joined before the loop
        // moves on.
        std::thread waiter([&] { woken = c.wait(); });
        // The shutdown comes after 150 ms; the 0.14 s bound leaves a margin and proves the wait
        // did not end at once.
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        ORVEN::requestShutdown();
        waiter.join();
        EXPECT_TRUE(woken) << c.what;
        EXPECT_GE(ORVEN::steadySeconds() - start, 0.14) << c.what << " returned at once";
    }
    ORVEN::resetShutdown();
}

TEST(RuntimeTime, SuspensionGivesTheModuleLockUp) {
    ORVEN::resetShutdown();
    std::atomic<bool> ranDuringSleep(false);
    std::atomic<bool> sleeping(false);
    // The monitor takes the module lock, then suspends for 0.3 s; the suspension must give the
    // lock up and take it back before returning.
    std::thread monitor([&] {
        ORVEN::moduleLock().lock();
        sleeping = true;
        ORVEN::rtSuspend(0, 300000);
        EXPECT_TRUE(ORVEN::moduleLock().heldByThisThread());  // taken back
        ORVEN::moduleLock().unlock();
    });
    // Spin until the monitor holds the lock, so that the service thread's lock really contends
    // with it.
    while (!sleeping)
        std::this_thread::yield();
    // The service takes the module lock while the monitor is suspended.
    std::thread service([&] {
        ORVEN::moduleLock().lock();
        ranDuringSleep = true;
        ORVEN::moduleLock().unlock();
    });
    service.join();
    EXPECT_TRUE(ranDuringSleep);
    monitor.join();
    // Ownership is per thread: this thread never locked, so it holds nothing.
    EXPECT_FALSE(ORVEN::moduleLock().heldByThisThread());
}

// ---- Fault tolerance ------------------------------------------------------

TEST(RuntimeLog, UserLogNamesTheModuleAndKeepsOneLinePerEvent) {
    // The display name tags every user log line; the identifier is the underscore form.
    ORVEN::setModuleIdentity("Robot Arm", "Robot_Arm");
    // Line breaks inside a message become spaces, so each event stays on one line.
    ORVEN::userLog("first line\nsecond line");
    std::string line = ORVEN::lastUserLogLine();
    EXPECT_NE(line.find("[Robot Arm] first line second line"), std::string::npos) << line;
    EXPECT_EQ(line.find('\n'), std::string::npos);
    // A 100000-character message is cut, so the logged line stays under 4200 bytes.
    ORVEN::userLog(std::string(100000, 'x'));
    EXPECT_LT(ORVEN::lastUserLogLine().size(), 4200u);
    // A log file that cannot be opened is refused with false.
    EXPECT_FALSE(ORVEN::setUserLogFile("/nonexistent-dir/x/user.log"));
}

TEST(RuntimeLog, RepeatedLinesOfOneKeyAreHeldBackAndCounted) {
    // Clears rate limits and faults left over from earlier tests.
    ORVEN::forgetFaults();
    // The first line of a key is written at once and opens a window of 0.3 s.
    ORVEN::userLogLimited("test-key", "noisy client", 0.3);
    EXPECT_NE(ORVEN::lastUserLogLine().find("noisy client"), std::string::npos);
    ORVEN::userLog("marker");
    // All 500 repeats fall inside the window and are held back, so "marker" is still the last
    // line.
    for (int i = 0; i < 500; ++i)
        ORVEN::userLogLimited("test-key", "noisy client", 0.3);
    EXPECT_NE(ORVEN::lastUserLogLine().find("marker"), std::string::npos);
    // Once the time is over, the count is said without waiting for the
    // next line of the key.
    std::this_thread::sleep_for(std::chrono::milliseconds(350));
    // After the window has passed, the flush writes the held count (500) together with the
    // window's length.
    ORVEN::flushUserLog();
    EXPECT_NE(ORVEN::lastUserLogLine().find("noisy client ... and 500 more like this in the last "
                                            "0.3 seconds"),
              std::string::npos)
        << ORVEN::lastUserLogLine();
    // The summary is written only once: a later flush adds nothing after the new marker.
    ORVEN::userLog("marker");
    ORVEN::flushUserLog();
    EXPECT_NE(ORVEN::lastUserLogLine().find("marker"), std::string::npos) << "said once";
    // With no window given, the second line is held back, and a third one 1.05 s later is written
    // again.
    ORVEN::userLogLimited("other-key", "refused call");
    ORVEN::userLogLimited("other-key", "refused call");
    std::this_thread::sleep_for(std::chrono::milliseconds(1050));
    ORVEN::userLogLimited("other-key", "refused call");
    EXPECT_NE(ORVEN::lastUserLogLine().find("refused call"), std::string::npos);
    ORVEN::forgetFaults();
}

// A client that makes every line different (a new caller name each time)
// cannot flood the log either: all keys together are bounded.
TEST(RuntimeLog, ManyDifferentLimitedLinesAreBoundedTogether) {
    ORVEN::forgetFaults();
    // The test uses its own file so that it can count every line written.
    const std::string file = ::testing::TempDir() + "orven-flood.log";
    std::remove(file.c_str());
    ASSERT_TRUE(ORVEN::setUserLogFile(file));
    // 5000 distinct keys, each sending its first line.
    for (int i = 0; i < 5000; ++i)
        ORVEN::userLogLimited("caller:" + std::to_string(i), "call of Mallory" + std::to_string(i));
    std::this_thread::sleep_for(std::chrono::milliseconds(1050));
    ORVEN::flushUserLog();
    // An empty name stops file logging, so the file is complete before it is read.
    ASSERT_TRUE(ORVEN::setUserLogFile(""));
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    // The expected summary counts 4950 lines held back, leaving 50 written out of 5000, plus the
    // summary, within a bound of 52.
    EXPECT_LE(lines.size(), 52u);
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.back().find("... and 4950 more lines of repeated events in the last second"),
              std::string::npos)
        << lines.back();
    std::remove(file.c_str());
    ORVEN::forgetFaults();
}

TEST(RuntimeLog, TimeRestrictionsInSecondsAreCheckedAgainstBothBounds) {
    // elapsed, min and max in seconds, and the expected result: 0 within bounds, 1 above the
    // maximum, 2 below the minimum. A bound of -1 is not checked.
    struct Case {
        double elapsed, min, max;
        int result;
    };
    // 0.011 > 0.01 gives 1; 0.0005 < 0.001 gives 2. 5 with only a maximum of 4 gives 1; 5 with
    // only a minimum of 6 gives 2. 0.04 against a maximum of 0.04 gives 0, so the bounds
    // themselves pass.
    const Case cases[] = {
        {0.005, 0.001, 0.01, 0}, {0.011, 0.001, 0.01, 1}, {0.0005, 0.001, 0.01, 2}, {5, -1, -1, 0},
        {5, -1, 4, 1},           {5, 6, -1, 2},           {0.04, 0.01, 0.04, 0}};
    int section = 0;
    for (const Case& c : cases) {
        // A section of its own per case: reports of one section are limited.
        EXPECT_EQ(ORVEN::checkTimeRestriction("service S" + std::to_string(section++), c.elapsed,
                                              c.min, c.max),
                  c.result)
            << c.elapsed << " in [" << c.min << ", " << c.max << "]";
    }
    // The report gives the elapsed time and the bound, both written as formatSeconds writes them.
    ORVEN::checkTimeRestriction("service calibrate", 0.2013, 0.0, 0.05);
    EXPECT_NE(ORVEN::lastUserLogLine().find("time restriction exceeded: service calibrate took "
                                            "0.2013 s, more than the designed maximum of 0.05 s"),
              std::string::npos)
        << ORVEN::lastUserLogLine();
    // The fifth argument replaces the word "designed" in the message; the maximum of -1 is
    // ignored.
    ORVEN::checkTimeRestriction("startup logic", 0.25, 0.5, -1, "expected by Robot Arm");
    EXPECT_NE(ORVEN::lastUserLogLine().find("startup logic took 0.25 s, less than the expected by "
                                            "Robot Arm minimum of 0.5 s"),
              std::string::npos)
        << ORVEN::lastUserLogLine();
}

TEST(RuntimeLog, SecondsAreWrittenWithoutTrailingZeros) {
    // 0.0000004 rounds away at six decimals and gives "0"; 0.0123456789 becomes 0.012346; 12 is
    // written with no decimal point.
    const std::pair<double, const char*> cases[] = {
        {0.04, "0.04"}, {1.5, "1.5"}, {12, "12"}, {0.0000004, "0"}, {0.0123456789, "0.012346"}};
    for (const auto& c : cases)
        EXPECT_EQ(ORVEN::formatSeconds(c.first), c.second) << c.first;
}

TEST(RuntimeLog, AFaultAndItsRecoveryAreOneLineEach) {
    ORVEN::userLog("before");
    // The first report of a key returns true and is logged; repeats return false while the key
    // stays in fault.
    EXPECT_TRUE(ORVEN::reportFault("module:Camera", "module Camera cannot be reached"));
    for (int i = 0; i < 10; ++i)
        EXPECT_FALSE(ORVEN::reportFault("module:Camera", "module Camera cannot be reached"));
    EXPECT_NE(ORVEN::lastUserLogLine().find("cannot be reached"), std::string::npos);
    EXPECT_TRUE(ORVEN::inFault("module:Camera"));
    // A recovery of a key that was never in fault returns false.
    EXPECT_FALSE(ORVEN::reportRecovery("module:Clock", "never lost"));
    // A recovery returns true only once, and it ends the fault.
    EXPECT_TRUE(ORVEN::reportRecovery("module:Camera", "module Camera reached again"));
    EXPECT_FALSE(ORVEN::reportRecovery("module:Camera", "module Camera reached again"));
    EXPECT_FALSE(ORVEN::inFault("module:Camera"));
    EXPECT_NE(ORVEN::lastUserLogLine().find("reached again"), std::string::npos);
}

// ---- Execution ------------------------------------------------------------

TEST(RuntimeExec, IdentifiersAreMadeAsTheGeneratorMakesThem) {
    // Outer spaces are trimmed, inner spaces and hyphens become underscores, a leading digit gets
    // an "x_" prefix, and blanks only give an empty identifier.
    const std::pair<const char*, const char*> cases[] = {{"Robot Arm", "Robot_Arm"},
                                                         {"  Camera ", "Camera"},
                                                         {"3D scanner", "x_3D_scanner"},
                                                         {"grab-frame", "grab_frame"},
                                                         {"   ", ""}};
    for (const auto& c : cases)
        EXPECT_EQ(ORVEN::identifierOf(c.first), c.second) << c.first;
}

TEST(RuntimeExec, CommandLineArgumentsByNameWithBothForms) {
    const char* args[] = {"prog", "-speed", "12", "-mode=fast", "-flag"};
    // The parameter is char**, hence the const_cast; the array holds exactly 5 entries.
    ORVEN::setArguments(5, const_cast<char**>(args));
    std::string v = "unchanged";
    // Both "-speed 12" and "-mode=fast" are read. "-flag", with no value after it, gives an empty
    // value. 0 means found.
    EXPECT_EQ(ORVEN::readArgument("-speed", v), 0);
    EXPECT_EQ(v, "12");
    EXPECT_EQ(ORVEN::readArgument("-mode", v), 0);
    EXPECT_EQ(v, "fast");
    EXPECT_EQ(ORVEN::readArgument("-flag", v), 0);
    EXPECT_EQ(v, "");
    v = "unchanged";
    // A missing name, a prefix of a name, and an empty name all return 1 and leave the value
    // untouched.
    EXPECT_EQ(ORVEN::readArgument("-missing", v), 1);
    EXPECT_EQ(ORVEN::readArgument("-spee", v), 1);
    EXPECT_EQ(ORVEN::readArgument("", v), 1);
    EXPECT_EQ(v, "unchanged");
}

TEST(RuntimeExec, CriticalZonesRefuseMisuseInsteadOfBlocking) {
    ORVEN::resetShutdown();
    // Zones left by earlier tests are destroyed; the result is the count destroyed, never negative
    // here.
    ASSERT_EQ(ORVEN::destroyCriticalZones() >= 0, true);
    // A count of 0 is refused. Creation returns the index of the first new zone: two zones at 0
    // and 1, then one at 2.
    EXPECT_EQ(ORVEN::createCriticalZones(0), -1);
    EXPECT_EQ(ORVEN::createCriticalZones(2), 0);
    EXPECT_EQ(ORVEN::createCriticalZones(1), 2);
    EXPECT_EQ(ORVEN::numberOfCriticalZones(), 3);

    // An out-of-range index gives -1. Misuse that would deadlock or break ownership gives -2 and
    // does not block: leaving a zone not held, entering a zone held again, leaving from another
    // thread, or destroying while a zone is held.
    EXPECT_EQ(ORVEN::enterCriticalZone(3), -1);
    EXPECT_EQ(ORVEN::leaveCriticalZone(0), -2);  // not held
    EXPECT_EQ(ORVEN::enterCriticalZone(0), 0);
    EXPECT_EQ(ORVEN::enterCriticalZone(0), -2);  // would deadlock
    int otherLeave = 0;
    std::thread other([&] { otherLeave = ORVEN::leaveCriticalZone(0); });
    other.join();
    EXPECT_EQ(otherLeave, -2);
    EXPECT_EQ(ORVEN::destroyCriticalZones(), -2);  // a zone is held

    // A second thread waits until the zone is left.
    std::atomic<bool> entered(false);
    // The waiter blocks in enter; 30 ms later it still has not entered, and it gets in only once
    // this thread leaves.
    std::thread waiter([&] {
        if (ORVEN::enterCriticalZone(0) == 0) {
            entered = true;
            ORVEN::leaveCriticalZone(0);
        }
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_FALSE(entered);
    EXPECT_EQ(ORVEN::leaveCriticalZone(0), 0);
    waiter.join();
    EXPECT_TRUE(entered);
    // destroyCriticalZones returns how many zones it destroyed.
    EXPECT_EQ(ORVEN::destroyCriticalZones(), 3);
    EXPECT_EQ(ORVEN::numberOfCriticalZones(), 0);
}

TEST(RuntimeExec, PendingRequestsAreCounted) {
    // The counter is shared by the process, so it is checked against its starting value.
    unsigned before = ORVEN::pendingRequests();
    ORVEN::beginRequest();
    ORVEN::beginRequest();
    EXPECT_EQ(ORVEN::pendingRequests(), before + 2);
    // With two requests pending, a 1 ms wait times out and returns false.
    EXPECT_FALSE(ORVEN::waitNoPendingRequests(0.001));
    ORVEN::endRequest();
    ORVEN::endRequest();
    EXPECT_TRUE(ORVEN::waitNoPendingRequests(1.0));
    // The unsigned count does not wrap below zero.
    ORVEN::endRequest();  // one too many: stays at zero
    EXPECT_EQ(ORVEN::pendingRequests(), 0u);
}

// The module's lock is taken again by the thread that holds it (a service
// that sends a notification runs the handlers in its own thread), given up
// entirely while that thread waits, and keeps other threads out.
TEST(RuntimeExec, TheModuleLockIsReentrantForItsHolderOnly) {
    ORVEN::ModuleLock& lock = ORVEN::moduleLock();
    // Locking twice makes the depth 2.
    lock.lock();
    lock.lock();
    EXPECT_TRUE(lock.heldByThisThread());
    std::atomic<bool> otherIn(false);
    std::thread other([&] {
        lock.lock();
        otherIn = true;
        lock.unlock();
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_FALSE(otherIn);
    // release gives up every level at once and returns the depth, which lets the other thread in.
    unsigned depth = lock.release();
    EXPECT_EQ(depth, 2u);
    other.join();
    EXPECT_TRUE(otherIn);
    // reacquire restores both levels, so two unlocks are needed before the lock is free.
    lock.reacquire(depth);
    lock.unlock();
    EXPECT_TRUE(lock.heldByThisThread());
    lock.unlock();
    EXPECT_FALSE(lock.heldByThisThread());
    EXPECT_EQ(lock.release(), 0u);  // not held: nothing to give up
    lock.unlock();                  // not held: no effect
}

// Logs the section of the current context, so the test can see the routine ran as the named
// monitor.
void monitorRoutine() {
    ORVEN::userLog("monitor ran in " + ORVEN::currentContext().section);
}

TEST(RuntimeExec, MonitorThreadRunsAndJoins) {
    ORVEN::MonitorThread t;
    // A null routine is refused; a second start while the thread is started is refused.
    EXPECT_FALSE(t.start("Nothing", 0, 0, nullptr));
    ASSERT_TRUE(t.start("Watch", 0, 0, monitorRoutine));
    EXPECT_FALSE(t.start("Watch", 0, 0, monitorRoutine));  // already started
    // join returns true, after which the thread is no longer running and no monitor is left
    // running.
    EXPECT_TRUE(t.join());
    EXPECT_FALSE(t.running());
    EXPECT_NE(ORVEN::lastUserLogLine().find("monitor ran in Watch"), std::string::npos);
    EXPECT_FALSE(ORVEN::monitorsLeftRunning());
}

TEST(RuntimeExec, LocalChannelsCarryMessagesWithPriorityAndTime) {
    ORVEN::resetShutdown();
    // The process id makes the queue name distinct for each run.
    std::string name = "orven_test_" + std::to_string(::getpid());
    // Index 64 is out of range and an empty name is refused (both -1). Opening an absent queue
    // without creating it gives -3.
    EXPECT_EQ(ORVEN::activateLocalChannel(64, name, true), -1);
    EXPECT_EQ(ORVEN::activateLocalChannel(0, "", true), -1);
    EXPECT_EQ(ORVEN::activateLocalChannel(1, name + "_absent", false), -3);
    ASSERT_EQ(ORVEN::activateLocalChannel(0, name, true), 0);
    // An index already active gives -2; index 1 then opens the same queue as its other end.
    EXPECT_EQ(ORVEN::activateLocalChannel(0, name, true), -2);
    ASSERT_EQ(ORVEN::activateLocalChannel(1, name, false), 0);  // the other end

    // The fourth argument is the priority. The 7-byte message with an embedded NUL keeps its
    // length.
    EXPECT_EQ(ORVEN::sendLocalMessage(0, "hello world", 5, 3), 0);
    EXPECT_EQ(ORVEN::sendLocalMessage(0, std::string("bin\0ary", 7), 0, 30), 0);
    // 9000 bytes are refused with -2; an inactive index is refused with -1.
    EXPECT_EQ(ORVEN::sendLocalMessage(0, std::string(9000, 'x'), 0, 1), -2);
    EXPECT_EQ(ORVEN::sendLocalMessage(5, "x", 0, 1), -1);

    std::string data;
    ORVEN::Time when = {0, 0};
    unsigned prio = 0;
    // The higher priority comes first.
    ASSERT_EQ(ORVEN::receiveLocalMessage(1, 500, 1.0, data, when, prio), 0);
    EXPECT_EQ(data, std::string("bin\0ary", 7));
    EXPECT_EQ(prio, 30u);
    EXPECT_GT(when.seconds, 0);
    // A maximum length of 3 cuts "hello world" to "hel".
    ASSERT_EQ(ORVEN::receiveLocalMessage(1, 3, 1.0, data, when, prio), 0);
    EXPECT_EQ(data, "hel");  // cut to the maximum length
    // An empty queue times out after 20 ms with -4; an inactive index gives -1.
    EXPECT_EQ(ORVEN::receiveLocalMessage(1, 500, 0.02, data, when, prio), -4);
    EXPECT_EQ(ORVEN::receiveLocalMessage(7, 500, 0.02, data, when, prio), -1);

    // Deactivating twice gives -1. Deactivating with true removes the queue, so opening it without
    // creating it then fails with -3.
    EXPECT_EQ(ORVEN::deactivateLocalChannel(1, false), 0);
    EXPECT_EQ(ORVEN::deactivateLocalChannel(1, false), -1);
    EXPECT_EQ(ORVEN::deactivateLocalChannel(0, true), 0);
    EXPECT_EQ(ORVEN::activateLocalChannel(0, name, false), -3);  // removed
}

// Services known to the run time: requests blocked and opened again,
// waiting requests cleaned away, and what is known of each.
// A channel deactivated while another thread waits to send through it:
// the sender stops with "not active" and its message never lands in the
// queue opened next, which the system may give the closed descriptor's
// number.
TEST(RuntimeExec, DeactivatingAChannelNeverRedirectsItsSenders) {
    ORVEN::resetShutdown();
    const std::string first = "orven_full_" + std::to_string(::getpid());
    const std::string second = "orven_next_" + std::to_string(::getpid());
    ASSERT_EQ(ORVEN::activateLocalChannel(0, first, true), 0);
    int queued = 0;
    // The fifth argument is a send timeout; filling stops at the first failed send, after ten
    // messages.
    while (queued < 20 && ORVEN::sendLocalMessage(0, "filler", 0, 0, 0.05) == 0)
        ++queued;
    ASSERT_EQ(queued, 10) << "the queue holds ten messages";
    std::atomic<int> sent(99);
    // The sender blocks on the full queue for up to 3 s.
    std::thread sender([&] { sent = ORVEN::sendLocalMessage(0, "late", 0, 0, 3.0); });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // The channel is deactivated while the sender waits, and a new queue opens at once; the sender
    // must return -1 and the new queue must stay empty.
    EXPECT_EQ(ORVEN::deactivateLocalChannel(0, true), 0);
    ASSERT_EQ(ORVEN::activateLocalChannel(1, second, true), 0);
    sender.join();
    EXPECT_EQ(sent, -1);
    std::string data;
    ORVEN::Time when = {0, 0};
    unsigned prio = 0;
    EXPECT_EQ(ORVEN::receiveLocalMessage(1, 100, 0.3, data, when, prio), -4)
        << "a message of the deactivated channel arrived in another one: " << data;

    // A receiver waiting on a channel that is deactivated stops waiting.
    std::atomic<int> received(99);
    // The receiver would wait 5 s; deactivating its channel must end the wait with -1 in under 1
    // s.
    std::thread receiver([&] {
        std::string d;
        ORVEN::Time w = {0, 0};
        unsigned p = 0;
        received = ORVEN::receiveLocalMessage(1, 100, 5.0, d, w, p);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const double begin = ORVEN::steadySeconds();
    EXPECT_EQ(ORVEN::deactivateLocalChannel(1, true), 0);
    receiver.join();
    EXPECT_EQ(received, -1);
    EXPECT_LT(ORVEN::steadySeconds() - begin, 1.0);
}

TEST(RuntimeExec, ServicesCanBeBlockedCleanedAndDescribed) {
    // Fields: name, identifier, group, service, minimum and maximum time, a flag, and the kind.
    // Grab frame is group 0, service 0, so G0S0:15 gives it priority 15.
    static const ORVEN::ServiceDescription table[] = {
        {"grab frame", "grab_frame", 0, 0, 0.01, 0.04, true, ORVEN::kRegularService},
        {"stream", "stream", 0, 1, -1, -1, true, ORVEN::kMonitorService},
        {"on dark", "on_dark", 1, 0, -1, 0.5, true, ORVEN::kHandlerService}};
    ORVEN::registerServices(table, 3);
    ORVEN::priorities().parse("M10:20,G0S0:15");

    // A service is found by name or by identifier; an unknown name gives -1.
    EXPECT_EQ(ORVEN::blockRequests("grab frame", true), 0);
    EXPECT_TRUE(ORVEN::requestsBlocked("grab_frame"));
    EXPECT_EQ(ORVEN::blockRequests("grab_frame", false), 0);  // by identifier too
    EXPECT_FALSE(ORVEN::requestsBlocked("grab_frame"));
    EXPECT_EQ(ORVEN::blockRequests("nothing", true), -1);
    // An empty name blocks every regular service but leaves the monitor "stream" open; "*" then
    // opens them all.
    EXPECT_EQ(ORVEN::blockRequests("", true), 0);  // every regular service
    EXPECT_TRUE(ORVEN::requestsBlocked("grab_frame"));
    EXPECT_FALSE(ORVEN::requestsBlocked("stream"));
    EXPECT_EQ(ORVEN::blockRequests("*", false), 0);

    ORVEN::ServiceState state;
    ASSERT_EQ(ORVEN::serviceState("grab frame", state), 0);
    EXPECT_EQ(state.priority, 15);
    EXPECT_DOUBLE_EQ(state.timeMaximum, 0.04);
    EXPECT_EQ(ORVEN::serviceState("nothing", state), -1);

    // Two requests wait for the lock that this thread holds; cleaning the
    // service refuses both.
    ORVEN::moduleLock().lock();
    std::atomic<int> refused(0);
    std::vector<std::thread> waiting;
    for (int i = 0; i < 2; ++i) {
        waiting.emplace_back([&] {
            // Each request waits in lock because this thread holds the module lock. A false result
            // means it was refused; after a true result the thread must unlock itself.
            ORVEN::ServiceExecution execution("grab_frame");
            if (!execution.lock({}))
                ++refused;
            else
                ORVEN::moduleLock().unlock();
        });
    }
    ASSERT_TRUE(ORVEN::serviceState("grab frame", state) == 0);
    // Polls for up to about 1 s until both waiting requests are counted as running.
    for (int i = 0; i < 200 && state.running < 2; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ORVEN::serviceState("grab frame", state);
    }
    EXPECT_EQ(state.running, 2u);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // Cleaning refuses both waiting requests while this thread still holds the lock, and returns
    // their number.
    EXPECT_EQ(ORVEN::cleanPendingRequests("grab frame"), 2);
    for (std::thread& t : waiting)
        t.join();
    EXPECT_EQ(refused, 2);
    EXPECT_EQ(ORVEN::cleanPendingRequests("nothing"), -1);
    // Unlocks, clears the priorities and empties the registry, so later tests start with none.
    ORVEN::moduleLock().unlock();
    ORVEN::priorities().clear();
    ORVEN::registerServices(nullptr, 0);
}

TEST(RuntimeExec, TheConsoleInterruptCanBeDisabledAndEnabled) {
    // Enabled by default; disabling and enabling each return 0.
    EXPECT_TRUE(ORVEN::consoleInterruptEnabled());
    EXPECT_EQ(ORVEN::disableConsoleInterrupt(), 0);
    EXPECT_FALSE(ORVEN::consoleInterruptEnabled());
    EXPECT_EQ(ORVEN::enableConsoleInterrupt(), 0);
    EXPECT_TRUE(ORVEN::consoleInterruptEnabled());
}

}  // namespace
