#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {
class Event;
class Touch;
} // namespace ui

// The kit's classifications, in its own order.
enum class FiftyThreeTouchClassification : int {
    UnknownDisconnected = 0,
    Unknown = 1,
    Finger = 2,
    Palm = 3,
    Pen = 4,
    Eraser = 5,
};

// What the kit tells the plug-in, on the kit's own thread.
class FiftyThreePenKitDelegate {
public:
    struct ClassificationChange {
        const ui::Touch* touch = nullptr;
        int oldClassification = 0;
        int newClassification = 0;
    };
    virtual ~FiftyThreePenKitDelegate() = default;
    virtual void penManagerStateDidChange(int state) = 0;
    virtual void penInformationDidChange() = 0;
    virtual void classificationsDidChange(const std::vector<ClassificationChange>& changes) = 0;
};

// The FiftyThree pen kit as the plug-in uses it: its shared pen manager and touch classifier in one port.
// Safe to call from any thread.
class FiftyThreePenKit {
public:
    virtual ~FiftyThreePenKit() = default;

    virtual std::string versionText() = 0;
    virtual void setLogLevel(int level) = 0;
    // The plug-in is the delegate of the kit's pen manager and of its classifier; held weakly.
    virtual void setDelegate(std::weak_ptr<FiftyThreePenKitDelegate> delegate) = 0;
    virtual void setKeepsPairingOnLongPress(bool keep) = 0;
    virtual int state() = 0;
    virtual bool isConnectedState(int state) = 0;
    virtual bool isPairingSpotPressed() = 0;
    virtual void setPairingSpotPressed(bool pressed) = 0;
    virtual void disconnectOrBecomeSingle() = 0;
    virtual void dispatchEvent(ui::Event& event) = 0;
    // None for a touch the classifier does not know.
    virtual std::optional<int> classification(const ui::Touch& touch) = 0;
    virtual bool offersSmoothedRadius() = 0;
    virtual std::optional<double> smoothedRadius(const ui::Touch& touch) = 0;
    virtual int batteryClass() = 0;

    // The kit of a machine without it: it starts, holds no pen and never calls back.
    static std::shared_ptr<FiftyThreePenKit> unavailable();
};
