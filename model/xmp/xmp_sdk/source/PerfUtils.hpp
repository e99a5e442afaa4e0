#pragma once

// Moments for the progress tracker, read from the process clock so tests drive them by hand.

#include <cstdint>

namespace PerfUtils {

using MomentValue = std::uint64_t;

// Nanoseconds of the process clock.
MomentValue NoteThisMoment();
double GetElapsedSeconds(MomentValue start, MomentValue end);

} // namespace PerfUtils
