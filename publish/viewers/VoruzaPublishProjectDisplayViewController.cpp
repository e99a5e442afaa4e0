/*
 * Loads one project by its id and shows it as the header of a table whose rows and footer follow
 * below. An answer goes from loadProject to projectDidLoad or projectDidFailToLoad, and a good one
 * ends in loadingDidFinish, which builds the layout, runs the base's reload and then tells the
 * host. Flags such as setupDelayed_, needsReloadOnAppear_ and projectNeedsRedisplay_ put work off
 * to a later call, so they have to change in the right order around it. What the host customises
 * is asked for at the time of use, with a fallback where it gives nothing. On a pad, info, share
 * and collections go into popovers, one at a time.
 */
#include "publish/viewers/VoruzaPublishProjectDisplayViewController.h"

#include "model/auth/base/VoruzaUXAuthManager.h"
#include "platform/net/HTTPRequestOperation.h"
#include "platform/foundation/text/Format.h"
#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/ui/controls/Keyboard.h"
#include "platform/foundation/runloop/Timer.h"
#include "platform/ui/containers/AlertController.h"
#include "platform/ui/containers/NavigationBar.h"
#include "platform/ui/containers/NavigationController.h"
#include "platform/ui/controls/ActivityIndicatorView.h"
#include "platform/ui/lists/RefreshControl.h"
#include "platform/ui/system/ActivityViewController.h"
#include "platform/ui/system/WebView.h"
#include "publish/VoruzaPublishScreens.h"
#include "publish/base/content/VoruzaPublishAPIClient.h"
#include "publish/base/content/VoruzaPublishContent.h"
#include "publish/base/parts/VoruzaPublishFunctions.h"
#include "publish/base/content/VoruzaPublishUser.h"
#include "publish/kit/GXNavigationController.h"
#include "publish/kit/GXTextField.h"
#include "publish/kit/base/FolivoColor.h"
#include "publish/kit/base/GXKitConstants.h"
#include "publish/kit/base/GXLocalization.h"
#include "publish/kit/base/GXViewUtilities.h"
#include "publish/project/VoruzaPublishProjectCollectionsController.h"
#include "publish/viewers/GXPopoverControllerBackgroundView.h"
#include "publish/viewers/VoruzaPublishProjectDisplayViewDefaultDelegate.h"
#include "publish/viewers/VoruzaPublishProjectInfoController.h"
#include "publish/viewers/VoruzaPublishProjectViewerSupport.h"

namespace {

using project_viewer::accentColor;
using project_viewer::signedIn;
using project_viewer::text;

// Gives 0 when there is no response, no operation or no HTTP answer. A lost connection therefore
// never matches the 404 test in projectDidFailToLoad and takes the path with the reload link.
long statusOf(const std::shared_ptr<VoruzaPublishNetworkResponse>& response)
{
    if (response && response->operation)
        if (auto answer = response->operation->response())
            return answer->statusCode();
    return 0;
}

// The view record's "appreciated", NO when the reply has none.
bool appreciatedIn(const ns::Value& reply)
{
    auto dictionary = reply.dictionary();
    return dictionary && dictionary->objectForKey("appreciated").boolValue();
}

} // namespace

VoruzaPublishProjectDisplayViewController::VoruzaPublishProjectDisplayViewController()
{
    setInfiniteScrollEnabled(true);
    setShouldReplaceFooterView(true);
}

VoruzaPublishProjectDisplayViewController::~VoruzaPublishProjectDisplayViewController()
{
    // The comment field resigned as the screen went off screen (viewWillDisappear); a field resigning here would
    // lay out views that are already going.
    removeWebviewAndAnimationDelegates();
}

// Wiring that needs a shared pointer to the finished object is done here, as the constructor
// cannot hand one out. A screen made in another way would lack its delegates, its project id and
// the keyboard notices.
std::shared_ptr<VoruzaPublishProjectDisplayViewController>
VoruzaPublishProjectDisplayViewController::createWithProjectId(const ns::Value& projectId)
{
    auto screen = make<VoruzaPublishProjectDisplayViewController>();
    // The default delegate speaks for a host that gives none; it refers back weakly.
    screen->defaultDelegate_ = VoruzaPublishProjectDisplayViewDefaultDelegate::create(screen);
    screen->delegate_ = screen->defaultDelegate_;
    screen->customizationDelegate_ = screen->defaultDelegate_;
    screen->projectId_ = projectId;
    // The notification centre keeps the block, so a strong pointer in it would keep the screen
    // alive as long as the observer is registered.
    std::weak_ptr<VoruzaPublishProjectDisplayViewController> weak = screen;
    for (const char* name : {ui::KeyboardWillShowNotification, ui::KeyboardWillHideNotification})
        screen->keyboardNotices_.push_back(
            ns::NotificationCenter::defaultCenter().addObserver(name, nullptr, [weak](const ns::Notification& notice) {
                if (auto self = weak.lock())
                    self->keyboardWillShowOrHide(notice);
            }));
    return screen;
}

std::shared_ptr<VoruzaPublishProjectDisplayViewController>
VoruzaPublishProjectDisplayViewController::createWithProject(const std::shared_ptr<VoruzaPublishProject>& project)
{
    // A null project gives an empty id; the screen is still made.
    return createWithProjectId(project ? project->projectId : ns::Value());
}

void VoruzaPublishProjectDisplayViewController::registerMaker()
{
    VoruzaPublishScreens::registerMaker(
        VoruzaPublishProjectDisplayViewControllerClass, [](const VoruzaPublishScreenArguments& arguments) {
            auto screen = createWithProjectId(arguments.identifier);
            // A delegate of another type, or none, is passed over, and the default delegate set in
            // createWithProjectId stays in place.
            if (auto host = std::dynamic_pointer_cast<VoruzaPublishProjectViewDelegate>(arguments.delegate))
                screen->setDelegate(host);
            return std::static_pointer_cast<ns::Object>(screen);
        });
}

// shared_from_this throws while no shared pointer owns the object, so this must not be called from
// the constructor or the destructor.
std::weak_ptr<VoruzaPublishProjectDisplayViewController> VoruzaPublishProjectDisplayViewController::weakSelf()
{
    return std::static_pointer_cast<VoruzaPublishProjectDisplayViewController>(shared_from_this());
}

double VoruzaPublishProjectDisplayViewController::margin() const
{
    auto custom = customizationDelegate();
    return custom && custom->implementsComponentVerticalMargin() ? custom->componentVerticalMargin() : 0;
}

// The component.

ui::Size VoruzaPublishProjectDisplayViewController::componentSizeInContainerView(ui::View& container)
{
    // The orientation is read from the screen's own view, the size from the container. In
    // landscape the width is the fixed constant whatever the container's width; otherwise the
    // container's width is taken. The height is the container's in both cases.
    const auto size = container.bounds().size;
    return {isLandscape(*view()) ? kLandscapeComponentWidth : size.width, size.height};
}

void VoruzaPublishProjectDisplayViewController::startLoading()
{
    loadProject();
}

// Loading.

void VoruzaPublishProjectDisplayViewController::loadProject()
{
    const ns::Value identifier = projectId_;
    // This runs even while setup is delayed. The request itself then waits for endSetupDelay,
    // which calls loadProject again from the top.
    willStartLoad();
    if (setupDelayed_)
        return;
    // The screen stays alive until its answer has run.
    auto self = std::static_pointer_cast<VoruzaPublishProjectDisplayViewController>(shared_from_this());
    VoruzaPublishProject::projectHTMLWithId(
        identifier, talentSearch_ ? VoruzaPublishCreativeIndex::Yes : VoruzaPublishCreativeIndex::No,
        [self](const std::shared_ptr<VoruzaPublishNetworkResponse>& response) {
            // Success means that the result holds a project. A null response, an empty result or a
            // model of another type counts as a failure, so projectDidLoad can use the response
            // and its project without checking them.
            if (response && response->result.modelAs<VoruzaPublishProject>())
                self->projectDidLoad(response);
            else
                self->projectDidFailToLoad(response);
        });
}

void VoruzaPublishProjectDisplayViewController::projectDidLoad(
    const std::shared_ptr<VoruzaPublishNetworkResponse>& response)
{
    setIsLoading(false);
    project_ = response->result.modelAs<VoruzaPublishProject>();
    // A project without a publishing date is not laid out: the host gets an error in place of
    // projectLoadDidComplete. project_ has been set by then.
    if (!project_->publishedOn) {
        reportUnpublished();
        return;
    }
    // viewWillAppear will load the project again, so laying out this answer would be wasted work.
    // After a login for mature content the answer is used in spite of the pending reload.
    if (needsReloadOnAppear_ && !loginForMatureContent_)
        return;
    // Without a signed-in user no view is recorded and appreciated_ keeps its value; the layout
    // follows at once.
    if (!signedIn()) {
        loadingDidFinish();
        return;
    }
    auto weak = weakSelf();
    // The layout waits for this second answer, so that appreciated_ is up to date when
    // rebuildProjectView runs. The block holds the screen weakly, unlike the one in loadProject: a
    // screen closed in the meantime is let go and the answer is dropped.
    VoruzaPublishProject::viewProjectWithId(project_->projectId,
                                            [weak](const std::shared_ptr<VoruzaPublishNetworkResponse>& viewed) {
                                                auto self = weak.lock();
                                                if (!self)
                                                    return;
                                                // A view that was not recorded changes nothing shown.
                                                if (viewed && viewed->result)
                                                    self->appreciated_ = appreciatedIn(viewed->result.value());
                                                // Outside the test above, so a failed view record
                                                // still brings up the project.
                                                self->loadingDidFinish();
                                            });
}

void VoruzaPublishProjectDisplayViewController::reportUnpublished()
{
    auto host = delegate();
    if (!host)
        return;
    const std::string title = text("IDS_FOLIVOSDK_PROJECT_LOAD_FAILED_UNPUBLISHED_PROMPT_TITLE", "Cannot load project");
    const std::string message =
        text("IDS_FOLIVOSDK_PROJECT_LOAD_FAILED_UNPUBLISHED_PROMPT_MESSAGE", "The project may have been unpublished.");
    auto info = ns::Dictionary::create();
    info->setObject(ns::Value(title), VoruzaPublishErrorTitleKey);
    // The same message goes in under two keys, so that a host reading the SDK's own key and code
    // reading the standard description both find it.
    info->setObject(ns::Value(message), VoruzaPublishErrorMessageKey);
    info->setObject(ns::Value(message), ns::kLocalizedDescriptionKey);
    host->projectLoadDidFail(
        ns::Error::create(VoruzaPublishErrorDomain, VoruzaPublishErrorCodeProjectUnpublished, info));
}

void VoruzaPublishProjectDisplayViewController::projectDidFailToLoad(
    const std::shared_ptr<VoruzaPublishNetworkResponse>& response)
{
    setIsLoading(false);
    if (pullToRefreshEnabled() && pullToRefreshControl())
        pullToRefreshControl()->endRefreshing();
    // On a 404 the screen changes nothing more of its own: no hint is shown, and the header stays
    // as it is.
    if (statusOf(response) == 404) {
        // The host decides: the page header closes the viewer.
        if (auto host = delegate())
            host->projectLoadDidFail(response ? response->error : nullptr);
        return;
    }
    // Any other failure before anything was laid out would leave the spinner turning for ever: the error hint
    // with its reload link takes the header's place. A shown layout stays as it is.
    if (projectView_ || !tableView())
        return;
    // The header has to go first. setViewHidden ignores its argument and hides the table when it
    // has no header, and showError lets the hint through only while the table is hidden. With the
    // spinner header still in place the table would stay visible and the hint would be suppressed.
    tableView()->setTableHeaderView(nullptr);
    transitionalHeader_ = nullptr;
    // The hint reads on the content's own background, not over the host showing through the margins.
    view()->setBackgroundColor(FolivoColor::folivoContentBackgroundColor());
    setViewHidden(true);
    showError(true, response ? response->error : nullptr);
    // Clearing the other hints on the way showed the table again; without a header it stays hidden.
    setViewHidden(true);
}

// The layout comes before the base's reload and the host's notice, so a host that reacts to
// projectLoadDidComplete finds the project already built.
void VoruzaPublishProjectDisplayViewController::loadingDidFinish()
{
    rebuildProjectView();
    superReload();
    if (auto host = delegate())
        host->projectLoadDidComplete(project_);
}

void VoruzaPublishProjectDisplayViewController::reload()
{
    // Paging starts over; with the last-page flag left up, the table would still count as read to
    // its end.
    setPage(1);
    setHitLastPage(false);
    if (pullToRefreshEnabled() && pullToRefreshControl())
        pullToRefreshControl()->beginRefreshing();
    // The argument has no effect: setScrollingEnabled looks at whether the refresh control is
    // turning. It therefore has to follow beginRefreshing, and without a refresh control the table
    // goes on scrolling.
    setScrollingEnabled(false);
    // A project already on screen stays there while its new version loads. The spinner is for a
    // screen that has neither a project nor a spinner yet.
    if (!projectView_ && !transitionalHeader_) {
        addTransitionalHeaderView();
        updateElementColors();
    }
    loadProject();
}

void VoruzaPublishProjectDisplayViewController::load()
{
    // The error hint's reload link: the spinner header again, then the project.
    if (!projectView_ && !transitionalHeader_)
        addTransitionalHeaderView();
    // The header is put back before this call, because setViewHidden shows the table by the
    // presence of a header alone.
    GXNetworkTableController::showError(false, nullptr);
    updateElementColors();
    loadProject();
}

// Reaches the base's reload past the override above. Calling reload from loadingDidFinish would
// load the project again, whose answer would end in loadingDidFinish once more, without end.
void VoruzaPublishProjectDisplayViewController::superReload()
{
    GXNetworkTableController::reload();
}

// Holds back the request in loadProject until endSetupDelay. The two are a flag and not a counter:
// two starts are undone by one end.
void VoruzaPublishProjectDisplayViewController::startSetupDelay()
{
    setupDelayed_ = true;
}

void VoruzaPublishProjectDisplayViewController::endSetupDelay()
{
    if (!setupDelayed_)
        return;
    // Lowered before the call, since loadProject returns early while it is up. The test above
    // keeps an end without a start from loading a second time.
    setupDelayed_ = false;
    loadProject();
}

void VoruzaPublishProjectDisplayViewController::startProjectLayoutDelay()
{
    projectLayoutDelayed_ = true;
}

void VoruzaPublishProjectDisplayViewController::endProjectLayoutDelay()
{
    if (!projectLayoutDelayed_)
        return;
    // Lowered first, so that the rebuild does not run with the delay still marked.
    projectLayoutDelayed_ = false;
    rebuildProjectView();
}

void VoruzaPublishProjectDisplayViewController::didLoginForMatureContent()
{
    // Until the new answer arrives there is no project, so info, share and add to collection do
    // nothing. The flag below makes projectDidLoad lay out that answer even when a reload on
    // appearing is pending.
    project_ = nullptr;
    loginForMatureContent_ = true;
    loadProject();
}

// Layout.

bool VoruzaPublishProjectDisplayViewController::showsTransitionalHeader() const
{
    // Having a spinner header is not enough: the table must be showing that very view. Once
    // another header has replaced it the answer is false, even if transitionalHeader_ is still
    // set.
    return transitionalHeader_ && tableView() && tableView()->tableHeaderView() == transitionalHeader_;
}

void VoruzaPublishProjectDisplayViewController::addTransitionalHeaderView()
{
    const auto bounds = view()->bounds();
    const double top = margin();
    auto outer = ui::View::create(bounds);
    outer->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth);
    outer->setBackgroundColor(ui::Color{0, 0, 0, 0});
    // The panel starts below the margin and is shorter by as much, while the outer view stays
    // clear above it. With a margin of 20 in a view 500 high it covers 20 to 500.
    auto inner = ui::View::create({0, top, bounds.width(), bounds.height() - top});
    inner->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth);
    inner->setBackgroundColor(FolivoColor::folivoBackgroundColor());
    auto spinner = ui::ActivityIndicatorView::create(ui::ActivityIndicatorViewStyle::Gray);
    // The spinner draws its spokes at the size of its bounds: it keeps its own size, centred as the panel grows.
    spinner->setAutoresizingMask(ui::ViewAutoresizingFlexibleLeftMargin | ui::ViewAutoresizingFlexibleRightMargin |
                                 ui::ViewAutoresizingFlexibleTopMargin | ui::ViewAutoresizingFlexibleBottomMargin);
    const double side = ui::ActivityIndicatorView::sizeForStyle(ui::ActivityIndicatorViewStyle::Gray);
    // Half of the space left over goes on each side: a spinner 20 wide in a panel 320 wide starts
    // at (320 - 20) / 2 = 150.
    spinner->setFrame({(inner->bounds().width() - side) / 2, (inner->bounds().height() - side) / 2, side, side});
    spinner->startAnimating();
    inner->addSubview(spinner);
    outer->addSubview(inner);
    transitionalHeader_ = outer;
    tableView()->setTableHeaderView(outer);
}

void VoruzaPublishProjectDisplayViewController::updateElementColors()
{
    auto custom = customizationDelegate();
    // Asks whether the host supplies a margin at all, not whether it is above 0. A host with
    // margins shows through in landscape, where the background is clear; in the other cases the
    // content background is painted. didRotateFromInterfaceOrientation calls this again because
    // the answer depends on the orientation.
    const bool margins = custom && custom->implementsComponentVerticalMargin();
    const ui::Color background =
        margins && isLandscape(*view()) ? ui::Color{0, 0, 0, 0} : FolivoColor::folivoContentBackgroundColor();
    view()->setBackgroundColor(background);
    if (tableView())
        tableView()->setBackgroundColor(background);
    // White stands out where the host shows through; a margin of 0 takes the tint back to the
    // default. For a host without margins the tint is not touched.
    if (margins && pullToRefreshControl())
        pullToRefreshControl()->setTintColor(margin() > 0 ? std::optional<ui::Color>(ui::Color{1, 1, 1, 1})
                                                          : std::nullopt);
}

// Works out the room below the rows from the tab bar, the comment form, the keyboard, the margin
// and the host's extra insets. It reads the table's footer, so it has to run after the footer is
// set.
void VoruzaPublishProjectDisplayViewController::updateInsets()
{
    auto table = tableView();
    if (!table)
        return;
    const double m = margin();
    const double tab = tabViewHeight();
    auto custom = customizationDelegate();
    const ui::EdgeInsets extra = custom ? custom->additionalContentInsets() : ui::EdgeInsets{};
    const bool commenting = commentingAllowed();
    double bottom = tab + GXTableViewController::kFooterGap;
    if (commenting)
        bottom += kVoruzaPublishProjectViewAddCommentFormHeight;
    if (keyboardUp_) {
        const double footer = table->tableFooterView() ? table->tableFooterView()->frame().height() : 0;
        // The tab height added above is taken off again, as the keyboard covers the tab bar, and
        // the footer's height counts as room already there. With a keyboard of 216, a tab bar of
        // 49 and a footer of 100 this adds 67, which leaves 116 plus the gap and the form.
        bottom += keyboardHeight_ - tab - footer;
    } else if (m > 0) {
        // The margin is taken off while the keyboard is down. With the keyboard up this branch is
        // skipped and the margin plays no part in the content inset.
        bottom -= m;
    }
    // The current insets are read, changed and written back, so the top, left and right sides keep
    // what others have set.
    auto content = table->contentInset();
    content.bottom = bottom + extra.bottom;
    table->setContentInset(content);
    auto indicators = table->scrollIndicatorInsets();
    indicators.top = m + content.top;
    // The margin is added back here, and the form is counted once more when there is both a form
    // and a margin. With a margin of 20, a content inset of 150, a form of 44 and a gap of 10 this
    // gives 20 + 150 + 44 - 10 = 204; with no margin, 150 - 10 = 140.
    indicators.bottom = m + content.bottom +
                        (commenting && m != 0 ? kVoruzaPublishProjectViewAddCommentFormHeight : 0) -
                        GXTableViewController::kFooterGap;
    table->setScrollIndicatorInsets(indicators);
}

void VoruzaPublishProjectDisplayViewController::updateTableFooterView()
{
    auto table = tableView();
    if (!table)
        return;
    auto footer = footerView();
    // A null footer is passed on too and takes the old one away; the insets are then left as they
    // were. With a footer they are worked out after this line, because updateInsets reads its
    // height from the table.
    table->setTableFooterView(footer);
    if (footer)
        updateInsets();
}

// View life.

void VoruzaPublishProjectDisplayViewController::loadView()
{
    GXNetworkTableController::loadView();
    // A component shown by the SDK leaves no room for a tab bar: updateInsets then counts 0 for
    // it.
    if (isPresentedFromSDK())
        setTabViewHeight(0);
    // The screen loads its project itself.
    setAutoloading(false);
}

void VoruzaPublishProjectDisplayViewController::viewDidLoad()
{
    GXNetworkTableController::viewDidLoad();
    updateElementColors();
    view()->setTintColor(accentColor());
    tableView()->setTintColor(accentColor());
    // On a pad the table stretches with the screen. Elsewhere its width and height are fixed and
    // just its side margins give way, which keeps it centred.
    tableView()->setAutoresizingMask(
        isPad() ? ui::ViewAutoresizingFlexibleLeftMargin | ui::ViewAutoresizingFlexibleWidth |
                      ui::ViewAutoresizingFlexibleRightMargin | ui::ViewAutoresizingFlexibleHeight
                : ui::ViewAutoresizingFlexibleLeftMargin | ui::ViewAutoresizingFlexibleRightMargin);
    tableView()->setScrollIndicatorInsets({});
    addTransitionalHeaderView();
    // Presented from the SDK, the screen stops at the spinner header here, and the load has to be
    // started by a call from outside this method.
    if (!isPresentedFromSDK())
        startLoading();
}

void VoruzaPublishProjectDisplayViewController::viewWillAppear(bool animated)
{
    GXNetworkTableController::viewWillAppear(animated);
    if (needsReloadOnAppear_) {
        // Cleared before the load: projectDidLoad drops an answer that arrives while this flag is
        // up, so the reload would otherwise show nothing.
        needsReloadOnAppear_ = false;
        loadProject();
    }
}

void VoruzaPublishProjectDisplayViewController::viewDidAppear(bool animated)
{
    GXNetworkTableController::viewDidAppear(animated);
    // Tested on every appearance, so the alert can come again when a screen that covered this one
    // closes. An access value of 0 asks for nothing.
    if (project_ && project_->matureContent && project_->matureAccess != 0)
        showMatureContentAlertWithAccess(long(project_->matureAccess));
    if (commentBarLockedToBottom_)
        showCommentBarAfterAppearance();
    viewDidAppearHasBeenCalled_ = true;
}

void VoruzaPublishProjectDisplayViewController::viewWillDisappear(bool animated)
{
    GXNetworkTableController::viewWillDisappear(animated);
    hideKeyboardIfPresent();
}

void VoruzaPublishProjectDisplayViewController::viewWillLayoutSubviews()
{
    GXNetworkTableController::viewWillLayoutSubviews();
    // willRotateToInterfaceOrientation raises the flag, and the rebuild waits for this layout pass
    // instead of running before the view has turned.
    if (!projectNeedsRedisplay_)
        return;
    auto weak = weakSelf();
    // Keeps the rebuilt views from sliding into place as part of a rotation's animation.
    ui::View::performWithoutAnimation([weak] {
        auto self = weak.lock();
        if (!self)
            return;
        self->rebuildProjectView();
        if (self->tableView())
            self->tableView()->reloadData();
        self->projectNeedsRedisplay_ = false;
    });
}

void VoruzaPublishProjectDisplayViewController::willRotateToInterfaceOrientation(ui::InterfaceOrientation orientation,
                                                                                 double duration)
{
    GXNetworkTableController::willRotateToInterfaceOrientation(orientation, duration);
    hideKeyboardIfPresent();
    projectNeedsRedisplay_ = true;
    // Whatever hangs on a place in the old layout is closed before the turn: the popover, the
    // share sheet and any presented screen. The sheet is held weakly, so it may be gone already.
    if (popover_)
        popover_->dismissPopoverAnimated(true);
    if (auto sheet = shareSheet_.lock(); sheet && sheet->isShown())
        sheet->cancel();
    if (presentedViewController())
        dismissViewControllerAnimated(false);
}

void VoruzaPublishProjectDisplayViewController::didRotateFromInterfaceOrientation(ui::InterfaceOrientation orientation)
{
    GXNetworkTableController::didRotateFromInterfaceOrientation(orientation);
    updateElementColors();
    // Run again for its footer work: it refreshes the count, sets the table's footer and, through
    // updateTableFooterView, brings the insets up to date for the new orientation.
    didLoad();
    commentFormNeedsLayout_ = true;
    view()->setNeedsLayout();
}

void VoruzaPublishProjectDisplayViewController::hideKeyboardIfPresent()
{
    // Does nothing, not even to the comment bar, unless the comment field has the focus. It can
    // thus be called freely on rotation and on leaving.
    if (!commentTextField_ || !commentTextField_->isFirstResponder())
        return;
    (void)commentTextField_->resignFirstResponder(); // refused only by a field that keeps its text; the view
    (void)view()->endEditing(true);                  // still ends editing below, and its answer changes nothing
    updateCommentBarForScrollPosition();
}

// The web views are held weakly and may outlive the screen, so their delegate is cleared before
// the list is. The page timer is invalidated as well, since letting go of the pointer alone need
// not stop a timer that a run loop holds.
void VoruzaPublishProjectDisplayViewController::removeWebviewAndAnimationDelegates()
{
    for (auto& weak : webViews_)
        if (auto web = weak.lock())
            web->setDelegate({});
    webViews_.clear();
    modulePages_.clear();
    if (pageTimeout_) {
        pageTimeout_->invalidate();
        pageTimeout_ = nullptr;
    }
}

// The base's state hooks.

void VoruzaPublishProjectDisplayViewController::showLoading(bool)
{
    // The spinner header and the infinite-scroll footer say it.
}

void VoruzaPublishProjectDisplayViewController::showEmpty(bool show)
{
    // The empty hint is placed inside the table's footer by didLoad, so without a footer a request
    // to show it becomes a request to hide it.
    GXNetworkTableController::showEmpty(tableView() && tableView()->tableFooterView() ? show : false);
}

void VoruzaPublishProjectDisplayViewController::showError(bool show, const ns::ErrorPtr& error)
{
    // The error hint needs a hidden table, which setViewHidden gives when there is no header. A
    // failure while a project is on screen therefore does not cover it.
    GXNetworkTableController::showError(tableView() && tableView()->isHidden() ? show : false, error);
}

std::shared_ptr<ui::View> VoruzaPublishProjectDisplayViewController::footerView()
{
    auto custom = customizationDelegate();
    return custom && custom->implementsProjectTableFooterView() ? custom->projectTableFooterView() : nullptr;
}

// The argument is ignored: the table is hidden exactly when it has no header. Callers have to set
// or clear the header first.
void VoruzaPublishProjectDisplayViewController::setViewHidden(bool)
{
    if (auto table = tableView())
        table->setHidden(!table->tableHeaderView());
}

// The argument is ignored here too: scrolling is off while the refresh control turns and on
// otherwise, also when there is no such control.
void VoruzaPublishProjectDisplayViewController::setScrollingEnabled(bool)
{
    if (auto table = tableView())
        table->setScrollEnabled(!(pullToRefreshControl() && pullToRefreshControl()->isRefreshing()));
}

ui::Rect VoruzaPublishProjectDisplayViewController::rectForOverlayView()
{
    const auto bounds = view()->bounds();
    // The empty hint lies in the footer, so its strip starts at 0 and is 100 high. The other hints
    // lie over the whole view, below the bars.
    if (isEmpty() && !isLoading())
        return {0, 0, bounds.width(), 100};
    auto* navigation = navigationController();
    if (presentingViewController() || (navigation && navigation->presentingViewController()))
        return GXNetworkTableController::rectForOverlayView();
    const double bar = navigation ? navigation->navigationBar()->frame().height() : 0;
    // With a navigation bar of 44 and a status bar of 20, the overlay of a view 568 high starts at
    // 64 and is 504 high.
    const double top = bar + GXStatusHeight();
    return {0, top, bounds.width(), bounds.height() - top};
}

void VoruzaPublishProjectDisplayViewController::didLoad()
{
    GXNetworkTableController::didLoad();
    // The footer may be any view; one that does not take part in the protocol, or a null one,
    // gives a null cast and no count is set.
    if (auto* footer = dynamic_cast<VoruzaPublishProjectDisplayFooterViewProtocol*>(projectFooterView_.get())) {
        const auto rows = currentItems();
        // The first row decides for all: placeholder rows stand in for comments and must not be
        // counted. Three placeholders give 0, three comments give 3.
        const bool placeholders =
            !rows.empty() && std::dynamic_pointer_cast<GXProjectMockCommentsTableItem>(rows.front()) != nullptr;
        footer->setCommentCount(placeholders ? 0 : long(rows.size()));
    }
    updateTableFooterView();
    auto table = tableView();
    // Follows updateTableFooterView on purpose, as the footer may just have been replaced and the
    // overlay has to go into the new one.
    if (isEmpty() && !isLoading() && table && table->tableFooterView()) {
        table->tableFooterView()->addSubview(overlayView());
        layoutOverlayView();
    }
}

// Closing.

void VoruzaPublishProjectDisplayViewController::closeOrGoBack()
{
    auto* navigation = navigationController();
    // The screen may be presented itself or sit in a presented navigation controller. Dismissing
    // the component takes both a presentation and the SDK's mark; a screen with just one of them
    // goes back instead.
    const bool presented = presentingViewController() || (navigation && navigation->presentingViewController());
    if (presented && isPresentedFromSDK())
        VoruzaPublish::sharedInstance().dismissPublishComponent();
    else
        goBack();
}

// Info, share and add to collection.

bool VoruzaPublishProjectDisplayViewController::popoverVisible() const
{
    // A share sheet counts on a pad alone, where it is a popover. shareSheet_ is weak, so a sheet
    // that has been released no longer blocks the next one.
    auto sheet = shareSheet_.lock();
    return (popover_ && popover_->isPopoverVisible()) || (sheet && sheet->isShown() && isPad());
}

ui::Rect VoruzaPublishProjectDisplayViewController::senderRect(const std::shared_ptr<ui::View>& sender)
{
    if (!sender)
        return {};
    // Popovers are presented in this screen's view, so the sender's bounds are converted from its
    // own coordinates to that view's. Without a sender the rectangle is empty.
    return sender->convertRectToView(sender->bounds(), view().get());
}

// Climbs from the given view through all its superviews. It has to be called after presenting,
// when the content has been put inside the popover's own views.
void VoruzaPublishProjectDisplayViewController::squareCornersFrom(const std::shared_ptr<ui::View>& view)
{
    // The popover rounds its content's own view, so the pass starts there.
    for (auto* above = view.get(); above; above = above->superview())
        above->layer()->setCornerRadius(0);
}

void VoruzaPublishProjectDisplayViewController::presentFromTopMost(
    const std::shared_ptr<ui::ViewController>& controller)
{
    auto self = std::static_pointer_cast<ui::ViewController>(shared_from_this());
    // A controller that already presents another cannot present a second one, so the screen on top
    // of the stack is asked to do it; this one steps in when none is found.
    auto top = GXViewUtilities::topMostViewControllerFromViewController(self);
    (top ? top : self)->presentViewController(controller, true);
}

void VoruzaPublishProjectDisplayViewController::goViewProjectInfo(const std::shared_ptr<ui::View>& sender)
{
    if (!project_ || popoverVisible())
        return;
    auto info = VoruzaPublishProjectInfoController::create(project_, delegate_, customizationDelegate_);
    info->setPresentedFromSDK(true);
    if (!isPad()) {
        presentFromTopMost(GXNavigationController::createWithRootViewController(info));
        return;
    }
    // A popover that already holds an info screen is used again with that content. One that holds
    // something else, such as the collections, is replaced by a new popover.
    if (!popover_ ||
        !std::dynamic_pointer_cast<VoruzaPublishProjectInfoController>(popover_->contentViewController())) {
        popover_ = ui::PopoverController::create(info);
        popover_->setDelegate(weakSelf());
    }
    popover_->setPopoverContentSize(kPopoverSize);
    popover_->presentPopoverFromRect(senderRect(sender), view(), ui::PopoverArrowDirectionAny, true);
    popoverPresenter_ = sender;
    squareCornersFrom(popover_->contentViewController()->view());
}

void VoruzaPublishProjectDisplayViewController::goShareProject(const std::shared_ptr<ui::View>& sender)
{
    if (!project_ || popoverVisible())
        return;
    // std::any is read back by exact type, so the project is turned into a pointer to the item
    // source before it is wrapped.
    std::shared_ptr<ui::ActivityItemSource> item = project_;
    auto sheet = ui::ActivityViewController::create({std::any(item)}, {});
    shareSheet_ = sheet;
    if (!isPad()) {
        presentFromTopMost(sheet);
        return;
    }
    // The sheet keeps its own size in its own popover.
    sheet->presentFromRect(senderRect(sender), view(), ui::PopoverArrowDirectionAny);
    popoverPresenter_ = sender;
    const auto& children = sheet->childViewControllers();
    squareCornersFrom(children.empty() ? sheet->view() : children.front()->view());
}

void VoruzaPublishProjectDisplayViewController::goAddToCollection(const std::shared_ptr<ui::View>& sender)
{
    if (!project_)
        return;
    if (signedIn()) {
        // A pad shows it in the popover, which waits while another shows: the host hears of no screen then.
        if (isPad() && popoverVisible())
            return;
        if (auto host = delegate())
            host->addToCollectionsWillShow();
        auto collections = VoruzaPublishProjectCollectionsController::createWithProject(project_, shuffleMode_);
        if (isPad()) {
            showPopoverWithController(collections, sender);
        } else if (auto* navigation = navigationController()) {
            navigation->pushViewController(collections, true);
        }
        if (auto host = delegate())
            host->addToCollectionsDidShow();
        return;
    }
    // A project without owners still asks: the name is then empty, never a placeholder.
    std::string owner;
    // The name is optional and the first owner may be null, so each step is tested before the next
    // one reads through it.
    if (!project_->owners.empty() && project_->owners.front() && project_->owners.front()->displayName)
        owner = *project_->owners.front()->displayName;
    const char* fallback = "Log In to Folivo to Add %@'s Work to a Collection";
    // The owner's name takes the place of %@: with the English text and the name Ana, the title
    // reads "Log In to Folivo to Add Ana's Work to a Collection".
    const std::string title = ns::formatLocalized(
        text("IDS_FOLIVOSDK_PROJECT_LOGIN_TO_ADD_TO_COLLECTION_PROMPT_TITLE", fallback), fallback, {owner});
    auto alert = ui::AlertController::create(title, "", ui::AlertControllerStyle::Alert);
    alert->addAction(
        ui::AlertAction::create(text("IDS_FOLIVOSDK_PROJECT_LOGIN_TO_ADD_TO_COLLECTION_PROMPT_CANCEL", "Ignore"),
                                ui::AlertActionStyle::Cancel));
    auto weak = weakSelf();
    alert->addAction(ui::AlertAction::create(
        text("IDS_FOLIVOSDK_PROJECT_LOGIN_TO_ADD_TO_COLLECTION_PROMPT_CONFIRM", "Log In"),
        ui::AlertActionStyle::Default, [weak](ui::AlertAction&) {
            auto self = weak.lock();
            if (!self)
                return;
            // No completion is passed, so nothing here goes on to add the project after the login;
            // the user has to ask for it again.
            if (auto custom = self->customizationDelegate(); custom && custom->implementsRequestLoginWithCompletion())
                custom->requestLoginWithCompletion(nullptr);
        }));
    presentFromTopMost(alert);
}

void VoruzaPublishProjectDisplayViewController::showPopoverWithController(
    const std::shared_ptr<ui::ViewController>& controller, const std::shared_ptr<ui::View>& presenter)
{
    if (!isPad() || !controller || popoverVisible())
        return;
    auto navigation = GXNavigationController::createWithRootViewController(controller);
    navigation->setPopoverParent(weakSelf());
    popoverPresenter_ = presenter;
    auto current =
        popover_ ? std::dynamic_pointer_cast<ui::NavigationController>(popover_->contentViewController()) : nullptr;
    auto top = current ? current->topViewController() : nullptr;
    // The std::string makes this compare the characters of the class names, where two char
    // pointers would compare addresses. The content is replaced when the popover has no navigation
    // controller, as after the info screen, or when its top screen is of another class.
    if (!top || std::string(top->className()) != controller->className()) {
        if (popover_) {
            popover_->setContentViewController(navigation);
        } else {
            popover_ = ui::PopoverController::create(navigation);
            // The background is set when the popover is made; a popover used again for other
            // content keeps the look it has.
            if (!isPresentedFromSDK()) {
                popover_->setPopoverBackgroundViewClass(GXPopoverControllerBackgroundView::viewClass());
                popover_->setBackgroundColor(ui::Color{1, 1, 1, 1});
            }
        }
        popover_->setDelegate(weakSelf());
    }
    navigation->setPopover(popover_);
    popover_->setPopoverContentSize(kPopoverSize);
    popover_->presentPopoverFromRect(senderRect(presenter), view(), ui::PopoverArrowDirectionUp, true);
    // The content is a navigation controller, whose first child is the screen inside it. Starting
    // there clears the corners of that screen and of all that surrounds it.
    const auto& children = popover_->contentViewController()->childViewControllers();
    if (!children.empty())
        squareCornersFrom(children.front()->view());
}

void VoruzaPublishProjectDisplayViewController::popoverControllerDidDismissPopover(ui::PopoverController&)
{
    // With the sender forgotten, a later repositioning leaves the rectangle and the view as they
    // were passed in.
    popoverPresenter_.reset();
}

void VoruzaPublishProjectDisplayViewController::popoverControllerWillRepositionPopoverToRect(
    ui::PopoverController&, ui::Rect& rect, std::shared_ptr<ui::View>& inView)
{
    // The popover follows its sender after a rotation.
    if (auto presenter = popoverPresenter_.lock()) {
        // Both are changed through the references and have to change together, since the rectangle
        // is in the coordinates of this screen's view.
        rect = senderRect(presenter);
        inView = view();
    }
}
