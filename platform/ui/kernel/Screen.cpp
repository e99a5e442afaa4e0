/*
 * Keeps the list of screens, which window shows on which, and how the main screen is scaled to its
 * host. A window has a placement only while it is assigned to a second screen; having none means
 * the main screen. Scaling is an optional setting: while it is absent, sizes pass through
 * unchanged and the scale is 1. All of this is shared, unlocked state for the main thread.
 */
#include "platform/ui/kernel/Screen.h"

#include "platform/foundation/objects/NotificationCenter.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace ui {

namespace {

struct WindowPlacement {
    // Both ends are weak, so a placement keeps neither alive. If the screen dies first, the entry
    // stays and the window still does not count as on the main screen.
    std::weak_ptr<Window> window;
    std::weak_ptr<Screen> screen;
};

// Main thread only, as every caller is.
struct SecondScreens {
    std::vector<std::shared_ptr<Screen>> attached;
    std::vector<WindowPlacement> placements;
};

SecondScreens& secondScreens()
{
    static SecondScreens s;
    return s;
}

// The placement of a window, if it was placed off the main screen.
const WindowPlacement* placementOf(const Window& window)
{
    auto& placements = secondScreens().placements;
    // Entries of dead windows are swept out on each lookup. The pointer returned leads into the
    // vector, so it holds only until the next lookup or placement.
    std::erase_if(placements, [](const WindowPlacement& p) { return p.window.expired(); });
    for (const auto& p : placements)
        if (p.window.lock().get() == &window)
            return &p;
    return nullptr;
}

} // namespace

std::shared_ptr<Screen> Screen::mainScreen()
{
    static auto screen = std::make_shared<Screen>();
    return screen;
}

std::vector<std::shared_ptr<Screen>> Screen::screens()
{
    std::vector<std::shared_ptr<Screen>> out{mainScreen()};
    const auto& attached = secondScreens().attached;
    out.insert(out.end(), attached.begin(), attached.end());
    return out;
}

void Screen::attach(const std::shared_ptr<Screen>& screen)
{
    auto& attached = secondScreens().attached;
    // Null, the main screen and a screen already listed are ignored, without a notice.
    if (!screen || screen == mainScreen() || std::find(attached.begin(), attached.end(), screen) != attached.end())
        return;
    attached.push_back(screen);
    ns::NotificationCenter::defaultCenter().postNotificationName(ScreenDidConnectNotification, screen.get());
}

void Screen::detach(const std::shared_ptr<Screen>& screen)
{
    auto& attached = secondScreens().attached;
    // The placements stay, so windows placed on this screen do not jump to the main one and show
    // again if it is attached anew.
    if (std::erase(attached, screen) > 0)
        ns::NotificationCenter::defaultCenter().postNotificationName(ScreenDidDisconnectNotification, screen.get());
}

void Screen::placeWindow(const std::shared_ptr<Window>& window, const std::shared_ptr<Screen>& screen)
{
    if (!window)
        return;
    auto& placements = secondScreens().placements;
    // The old entry goes first, which keeps one entry for each window. For the main screen or
    // null, that removal is the whole job.
    std::erase_if(placements, [&](const WindowPlacement& p) {
        auto w = p.window.lock();
        return !w || w == window;
    });
    if (screen && screen != mainScreen())
        placements.push_back({window, screen});
}

bool Screen::showsOnMainScreen(const Window& window)
{
    return placementOf(window) == nullptr;
}

namespace {
struct ScreenHostScaling {
    Size design;
    double density = 1;
    double hostScale = 1;
};
// Main thread only, as every caller is.
std::optional<ScreenHostScaling>& screenHostScaling()
{
    static std::optional<ScreenHostScaling> scaling;
    return scaling;
}
} // namespace

void scaleScreenToHost(Size design, double density)
{
    if (!(design.width > 0) || !(design.height > 0) || !std::isfinite(design.width) || !std::isfinite(design.height))
        return;
    // An unusable density counts as 1. The main screen's own scale changes only when
    // setScreenHostScale() is called.
    screenHostScaling() = ScreenHostScaling{design, density > 0 && std::isfinite(density) ? density : 1, 1};
}

void stopScalingScreenToHost()
{
    screenHostScaling().reset();
}

bool screenScalesToHost()
{
    return screenHostScaling().has_value();
}

double screenDesignProportion()
{
    const auto& s = screenHostScaling();
    return s ? std::max(s->design.width, s->design.height) / std::min(s->design.width, s->design.height) : 1;
}

ScreenFit fitScreenInHost(Size part)
{
    const auto& s = screenHostScaling();
    if (!s || !(part.width > 0) || !(part.height > 0))
        return {part, 1};
    // With a design of 1024 by 768, a part of 1600 by 900 gets min(1.5625, 1.171875) and a screen
    // of 1365 by 768. A square of 800 gets min(0.78125, 1.04) and a screen of 1024 by 1024.
    const double longer = std::max(s->design.width, s->design.height);
    const double shorter = std::min(s->design.width, s->design.height);
    // The shorter side sets the scale unless the window is squarer than the design: then the longer one does.
    const double scale = part.width >= part.height ? std::min(part.width / longer, part.height / shorter)
                                                   : std::min(part.width / shorter, part.height / longer);
    // Whole points, so that layouts fall on whole points as on a device.
    return {{std::round(part.width / scale), std::round(part.height / scale)}, scale};
}

double screenHostScale()
{
    const auto& s = screenHostScaling();
    return s ? s->hostScale : 1;
}

void setScreenHostScale(double hostScale)
{
    auto& s = screenHostScaling();
    if (!s)
        return;
    s->hostScale = hostScale > 0 && std::isfinite(hostScale) ? hostScale : 1;
    // Pixels to a window point times window points to a screen point: a density of 2 and a host
    // scale of 1.5 give 3.
    Screen::mainScreen()->setScale(s->density * s->hostScale);
}

bool Screen::shows(const Window& window) const
{
    const WindowPlacement* placed = placementOf(window);
    if (!placed)
        return this == mainScreen().get();
    // A screen taken off the list shows nothing, even while something still holds it.
    const auto& attached = secondScreens().attached;
    // An expired screen locks to null and so never matches.
    return placed->screen.lock().get() == this &&
           std::any_of(attached.begin(), attached.end(), [&](const auto& s) { return s.get() == this; });
}

} // namespace ui
