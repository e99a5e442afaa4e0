#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace ns {

// The one log of the program. Lines go to standard error unless a capture is installed; the cloud
// kits' levelled loggers write through here too.
enum class LogLevel { Debug = 0, Info = 1, Warning = 2, Error = 3 };

const char* logLevelName(LogLevel level);

// Lines below this level are dropped (default Info; PELLOC_LOG_LEVEL=debug|info|warning|error).
LogLevel logThreshold();
void setLogThreshold(LogLevel level);

// Writes one line: "[level] text". Safe from any thread; lines never interleave.
void log(LogLevel level, std::string_view text);

inline void logDebug(std::string_view text)
{
    log(LogLevel::Debug, text);
}
inline void logInfo(std::string_view text)
{
    log(LogLevel::Info, text);
}
inline void logWarning(std::string_view text)
{
    log(LogLevel::Warning, text);
}
inline void logError(std::string_view text)
{
    log(LogLevel::Error, text);
}

using LogSink = std::function<void(LogLevel, std::string_view)>;

// While alive, every line that passes the threshold goes to `sink` instead of standard error.
// Captures nest; the innermost one sees the lines. A sink must not log itself.
class LogCapture {
public:
    explicit LogCapture(LogSink sink, LogLevel threshold = LogLevel::Debug);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

private:
    LogSink previous_;
    LogLevel previousThreshold_;
};

} // namespace ns
