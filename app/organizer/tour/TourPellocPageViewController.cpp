#include "app/organizer/tour/TourPellocPageViewController.h"

#include "app/model/ViewConstants.h"
#include "app/organizer/tour/TourPellocPageView.h"

#include <cmath>

std::shared_ptr<TourPellocPageViewController>
TourPellocPageViewController::pellocPageControllerWithHeadingText(std::string heading, std::string description)
{
    auto controller = make<TourPellocPageViewController>();
    controller->setHeadingText(std::move(heading));
    controller->setDescriptionText(std::move(description));
    return controller;
}

std::shared_ptr<TourPellocPageView> TourPellocPageViewController::pellocPageView()
{
    return std::static_pointer_cast<TourPellocPageView>(view());
}

void TourPellocPageViewController::loadView()
{
    auto page = TourPellocPageView::initWithFrame(ViewConstants::appFrame());
    // Touches on the drawing draw; they do not page the tour.
    page->setCanScrollOnContentView(false);
    setView(page);
}

void TourPellocPageViewController::viewWillAppear(bool animated)
{
    OGQTourPageViewController::viewWillAppear(animated);
    appeared_ = true;
    loadDrawingViewWhenInReach();
}

void TourPellocPageViewController::viewDidDisappear(bool animated)
{
    OGQTourPageViewController::viewDidDisappear(animated);
    appeared_ = false;
    pellocPageView()->unloadDrawingView();
}

void TourPellocPageViewController::loadDrawingViewWhenInReach()
{
    // The tour's pages all appear with it, most of them off screen: the drawing, its GL canvas the largest part of
    // the tour's memory, is made once this page starts to come on screen, and then kept while the tour shows.
    if (appeared_ && std::fabs(scrollPosition()) < 1)
        pellocPageView()->loadDrawingView();
}

void TourPellocPageViewController::updateViewForScrollPosition(double position)
{
    OGQTourPageViewController::updateViewForScrollPosition(position);
    loadDrawingViewWhenInReach();
    auto page = pellocPageView();
    page->contentView()->setUserInteractionEnabled(position == 0);
    page->updateViewForScrollPosition(position);
}
