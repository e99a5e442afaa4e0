#include "platform/ui/containers/StatusBar.h"

#include "platform/ui/kernel/Screen.h"

namespace ui {

namespace {

bool& hiddenFlag()
{
    static bool hidden = false; // shown, as the platform starts; main thread only
    return hidden;
}

} // namespace

bool StatusBar::isHidden()
{
    return hiddenFlag();
}

void StatusBar::setHidden(bool hidden, StatusBarAnimation)
{
    hiddenFlag() = hidden;
}

Rect StatusBar::frame()
{
    return {0, 0, Screen::mainScreen()->bounds().width(), 0};
}

} // namespace ui
