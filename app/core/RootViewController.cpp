#include "app/core/RootViewController.h"

#include "app/drawing/PellocCanvasView.h"
#include "app/drawing/PellocContainerView.h"
#include "app/drawing/PellocUtils.h"
#include "app/model/ViewConstants.h"
#include "app/organizer/OrganizerViewDelegate.h"
#include "imagepanel/MYRActivityIndicatorView.h"

#include <cmath>

namespace {
std::shared_ptr<RootViewController>& slot()
{
    static std::shared_ptr<RootViewController> root;
    return root;
}
} // namespace

RootViewController::RootViewController() : organizer_(std::make_shared<RecordingOrganizerViewDelegate>()) {}

std::shared_ptr<RootViewController> RootViewController::instance()
{
    if (!slot()) {
        slot() = make<RootViewController>();
        DrawingScreenHost::setCurrent(slot());
        // The drawing commands reach the canvas through the page container.
        PellocUtils::setCanvasViewAccessor([]() -> std::shared_ptr<PellocCanvasView> {
            auto root = slot();
            auto container = root ? root->pellocContainerView() : nullptr;
            return container ? container->canvasView() : nullptr;
        });
    }
    return slot();
}

void RootViewController::resetInstanceForTesting()
{
    slot() = nullptr;
}

std::shared_ptr<ZintelNavigationController>
ZintelNavigationController::createWithRootViewController(const std::shared_ptr<ui::ViewController>& root)
{
    auto nav = make<ZintelNavigationController>();
    nav->setViewControllers({root}, false);
    return nav;
}

void RootViewController::createPellocContainerView(const ui::Rect& frame)
{
    if (pellocContainerView_)
        return;
    pellocContainerView_ = PellocContainerView::initWithFrame(frame);
    pellocContainerView_->setHidden(true);
    view()->addSubview(pellocContainerView_);
}

void RootViewController::showProgressIndicator()
{
    if (!progressView_) {
        progressView_ = ui::View::create();
        progressView_->setBackgroundColor(ui::Color{0, 0, 0, 0.3});
        progressView_->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight);
        progressSpinner_ = MYRActivityIndicatorView::init();
        progressSpinner_->setAccentColor(ViewConstants::accentColor());
        progressSpinner_->setAutoresizingMask(
            ui::ViewAutoresizingFlexibleLeftMargin | ui::ViewAutoresizingFlexibleRightMargin |
            ui::ViewAutoresizingFlexibleTopMargin | ui::ViewAutoresizingFlexibleBottomMargin);
        progressView_->addSubview(progressSpinner_);
    }
    const ui::Rect b = view()->bounds();
    progressView_->setFrame(b);
    progressSpinner_->setCenter({std::round(b.width() / 2), std::round(b.height() / 2)});
    view()->addSubview(progressView_);
    progressSpinner_->startAnimating();
}

void RootViewController::hideProgressIndicator()
{
    if (!progressView_)
        return;
    progressSpinner_->stopAnimating();
    progressView_->removeFromSuperview();
}
