/*
 * Runs the screen for one work in progress: it fetches the work, builds the views, follows the
 * revision being shown, and handles insets, popovers, closing and links. startLoading sets up a
 * work it already holds or sends loadWIP for one, whose answer arrives in wipDidLoad; both ways
 * run calculateStartingRevisionIndex before setUpWIP. setUpWIP raises setup_, and until then
 * viewWillLayoutSubviews leaves the spinner header alone and skips layoutPass. The title, the
 * description, the date and the pager's offset all derive from lastRevisionNumberViewed_, so
 * whatever changes it has to refresh them. Network and keyboard callbacks hold the controller
 * weakly and do nothing once it is gone.
 */
#include "publish/viewers/wip/VoruzaPublishWIPDisplayViewController.h"

#include "platform/foundation/dates/DateFormatter.h"
#include "platform/foundation/text/Format.h"
#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/foundation/dates/TimeZone.h"
#include "platform/ui/containers/NavigationBar.h"
#include "platform/ui/containers/NavigationController.h"
#include "platform/ui/controls/ActivityIndicatorView.h"
#include "platform/ui/controls/Keyboard.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/lists/RefreshControl.h"
#include "platform/ui/lists/ScrollView.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/system/ActivityViewController.h"
#include "publish/VoruzaPublishScreens.h"
#include "publish/base/content/VoruzaPublishContent.h"
#include "publish/base/parts/VoruzaPublishFunctions.h"
#include "publish/kit/GXNavigationController.h"
#include "publish/kit/GXTextField.h"
#include "publish/kit/base/FolivoColor.h"
#include "publish/kit/base/GXKitConstants.h"
#include "publish/kit/base/GXViewUtilities.h"
#include "publish/kit/lists/GXButton.h"
#include "publish/viewers/GXWIPInfoView.h"
#include "publish/viewers/GXWIPScrollView.h"
#include "publish/viewers/VoruzaPublishProjectViewerSupport.h"
#include "publish/viewers/wip/VoruzaPublishWIPDisplayViewDefaultDelegate.h"

#include <algorithm>
#include <cmath>

namespace {

using project_viewer::accentColor;
using project_viewer::text;

constexpr double kWipTableFooterExtra = 14;
constexpr double kWipOverlayMinimum = 88;

// Both values must be numbers. Two nulls do not match, so a revision without an id is not picked
// by accident.
bool wipSameNumber(const ns::Value& a, const ns::Value& b)
{
    return a.isNumber() && b.isNumber() && a.doubleValue() == b.doubleValue();
}

// Both conditions are needed: a work marked mature with an access value of 0 opens like any other.
bool wipGated(const VoruzaPublishWorkInProgress& wip)
{
    return wip.matureContent && wip.matureAccess != 0;
}

} // namespace

// Construction.

std::shared_ptr<VoruzaPublishWIPDisplayViewController>
VoruzaPublishWIPDisplayViewController::createWithWorkInProgressId(const ns::Value& wipId)
{
    auto screen = make<VoruzaPublishWIPDisplayViewController>();
    // The default delegate speaks for a host that gives none; it refers back weakly, and the strong property
    // keeps it once a host replaces the two weak delegates.
    screen->defaultDelegate_ = VoruzaPublishWIPDisplayViewDefaultDelegate::create(screen);
    screen->delegate_ = screen->defaultDelegate_;
    screen->customizationDelegate_ = screen->defaultDelegate_;
    screen->wipId_ = wipId;
    // The observers are added here and not in a constructor, because a weak reference can only be
    // taken once a shared pointer owns the controller. The registrations are kept in
    // keyboardNotices_, and one handler serves both showing and hiding.
    std::weak_ptr<VoruzaPublishWIPDisplayViewController> weak = screen;
    for (const char* name : {ui::KeyboardWillShowNotification, ui::KeyboardWillHideNotification})
        screen->keyboardNotices_.push_back(
            ns::NotificationCenter::defaultCenter().addObserver(name, nullptr, [weak](const ns::Notification& notice) {
                if (auto self = weak.lock())
                    self->keyboardWillShowOrHide(notice);
            }));
    return screen;
}

std::shared_ptr<VoruzaPublishWIPDisplayViewController>
VoruzaPublishWIPDisplayViewController::createWithWorkInProgressId(const ns::Value& wipId, const ns::Value& revisionId)
{
    auto screen = createWithWorkInProgressId(wipId);
    // Only stored here. It is matched against the revisions when the work has arrived, in
    // calculateStartingRevisionIndex.
    screen->revisionId_ = revisionId;
    return screen;
}

std::shared_ptr<VoruzaPublishWIPDisplayViewController>
VoruzaPublishWIPDisplayViewController::createWithWorkInProgress(const std::shared_ptr<VoruzaPublishWorkInProgress>& wip)
{
    // Takes just the id from the model, so the work is fetched again and the passed object is not
    // kept. A null model gives a null id, for which startLoading sends no request.
    return createWithWorkInProgressId(wip ? wip->workInProgressId : ns::Value());
}

void VoruzaPublishWIPDisplayViewController::registerMaker()
{
    VoruzaPublishScreens::registerMaker(
        VoruzaPublishWIPDisplayViewControllerClass, [](const VoruzaPublishScreenArguments& arguments) {
            auto screen = createWithWorkInProgressId(arguments.identifier, arguments.revisionId);
            // A delegate that is missing or of another type fails the cast, and the screen keeps
            // its default delegate.
            if (auto host = std::dynamic_pointer_cast<VoruzaPublishWIPViewDelegate>(arguments.delegate))
                screen->setDelegate(host);
            return std::static_pointer_cast<ns::Object>(screen);
        });
}

VoruzaPublishWIPDisplayViewController::~VoruzaPublishWIPDisplayViewController() = default;

std::weak_ptr<VoruzaPublishWIPDisplayViewController> VoruzaPublishWIPDisplayViewController::weakSelf()
{
    // Works only while a shared pointer owns the controller, so it must not be called during
    // construction.
    return std::static_pointer_cast<VoruzaPublishWIPDisplayViewController>(shared_from_this());
}

double VoruzaPublishWIPDisplayViewController::margin() const
{
    auto custom = customizationDelegate();
    // Returns 0 both without a customization delegate and with one that does not implement the
    // margin. updateElementColors asks about the implementation itself, because there a margin of
    // 0 and no margin differ.
    return custom && custom->implementsComponentVerticalMargin() ? custom->componentVerticalMargin() : 0;
}

ui::Size VoruzaPublishWIPDisplayViewController::revisionImageSize() const
{
    // Asking for the view would load it, so the loaded state is checked first and an unloaded
    // screen counts as 0 wide. The cast is there because view() cannot be called on a const
    // object.
    const double width =
        isViewLoaded() ? const_cast<VoruzaPublishWIPDisplayViewController*>(this)->view()->bounds().width() : 0;
    auto custom = customizationDelegate();
    const bool multiple = wip_ && wip_->revisions.size() > 1;
    // A size from the host wins, and it may differ for one and for several revisions, for instance
    // to leave room for neighbours. Otherwise the image is a square as wide as the view.
    if (custom)
        if (auto size = custom->wipImageSizeWithMultipleRevisions(multiple))
            return *size;
    return {width, width};
}

double VoruzaPublishWIPDisplayViewController::revisionImageSpacing() const
{
    auto custom = customizationDelegate();
    return custom ? custom->wipRevisionImageSpacing().value_or(0) : 0;
}

// The component.

ui::Size VoruzaPublishWIPDisplayViewController::componentSizeInContainerView(ui::View& container)
{
    const auto size = container.bounds().size;
    // Landscape uses a fixed component width whatever the container's width; the height is the
    // container's in both cases.
    return {isLandscape(*view()) ? kLandscapeComponentWidth : size.width, size.height};
}

void VoruzaPublishWIPDisplayViewController::startLoading()
{
    // A work already held is shown without a request. With neither a work nor an id the call does
    // nothing, and the host is not told.
    if (wip_) {
        calculateStartingRevisionIndex();
        setUpWIP();
    } else if (!wipId_.isNull()) {
        loadWIP();
    }
}

// Fetching.

void VoruzaPublishWIPDisplayViewController::loadWIP()
{
    auto weak = weakSelf();
    VoruzaPublishWorkInProgress::wipWithId(wipId_, VoruzaPublishProject::CreativeIndex::No,
                                           [weak](const std::shared_ptr<VoruzaPublishNetworkResponse>& response) {
                                               if (auto self = weak.lock())
                                                   self->wipDidLoad(response);
                                           });
}

void VoruzaPublishWIPDisplayViewController::wipDidLoad(const std::shared_ptr<VoruzaPublishNetworkResponse>& response)
{
    // A missing response and a result of another type both end up as null and go down the failure
    // path. There wip_ is left alone, so a failed refetch keeps the work already shown.
    auto work = response ? response->result.modelAs<VoruzaPublishWorkInProgress>() : nullptr;
    if (!work) {
        wipReloading_ = false;
        if (auto host = delegate())
            host->wipLoadDidFail(response ? response->error : nullptr);
        return;
    }
    wip_ = work;
    // Taken before the steps below so that the end of the method can check whether the controller
    // still exists.
    auto weak = weakSelf();
    if (!wipGated(*work)) {
        calculateStartingRevisionIndex();
        setUpWIP();
        // Comments are requested only while the list is empty, so a refetch of the work does not
        // fetch them again here. Naming the base class calls its reload directly and passes over
        // any override.
        if (currentItems().empty())
            GXNetworkTableController::reload();
        wipReloading_ = false;
    } else if (viewDidAppearHasBeenCalled_) {
        showMatureContentAlertWithAccess(long(work->matureAccess));
    }
    // The steps above may have closed the screen; the host hears of the work either way.
    if (auto self = weak.lock())
        if (auto host = self->delegate())
            host->wipLoadDidComplete(work);
}

void VoruzaPublishWIPDisplayViewController::reloadWIP()
{
    // Raised before the request goes out, so that the flag is already set if the answer comes at
    // once.
    wipReloading_ = true;
    loadWIP();
}

void VoruzaPublishWIPDisplayViewController::calculateStartingRevisionIndex()
{
    // Starts from the first entry, which also stays the result when no revision was asked for or
    // none matches. Null entries in the list are skipped.
    lastRevisionNumberViewed_ = 0;
    if (!wip_ || revisionId_.isNull())
        return;
    for (std::size_t i = 0; i < wip_->revisions.size(); ++i)
        if (wip_->revisions[i] && wipSameNumber(wip_->revisions[i]->revisionId, revisionId_)) {
            lastRevisionNumberViewed_ = i;
            return;
        }
}

void VoruzaPublishWIPDisplayViewController::setUpWIP()
{
    // Without a loaded view there is nothing to build into, and reading the view's bounds would
    // load it too early.
    if (!isViewLoaded())
        return;
    updateTitle();
    createWIPHeaderView();
    createRevisionsScrollViewContent();
    // This must come before the next two calls: the comment form is added to the wrapper made
    // here, and the description and date go into its labels.
    createDetailsArea();
    createAddCommentForm();
    updateDescriptionAndDate();
    // Replaces the spinner header with the real one. Raising setup_ then lets the layout request
    // below run the full layoutPass, which gives the new views their frames.
    tableView()->setTableHeaderView(tableHeaderView_);
    transitionalHeader_ = nullptr;
    setup_ = true;
    view()->setNeedsLayout();
}

// The current revision.

ns::Value VoruzaPublishWIPDisplayViewController::currentRevisionId() const
{
    // Yields a null value when there is no work, when the index is past the end, or when the entry
    // is null, so callers have to handle a null id.
    if (!wip_ || lastRevisionNumberViewed_ >= wip_->revisions.size() || !wip_->revisions[lastRevisionNumberViewed_])
        return {};
    return wip_->revisions[lastRevisionNumberViewed_]->revisionId;
}

cg::Image VoruzaPublishWIPDisplayViewController::currentRevisionImage() const
{
    // Covers the time before any image view exists, and an index past the last one; both give an
    // empty image.
    if (lastRevisionNumberViewed_ >= wipImagesArray_.size())
        return {};
    return wipImagesArray_[lastRevisionNumberViewed_]->image();
}

void VoruzaPublishWIPDisplayViewController::updateTitle()
{
    const long count = wip_ ? long(wip_->revisions.size()) : 0;
    const char* english = "Revision %d of %d";
    // The number runs against the index: with five revisions, index 0 reads as revision 5 of 5 and
    // index 4 as revision 1 of 5. Without a work both numbers are 0.
    setTitle(ns::formatLocalized(text("IDS_FOLIVOSDK_WIP_REVISION_NUMBER_OF_TOTAL", english), english,
                                 {count - long(lastRevisionNumberViewed_), count}));
    if (isViewLoaded())
        view()->setNeedsLayout();
}

void VoruzaPublishWIPDisplayViewController::updateDescriptionAndDate()
{
    // The labels are made by createDetailsArea, so a call that comes earlier has nothing to write
    // to and skips this block.
    if (wip_ && lastRevisionNumberViewed_ < wip_->revisions.size() && descriptionLabel_ && dateLabel_) {
        const auto& revision = wip_->revisions[lastRevisionNumberViewed_];
        // A missing description becomes empty text, which layoutDetailsWrapperView takes as the
        // sign to hide the heading. A revision without a date likewise clears the label, so the
        // previous revision's date does not linger.
        descriptionLabel_->setText(revision ? revision->revisionDescription.value_or("") : "");
        std::string date;
        if (revision && revision->createdOn) {
            ns::DateFormatter formatter;
            formatter.setLocale(ns::Locale::currentLocaleIdentifier());
            formatter.setDateFormat(text("IDS_FOLIVOSDK_WIP_REVISION_DESCRIPTION_DATE_FORMAT", "MMM d 'at' h:mma"));
            date = formatter.stringFromDate(*revision->createdOn);
        }
        dateLabel_->setText(date);
    }
    if (isViewLoaded())
        view()->setNeedsLayout();
}

void VoruzaPublishWIPDisplayViewController::revisionDidChange()
{
    if (commentTextField_ && commentTextField_->isFirstResponder())
        (void)commentTextField_->resignFirstResponder(); // a field that refuses keeps its text; nothing is lost
    // Both read lastRevisionNumberViewed_, so the index has to be updated before this method is
    // called.
    updateTitle();
    updateDescriptionAndDate();
}

void VoruzaPublishWIPDisplayViewController::scrollToRevision(unsigned long index, bool animated)
{
    if (!revisionsScrollView_)
        return;
    // The same page width as in layoutRevisionsScrollViewContent. With images of 280 and a spacing
    // of 10, index 2 scrolls to 580.
    const double page = revisionImageSize().width + revisionImageSpacing();
    revisionsScrollView_->scrollView()->setContentOffset({double(index) * page, 0}, animated);
}

// Colours and insets.

void VoruzaPublishWIPDisplayViewController::updateElementColors()
{
    auto custom = customizationDelegate();
    const bool margins = custom && custom->implementsComponentVerticalMargin();
    // A host that supplies margins gets a clear background in landscape, so whatever lies behind
    // the component shows in the gaps. In other cases the normal content colour is used.
    const ui::Color background =
        margins && isLandscape(*view()) ? ui::Color{0, 0, 0, 0} : FolivoColor::folivoContentBackgroundColor();
    view()->setBackgroundColor(background);
    if (tableView())
        tableView()->setBackgroundColor(background);
    // Touched only for hosts that implement the margin. A margin above 0 makes the refresh control
    // white; at 0 the tint is unset, which hands the colour back to the default.
    if (margins && pullToRefreshControl())
        pullToRefreshControl()->setTintColor(margin() > 0 ? std::optional<ui::Color>(ui::Color{1, 1, 1, 1})
                                                          : std::nullopt);
}

void VoruzaPublishWIPDisplayViewController::updateInsets()
{
    auto table = tableView();
    if (!table)
        return;
    const double m = margin();
    const double tab = tabViewHeight();
    const bool commenting = shouldAllowCommenting();
    // Leaves room below the rows for the tab bar and, if commenting is allowed, for the comment
    // bar.
    double bottom = tab + (commenting ? kVoruzaPublishWIPViewAddCommentFormHeight : 0);
    if (keyboardUp_) {
        const double footer = table->tableFooterView() ? table->tableFooterView()->frame().height() : 0;
        // The tab height is taken out again because the keyboard covers that area, and the
        // footer's height because it already gives room to scroll. With a keyboard of 216, a tab
        // bar of 49 and a footer of 63, the inset is the comment bar's height plus 153.
        bottom += keyboardHeight_ - tab - footer;
    } else if (m > 0) {
        bottom -= m;
    }
    auto content = table->contentInset();
    content.bottom = bottom;
    table->setContentInset(content);
    auto indicators = table->scrollIndicatorInsets();
    // The indicators get their own insets, built on the content insets set above. Adding the
    // margin at the bottom gives back what was subtracted while the keyboard is down.
    indicators.top = m + content.top;
    indicators.bottom = m + content.bottom + (commenting && m != 0 ? kVoruzaPublishWIPViewAddCommentFormHeight : 0);
    table->setScrollIndicatorInsets(indicators);
}

std::shared_ptr<ui::View> VoruzaPublishWIPDisplayViewController::footerView()
{
    auto custom = customizationDelegate();
    // A host that implements the footer decides alone: even a null answer is passed on and does
    // not bring in the default strip.
    if (custom && custom->implementsWIPTableFooterView())
        return custom->wipTableFooterView();
    auto strip = ui::View::create({0, 0, view()->bounds().width(), tabViewHeight() + kWipTableFooterExtra});
    strip->setBackgroundColor(ui::Color{0, 0, 0, 0});
    return strip;
}

void VoruzaPublishWIPDisplayViewController::updateTableFooterView()
{
    auto table = tableView();
    if (!table)
        return;
    table->setTableFooterView(footerView());
    // updateInsets reads the footer's height while the keyboard is up, so it has to follow the
    // assignment.
    if (table->tableFooterView())
        updateInsets();
}

// View life.

void VoruzaPublishWIPDisplayViewController::loadView()
{
    GXNetworkTableController::loadView();
    // The tab height feeds both the insets and the default footer, so a screen presented from the
    // SDK reserves no room for a tab bar.
    if (isPresentedFromSDK())
        setTabViewHeight(0);
}

void VoruzaPublishWIPDisplayViewController::viewDidLoad()
{
    GXNetworkTableController::viewDidLoad();
    updateElementColors();
    view()->setTintColor(accentColor());
    tableView()->setTintColor(accentColor());
    // Must precede startLoading: a work already held is set up at once, and that fills
    // revisionsScrollView_. The spinner header also has to go in first, or it would replace the
    // real header.
    createHeaderSkeleton();
    addTransitionalHeaderView();
    // A screen presented from the SDK does not start by itself here; its startLoading has to be
    // called from elsewhere.
    if (!isPresentedFromSDK())
        startLoading();
}

void VoruzaPublishWIPDisplayViewController::addTransitionalHeaderView()
{
    const auto bounds = view()->bounds();
    const double top = margin();
    // The outer view covers the full height and is clear; the inner panel begins below the margin,
    // so the gap at the top looks the same as it will after loading.
    auto outer = ui::View::create({0, 0, bounds.width(), bounds.height()});
    outer->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth);
    outer->setBackgroundColor(ui::Color{0, 0, 0, 0});
    auto inner = ui::View::create({0, top, bounds.width(), bounds.height() - top});
    inner->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth);
    inner->setBackgroundColor(FolivoColor::folivoBackgroundColor());
    auto spinner = ui::ActivityIndicatorView::create(ui::ActivityIndicatorViewStyle::Gray);
    // The spinner draws its spokes at its bounds' size: it keeps its own size, centred as the panel grows.
    spinner->setAutoresizingMask(ui::ViewAutoresizingFlexibleLeftMargin | ui::ViewAutoresizingFlexibleRightMargin |
                                 ui::ViewAutoresizingFlexibleTopMargin | ui::ViewAutoresizingFlexibleBottomMargin);
    const double side = ui::ActivityIndicatorView::sizeForStyle(ui::ActivityIndicatorViewStyle::Gray);
    // Centred from the panel's bounds: a spinner with a side of 20 in a panel 320 wide starts at
    // 150.
    spinner->setFrame({(inner->bounds().width() - side) / 2, (inner->bounds().height() - side) / 2, side, side});
    spinner->startAnimating();
    inner->addSubview(spinner);
    outer->addSubview(inner);
    transitionalHeader_ = outer;
    tableView()->setTableHeaderView(outer);
}

void VoruzaPublishWIPDisplayViewController::viewDidAppear(bool animated)
{
    GXNetworkTableController::viewDidAppear(animated);
    // Checked at each appearance, so a gated work brings up the alert again when the user returns
    // to this screen.
    if (wip_ && wipGated(*wip_))
        showMatureContentAlertWithAccess(long(wip_->matureAccess));
    if (commentBarLockedToBottom_)
        showCommentBarAfterAppearance();
    // Tells wipDidLoad that it may show the alert itself if a gated work arrives from now on.
    viewDidAppearHasBeenCalled_ = true;
}

void VoruzaPublishWIPDisplayViewController::viewWillLayoutSubviews()
{
    GXNetworkTableController::viewWillLayoutSubviews();
    // Before set-up the labels and the details wrapper do not exist, and layoutPass uses them
    // without checking.
    if (!setup_)
        return;
    auto weak = weakSelf();
    // Frames are set at once even if the layout happens inside someone else's animation, such as a
    // rotation.
    ui::View::performWithoutAnimation([weak] {
        if (auto self = weak.lock())
            self->layoutPass();
    });
}

void VoruzaPublishWIPDisplayViewController::willRotateToInterfaceOrientation(ui::InterfaceOrientation orientation,
                                                                             double duration)
{
    GXNetworkTableController::willRotateToInterfaceOrientation(orientation, duration);
    // The keyboard's height and the popover's anchor both belong to the old orientation, so both
    // are closed before the sizes change.
    hideKeyboardIfPresent();
    if (popover_)
        popover_->dismissPopoverAnimated(true);
}

void VoruzaPublishWIPDisplayViewController::didRotateFromInterfaceOrientation(ui::InterfaceOrientation orientation)
{
    GXNetworkTableController::didRotateFromInterfaceOrientation(orientation);
    updateElementColors();
    // Called again for its side effects: it rebuilds the table footer at the new width, puts the
    // empty overlay back in it and moves a locked comment bar.
    didLoad();
    // Without this flag layoutAddCommentForm would return early and keep the width and the lock
    // decision of the old orientation.
    commentFormNeedsLayout_ = true;
    view()->setNeedsLayout();
}

// The base's state hooks.

void VoruzaPublishWIPDisplayViewController::didLoad()
{
    GXNetworkTableController::didLoad();
    // The host's footer may be any view. One that does not implement the protocol, or no footer at
    // all, gives null here and simply receives no count.
    if (auto* footer = dynamic_cast<VoruzaPublishWIPDisplayFooterViewProtocol*>(wipFooterView_.get())) {
        const auto rows = currentItems();
        // The first row stands for the whole list: if it is a placeholder, the count is reported
        // as 0 and not as the number of grey rows.
        const bool placeholders =
            !rows.empty() && std::dynamic_pointer_cast<GXProjectMockCommentsTableItem>(rows.front()) != nullptr;
        footer->setCommentCount(placeholders ? 0 : rows.size());
    }
    // Has to come before the overlay is added, because it assigns a new footer and the overlay
    // would otherwise sit in the old one.
    updateTableFooterView();
    auto table = tableView();
    if (isEmpty() && !isLoading() && table && table->tableFooterView()) {
        table->tableFooterView()->addSubview(overlayView());
        layoutOverlayView();
    }
    if (commentBarLockedToBottom_)
        updateLockedCommentBarPosition();
}

void VoruzaPublishWIPDisplayViewController::showLoading(bool)
{
    // The spinner header and the empty thread's grey rows say it.
}

void VoruzaPublishWIPDisplayViewController::setViewHidden(bool)
{
    // The table stays: the gate alone hides it.
}

void VoruzaPublishWIPDisplayViewController::setScrollingEnabled(bool)
{
    // The argument is ignored: scrolling is off exactly while the pull-to-refresh control is
    // spinning.
    if (auto table = tableView())
        table->setScrollEnabled(!(pullToRefreshControl() && pullToRefreshControl()->isRefreshing()));
}

ui::Rect VoruzaPublishWIPDisplayViewController::rectForOverlayView()
{
    auto table = tableView();
    if (!table)
        return GXNetworkTableController::rectForOverlayView();
    const auto frame = table->frame();
    const double header = table->tableHeaderView() ? table->tableHeaderView()->frame().height() : 0;
    auto* navigation = navigationController();
    const double bar = navigation ? navigation->navigationBar()->frame().height() : 0;
    // The overlay fills what the header and the bars leave free. A table 667 high with a header of
    // 500 and bars of 64 in total leaves 103; a header of 600 would leave 3, which is raised to 88
    // so that the message keeps its room.
    const double height = std::max(kWipOverlayMinimum, frame.height() - header - (bar + kGXStatusHeight));
    return {frame.minX(), frame.minY() + header, frame.width(), height};
}

// Closing.

void VoruzaPublishWIPDisplayViewController::closeOrGoBack()
{
    auto* navigation = navigationController();
    // The controller may be presented itself or sit in a navigation controller that is. Only a
    // presented screen that also came from the SDK is dismissed through it; in other cases goBack
    // decides.
    const bool presented = presentingViewController() || (navigation && navigation->presentingViewController());
    if (presented && isPresentedFromSDK())
        VoruzaPublish::sharedInstance().dismissPublishComponent();
    else
        goBack();
}

// Info and share.

bool VoruzaPublishWIPDisplayViewController::popoverVisible() const
{
    return popover_ && popover_->isPopoverVisible();
}

void VoruzaPublishWIPDisplayViewController::presentFromTopMost(const std::shared_ptr<ui::ViewController>& controller)
{
    auto self = std::static_pointer_cast<ui::ViewController>(shared_from_this());
    // A controller that is already presenting something cannot present a second one, so the
    // request goes to the topmost controller, or to this one if none is found.
    auto top = GXViewUtilities::topMostViewControllerFromViewController(self);
    (top ? top : self)->presentViewController(controller, true);
}

void VoruzaPublishWIPDisplayViewController::presentInPopover(const std::shared_ptr<ui::ViewController>& content,
                                                             std::optional<ui::Size> size,
                                                             const std::shared_ptr<ui::View>& sender)
{
    // Callers must have set popover_ already. Without a size the popover keeps the one it has.
    if (size)
        popover_->setPopoverContentSize(*size);
    // The sender may sit deep in another view, so its bounds are converted into this view's
    // coordinates. Without a sender the popover points at an empty rectangle at the origin.
    const ui::Rect from = sender ? sender->convertRectToView(sender->bounds(), view().get()) : ui::Rect{};
    popover_->presentPopoverFromRect(from, view(), ui::PopoverArrowDirectionAny, true);
    presentingView_ = sender;
    // The popover rounds its content's own view; the viewer's look is square.
    const auto& children = content->childViewControllers();
    auto* first = children.empty() ? content->view().get() : children.front()->view().get();
    // Runs after presenting, because the popover's surrounding views are parents of the content
    // only from then on. If the content is a container, the walk starts at its first child's view.
    for (auto* above = first; above; above = above->superview())
        above->layer()->setCornerRadius(0);
}

void VoruzaPublishWIPDisplayViewController::goViewWIPInfo(const std::shared_ptr<ui::View>& sender)
{
    if (!wip_ || popoverVisible())
        return;
    auto info = VoruzaPublishWIPInfoController::create(wip_, delegate_, customizationDelegate_);
    info->setPresentedFromSDK(true);
    if (!isPad()) {
        presentFromTopMost(GXNavigationController::createWithRootViewController(info));
        return;
    }
    // The info panel and the share sheet share popover_, and the type of its content tells whose
    // it is. If it belongs to the other one, or none exists, a new popover is made; otherwise the
    // existing one is shown again with the content it has.
    if (!popover_ || !std::dynamic_pointer_cast<VoruzaPublishWIPInfoController>(popover_->contentViewController())) {
        popover_ = ui::PopoverController::create(info);
        popover_->setDelegate(weakSelf());
    }
    presentInPopover(popover_->contentViewController(), kInfoPopoverSize, sender);
}

void VoruzaPublishWIPDisplayViewController::goShareWIP(const std::shared_ptr<ui::View>& sender)
{
    if (!wip_ || popoverVisible())
        return;
    // The pointer is converted to the interface type before it goes into std::any, which remembers
    // the exact type stored. A reader asking for an ActivityItemSource would not find a pointer to
    // the work's own class.
    std::shared_ptr<ui::ActivityItemSource> item = wip_;
    auto sheet = ui::ActivityViewController::create({std::any(item)}, {});
    if (!isPad()) {
        presentFromTopMost(sheet);
        return;
    }
    if (!popover_ || !std::dynamic_pointer_cast<ui::ActivityViewController>(popover_->contentViewController())) {
        popover_ = ui::PopoverController::create(sheet);
        popover_->setDelegate(weakSelf());
    }
    presentInPopover(popover_->contentViewController(), std::nullopt, sender);
}

void VoruzaPublishWIPDisplayViewController::popoverControllerDidDismissPopover(ui::PopoverController&)
{
    presentingView_.reset();
}

// Links and avatars.

void VoruzaPublishWIPDisplayViewController::openWebURL(const std::string& url)
{
    if (auto host = delegate())
        host->openAppURL(std::nullopt, ns::URL::URLWithString(url));
}

void VoruzaPublishWIPDisplayViewController::didTapAvatarView(GXAvatarView& avatar)
{
    auto host = delegate();
    auto profile = avatar.profile();
    // Three things can be missing: the host, the profile and its address. In each case the tap has
    // no effect.
    if (host && profile && profile->url)
        host->openAppURL(std::nullopt, *profile->url);
}

// The revision images' full-screen pager.

std::optional<std::vector<std::string>> VoruzaPublishWIPDisplayViewController::imageUrls()
{
    std::vector<std::string> urls;
    for (const auto& image : wipImagesArray_)
        urls.push_back(image->urlPath().value_or(""));
    return urls;
}

std::optional<long> VoruzaPublishWIPDisplayViewController::numberOfImagesInZoomableImageView(GXZoomableImageView&)
{
    return long(wipImagesArray_.size());
}

std::optional<long>
VoruzaPublishWIPDisplayViewController::indexForCurrentImageInZoomableImageView(GXZoomableImageView& image)
{
    // Looks the view up by its path, then finds its position in the array; an unknown or missing
    // path gives -1. If two revisions share a path, the plain key belongs to the first, so the
    // second reports the first one's position, which shows the same picture.
    auto found = image.urlPath() ? wipImagesDict_.find(*image.urlPath()) : wipImagesDict_.end();
    if (found == wipImagesDict_.end())
        return -1;
    auto at = std::find(wipImagesArray_.begin(), wipImagesArray_.end(), found->second);
    return at == wipImagesArray_.end() ? -1 : long(at - wipImagesArray_.begin());
}
