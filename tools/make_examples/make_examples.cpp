// Writes the example module files through the engine's exports:
//   make_examples DATA_DIR EXAMPLES_DIR
// DATA_DIR holds nonportable.cps; the module files and the sources of their
// external files are written into EXAMPLES_DIR (sources/...), and every
// module file is loaded back as a check.
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "orven.h"

namespace {

// Every external file gets this modification time, so that the module
// files come out the same on every run.
constexpr long kFileTime = 1199145600;  // Tue Jan 01 00:00:00 2008 UTC

// Counts failed steps across all modules; a failure is reported but building goes on, and main
// turns any count above zero into exit status 1.
int failures = 0;

// Engine calls used here give 1 on success; any other value counts as a failure reported under the
// given label.
void check(int result, const char* what) {
    if (result != 1) {
        std::fprintf(stderr, "make_examples: %s failed\n", what);
        ++failures;
    }
}

// Creates "sources" and then dir, ignoring errors such as an existing directory, so repeated runs
// reuse them; only one level below "sources" is made, so dir must be of the form "sources/NAME".
void writeSource(const std::string& dir, const std::string& name, const std::string& text) {
    ::mkdir("sources", 0777);
    ::mkdir(dir.c_str(), 0777);
    const std::string path = dir + "/" + name;
    // Truncates any earlier content so a rerun writes exactly the given text.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    // The times are set after the write, which would otherwise move the modification time on
    // again; both access and modification time get kFileTime, and utime's result is not checked.
    struct utimbuf t {};
    t.actime = t.modtime = kFileTime;
    ::utime(path.c_str(), &t);
}

// Position of a component in its general platform's list, from the
// components file (the catalogue keeps the file's order).
int componentPosition(const std::string& componentsFile, const std::string& identifier) {
    // Reading stops at the first empty line; only lines starting with the identifier's first
    // character are counted, so for lines "E0000,...", "C0001,...", "E0001,..." the identifier
    // E0001 gets position 1, and a missing identifier or unreadable file gives -1.
    std::ifstream in(componentsFile);
    std::string line;
    int position = 0;
    while (std::getline(in, line)) {
        if (line.empty())
            break;
        if (line[0] != identifier[0])
            continue;
        // Requiring the comma after the identifier keeps "E000" from matching a line starting
        // "E0000,".
        if (line.compare(0, identifier.size() + 1, identifier + ",") == 0)
            return position;
        ++position;
    }
    return -1;
}

// Creates the service in the group and then sets its type, its six-character pattern, input,
// output and server code; only the creation and the pattern are checked, the other setters'
// results are ignored.
void service(const char* group, const char* name, const char* description, int type,
             const char* chars, const char* input, const char* output, const char* code) {
    check(CreateOXAService(group, name, description), name);
    ChangeOXAServiceType(group, name, type);
    check(ChangeOXAServiceChars(group, name, chars), name);
    ChangeOXAServiceInputData(group, name, input);
    ChangeOXAServiceOutputData(group, name, output);
    ChangeOXAServiceServerCode(group, name, code);
}

void timeOf(int selector, const char* group, const char* name, float minimum, float maximum) {
    // The engine takes the bounds as a two-float array, minimum first; every call here passes
    // selector 0.
    const float pair[2] = {minimum, maximum};
    check(SetTimeRestrictionService(selector, group, name, pair), name);
}

// Loading the saved file straight back checks that it can be read; on failure the engine's error
// text goes into the 256-byte buffer.
void saveAndCheck(const char* file) {
    check(SaveOXAModule(file), file);
    char error[256];
    if (LoadOXAModule(file, sizeof error, error) != 1) {
        std::fprintf(stderr, "make_examples: %s does not load: %s\n", file, error);
        ++failures;
    }
}

// CreateNewOXAModule starts the module that every following call up to saveAndCheck changes; the
// calls name no module, so the order of the builders in main decides which module each call
// affects.
void clockModule() {
    check(CreateNewOXAModule("Clock", "Gives the tick count of the cell to other modules"),
          "Clock");
    check(AddNewGroupOfServices("Time", "Ticks counted since the clock started"), "Time");
    service("Time", "tick", "Returns the number of ticks since the start", 0, "      ", "",
            "unsigned long ticks", "ticks = tickCount;\n");
    service("Time", "advance", "Counts one tick every time its loop runs", 0, " * *  ", "", "",
            "#TPX-INCLUDE(rt-suspend,'0','10000','','one tick every 10 ms')#\n"
            "tickCount = tickCount + 1;\n");
    // tickCount in the global data is the variable that the server code of tick and advance reads
    // and updates; the startup code sets it to zero.
    ChangeOXAModuleGlobalData("ORVEN::ULong tickCount;\n");
    ChangeOXAModuleStartupCode("tickCount = 0;\n");
    check(SetOXAModuleCodificationLanguage(0), "language");
    // The date is fixed text, so the saved file does not change from run to run.
    check(SetOXAModuleGeneralInfo("1.0", "Tue Jan 01 09:00:00 2008", "A. Author", "", ""),
          "general information");
    // Saved relative to the current directory, which is EXAMPLES_DIR by the time main calls the
    // builders.
    saveAndCheck("clock.oxa");
}

void counter() {
    // The header is written before the external data entry below names it; the path is relative to
    // EXAMPLES_DIR.
    writeSource("sources/counter", "pulse.h",
                "// Limits of the pulse counter.\n#define PULSE_MAX 1000\n");
    check(CreateNewOXAModule("Counter", "Counts pulses"), "Counter");
    check(AddNewGroupOfServices("Main", "Basic services"), "Main");
    service("Main", "reset", "Sets to zero", 0, "      ", "", "", "n = 0;");
    // reset may take between 0.5 and 2.0.
    timeOf(0, "Main", "reset", 0.5f, 2.0f);
    ChangeOXAModulePriority(3);
    check(ChangeExternalDataEntry(1, 0, "sources/counter", "pulse.h"), "pulse.h");
    ChangeOXAModuleGlobalData("long n;");
    ChangeOXAModuleStartupCode("n = 0;");
    check(SetOXAModuleCodificationLanguage(0), "language");
    // Counter passes 0 as a fixed position here, while camera and robotArm use the positions main
    // looked up in the components file.
    check(SelectNewComponent(1, 0), "E0000");
    const float any[2] = {-1.0f, -1.0f};
    // Names the tick service of Clock, which main builds first.
    check(AddModuleDependency("Clock", "tick", any), "dependency");
    check(AddNewDefinedSignal("overflow", "E", "17"), "signal");
    check(SetOXAModuleGeneralInfo("1.0", "Tue Jan 01 10:00:00 2008", "A. Author", "", ""),
          "general information");
    saveAndCheck("counter.oxa");
}

// Long on purpose (as robotArm): one example module built step by step as a
// user would build it; the length is its content.
void camera(int e0000, int c0006, int h0005) {
    // The three source files are written before the ChangeExternalDataEntry calls near the end of
    // this function name them.
    writeSource("sources/camera", "camera_types.h",
                "// Types shared by the camera and its clients.\n"
                "#ifndef CAMERA_TYPES_H\n#define CAMERA_TYPES_H\n"
                "struct FrameHeader {\n    unsigned long sequence;\n    unsigned int width;\n"
                "    unsigned int height;\n    double exposure;\n};\n#endif\n");
    writeSource("sources/camera", "frame_buffer.cpp",
                "// A ring of frame buffers.\n#include <vector>\n\n"
                "std::vector<unsigned char> frameRing[4];\nint frameRingHead = 0;\n\n"
                "unsigned char* nextFrameBuffer(unsigned int bytes) {\n"
                "    frameRingHead = (frameRingHead + 1) % 4;\n"
                "    frameRing[frameRingHead].resize(bytes);\n"
                "    return frameRing[frameRingHead].data();\n}\n");
    writeSource("sources/camera", "camera.cfg",
                "# Camera settings read at start-up\nwidth=640\nheight=480\nexposure=0.004\n");

    check(CreateNewOXAModule("Camera", "Grabs frames of the work cell camera for other modules"),
          "Camera");
    check(AddNewGroupOfServices("Acquisition", "Frames taken from the camera and handed on"),
          "Acquisition");
    check(AddNewGroupOfServices("Control", "Settings of the camera while it runs on"), "Control");
    // Counts a frame only for a positive timeout: with 0.02, as robotArm's inspect passes,
    // frameCount goes from 0 to 1 and frameNumber is 1; with 0 the number stays 0.
    service("Acquisition", "grabFrame", "Takes one frame and returns its sequence number", 0,
            "      ", "double timeout", "unsigned long frameNumber",
            "frameNumber = 0;\n"
            "if (timeout > 0.0) {\n"
            "    frameCount = frameCount + 1;\n"
            "    frameNumber = frameCount;\n"
            "    lastExposure = exposure;\n"
            "}\n");
    // The bound 0 to 0.04 equals the one robotArm uses for its dependency on grabFrame and for its
    // request.
    timeOf(0, "Acquisition", "grabFrame", 0.0f, 0.04f);
    // The suspend of 40000 is described as 40 ms; since frameCount % 5 is tested after the
    // increment, frames 5, 10, 15 and so on send frameReady, the event robotArm's onFrameReady
    // handles.
    service("Acquisition", "streamFrames",
            "Grabs a frame every 40 ms for ever and tells every fifth one to the other modules", 0,
            " * *  ", "", "",
            "#TPX-INCLUDE(rt-suspend,'0','40000','','one frame every 40 ms')#\n"
            "++frameCount;\n"
            "framesInStream = framesInStream + 1;\n"
            "if (frameCount % 5 == 0) {\n"
            "    #TPX-INCLUDE(send-beta-event,'frameReady','Camera','Camera','a frame is "
            "ready')#\n"
            "}\n");
    service("Control", "calibrate",
            "Lets the lens settle and sets the exposure again; designed to take at most 0.05 s", 0,
            "      ", "", "",
            "#TPX-INCLUDE(rt-suspend,'0','200000','','the lens settles')#\n"
            "calibrations = calibrations + 1;\n"
            "exposure = clampExposure(0.004);\n");
    timeOf(0, "Control", "calibrate", 0.0f, 0.05f);
    // Accepts only values strictly between 0 and 1: 0.5 becomes the exposure, while 1.0 or 0
    // leaves the exposure unchanged and returns false.
    service("Control", "setExposure", "Changes the exposure time used for new frames", 0, "  *   ",
            "double seconds", "boolean accepted",
            "accepted = seconds > 0.0 && seconds < 1.0;\n"
            "if (accepted) {\n"
            "    exposure = seconds;\n"
            "}\n");
    service("Control", "exposureTime", "Tells the exposure time new frames are taken with", 0,
            "      ", "", "double seconds", "seconds = exposure;\n");
    // The output text lists one output per line; here three.
    service("Control", "frameInfo", "Tells how many frames were taken and calibrations made", 0,
            "      ", "", "unsigned long frames\nunsigned long calibrated\nlong faults",
            "frames = frameCount;\ncalibrated = calibrations;\nfaults = faultCount;\n");
    // The cameraFault notification sent here is the one onCameraFault handles, through the signal
    // defined further down.
    service("Control", "reportFault", "Tells the camera's own fault handler about a fault", 0,
            "      ", "", "",
            "#TPX-INCLUDE(send-notification,'cameraFault','Camera','a fault of the camera')#\n");
    // Set after creation, as the service must exist first.
    check(ChangeOXAServiceRelPrio("Acquisition", "streamFrames", 5), "relative priority");
    // Type 2, as for robotArm's onOverload, the other handler of a notification its own module
    // sends.
    service("Control", "onCameraFault", "Handles a fault notification of the camera itself", 2,
            "    * ", "", "",
            "faultCount = faultCount + 1;\n"
            "exposure = 0.004;\n");
    // Ties the handler to the cameraFault signal added below.
    check(SetOXAServiceEventHandlerCode("Control", "onCameraFault", "cameraFault"), "handler code");
    ChangeOXAModulePriority(10);
    // Declares every variable the service, startup and ending code of this module uses.
    ChangeOXAModuleGlobalData(
        "ORVEN::ULong frameCount;\nORVEN::ULong framesInStream;\nORVEN::ULong calibrations;\n"
        "double exposure;\ndouble lastExposure;\nORVEN::Long faultCount;\n");
    // clampExposure keeps a value between 0.0001 and 0.5: 0.004 stays as it is, 0.9 becomes 0.5
    // and 0.00001 becomes 0.0001.
    ChangeOXAModuleGlobalCode(
        "static double clampExposure(double seconds) {\n"
        "    return seconds < 0.0001 ? 0.0001 : (seconds > 0.5 ? 0.5 : seconds);\n}\n");
    ChangeOXAModulePreDefinitions("typedef unsigned long FrameSequence;\n");
    // The sensor's suspend comes before the exposure is set, so exposure and lastExposure are set
    // only after it.
    ChangeOXAModuleStartupCode(
        "frameCount = 0;\nframesInStream = 0;\ncalibrations = 0;\n"
        "#TPX-INCLUDE(rt-suspend,'0','300000','','the sensor warms up')#\n"
        "exposure = clampExposure(0.004);\nlastExposure = exposure;\nfaultCount = 0;\n");
    ChangeOXAModulePreEndingCode("framesInStream = 0;\n");
    ChangeOXAModulePostEndingCode("frameCount = 0;\n");
    const float startup[2] = {0.0f, 1.5f};
    // The check labels show the selectors: 3 is the startup time here, and robotArm uses 4 for the
    // pre-ending time.
    check(SetTimeRestriction(3, startup), "startup time");
    check(SetOXAModuleCodificationLanguage(0), "language");
    // The positions come from main's lookup; a -1 from a missing identifier is passed through
    // unchanged.
    check(SelectNewComponent(1, e0000), "E0000");
    check(SelectNewComponent(4, c0006), "C0006");
    check(SelectNewComponent(0, h0005), "H0005");
    // frameReady is of kind "E" and cameraFault of kind "N", matching the send-beta-event and
    // send-notification the services use.
    check(AddNewDefinedSignal("frameReady", "E", "1"), "frameReady");
    check(AddNewDefinedSignal("cameraFault", "N", "2"), "cameraFault");
    // Each path is relative to EXAMPLES_DIR and matches a file writeSource made above.
    check(ChangeExternalDataEntry(0, 0, "sources/camera", "camera_types.h"), "camera_types.h");
    check(ChangeExternalDataEntry(1, 0, "sources/camera", "frame_buffer.cpp"), "frame_buffer");
    check(ChangeExternalDataEntry(3, 0, "sources/camera", "camera.cfg"), "camera.cfg");
    check(SetOXAModuleGeneralInfo("2.2", "Mon Mar 03 09:30:00 2008", "Vision group",
                                  "The camera driver of the work cell",
                                  "Frames are numbered from 1 after every start."),
          "general information");
    saveAndCheck("camera.oxa");
}

// Long on purpose: one example module built step by step; the length is its
// content.
void robotArm(int e0000, int c0006) {
    // The header supplies kAxes, kJointLimit, kMostSpeed, kMostWaypoints and finiteJoints, all of
    // which the server code below uses by name.
    writeSource("sources/arm", "arm_geometry.h",
                "// Geometry of the six-axis arm.\n#ifndef ARM_GEOMETRY_H\n#define ARM_GEOMETRY_H\n"
                "#include <cmath>\n\n"
                "const int kAxes = 6;\nconst double kJointLimit[kAxes] = "
                "{3.1, 2.2, 2.6, 3.1, 2.1, 6.2};\n"
                "// The fastest speed of a move, and the longest path the arm takes.\n"
                "const double kMostSpeed = 2.0;\nconst unsigned kMostWaypoints = 1000;\n\n"
                "// Whether every joint position is a number (not infinite, not NaN).\n"
                "inline bool finiteJoints(const double* position) {\n"
                "    for (int i = 0; i < kAxes; ++i) {\n"
                "        if (!std::isfinite(position[i]))\n"
                "            return false;\n"
                "    }\n"
                "    return true;\n}\n#endif\n");
    writeSource("sources/arm", "trajectory.cpp",
                "// Linear interpolation between two joint positions.\n"
                "void interpolate(const double* from, const double* to, double share,\n"
                "                 double* out, int axes) {\n"
                "    for (int i = 0; i < axes; ++i)\n"
                "        out[i] = from[i] + (to[i] - from[i]) * share;\n}\n");
    writeSource("sources/arm", "servo_gains.txt", "kp 12.5\nkd 0.8\nlimit 40\n");

    // The name contains a space; the generated code texts below write it as Robot_Arm, as in
    // REMOTE_Robot_Arm_var and ORVEN::Robot_Arm::JointVector.
    check(CreateNewOXAModule("Robot Arm",
                             "Moves the six-axis arm of the cell and keeps its servos closed"),
          "Robot Arm");
    check(AddNewGroupOfServices("Motion", "Commands that move the arm to new places"), "Motion");
    check(AddNewGroupOfServices("Servo", "The closed loop of the servos and its faults"), "Servo");
    check(AddNewGroupOfServices("Vision", "Reactions to the frames of the camera module"),
          "Vision");
    // The negated range test also refuses a NaN speed, since every comparison with NaN is false;
    // each goal is clamped to plus or minus its joint limit, so a target of 4.0 on joint 0 with
    // limit 3.1 becomes 3.1.
    service("Motion", "moveTo",
            "Moves every joint to the target position given; a target or speed that is not a "
            "number is refused",
            0, "  *   ", "JointVector target\ndouble speed", "boolean reached",
            "reached = false;\n"
            "if (!finiteJoints(target) || !(speed > 0.0 && speed <= kMostSpeed)) {\n"
            "    #TPX-INCLUDE(return-server-routine,'not a target to move to')#\n"
            "}\n"
            "for (int i = 0; i < kAxes; ++i) {\n"
            "    double limit = kJointLimit[i];\n"
            "    goal[i] = target[i] > limit ? limit : (target[i] < -limit ? -limit : target[i]);\n"
            "}\n"
            "moveSpeed = speed;\n"
            "reached = withinLimits(goal);\n"
            "if (reached) {\n"
            "    #TPX-INCLUDE(send-beta-event,'targetReached','Robot_Arm','Robot Arm','the "
            "target is reached')#\n"
            "}\n");
    timeOf(0, "Motion", "moveTo", 0.0f, 2.0f);
    // Takes 1 to 1000 waypoints, all finite, and a speed in (0, 2]; only the last waypoint sets
    // the clamped goal, so a path of three gives taken 3 and refusals leave taken at 0.
    service("Motion", "followPath",
            "Moves through the waypoints given, at most 1000 of them; the number taken (0: the "
            "path was refused)",
            0, "  *   ", "JointPath path\ndouble speed", "unsigned long taken",
            "taken = 0;\n"
            "if (path.length() == 0 || path.length() > kMostWaypoints ||\n"
            "    !(speed > 0.0 && speed <= kMostSpeed)) {\n"
            "    #TPX-INCLUDE(return-server-routine,'not a path to follow')#\n"
            "}\n"
            "for (ORVEN::ULong w = 0; w < path.length(); ++w) {\n"
            "    if (!finiteJoints(path[w])) {\n"
            "        #TPX-INCLUDE(return-server-routine,'a waypoint that is not a number')#\n"
            "    }\n"
            "}\n"
            "const double* last = path[path.length() - 1];\n"
            "for (int i = 0; i < kAxes; ++i) {\n"
            "    goal[i] = last[i] > kJointLimit[i] ? kJointLimit[i]\n"
            "              : (last[i] < -kJointLimit[i] ? -kJointLimit[i] : last[i]);\n"
            "}\n"
            "moveSpeed = speed;\n"
            "taken = path.length();\n");
    service("Motion", "currentPosition", "Returns the joint positions the arm has now", 0, "      ",
            "", "JointVector position",
            "for (int i = 0; i < kAxes; ++i) {\n    position[i] = joint[i];\n}\n");
    // The overload notification sent here is the one onOverload handles.
    service("Motion", "emergencyStop", "Stops the arm at once through its overload handling", 0,
            "      ", "", "",
            "#TPX-INCLUDE(send-notification,'overload','Robot_Arm','stop the arm')#\n");
    // A PD step per joint: with goal 1.0, joint 0, lastError 0, kp 12.5 and kd 0.8 the command is
    // 12.5 + 0.8 = 13.3 and the joint moves by 0.0133 at speed 1; commands beyond 40 in either
    // direction count as overloads.
    service("Servo", "servoLoop", "Closes the servo loop of every joint at a fixed rate", 0,
            " * * *", "", "",
            "for (int i = 0; i < kAxes; ++i) {\n"
            "    double error = goal[i] - joint[i];\n"
            "    double command = kp * error + kd * (error - lastError[i]);\n"
            "    if (command > 40.0 || command < -40.0) {\n"
            "        overloads = overloads + 1;\n"
            "    }\n"
            "    lastError[i] = error;\n"
            "    joint[i] = joint[i] + command * 0.001 * moveSpeed;\n"
            "}\n"
            "servoRounds = servoRounds + 1;\n"
            "#TPX-INCLUDE(rt-suspend,'0','1000','','servo period of 1 ms')#\n");
    // servoLoop may take between 0.0005 and 0.1.
    timeOf(0, "Servo", "servoLoop", 0.0005f, 0.1f);
    // The startup code sets every temperature to 20, below the 80 that counts as an overload.
    service("Servo", "watchTemperature", "Checks the motor temperatures once after the start", 0,
            " *    ", "", "",
            "for (int i = 0; i < kAxes; ++i) {\n"
            "    if (temperature[i] > 80.0) {\n        overloads = overloads + 1;\n    }\n}\n");
    check(ChangeOXAServiceRelPrio("Servo", "watchTemperature", 4), "relative priority");
    // Stops the arm by setting the speed to zero and holding every goal at the current joint
    // position.
    service("Servo", "onOverload", "Handles the overload notification of the servo loop", 2,
            "    * ", "", "",
            "moveSpeed = 0.0;\n"
            "overloadsHandled = overloadsHandled + 1;\n"
            "for (int i = 0; i < kAxes; ++i) {\n    goal[i] = joint[i];\n}\n");
    check(SetOXAServiceEventHandlerCode("Servo", "onOverload", "overload"), "handler code");
    // The counter is increased under the module lock; the request to Camera's grabFrame then
    // passes 0.02 and frame, puts its status in status, and uses 0 to 0.04, the bounds of the
    // dependency below.
    service("Vision", "inspect",
            "Asks the camera for its newest frame; the request's status comes back as well", 0,
            "*     ", "", "unsigned long frame\nlong status",
            "frame = 0;\n"
            "{\n"
            "    #TPX-INCLUDE(module-lock,'counted under the module lock: inspect is "
            "reentrant')#\n"
            "    inspections = inspections + 1;\n"
            "}\n"
            "#TPX-INCLUDE(request-synchronous&blocking,'grabFrame','Camera','grabFrame',"
            "'REMOTE_Camera_var','0.02, frame','status','0','0.04','','','the newest frame')#\n");
    // Every tenth frame lowers the speed by a tenth: 1.0 becomes 0.9 at frame 10 and 0.81 at frame
    // 20.
    service("Vision", "onFrameReady", "Takes the newest frame of the camera into account", 1,
            "  *   ", "", "",
            "framesSeen = framesSeen + 1;\n"
            "frameOrigin = origin;\n"
            "if (framesSeen % 10 == 0) {\n    moveSpeed = moveSpeed * 0.9;\n}\n");
    check(SetOXAServiceEventHandlerCode("Vision", "onFrameReady", "frameReady"), "handler code");
    // Names Camera as the module whose frameReady this handler takes.
    check(SetOXAServiceEventGeneratorModule("Vision", "onFrameReady", "Camera"), "generator");
    check(ChangeOXAServiceRelPrio("Vision", "onFrameReady", 2), "relative priority");
    // The string output is copied with ORVEN::string_dup from frameOrigin.
    service("Vision", "status", "Tells what the arm has seen and handled so far", 0, "      ", "",
            "unsigned long frames\nstring origin\nunsigned long stops\nunsigned long rounds\n"
            "unsigned long inspected",
            "frames = framesSeen;\n"
            "origin = ORVEN::string_dup(frameOrigin.c_str());\n"
            "stops = overloadsHandled;\n"
            "rounds = servoRounds;\n"
            "inspected = inspections;\n");

    // 20 is the highest priority set among the modules built here; counter uses 3, camera 10 and
    // the supervisor 5.
    ChangeOXAModulePriority(20);
    // JointVector holds six doubles to match kAxes, and JointPath is the sequence that followPath
    // reads with length() and indexing.
    ChangeOXAModulePreDefinitions(
        "typedef double JointVector[6];\nstruct JointState {\n    JointVector angle;\n    "
        "JointVector speed;\n};\ntypedef sequence<JointVector> JointPath;\n");
    // The arrays of six match kAxes in arm_geometry.h.
    ChangeOXAModuleGlobalData(
        "double joint[6];\ndouble goal[6];\ndouble lastError[6];\ndouble temperature[6];\n"
        "double moveSpeed;\ndouble kp;\ndouble kd;\nint overloads;\nORVEN::ULong framesSeen;\n"
        "std::string frameOrigin;\nORVEN::ULong overloadsHandled;\nORVEN::ULong servoRounds;\n"
        "ORVEN::ULong inspections;\n");
    ChangeOXAModuleGlobalCode(
        "static bool withinLimits(const double* position) {\n"
        "    for (int i = 0; i < kAxes; ++i) {\n"
        "        if (position[i] > kJointLimit[i] || position[i] < -kJointLimit[i])\n"
        "            return false;\n"
        "    }\n"
        "    return true;\n}\n");
    // kp and kd get the same values as servo_gains.txt, 12.5 and 0.8.
    ChangeOXAModuleStartupCode(
        "for (int i = 0; i < kAxes; ++i) {\n"
        "    joint[i] = 0.0;\n    goal[i] = 0.0;\n    lastError[i] = 0.0;\n"
        "    temperature[i] = 20.0;\n}\n"
        "moveSpeed = 1.0;\nkp = 12.5;\nkd = 0.8;\noverloads = 0;\nframesSeen = 0;\n"
        "overloadsHandled = 0;\nservoRounds = 0;\ninspections = 0;\n");
    ChangeOXAModulePreEndingCode("moveSpeed = 0.0;\n");
    // After ending, every goal is held at the joint's last position.
    ChangeOXAModulePostEndingCode(
        "for (int i = 0; i < kAxes; ++i) {\n    goal[i] = joint[i];\n}\n");
    const float ending[2] = {0.0f, 2.0f};
    check(SetTimeRestriction(4, ending), "pre-ending time");
    check(SetOXAModuleCodificationLanguage(0), "language");
    check(SelectNewComponent(1, e0000), "E0000");
    check(SelectNewComponent(4, c0006), "C0006");
    // targetReached is the event cellSupervisor's onTargetReached handles.
    check(AddNewDefinedSignal("overload", "N", "1"), "overload");
    check(AddNewDefinedSignal("targetReached", "E", "2"), "targetReached");
    const float grab[2] = {0.0f, 0.04f};
    check(AddModuleDependency("Camera", "grabFrame", grab), "dependency");
    const float exposure[2] = {-1.0f, -1.0f};
    check(AddModuleDependency("Camera", "setExposure", exposure), "dependency");
    // The same pair as for setExposure, with an empty service name.
    check(AddModuleDependency("Camera", "", exposure), "dependency");
    check(ChangeExternalDataEntry(0, 0, "sources/arm", "arm_geometry.h"), "arm_geometry.h");
    check(ChangeExternalDataEntry(1, 0, "sources/arm", "trajectory.cpp"), "trajectory.cpp");
    check(ChangeExternalDataEntry(3, 0, "sources/arm", "servo_gains.txt"), "servo_gains.txt");
    // The fourth field names Camera with the version 2.2 that camera gives itself.
    check(SetOXAModuleGeneralInfo("1.5", "Wed Apr 02 14:00:00 2008", "Motion group", "Camera 2.2",
                                  "The servo loop runs at the highest priority; frames of the "
                                  "camera slow the arm down while it moves."),
          "general information");
    saveAndCheck("robot_arm.oxa");
}

void cellSupervisor() {
    check(CreateNewOXAModule("Cell Supervisor",
                             "Drives the work cell: calibrates the camera and moves the arm"),
          "Cell Supervisor");
    check(AddNewGroupOfServices("Supervision", "The cycle of the cell and what it has done"),
          "Supervision");
    // Calibrates only in round 0; each round sends all six joints to side times 0.5 and then flips
    // side, so with side starting at 1.0 the goals alternate 0.5, -0.5, 0.5.
    service("Supervision", "supervise",
            "Calibrates the camera once, then sends the arm to its two targets in turn", 0,
            " * *  ", "", "",
            "if (rounds == 0) {\n"
            "    long calibrated = 0;\n"
            "    #TPX-INCLUDE(request-synchronous&blocking,'calibrate','Camera','calibrate',"
            "'REMOTE_Camera_var','','calibrated','0','1','','','calibrate the camera once')#\n"
            "    if (calibrated >= 0) {\n"
            "        calibrations = calibrations + 1;\n"
            "    }\n"
            "}\n"
            "rounds = rounds + 1;\n"
            "ORVEN::Robot_Arm::JointVector goal;\n"
            "for (int i = 0; i < 6; ++i) {\n"
            "    goal[i] = side * 0.5;\n"
            "}\n"
            "side = -side;\n"
            "ORVEN::Boolean reached = false;\n"
            "#TPX-INCLUDE(request-synchronous&blocking,'moveTo','Robot Arm','moveTo',"
            "'REMOTE_Robot_Arm_var','goal, 1.0, reached','','0','2','','','the next target')#\n"
            "#TPX-INCLUDE(rt-suspend,'0','500000','','a new target every half second')#\n");
    // Type 1 with a generator module, as robotArm's onFrameReady.
    service("Supervision", "onTargetReached", "Counts the targets the arm has reached", 1, "      ",
            "", "",
            "targetsReached = targetsReached + 1;\n"
            "armOrigin = origin;\n");
    check(SetOXAServiceEventHandlerCode("Supervision", "onTargetReached", "targetReached"),
          "handler code");
    // Names Robot Arm, the module whose moveTo sends targetReached.
    check(SetOXAServiceEventGeneratorModule("Supervision", "onTargetReached", "Robot Arm"),
          "generator");
    service("Supervision", "report", "Tells what the cell has done so far", 0, "      ", "",
            "unsigned long targets\nunsigned long calibrated\nstring origin",
            "targets = targetsReached;\n"
            "calibrated = calibrations;\n"
            "origin = ORVEN::string_dup(armOrigin.c_str());\n");
    ChangeOXAModulePriority(5);
    ChangeOXAModuleGlobalData(
        "ORVEN::ULong targetsReached;\nORVEN::ULong calibrations;\nORVEN::ULong rounds;\n"
        "double side;\nstd::string armOrigin;\n");
    ChangeOXAModuleStartupCode(
        "targetsReached = 0;\ncalibrations = 0;\nrounds = 0;\nside = 1.0;\n"
        "#TPX-INCLUDE(user-log,'\"supervising the work cell\"','')#\n");
    check(SetOXAModuleCodificationLanguage(0), "language");
    const float move[2] = {0.0f, 2.0f};
    // The bounds equal those of the requests in supervise: 0 to 2 for moveTo and 0 to 0.05 for
    // calibrate.
    check(AddModuleDependency("Robot Arm", "moveTo", move), "dependency");
    const float calibrate[2] = {0.0f, 0.05f};
    check(AddModuleDependency("Camera", "calibrate", calibrate), "dependency");
    check(SetOXAModuleGeneralInfo("1.0", "Thu Apr 03 08:00:00 2008", "Cell group",
                                  "Camera 2.2, Robot Arm 1.5",
                                  "The third module of the work cell application."),
          "general information");
    saveAndCheck("cell_supervisor.oxa");
}

}  // namespace

int main(int argc, char** argv) {
    // A wrong argument count gives 2; every other failure of the tool gives 1.
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_examples DATA_DIR EXAMPLES_DIR\n");
        return 2;
    }
    // Dates are written in local time; the examples use UTC.
    ::setenv("TZ", "UTC", 1);
    // A fresh directory under /tmp handed to the engine for its external files; rmdir at the end
    // removes it only when it is empty.
    char externals[] = "/tmp/orven-examples-XXXXXX";
    // Initialisation runs with DATA_DIR as the current directory.
    if (::mkdtemp(externals) == nullptr || ::chdir(argv[1]) != 0) {
        std::fprintf(stderr, "make_examples: cannot prepare the directories\n");
        return 1;
    }
    char error[256];
    // On failure the engine writes its reason into error.
    if (InitializeOrvenInterface(externals, nullptr, error, sizeof error) != 1) {
        std::fprintf(stderr, "make_examples: %s\n", error);
        return 1;
    }
    // The component positions are looked up before the current directory moves to EXAMPLES_DIR.
    const std::string components = std::string(argv[1]) + "/nonportable.cps";
    const int e0000 = componentPosition(components, "E0000");
    const int c0006 = componentPosition(components, "C0006");
    const int h0005 = componentPosition(components, "H0005");
    // From here on every module file and source file is written relative to EXAMPLES_DIR.
    if (::chdir(argv[2]) != 0) {
        std::fprintf(stderr, "make_examples: cannot enter %s\n", argv[2]);
        return 1;
    }
    // The order follows the dependencies: Counter depends on Clock, Robot Arm on Camera, and Cell
    // Supervisor on both.
    clockModule();
    counter();
    camera(e0000, c0006, h0005);
    robotArm(e0000, c0006);
    cellSupervisor();
    FinalizeOrvenInterface();
    ::rmdir(externals);
    // Any failed step gives 1, even though all modules were still built.
    return failures == 0 ? 0 : 1;
}
