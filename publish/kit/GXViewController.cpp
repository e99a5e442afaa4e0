#include "publish/kit/GXViewController.h"

#include "platform/net/ImageDownloadCache.h"
#include "platform/ui/containers/NavigationController.h"
#include "platform/ui/containers/PopoverController.h"
#include "platform/ui/controls/ActivityIndicatorView.h"
#include "publish/base/parts/VoruzaPublishFunctions.h"
#include "publish/kit/GXNavigationBar.h"
#include "publish/kit/GXNavigationController.h"
#include "publish/kit/VoruzaPublishNavigationController.h"
#include "publish/kit/base/FolivoColor.h"
#include "publish/kit/base/GXKitConstants.h"

std::shared_ptr<GXViewController> GXViewController::create()
{
    return make<GXViewController>();
}

void GXViewController::viewDidLoad()
{
    ui::ViewController::viewDidLoad();
    // A presenter's yes, set before the view loaded, stands.
    if (!presentedFromSDK_) {
        presentedFromSDK_ = dynamic_cast<VoruzaPublishNavigationController*>(navigationController()) != nullptr;
    }
    view()->setTintColor(presentedFromSDK_ ? FolivoColor::sdkTintColor() : FolivoColor::folivoBlueColor());
}

void GXViewController::viewWillAppear(bool animated)
{
    ui::ViewController::viewWillAppear(animated);
    if (auto* navigation = navigationController()) {
        GXNavigationBar::adjustHairlineForNavigationBar(*navigation->navigationBar());
    }
}

void GXViewController::didReceiveMemoryWarning()
{
    ui::ViewController::didReceiveMemoryWarning();
    auto* navigation = navigationController();
    if (navigation && navigation->topViewController().get() == this) {
        ns::ImageDownloadCache::clearMemory();
    }
}

void GXViewController::goBack()
{
    if (auto* navigation = navigationController()) {
        (void)navigation->popViewControllerAnimated(true); // the popped screen is this one; nothing to keep
    }
}

void GXViewController::goClose()
{
    auto self = shared_from_this();
    if (auto* kit = dynamic_cast<GXNavigationController*>(navigationController())) {
        if (auto parent = kit->popoverParent()) {
            if (auto* told = dynamic_cast<GXPopoverParent*>(parent.get())) {
                told->willDismissPopover();
            }
            if (auto popover = kit->popover()) {
                popover->dismissPopoverAnimated(true);
            }
        }
    }
    // A screen inside a presented container is presented by the container's presenter.
    for (ui::ViewController* vc = this; vc; vc = vc->parentViewController()) {
        if (auto* presenter = vc->presentingViewController()) {
            presenter->dismissViewControllerAnimated(true);
            return;
        }
    }
}

std::shared_ptr<ui::View> GXViewController::overlayView()
{
    if (!overlayView_) {
        overlayView_ = ui::View::create(rectForOverlayView());
        overlayView_->setBackgroundColor(cg::Color{0, 0, 0, 0});
        overlayView_->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight);
        view()->addSubview(overlayView_);
    }
    return overlayView_;
}

std::shared_ptr<ui::View> GXViewController::loadingView()
{
    if (!loadingView_) {
        auto spinner = ui::ActivityIndicatorView::create(ui::ActivityIndicatorViewStyle::Gray);
        spinner->setFrame(view()->bounds());
        spinner->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight |
                                     ui::ViewAutoresizingFlexibleTopMargin | ui::ViewAutoresizingFlexibleBottomMargin);
        spinner->startAnimating();
        loadingView_ = spinner;
        overlayView()->addSubview(loadingView_);
        layoutOverlayView();
    }
    return loadingView_;
}

std::shared_ptr<GXContentHintView> GXViewController::makeHintView()
{
    auto hint = GXContentHintView::create({0, 0, view()->bounds().width(), 0});
    hint->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleTopMargin |
                              ui::ViewAutoresizingFlexibleBottomMargin);
    hint->setBackgroundColor(cg::Color{0, 0, 0, 0});
    hint->setDelegate(std::static_pointer_cast<GXViewController>(shared_from_this()));
    overlayView()->addSubview(hint);
    return hint;
}

std::shared_ptr<GXContentHintView> GXViewController::emptyView()
{
    if (!emptyView_) {
        emptyView_ = makeHintView();
        layoutOverlayView();
    }
    return emptyView_;
}

std::shared_ptr<GXContentHintView> GXViewController::errorView()
{
    if (!errorView_) {
        errorView_ = makeHintView();
        layoutOverlayView();
    }
    return errorView_;
}

void GXViewController::showLoading(bool show)
{
    if (show) {
        showEmpty(false);
        showError(false, nullptr);
        showView(loadingView(), true);
    } else if (loadingView_) {
        showView(loadingView_, false);
    }
}

void GXViewController::showEmpty(bool show)
{
    if (show) {
        showLoading(false);
        showError(false, nullptr);
        auto hint = emptyView();
        hint->setHintConfiguration(hintConfigurationForEmpty());
        showView(hint, true);
    } else if (emptyView_) {
        showView(emptyView_, false);
    }
}

void GXViewController::showError(bool show, const ns::ErrorPtr& error)
{
    if (show) {
        showLoading(false);
        showEmpty(false);
        auto hint = errorView();
        hint->setHintConfiguration(hintConfigurationForError(error));
        showView(hint, true);
    } else if (errorView_) {
        showView(errorView_, false);
    }
}

void GXViewController::showView(const std::shared_ptr<ui::View>& state, bool show)
{
    if (!state) {
        return;
    }
    if (show) {
        auto overlay = overlayView();
        overlay->addSubview(state);
        if (overlay->superviewPtr() != view()) {
            view()->addSubview(overlay);
        }
        layoutOverlayView();
        return;
    }
    state->removeFromSuperview();
    if (overlayView_ && overlayView_->subviews().empty()) {
        overlayView_->removeFromSuperview();
    }
}

bool GXViewController::isAnyOverlayViewVisible() const
{
    for (const auto* state :
         {loadingView_.get(), static_cast<ui::View*>(errorView_.get()), static_cast<ui::View*>(emptyView_.get())}) {
        if (state && state->superviewPtr()) {
            return true;
        }
    }
    return false;
}

ui::Rect GXViewController::rectForOverlayView()
{
    auto* navigation = navigationController();
    const double top = (navigation ? navigation->navigationBar()->frame().height() : 0) + GXStatusHeight();
    const ui::Rect b = view()->bounds();
    return {0, top, b.width(), b.height() - top};
}

void GXViewController::layoutOverlayView()
{
    // Made only for a hint: an empty overlay would lie over the content and take its touches.
    if (!overlayView_)
        return;
    auto overlay = overlayView_;
    overlay->setFrame(rectForOverlayView());
    const double width = overlay->bounds().width(), height = overlay->bounds().height();
    for (ui::View* state :
         {loadingView_.get(), static_cast<ui::View*>(errorView_.get()), static_cast<ui::View*>(emptyView_.get())}) {
        if (!state) {
            continue;
        }
        const ui::Rect f = state->frame();
        state->setFrame({f.minX(), f.minY(), width, f.height()});
        if (state != loadingView_.get()) {
            state->sizeToFit();
        }
        const ui::Rect g = state->frame();
        state->setFrame({g.minX(), (height - g.height()) * 0.5, g.width(), g.height()});
    }
}

std::shared_ptr<GXContentHintViewConfiguration> GXViewController::hintConfigurationForEmpty()
{
    return std::make_shared<GXContentHintViewConfiguration>();
}

std::shared_ptr<GXContentHintViewConfiguration> GXViewController::hintConfigurationForError(const ns::ErrorPtr& error)
{
    auto configuration = std::make_shared<GXContentHintViewConfiguration>();
    configuration->body = VoruzaPublishDescriptionForError(error);
    return configuration;
}
