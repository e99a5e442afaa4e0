/*
 * Declares a scripted pen plug-in and the scope that offers it to the pen manager through the
 * factory. A test creates the plug-in, sets its public fields as the answers it should give, and
 * wraps it in a ScopedPenPluginEntry before the manager is made. After that the test calls the
 * report methods to act as the pen, and reads calls(), lightLog() or storedOwnerLink() to see what
 * the manager did. The public fields are plain data that the simple getters read without the
 * mutex, so set them before other threads use the plug-in.
 */
#pragma once

#include "device/pen/VoruzaDevicePenVendorPlugin.h"
#include "platform/foundation/runloop/Clock.h"
#include "platform/foundation/objects/Object.h"

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace device_testing {

// A vendor plug-in the test drives: it logs what the manager calls, answers what the test sets, and
// reports (from any thread) what the test tells it to.
class ScriptedPenPlugin : public ns::Object, public VoruzaDevicePenVendorPlugin {
public:
    // The object must be owned by a shared_ptr, because the reports pass self(), which relies on
    // shared_from_this().
    static std::shared_ptr<ScriptedPenPlugin> create() { return std::make_shared<ScriptedPenPlugin>(); }

    // Reports, as a kit would send them; the manager moves those from other threads to main.
    void reportDiscovery(double pressure);
    void reportConnected();
    void reportDisconnected();
    // Sends the level without storing it: after reportBattery(50), batteryLevel() still answers
    // the battery field. Set both when the manager may also ask.
    void reportBattery(unsigned long level);
    // The value goes only to the delegate; pressure() keeps answering 0.
    void reportPressure(double pressure);
    void reportTouchType(const ui::Touch* touch, unsigned long oldType, unsigned long newType);
    void reportButtonDown(unsigned long button, double timestamp);
    void reportButtonUp(unsigned long button, double timestamp);

    // The operations the manager called, in order ("startDiscovery", "connectToPen VoruzaNibbet 42", …).
    std::vector<std::string> calls() const;
    // Compares the whole text, arguments included: after setWritingStyle(4),
    // count("setWritingStyle 4") is 1 and count("setWritingStyle") is 0.
    int count(const std::string& call) const;
    // Empties the call log only; the scripted state, the clipboard and the light log stay.
    void clearCalls();

    // Scripted answers.
    std::string modelID = "VoruzaNibbet";
    // Sent with a discovery report and answered by serialNumber(). Give each plug-in its own value
    // when a test has to tell pens apart.
    std::string serial = "42";
    std::string modelName = "Nibbet";
    std::string shortName = "Nibbet";
    bool requiresEvents = false;
    // connectToPen reports the connection at once.
    bool connectsWhenAsked = true;
    unsigned long battery = 0;
    unsigned long buttons = 2;
    // Overwritten by setWritingStyle(), which accepts any value without a look at supportedStyles.
    unsigned long style = 0;
    unsigned long supportedStyles = 0;
    bool multiColorLED = false;
    // The light refuses every colour.
    bool lightFails = false;
    bool cirraneCompatible = false;
    // Answered as the pen's factory-defaults state.
    bool factoryFresh = false;
    // Its presence alone decides doesPenHaveFriendlyName(), so an empty string still counts as a
    // name.
    std::optional<std::string> friendlyName;
    // Written under the mutex by writeOwnerLinkToPen(). Once other threads may write, read it
    // through storedOwnerLink().
    std::optional<std::string> ownerLink;
    // Stays as the test set it, since writePreferenceDataToPen() refuses every block.
    std::optional<ns::Data> preferenceData;
    // Both the scripted answer of unconnectedPressure() and the place where
    // setUnconnectedPressure() stores, so a test can read back what was set.
    double idlePressure = 0;
    // The keys are bare addresses that do not keep a touch alive, so an entry means something only
    // while its touch exists.
    std::map<const ui::Touch*, unsigned long> touchTypes;

    void setDelegate(std::weak_ptr<VoruzaDevicePenVendorPluginDelegate> delegate) override;
    void start() override;
    void stop() override;
    // Only logged: no pen turns up until the test calls reportDiscovery().
    void startDiscovery() override { record("startDiscovery"); }
    void stopDiscovery() override { record("stopDiscovery"); }
    void connectToPenWithVendorModelID(const std::string& vendorModelID, const std::string& serialNumber) override;
    void disconnectPen() override;
    void registerView(const std::shared_ptr<ui::View>&) override { record("registerView"); }
    void unregisterView(const std::shared_ptr<ui::View>&) override { record("unregisterView"); }
    // The log holds the name alone, so a test can count events but not tell which event was
    // passed. The event itself is not changed.
    void preSendEvent(ui::Event&) override { record("preSendEvent"); }
    void postSendEvent(ui::Event&) override { record("postSendEvent"); }
    void clearAllTouches() override { record("clearAllTouches"); }
    bool pluginRequiresSentEventsForConnection() override { return requiresEvents; }

    bool touchTypeForTouch(const ui::Touch& touch, unsigned long& touchTypeToSet) override;
    // False means the plug-in has no answer, and the output argument is left untouched. The radius
    // and location queries below do the same.
    bool pressureForTouch(const ui::Touch&, double&) override { return false; }
    bool radiusForTouch(const ui::Touch&, double&) override { return false; }
    bool locationInView(const ui::View*, const ui::Touch&, ui::Point&) override { return false; }
    bool previousLocationInView(const ui::View*, const ui::Touch&, ui::Point&) override { return false; }
    double unconnectedPressure() override { return idlePressure; }
    void setUnconnectedPressure(double pressure) override { idlePressure = pressure; }

    std::optional<std::string> vendorName() override { return std::string("Scripted"); }
    std::optional<std::string> vendorModelID() override { return modelID; }
    std::optional<std::string> vendorModelName() override { return modelName; }
    std::optional<std::string> vendorModelShortName() override { return shortName; }
    bool isPenPressureDynamic() override { return true; }
    std::optional<std::string> hardwareVersion() override { return std::nullopt; }
    std::optional<std::string> firmwareVersion() override { return std::nullopt; }
    std::optional<std::string> serialNumber() override { return serial; }
    unsigned long batteryLevel() override { return battery; }
    double pressure() override { return 0; }
    unsigned long writingStyle() override { return style; }
    unsigned long supportedWritingStyles() override { return supportedStyles; }
    bool isPalmRejectionEnabled() override { return palmRejection; }
    unsigned long numberOfButtons() override { return buttons; }
    void setWritingStyle(unsigned long value) override;
    void setPalmRejectionEnabled(bool enabled) override;

    bool doesPenHaveMultiColorLED() override { return multiColorLED; }
    [[nodiscard]] bool illuminatePenLEDWithColor(const cg::Color& color, double transition, ns::ErrorPtr*) override;
    cg::Color readIdentityColorFromPen(ns::ErrorPtr*) override { return identityColor; }
    // Refused even when memoryWritable is true: that switch opens only the owner link and the
    // clipboard. The reset, preference and friendly-name writes are refused in the same way.
    [[nodiscard]] bool writeIdentityColorToPen(const cg::Color&, ns::ErrorPtr*) override { return false; }
    [[nodiscard]] bool isPenSetToFactoryDefaults(ns::ErrorPtr*) override { return factoryFresh; }
    [[nodiscard]] bool resetPenToFactoryDefaults(ns::ErrorPtr*) override { return false; }
    std::optional<ns::Data> readPreferenceDataFromPen(ns::ErrorPtr*) override { return preferenceData; }
    [[nodiscard]] bool writePreferenceDataToPen(const ns::Data&, ns::ErrorPtr*) override { return false; }
    bool doesPenHaveFriendlyName() override { return friendlyName.has_value(); }
    std::optional<std::string> readFriendlyNameFromPen(ns::ErrorPtr*) override { return friendlyName; }
    [[nodiscard]] bool writeFriendlyNameToPen(const std::string&, ns::ErrorPtr*) override { return false; }
    bool isPenCirraneCompatible() override { return cirraneCompatible; }
    std::optional<std::string> readOwnerLinkFromPen(ns::ErrorPtr*) override;
    [[nodiscard]] bool writeOwnerLinkToPen(const std::string& link, ns::ErrorPtr*) override;
    std::optional<std::string> readTopClipboardURLStringFromPen(ns::ErrorPtr*) override;
    [[nodiscard]] bool pushTopClipboardURLStringToPen(const std::string& link, ns::ErrorPtr*) override;
    unsigned long getNumClipboardURLStringsFromPen() override;
    void enumerateClipboardURLStringsFromPenWithBlock(const ClipboardURLBlock& block) override;

    bool palmRejection = false;
    cg::Color identityColor{0, 0, 0, 0};
    // The accepted colours in order, without times. It is appended to under the mutex but has no
    // locked getter, so use lightLog() while another thread may be lighting the pen.
    std::vector<cg::Color> lights;

    // The pen's memory: without `memoryWritable` it refuses every write, as a pen with no memory does.
    bool memoryWritable = false;
    void setClipboardLinks(std::vector<std::string> newestFirst);
    std::vector<std::string> clipboardLinks() const;
    std::optional<std::string> storedOwnerLink() const;

    // Every colour the light was given, with its transition and the clock's time (from any thread).
    struct LightStep {
        cg::Color color;
        double transition = 0;
        ns::Clock::TimePoint at;
    };
    std::vector<LightStep> lightLog() const;

private:
    // Null when no delegate was set or when it has since been destroyed, so callers test the
    // result before each use.
    std::shared_ptr<VoruzaDevicePenVendorPluginDelegate> delegate() const;
    std::shared_ptr<VoruzaDevicePenVendorPlugin> self();
    // Takes mutex_ itself, so it must not be called with the mutex held.
    void record(std::string call);

    mutable std::mutex mutex_; // guards delegate_, calls_ and the memory and light log below: reports and
                               // the clipboard's light steps come from other threads
    std::vector<std::string> clipboardLinks_;
    std::vector<LightStep> lightLog_;
    // Weak, so that the plug-in does not keep its delegate alive.
    std::weak_ptr<VoruzaDevicePenVendorPluginDelegate> delegate_;
    std::vector<std::string> calls_;
};

// A factory entry for the length of a test.
class ScopedPenPluginEntry {
public:
    ScopedPenPluginEntry(std::string name, std::shared_ptr<ns::Object> made);
    ~ScopedPenPluginEntry();
    // A copy would remove the entry when it was destroyed, while the first scope was still meant
    // to keep it registered.
    ScopedPenPluginEntry(const ScopedPenPluginEntry&) = delete;
    ScopedPenPluginEntry& operator=(const ScopedPenPluginEntry&) = delete;

private:
    std::string name_;
};

} // namespace device_testing
