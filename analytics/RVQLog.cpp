/*
 * Writes the client's log lines through the platform log, with a prefix for each kind, and holds
 * the switch that gates warnings and debug lines. The switch is one atomic flag for the whole
 * process, so any thread may turn it while others log.
 */
#include "analytics/RVQLog.h"

#include "platform/foundation/Log.h"

#include <atomic>
#include <string>

namespace {

// Made at first use, so code that runs during static initialisation elsewhere can already log.
std::atomic<bool>& debugLogging()
{
    static std::atomic<bool> enabled{false};
    return enabled;
}

std::string formatted(std::string_view prefix, std::string_view format, std::initializer_list<ns::FormatArg> args)
{
    return std::string(prefix) + ns::format(format, args);
}

} // namespace

bool RVQLogDebugLogging()
{
    return debugLogging().load();
}

void RVQLogSetDebugLogging(bool enabled)
{
    debugLogging().store(enabled);
}

void RVQLogErrorFormat(std::string_view format, std::initializer_list<ns::FormatArg> args)
{
    ns::logError(formatted("RVQMobile Error: ", format, args));
}

void RVQLogInfoFormat(std::string_view format, std::initializer_list<ns::FormatArg> args)
{
    ns::logInfo(formatted("RVQMobile: ", format, args));
}

// With the switch off the message is not even formatted.
void RVQLogWarningFormat(std::string_view format, std::initializer_list<ns::FormatArg> args)
{
    if (RVQLogDebugLogging())
        ns::logWarning(formatted("RVQMobile Warning: ", format, args));
}

// The switch is the gate for these lines, so they go out at the level the log shows by default.
void RVQLogDebugFormat(std::string_view format, std::initializer_list<ns::FormatArg> args)
{
    if (RVQLogDebugLogging())
        ns::logInfo(formatted("RVQMobile Debug: ", format, args));
}
