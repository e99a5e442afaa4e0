#pragma once

#include "platform/foundation/text/Data.h"
#include "platform/foundation/objects/Error.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/ui/kernel/Geometry.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace ui {
class Event;
class Touch;
class View;
} // namespace ui

// A touch's type as the connected pen's plug-in reports it.
enum VoruzaDevicePenTouchType : unsigned long {
    VoruzaDevicePenTouchTypeError = 0,
    VoruzaDevicePenTouchTypeUnknown = 1,
    VoruzaDevicePenTouchTypeFinger = 2,
    VoruzaDevicePenTouchTypePalm = 3,
    VoruzaDevicePenTouchTypePen = 4,
    VoruzaDevicePenTouchTypeEraser = 5,
};

class VoruzaDevicePenVendorPlugin;

// How a plug-in reports to the pen manager. The first argument is always the reporting plug-in. Any report
// may come from any thread: the manager moves it to the main thread before it acts.
class VoruzaDevicePenVendorPluginDelegate {
public:
    using Plugin = std::shared_ptr<VoruzaDevicePenVendorPlugin>;
    virtual ~VoruzaDevicePenVendorPluginDelegate() = default;

    virtual void penPluginStarted(const Plugin&) = 0;
    virtual void penPluginStopped(const Plugin&) = 0;
    // Pressure above 0 asks for a connection at once, below 0 to be a candidate, 0 to be ignored once the
    // start-up window has closed.
    virtual void penPluginDidDiscoverPen(const Plugin&, const std::string& withVendorModelID,
                                         const std::string& withSerialNumber, double withPressure) = 0;
    virtual void penPluginPenDidConnect(const Plugin&) = 0;
    virtual void penPluginPenDidDisconnect(const Plugin&) = 0;
    virtual void penDidChangeBattery(const Plugin&, unsigned long withLevel) = 0;
    virtual void penDidChangePressure(const Plugin&, double withPressure) = 0;
    virtual void penDidChangeTouchType(const Plugin&, const ui::Touch* forTouch, unsigned long withOldTouchType,
                                       unsigned long withNewTouchType) = 0;
    virtual void penButtonDown(const Plugin&, unsigned long withButtonID, double withTimestamp) = 0;
    virtual void penButtonUp(const Plugin&, unsigned long withButtonID, double withTimestamp) = 0;
};

// The contract between the pen manager and one pen maker's kit. The manager and the touch queries call it
// on the main thread. Texts, colours and memory blocks a pen lacks are none, the clear colour or 0; the
// operations taking an error place store an error there on failure when one is given.
class VoruzaDevicePenVendorPlugin {
public:
    virtual ~VoruzaDevicePenVendorPlugin() = default;

    // Life cycle and events.
    virtual void setDelegate(std::weak_ptr<VoruzaDevicePenVendorPluginDelegate> delegate) = 0;
    virtual void start() = 0;
    virtual void stop() = 0;
    virtual void startDiscovery() = 0;
    // Harmless while no discovery runs.
    virtual void stopDiscovery() = 0;
    virtual void connectToPenWithVendorModelID(const std::string& vendorModelID,
                                               const std::string& withSerialNumber) = 0;
    virtual void disconnectPen() = 0;
    virtual void registerView(const std::shared_ptr<ui::View>& view) = 0;
    virtual void unregisterView(const std::shared_ptr<ui::View>& view) = 0;
    virtual void preSendEvent(ui::Event& event) = 0;
    virtual void postSendEvent(ui::Event& event) = 0;
    virtual void clearAllTouches() = 0;
    // Whether touch events must reach the plug-in while it is not the current one, to pair a pen.
    virtual bool pluginRequiresSentEventsForConnection() = 0;

    // Touch queries: true only when the out-value was set.
    virtual bool touchTypeForTouch(const ui::Touch& touch, unsigned long& touchTypeToSet) = 0;
    virtual bool pressureForTouch(const ui::Touch& touch, double& pressureToSet) = 0;
    virtual bool radiusForTouch(const ui::Touch& touch, double& radiusToSet) = 0;
    virtual bool locationInView(const ui::View* view, const ui::Touch& forTouch, ui::Point& locationToSet) = 0;
    virtual bool previousLocationInView(const ui::View* view, const ui::Touch& forTouch,
                                        ui::Point& previousLocationToSet) = 0;
    virtual double unconnectedPressure() = 0;
    virtual void setUnconnectedPressure(double pressure) = 0;

    // The connected pen.
    virtual std::optional<std::string> vendorName() = 0;
    virtual std::optional<std::string> vendorModelID() = 0;
    virtual std::optional<std::string> vendorModelName() = 0;
    virtual std::optional<std::string> vendorModelShortName() = 0;
    virtual bool isPenPressureDynamic() = 0;
    virtual std::optional<std::string> hardwareVersion() = 0;
    virtual std::optional<std::string> firmwareVersion() = 0;
    virtual std::optional<std::string> serialNumber() = 0;
    virtual unsigned long batteryLevel() = 0;
    virtual double pressure() = 0;
    virtual unsigned long writingStyle() = 0;
    virtual unsigned long supportedWritingStyles() = 0;
    virtual bool isPalmRejectionEnabled() = 0;
    virtual unsigned long numberOfButtons() = 0;
    // Styles the plug-in does not know are ignored.
    virtual void setWritingStyle(unsigned long style) = 0;
    virtual void setPalmRejectionEnabled(bool enabled) = 0;

    // The light and the pen's memory.
    virtual bool doesPenHaveMultiColorLED() = 0;
    // Black switches the light off.
    [[nodiscard]] virtual bool illuminatePenLEDWithColor(const cg::Color& color, double andTransitionTime,
                                                         ns::ErrorPtr* error) = 0;
    virtual cg::Color readIdentityColorFromPen(ns::ErrorPtr* error) = 0;
    [[nodiscard]] virtual bool writeIdentityColorToPen(const cg::Color& color, ns::ErrorPtr* error) = 0;
    [[nodiscard]] virtual bool isPenSetToFactoryDefaults(ns::ErrorPtr* error) = 0;
    [[nodiscard]] virtual bool resetPenToFactoryDefaults(ns::ErrorPtr* error) = 0;
    virtual std::optional<ns::Data> readPreferenceDataFromPen(ns::ErrorPtr* error) = 0;
    [[nodiscard]] virtual bool writePreferenceDataToPen(const ns::Data& data, ns::ErrorPtr* error) = 0;
    virtual bool doesPenHaveFriendlyName() = 0;
    virtual std::optional<std::string> readFriendlyNameFromPen(ns::ErrorPtr* error) = 0;
    [[nodiscard]] virtual bool writeFriendlyNameToPen(const std::string& name, ns::ErrorPtr* error) = 0;
    virtual bool isPenCirraneCompatible() = 0;
    virtual std::optional<std::string> readOwnerLinkFromPen(ns::ErrorPtr* error) = 0;
    // The empty text clears it.
    [[nodiscard]] virtual bool writeOwnerLinkToPen(const std::string& link, ns::ErrorPtr* error) = 0;
    virtual std::optional<std::string> readTopClipboardURLStringFromPen(ns::ErrorPtr* error) = 0;
    [[nodiscard]] virtual bool pushTopClipboardURLStringToPen(const std::string& url, ns::ErrorPtr* error) = 0;
    virtual unsigned long getNumClipboardURLStringsFromPen() = 0;
    // Each kept address in index order (0 the newest); setting `stop` ends the walk.
    using ClipboardURLBlock = std::function<void(const std::optional<std::string>& url, unsigned long index,
                                                 const ns::ErrorPtr& error, bool& stop)>;
    virtual void enumerateClipboardURLStringsFromPenWithBlock(const ClipboardURLBlock& block) = 0;
};

// One pen a plug-in found, waiting for the manager's decision.
class VoruzaDevicePenVendorDiscoveredPen {
public:
    VoruzaDevicePenVendorDiscoveredPen(std::shared_ptr<VoruzaDevicePenVendorPlugin> plugin, std::string vendorModelID,
                                       std::string serialNumber, double pressure, std::string penUniqueID)
        : plugin(std::move(plugin)), vendorModelID(std::move(vendorModelID)), serialNumber(std::move(serialNumber)),
          pressure(pressure), penUniqueID(std::move(penUniqueID))
    {
    }

    std::shared_ptr<VoruzaDevicePenVendorPlugin> plugin;
    std::string vendorModelID;
    std::string serialNumber;
    double pressure = 0;
    std::string penUniqueID;
};
