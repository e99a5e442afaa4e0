/*
 * Runs the home screen: the project list, the grid it pinches into, the blurred background, the
 * edit-mode covers, the alerts and the zoom into and out of a page. Changes in the model and the
 * account arrive at modelChanged, which passes them to the part concerned. The list and grid form
 * a small state machine, List, Transitioning and Grid, whose look is a function of a progress from
 * 0 to 1. The page zoom is separate: openPageAtCell records the cell's frame, closePage shrinks
 * the page back onto it, and zooming_ keeps the list in the window meanwhile.
 */
#include "app/organizer/OrganizerView.h"

#include "app/core/base/AppRatingCommands.h"
#include "app/core/base/MemoryCommands.h"
#include "app/core/base/RootViewHost.h"
#include "app/drawing/commands/AppModeCommands.h"
#include "app/drawing/DrawingScreenHost.h"
#include "app/drawing/PellocContainerView.h"
#include "app/model/AppData.h"
#include "app/model/AppDataConstants.h"
#include "app/model/AppState.h"
#include "app/model/Model.h"
#include "app/model/ViewConstants.h"
#include "app/organizer/gallery/GalleryProjectDelegate.h"
#include "app/organizer/GridCollectionView.h"
#include "app/organizer/GridCollectionViewLayout.h"
#include "app/organizer/OrganizerToolsView.h"
#include "app/organizer/pages/PageCollectionView.h"
#include "app/organizer/pages/PageCollectionViewCell.h"
#include "app/organizer/projects/ProjectCollectionView.h"
#include "app/organizer/projects/ProjectCollectionViewCell.h"
#include "app/organizer/projects/ProjectCollectionViewLayout.h"
#include "app/organizer/coaching/TutorialUtils.h"
#include "app/organizer/base/CoachingCommands.h"
#include "app/organizer/base/OrganizerConstants.h"
#include "app/organizer/base/PellocRenditionView.h"
#include "app/page/PageRendition.h"
#include "app/page/PageRenditionManager.h"
#include "app/page/ProjectCommands.h"
#include "app/sync/SyncCommands.h"
#include "device/kit/VoruzaDevice.h"
#include "kit/Localization.h"
#include "kit/TWKErrorPresenter.h"
#include "kit/account/TWKAccountModel.h"
#include "kit/assets/TWKAssetKitInstallation.h"
#include "kit/assets/TWKCollectionAsset.h"
#include "kit/assets/TWKDocumentAsset.h"
#include "kit/assets/TWKProjectAsset.h"
#include "platform/foundation/AppConfiguration.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/runloop/RunLoop.h"
#include "platform/foundation/objects/Selector.h"
#include "platform/ui/kernel/Application.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/controls/ImageNamed.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/gestures/PinchGestureRecognizer.h"
#include "platform/ui/gestures/TapGestureRecognizer.h"
#include "sharedui/OGQZoomTransitions.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr const char* kModePath = "instance.appMode";
constexpr const char* kOrganizerViewScrollingPath = "instance.projectsScrolling";
constexpr const char* kAuthExpiredPath = "instance.authenticationExpired";
constexpr const char* kCloudExpiredPath = "instance.cloudAccessExpired";
constexpr const char* kProjectPath = "instance.project";
// These two are not registered as observed paths. observeFocusedProject listens on the project
// itself under the short keys below and passes these names to modelChanged, which uses them to
// choose a case.
constexpr const char* kOrganizerViewDocumentsChangedPath = "instance.project.documentsChangedCount";
constexpr const char* kProjectMergedPath = "instance.project.projectMergedCount";
constexpr const char* kDocumentsChangedKey = "documentsChangedCount";
constexpr const char* kProjectMergedKey = "projectMergedCount";
constexpr const char* kChangeCountPath = "changeCount";
constexpr const char* kFadeInBackground = "fadeInBackground";

// The time of one fade. Changing the picture takes a fade out and a fade in, so a second in all.
constexpr double kBackgroundFade = 0.5;
constexpr double kBackgroundAlpha = 0.5;
constexpr double kCoverFade = 0.25;
constexpr double kListDuration = 0.5;
constexpr double kTransitionDamping = 0.8;
constexpr double kZoomDuration = 0.35;
constexpr double kZoomDamping = 0.9;
constexpr double kVeilAlpha = 0.7;

AppMode organizerViewAppMode()
{
    auto model = Model::instance();
    return model ? model->appMode() : AppMode::Organizer;
}

std::shared_ptr<AppState> appState()
{
    auto model = Model::instance();
    return model && model->appData() ? model->appData()->appState() : nullptr;
}

double clamp01(double value)
{
    return std::clamp(value, 0.0, 1.0);
}

// Each call needs one matching takeTouches. The two zooms make that call in their completion
// blocks, ahead of the return for a view that has gone, or the app would stay deaf to touches.
void ignoreTouches()
{
    ui::Application::sharedApplication()->beginIgnoringInteractionEvents();
}

void takeTouches()
{
    ui::Application::sharedApplication()->endIgnoringInteractionEvents();
}

std::shared_ptr<PellocContainerView> drawingArea()
{
    auto host = DrawingScreenHost::current();
    // Callers have to expect null when there is no drawing screen; the zooms then use this view's
    // bounds in place of the page.
    return host ? host->pellocContainerView() : nullptr;
}

// Gives -1 for a null project, for a missing root collection and for a project that is not in it,
// so callers have one value to test.
long indexInRoot(const std::shared_ptr<TWKAnyProjectAsset>& project)
{
    auto model = Model::instance();
    auto collection = model ? model->rootCollection() : nullptr;
    if (!project || !collection)
        return -1;
    const std::int64_t index = collection->indexOfAsset(project);
    return index == TWKCollectionAsset::kNotFound ? -1 : long(index);
}

} // namespace

std::shared_ptr<OrganizerView> OrganizerView::initWithFrame(const ui::Rect& frame)
{
    auto view = make<OrganizerView>();
    // The frame comes first because build places the list through listFrame, which reads the
    // bounds. The observers follow build because their handlers use the subviews unchecked, and
    // the background is set once by hand since no change has been reported yet.
    view->setFrame(frame);
    view->build({0, 0, frame.width(), frame.height()});
    view->addObservers();
    view->updateBackgroundRendition();
    return view;
}

void OrganizerView::build(const ui::Rect& whole)
{
    setBackgroundColor(ui::Color{1, 1, 1, 1});
    const unsigned long fill = ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight;

    // The order of adding is the order of depth: gradient, blurred picture, list, tool strip,
    // covers. The grid, and the list on its return, are later inserted relative to these views,
    // which keeps them under the strip.
    backgroundGradientView_ = ui::ImageView::create(ui::imageNamed("organizer_background.png"));
    backgroundGradientView_->setFrame(whole);
    backgroundGradientView_->setAutoresizingMask(fill);
    // The gradient's picture has no clear pixel: the white under it is not painted.
    backgroundGradientView_->layer()->setOpaque(true);
    addSubview(backgroundGradientView_);

    backgroundImageView_ = ui::ImageView::create();
    backgroundImageView_->setFrame(whole);
    backgroundImageView_->setAutoresizingMask(fill);
    backgroundImageView_->setAlpha(1);
    addSubview(backgroundImageView_);

    projectCollectionView_ = ProjectCollectionView::initWithFrame(listFrame(), ProjectCollectionViewLayout::create());
    addSubview(projectCollectionView_);

    organizerToolsView_ = OrganizerToolsView::initWithFrame({0, 0, OrganizerConstants::toolbarWidth(), whole.height()});
    organizerToolsView_->setAutoresizingMask(ui::ViewAutoresizingFlexibleHeight);
    addSubview(organizerToolsView_);

    // Added last so that the covers lie over the list and the strip and receive the taps in edit
    // mode.
    leftCoverView_ = makeCoverView(OrganizerConstants::projectEditModeLeftCoverFrame());
    rightCoverView_ = makeCoverView(OrganizerConstants::projectEditModeRightCoverFrame());
}

std::shared_ptr<ui::View> OrganizerView::makeCoverView(const ui::Rect& frame)
{
    auto cover = ui::View::create(frame);
    cover->setBackgroundColor(OrganizerConstants::translucentBackgroundColor());
    cover->setAlpha(OrganizerConstants::translucentBackgroundAlpha());
    // Covers start hidden and so take no touches; updateViewVisibility tests this flag to learn
    // whether they are showing.
    cover->setHidden(true);
    auto tap = ui::TapGestureRecognizer::create();
    tap->addTarget(this, "handleCoverViewTap:", [this](ui::GestureRecognizer& recognizer) {
        if (recognizer.state() == ui::GestureRecognizerStateRecognized)
            handleCoverViewTap();
    });
    cover->addGestureRecognizer(tap);
    addSubview(cover);
    return cover;
}

void OrganizerView::observeFocusedProject()
{
    auto model = Model::instance();
    // The model's project is a handle, so the real project behind it is compared. Two handles to
    // the same project therefore do not register the observers again.
    auto focused = model ? TWKProjectAssetBehind(model->project()) : nullptr;
    if (focused == focusedProject_)
        return;
    // The old project's observers go before the new one is taken, or its changes would still
    // refresh the background. With no focused project the list of observers stays empty.
    projectObservers_.clear();
    focusedProject_ = focused;
    if (!focusedProject_)
        return;
    projectObservers_.push_back(
        focusedProject_->addObserver(kDocumentsChangedKey, [this](const std::string&, ns::Object&) {
            modelChanged(kOrganizerViewDocumentsChangedPath);
        }));
    projectObservers_.push_back(focusedProject_->addObserver(
        kProjectMergedKey, [this](const std::string&, ns::Object&) { modelChanged(kProjectMergedPath); }));
}

OrganizerView::~OrganizerView()
{
    // The observer blocks capture this without owning it, so they are cut off while the view's
    // members still exist. The run loop may also hold a fadeInBackground request that has not run.
    projectObservers_.clear();
    observers_.clear();
    backgroundObserver_.disconnect();
    ns::RunLoop::main().cancelPreviousPerformRequests(this);
}

void OrganizerView::addObservers()
{
    // One block serves the four paths registered with it; the key path it receives tells
    // modelChanged which of them changed.
    auto changed = [this](const std::string& keyPath, ns::Object&) { modelChanged(keyPath); };
    auto model = ns::ClassObject::named("Model");
    for (const char* path : {kModePath, kOrganizerViewScrollingPath})
        observers_.push_back(model->addObserver(path, changed));
    // The model holds the focused project behind a handle, so its two counts are observed on the project itself,
    // and a change of the focused project counts as a change of both.
    observers_.push_back(model->addObserver(kProjectPath, [this](const std::string&, ns::Object&) {
        observeFocusedProject();
        modelChanged(kOrganizerViewDocumentsChangedPath);
    }));
    // A project may be focused already, and the observer above reports just later changes.
    observeFocusedProject();
    auto account = ns::ClassObject::named("TWKAccountModel");
    for (const char* path : {kAuthExpiredPath, kCloudExpiredPath})
        observers_.push_back(account->addObserver(path, changed));
}

void OrganizerView::modelChanged(const std::string& keyPath)
{
    if (keyPath == kModePath) {
        updateViewVisibility();
        // An expiry reported while a page was open shows no alert then. The change back to the
        // Organizer mode gives it another chance here.
        perhapsShowExpiredAlert();
    } else if (keyPath == kOrganizerViewScrollingPath) {
        projectsScrollingChanged();
    } else if (keyPath == kAuthExpiredPath || keyPath == kCloudExpiredPath) {
        perhapsShowExpiredAlert();
    } else if (keyPath == kOrganizerViewDocumentsChangedPath || keyPath == kProjectMergedPath) {
        // The background shows the first page, so a change further back in the project leaves it
        // alone as long as page 1 has the same rendition object. A change inside that rendition
        // comes through backgroundObserver_ instead.
        if (currentBackgroundRendition() != backgroundRendition_)
            updateBackground();
    }
}

ui::Rect OrganizerView::listFrame() const
{
    // The cards' and the grid's metrics are made for the application frame: in a wider window that frame sits
    // centred, whole points from the left, so the list's card and the grid's columns stay in the middle.
    const cg::Rect app = ViewConstants::appFrame();
    // A window 1200 wide around an application frame of 1024 gives a margin of 88. One of 1025
    // gives floor(0.5) = 0, and a narrower window is held at 0, not moved to the left.
    const double margin = std::max(0.0, std::floor((bounds().width() - app.width()) / 2));
    return {bounds().minX() + margin, bounds().minY(), app.width(), app.height()};
}

void OrganizerView::layoutSubviews()
{
    // The edit mode's covers reach from the centred card to the window's edges.
    const ui::Rect list = listFrame();
    // The margin is rounded down, so the two sides can differ: with a window of 1025 and a frame
    // of 1024, before is 0 and after is 1. With 1200 both are 88.
    const double before = list.minX() - bounds().minX(), after = bounds().maxX() - list.maxX();
    // The frames are taken afresh from the constants on each pass, so the added margins do not
    // pile up over repeated layouts.
    ui::Rect left = OrganizerConstants::projectEditModeLeftCoverFrame();
    left.size.width += before;
    leftCoverView_->setFrame(left);
    ui::Rect right = OrganizerConstants::projectEditModeRightCoverFrame();
    right.origin.x += before;
    right.size.width += after;
    rightCoverView_->setFrame(right);
    // A transition's transforms are about the views' centres and the settled grid keeps the list shrunk, so only
    // the settled list takes a new frame; the grid is invisible then.
    if (gridTransitionMode_ != List)
        return;
    projectCollectionView_->setFrame(listFrame());
    if (gridCollectionView_)
        gridCollectionView_->setFrame(listFrame());
}

std::shared_ptr<PageCollectionView> OrganizerView::pageCollectionView() const
{
    auto model = Model::instance();
    auto focused = model ? TWKProjectAssetBehind(model->project()) : nullptr;
    // Null means that the list is out of the window or no project is focused; the end of the
    // method adds the case of a focused project whose card is not among the visible ones.
    if (!projectCollectionView_->superview() || !focused)
        return nullptr;
    // The cards shown are those of the last layout pass.
    projectCollectionView_->layoutIfNeeded();
    for (const auto& path : projectCollectionView_->indexPathsForVisibleItems()) {
        auto card =
            std::dynamic_pointer_cast<ProjectCollectionViewCell>(projectCollectionView_->cellForItemAtIndexPath(path));
        if (card && card->project() == focused)
            return card->pageCollectionView();
    }
    return nullptr;
}

// The delegate's operations.

void OrganizerView::projectsLoaded()
{
    auto model = Model::instance();
    auto collection = model ? model->rootCollection() : nullptr;
    // An index of -1, for no focused project or one outside the root collection, is passed on to
    // the list as it is.
    const long index = model && collection ? indexInRoot(model->project()) : -1;
    projectCollectionView_->scrollToProjectIndex(index, false);
    organizerToolsView_->showToolTip();
}

void OrganizerView::createProject()
{
    if (organizerViewAppMode() != AppMode::Organizer)
        return;
    // A grid may exist while the list is showing, left from an earlier pinch, so the mode decides
    // and not the pointer alone.
    if (gridTransitionMode_ != List && gridCollectionView_)
        gridCollectionView_->createProject();
    else
        projectCollectionView_->createProject();
}

void OrganizerView::selectProject(const std::shared_ptr<TWKAnyProjectAsset>& handle)
{
    auto model = Model::instance();
    // The project already focused needs no scroll. This method does not set the model's project
    // itself; it just asks the list to scroll to it.
    if (!model || handle == model->project() || model->appMode() != AppMode::Organizer)
        return;
    const long index = indexInRoot(handle);
    // A handle that is not in the root collection is ignored, but a null handle goes on and
    // reaches the list as index -1.
    if (handle && index == -1)
        return;
    projectCollectionView_->scrollToProjectIndex(index, true);
    // The grid, if there is one, follows for the first project alone.
    if (gridCollectionView_ && index == 0)
        gridCollectionView_->scrollToTop();
}

void OrganizerView::selectGalleryProject(const std::shared_ptr<GalleryProjectAsset>& project)
{
    // Made on first use and then kept for later gallery projects.
    if (!galleryProjectDelegate_)
        galleryProjectDelegate_ = std::make_shared<GalleryProjectDelegate>();
    galleryProjectDelegate_->showProject(project);
}

// The background picture.

std::shared_ptr<PageRendition> OrganizerView::currentBackgroundRendition() const
{
    auto model = Model::instance();
    auto project = model ? TWKProjectAssetBehind(model->project()) : nullptr;
    // The tests build on each other: a project is found just through a model, so the model may be
    // used once project has passed, and index 0 needs at least one document.
    if (!project || project->documentCount() < 1 || !model->pageRenditions())
        return nullptr;
    auto page = project->documentAtIndex(0);
    return page ? model->pageRenditions()->getRendition(page) : nullptr;
}

void OrganizerView::updateBackgroundRendition()
{
    auto model = Model::instance();
    auto next = model && model->project() ? currentBackgroundRendition() : nullptr;
    // The observer moves just when the rendition is another object, so repeated calls do not
    // register it twice. The picture is set again in any case, because the same rendition may have
    // new contents.
    if (next != backgroundRendition_) {
        backgroundObserver_.disconnect();
        backgroundRendition_ = next;
        if (backgroundRendition_)
            backgroundObserver_ = backgroundRendition_->addObserver(
                kChangeCountPath, [this](const std::string&, ns::Object&) { updateBackground(); });
    }
    updateBackgroundImage();
}

void OrganizerView::updateBackgroundImage()
{
    auto image = backgroundRendition_ ? backgroundRendition_->getBlurredImage() : nullptr;
    // Without a rendition or a blurred picture an empty image clears the old project's picture.
    backgroundImageView_->setImage(image ? *image : cg::Image());
}

void OrganizerView::updateBackground()
{
    // At alpha 0 the picture is already out, through scrolling or an earlier call. Both fades that
    // bring it back, here and in fadeInBackground, read the current rendition first, so this
    // change is picked up there.
    if (backgroundImageView_->alpha() == 0)
        return;
    // The completion runs half a second later and the view may have gone by then, so it holds the
    // view weakly.
    std::weak_ptr<OrganizerView> weak = std::static_pointer_cast<OrganizerView>(shared_from_this());
    ui::View::animateWithDuration(
        kBackgroundFade, [this] { backgroundImageView_->setAlpha(0); },
        [weak](bool) {
            auto self = weak.lock();
            if (!self)
                return;
            // The picture is exchanged while it is invisible, between the two fades, so the change
            // is not seen as a jump.
            self->updateBackgroundRendition();
            ui::View::animateWithDuration(kBackgroundFade, [weak] {
                if (auto again = weak.lock())
                    again->backgroundImageView_->setAlpha(kBackgroundAlpha);
            });
        });
}

void OrganizerView::projectsScrollingChanged()
{
    auto model = Model::instance();
    if (model && model->projectsScrolling()) {
        fadeOutBackground();
        // The grid is dropped just when the list has settled. In the other modes it is on screen
        // or taking part in a transition.
        if (gridTransitionMode_ == List)
            dropGridCollectionView();
        return;
    }
    auto& loop = ns::RunLoop::main();
    // Scrolling that stops several times in a row leaves one request, because each new one
    // replaces the one waiting under the same name.
    loop.cancelPreviousPerformRequests(this, kFadeInBackground);
    loop.performSelector(ns::Selector::weak(std::static_pointer_cast<OrganizerView>(shared_from_this()),
                                            kFadeInBackground, &OrganizerView::fadeInBackground));
}

void OrganizerView::fadeOutBackground()
{
    if (backgroundImageView_->alpha() != 0)
        ui::View::animateWithDuration(kBackgroundFade, [this] { backgroundImageView_->setAlpha(0); });
}

void OrganizerView::fadeInBackground()
{
    // The focused project may have changed during the scroll, so the rendition is looked up before
    // the picture shows. A picture that is already visible is not faded again.
    updateBackgroundRendition();
    if (backgroundImageView_->alpha() == 0)
        ui::View::animateWithDuration(kBackgroundFade, [this] { backgroundImageView_->setAlpha(kBackgroundAlpha); });
}

// The edit-mode covers.

void OrganizerView::updateViewVisibility()
{
    const AppMode mode = organizerViewAppMode();
    // Both covers must be hidden before they fade in, so going from one edit mode to another does
    // not start the fade again. One visible cover is enough to fade them out.
    if (mode == AppMode::Project || mode == AppMode::PagesSelected || mode == AppMode::NameEditing) {
        if (leftCoverView_->isHidden() && rightCoverView_->isHidden())
            fadeInEditModeCoverViews();
    } else if (!leftCoverView_->isHidden() || !rightCoverView_->isHidden()) {
        fadeOutEditModeCoverViews();
    }
    // These modes count as the drawing screen being on top, when the list is not needed.
    const bool covered = mode == AppMode::Drawing || mode == AppMode::Image || mode == AppMode::Eyedropper;
    // During a zoom the mode has changed already but the list is still seen around the moving
    // page. Both zooms call this method again after clearing zooming_, and the list is then taken
    // out or kept by the mode reached.
    if (!zooming_)
        keepListInWindow(!covered);
}

void OrganizerView::keepListInWindow(bool shown)
{
    // Under the drawing screen the list leaves the window, so no spinner of the open page's stale rendition
    // keeps the program awake; back on the home screen it shows the projects' pages afresh.
    if (!shown && projectCollectionView_->superview()) {
        projectCollectionView_->removeFromSuperview();
    } else if (shown && !projectCollectionView_->superview()) {
        // Inserting it right above the background picture puts the list back under the tool strip
        // and the covers, where build had it.
        insertSubviewAbove(projectCollectionView_, backgroundImageView_.get());
        projectCollectionView_->reloadData();
        projectCollectionView_->layoutIfNeeded();
    }
}

void OrganizerView::fadeInEditModeCoverViews()
{
    for (const auto& cover : {leftCoverView_, rightCoverView_}) {
        // Made clear before being unhidden, so the covers do not flash at full strength before the
        // fade begins.
        cover->setAlpha(0);
        cover->setHidden(false);
    }
    ui::View::animateWithDuration(
        kCoverFade, 0, 0,
        [this] {
            leftCoverView_->setAlpha(OrganizerConstants::translucentBackgroundAlpha());
            rightCoverView_->setAlpha(OrganizerConstants::translucentBackgroundAlpha());
        },
        nullptr);
}

void OrganizerView::fadeOutEditModeCoverViews()
{
    std::weak_ptr<ui::View> left = leftCoverView_, right = rightCoverView_;
    ui::View::animateWithDuration(
        kCoverFade, 0, 0,
        [this] {
            leftCoverView_->setAlpha(0);
            rightCoverView_->setAlpha(0);
        },
        [left, right](bool) {
            // Fading alone leaves the covers in place; hiding them marks them as gone for
            // updateViewVisibility and lets touches through to the list.
            for (const auto& weak : {left, right})
                if (auto cover = weak.lock())
                    cover->setHidden(true);
        });
}

void OrganizerView::handleCoverViewTap()
{
    // A tap beside the card leaves the edit mode. The covers are not touched here: the change of
    // mode comes back through modelChanged and fades them out.
    AppModeCommands::setAppMode(AppMode::Organizer);
}

// Alerts.

void OrganizerView::perhapsShowExpiredAlert()
{
    auto account = TWKAccountModel::instance();
    // authExpiredAlert_ is also the mark that the alert is up. Since either of two flags or a
    // change of mode can lead here, it keeps a second alert from being stacked on the first; the
    // button handler clears it.
    if (organizerViewAppMode() != AppMode::Organizer || !account || authExpiredAlert_)
        return;
    if (!account->authenticationExpired() && !account->cloudAccessExpired())
        return;
    authExpiredAlert_ = ui::AlertView::create(
        "",
        twk::LocalizeZString("$$$/OrganizerView/AuthExpiredAlert=Your sign-in period has expired. You will need to "
                             "sign in again with your Voruza ID and password."),
        std::static_pointer_cast<OrganizerView>(shared_from_this()), TWKAlertPresenterStrings::alertPresenterOkButton(),
        {});
    authExpiredAlert_->show();
}

void OrganizerView::perhapsShowAppRatingAlert()
{
    auto state = appState();
    if (!state || state->doNotShowAppRatingAlert())
        return;
    // The count must exceed the limit: with a limit of 10, ten saves show nothing and eleven show
    // the alert. The cast makes both sides unsigned 64-bit.
    if (state->numberOfPageSavesSinceLastAppRatingAlert() <=
        std::uint64_t(AppDataConstants::numberOfPageSavesBeforeAppRatingAlertCanBeShown()))
        return;
    appRatingAlert_ = ui::AlertView::create(
        twk::LocalizeZString("$$$/OrganizerView/AppRatingAlert/Title=Love using Voruza Tamsor Pelloc?"),
        twk::LocalizeZString("$$$/OrganizerView/AppRatingAlert/Message=Please rate us in the App Store, it really "
                             "makes a big difference."),
        std::static_pointer_cast<OrganizerView>(shared_from_this()),
        twk::LocalizeZString("$$$/OrganizerView/AppRatingAlert/Skip=Skip"),
        {twk::LocalizeZString("$$$/OrganizerView/AppRatingAlert/RateUsNow=Rate Us Now"),
         twk::LocalizeZString("$$$/OrganizerView/AppRatingAlert/RateUsLater=Rate Us Later"),
         twk::LocalizeZString("$$$/OrganizerView/AppRatingAlert/GiveUsFeedback=Give Us Feedback")});
    appRatingAlert_->show();
}

void OrganizerView::alertViewClickedButtonAtIndex(ui::AlertView& alert, long index)
{
    // Both alerts report to this method, so they are told apart by address. The expiry alert has
    // one button, and pressing it signs out whatever the index.
    if (&alert == authExpiredAlert_.get()) {
        SyncCommands::signOut();
        authExpiredAlert_.reset();
        return;
    }
    if (&alert != appRatingAlert_.get())
        return;
    // Index 0 is Skip, and 1 to 3 follow the order of the titles given in
    // perhapsShowAppRatingAlert, so the two must be changed together. Skip and Rate Us Now turn
    // the question off; Rate Us Later and Give Us Feedback start the count of saves again.
    switch (index) {
    case 0:
        AppRatingCommands::disableAppRating();
        break;
    case 1: {
        const std::string prefix = ns::AppConfiguration::stringForKey(ns::AppConfiguration::kAppStoreLinkPrefix);
        if (prefix.empty())
            ns::logError("no store link is configured for the application's store page");
        else if (!ui::Application::sharedApplication()->openURL(prefix + AppDataConstants::appStoreID()))
            ns::logError("the store page did not open: " + prefix + AppDataConstants::appStoreID());
        AppRatingCommands::disableAppRating();
        break;
    }
    case 2:
        AppRatingCommands::resetAppRatingCounter();
        break;
    case 3:
        if (auto root = RootViewHost::current())
            root->sendEmail();
        AppRatingCommands::resetAppRatingCounter();
        break;
    default:
        break;
    }
    appRatingAlert_.reset();
}

// Tutorials.

void OrganizerView::didDismissTutorialViewController(OGQTutorialViewController&)
{
    CoachingCommands::markPellocModeTutorialVideosAsSeen();
}

std::shared_ptr<ui::ViewControllerAnimatedTransitioning>
OrganizerView::animationControllerForPresentedController(ui::ViewController&, ui::ViewController&, ui::ViewController&)
{
    return std::make_shared<OGQTransitionPresentZoomOutFadeIn>();
}

std::shared_ptr<ui::ViewControllerAnimatedTransitioning>
OrganizerView::animationControllerForDismissedController(ui::ViewController&)
{
    return std::make_shared<OGQTransitionDismissZoomInFadeOut>();
}

void OrganizerView::showTutorials()
{
    auto root = RootViewHost::current();
    auto presenter = root ? root->presentingViewController() : nullptr;
    // The viewer needs a controller to be presented from; without one no tutorial is shown and
    // nothing is marked as seen.
    if (!presenter)
        return;
    auto self = std::static_pointer_cast<OrganizerView>(shared_from_this());
    auto viewer = OGQTutorialViewController::initWithPages(TutorialUtils::allPages());
    // This view serves in two roles: as delegate it hears of the dismissal and records the videos
    // as seen, and as transitioning delegate it supplies the two zoom animations above. The custom
    // presentation style goes with those animations.
    viewer->setDelegate(std::static_pointer_cast<OGQTutorialDelegate>(self));
    viewer->setTransitioningDelegate(std::static_pointer_cast<ui::ViewControllerTransitioningDelegate>(self));
    viewer->setModalPresentationStyle(ui::ModalPresentationStyle::Custom);
    viewer->setModalPresentationCapturesStatusBarAppearance(true);
    presenter->presentViewController(viewer, true, nullptr);
}

// List and grid.

ui::Point OrganizerView::listCardCenter()
{
    const cg::Size hero = AppDataConstants::heroImageSize();
    // The centre of the large picture in the list's card. With a left inset of 100, a top inset of
    // 20, a header of 50 and a picture of 600 by 450 it is x = 100 + 300 = 400 and y = 20 + 50 +
    // 225 + 10 = 305.
    return {OrganizerConstants::projectCollectionProjectSectionInset().left + hero.width / 2,
            OrganizerConstants::pageCollectionInset().top + OrganizerConstants::pageCollectionHeaderSize().height +
                hero.height / 2 + 10};
}

void OrganizerView::createGridCollectionView(const ui::Rect& frame)
{
    gridCollectionView_ = GridCollectionView::initWithFrame(frame, GridCollectionViewLayout::create());
    insertSubviewAbove(gridCollectionView_, projectCollectionView_.get());
    // The grid starts invisible, and the transition's progress brings it in. It is made at the
    // first transition and then reused until scrolling or opening a page drops it.
    gridCollectionView_->setAlpha(0);
}

void OrganizerView::dropGridCollectionView()
{
    if (!gridCollectionView_)
        return;
    gridCollectionView_->removeFromSuperview();
    gridCollectionView_ = nullptr;
}

void OrganizerView::setGridTransitionMode(std::int32_t mode)
{
    gridTransitionMode_ = mode;
    // The list takes touches just when it has settled. In Grid mode it is still in the window,
    // shrunk and transparent, and the background picture is hidden as well.
    projectCollectionView_->setUserInteractionEnabled(mode == List);
    backgroundImageView_->setHidden(mode == Grid);
    if (mode == Transitioning) {
        // The grid has to exist before the next step, which sets up the layers of both lists.
        if (!gridCollectionView_)
            createGridCollectionView(listFrame());
        keepListPicturesWhileTransitioning(true);
        AppModeCommands::setAppMode(AppMode::GridTransition);
        return;
    }
    keepListPicturesWhileTransitioning(false);
    // Both settled states are the Organizer mode to the rest of the app; the second argument tells
    // the grid from the list. While moving, the mode is GridTransition, which keeps out the
    // actions here that require Organizer.
    AppModeCommands::setAppMode(AppMode::Organizer, mode == Grid);
}

void OrganizerView::keepListPicturesWhileTransitioning(bool keep)
{
    // Each frame of the pinch only scales and fades the two lists: drawn once, their pictures are moved.
    const double scale = ui::Screen::mainScreen()->scale();
    for (const auto& list : {std::static_pointer_cast<ui::View>(projectCollectionView_),
                             std::static_pointer_cast<ui::View>(gridCollectionView_)}) {
        if (!list)
            continue;
        // The kept pictures are drawn at the screen's scale; at the default scale of 1 they would
        // look blurred on a denser screen.
        list->layer()->setRasterizationScale(scale);
        list->layer()->setShouldRasterize(keep);
    }
}

void OrganizerView::setCollectionViewStatesForGridTransitionProgress(double p, ui::Point c)
{
    // Progress p is 0 for the list and 1 for the grid, c is the centre of the pinched cell and l
    // that of the list's card. Taking the card to lie at the views' centre, both transforms put
    // the project at l + p d, so the cell and the card move as one.
    const ui::Point l = listCardCenter();
    const ui::Point d{c.x - l.x, c.y - l.y};
    if (gridCollectionView_) {
        // v goes to g (v + t) with t = D (p - g) / g: a scale by g and a shift by D (p - g).
        const double g = 1 + 2 * (1 - p);
        gridCollectionView_->setTransform(p == 1 ? ui::AffineTransform::identity()
                                                 : ui::AffineTransform{g, 0, 0, g, d.x * (p - g), d.y * (p - g)});
        // The two lists cross-fade in the middle half: the grid is clear up to p = 0.25 and full
        // from 0.75, the list the other way round, and at 0.5 both are at 0.5.
        gridCollectionView_->setAlpha(clamp01(2 * p - 0.5));
    }
    // The list shrinks from full size to 0.33 at p = 1. Its shift is p d, so for d = (-300, -200)
    // and p = 0.5 the card at the centre moves to (-150, -100), the same place as the grid's cell.
    const double k = 1 - 0.67 * p;
    projectCollectionView_->setTransform(p == 0 ? ui::AffineTransform::identity()
                                                : ui::AffineTransform{k, 0, 0, k, p * d.x, p * d.y});
    projectCollectionView_->setAlpha(clamp01(2 * (1 - p) - 0.5));
    backgroundImageView_->setAlpha(1 - p);
}

void OrganizerView::resetTransforms()
{
    // Called before positions are measured, because converting a point out of a scaled list would
    // include the scale and shift of the moment.
    projectCollectionView_->setTransform(ui::AffineTransform::identity());
    if (gridCollectionView_)
        gridCollectionView_->setTransform(ui::AffineTransform::identity());
}

std::optional<ui::Point> OrganizerView::gridCellCenter(const ns::IndexPath& path) const
{
    if (!gridCollectionView_)
        return std::nullopt;
    // After a scroll or a reload the cells are not in place until a layout pass. If the cell is
    // still not found, callers use listCardCenter, which makes d zero and leaves a plain scaling
    // without a shift.
    gridCollectionView_->layoutIfNeeded();
    auto cell = gridCollectionView_->cellForItemAtIndexPath(path);
    if (!cell)
        return std::nullopt;
    return cell->convertPointToView({cell->bounds().width() / 2, cell->bounds().height() / 2}, this);
}

void OrganizerView::updateCurrentProjectForIndexPath(const ns::IndexPath& path)
{
    auto model = Model::instance();
    auto collection = model ? model->rootCollection() : nullptr;
    if (!collection)
        return;
    // The project is set just when the index differs from the focused one. An index outside the
    // collection, negative or past the end, focuses no project.
    if (path.item != indexInRoot(model->project())) {
        std::shared_ptr<TWKProjectAsset> project;
        if (path.item >= 0 && path.item < long(collection->assetCount()))
            project = TWKProjectAssetBehind(collection->assetAtIndex(path.item));
        ProjectCommands::setProject(project);
    }
    updateBackgroundRendition();
}

void OrganizerView::projectCollectionPinchGestureDidUpdate(ui::PinchGestureRecognizer& pinch)
{
    const auto state = pinch.state();
    if (state == ui::GestureRecognizerState::Began) {
        auto model = Model::instance();
        // A pinch is taken up just from the settled list with a focused project. While a
        // transition's closing animation runs, the mode is still Transitioning, so a new pinch
        // cannot break into it.
        if (!model || !model->project() || gridTransitionMode_ != List || model->appMode() != AppMode::Organizer)
            return;
        auto path = projectCollectionView_->indexPathForItemAtPoint(pinch.locationInView(projectCollectionView_.get()));
        // The pinch has to start on a real project card; other sections and other kinds of cell
        // are ignored.
        if (!path || path->section != 0 ||
            !std::dynamic_pointer_cast<ProjectCollectionViewCell>(
                projectCollectionView_->cellForItemAtIndexPath(*path)))
            return;
        // The recognizer's address is kept for comparison alone, so that updates from another
        // pinch are not followed.
        gridTransitionGesture_ = &pinch;
        pinchedIndexPath_ = path;
        // The order matters: setting the mode creates the grid if needed, the reset removes old
        // transforms, and the scroll brings the project's cell into view. After that
        // gridCellCenter can measure it.
        setGridTransitionMode(Transitioning);
        resetTransforms();
        insertSubviewAbove(gridCollectionView_, projectCollectionView_.get());
        gridCollectionView_->scrollToProjectIndex(path->item);
        const ui::Point c = gridCellCenter(*path).value_or(listCardCenter());
        setCollectionViewStatesForGridTransitionProgress(clamp01(2 - 2 * pinch.scale()), c);
        return;
    }
    // Pinching in to half size completes the way to the grid: scale 1 gives p = 0, 0.75 gives 0.5,
    // and 0.5 or less gives 1. A cancelled pinch goes back to the list.
    followTransitionPinch(pinch, clamp01(2 - 2 * pinch.scale()), List);
}

void OrganizerView::gridCollectionPinchGestureDidUpdate(ui::PinchGestureRecognizer& pinch)
{
    const auto state = pinch.state();
    if (state == ui::GestureRecognizerState::Began) {
        if (!gridCollectionView_ || gridTransitionMode_ != Grid || organizerViewAppMode() != AppMode::Organizer)
            return;
        auto path = gridCollectionView_->indexPathForItemAtPoint(pinch.locationInView(gridCollectionView_.get()));
        auto cell = path ? gridCollectionView_->cellForItemAtIndexPath(*path) : nullptr;
        if (!cell)
            return;
        gridTransitionGesture_ = &pinch;
        pinchedIndexPath_ = path;
        // The list is moved to the pinched project, and the project is focused, while the list is
        // still transparent, so the right card is in place when it fades in.
        projectCollectionView_->scrollToProjectIndex(path->item, false);
        updateCurrentProjectForIndexPath(*path);
        const ui::Point c = gridCellCenter(*path).value_or(listCardCenter());
        setGridTransitionMode(Transitioning);
        resetTransforms();
        // The list is coming in, so it goes on top of the grid; the pinch from the list puts the
        // grid on top.
        insertSubviewAbove(projectCollectionView_, gridCollectionView_.get());
        setCollectionViewStatesForGridTransitionProgress(clamp01(2 - pinch.scale()), c);
        return;
    }
    // Spreading to double size completes the way back: scale 1 gives p = 1, 1.5 gives 0.5, and 2
    // or more gives 0. A cancelled pinch returns to the grid.
    followTransitionPinch(pinch, clamp01(2 - pinch.scale()), Grid);
}

void OrganizerView::followTransitionPinch(ui::PinchGestureRecognizer& pinch, double p, std::int32_t cancelledTo)
{
    if (gridTransitionMode_ != Transitioning || gridTransitionGesture_ != &pinch || !pinchedIndexPath_)
        return;
    // The cell's centre is measured untransformed.
    resetTransforms();
    const ui::Point c = gridCellCenter(*pinchedIndexPath_).value_or(listCardCenter());
    setCollectionViewStatesForGridTransitionProgress(p, c);
    const auto state = pinch.state();
    if (state != ui::GestureRecognizerState::Ended && state != ui::GestureRecognizerState::Cancelled)
        return;
    // The pinch is forgotten before the closing animation starts, so a late update from it fails
    // the test at the top.
    gridTransitionGesture_ = nullptr;
    pinchedIndexPath_.reset();
    // A finished pinch goes to the nearer end, with exactly 0.5 counting as the grid: from the
    // list, scale 0.8 gives p = 0.4 and falls back, 0.7 gives 0.6 and goes on. A cancelled one
    // goes back to where it began, whatever its progress.
    const bool toList = state == ui::GestureRecognizerState::Ended ? p < 0.5 : cancelledTo == List;
    if (toList)
        goToHorizontalListViewWithGridCellCenter(c, p, pinch.velocity(), true);
    else
        goToGridViewWithGridCellCenter(c, p, pinch.velocity(), true);
}

void OrganizerView::gridCollectionCellTapped(const std::shared_ptr<ui::CollectionViewCell>& cell)
{
    if (gridTransitionMode_ != Grid || !gridCollectionView_ || !cell)
        return;
    auto path = gridCollectionView_->indexPathForCell(*cell);
    if (!path)
        return;
    // A tap takes the same way as a pinch out of the grid, but starts at full progress and with no
    // velocity. The list is scrolled and the project focused before anything moves.
    projectCollectionView_->scrollToProjectIndex(path->item, false);
    updateCurrentProjectForIndexPath(*path);
    resetTransforms();
    insertSubviewAbove(projectCollectionView_, gridCollectionView_.get());
    const ui::Point c = cell->convertPointToView({cell->bounds().width() / 2, cell->bounds().height() / 2}, this);
    goToHorizontalListViewWithGridCellCenter(c, 1, 0, true);
}

void OrganizerView::goToGridViewWithGridCellCenter(ui::Point center, double currentProgress, double velocity,
                                                   bool animated)
{
    // Callers may come from a settled mode or from a pinch, so the mode and the starting look are
    // set here again; for a pinch this changes nothing visible.
    setGridTransitionMode(Transitioning);
    setCollectionViewStatesForGridTransitionProgress(currentProgress, center);
    if (!animated) {
        setCollectionViewStatesForGridTransitionProgress(1, center);
        setGridTransitionMode(Grid);
        return;
    }
    std::weak_ptr<OrganizerView> weak = std::static_pointer_cast<OrganizerView>(shared_from_this());
    ui::View::animateWithDurationUsingSpringWithDamping(
        (1 - currentProgress) * kListDuration, 0, kTransitionDamping, velocity, 0,
        [this, center] { setCollectionViewStatesForGridTransitionProgress(1, center); },
        [weak](bool) {
            // The mode settles after the animation, not at its start, because settling stops the
            // lists from being drawn as pictures and gives the app its Organizer mode back.
            if (auto self = weak.lock())
                self->setGridTransitionMode(Grid);
        });
}

void OrganizerView::goToHorizontalListViewWithGridCellCenter(ui::Point center, double currentProgress, double velocity,
                                                             bool animated)
{
    setGridTransitionMode(Transitioning);
    setCollectionViewStatesForGridTransitionProgress(currentProgress, center);
    if (!animated) {
        setCollectionViewStatesForGridTransitionProgress(0, center);
        setGridTransitionMode(List);
        return;
    }
    std::weak_ptr<OrganizerView> weak = std::static_pointer_cast<OrganizerView>(shared_from_this());
    ui::View::animateWithDurationUsingSpringWithDamping(
        kListDuration, 0, kTransitionDamping, velocity, 0,
        [this, center] { setCollectionViewStatesForGridTransitionProgress(0, center); },
        [weak](bool) {
            if (auto self = weak.lock())
                self->setGridTransitionMode(List);
        });
}

// The page zoom.

void OrganizerView::openPageAtCell(const std::shared_ptr<ui::CollectionViewCell>& cell,
                                   const std::shared_ptr<ui::CollectionView>& collectionView)
{
    auto model = Model::instance();
    auto pageCell = std::dynamic_pointer_cast<PageCollectionViewCell>(cell);
    // A page opens just from the home screen at rest, from a page cell, and with an opener set.
    // The mode test also stops a second tap once the opener has moved the app out of Organizer.
    if (!model || model->appMode() != AppMode::Organizer || model->projectsScrolling() || !pageCell || !pageOpener_)
        return;
    auto rendition = pageCell->renditionView();
    if (!rendition || pageCell->documentGuid().empty())
        return;
    const ui::Point origin = rendition->convertPointToView({0, 0}, this);
    // The frame is kept in this view's coordinates beyond the zoom, because closePage shrinks the
    // page back onto it.
    selectedPellocFrame_ = {origin.x, origin.y, rendition->frame().width(), rendition->frame().height()};

    // A still picture of the cell does the growing, so the cell itself stays in its list. It is
    // added before the veil, which therefore lies over it and whitens it as it grows.
    auto snapshot = rendition->snapshotViewAfterScreenUpdates(false);
    snapshot->setFrame(selectedPellocFrame_);
    snapshot->setHidden(false);
    addSubview(snapshot);
    auto veil = ui::View::create(selectedPellocFrame_);
    veil->setBackgroundColor(ui::Color{1, 1, 1, kVeilAlpha});
    veil->setAlpha(0);
    addSubview(veil);

    // Touches and the flag are set before the opener runs. A change to the Drawing mode during
    // that call reaches updateViewVisibility, which would take the list from under the zoom if
    // zooming_ were not set.
    ignoreTouches();
    zooming_ = true;
    pageOpener_(pageCell->documentGuid());

    // Asked for after the opener has run, so that a drawing screen made by it is found. Without
    // one the zoom fills the whole view.
    auto area = drawingArea();
    // Onto the page itself, which in a wider window sits centred with the plain surround beside it.
    const ui::Rect target = area ? area->convertRectToView(area->pageFrame(), this) : bounds();
    std::weak_ptr<OrganizerView> weak = std::static_pointer_cast<OrganizerView>(shared_from_this());
    std::weak_ptr<ui::CollectionView> weakList = collectionView;
    // The animation lives in the snapshot's and the veil's layers, so its blocks hold them weakly: held strongly,
    // a zoom that never ends (the organizer going first) kept both views and the page's picture for ever.
    std::weak_ptr<ui::View> weakSnapshot = snapshot;
    std::weak_ptr<ui::View> weakVeil = veil;
    ui::View::animateWithDurationUsingSpringWithDamping(
        kZoomDuration, 0, kZoomDamping, 0, 0,
        [weakSnapshot, weakVeil, target] {
            if (auto shown = weakSnapshot.lock())
                shown->setFrame(target);
            if (auto shown = weakVeil.lock()) {
                shown->setFrame(target);
                shown->setAlpha(1);
            }
        },
        [weak, weakList, weakSnapshot, weakVeil](bool) {
            // Touches come back first, ahead of the returns below, so they are restored even if
            // this view has gone during the zoom.
            takeTouches();
            if (auto shown = weakSnapshot.lock())
                shown->removeFromSuperview();
            if (auto shown = weakVeil.lock())
                shown->removeFromSuperview();
            auto self = weak.lock();
            if (!self)
                return;
            self->zooming_ = false;
            // If the app is not in the Drawing mode by now, the rest of the entry is skipped and
            // the covers and list are set for the mode it is in.
            if (organizerViewAppMode() != AppMode::Drawing) {
                self->updateViewVisibility();
                return;
            }
            if (auto root = RootViewHost::current())
                root->enterDrawingScreen();
            if (auto state = appState(); state && !state->hasSeenPellocModeVideoTutorialView())
                self->showTutorials();
            // The cell comes fully into view, so that the page shrinks back onto all of it.
            ui::Rect& frame = self->selectedPellocFrame_;
            const double height = ViewConstants::appFrame().height();
            const double header = OrganizerConstants::pageCollectionHeaderSize().height;
            if (auto list = weakList.lock()) {
                ui::Point offset = list->contentOffset();
                // The frame and the list's offset move by the same amount, so they still match.
                // With a height of 768, a frame from 700 to 800 goes up by 32 and the offset grows
                // by 32; with a header of 60, a frame starting at 40 goes down by 20 and the
                // offset shrinks by 20.
                if (frame.maxY() > height) {
                    const double overflow = frame.maxY() - height;
                    frame.origin.y -= overflow;
                    offset.y += overflow;
                    list->setContentOffset(offset, false);
                } else if (frame.minY() < header) {
                    const double shortfall = header - frame.minY();
                    frame.origin.y += shortfall;
                    offset.y -= shortfall;
                    list->setContentOffset(offset, false);
                }
            }
            MemoryCommands::flushCaches();
            self->dropGridCollectionView();
            // With zooming_ cleared this call takes the list out of the window, after its offset
            // has been corrected.
            self->updateViewVisibility();
        });
}

void OrganizerView::closePage()
{
    const AppMode mode = organizerViewAppMode();
    // Closing is possible from the Drawing and Image modes; in the others, the Eyedropper among
    // them, the call does nothing.
    if (mode != AppMode::Drawing && mode != AppMode::Image)
        return;
    auto area = drawingArea();
    // The page, centred in the drawing area, shrinks onto its cell; the surround beside it goes at once.
    const ui::Rect a = area ? area->convertRectToView(area->pageFrame(), this) : bounds();
    const ui::Rect f = selectedPellocFrame_;
    // An empty page frame would divide by zero, so it keeps the factor 1.
    const double sx = a.width() > 0 ? f.width() / a.width() : 1;
    const double sy = a.height() > 0 ? f.height() / a.height() : 1;
    // The scale works about the centre, so the shift is the distance between the two centres. A
    // page of 1000 by 800 at the origin and a cell of 200 by 160 at (400, 300) give factors of 0.2
    // and a shift of (0, -20), from centre (500, 400) to (500, 380).
    const ui::AffineTransform shrink{
        sx, 0, 0, sy, (f.minX() + f.maxX() - a.minX() - a.maxX()) / 2, (f.minY() + f.maxY() - a.minY() - a.maxY()) / 2};

    ignoreTouches();
    // The page shrinks onto its cell, so the list is back under it.
    zooming_ = true;
    keepListInWindow(true);
    if (area) {
        // For the shrink the area is cut to its bounds and its surround is hidden, so that the
        // page alone is seen moving. The completion undoes both.
        area->setClipsToBounds(true);
        area->setSurroundHidden(true);
        area->willExitPellocMode();
    }
    std::weak_ptr<OrganizerView> weak = std::static_pointer_cast<OrganizerView>(shared_from_this());
    std::weak_ptr<PellocContainerView> weakArea = area;
    ui::View::animateWithDurationUsingSpringWithDamping(
        kZoomDuration, 0, kZoomDamping, 0, 0,
        [weakArea, shrink] {
            if (auto drawing = weakArea.lock())
                drawing->setTransform(shrink);
        },
        [weak, weakArea](bool) {
            auto self = weak.lock();
            // The closer runs while touches are still ignored, and they are then given back
            // whether or not this view still exists.
            if (self && self->pageCloser_)
                self->pageCloser_();
            takeTouches();
            if (auto drawing = weakArea.lock()) {
                // Hidden before its transform is reset, or the page would jump back to full size
                // for a moment over the home screen.
                drawing->setHidden(true);
                drawing->setTransform(ui::AffineTransform::identity());
                drawing->setClipsToBounds(false);
                drawing->setSurroundHidden(false);
            }
            // Asks for the device object just if one exists already, so closing a page does not
            // create it.
            if (auto device = VoruzaDevice::sharedInstanceIfMade())
                device->dismissNibbetMenuAnimated(true);
            if (auto root = RootViewHost::current())
                root->releasePellocToolsView();
            if (!self)
                return;
            // The flag is cleared first, as updateViewVisibility leaves the list alone while it is
            // set. The rating question comes last, when the page has closed.
            self->zooming_ = false;
            self->updateViewVisibility();
            self->perhapsShowAppRatingAlert();
        });
}
