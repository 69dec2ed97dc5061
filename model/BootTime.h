#pragma once

#include <cmath>

// The moment that up-time 0 of the table's dwLastChange stands for, as the
// wall clock less an up-time clock gives it: two clocks read one after the
// other put it a little apart on every read, and a set wall clock moves it.
namespace qm {

// How far the moment may wander, in seconds, before it is taken for a
// setting of the wall clock.
inline constexpr double kBootTimeSlack = 1.0;

// Whether observed is a new moment rather than kept seen again.
inline bool BootTimeMoved(double kept, double observed) {
    return !(std::fabs(observed - kept) <= kBootTimeSlack);
}

}  // namespace qm
