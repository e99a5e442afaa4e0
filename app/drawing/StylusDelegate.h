#pragma once

#include "device/STYStylusManagerDelegate.h"
#include "device/STYStylusStateVendorHUD.h"

#include <memory>
#include <string>
#include <vector>

// The application's stylus delegate: starts, suspends and resumes the stylus manager.
class StylusDelegate : public STYStylusManagerDelegate, public STYStylusStateVendorHUDDelegate {
public:
    static std::shared_ptr<StylusDelegate> instance();
    static void setInstance(std::shared_ptr<StylusDelegate> delegate);

    // Only the finger and the maker's pen.
    bool allowStylusBrand(std::int32_t brand) override { return brand == 0 || brand == 1; }
    std::string stylusStateVendorHUDConnectedString() override;
    std::string stylusStateVendorHUDDisonnectedString() override;

    virtual void initiate() = 0;
    virtual void suspend() = 0;
    virtual void resume() = 0;
};

// Keeps each call, in order, in a log that may be shared with other stand-ins. The process's stylus
// delegate until the stylus manager is built.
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
