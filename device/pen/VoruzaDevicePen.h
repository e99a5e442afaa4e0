#pragma once

#include <optional>
#include <set>
#include <string>

// The connected pen as its plug-in describes it. Plug-ins fill it in; the stylus layer reads it.
class VoruzaDevicePen {
public:
    const std::optional<std::string>& vendorModelName() const { return vendorModelName_; }
    void setVendorModelName(std::optional<std::string> name) { vendorModelName_ = std::move(name); }
    const std::optional<std::string>& vendorModelID() const { return vendorModelID_; }
    void setVendorModelID(std::optional<std::string> id) { vendorModelID_ = std::move(id); }
    const std::optional<std::string>& identityName() const { return identityName_; }
    void setIdentityName(std::optional<std::string> name) { identityName_ = std::move(name); }
    // The identity name when it is not empty, else the vendor's model name.
    std::optional<std::string> identityNameOrVendorModelName() const
    {
        return identityName_ && !identityName_->empty() ? identityName_ : vendorModelName_;
    }

    bool isButtonDown(long button) const { return buttonsDown_.count(button) != 0; }
    void setButtonDown(long button, bool down)
    {
        if (down)
            buttonsDown_.insert(button);
        else
            buttonsDown_.erase(button);
    }

    unsigned long batteryLevel() const { return batteryLevel_; }
    void setBatteryLevel(unsigned long level) { batteryLevel_ = level; }

    // Bits 1, 2, 4 right hand; 8, 16, 32 left hand.
    unsigned long penWritingStyle() const { return writingStyle_; }
    void setPenWritingStyle(unsigned long style) { writingStyle_ = style; }

private:
    std::optional<std::string> vendorModelName_;
    std::optional<std::string> vendorModelID_;
    std::optional<std::string> identityName_;
    std::set<long> buttonsDown_;
    unsigned long batteryLevel_ = 0;
    unsigned long writingStyle_ = 4;
};
