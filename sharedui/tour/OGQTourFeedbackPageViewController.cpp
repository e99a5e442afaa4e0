/*
 * Creates the feedback page's view from stored picture names and turns the scroll position into
 * its alphas and spring offsets. The view's display link is tied to the page's life here: it is
 * allowed to run when the page appears, paused when it has gone, and ended when the controller is
 * destroyed.
 */
#include "sharedui/tour/OGQTourFeedbackPageViewController.h"

#include "platform/ca/DisplayLink.h"
#include "sharedui/tour/OGQTourFeedbackPageView.h"
#include "sharedui/base/OGQViewConstants.h"

#include <algorithm>
#include <cmath>

std::shared_ptr<OGQTourFeedbackPageViewController>
OGQTourFeedbackPageViewController::feedbackPageControllerWithHeadingText(
    std::string heading, std::string description, std::optional<std::string> cellImageName,
    std::optional<std::string> cellShortPhoneImageName, std::optional<std::string> cellLargePhoneImageName,
    std::optional<std::string> cellNormalPhoneImageName)
{
    auto page = initWithCellImageNamed(std::move(cellImageName), std::move(cellShortPhoneImageName),
                                       std::move(cellLargePhoneImageName), std::move(cellNormalPhoneImageName));
    page->setHeadingText(std::move(heading));
    page->setDescriptionText(std::move(description));
    return page;
}

std::shared_ptr<OGQTourFeedbackPageViewController> OGQTourFeedbackPageViewController::initWithCellImageNamed(
    std::optional<std::string> cellImageName, std::optional<std::string> cellShortPhoneImageName,
    std::optional<std::string> cellLargePhoneImageName, std::optional<std::string> cellNormalPhoneImageName)
{
    auto page = make<OGQTourFeedbackPageViewController>();
    page->cellImageName_ = std::move(cellImageName);
    page->cellShortPhoneImageName_ = std::move(cellShortPhoneImageName);
    page->cellLargePhoneImageName_ = std::move(cellLargePhoneImageName);
    page->cellNormalPhoneImageName_ = std::move(cellNormalPhoneImageName);
    return page;
}

OGQTourFeedbackPageViewController::~OGQTourFeedbackPageViewController()
{
    // Asks only for a view that already exists, so that destroying an unused page does not build
    // one just to end its link.
    if (auto view = std::static_pointer_cast<OGQTourFeedbackPageView>(viewIfLoaded()))
        view->prepForDealloc();
}

std::shared_ptr<OGQTourFeedbackPageView> OGQTourFeedbackPageViewController::feedbackView()
{
    return std::static_pointer_cast<OGQTourFeedbackPageView>(view());
}

void OGQTourFeedbackPageViewController::loadView()
{
    setView(OGQTourFeedbackPageView::initWithFrame(OGQViewConstants::appFrame(), cellImageName_,
                                                   cellShortPhoneImageName_, cellLargePhoneImageName_,
                                                   cellNormalPhoneImageName_));
}

void OGQTourFeedbackPageViewController::viewWillAppear(bool animated)
{
    OGQTourPageViewController::viewWillAppear(animated);
    // The link is null once prepForDealloc has run. If the springs are at rest, the next tick
    // pauses it again.
    if (const auto& link = feedbackView()->displayLink())
        link->setPaused(false);
}

void OGQTourFeedbackPageViewController::viewDidDisappear(bool animated)
{
    OGQTourPageViewController::viewDidDisappear(animated);
    if (const auto& link = feedbackView()->displayLink())
        link->setPaused(true);
}

void OGQTourFeedbackPageViewController::updateViewForScrollPosition(double position)
{
    OGQTourPageViewController::updateViewForScrollPosition(position);
    auto page = feedbackView();
    if (position <= 0) {
        // Centred or passed: everything on its place; the alphas stay.
        page->setGalleryCellYOffset(0);
        page->setFolivoYOffset(0);
        page->setFacebookYOffset(0);
        page->setTwitterYOffset(0);
        return;
    }
    const double s = 0.5 - std::fabs(position);
    // For positions up to 0.5, t runs from 0 to 1 as the page arrives and u is twice the position.
    // At 0.1, t is 0.8 and u is 0.2, giving a background alpha of 0.75.
    const double t = std::clamp(s * 2, 0.0, 1.0);
    const double u = 1 - t;
    page->contentView()->setAlpha(std::clamp(s / 0.2, 0.0, 1.0));
    // These alphas can leave 0..1: at position 0.5 the background gets -0.25, and at 0.1 the
    // Twitter badge gets 1.5.
    page->setBackgroundAlpha((t - 0.2) / 0.8);
    page->setFacebookAlpha(std::min((t - 0.6) / 0.4, 1.0));
    page->setFolivoAlpha((t - 0.4) / 0.4);
    page->setTwitterAlpha((t - 0.2) / 0.4);
    // The cell comes down from 200 above its place between positions 0.5 and 0.2, and stays there
    // afterwards.
    const double g = std::min((u - 0.4) / 0.6, 1.0);
    page->setGalleryCellYOffset(g > 0 ? -200 * g : 0);
    // The badges rise from 50 below, one after another: Twitter between positions 0.4 and 0.2,
    // Folivo between 0.3 and 0.1, Facebook between 0.2 and 0. Their alphas use the same spans, so
    // a change to one should be matched in the other.
    const double r = u / 0.4;
    page->setFacebookYOffset(r > 1 ? 50 : 50 * r);
    const double f = std::min((u - 0.2) / 0.4, 1.0);
    page->setFolivoYOffset(f > 0 ? 50 * f : 0);
    const double w = std::min((u - 0.4) / 0.4, 1.0);
    page->setTwitterYOffset(w > 0 ? 50 * w : 0);
}
