/*
 * Runs the wizard's paged view: a navigation bar on top, a scroll view with the pages side by
 * side, and a bottom strip with back, dots and next or, at the end, reset and edit. A step tells
 * the delegate that the old page is done, changes currentPage_, refreshes the strip and bar, and
 * calls moveTo, which announces the new page and scrolls to it. Buttons, swipes and the goto
 * methods share these step methods. Decisions such as cancel, close and reset go to the delegate.
 */
#include "device/setup/VoruzaDevicePenSetupView.h"

#include "device/kit/core/VoruzaDeviceBundleManager.h"
#include "device/kit/core/VoruzaDeviceClipboardWaitIndicator.h"
#include "device/kit/core/VoruzaDeviceColor.h"
#include "device/kit/core/VoruzaDeviceFont.h"
#include "device/kit/core/VoruzaDeviceHub.h"
#include "device/setup/VoruzaDevicePenSetupButton.h"
#include "device/setup/VoruzaDevicePenSetupSupport.h"
#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/ui/containers/BarButtonItem.h"
#include "platform/ui/containers/NavigationBar.h"
#include "platform/ui/containers/NavigationItem.h"
#include "platform/ui/controls/PageControl.h"
#include "platform/ui/kernel/ViewController.h"

#include <cmath>

// Long-running work posts these names to the default notification center to show and hide the wait
// indicator. A view starts observing both in setUp and stops in its destructor.
const char* const VoruzaSetupStartLongSetupProcessNotification = "VoruzaSetupStartLongSetupProcessNotification";
const char* const VoruzaSetupStopLongSetupProcessNotification = "VoruzaSetupStopLongSetupProcessNotification";

namespace {

// Together these make the 93 that setupPage and layoutSubviews subtract from the height (48 + 45).
// Changing one means changing that number too.
constexpr double kBarHeight = 48;
constexpr double kBottomHeight = 45;

// Rounds down so that frames start on whole coordinates: 320 gives 160, 375 gives 187.
double penSetupViewHalf(double v)
{
    return std::floor(double(float(v) / 2.0f));
}

cg::Color accent()
{
    auto* hub = VoruzaDeviceHub::installed();
    return hub ? hub->accentColor() : VoruzaDeviceColor::defaultAccentColor();
}

} // namespace

// setUp calls shared_from_this(), so it can run only once a shared pointer owns the view, not in a
// constructor. pageCount_ has to be set before it, because the dots and the choice of bar button
// depend on it.
std::shared_ptr<VoruzaDevicePenSetupView> VoruzaDevicePenSetupView::initWithFrameAndPageCount(const ui::Rect& frame,
                                                                                              std::int64_t pageCount)
{
    auto view = make<VoruzaDevicePenSetupView>();
    view->setFrame(frame);
    view->pageCount_ = pageCount;
    view->setUp();
    return view;
}

VoruzaDevicePenSetupView::~VoruzaDevicePenSetupView()
{
    // The observers are registered under this address, so they must go before the object does.
    ns::NotificationCenter::defaultCenter().removeObserver(this);
}

void VoruzaDevicePenSetupView::setUp()
{
    const double w = frame().width();
    // The handlers below capture this weak pointer. The view owns the buttons that carry them, so
    // a strong capture would keep the view alive through its own children; once the view is gone,
    // a handler does nothing.
    std::weak_ptr<VoruzaDevicePenSetupView> weak =
        std::static_pointer_cast<VoruzaDevicePenSetupView>(shared_from_this());
    auto action = [this, weak](const char* name, void (VoruzaDevicePenSetupView::*handler)()) {
        return ns::Selector(this, name, [weak, handler] {
            if (auto s = weak.lock())
                ((*s).*handler)();
        });
    };

    // Must be set before setupCancelButtons and setupCloseButton, which compare it with
    // pageCount_.
    currentPage_ = 0;
    navBar_ = ui::NavigationBar::create();
    navBar_->setBarTintColor(VoruzaDeviceColor::setupNavBarBackground());
    navBar_->setBackgroundImage(VoruzaDeviceBundleManager::getImage("navbar_background"), ui::BarMetrics::Default);
    navBar_->setTranslucent(false);
    cg::TextAttributes title;
    title.foregroundColor = cg::Color{0.2, 0.2, 0.2, 1};
    title.font = VoruzaDeviceFont::standardFontLarge();
    navBar_->setTitleTextAttributes(title);
    setupCancelButtons();
    setupCloseButton();
    addSubview(navBar_);

    scrollView_ = ui::ScrollView::create();
    scrollView_->setShowsHorizontalScrollIndicator(false);
    scrollView_->setShowsVerticalScrollIndicator(false);
    scrollView_->setBounces(false);
    scrollView_->setScrollEnabled(true);
    scrollView_->setPagingEnabled(true);
    scrollView_->setDelegate(std::static_pointer_cast<ui::ScrollViewDelegate>(weak.lock()));
    // The baseline from which scrollViewDidScroll reads the direction of a swipe.
    lastXOffset_ = scrollView_->contentOffset().x;
    addSubview(scrollView_);

    navBorder_ = ui::View::create();
    navBorder_->setBackgroundColor(VoruzaDeviceColor::setupTintColorMedium());
    addSubview(navBorder_);
    verticalNavBorder_ = ui::View::create();
    verticalNavBorder_->setBackgroundColor(VoruzaDeviceColor::setupTintColorMedium());
    addSubview(verticalNavBorder_);

    backNextNavigationView_ = ui::View::create();
    addSubview(backNextNavigationView_);
    pageControl_ = ui::PageControl::create();
    // The dots span the whole strip and only show the position, so they take no touches.
    pageControl_->setUserInteractionEnabled(false);
    pageControl_->setPageIndicatorTintColor(ui::Color{2.0 / 3, 2.0 / 3, 2.0 / 3, 1});
    pageControl_->setCurrentPageIndicatorTintColor(VoruzaDeviceColor::setupNavBarBackground());
    // The summary, last, has no dot.
    pageControl_->setNumberOfPages(long(pageCount_ - 1));
    pageControl_->setCurrentPage(long(currentPage_));
    backNextNavigationView_->addSubview(pageControl_);

    auto makeButton = [&](const ui::Rect& f, long type, const char* key, long alignment, const char* name,
                          void (VoruzaDevicePenSetupView::*handler)()) {
        auto button = VoruzaDevicePenSetupButton::create(f);
        button->setNavigationType(type);
        button->setAutoresizingMask(ui::ViewAutoresizingNone);
        button->setTitle(VoruzaDevicePenSetupSupport::text(key));
        button->setTextAlignment(alignment);
        button->addTarget(action(name, handler), VoruzaDevicePenSetupButton::TouchArea::Frame);
        return button;
    };
    // The frames given to the buttons here are provisional; layoutSubviews replaces them.
    backButton_ =
        makeButton({20, 0, penSetupViewHalf(w), kBottomHeight}, VoruzaDevicePenSetupButton::Previous,
                   "IDS_NIBBET_SETUP_NAV_PREVIOUS_BTN", 0, "previousStep:", &VoruzaDevicePenSetupView::previousStep);
    backNextNavigationView_->addSubview(backButton_);
    nextButton_ =
        makeButton({penSetupViewHalf(w) - 20, 0, penSetupViewHalf(w), kBottomHeight}, VoruzaDevicePenSetupButton::Next,
                   "IDS_NIBBET_SETUP_NAV_NEXT_BTN", 2, "nextStep:", &VoruzaDevicePenSetupView::nextStep);
    backNextNavigationView_->addSubview(nextButton_);

    // Shares the bottom strip with the back/next bar. showNavigationControls decides which of the
    // two is seen.
    resetEditNavigationView_ = ui::View::create();
    addSubview(resetEditNavigationView_);
    resetButton_ = makeButton({}, VoruzaDevicePenSetupButton::Plain, "IDS_NIBBET_SETUP_NAV_RESET_BTN", 1,
                              "resetPen:", &VoruzaDevicePenSetupView::resetPen);
    resetEditNavigationView_->addSubview(resetButton_);
    editButton_ = makeButton({}, VoruzaDevicePenSetupButton::Plain, "IDS_NIBBET_SETUP_NAV_EDIT_BTN", 1,
                             "editPen:", &VoruzaDevicePenSetupView::editPen);
    resetEditNavigationView_->addSubview(editButton_);

    waitIndicator_ = VoruzaDeviceClipboardWaitIndicator::initWithFrame({}, 0);
    addSubview(waitIndicator_);

    auto& center = ns::NotificationCenter::defaultCenter();
    center.addObserver(this, VoruzaSetupStartLongSetupProcessNotification, nullptr, [weak](const ns::Notification&) {
        if (auto s = weak.lock())
            s->startLongSetupProcess();
    });
    center.addObserver(this, VoruzaSetupStopLongSetupProcessNotification, nullptr, [weak](const ns::Notification&) {
        if (auto s = weak.lock())
            s->stopLongSetupProcess();
    });
}

// Places a page in its slot: with a scroll width of 320, page 2 starts at x = 640. The scroll view
// must have its width first. layoutSubviews leaves page frames alone, so a new size needs another
// call for each page.
void VoruzaDevicePenSetupView::setupPage(std::int64_t page, ui::ViewController& viewController)
{
    const double w = scrollView_->frame().width();
    auto view = viewController.view();
    view->setFrame({double(page) * w, 0, w, frame().height() - 93});
    // A repeated call only moves the view instead of adding it again.
    if (view->superview() != scrollView_.get())
        scrollView_->addSubview(view);
}

void VoruzaDevicePenSetupView::layoutSubviews()
{
    ui::View::layoutSubviews();
    const double w = frame().width(), h = frame().height();
    navBar_->setFrame({0, 0, w, kBarHeight});
    scrollView_->setFrame({0, kBarHeight, w, h});
    // The content is as tall as a page, less than the scroll view itself, so pages move only
    // sideways. Five pages in a 320 by 568 view make 1600 by 475.
    scrollView_->setContentSize({scrollView_->frame().width() * double(pageCount_), h - 93});
    navBorder_->setFrame({0, h - kBottomHeight, w, 1});
    verticalNavBorder_->setFrame({penSetupViewHalf(w), h - kBottomHeight, 1, kBottomHeight});
    backNextNavigationView_->setFrame({0, h - kBottomHeight, w, kBottomHeight});
    resetEditNavigationView_->setFrame({0, h - kBottomHeight, w, kBottomHeight});
    const double wb = backNextNavigationView_->frame().width(), hb = backNextNavigationView_->frame().height();
    pageControl_->setFrame({0, 0, w, kBottomHeight});
    // Both buttons keep 20 from the outer edge and meet in the middle: at width 320, back covers
    // 20 to 160 and next 160 to 300.
    backButton_->setFrame({20, 0, penSetupViewHalf(wb) - 20, hb});
    nextButton_->setFrame({penSetupViewHalf(w), 0, penSetupViewHalf(wb) - 20, hb});
    resetButton_->setFrame({0, 0, penSetupViewHalf(wb), kBottomHeight});
    editButton_->setFrame({penSetupViewHalf(w), 0, penSetupViewHalf(wb), kBottomHeight});
    const ui::Point c = center();
    // center() is in the superview's coordinates, so the frame's origin is taken off to get the
    // middle in this view's own. Subtracting 34, half of 68, then centres the indicator.
    const ui::Point mid{c.x - frame().minX(), c.y - frame().minY()};
    waitIndicator_->setFrame({mid.x - 34, mid.y - 34, 68, 68});
    // Has to come last: the frames above put the back/next bar back on screen, and on the last
    // page it must be moved out again.
    configurePageNavigation();
}

// Mode 2 is for the last page: the back/next bar slides below the edge, to h + 45, while the
// reset/edit bar and the divider fade in. Any other mode does the reverse.
void VoruzaDevicePenSetupView::showNavigationControls(std::int64_t mode, bool animate)
{
    const double w = frame().width(), h = frame().height();
    // The block captures these copies, so it holds the views themselves and doesn't reach them
    // through this.
    auto bar = backNextNavigationView_, resetBar = resetEditNavigationView_, line = verticalNavBorder_;
    const bool last = mode == 2;
    ui::View::animateWithDuration(animate ? kPageMoveSeconds : 0, [=] {
        bar->setFrame({0, last ? h + kBottomHeight : h - kBottomHeight, w, kBottomHeight});
        resetBar->setAlpha(last ? 1 : 0);
        line->setAlpha(last ? 1 : 0);
    });
}

// Moves only the back/next bar. The reset/edit bar and the divider keep their alpha, which is the
// difference from mode 2 above.
void VoruzaDevicePenSetupView::hideNavigationControls(bool animated)
{
    const double w = frame().width(), h = frame().height();
    auto bar = backNextNavigationView_;
    ui::View::animateWithDuration(animated ? kPageMoveSeconds : 0, [=] {
        bar->setFrame({0, h + kBottomHeight, w, kBottomHeight});
    });
}

// Back is hidden on the first and last pages and shown between them. The test for page 0 comes
// first, so it also decides for a wizard of one page.
void VoruzaDevicePenSetupView::configurePageNavigation()
{
    if (currentPage_ == 0) {
        showNavigationControls(1, false);
        backButton_->setHidden(true);
    } else if (currentPage_ == pageCount_ - 1) {
        showNavigationControls(2, true);
        backButton_->setHidden(true);
    } else {
        showNavigationControls(1, true);
        backButton_->setHidden(false);
    }
}

// Starts from the standard text each time, so a special title given for one page doesn't linger on
// the next. Call it after currentPage_ has changed, as the delegate is asked about that page.
void VoruzaDevicePenSetupView::configureNextNavigation()
{
    std::string title = VoruzaDevicePenSetupSupport::text("IDS_NIBBET_SETUP_NAV_NEXT_BTN");
    if (auto d = delegate())
        if (auto given = d->textForNextButton(currentPage_))
            title = *given;
    nextButton_->setTitle(title);
}

// Puts a new item on top of the bar instead of editing the current one, with the name of the pen
// connected at that moment. The back button is hidden so that the bar offers no way down to
// earlier items. Done sits on the right, cancel on the left.
void VoruzaDevicePenSetupView::pushItem(bool done)
{
    auto item =
        ui::NavigationItem::create(VoruzaDevicePenSetupSupport::withShortName("IDS_NIBBET_SETUP_NAV_ITEM_TITLE"));
    item->setHidesBackButton(true);
    std::weak_ptr<VoruzaDevicePenSetupView> weak =
        std::static_pointer_cast<VoruzaDevicePenSetupView>(shared_from_this());
    auto barItem = ui::BarButtonItem::createWithTitle(
        VoruzaDevicePenSetupSupport::text(done ? "IDS_DONE_BTN" : "IDS_CANCEL_BTN"), ui::BarButtonItemStyle::Plain,
        ns::Selector(this, done ? "closeSetup:" : "cancelSetup:", [weak, done] {
            if (auto s = weak.lock())
                done ? s->closeSetup() : s->cancelSetup();
        }));
    cg::TextAttributes attributes;
    attributes.font = done ? VoruzaDeviceFont::standardMediumFontMedium() : VoruzaDeviceFont::standardFontMedium();
    barItem->setTitleTextAttributes(attributes, ui::ControlStateNormal);
    barItem->setTintColor(accent());
    if (done)
        item->setRightBarButtonItem(barItem);
    else
        item->setLeftBarButtonItem(barItem);
    navBar_->pushNavigationItem(item, false);
}

// With setupCloseButton this picks the bar's button: of five pages, 0 to 3 get cancel and 4 gets
// done. The conditions exclude each other, so calling both pushes at most one item.
void VoruzaDevicePenSetupView::setupCancelButtons()
{
    if (currentPage_ < pageCount_ - 1)
        pushItem(false);
}

void VoruzaDevicePenSetupView::setupCloseButton()
{
    if (currentPage_ == pageCount_ - 1)
        pushItem(true);
}

// The direction only selects which delegate call is made; the scroll target comes from page alone,
// such as 960 for page 3 at width 320. currentPage_ must already equal page, because the
// completion block sets the dots from currentPage_.
void VoruzaDevicePenSetupView::moveTo(std::int64_t page, Direction direction, double seconds)
{
    const ui::Size size = scrollView_->bounds().size;
    if (auto d = delegate())
        direction == Direction::Back ? d->willPresentPreviousPage(page) : d->willPresentNextPage(page);
    std::weak_ptr<VoruzaDevicePenSetupView> weak =
        std::static_pointer_cast<VoruzaDevicePenSetupView>(shared_from_this());
    auto scroll = scrollView_;
    ui::View::animateWithDuration(
        seconds,
        [scroll, size, page] {
            scroll->setContentOffset({size.width * double(page), 0});
        },
        [weak](bool finished) {
            // An animation that was cut short leaves the dots, the baseline and the scrolling
            // state as they were.
            auto s = weak.lock();
            if (!s || !finished)
                return;
            s->pageControl_->setCurrentPage(long(s->currentPage_));
            // The new page's offset becomes the baseline before scrolling is switched on, so the
            // next swipe is measured from here.
            s->lastXOffset_ = s->scrollView_->contentOffset().x;
            s->enableScrolling();
        });
}

void VoruzaDevicePenSetupView::nextStep()
{
    if (currentPage_ >= pageCount_ - 1)
        return;
    // Reported before the increment, so the delegate gets the number of the page being left; the
    // calls after it read the new one.
    if (auto d = delegate())
        d->didFinishCurrentPage(currentPage_);
    ++currentPage_;
    configurePageNavigation();
    configureNextNavigation();
    setupCancelButtons();
    if (currentPage_ == pageCount_ - 1)
        setupCloseButton();
    moveTo(currentPage_, Direction::Forward, kPageMoveSeconds);
}

void VoruzaDevicePenSetupView::previousStep()
{
    if (currentPage_ <= 0)
        return;
    if (auto d = delegate())
        d->didFinishCurrentPage(currentPage_);
    --currentPage_;
    configurePageNavigation();
    configureNextNavigation();
    setupCancelButtons();
    // Pushes nothing here: after the decrement the page is below the last.
    setupCloseButton();
    moveTo(currentPage_, Direction::Back, kPageMoveSeconds);
}

// Jumps to page 0 from wherever the wizard is. The move counts as forward, so the delegate hears
// willPresentNextPage(0) although the content scrolls back.
void VoruzaDevicePenSetupView::firstStep()
{
    if (auto d = delegate())
        d->didFinishCurrentPage(currentPage_);
    currentPage_ = 0;
    configurePageNavigation();
    configureNextNavigation();
    setupCancelButtons();
    if (pageCount_ == 1)
        setupCloseButton();
    moveTo(0, Direction::Forward, kPageMoveSeconds);
}

void VoruzaDevicePenSetupView::lastStep(bool animated)
{
    if (auto d = delegate())
        d->didFinishCurrentPage(currentPage_);
    currentPage_ = pageCount_ - 1;
    // Set directly and not through configurePageNavigation, which would animate the strip on the
    // last page.
    showNavigationControls(2, false);
    backButton_->setHidden(true);
    configureNextNavigation();
    setupCancelButtons();
    setupCloseButton();
    moveTo(currentPage_, Direction::Forward, animated ? kPageMoveSeconds : 0);
}

// Scrolling goes off first, so scrollViewDidScroll ignores the offsets this move produces. moveTo
// switches it on again when the animation finishes.
void VoruzaDevicePenSetupView::gotoFirstStep()
{
    disableScrolling();
    showNavigationControls(1, true);
    firstStep();
}

void VoruzaDevicePenSetupView::gotoPreviousStep()
{
    disableScrolling();
    previousStep();
}

void VoruzaDevicePenSetupView::gotoNextStep()
{
    disableScrolling();
    nextStep();
}

void VoruzaDevicePenSetupView::gotoLastStep(bool animated)
{
    disableScrolling();
    // Takes the back/next bar away at once, before the pages start to move.
    hideNavigationControls(false);
    lastStep(animated);
}

void VoruzaDevicePenSetupView::enableScrolling()
{
    scrollView_->setScrollEnabled(true);
}

void VoruzaDevicePenSetupView::disableScrolling()
{
    scrollView_->setScrollEnabled(false);
}

// The view doesn't dismiss itself; leaving the wizard is up to the delegate, here and in
// closeSetup.
void VoruzaDevicePenSetupView::cancelSetup()
{
    if (auto d = delegate())
        d->cancel();
}

void VoruzaDevicePenSetupView::closeSetup()
{
    if (auto d = delegate())
        d->close();
}

// Only asks for confirmation. The reset itself is requested in alertViewClickedButtonAtIndex,
// which is why this view is passed as the alert's delegate.
void VoruzaDevicePenSetupView::resetPen()
{
    auto alert = ui::AlertView::create(VoruzaDevicePenSetupSupport::withShortName("IDS_NIBBET_SETUP_RESET_PEN_TITLE"),
                                       VoruzaDevicePenSetupSupport::text("IDS_NIBBET_SETUP_RESET_PEN_MSG"),
                                       std::static_pointer_cast<ui::AlertViewDelegate>(
                                           std::static_pointer_cast<VoruzaDevicePenSetupView>(shared_from_this())),
                                       VoruzaDevicePenSetupSupport::text("IDS_CANCEL_BTN"),
                                       {VoruzaDevicePenSetupSupport::text("IDS_NIBBET_SETUP_RESET_PEN_RESET_BTN")});
    alert->show();
}

void VoruzaDevicePenSetupView::alertViewClickedButtonAtIndex(ui::AlertView&, long index)
{
    // Index 1 is the reset button, after cancel; any other answer leaves the pen alone.
    if (index != 1)
        return;
    if (auto d = delegate())
        d->reset();
}

void VoruzaDevicePenSetupView::editPen()
{
    // Editing means going through the wizard again from its first page.
    gotoFirstStep();
}

// Raises the indicator above the pages, then blocks touches and scrolling. Calls aren't counted:
// the first stop gives touches back, however many starts came before.
void VoruzaDevicePenSetupView::startLongSetupProcess()
{
    bringSubviewToFront(waitIndicator_.get());
    waitIndicator_->startAnimatingWithBackground();
    setUserInteractionEnabled(false);
    disableScrolling();
}

void VoruzaDevicePenSetupView::stopLongSetupProcess()
{
    waitIndicator_->stopAnimating();
    // Goes behind the other subviews so that it can't cover the pages while idle.
    sendSubviewToBack(waitIndicator_.get());
    setUserInteractionEnabled(true);
    enableScrolling();
}

// Turns the start of a drag into a whole page step. With the baseline at 640, an offset of 645
// gives dx = 5 and goes forward, while 630 gives -10 and goes back.
void VoruzaDevicePenSetupView::scrollViewDidScroll(ui::ScrollView& scrollView)
{
    const double dx = scrollView.contentOffset().x - lastXOffset_;
    // Offset changes that don't come from a drag, such as those of moveTo, must not count as
    // swipes.
    if (dx == 0 || !scrollView.isScrollEnabled() || !scrollView.isDragging())
        return;
    // Off before the step, so offset changes caused by the step itself fail the isScrollEnabled
    // test above.
    disableScrolling();
    if (dx > 0) {
        nextStep();
    } else if (currentPage_ > 0 && currentPage_ != pageCount_ - 1) {
        previousStep();
        enableScrolling();
    } else {
        // A backward swipe on the first or last page is undone by restoring the baseline offset.
        // The summary is left for the earlier pages through the edit button instead.
        scrollView.setContentOffset({lastXOffset_, scrollView.contentOffset().y});
        enableScrolling();
    }
}
