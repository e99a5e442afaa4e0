#include "model/xmp/xmp_sdk/source/PerfUtils.hpp"

#include "platform/foundation/runloop/Clock.h"

namespace PerfUtils {

MomentValue NoteThisMoment()
{
    return static_cast<MomentValue>(ns::Clock::currentNow().time_since_epoch().count());
}

double GetElapsedSeconds(MomentValue start, MomentValue end)
{
    // The clock's tick is one nanosecond, so the timebase is 1/1.
    return static_cast<double>(static_cast<std::int64_t>(end - start)) / 1'000'000'000.0;
}

} // namespace PerfUtils
