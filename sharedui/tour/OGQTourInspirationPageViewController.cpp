#include "sharedui/tour/OGQTourInspirationPageViewController.h"

#include "sharedui/tour/OGQTourInspirationPageView.h"
#include "sharedui/tour/OGQTourPageView.h"
#include "sharedui/base/OGQUIUtilities.h"
#include "sharedui/base/OGQViewConstants.h"

std::shared_ptr<OGQTourInspirationPageViewController>
OGQTourInspirationPageViewController::inspirationPageControllerWithHeadingText(std::string heading,
                                                                               std::string description,
                                                                               std::string iPadImageName,
                                                                               std::string iPhoneImageName)
{
    auto page = initWithIPadImageNamed(std::move(iPadImageName), std::move(iPhoneImageName));
    page->setHeadingText(std::move(heading));
    page->setDescriptionText(std::move(description));
    return page;
}

std::shared_ptr<OGQTourInspirationPageViewController>
OGQTourInspirationPageViewController::initWithIPadImageNamed(std::string iPadImageName, std::string iPhoneImageName)
{
    auto page = make<OGQTourInspirationPageViewController>();
    page->iPadImageName_ = std::move(iPadImageName);
    page->iPhoneImageName_ = std::move(iPhoneImageName);
    return page;
}

ui::Size OGQTourInspirationPageViewController::contentSize()
{
    if (OGQUIDeviceCurrentDeviceIsPad())
        return {1024, 444};
    return {OGQViewConstants::appFrame().width(), 200};
}

void OGQTourInspirationPageViewController::loadView()
{
    OGQTourPageViewController::loadView();
    const ui::Size size = contentSize();
    inspirationView_ =
        OGQTourInspirationPageView::initWithFrame({0, 0, size.width, size.height}, iPadImageName_, iPhoneImageName_);
    pageView()->contentView()->addSubview(inspirationView_);
}

void OGQTourInspirationPageViewController::viewDidAppear(bool animated)
{
    OGQTourPageViewController::viewDidAppear(animated);
    inspirationView_->startScrollingAnimation();
}

void OGQTourInspirationPageViewController::viewDidDisappear(bool animated)
{
    OGQTourPageViewController::viewDidDisappear(animated);
    inspirationView_->stopScrollingAnimation();
}

void OGQTourInspirationPageViewController::updateViewForScrollPosition(double p)
{
    OGQTourPageViewController::updateViewForScrollPosition(p);
    const auto& content = pageView()->contentView();
    content->setAlpha(contentFadeForScrollPosition(p));
    const ui::Rect frame = content->frame();
    // The right edge stays; the left follows the scrolling.
    inspirationView_->setFrame({frame.width() * p, 0, frame.width() - frame.width() * p, frame.height()});
}
