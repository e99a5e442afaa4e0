#pragma once

#include <memory>

class STYStylusManagerDelegate;

// The process's display of the stylus connection state.
class STYStylusStateVendorHUD {
public:
    static std::shared_ptr<STYStylusStateVendorHUD>
    createWithDelegate(const std::shared_ptr<STYStylusManagerDelegate>& delegate);
    // The display made last, if any.
    static std::shared_ptr<STYStylusStateVendorHUD> current();
    static void resetForTesting();

    std::shared_ptr<STYStylusManagerDelegate> delegate() const { return delegate_.lock(); }

private:
    std::weak_ptr<STYStylusManagerDelegate> delegate_;
};
