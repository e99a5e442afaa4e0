/*
 * Adapts a FiftyThreePenKit to the pen plug-in contract. Events go down to the kit in
 * preSendEvent(); touch types, pressure and radius are then asked of the kit on demand, while
 * state, battery and class changes come back through the kit's delegate calls. Instances must be
 * owned by a shared_ptr, because reports and the registration with the kit hand out shared
 * pointers to the plug-in itself. What the Pencil lacks is answered inline with fixed values.
 */
#pragma once

#include "device/pen/VoruzaDevicePenVendorPlugin.h"
#include "device/plugins/com_fiftythree/FiftyThreePenKit.h"
#include "platform/foundation/objects/Object.h"

#include <functional>
#include <memory>

// The FiftyThree Pencil through its maker's kit: pairing by the kit's spot, the kit's touch classes, a
// constant pressure for the tip and the eraser, and the battery. Kit callbacks are handled on main.
class VoruzaDevicePenVendorPlugin_com_fiftythree : public ns::Object,
                                                   public VoruzaDevicePenVendorPlugin,
                                                   public FiftyThreePenKitDelegate {
public:
    static constexpr const char* kFactoryEntry = "createPenPlugin_com_fiftythree";

    static std::shared_ptr<VoruzaDevicePenVendorPlugin_com_fiftythree> create(std::shared_ptr<FiftyThreePenKit> kit);
    // A null kit is replaced by the unavailable one, so kit_ is never null and the methods use it
    // unchecked.
    explicit VoruzaDevicePenVendorPlugin_com_fiftythree(std::shared_ptr<FiftyThreePenKit> kit);
    // The factory entry, with the kit each new plug-in gets.
    static void registerFactoryEntry(std::function<std::shared_ptr<FiftyThreePenKit>()> makeKit);

    // Both of the kit's unknown classes, and any number it does not list, become the Unknown type.
    static unsigned long fiftyThreeTouchTypeToVoruzaTouchType(int classification);
    // Classes 1 to 5 run from full to nearly empty: 100, 75, 50, 25, 10. Class 0 and numbers out
    // of range give 0, so 0 can also mean that the level is not known.
    static unsigned long batteryPercentForClass(int batteryClass);

    void setDelegate(std::weak_ptr<VoruzaDevicePenVendorPluginDelegate> delegate) override;
    void start() override;
    void stop() override;
    // Connects at once when the kit already holds a pen and the plug-in is not active; otherwise
    // it presses the pairing spot and waits for a state change.
    void startDiscovery() override;
    // Only releases the spot. An active pen stays active, and its later drops and returns are
    // still reported.
    void stopDiscovery() override;
    // Ignores both identifiers and reports a connection without asking the kit. bConnected_ is
    // left alone, as it follows the kit's state.
    void connectToPenWithVendorModelID(const std::string& vendorModelID, const std::string& serialNumber) override;
    void disconnectPen() override;
    void registerView(const std::shared_ptr<ui::View>&) override {}
    void unregisterView(const std::shared_ptr<ui::View>&) override {}
    // Hands the event to the kit, whose classifier answers the touch queries below.
    void preSendEvent(ui::Event& event) override { kit_->dispatchEvent(event); }
    void postSendEvent(ui::Event&) override {}
    void clearAllTouches() override {}
    bool pluginRequiresSentEventsForConnection() override { return true; }

    // False means the kit does not know the touch, and the output is left unwritten. A touch it
    // knows but cannot class gives true with the Unknown type.
    bool touchTypeForTouch(const ui::Touch& touch, unsigned long& touchTypeToSet) override;
    // Writes 1.0 for pen and eraser touches; for others it returns false and writes nothing.
    bool pressureForTouch(const ui::Touch& touch, double& pressureToSet) override;
    // Needs a kit that offers smoothed radii and has one for this touch; otherwise it returns
    // false and the output is unwritten.
    bool radiusForTouch(const ui::Touch& touch, double& radiusToSet) override;
    bool locationInView(const ui::View*, const ui::Touch&, ui::Point&) override { return false; }
    bool previousLocationInView(const ui::View*, const ui::Touch&, ui::Point&) override { return false; }
    double unconnectedPressure() override { return 0; }
    void setUnconnectedPressure(double) override {}

    std::optional<std::string> vendorName() override { return std::string("FiftyThree"); }
    std::optional<std::string> vendorModelID() override { return std::string("FiftyThreePencil"); }
    std::optional<std::string> vendorModelName() override { return std::string("FiftyThree Pencil"); }
    std::optional<std::string> vendorModelShortName() override { return std::string("Pencil"); }
    bool isPenPressureDynamic() override { return false; }
    std::optional<std::string> hardwareVersion() override { return std::nullopt; }
    std::optional<std::string> firmwareVersion() override { return std::nullopt; }
    // Every Pencil has the same one.
    std::optional<std::string> serialNumber() override { return std::string("Default-Serial-Number"); }
    // Converts the class kept from the last battery callback instead of asking the kit, so it is 0
    // from start() until the first change.
    unsigned long batteryLevel() override { return batteryPercentForClass(lastBatteryLevel_); }
    double pressure() override { return 1.0; }
    unsigned long writingStyle() override { return 0; }
    unsigned long supportedWritingStyles() override { return 0; }
    bool isPalmRejectionEnabled() override { return palmRejectionMode_; }
    unsigned long numberOfButtons() override { return 0; }
    void setWritingStyle(unsigned long) override {}
    // Kept only to be read back; the kit is not told, and start() sets it to false again.
    void setPalmRejectionEnabled(bool enabled) override { palmRejectionMode_ = enabled; }

    // No light and no memory.
    bool doesPenHaveMultiColorLED() override { return false; }
    // This and the fixed answers below leave the error argument untouched, so the return value is
    // the only sign of failure.
    [[nodiscard]] bool illuminatePenLEDWithColor(const cg::Color&, double, ns::ErrorPtr*) override { return false; }
    cg::Color readIdentityColorFromPen(ns::ErrorPtr*) override { return {0, 0, 0, 0}; }
    [[nodiscard]] bool writeIdentityColorToPen(const cg::Color&, ns::ErrorPtr*) override { return false; }
    [[nodiscard]] bool isPenSetToFactoryDefaults(ns::ErrorPtr*) override { return false; }
    [[nodiscard]] bool resetPenToFactoryDefaults(ns::ErrorPtr*) override { return false; }
    std::optional<ns::Data> readPreferenceDataFromPen(ns::ErrorPtr*) override { return std::nullopt; }
    [[nodiscard]] bool writePreferenceDataToPen(const ns::Data&, ns::ErrorPtr*) override { return false; }
    bool doesPenHaveFriendlyName() override { return false; }
    std::optional<std::string> readFriendlyNameFromPen(ns::ErrorPtr*) override { return std::nullopt; }
    [[nodiscard]] bool writeFriendlyNameToPen(const std::string&, ns::ErrorPtr*) override { return false; }
    bool isPenCirraneCompatible() override { return false; }
    std::optional<std::string> readOwnerLinkFromPen(ns::ErrorPtr*) override { return std::nullopt; }
    [[nodiscard]] bool writeOwnerLinkToPen(const std::string&, ns::ErrorPtr*) override { return false; }
    std::optional<std::string> readTopClipboardURLStringFromPen(ns::ErrorPtr*) override { return std::nullopt; }
    [[nodiscard]] bool pushTopClipboardURLStringToPen(const std::string&, ns::ErrorPtr*) override { return false; }
    unsigned long getNumClipboardURLStringsFromPen() override { return 0; }
    void enumerateClipboardURLStringsFromPenWithBlock(const ClipboardURLBlock&) override {}

    // FiftyThreePenKitDelegate, from the kit's thread.
    void penManagerStateDidChange(int state) override;
    void penInformationDidChange() override;
    void classificationsDidChange(const std::vector<ClassificationChange>& changes) override;

private:
    std::shared_ptr<VoruzaDevicePenVendorPluginDelegate> delegate() const { return delegate_.lock(); }
    // A new shared pointer to this object under its plug-in interface, as the delegate's calls
    // take it. Not usable in the constructor, where no shared_ptr owns the object yet.
    std::shared_ptr<VoruzaDevicePenVendorPlugin> self();
    // Runs the handler on main: at once there, else on the main queue.
    void onMain(std::function<void(VoruzaDevicePenVendorPlugin_com_fiftythree&)> handler);
    // Runs on main after bConnected_ has changed, and decides whether the delegate hears of it.
    void handleStateChange();
    void reportConnected();
    void reportDisconnected();

    std::shared_ptr<FiftyThreePenKit> kit_;
    // Held weakly, so the plug-in does not keep its delegate alive; once that is gone, reports are
    // dropped.
    std::weak_ptr<VoruzaDevicePenVendorPluginDelegate> delegate_;
    // Main thread only.
    bool bConnected_ = false;
    // Set by pairing or a connect request and cleared by start() and disconnectPen(), but not by a
    // dropped connection. Battery and touch type reports need it.
    bool bPluginPenActivated_ = false;
    // The kit's battery class, not a percentage.
    int lastBatteryLevel_ = 0;
    bool palmRejectionMode_ = false;
};
