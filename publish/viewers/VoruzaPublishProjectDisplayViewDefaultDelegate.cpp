#include "publish/viewers/VoruzaPublishProjectDisplayViewDefaultDelegate.h"

#include "platform/ui/kernel/View.h"
#include "publish/base/VoruzaPublishFunctions.h"

std::shared_ptr<VoruzaPublishProjectDisplayViewDefaultDelegate> VoruzaPublishProjectDisplayViewDefaultDelegate::create(
    const std::shared_ptr<VoruzaPublishProjectDisplayViewController>& viewer)
{
    auto made = std::make_shared<VoruzaPublishProjectDisplayViewDefaultDelegate>();
    made->viewer_ = viewer;
    return made;
}

double VoruzaPublishProjectDisplayViewDefaultDelegate::componentVerticalMargin()
{
    auto viewer = viewer_.lock();
    if (!viewer || !isPad())
        return 0;
    return isLandscape(*viewer->view()) ? kLandscapeMargin : 0;
}

std::optional<double> VoruzaPublishProjectDisplayViewDefaultDelegate::minimumComponentHeight()
{
    auto viewer = viewer_.lock();
    if (!viewer)
        return std::nullopt;
    return viewer->view()->bounds().height() - componentVerticalMargin();
}

std::shared_ptr<ui::View> VoruzaPublishProjectDisplayViewDefaultDelegate::projectTableFooterView()
{
    auto viewer = viewer_.lock();
    if (!viewer || !isLandscape(*viewer->view()))
        return nullptr;
    auto footer =
        ui::View::create({0, 0, viewer->view()->bounds().width(), kLandscapeFooterHeight + componentVerticalMargin()});
    footer->setBackgroundColor(ui::Color{0, 0, 0, 0});
    return footer;
}
