#pragma once

#include <cstdint>
#include <memory>

class STYStylus;
class STYStylusDelegate;

class STYStylusBrandManagerDelegate {
public:
    virtual ~STYStylusBrandManagerDelegate() = default;
    virtual void availableStyliChangedForBrand(std::int32_t brand) = 0;
};

// What a brand's kit offers the stylus manager. The optional operations do nothing by default, which is
// what the manager does for a brand without them.
class STYStylusBrandManager {
public:
    virtual ~STYStylusBrandManager() = default;

    virtual std::int32_t brand() const = 0;
    virtual long availableStyliCount() const = 0;
    virtual std::shared_ptr<STYStylus> availableStylusAtIndex(long index) const = 0;
    virtual void startScanningForAvailableStyli() = 0;
    virtual void stopScanningForAvailableStyli() = 0;
    virtual void startConnectingToAvailableStylus(const std::shared_ptr<STYStylus>& stylus,
                                                  const std::shared_ptr<STYStylusDelegate>& delegate) = 0;
    virtual void disconnectBrandStylus(const std::shared_ptr<STYStylus>& stylus) = 0;
    virtual std::shared_ptr<STYStylusBrandManagerDelegate> delegate() const = 0;
    virtual void setDelegate(std::weak_ptr<STYStylusBrandManagerDelegate> delegate) = 0;

    virtual void registerView() {}
    virtual void unregisterView() {}
    virtual void enableStylusSupport() {}
    virtual void disableStylusSupport() {}
    virtual void updatePalmRejectionMode() {}
};
