#include "platform/foundation/Log.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace ns {
namespace {

std::mutex& logMutex()
{
    static std::mutex m;
    return m;
}

LogSink& sinkSlot()
{
    static LogSink sink;
    return sink;
}

LogLevel initialThreshold()
{
    const char* env = std::getenv("PELLOC_LOG_LEVEL");
    if (!env)
        return LogLevel::Info;
    if (std::strcmp(env, "debug") == 0)
        return LogLevel::Debug;
    if (std::strcmp(env, "warning") == 0)
        return LogLevel::Warning;
    if (std::strcmp(env, "error") == 0)
        return LogLevel::Error;
    return LogLevel::Info;
}

std::atomic<int>& thresholdSlot()
{
    static std::atomic<int> level{static_cast<int>(initialThreshold())};
    return level;
}

} // namespace

const char* logLevelName(LogLevel level)
{
    switch (level) {
    case LogLevel::Debug:
        return "debug";
    case LogLevel::Info:
        return "info";
    case LogLevel::Warning:
        return "warning";
    case LogLevel::Error:
        return "error";
    }
    return "info";
}

LogLevel logThreshold()
{
    return static_cast<LogLevel>(thresholdSlot().load(std::memory_order_relaxed));
}

void setLogThreshold(LogLevel level)
{
    thresholdSlot().store(static_cast<int>(level), std::memory_order_relaxed);
}

void log(LogLevel level, std::string_view text)
{
    if (static_cast<int>(level) < thresholdSlot().load(std::memory_order_relaxed))
        return;
    std::lock_guard<std::mutex> lock(logMutex());
    if (auto& sink = sinkSlot()) {
        sink(level, text);
        return;
    }
    std::fprintf(stderr, "[%s] %.*s\n", logLevelName(level), static_cast<int>(text.size()), text.data());
}

LogCapture::LogCapture(LogSink sink, LogLevel threshold) : previousThreshold_(logThreshold())
{
    {
        std::lock_guard<std::mutex> lock(logMutex());
        previous_ = std::move(sinkSlot());
        sinkSlot() = std::move(sink);
    }
    setLogThreshold(threshold);
}

LogCapture::~LogCapture()
{
    {
        std::lock_guard<std::mutex> lock(logMutex());
        sinkSlot() = std::move(previous_);
    }
    setLogThreshold(previousThreshold_);
}

} // namespace ns
