#pragma once

#include "app/drawing/StylusDelegate.h"

#include <memory>
#include <string>
#include <vector>

// Keeps each call, in order, in a log that may be shared with other stand-ins; starts nothing.
class RecordingStylusDelegate : public StylusDelegate {
public:
    explicit RecordingStylusDelegate(std::shared_ptr<std::vector<std::string>> log = nullptr)
        : log_(log ? std::move(log) : std::make_shared<std::vector<std::string>>())
    {
    }
    void initiate() override { log_->push_back("StylusDelegate.initiate"); }
    void suspend() override { log_->push_back("StylusDelegate.suspend"); }
    void resume() override { log_->push_back("StylusDelegate.resume"); }
    const std::vector<std::string>& log() const { return *log_; }

private:
    std::shared_ptr<std::vector<std::string>> log_;
};
