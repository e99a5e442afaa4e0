#include "sharedui/tour/OGQTourPageViewController.h"

#include "platform/ui/controls/Label.h"
#include "sharedui/paging/OGQPagePositions.h"
#include "sharedui/tour/OGQTourPageView.h"
#include "sharedui/base/OGQViewConstants.h"

#include <algorithm>
#include <cmath>

std::shared_ptr<OGQTourPageViewController> OGQTourPageViewController::create()
{
    return make<OGQTourPageViewController>();
}

std::shared_ptr<OGQTourPageView> OGQTourPageViewController::pageView()
{
    return std::static_pointer_cast<OGQTourPageView>(view());
}

void OGQTourPageViewController::loadView()
{
    setView(OGQTourPageView::initWithFrame(OGQViewConstants::appFrame()));
}

std::string OGQTourPageViewController::headingText()
{
    return pageView()->headingText();
}

void OGQTourPageViewController::setHeadingText(std::string text)
{
    pageView()->setHeadingText(std::move(text));
}

std::string OGQTourPageViewController::descriptionText()
{
    return pageView()->descriptionText();
}

void OGQTourPageViewController::setDescriptionText(std::string text)
{
    pageView()->setDescriptionText(std::move(text));
}

void OGQTourPageViewController::updateViewForScrollPosition(double position)
{
    auto page = pageView();
    const ui::Rect b = page->bounds();
    const double middle = b.minX() + b.width() / 2;
    const double d = b.width() * position;
    const auto& heading = page->headingLabel();
    heading->setCenter({middle + d, heading->center().y});
    const auto& description = page->descriptionLabel();
    description->setCenter({middle + OGQDescriptionOffset(d), description->center().y});
    page->setHidden(std::fabs(position) >= 1);
    page->contentView()->setHidden(std::fabs(position) >= 0.5);
    scrollPosition_ = position;
}

double OGQTourPageViewController::contentFadeForScrollPosition(double position)
{
    return std::clamp(((1 - std::fabs(position)) - 0.5) / 0.3, 0.0, 1.0);
}
