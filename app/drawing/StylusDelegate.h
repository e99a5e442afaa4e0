#pragma once

#include "platform/foundation/objects/Connection.h"
#include "device/STYStylusManagerDelegate.h"
#include "device/STYStylusStateVendorHUD.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The application's stylus policy: which brands may connect, which connections are reported, and that the
// pressure pen goes when the user signs out. The application delegate starts, resumes and suspends it, and
// the stylus heads-up display takes its texts from it. Main thread only.
class StylusDelegate : public STYStylusManagerDelegate,
                       public STYStylusStateVendorHUDDelegate,
                       public std::enable_shared_from_this<StylusDelegate> {
public:
    using ConnectionReporter = std::function<void(const std::optional<std::string>& modelName)>;

    static std::shared_ptr<StylusDelegate> instance();
    static void setInstance(std::shared_ptr<StylusDelegate> delegate);
    // The analytics commands sit above the drawing library; the application installs their report here.
    static void setConnectionReporter(ConnectionReporter reporter);

    StylusDelegate() = default;
    ~StylusDelegate() override;
    StylusDelegate(const StylusDelegate&) = delete;
    StylusDelegate& operator=(const StylusDelegate&) = delete;

    // Only the finger and the maker's pen.
    bool allowStylusBrand(std::int32_t brand) override { return brand == 0 || brand == 1; }
    std::string stylusStateVendorHUDConnectedString() override;
    std::string stylusStateVendorHUDDisonnectedString() override;

    // Observes the active stylus and the sign-in state, then starts the stylus manager with this delegate.
    virtual void initiate();
    virtual void suspend();
    virtual void resume();

private:
    void activeStylusChanged();
    void authenticationStateChanged();

    std::vector<ns::Connection> observers_; // the stylus manager's stylus and the account's sign-in state
};
