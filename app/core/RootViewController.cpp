#include "app/core/RootViewController.h"

#include "app/drawing/PellocCanvasView.h"
#include "app/drawing/PellocContainerView.h"
#include "app/drawing/PellocUtils.h"
#include "app/model/Model.h"
#include "app/model/ViewConstants.h"
#include "app/organizer/OrganizerView.h"
#include "app/pagecommands/PageCommands.h"
#include "imagepanel/MYRActivityIndicatorView.h"

#include <cmath>

namespace {
std::shared_ptr<RootViewController>& slot()
{
    static std::shared_ptr<RootViewController> root;
    return root;
}
} // namespace

RootViewController::RootViewController() = default;

std::shared_ptr<OrganizerViewDelegate> RootViewController::organizerViewDelegate() const
{
    if (organizer_)
        return organizer_;
    return organizerView_;
}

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

void RootViewController::loadView()
{
    setView(ui::View::create(ViewConstants::appFrame()));
    const ui::Rect frame{0, 0, view()->bounds().width(), view()->bounds().height()};
    createOrganizerView(frame);
    createPellocContainerView(frame);
}

void RootViewController::createOrganizerView(const ui::Rect& frame)
{
    if (organizerView_)
        return;
    organizerView_ = OrganizerView::initWithFrame(frame);
    // The home screen opens a page through the page commands, and the drawing area shows once it is open.
    std::weak_ptr<RootViewController> weak = std::static_pointer_cast<RootViewController>(shared_from_this());
    organizerView_->setPageOpener([weak](const std::string& pageGuid) {
        PageCommands::openPageWithGuid(pageGuid, true);
        auto self = weak.lock();
        auto model = Model::instance();
        if (self && self->pellocContainerView_ && model && model->appMode() == 5)
            self->pellocContainerView_->setHidden(false);
    });
    view()->addSubview(organizerView_);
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
