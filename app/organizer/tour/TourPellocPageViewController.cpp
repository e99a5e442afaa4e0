#include "app/organizer/tour/TourPellocPageViewController.h"

#include "app/model/ViewConstants.h"
#include "app/organizer/tour/TourPellocPageView.h"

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
    pellocPageView()->loadDrawingView();
}

void TourPellocPageViewController::viewDidDisappear(bool animated)
{
    OGQTourPageViewController::viewDidDisappear(animated);
    pellocPageView()->unloadDrawingView();
}

void TourPellocPageViewController::updateViewForScrollPosition(double position)
{
    OGQTourPageViewController::updateViewForScrollPosition(position);
    auto page = pellocPageView();
    page->contentView()->setUserInteractionEnabled(position == 0);
    page->updateViewForScrollPosition(position);
}
