#pragma once

#include "platform/foundation/Log.h"

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

// Every log line while alive, from any thread.
class LogLines {
public:
    LogLines()
        : capture_([this](ns::LogLevel, std::string_view text) {
              std::lock_guard lock(mutex_);
              lines_.emplace_back(text);
          })
    {
    }
    std::vector<std::string> lines() const
    {
        std::lock_guard lock(mutex_);
        return lines_;
    }
    bool contains(const std::string& part) const
    {
        auto all = lines();
        return std::any_of(all.begin(), all.end(),
                           [&](const std::string& l) { return l.find(part) != std::string::npos; });
    }

private:
    mutable std::mutex mutex_; // guards lines_
    std::vector<std::string> lines_;
    ns::LogCapture capture_;
};
