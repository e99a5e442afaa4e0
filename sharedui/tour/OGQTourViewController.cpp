#include "sharedui/tour/OGQTourViewController.h"

#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Control.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/containers/NavigationController.h"
#include "platform/ui/kernel/View.h"
#include "sharedui/paging/OGQPageControl.h"
#include "sharedui/paging/OGQPagePositions.h"
#include "sharedui/tour/OGQTourPageView.h"
#include "sharedui/tour/OGQTourPageViewController.h"
#include "sharedui/base/OGQResources.h"
#include "sharedui/base/OGQUIUtilities.h"
#include "sharedui/base/OGQViewConstants.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double kContinueHeight = 44;
constexpr double kContinueMargin = 15;
constexpr double kTourDesignWidth = 1024;
} // namespace

std::shared_ptr<OGQTourViewController>
OGQTourViewController::createWithDelegate(const std::shared_ptr<OGQTourDelegate>& delegate)
{
    auto tour = make<OGQTourViewController>();
    tour->tourDelegate_ = delegate;
    if (delegate)
        tour->pages_ = delegate->tourViewControllerPages();
    std::erase(tour->pages_, nullptr);
    return tour;
}

OGQTourViewController::~OGQTourViewController()
{
    if (scrollView_)
        scrollView_->setDelegate({});
}

void OGQTourViewController::loadView()
{
    const ui::Rect app = OGQViewConstants::appFrame();
    signInHeight_ = OGQUIDeviceCurrentDeviceIsPad() ? 87 : 50;
    const double S = signInHeight_;
    auto root = ui::View::create(app);
    root->setBackgroundColor(ui::Color{1, 1, 1, 1});
    root->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight);
    setView(root);
    // The pages' art is drawn for the pad's width: a wider window shows it centred on the white, whole.
    const double W = std::min(app.width(), kTourDesignWidth), H = app.height();
    auto content = ui::View::create({std::floor((app.width() - W) / 2), 0, W, H});
    content->setAutoresizingMask(ui::ViewAutoresizingFlexibleLeftMargin | ui::ViewAutoresizingFlexibleRightMargin |
                                 ui::ViewAutoresizingFlexibleHeight);
    root->addSubview(content);

    auto self = std::static_pointer_cast<OGQTourViewController>(shared_from_this());
    scrollView_ = ui::ScrollView::create({0, 0, W, H - 10 - 21 - S});
    scrollView_->setBackgroundColor(ui::Color{0, 0, 0, 0});
    scrollView_->setPagingEnabled(true);
    scrollView_->setShowsHorizontalScrollIndicator(false);
    scrollView_->setShowsVerticalScrollIndicator(false);
    scrollView_->setBounces(false);
    scrollView_->setDelegate(std::static_pointer_cast<ui::ScrollViewDelegate>(self));
    content->addSubview(scrollView_);

    pageControl_ = OGQPageControl::initWithFrame({0, H - 21 - S, W, 8});
    content->addSubview(pageControl_);
    signInView_ =
        OGQTourSignInView::initWithFrame({0, H - S, W, S}, std::static_pointer_cast<OGQTourSignInViewDelegate>(self));
    content->addSubview(signInView_);

    const ui::Size pageSize = scrollView_->bounds().size;
    for (const auto& page : pages_) {
        page->view()->setFrame({0, 0, pageSize.width, pageSize.height});
        page->setAccentColor(accentColor());
        // Each right above the scroll view, so the first page ends on top.
        content->insertSubviewAbove(page->view(), scrollView_.get());
        addChildViewController(page);
        page->didMoveToParentViewController(this);
    }
    scrollView_->setContentSize({scrollView_->bounds().width() * double(pages_.size()), pageSize.height});
    updatePagesForScrollView(*scrollView_);
    pageControl_->setNumberOfPages(std::int64_t(pages_.size()));
    addContinueButton();
}

void OGQTourViewController::addContinueButton()
{
    continueButton_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
    const std::string title = OGQLocalizeZString("$$$/OGQTour/ContinueWithoutSigningIn=Continue without signing in");
    const cg::Font font = OGQViewConstants::uiLightFontWithSize(15);
    continueButton_->setTitle(title, ui::ControlStateNormal);
    continueButton_->titleLabel()->setFont(font);
    continueButton_->setTitleColor(accentColor(), ui::ControlStateNormal);
    continueButton_->setAccessibilityLabel("ContinueWithoutSigningInButton");
    const double width = std::ceil(OGQSizeForString(title, font).width);
    continueButton_->setFrame(
        {view()->bounds().width() - kContinueMargin - width, kContinueMargin, width, kContinueHeight});
    // Pinned to the top right, so it stays in reach when the desktop window changes size.
    continueButton_->setAutoresizingMask(ui::ViewAutoresizingFlexibleLeftMargin |
                                         ui::ViewAutoresizingFlexibleBottomMargin);
    continueButton_->addTarget(ns::Selector::weak(std::static_pointer_cast<OGQTourViewController>(shared_from_this()),
                                                  "continueWithoutSigningIn",
                                                  &OGQTourViewController::continueWithoutSigningIn),
                               ui::ControlEventTouchUpInside);
    view()->addSubview(continueButton_);
}

void OGQTourViewController::authenticationStateChanged()
{
    if (signInView_)
        signInView_->authenticationStateChanged();
}

void OGQTourViewController::continueWithoutSigningIn()
{
    auto navigation = navigationController();
    if (!navigation || navigation->topViewController().get() != this)
        return;
    if (auto host = delegate())
        host->tourContinuedWithoutSigningIn();
    navigation->popViewControllerAnimated(true);
}

double OGQTourViewController::scrollPositionForPage(const ui::ScrollView& scrollView, std::size_t page) const
{
    return OGQPagePosition(scrollView, page, pages_.size());
}

long OGQTourViewController::currentPageForScrollView(const ui::ScrollView& scrollView) const
{
    return OGQCurrentPage(scrollView, pages_.size());
}

void OGQTourViewController::updatePagesForScrollView(const ui::ScrollView& scrollView)
{
    for (std::size_t i = 0; i < pages_.size(); ++i)
        pages_[i]->updateViewForScrollPosition(scrollPositionForPage(scrollView, i));
}

void OGQTourViewController::scrollViewDidScroll(ui::ScrollView& scrollView)
{
    updatePagesForScrollView(scrollView);
}

void OGQTourViewController::scrollViewDidEndDragging(ui::ScrollView& scrollView, bool decelerate)
{
    if (!decelerate)
        pageControl_->setCurrentPage(currentPageForScrollView(scrollView));
}

void OGQTourViewController::scrollViewDidEndDecelerating(ui::ScrollView& scrollView)
{
    pageControl_->setCurrentPage(currentPageForScrollView(scrollView));
}

ui::Color OGQTourViewController::accentColor()
{
    auto d = delegate();
    return d ? d->accentColor() : ui::Color{0, 0, 0, 1};
}

void OGQTourViewController::signIn()
{
    if (auto d = delegate())
        d->signIn();
}

void OGQTourViewController::createVoruzaID()
{
    if (auto d = delegate())
        d->createVoruzaID();
}

bool OGQTourViewController::isAuthenticationInProgress()
{
    auto d = delegate();
    return d && d->isAuthenticationInProgress();
}
