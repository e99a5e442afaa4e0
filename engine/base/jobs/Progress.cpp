/*
 * Serves one shared Progress, built on first use, that never cancels.
 */
#include "engine/base/jobs/Progress.h"

namespace base {

const Progress& Progress::defaultProgress()
{
    static const Progress progress;
    return progress;
}

} // namespace base
