#include "color/ui/VoruzaColorMyThemesViewController.h"

#include "color/ui/VoruzaColorConstants.h"
#include "platform/ui/Screen.h"

std::shared_ptr<VoruzaColorMyThemesViewController> VoruzaColorMyThemesViewController::create()
{
    return make<VoruzaColorMyThemesViewController>();
}

// An empty page of the panel's off-white until the list is built.
void VoruzaColorMyThemesViewController::loadView()
{
    auto view = ui::View::create(ui::Screen::mainScreen()->bounds());
    view->setBackgroundColor(VoruzaColorConstants::sharedConstants()->uxColors()->offWhite);
    view->setAccessibilityLabel(std::string("myThemesView"));
    setView(view);
}
