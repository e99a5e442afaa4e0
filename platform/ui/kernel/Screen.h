#pragma once

#include "platform/ui/kernel/Geometry.h"

#include <memory>
#include <optional>
#include <vector>

namespace ui {

class Window;

// Posted on the default centre with the screen as the object, when a second screen comes and when it goes.
inline constexpr char ScreenDidConnectNotification[] = "UIScreenDidConnectNotification";
inline constexpr char ScreenDidDisconnectNotification[] = "UIScreenDidDisconnectNotification";

// How a screen makes room for a display that cuts its edges off, with the platform's values.
enum class ScreenOverscanCompensation : long { Scale = 0, InsetBounds = 1, None = 2 };

// The device's screen. Its bounds and scale are settings that the host and tests set.
class Screen {
public:
    static std::shared_ptr<Screen> mainScreen();

    // The screens the platform reports: the main screen, then every second screen attached, in the order they
    // came. A device's cabled or wireless displays have no counterpart here: a screen is attached only by a host
    // that stands something of its own in for one, or by a test's double. Main thread.
    [[nodiscard]] static std::vector<std::shared_ptr<Screen>> screens();
    // Lists the screen and posts the did-connect notice; a screen listed already changes nothing.
    static void attach(const std::shared_ptr<Screen>& screen);
    // Takes the screen off the list and posts the did-disconnect notice; the windows placed on it show nowhere.
    static void detach(const std::shared_ptr<Screen>& screen);
    // The screen a window shows on: the main screen unless placed on another. What the main screen shows and the
    // touches it takes leave out the windows placed elsewhere.
    static void placeWindow(const std::shared_ptr<Window>& window, const std::shared_ptr<Screen>& screen);
    [[nodiscard]] static bool showsOnMainScreen(const Window& window);
    // The window is placed here (or nowhere else, for the main screen) and this screen is listed.
    [[nodiscard]] bool shows(const Window& window) const;

    Rect bounds() const { return bounds_; }
    // The screen fills the host's window again.
    void setBounds(const Rect& bounds)
    {
        bounds_ = bounds;
        placement_.reset();
    }
    // The host's window, and where the screen sits in it (in points): all of it, unless the interface kept an
    // orientation the window's shape does not have.
    Size hostSize() const { return placement_ ? placement_->host : bounds_.size; }
    Rect rectInHost() const { return placement_ ? placement_->rect : bounds_; }
    void setPlacementInHost(Size hostSize, const Rect& rect) { placement_ = Placement{hostSize, rect}; }
    double scale() const { return scale_; }
    void setScale(double scale) { scale_ = scale > 0 ? scale : 1; }
    ScreenOverscanCompensation overscanCompensation() const { return overscan_; }
    void setOverscanCompensation(ScreenOverscanCompensation compensation) { overscan_ = compensation; }

private:
    struct Placement {
        Size host;
        Rect rect;
    };
    Rect bounds_{0, 0, 1024, 768};
    std::optional<Placement> placement_;
    double scale_ = 2;
    ScreenOverscanCompensation overscan_ = ScreenOverscanCompensation::Scale;
};

// A host that scales the interface uniformly to its window, drawing `density` pixels to each point of the window:
// the main screen is laid out for a screen whose shorter side is `design`'s shorter side and whose longer side
// follows the window's proportions, never below `design`'s longer side; its scale is then the pixels to one of its
// points. The host's window and the part the interface fills are `Screen::hostSize` and `Screen::rectInHost`.
// Main thread.
void scaleScreenToHost(Size design, double density);
// The host has gone: the main screen is what its bounds say again.
void stopScalingScreenToHost();
[[nodiscard]] bool screenScalesToHost();
// The design's longer side over its shorter one; 1 unless the host scales the interface.
[[nodiscard]] double screenDesignProportion();
struct ScreenFit {
    Size size;        // the screen's size in its own points
    double hostScale; // the window's points to one of the screen's
};
// The screen for a part of the host's window that the interface fills: the part itself unless the host scales it.
[[nodiscard]] ScreenFit fitScreenInHost(Size part);
// The window's points to one of the main screen's: 1 unless the host scales the interface.
[[nodiscard]] double screenHostScale();
// The scale a screen change chose (the main screen's scale follows it).
void setScreenHostScale(double hostScale);

} // namespace ui
