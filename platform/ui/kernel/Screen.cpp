#include "platform/ui/kernel/Screen.h"

namespace ui {

std::shared_ptr<Screen> Screen::mainScreen()
{
    static auto screen = std::make_shared<Screen>();
    return screen;
}

} // namespace ui
