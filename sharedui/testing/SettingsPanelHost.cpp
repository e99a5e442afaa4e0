/*
 * Stands in for an application hosting the settings: it sets up a device and a window, opens and
 * closes the settings there, and turns requests such as "tap this row" into touches at window
 * points. The constructor changes the process-wide idiom and screen and the destructor restores
 * them, so two hosts should not overlap. Time passes only through advance, which open, close and
 * tapAlertButton call themselves; after other taps the caller advances the clock when an animation
 * must finish.
 */
#include "sharedui/testing/SettingsPanelHost.h"

#include "platform/foundation/runloop/RunLoop.h"
#include "platform/graphics/ImageIO.h"
#include "platform/ui/containers/AlertView.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/testing/ViewTree.h"
#include "sharedui/settings/OGQSettingsMenuView.h"
#include "sharedui/settings/OGQSettingsPanel.h"
#include "sharedui/base/OGQViewConstants.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace ogq::testing {

// The initializers save the old idiom, bounds and scale before the body replaces them; the
// destructor needs these values.
SettingsPanelHost::SettingsPanelHost(SettingsDevice device)
    : idiom_(ns::Device::userInterfaceIdiom()), screenBounds_(ui::Screen::mainScreen()->bounds()),
      screenScale_(ui::Screen::mainScreen()->scale())
{
    ns::Device::setUserInterfaceIdiom(device == SettingsDevice::Pad ? ns::Device::Idiom::Pad
                                                                    : ns::Device::Idiom::Phone);
    // ShortPhone takes the last branch, and so would a new enumerator until it is given its own
    // size.
    const ui::Rect screen = device == SettingsDevice::Pad     ? ui::Rect{0, 0, 1024, 768}
                            : device == SettingsDevice::Phone ? ui::Rect{0, 0, 667, 375}
                                                              : ui::Rect{0, 0, 480, 320};
    ui::Screen::mainScreen()->setBounds(screen);
    ui::Screen::mainScreen()->setScale(2);
    // Made after the idiom and screen are set, so the application frame is asked for under the
    // chosen device. The touch driver comes last because it is bound to this window.
    window = ui::Window::create(OGQViewConstants::appFrame());
    window->setBackgroundColor(ui::Color{0.55, 0.6, 0.65, 1});
    window->makeKeyAndVisible();
    touches_ = std::make_unique<::ui::testing::TouchDriver>(window);
}

SettingsPanelHost::~SettingsPanelHost()
{
    // Alerts have a window of their own, so hiding the host's window would not remove them. They
    // are dismissed without animation, since no clock runs on here to finish one.
    for (const auto& alert : ui::AlertView::visibleAlerts())
        alert->dismissWithClickedButtonIndex(0, false);
    // The isViewLoaded check keeps view() from loading a view only to remove it.
    if (controller && controller->isViewLoaded())
        controller->view()->removeFromSuperview();
    window->setHidden(true);
    ns::Device::setUserInterfaceIdiom(idiom_);
    ui::Screen::mainScreen()->setBounds(screenBounds_);
    ui::Screen::mainScreen()->setScale(screenScale_);
}

void SettingsPanelHost::open()
{
    controller = OGQSettingsViewController::initWithSettingsDelegate(delegate, data);
    window->addSubview(controller->view());
    controller->showOpenModeAnimated(true, nullptr);
    // Half a second outlasts the 0.3 s slide, so the panel is at rest before the final layout.
    advance(0.5);
    window->layoutIfNeeded();
}

void SettingsPanelHost::close()
{
    // The completion holds its own reference, so the controller lives until its view has been
    // removed, even if the member is replaced meanwhile.
    auto shown = controller;
    controller->showCloseModeAnimated(true, [shown] { shown->view()->removeFromSuperview(); });
    advance(0.5);
}

OGQSettingsPanel& SettingsPanelHost::panel() const
{
    // Throws only before the first open. Closing leaves controller set, so the closed panel can
    // still be examined.
    if (!controller)
        throw std::logic_error("the settings are not open");
    return *controller->settingsPanel();
}

std::shared_ptr<ui::CollectionViewCell> SettingsPanelHost::cell(OGQSettingsMenuView& view, long section,
                                                                long item) const
{
    const auto path = ns::IndexPath::indexPathForItem(item, section);
    auto rows = view.collectionView();
    rows->layoutIfNeeded();
    // A row outside the visible area has no cell until it is scrolled in and laid out, hence the
    // second layout and lookup. Rows already showing are left where they are, so the scroll
    // position does not change needlessly.
    if (!rows->cellForItemAtIndexPath(path)) {
        rows->scrollToItemAtIndexPath(path, ui::CollectionViewScrollPositionTop, false);
        rows->layoutIfNeeded();
    }
    return rows->cellForItemAtIndexPath(path);
}

void SettingsPanelHost::tap(const ui::View& view)
{
    window->layoutIfNeeded();
    // The touch driver works in window coordinates, so the view's bounds are converted first. The
    // middle is rounded down to whole points: a frame at x 10 and 45 wide is tapped at 32, not
    // 32.5.
    const ui::Rect frame = view.convertRectToView(view.bounds(), window.get());
    touches_->tap({std::floor(frame.minX() + frame.width() / 2), std::floor(frame.minY() + frame.height() / 2)});
}

void SettingsPanelHost::tapAt(ui::Point point)
{
    touches_->tap(point);
}

void SettingsPanelHost::tapItem(OGQSettingsMenuView& view, long section, long item)
{
    auto row = cell(view, section, item);
    if (!row)
        throw std::logic_error("no row at " + std::to_string(section) + "." + std::to_string(item));
    tap(*row);
}

void SettingsPanelHost::tapAlertButton(long index)
{
    const auto alerts = ui::AlertView::visibleAlerts();
    if (alerts.empty())
        throw std::logic_error("no alert shows");
    // The last visible alert is the one on top. It gets a driver for its own window, because
    // touches_ sends its touches to the host's window.
    auto alert = alerts.back();
    const ui::Rect frame = alert->buttonFrameAtIndex(index);
    ::ui::testing::TouchDriver(alert->alertWindow())
        .tap({frame.minX() + frame.width() / 2, frame.minY() + frame.height() / 2});
    advance(0.5);
}

void SettingsPanelHost::advance(double seconds)
{
    touches_->advance(seconds);
}

void SettingsPanelHost::writePng(const std::string& name) const
{
    // Without the environment variable no picture is taken, so tests can call this freely.
    const char* dir = std::getenv("PELLOC_TEST_PNG_DIR");
    if (!dir)
        return;
    cg::writeImageFile(::ui::testing::screenPicture(2), (std::filesystem::path(dir) / name).string(),
                       cg::ImageType::PNG);
}

} // namespace ogq::testing
