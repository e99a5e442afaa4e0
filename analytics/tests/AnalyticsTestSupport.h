/*
 * Collects log text and levels in two parallel vectors, filled by a capture callback and read back
 * by tests as copies. One mutex covers both, because lines may come from other threads while a
 * test reads.
 */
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
        : capture_([this](ns::LogLevel level, std::string_view text) {
              std::lock_guard lock(mutex_);
              lines_.emplace_back(text);
              levels_.push_back(level);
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
        // Searches a copy; lines() takes the lock, so taking it here as well would deadlock.
        auto all = lines();
        return std::any_of(all.begin(), all.end(),
                           [&](const std::string& l) { return l.find(part) != std::string::npos; });
    }
    // The levels of the lines holding the part, in order.
    std::vector<ns::LogLevel> levelsOf(const std::string& part) const
    {
        std::lock_guard lock(mutex_);
        std::vector<ns::LogLevel> out;
        for (std::size_t i = 0; i < lines_.size(); ++i)
            if (lines_[i].find(part) != std::string::npos)
                out.push_back(levels_[i]);
        return out;
    }

private:
    mutable std::mutex mutex_; // guards lines_
    std::vector<std::string> lines_;
    // Entry i is the level of lines_[i]; both are appended under one lock.
    std::vector<ns::LogLevel> levels_;
    // Declared last, so it starts after the members its callback uses and ends before them.
    ns::LogCapture capture_;
};
