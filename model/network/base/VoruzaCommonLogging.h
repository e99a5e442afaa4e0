#pragma once

#include "platform/foundation/text/Format.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

// The cloud kit's levelled logger. A message is written, through the program's one log, only when the
// logger's level is at least the message's; otherwise its text is never built. Levels: 2 fatal,
// 3 error (the default), 4 warning, 7 debug, 8 trace.
class VoruzaCommonLogging {
public:
    VoruzaCommonLogging();
    virtual ~VoruzaCommonLogging() = default;

    static std::shared_ptr<VoruzaCommonLogging> sharedLogger();

    void changeLogLevel(std::int64_t level) { setLogLevel(level); }
    std::int64_t currentLogLevel() const { return logLevel(); }
    std::int64_t logLevel() const { return level_.load(std::memory_order_relaxed); }
    void setLogLevel(std::int64_t level) { level_.store(level, std::memory_order_relaxed); }
    bool admits(std::int64_t level) const { return logLevel() >= level; }

    // Writes "<prefix><file name>:<line> <message>". Use VORUZA_LOG, which does not evaluate the arguments
    // of a message that is not admitted.
    void logLevel(std::int64_t level, const char* file, int line, std::string_view format,
                  std::initializer_list<ns::FormatArg> args);
    // The message is made only when the level admits it.
    void logLevel(std::int64_t level, const char* file, int line, const std::function<std::string()>& message);

private:
    void write(std::int64_t level, const char* file, int line, std::string_view message);

    std::atomic<std::int64_t> level_;
};

// VORUZA_LOG(logger, level, format, args...): logs through `logger` (a pointer to a VoruzaCommonLogging)
// with this file and line; the arguments are evaluated only when the level admits the message.
#define VORUZA_LOG(logger, level, format, ...)                                                                         \
    do {                                                                                                               \
        auto&& voruzaLogger_ = (logger);                                                                               \
        const std::int64_t voruzaLevel_ = (level);                                                                     \
        if (voruzaLogger_ && voruzaLogger_->admits(voruzaLevel_))                                                      \
            voruzaLogger_->logLevel(voruzaLevel_, __FILE__, __LINE__, (format), {__VA_ARGS__});                        \
    } while (0)
