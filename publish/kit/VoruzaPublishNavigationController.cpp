#include "publish/kit/VoruzaPublishNavigationController.h"

#include "publish/kit/GXNavigationBar.h"

std::shared_ptr<VoruzaPublishNavigationBar> VoruzaPublishNavigationBar::create(const ui::Rect& frame)
{
    auto bar = make<VoruzaPublishNavigationBar>();
    bar->setOpaque(false);
    bar->setFrame(frame.size.height > 0 ? frame : ui::Rect{frame.origin.x, frame.origin.y, frame.size.width, kHeight});
    bar->setUp();
    bar->setTranslucent(false);
    return bar;
}

std::shared_ptr<VoruzaPublishNavigationController>
VoruzaPublishNavigationController::createWithRootViewController(const std::shared_ptr<ui::ViewController>& root)
{
    return makeKitNavigation<VoruzaPublishNavigationController>(root);
}

std::shared_ptr<ui::NavigationBar> VoruzaPublishNavigationController::makeNavigationBar(const ui::Rect& frame)
{
    return VoruzaPublishNavigationBar::create(frame);
}
