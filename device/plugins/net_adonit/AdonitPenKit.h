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
class Touch;
class View;
} // namespace ui

// The kit's connection status codes that mean something to the plug-in; others pass unnoticed.
enum class AdonitConnectionStatus : int { Off = 0, Scanning = 1, Pairing = 2, Connected = 3, Disconnected = 4 };

// What the kit knows of a touch.
enum class AdonitTouchIdentification : int { NotYetIdentified = 0, Stylus = 1, NotStylus = 2 };

enum class AdonitPowerAlert { Hide, Show };
enum class AdonitButtonEdge { Down, Up };

// The kit's six notifications, posted on the kit's own thread.
class AdonitPenKitObserver {
public:
    virtual ~AdonitPenKitObserver() = default;
    virtual void connectionStatusDidChange(int status) = 0;
    virtual void batteryLevelDidChange() = 0;
    // Buttons 1 and 2.
    virtual void buttonDidChange(unsigned long button, AdonitButtonEdge edge) = 0;
};

// The kit's palm rejector tells its delegate about the touches it follows.
class AdonitPalmRejectorDelegate {
public:
    virtual ~AdonitPalmRejectorDelegate() = default;
    virtual void palmRejectorTouchBegan(const ui::Touch&) = 0;
    virtual void palmRejectorTouchMoved(const ui::Touch&) = 0;
    virtual void palmRejectorTouchEnded(const ui::Touch&) = 0;
    virtual void palmRejectorTouchCancelled(const ui::Touch&) = 0;
    virtual void palmRejectorSuggestsToDisableGestures() = 0;
    virtual void palmRejectorSuggestsToEnableGestures() = 0;
};

// What the kit's per-touch wrapper reads, in one view's coordinates.
struct AdonitTouchReading {
    ui::Point location;
    ui::Point previousLocation;
    int rawPressure = 0; // 0 to 2047
};

struct AdonitLineSmoothing {
    double amount = 0; // 0 is off
};

// The Adonit pen kit as the plug-in uses it: its one shared stylus manager, which holds one stylus at a time.
// Safe to call from several threads at once.
class AdonitPenKit {
public:
    static constexpr int kMaximumRawPressure = 2047;

    virtual ~AdonitPenKit() = default;

    virtual void enable(AdonitPowerAlert powerAlert) = 0;
    virtual void disable() = 0;
    // The kit numbers its writing styles 0 to 5.
    virtual int writingStyle() = 0;
    virtual void setWritingStyle(int style) = 0;
    virtual bool rejectMode() = 0;
    virtual void setRejectMode(bool reject) = 0;
    virtual double unconnectedPressure() = 0;
    virtual void setUnconnectedPressure(double pressure) = 0;
    // Held weakly; an empty pointer removes the delegate.
    virtual void setPalmRejectorDelegate(std::weak_ptr<AdonitPalmRejectorDelegate> delegate) = 0;
    // The completion comes on the kit's thread, once, whatever the outcome.
    virtual void startDiscovery(std::function<void()> completion) = 0;
    virtual void stopDiscovery() = 0;
    // The kit posts a disconnected status later.
    virtual void disconnectStylus() = 0;
    virtual void registerView(const std::shared_ptr<ui::View>& view) = 0;
    virtual void unregisterView(const std::shared_ptr<ui::View>& view) = 0;
    // Held weakly; an empty pointer stops the notifications.
    virtual void setObserver(std::weak_ptr<AdonitPenKitObserver> observer) = 0;

    // The connected stylus, read on demand.
    virtual int modelCode() = 0;
    virtual std::optional<std::string> serialNumber() = 0;
    virtual std::optional<std::string> hardwareVersion() = 0;
    virtual std::optional<std::string> firmwareVersion() = 0;
    virtual unsigned long batteryLevel() = 0;
    virtual int rawPressure() = 0;

    // The per-touch wrapper, made on first ask: none when the kit does not follow the touch. A null view
    // means the window.
    virtual std::optional<AdonitTouchReading> touchReading(const ui::Touch& touch, const ui::View* view,
                                                           AdonitLineSmoothing smoothing) = 0;
    // 0, 1 or 2 (AdonitTouchIdentification); a kit may answer anything.
    virtual int touchIdentification(const ui::Touch& touch) = 0;

    // The stylus's light and memory; each call may fail with an error.
    [[nodiscard]] virtual bool setLEDColor(const cg::Color& color, double transitionTime, ns::ErrorPtr* error) = 0;
    virtual cg::Color identityColor(ns::ErrorPtr* error) = 0;
    [[nodiscard]] virtual bool setIdentityColor(const cg::Color& color, ns::ErrorPtr* error) = 0;
    [[nodiscard]] virtual bool isFactoryClean(ns::ErrorPtr* error) = 0;
    [[nodiscard]] virtual bool resetToFactory(ns::ErrorPtr* error) = 0;
    virtual std::optional<ns::Data> preferenceData(ns::ErrorPtr* error) = 0;
    [[nodiscard]] virtual bool setPreferenceData(const ns::Data& data, ns::ErrorPtr* error) = 0;
    virtual std::optional<std::string> friendlyName(ns::ErrorPtr* error) = 0;
    [[nodiscard]] virtual bool setFriendlyName(const std::string& name, ns::ErrorPtr* error) = 0;
    virtual std::optional<std::string> ownerLink(ns::ErrorPtr* error) = 0;
    [[nodiscard]] virtual bool setOwnerLink(const std::string& link, ns::ErrorPtr* error) = 0;
    virtual std::optional<std::string> currentClipboardAddress(ns::ErrorPtr* error) = 0;
    [[nodiscard]] virtual bool pushClipboardAddress(const std::string& address, ns::ErrorPtr* error) = 0;
    virtual unsigned long clipboardAddressCount() = 0;
    using ClipboardAddressBlock = std::function<void(const std::optional<std::string>& address, unsigned long index,
                                                     const ns::ErrorPtr& error, bool& stop)>;
    virtual void enumerateClipboardAddresses(const ClipboardAddressBlock& block) = 0;

    // The kit of a machine without it: it enables, never finds a stylus and never calls back.
    static std::shared_ptr<AdonitPenKit> unavailable();
};
