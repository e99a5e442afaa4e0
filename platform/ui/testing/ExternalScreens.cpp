/*
 * Creates and attaches extra screens, keeping a list of them so that the destructor can detach
 * those still there.
 */
#include "platform/ui/testing/ExternalScreens.h"

#include "platform/ui/kernel/Application.h"
#include "platform/ui/kernel/Screen.h"

#include <algorithm>

namespace ui::testing {

ExternalScreens::~ExternalScreens()
{
    for (const auto& screen : attached_)
        ui::Screen::detach(screen);
}

std::shared_ptr<Screen> ExternalScreens::attach(const Rect& bounds, double scale)
{
    auto screen = std::make_shared<Screen>();
    // Bounds and scale are set before attaching, so whoever hears of the new screen finds its
    // final size.
    screen->setBounds(bounds);
    screen->setScale(scale);
    attached_.push_back(screen);
    ui::Screen::attach(screen);
    return screen;
}

void ExternalScreens::detach(const std::shared_ptr<Screen>& screen)
{
    // Taken off the list so that the destructor does not detach it again.
    std::erase(attached_, screen);
    ui::Screen::detach(screen);
}

cg::Image ExternalScreens::picture(const std::shared_ptr<Screen>& screen) const
{
    return ui::Application::sharedApplication()->compositeVisibleWindowsOnScreen(*screen, screen->scale());
}

} // namespace ui::testing
