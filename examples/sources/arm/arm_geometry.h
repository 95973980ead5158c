// Geometry of the six-axis arm.
#ifndef ARM_GEOMETRY_H
#define ARM_GEOMETRY_H
#include <cmath>

const int kAxes = 6;
const double kJointLimit[kAxes] = {3.1, 2.2, 2.6, 3.1, 2.1, 6.2};
// The fastest speed of a move, and the longest path the arm takes.
const double kMostSpeed = 2.0;
const unsigned kMostWaypoints = 1000;

// Whether every joint position is a number (not infinite, not NaN).
inline bool finiteJoints(const double* position) {
    for (int i = 0; i < kAxes; ++i) {
        if (!std::isfinite(position[i]))
            return false;
    }
    return true;
}
#endif
