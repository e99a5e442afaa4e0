#pragma once

#include "platform/foundation/Data.h"
#include "platform/graphics/BitmapContext.h"

#include <memory>
#include <optional>
#include <string>

class VoruzaDevicePenVendorPlugin;

namespace ns {
class Timer;
}

// What a pen asks of the pen manager that made it.
class VoruzaDevicePenManagerQueries {
public:
    virtual ~VoruzaDevicePenManagerQueries() = default;
    virtual std::string
    crossManufacturerCrossModelUniqueID(const std::shared_ptr<VoruzaDevicePenVendorPlugin>& plugin) const = 0;
    virtual bool isPenButtonDown(unsigned long button) const = 0;
};

// The pen connected now, as its plug-in answers for it. The pen manager makes one per connection,
// attaches the plug-in that reached the pen and detaches it when the pen goes; without a plug-in every
// answer is neutral.
class VoruzaDevicePen : public std::enable_shared_from_this<VoruzaDevicePen> {
public:
    static constexpr const char* kMakersModelID = "VoruzaNibbet";
    static constexpr unsigned long kMaximumButtons = 5;
    static constexpr unsigned long kFallbackWritingStyle = 4;
    static constexpr const char* kWritingStylePreferenceKey = "VoruzaDevicePenWritingStylePreference";

    static std::shared_ptr<VoruzaDevicePen> create(std::weak_ptr<const VoruzaDevicePenManagerQueries> manager)
    {
        return std::make_shared<VoruzaDevicePen>(std::move(manager));
    }
    explicit VoruzaDevicePen(std::weak_ptr<const VoruzaDevicePenManagerQueries> manager) : manager_(std::move(manager))
    {
    }
    ~VoruzaDevicePen();
    VoruzaDevicePen(const VoruzaDevicePen&) = delete;
    VoruzaDevicePen& operator=(const VoruzaDevicePen&) = delete;

    // Only the first call while none is attached attaches; the owner link is read 0.5 s later.
    void setConnectedPenPlugin(const std::shared_ptr<VoruzaDevicePenVendorPlugin>& plugin);
    // Detaches and forgets the owner link.
    void clearConnectedPenPlugin();
    std::shared_ptr<VoruzaDevicePenVendorPlugin> connectedPlugin() const { return plugin_.lock(); }

    bool isConnected() const { return connectedPlugin() != nullptr; }
    std::optional<std::string> vendorModelID() const;
    std::optional<std::string> vendorModelName() const;
    // The plug-in's short name, or the kit's generic one when that is empty or there is no plug-in.
    std::string vendorModelShortName() const;
    std::optional<std::string> identityName() const;
    std::optional<std::string> identityNameOrVendorModelName() const;
    // Clear for pens without a colour light and without a plug-in.
    cg::Color identityColor() const;
    std::optional<std::string> hardwareVersion() const;
    std::optional<std::string> firmwareVersion() const;
    std::optional<std::string> serialNumber() const;
    unsigned long batteryLevel() const;
    double pressure() const;
    // At most kMaximumButtons.
    unsigned long numberOfButtons() const;
    bool hasMultiColorLED() const;
    bool isIdentitySupported() const;
    bool isFactoryFresh() const;
    bool isCirraneSupported() const;
    bool isPressureDynamic() const;
    unsigned long penSupportedWritingStyles() const;
    // The maker's own pen.
    bool isVoruzaNibbet() const;
    std::optional<std::string> getCrossManufacturerCrossModelUniqueID() const;
    // Asks the pen manager, with or without a plug-in.
    bool isButtonDown(unsigned long button) const;

    // The pen's preference block while attached and not factory-fresh.
    std::optional<ns::Data> preferenceData() const;
    // From the pen's preference block (invalid values give 4), else the stored preference of this pen,
    // else the plug-in's own.
    unsigned long penWritingStyle() const;
    // Applies the preferred style to the pen; an invalid or missing one changes nothing.
    void refreshWritingStyleOnPen();

    // The light, for pens with a colour light: shown for `duration` seconds, then switched off with the
    // same transition.
    void illuminatePenLEDWithColor(const cg::Color& color, double andTransitionTime, double forDuration);
    void extinguishPenLEDWithTransitionTime(double transitionTime);
    // The identity colour for 2 seconds.
    void displayIdentityColor();

    // The owner link last read from the pen, while attached.
    std::optional<std::string> cirraneOwnerLink() const;
    bool isPenCirraneAccountConfigured() const;
    void cacheOwnerLink();

    bool isCloudCopyInProgress() const { return cloudCopyInProgress_; }
    void setCloudCopyInProgress(bool inProgress) { cloudCopyInProgress_ = inProgress; }

private:
    std::optional<unsigned long> preferredWritingStyle(bool validOnly) const;

    std::weak_ptr<const VoruzaDevicePenManagerQueries> manager_;
    std::weak_ptr<VoruzaDevicePenVendorPlugin> plugin_;
    std::optional<std::string> ownerLink_;
    bool cloudCopyInProgress_ = false;
    std::shared_ptr<ns::Timer> lightTimer_;
};
