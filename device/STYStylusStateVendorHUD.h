#pragma once

#include "platform/foundation/objects/SharedSlot.h"

#include <memory>
#include <string>

// Gives the texts of the kit's connection display.
class STYStylusStateVendorHUDDelegate {
public:
    virtual ~STYStylusStateVendorHUDDelegate() = default;
    virtual std::string stylusStateVendorHUDConnectedString() = 0;
    virtual std::string stylusStateVendorHUDDisonnectedString() = 0;
};

// Hands the kit's connection display its texts, once per process.
class STYStylusStateVendorHUD {
public:
    // The first call makes the display and sets the texts; later calls change nothing.
    static std::shared_ptr<STYStylusStateVendorHUD>
    createWithDelegate(const std::shared_ptr<STYStylusStateVendorHUDDelegate>& delegate);
    static std::shared_ptr<STYStylusStateVendorHUD> current();

    explicit STYStylusStateVendorHUD(std::shared_ptr<STYStylusStateVendorHUDDelegate> delegate);
    const std::shared_ptr<STYStylusStateVendorHUDDelegate>& delegate() const { return delegate_; }

private:
    template <class> friend struct ns::testing::SharedInstance;
    static ns::SharedSlot<STYStylusStateVendorHUD>& sharedSlot();

    std::shared_ptr<STYStylusStateVendorHUDDelegate> delegate_;
};
