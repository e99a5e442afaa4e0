#include "color/ui/VoruzaColorExploreViewController.h"

#include "color/ui/VoruzaColorConstants.h"
#include "platform/ui/Screen.h"

std::shared_ptr<VoruzaColorExploreViewController> VoruzaColorExploreViewController::create()
{
    return make<VoruzaColorExploreViewController>();
}

// An empty page of the panel's off-white until the list is built.
void VoruzaColorExploreViewController::loadView()
{
    auto view = ui::View::create(ui::Screen::mainScreen()->bounds());
    view->setBackgroundColor(VoruzaColorConstants::sharedConstants()->uxColors()->offWhite);
    view->setAccessibilityLabel(std::string("exploreThemesView"));
    setView(view);
}
