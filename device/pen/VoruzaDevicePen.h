#pragma once

#include "platform/foundation/text/Data.h"
#include "platform/foundation/objects/Error.h"
#include "platform/graphics/BitmapContext.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

class VoruzaClipboardDataService;
class VoruzaDevicePenVendorPlugin;

// Posted with "Match": whether the pen's owner link belongs to the signed-in account.
inline constexpr const char VoruzaDevicePenOwnerMatchCirraneUserStateDidChange[] =
    "VoruzaDevicePenOwnerMatchCirraneUserStateDidChange";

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
    static constexpr const char* kLinkPromptFlagPrefix = "PEN_LINK_FLAG_";
    static constexpr const char* kErrorDomain = "VoruzaDevicePen";
    static constexpr long kErrorNoPen = 1;
    static constexpr long kErrorPluginFailed = 2;

    using SuccessBlock = std::function<void()>;
    using ErrorBlock = std::function<void(const ns::ErrorPtr&)>;
    using LinkBlock = std::function<void(const std::string& link)>;
    using LinkEnumerationBlock = std::function<void(const std::string& link, unsigned long index, bool& stop)>;

    // Follows sign-in and sign-out from here on.
    static std::shared_ptr<VoruzaDevicePen> create(std::weak_ptr<const VoruzaDevicePenManagerQueries> manager);
    explicit VoruzaDevicePen(std::weak_ptr<const VoruzaDevicePenManagerQueries> manager);
    ~VoruzaDevicePen();
    VoruzaDevicePen(const VoruzaDevicePen&) = delete;
    VoruzaDevicePen& operator=(const VoruzaDevicePen&) = delete;

    // Only the first call while none is attached attaches; the owner link is read 0.5 s later.
    void setConnectedPenPlugin(const std::shared_ptr<VoruzaDevicePenVendorPlugin>& plugin);
    // Detaches and forgets the owner link.
    void clearConnectedPenPlugin();
    // Safe from any thread: the clipboard browser reads the pen from a background queue.
    std::shared_ptr<VoruzaDevicePenVendorPlugin> connectedPlugin() const;

    bool isConnected() const { return connectedPlugin() != nullptr; }
    std::optional<std::string> vendorModelID() const;
    std::optional<std::string> vendorModelName() const;
    // The plug-in's short name, or the kit's generic one when that is empty or there is no plug-in.
    std::string vendorModelShortName() const;
    std::optional<std::string> identityName() const;
    std::optional<std::string> identityNameOrVendorModelName() const;
    // Clear for pens without a colour light and without a plug-in.
    cg::Color identityColor() const;
    // Written to a pen that takes a name; the clipboard service learns it when the pen is the signed-in
    // user's. Neither reports an outcome.
    void setIdentityName(const std::string& name);
    void setIdentityColor(const cg::Color& color);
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
    // A style the pen does not support fails with (kErrorDomain, kErrorNoPen) before the pen is touched.
    // Persisted, it goes into the pen's preference block when it has one, else into the user defaults.
    void setWritingStyle(unsigned long style, bool persistPreferred, SuccessBlock onSuccess, ErrorBlock onError);

    // The light, for pens with a colour light: shown for `duration` seconds, then switched off with the
    // same transition.
    void illuminatePenLEDWithColor(const cg::Color& color, double andTransitionTime, double forDuration);
    void extinguishPenLEDWithTransitionTime(double transitionTime);
    // The colour for 2 seconds.
    void previewLEDColor(const cg::Color& color, double withTransitionTime);
    // The identity colour for 2 seconds.
    void displayIdentityColor();

    // The owner link last read from the pen, while attached.
    std::optional<std::string> cirraneOwnerLink() const;
    bool isPenCirraneAccountConfigured() const;
    bool isPenOwnerMatchCirraneUser() const { return ownerMatch_; }
    // Re-reads the owner link; a link that is there is matched against the signed-in account.
    void cacheOwnerLink();
    // With the name of the kit's connected pen.
    void createPenOwnerLink(SuccessBlock onSuccess, ErrorBlock onError);
    // Registers the pen to the signed-in account under the name (the model name when empty).
    void createPenOwnerLinkWithName(const std::string& name, SuccessBlock onSuccess, ErrorBlock onError);
    void writeCirraneOwnerLink(const std::string& link, SuccessBlock onSuccess, ErrorBlock onError);
    // Asks the clipboard service once per sign-in, then posts the stored answer.
    void executePenOwnerMatchWithQJUser();
    void authDidLogin();
    void authDidLogout();

    // The pen's clipboard links, newest first. The count and the walk may run on any thread.
    unsigned long numCirraneClipboardLinks() const;
    std::optional<std::string> topCirraneClipboardLink() const;
    void enumerateCirraneClipboardLinks(const LinkEnumerationBlock& handler, const ErrorBlock& onError) const;
    void saveClippingURL(const std::string& link, SuccessBlock onSuccess, ErrorBlock onError);
    void retrieveLatestClippingURLWithCompletion(LinkBlock completion, ErrorBlock onError);

    bool isCloudCopyInProgress() const { return cloudCopyInProgress_; }
    void setCloudCopyInProgress(bool inProgress) { cloudCopyInProgress_ = inProgress; }
    // A new clipboard service for the kit's current cloud.
    void resetService();

    // Clears the owner link and the pen's memory, then the not-linked prompt flag. With an error callback a
    // failing step ends the reset; without one the reset goes on past it.
    void resetToFactoryDefaultsWithCompletion(SuccessBlock completion, ErrorBlock onError);
    // The not-linked prompt flag of this pen, "PEN_LINK_FLAG_<serial>" in the user defaults.
    void setResetLinkTessomPromptFlag();
    bool isResetLinkTessomPromptFlag() const;
    void resetLinkTessomPromptFlag();

    static void logError(const ns::ErrorPtr& error);

private:
    std::optional<unsigned long> preferredWritingStyle(bool validOnly) const;
    void storeLinkPromptFlag(const char* value);
    void postOwnerMatch(bool match);

    std::weak_ptr<const VoruzaDevicePenManagerQueries> manager_;
    mutable std::mutex pluginMutex_; // guards plugin_, which main changes while the clipboard browser reads it
    std::weak_ptr<VoruzaDevicePenVendorPlugin> plugin_;
    std::optional<std::string> ownerLink_;
    bool matchAnswered_ = false;
    bool ownerMatch_ = false;
    std::shared_ptr<VoruzaClipboardDataService> clipboardService_;
    bool cloudCopyInProgress_ = false;
    std::shared_ptr<ns::Timer> lightTimer_;
};
