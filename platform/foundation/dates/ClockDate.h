#pragma once

#include "platform/foundation/dates/Date.h"

namespace ns {

// The date on the process clock: the wall-clock date while the system clock runs, and otherwise the
// installed clock's own reading taken as seconds since 1970, so that code that dates what it records
// (sessions, queued events) follows a test's manual clock like its timers do.
Date clockDate();

} // namespace ns
