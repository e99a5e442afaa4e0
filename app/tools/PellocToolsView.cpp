/*
 * Builds and runs the tool bar over the drawing page: a header with buttons and marking tools,
 * plus the panels, popovers and eyedropper that go with it. The factory makes the view and then
 * builds it, and the build ends by subscribing to the model, the stylus manager and the pen menu.
 * From then on most button taps only ask for a new app mode or present something, and
 * appModeChanged moves the pieces by comparing the new mode with the previous one. Two flags,
 * isHeaderBarOpen_ and wasEditMenuViewShowing_, remember what to bring back after image or
 * eyedropper mode. One colour panel serves both the header's popover and the pen menu, so its
 * colour data is refreshed before either presents it.
 */
#include "app/tools/PellocToolsView.h"

#include "app/organizer/sharing/FolivoCommands.h"
#include "app/organizer/sharing/ShareMenuDelegate.h"
#include "publish/people/VoruzaPublishNotification.h"

#include "app/core/base/RootViewHost.h"
#include "app/drawing/commands/AppModeCommands.h"
#include "app/drawing/DrawingScreenHost.h"
#include "app/drawing/views/ImageControllerView.h"
#include "app/drawing/state/PageEditState.h"
#include "app/drawing/views/PellocCanvasView.h"
#include "app/drawing/PellocContainerView.h"
#include "app/drawing/views/PellocImageView.h"
#include "app/drawing/commands/StravenCommands.h"
#include "app/model/AppData.h"
#include "app/model/AppSettings.h"
#include "app/model/AppState.h"
#include "app/model/MarkingTool.h"
#include "app/model/Model.h"
#include "app/analytics/AnalyticConstants.h"
#include "app/analytics/AnalyticService.h"
#include "kit/account/TWKAccountModel.h"
#include "platform/ui/containers/AlertView.h"
#include "app/model/ViewConstants.h"
#include "app/organizer/base/OrganizerViewDelegate.h"
#include "app/page/PageContents.h"
#include "app/model/ColorData.h"
#include "app/model/ColorDataCommands.h"
#include "app/organizer/coaching/CoachingBrushesView.h"
#include "app/organizer/base/CoachingCommands.h"
#include "app/model/AppDataConstants.h"
#include "app/tools/BrushMenuController.h"
#include "app/tools/ColorPanelViewController.h"
#include "imagepanel/libraries/MYRLibraryPanelViewController.h"
#include "model/storage/library/VoruzaLibraryManager.h"
#include "app/tools/GestureEnableButton.h"
#include "app/tools/MarkingToolsNodeViewController.h"
#include "app/tools/base/BasePopoverMenuBackgroundView.h"
#include "device/kit/core/VoruzaDeviceNodeAppearance.h"
#include "device/ui/VoruzaDevicePenMenuViewController.h"
#include "platform/foundation/objects/NotificationCenter.h"
#include "app/tools/HistorySliderView.h"
#include "app/tools/PellocMarkingToolEditView.h"
#include "app/tools/ToolImages.h"
#include "app/tools/base/PellocConstants.h"
#include "app/tools/base/ToolCommands.h"
#include "device/STYStylus.h"
#include "device/STYStylusManager.h"
#include "device/kit/VoruzaDevice.h"
#include "device/ui/VoruzaDevicePenSettingButton.h"
#include "device/ruler/VoruzaDeviceStraven.h"
#include "imagepanel/MYRActivityIndicatorView.h"
#include "imagepanel/MYRUIButtonHelpers.h"
#include "kit/Localization.h"
#include "kit/TWKErrorPresenter.h"
#include "kit/utils/TWKImagePixelData.h"
#include "kit/utils/TWKUIUtilities.h"
#include "platform/foundation/runloop/RunLoop.h"
#include "platform/graphics/AttributedString.h"
#include "platform/ui/kernel/Application.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"

#include <algorithm>
#include <cmath>

namespace {
// Seconds between the end of a canvas change and the new eyedropper snapshot. Changes that follow
// one another within this time end in one snapshot, since each cancels the request before it.
constexpr double kEyedropperRefreshDelay = 0.01;
// The key of the delayed snapshot request. Scheduling and cancelling must use the same one, or an
// outdated request would still run.
constexpr const char* kTransformEyedropper = "transformEyedropper";

const char* const kScrubPath = "instance.pageEditState.historyScrubInProgress";
const char* const kWipPath = "instance.pageContents.wipId";
// While one of these flags is set the bar takes no touches. They share one handler; the history
// scrub has its own because it also moves the slider.
const char* const kCanvasFlagPaths[] = {"instance.pageEditState.viewBeingTransformed",
                                        "instance.pageEditState.viewBeingAnimated",
                                        "instance.pageEditState.editInProgress"};
const char* const kModePath = "instance.appMode";
const char* const kSharingPath = "instance.sharingInProgress";
const char* const kWipIdPath = "instance.pageContents.wipId";
const char* const kConnectPath = "instance.shouldConnectToFirstAvailableStylus";
const char* const kWritingPath = "instance.activeStylus.writingPreference";
const char* const kLibraryPath = "instance.appData.appState.currentBrushesLibraryGUID";

// The model paths start with "instance", so the observers are registered on the class object and
// not on one particular Model.
std::shared_ptr<ns::ClassObject> modelClass()
{
    return ns::ClassObject::named("Model");
}

// Null when the model or its app data is missing, so callers test the result before they use it.
std::shared_ptr<AppState> toolsViewAppState()
{
    auto model = Model::instance();
    return model && model->appData() ? model->appData()->appState() : nullptr;
}

std::shared_ptr<PageEditState> editState()
{
    auto model = Model::instance();
    return model ? model->pageEditState() : nullptr;
}

// With no model the app counts as being in the organizer, which keeps the drawing-only paths, such
// as the pen menu, closed.
AppMode appMode()
{
    auto model = Model::instance();
    return model ? model->appMode() : AppMode::Organizer;
}

std::shared_ptr<PellocContainerView> container()
{
    auto host = DrawingScreenHost::current();
    return host ? host->pellocContainerView() : nullptr;
}

// Converts fractional seconds to the clock's own ticks, so 0.01 becomes ten milliseconds. The cast
// truncates: a time shorter than one tick becomes zero.
ns::Clock::Duration toolsViewSeconds(double s)
{
    return std::chrono::duration_cast<ns::Clock::Duration>(std::chrono::duration<double>(s));
}

// Moves the header by its transform and leaves its frame alone. Closed means shifted up by exactly
// its own height: a 60-point bar gets a translation of -60 and ends at the top edge. Called inside
// an animation block it slides, outside one it jumps.
void setHeaderOpen(ui::View& header, bool open)
{
    header.setTransform(open ? cg::AffineTransform::identity()
                             : cg::AffineTransform::translation(0, -PellocConstants::toolbarHeight()));
}
} // namespace

// Building is a separate step after construction because it hands out self(), and shared_from_this
// works only once a shared pointer owns the object. The frame is set first, as the layout is
// computed from the bounds.
std::shared_ptr<PellocToolsView> PellocToolsView::initWithFrame(const ui::Rect& frame,
                                                                std::shared_ptr<ShareMenuDelegate> shareMenuDelegate)
{
    auto view = make<PellocToolsView>();
    view->setFrame(frame);
    view->shareMenuDelegate_ = std::move(shareMenuDelegate);
    view->build();
    return view;
}

std::shared_ptr<PellocToolsView> PellocToolsView::self()
{
    return std::static_pointer_cast<PellocToolsView>(shared_from_this());
}

// self() can't be used here, since no shared owner is left; what needs the object's identity takes
// the bare this pointer.
PellocToolsView::~PellocToolsView()
{
    // The callbacks capture a raw this, so they go before the rest of the teardown, during which a
    // change could otherwise reach a view that is half taken apart.
    observers_.clear();
    if (commentButton_)
        commentButton_->endTrackingUnreadComments();
    ns::RunLoop::main().cancelPreviousPerformRequests(this);
    // The pen menu outlives the bar; its tool node would otherwise go on following the tool for no one.
    if (auto device = VoruzaDevice::sharedInstanceIfMade()) {
        // Each controller is taken out of the pen menu only if it is still this bar's own. A bar
        // built later may have put its own panel and node there, and those must stay.
        auto menu = device->nibbetMenuController();
        if (menu && colorPanel_ && menu->colorContentViewController() == colorPanel_)
            menu->setColorContentViewController(nullptr);
        if (menu && penMenuToolNode_ && menu->customNode1ContentViewController() == penMenuToolNode_) {
            menu->setCustomNode1ContentViewController(nullptr);
            menu->setCustomNode1Hidden(true);
        }
    }
    // The alert may still be on screen and held elsewhere, so its link to this object is cut
    // before the object goes.
    if (eraseHistoryAlert_)
        eraseHistoryAlert_->setDelegate({});
}

// The order matters. Views added later lie above earlier ones, the colour panel must exist before
// setupPenMenu hands it to the pen menu, and the update calls at the end touch buttons and panels
// made further up.
void PellocToolsView::build()
{
    const double w = bounds().width(), h = bounds().height();
    headerBar_ = ui::View::create();
    headerBar_->setFrame({0, 0, w, PellocConstants::toolbarHeight()});
    headerBar_->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth);
    headerBar_->setBackgroundColor(PellocConstants::toolbarBackgroundColor());
    // Added before its contents are built, because buildHeaderBar inserts the edit panel below the
    // header among this view's children.
    addSubview(headerBar_);
    buildHeaderBar();
    auto model = Model::instance();
    auto settings = model && model->appData() ? model->appData()->appSettings() : nullptr;
    // Made only when the setting asks for it; otherwise penMenuButton_ stays null. It sits on this
    // view and not on the header, so it doesn't slide away with the bar.
    if (settings && settings->showPoorMansPenTipMenu()) {
        penMenuButton_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
        penMenuButton_->setFrame({60, 0, 40, 40});
        penMenuButton_->setBackgroundColor(ui::Color{0.5, 0.5, 0.5, 1});
        penMenuButton_->addAction(ui::ControlEventTouchUpInside, self(), &PellocToolsView::openPenMenu);
        addSubview(penMenuButton_);
    }

    // The bar and its panels follow the window's size: Close at the left, the page's buttons at the right and
    // the tools in the middle, where they sit over the centred page.
    const unsigned long fill = ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight;
    historySliderView_ = HistorySliderView::initWithFrame({0, 0, w, h});
    historySliderView_->setAutoresizingMask(fill);
    historySliderView_->show(false, HistorySliderView::Animation::None);
    addSubview(historySliderView_);

    imageControllerView_ = ImageControllerView::initWithFrame({0, 0, w, h});
    imageControllerView_->setAutoresizingMask(fill);
    imageControllerView_->show(false, false);
    addSubview(imageControllerView_);

    createBrushMenu();
    createColorPanel();

    gestureEnableButton_ = GestureEnableButton::initWithFrame(PellocConstants::gestureButtonSize(),
                                                              GestureEnableButton::WritingSide::Right);
    positionGestureEnableButton();
    addSubview(gestureEnableButton_);

    eyedropperMenuView_ = MYREyedropperMenuView::initWithFrame({0, 0, w, h}, self());
    eyedropperMenuView_->setAutoresizingMask(fill);
    // Hidden and transparent at once: showEyedropperMenuView unhides it first and then fades the
    // alpha up from 0.
    eyedropperMenuView_->setHidden(true);
    eyedropperMenuView_->setAlpha(0);
    eyedropperMenuView_->setAccentColor(ViewConstants::accentColor());
    addSubview(eyedropperMenuView_);

    setupPenMenu();
    if (auto device = VoruzaDevice::sharedInstance()) {
        auto menu = device->nibbetMenuController();
        menu->setPenNibbetMenuDelegate(std::static_pointer_cast<VoruzaDevicePenMenuViewControllerDelegate>(self()));
        menu->setPopoverBackgroundViewClass(BasePopoverMenuBackgroundView::viewClass());
    }

    startObserving();

    // The observers report changes from here on, so the present state is read once by hand.
    // Without these calls the buttons would keep their built-in look until something changed.
    updateViewInteraction();
    updateComments();
    updateVoruzaDeviceButtonVisibility();
    appModeChanged();
    updateSharingProgress();
    positionGestureEnableButton();
    updateCurrentLibrary();

    previousAppMode_ = appMode();
    // The bar starts closed, above the top edge, until enterPellocMode slides it in. The flag and
    // the transform are set together because later code trusts the flag to tell where the header
    // is.
    isHeaderBarOpen_ = false;
    setHeaderOpen(*headerBar_, false);
    wasEditMenuViewShowing_ = false;
}

void PellocToolsView::buildHeaderBar()
{
    const double w = headerBar_->bounds().width();
    const ui::Color accent = ViewConstants::accentColor();
    // Wraps a method in a weak selector, for the buttons made by the helper. Such a button doesn't
    // keep the bar alive through its action.
    const auto action = [this](void (PellocToolsView::*method)()) { return ns::Selector::weak(self(), method); };

    closePellocButton_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
    const std::string close = twk::LocalizeZString("$$$/PellocTools/CloseButtonTitle=Close");
    const cg::Font closeFont = ViewConstants::uiLightFontWithSize(20);
    closePellocButton_->setTitle(close, ui::ControlStateNormal);
    closePellocButton_->titleLabel()->setFont(closeFont);
    closePellocButton_->setTitleColor(accent, ui::ControlStateNormal);
    closePellocButton_->setTintColor(accent);
    // Rounded up to a whole point so that the title isn't cut off: a measured 51.2 gives a width
    // of 52. The comment button is placed from this frame's right edge.
    const double closeWidth = double(std::ceil(float(cg::measureText(close, {closeFont}).width)));
    closePellocButton_->setFrame({15, 12, closeWidth, kToolButtonSize});
    closePellocButton_->setAccessibilityLabel(std::string("closeButton"));
    closePellocButton_->addAction(ui::ControlEventTouchUpInside, self(), &PellocToolsView::closePellocModeButtonTapped);
    headerBar_->addSubview(closePellocButton_);

    shareButton_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
    shareButton_->setFrame({w - 250, 14, kToolButtonSize, kToolButtonSize});
    shareButton_->setImage(toolImage("tools_share.png"), ui::ControlStateNormal,
                           cg::ImageRenderingMode::AlwaysTemplate);
    shareButton_->setTintColor(accent);
    shareButton_->setAccessibilityLabel(std::string("shareButton"));
    shareButton_->addAction(ui::ControlEventTouchUpInside, self(), &PellocToolsView::shareButtonTapped);
    headerBar_->addSubview(shareButton_);
    // The x kept here is the distance from the header's right edge, not a position. In a 1000-wide
    // bar a centre at 765 is stored as 235, and when the bar is 1200 wide it gives 965 again from
    // the right.
    shareButtonCenter_ = {w - shareButton_->center().x, shareButton_->center().y};

    activityIndicatorView_ = MYRActivityIndicatorView::init();
    activityIndicatorView_->setAccentColor(accent);
    activityIndicatorView_->setSpinnerSize({20, 20});
    activityIndicatorView_->setCenter(shareButton_->center());
    activityIndicatorView_->setAutoresizingMask(
        ui::ViewAutoresizingFlexibleLeftMargin | ui::ViewAutoresizingFlexibleRightMargin |
        ui::ViewAutoresizingFlexibleTopMargin | ui::ViewAutoresizingFlexibleBottomMargin);
    // The spinner lies at the share button's centre and stands in for it while sharing runs, so
    // the two are moved together.
    activityIndicatorView_->setHidden(true);
    headerBar_->addSubview(activityIndicatorView_);

    imageButton_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
    imageButton_->setFrame({w - 200, 15, kToolButtonSize, kToolButtonSize});
    imageButton_->setImage(toolImage("tools_image.png"), ui::ControlStateNormal,
                           cg::ImageRenderingMode::AlwaysTemplate);
    imageButton_->setTintColor(accent);
    imageButton_->setAccessibilityLabel(std::string("imageButton"));
    imageButton_->addAction(ui::ControlEventTouchUpInside, self(), &PellocToolsView::imageButtonTapped);
    headerBar_->addSubview(imageButton_);
    imageButtonCenter_ = {w - imageButton_->center().x, imageButton_->center().y};

    voruzaDeviceSettingsButton_ = VoruzaDevicePenSettingButton::create();
    voruzaDeviceSettingsButton_->setFrame({w - 150, 9, kVoruzaDeviceButtonSize, kVoruzaDeviceButtonSize});
    voruzaDeviceSettingsButton_->setAccessibilityLabel(std::string("voruzaDeviceButton"));
    voruzaDeviceSettingsButton_->setAdjustsImageWhenHighlighted(false);
    voruzaDeviceSettingsButton_->setShowStravenToggleInMenu(true);
    headerBar_->addSubview(voruzaDeviceSettingsButton_);

    touchStravenButton_ = VoruzaDeviceTouchStravenButton::touchStravenButton();
    touchStravenButton_->setFrame({w - 100, 13, kTouchStravenButtonSize, kTouchStravenButtonSize});
    touchStravenButton_->setAccessibilityLabel(std::string("touchStravenButton"));
    // The hub or its straven may be absent. The button is then still made and placed, but nothing
    // reports back to touchStravenDidTurnOn.
    if (auto* hub = VoruzaDeviceHub::installed())
        if (auto straven = hub->straven(); straven && straven->touchStraven())
            straven->touchStraven()->setDelegate(self());
    headerBar_->addSubview(touchStravenButton_);

    fullScreenButton_ = MYRUIButtonHelpers::createButtonWithFrame(
        {w - 50, 14, kToolButtonSize, kToolButtonSize}, "tools_fullscreen.png", std::nullopt,
        action(&PellocToolsView::toggleToolMenuButtonTapped), headerBar_, MYRButtonImages::Tinted, std::nullopt);
    fullScreenButton_->setTintColor(accent);
    fullScreenButton_->setAccessibilityLabel(std::string("toggleToolbarButton"));
    // Same frame as the full-screen button, but in this view instead of the header, so it stays
    // behind when the header slides off. It is transparent until toggleFullScreenAnimated has
    // closed the bar.
    showToolsButton_ = MYRUIButtonHelpers::createButtonWithFrame(
        {w - 50, 14, kToolButtonSize, kToolButtonSize}, {55, 55}, "tools_showtools.png", std::nullopt,
        action(&PellocToolsView::toggleToolMenuButtonTapped), self(), MYRButtonImages::Original, std::nullopt);
    showToolsButton_->setAlpha(0);
    showToolsButton_->setAccessibilityLabel(std::string("toggleToolbarButton"));

    // The tools keep their place over the design's width, which sits centred in a wider bar.
    const double centring = std::max(0.0, std::floor((w - ViewConstants::appFrame().width()) / 2));
    pellocMarkingToolMenu_ =
        PellocMarkingToolMenu::initWithFrame({PellocConstants::markingToolsXPosition() + centring, 0,
                                              PellocConstants::markingToolsWidth(), PellocConstants::toolbarHeight()},
                                             self(), self(), self());
    pellocMarkingToolMenu_->setAutoresizingMask(ui::ViewAutoresizingFlexibleLeftMargin |
                                                ui::ViewAutoresizingFlexibleRightMargin);
    headerBar_->addSubview(pellocMarkingToolMenu_);
    // A flexible left margin keeps these at a fixed distance from the right edge as the bar
    // widens. The spinner isn't among them: it has flexible margins on all sides and is put back
    // on the share button by updateVoruzaDeviceButtonVisibility.
    for (const auto& right :
         {std::shared_ptr<ui::View>(shareButton_), std::shared_ptr<ui::View>(imageButton_),
          std::shared_ptr<ui::View>(voruzaDeviceSettingsButton_), std::shared_ptr<ui::View>(touchStravenButton_),
          std::shared_ptr<ui::View>(fullScreenButton_), std::shared_ptr<ui::View>(showToolsButton_)})
        if (right)
            right->setAutoresizingMask(ui::ViewAutoresizingFlexibleLeftMargin);

    const double panelWidth = PellocConstants::markingToolsEditViewWidth();
    // Centred and rounded up to a whole point: a 301-wide panel in a 1024-wide bar starts at
    // ceil(361.5) = 362.
    const double x = double(std::ceil(float((w - panelWidth) / 2)));
    editMenuView_ = PellocMarkingToolEditView::initWithFrame(
        {x, 0, panelWidth, PellocConstants::markingToolsEditViewHeight()}, self());
    editMenuView_->setAutoresizingMask(ui::ViewAutoresizingFlexibleLeftMargin |
                                       ui::ViewAutoresizingFlexibleRightMargin);
    editMenuView_->setTransform(cg::AffineTransform::translation(0, -PellocConstants::toolbarHeight()));
    // A sibling under the header, so it slides out from beneath it. As it isn't a child, the
    // header's transform doesn't carry it along, and each place that moves the bar has to move the
    // panel itself.
    insertSubviewBelow(editMenuView_, headerBar_.get());
}

// Each connection is kept in observers_ and lives until the destructor clears the list. Calling
// this twice would make each handler run twice per change.
void PellocToolsView::startObserving()
{
    auto model = modelClass();
    observers_.push_back(
        model->addObserver(kScrubPath, [this](const std::string&, ns::Object&) { historyScrubChanged(); }));
    for (const char* path : kCanvasFlagPaths)
        observers_.push_back(
            model->addObserver(path, [this](const std::string&, ns::Object&) { canvasFlagsChanged(); }));
    observers_.push_back(model->addObserver(kModePath, [this](const std::string&, ns::Object&) { appModeChanged(); }));
    observers_.push_back(
        model->addObserver(kSharingPath, [this](const std::string&, ns::Object&) { updateSharingProgress(); }));
    observers_.push_back(model->addObserver(kWipIdPath, [this](const std::string&, ns::Object&) { updateComments(); }));
    observers_.push_back(
        model->addObserver(kLibraryPath, [this](const std::string&, ns::Object&) { updateCurrentLibrary(); }));
    auto stylus = ns::ClassObject::named("STYStylusManager");
    observers_.push_back(stylus->addObserver(
        kConnectPath, [this](const std::string&, ns::Object&) { updateVoruzaDeviceButtonVisibility(); }));
    observers_.push_back(
        stylus->addObserver(kWritingPath, [this](const std::string&, ns::Object&) { positionGestureEnableButton(); }));
    // No sender is given, so the notification is taken from whichever object posts it.
    observers_.push_back(ns::NotificationCenter::defaultCenter().addObserver(
        VoruzaDevicePenMenuWillDisappearNotification, nullptr,
        [this](const ns::Notification&) { penMenuWillDisappear(); }));
}

// Returning null lets the touch go on to the views behind the bar. Only the three containers
// themselves are let through; a hit on a control inside them is returned as usual.
std::shared_ptr<ui::View> PellocToolsView::hitTest(ui::Point point, ui::Event* event)
{
    auto hit = ui::View::hitTest(point, event);
    // The bar's own surfaces between the controls are the page's.
    if (hit.get() == this || hit == headerBar_ || hit == pellocMarkingToolMenu_)
        return nullptr;
    return hit;
}

// What it follows.

void PellocToolsView::historyScrubChanged()
{
    auto state = editState();
    historySliderView_->show(state && state->historyScrubInProgress(), HistorySliderView::Animation::Animated);
    updateViewInteraction();
}

// The eyedropper samples from an image taken earlier, so a moved or edited canvas needs a new one.
// Outside eyedropper mode only the touch state matters.
void PellocToolsView::canvasFlagsChanged()
{
    updateViewInteraction();
    if (appMode() == AppMode::Eyedropper)
        updateEyedropper();
}

// Blocks the whole bar while the canvas is being moved, animated, edited or scrubbed; one set flag
// is enough. With no edit state the last setting stands.
void PellocToolsView::updateViewInteraction()
{
    auto state = editState();
    if (!state)
        return;
    setUserInteractionEnabled(!state->viewBeingTransformed() && !state->viewBeingAnimated() &&
                              !state->editInProgress() && !state->historyScrubInProgress());
}

void PellocToolsView::updateVoruzaDeviceButtonVisibility()
{
    auto stylus = STYStylusManager::instance();
    const bool supported = stylus && stylus->areActiveStyliSupported();
    voruzaDeviceSettingsButton_->setHidden(!(supported && stylus->shouldConnectToFirstAvailableStylus()));
    // When styli aren't supported, share and image move 50 points right to close the gap. Share's
    // left edge goes from 250 to 200 points off the right edge, image's from 200 to 150, where the
    // settings button has its place.
    const double shift = supported ? 0 : 50;
    const double right = headerBar_->bounds().width();
    // Computed from the stored distances and not from the current centre, so repeated calls don't
    // add up the shift.
    shareButton_->setCenter({right - shareButtonCenter_.x + shift, shareButtonCenter_.y});
    imageButton_->setCenter({right - imageButtonCenter_.x + shift, imageButtonCenter_.y});
    activityIndicatorView_->setCenter(shareButton_->center());
}

void PellocToolsView::updateSharingProgress()
{
    auto model = Model::instance();
    if (model && model->sharingInProgress()) {
        shareButton_->setHidden(true);
        activityIndicatorView_->startAnimating();
        return;
    }
    shareButton_->setHidden(false);
    activityIndicatorView_->stopAnimating();
    activityIndicatorView_->setHidden(true);
}

void PellocToolsView::positionGestureEnableButton()
{
    auto stylus = STYStylusManager::instance();
    auto active = stylus ? stylus->activeStylus() : nullptr;
    // Only a connected stylus with preference 1 counts as left; no stylus, or another value, means
    // right. The button goes to the side away from the writing hand: 60 wide in a 1024-wide view,
    // it is centred at x 30 for right and 994 for left.
    const bool right = !(active && active->writingPreference() == 1);
    const ui::Rect b = gestureEnableButton_->bounds();
    const double x = right ? b.width() / 2 : bounds().maxX() - b.width() / 2;
    // The top edge lies 40 points below the header, cut to a whole point; half the button's height
    // is added because a centre is being set.
    const double y = double(int(PellocConstants::toolbarHeight() + 40)) + b.height() / 2;
    gestureEnableButton_->setCenter({x, y});
    // Kept at its edge when the window changes size.
    gestureEnableButton_->setAutoresizingMask(right ? ui::ViewAutoresizingFlexibleRightMargin
                                                    : ui::ViewAutoresizingFlexibleLeftMargin);
    gestureEnableButton_->setIsPenWritingStyleRight(right ? GestureEnableButton::WritingSide::Right
                                                          : GestureEnableButton::WritingSide::Left);
}

// Suspends palm rejection and later puts it back as it was. The saved value must come from before
// the suspension: appModeChanged disables only on the way out of Drawing, so a second disable
// can't overwrite it with false.
void PellocToolsView::disableGestureButton(bool disable)
{
    auto stylus = STYStylusManager::instance();
    if (!stylus)
        return;
    if (disable) {
        palmRejectionWasEnabled_ = stylus->palmRejectionEnabled();
        if (palmRejectionWasEnabled_)
            stylus->setEnablePalmRejectionIfSupported(false);
        return;
    }
    // Turned on again only if it was on before and isn't on now, so repeated calls on arriving in
    // Drawing change nothing further.
    if (palmRejectionWasEnabled_ && !stylus->enablePalmRejectionIfSupported())
        stylus->setEnablePalmRejectionIfSupported(true);
}

// Switches the straven off for the modes that don't use it and brings it back in Drawing according
// to the app state.
void PellocToolsView::updateTouchStravenInteraction()
{
    auto* hub = VoruzaDeviceHub::installed();
    auto straven = hub ? hub->straven() : nullptr;
    if (!straven)
        return;
    const AppMode mode = appMode();
    if (mode == AppMode::Image || mode == AppMode::Eyedropper) {
        // Read before it is switched off, so that the recorded value is the user's. Recording
        // after the switch would store false, and Drawing would have nothing to restore.
        const bool on = straven->touchStravenOn();
        StravenCommands::setStravenEnabled(on);
        if (on)
            straven->setTouchStravenOn(false);
    } else if (mode == AppMode::Drawing) {
        auto model = Model::instance();
        auto state = model && model->appData() ? model->appData()->appState() : nullptr;
        // Missing app state counts as off.
        straven->setTouchStravenOn(state && state->stravenEnabled());
    }
}

// Acts on transitions, not on modes alone. Drawing to Image closes the header, and Image to
// Drawing reopens it if it was open; a pair not listed, such as Organizer to Drawing, moves no
// panel. Entering and leaving a page have their own methods for that.
void PellocToolsView::appModeChanged()
{
    updateCommentButton();
    updateTouchStravenInteraction();
    const AppMode mode = appMode();
    if (mode == AppMode::Drawing) {
        disableGestureButton(false);
        if (previousAppMode_ == AppMode::Eyedropper) {
            showEyedropperMenuView(false);
            // Hiding the edit panel for another mode leaves this flag alone, which is how the
            // return to Drawing knows to show the panel again.
            if (wasEditMenuViewShowing_)
                showEditMarkingToolView(true, true);
        } else if (previousAppMode_ == AppMode::Image) {
            exitImageMode();
        }
    } else if (mode == AppMode::Image && previousAppMode_ == AppMode::Drawing) {
        enterImageMode();
        disableGestureButton(true);
    } else if (mode == AppMode::Eyedropper && previousAppMode_ == AppMode::Drawing) {
        showEyedropperMenuView(true);
        disableGestureButton(true);
        if (wasEditMenuViewShowing_)
            showEditMarkingToolView(false, true);
    }
    // Stored last, since the branches above still need the old mode. A handler that returned early
    // without this would misjudge the next transition.
    previousAppMode_ = mode;
}

// Moving in and out.

void PellocToolsView::enterPellocMode()
{
    auto app = ui::Application::sharedApplication();
    app->beginIgnoringInteractionEvents();
    auto keep = self();
    ui::View::animateWithDuration(
        kHeaderDuration, [keep] { setHeaderOpen(*keep->headerBar_, true); },
        [keep, app](bool) {
            app->endIgnoringInteractionEvents();
            // The flag changes only when the slide is over, so code running in between still sees
            // the bar as closed.
            keep->isHeaderBarOpen_ = true;
            keep->gestureEnableButton_->refreshState();
            if (keep->pellocMarkingToolMenu_)
                keep->pellocMarkingToolMenu_->showDueTooltips();
        });
}

// Closes what is open, slides the header away and only then asks the organizer to close the page,
// so the page remains in place during the animation.
void PellocToolsView::exitPellocMode()
{
    auto app = ui::Application::sharedApplication();
    app->beginIgnoringInteractionEvents();
    // Without animation, so that no popover is still fading while the header it points at moves
    // off.
    dismissAllPopoversAnimated(false, true);
    // A tooltip left up would stay over the organizer, pointing at nothing.
    if (pellocMarkingToolMenu_)
        pellocMarkingToolMenu_->withdrawTooltips();
    // Hidden at once; the next enterPellocMode calls refreshState on it when the bar has arrived.
    gestureEnableButton_->setHidden(true);
    auto keep = self();
    ui::View::animateWithDuration(
        kHeaderDuration, [keep] { setHeaderOpen(*keep->headerBar_, false); },
        [keep, app](bool) {
            app->endIgnoringInteractionEvents();
            keep->isHeaderBarOpen_ = false;
            if (auto root = RootViewHost::current())
                if (auto organizer = root->organizerViewDelegate())
                    organizer->closePage();
            if (auto device = VoruzaDevice::sharedInstanceIfMade())
                device->dismissNibbetMenuAnimated(true);
            keep->showEditMarkingToolView(false, false);
        });
}

// Opening hides the show-tools button before the slide, and closing fades it in after the slide,
// so it doesn't overlap the full-screen button in the same spot. The direction is fixed at the
// start, because the flag flips only in the completion.
void PellocToolsView::toggleFullScreenAnimated(bool animated)
{
    dismissAllPopoversAnimated(animated, true);
    const bool opening = !isHeaderBarOpen_;
    if (opening)
        showToolsButton_->setAlpha(0);
    const double duration = animated ? kHeaderDuration : 0;
    auto keep = self();
    ui::View::animateWithDuration(
        duration,
        [keep, opening] {
            setHeaderOpen(*keep->headerBar_, opening);
            if (keep->wasEditMenuViewShowing_)
                keep->showEditMarkingToolView(opening, true);
        },
        [keep, duration](bool) {
            keep->isHeaderBarOpen_ = !keep->isHeaderBarOpen_;
            // Tested after the flip, so this is the closing case. It uses the same duration, which
            // is zero for a toggle without animation.
            if (!keep->isHeaderBarOpen_)
                ui::View::animateWithDuration(duration, [keep] { keep->showToolsButton_->setAlpha(1); });
        });
}

// Only moves the panel; wasEditMenuViewShowing_ is left to the callers that start or end editing.
// With a 60-point header the shown panel sits at y 70, ten points below the bar, and the hidden
// one at -60.
void PellocToolsView::showEditMarkingToolView(bool show, bool animated)
{
    const double h = headerBar_->bounds().height();
    auto panel = editMenuView_;
    ui::View::animateWithDuration(animated ? kPanelDuration : 0, [panel, show, h] {
        panel->setTransform(cg::AffineTransform::translation(0, show ? h + 10 : -h));
    });
}

// In full screen the header is already away and only the show-tools button is visible, so that is
// what slides off instead. isHeaderBarOpen_ isn't touched, and exitImageMode uses it to bring back
// the same one.
void PellocToolsView::enterImageMode()
{
    showEditMarkingToolView(false, true);
    auto keep = self();
    ui::View::animateWithDuration(kHeaderDuration, [keep] {
        if (keep->isHeaderBarOpen_)
            setHeaderOpen(*keep->headerBar_, false);
        else
            keep->showToolsButton_->setTransform(
                cg::AffineTransform::translation(0, -keep->showToolsButton_->frame().maxY()));
    });
}

void PellocToolsView::exitImageMode()
{
    auto keep = self();
    ui::View::animateWithDuration(
        kHeaderDuration,
        [keep] {
            if (keep->isHeaderBarOpen_)
                setHeaderOpen(*keep->headerBar_, true);
            else
                keep->showToolsButton_->setTransform(cg::AffineTransform::identity());
        },
        [keep](bool) {
            if (keep->wasEditMenuViewShowing_)
                keep->showEditMarkingToolView(true, true);
        });
}

// The header takes no touches while the eyedropper is up. The menu view must be unhidden before
// the fade in and hidden only after the fade out, or the fade wouldn't be seen.
void PellocToolsView::showEyedropperMenuView(bool show)
{
    headerBar_->setUserInteractionEnabled(!show);
    if (show) {
        showEyedropper();
        eyedropperMenuView_->setHidden(false);
    } else {
        dismissEyedropper();
    }
    auto keep = self();
    ui::View::animateWithDuration(
        kHeaderDuration,
        [keep, show] {
            setHeaderOpen(*keep->headerBar_, !show);
            keep->eyedropperMenuView_->setAlpha(show ? 1 : 0);
        },
        [keep, show](bool) {
            if (!show)
                keep->eyedropperMenuView_->setHidden(true);
        });
}

void PellocToolsView::dismissAllPopoversAnimated(bool animated, bool includingPenTip)
{
    if (brushPopover_) {
        // The member is emptied before the dismissal, so a callback from this popover no longer
        // matches it in popoverControllerDidDismissPopover. The local pointer keeps the popover
        // alive during the call.
        auto popover = std::move(brushPopover_);
        popover->dismissPopoverAnimated(animated);
    }
    // The colour popover goes without the panel's finishing step.
    if (colorPopover_) {
        auto popover = std::move(colorPopover_);
        popover->dismissPopoverAnimated(animated);
    }
    if (shareMenuDelegate_)
        shareMenuDelegate_->dismiss();
    VoruzaPublish::sharedInstance().dismissWorkInProgressViewerAnimated(animated, nullptr);
    voruzaDeviceSettingsButton_->dismissNibbetSettingsMenuAnimated(animated);
    // Callers choose whether the pen menu goes too. The device is looked up with
    // sharedInstanceIfMade, as a device that doesn't exist has no menu to close.
    if (includingPenTip)
        if (auto device = VoruzaDevice::sharedInstanceIfMade())
            device->dismissNibbetMenuAnimated(animated);
}

// Buttons.

void PellocToolsView::closePellocModeButtonTapped()
{
    auto state = editState();
    if (state && (state->editInProgress() || state->historyScrubInProgress() || state->viewBeingAnimated() ||
                  state->viewBeingTransformed()))
        return;
    if (!state || state->redoCountDrawingLayers() < kEraseHistoryRedoSteps) {
        exitPellocMode();
        return;
    }
    // The alert is still waiting for an answer, so a second tap does nothing.
    if (eraseHistoryAlert_)
        return;
    eraseHistoryAlert_ = ui::AlertView::create(
        twk::LocalizeZString("$$$/PellocTools/ExitPellocAlert/Title=Erase History?"),
        twk::LocalizeZString("$$$/PellocTools/ExitPellocAlert/Message=Exiting the pelloc will erase\nyour history "
                             "back to this point.\nAre you sure?"),
        self(), "",
        {TWKAlertPresenterStrings::alertPresenterOkButton(), TWKAlertPresenterStrings::alertPresenterCancelButton()});
    eraseHistoryAlert_->show();
    // Shows the history that is at stake while the question is up; alertViewClickedButtonAtIndex
    // hides it again whatever the answer.
    historySliderView_->show(true, HistorySliderView::Animation::Animated);
}

void PellocToolsView::alertViewClickedButtonAtIndex(ui::AlertView& alert, long index)
{
    // Answers from an alert that isn't the current one are ignored.
    if (&alert != eraseHistoryAlert_.get())
        return;
    // Holds the alert while its own callback is running. The member is cleared so that a later tap
    // on Close can ask again.
    auto keep = eraseHistoryAlert_;
    eraseHistoryAlert_ = nullptr;
    historySliderView_->show(false, HistorySliderView::Animation::Animated);
    // Index 0 is the answer that leaves; with another index the user stays on the page.
    if (index == 0)
        exitPellocMode();
}

void PellocToolsView::shareButtonTapped()
{
    auto root = RootViewHost::current();
    if (!shareMenuDelegate_ || !root || !root->rootView())
        return;
    // From the button's place in the root view, which the menu's popover is shown in.
    const ui::Rect frame = shareButton_->frame();
    // Only the corner is converted and the size is kept, which holds because the header is moved
    // but never scaled.
    const ui::Point origin = headerBar_->convertPointToView(frame.origin, root->rootView().get());
    shareMenuDelegate_->showIn(root->rootView(), {origin.x, origin.y, frame.width(), frame.height()});
}

// Creates, retargets or removes the comment button to match the page's work in progress. Tracking
// is ended before the button is dropped, and started again each time an id is present.
void PellocToolsView::updateComments()
{
    auto model = Model::instance();
    auto contents = model ? model->pageContents() : nullptr;
    const ns::Value wipId = contents ? contents->wipId() : ns::Value();
    if (wipId.isNull()) {
        if (commentButton_) {
            commentButton_->endTrackingUnreadComments();
            commentButton_->removeFromSuperview();
            commentButton_.reset();
        }
        return;
    }
    if (!commentButton_) {
        const ui::Rect close = closePellocButton_->frame();
        // Placed 13 points after the Close button: with Close at 15 and 52 wide, that is x 80. The
        // null id is only a start; the real one is set below, on the path that an existing button
        // takes too.
        commentButton_ = VoruzaPublishCommentPanelButton::initWithOriginWorkInProgressId(
            {close.maxX() + 13, 12}, ns::Value(),
            std::static_pointer_cast<VoruzaPublishUnreadCommentsDelegate>(self()));
        commentButton_->setAnimateLeft(false);
        commentButton_->setTintColor(ViewConstants::accentColor());
        commentButton_->addAction(ui::ControlEventTouchUpInside, self(), &PellocToolsView::commentButtonTapped);
        headerBar_->addSubview(commentButton_);
    }
    commentButton_->setContentId(wipId);
    commentButton_->setHidden(false);
    commentButton_->beginTrackingUnreadComments();
}

void PellocToolsView::updateCommentButton()
{
    const AppMode mode = appMode();
    // Drawing and Image keep the button; the other modes stop the tracking and drop it.
    if (mode != AppMode::Drawing && mode != AppMode::Image && commentButton_) {
        // Only a change of the work in progress brings it back.
        commentButton_->endTrackingUnreadComments();
        commentButton_->removeFromSuperview();
        commentButton_.reset();
    }
}

void PellocToolsView::commentButtonTapped()
{
    auto account = TWKAccountModel::instance();
    auto model = Model::instance();
    auto contents = model ? model->pageContents() : nullptr;
    // A missing account is treated like a missing network: both end in the alert.
    if (account && account->networkState() != 0) {
        auto root = RootViewHost::current();
        VoruzaPublish::sharedInstance().showWorkInProgressWithId(
            contents ? contents->wipId() : ns::Value(), root ? root->presentingViewController() : nullptr,
            std::static_pointer_cast<VoruzaPublishWIPViewDelegate>(self()));
        return;
    }
    // Held while it is up, so the same alert never shows twice.
    if (noNetworkAlert_ && noNetworkAlert_->isVisible())
        return;
    noNetworkAlert_ = ui::AlertView::create(
        twk::LocalizeZString("$$$/PellocToolsView/CommentButton/NoNetworkError/NoNetworkTitle=Reviewing Comments "
                             "Requires an Active Network Connection"),
        "", {}, TWKAlertPresenterStrings::alertPresenterOkButton(), {});
    noNetworkAlert_->show();
}

void PellocToolsView::componentDidClose()
{
    auto model = Model::instance();
    auto contents = model ? model->pageContents() : nullptr;
    const ns::Value wipId = contents ? contents->wipId() : ns::Value();
    // The reply can come after the bar is gone, so it holds only a weak pointer. If the bar is
    // still there, updateComments begins tracking anew with the comments marked read.
    std::weak_ptr<PellocToolsView> weak = self();
    VoruzaPublishNotification::markCommentNotificationsReadForWorkInProgressWithId(
        wipId, [weak](const std::shared_ptr<VoruzaPublishNetworkResponse>&) {
            if (auto s = weak.lock())
                s->updateComments();
        });
    AnalyticService::trackActionWithId(kAnalyticTrackPublishedCommentsRead,
                                       ns::Dictionary::create({{"publishType", std::string("workInProgressValue")}}));
}

void PellocToolsView::wipCommentPostSucceeded(const ns::Value&)
{
    AnalyticService::trackActionWithId(kAnalyticTrackPublishedComment,
                                       ns::Dictionary::create({{"publishType", std::string("workInProgressValue")}}));
}

void PellocToolsView::wipLoadDidFail(const ns::ErrorPtr&)
{
    VoruzaPublish::sharedInstance().dismissWorkInProgressViewerAnimated(true, nullptr);
}

// The app link comes first and the web link is used only when the first is absent or can't be
// opened. With neither, nothing happens; the results of opening are dropped on purpose.
void PellocToolsView::openAppURL(const std::optional<ns::URL>& appURL, const std::optional<ns::URL>& webURL)
{
    auto application = ui::Application::sharedApplication();
    if (appURL && application->canOpenURL(appURL->absoluteString()))
        (void)application->openURL(appURL->absoluteString());
    else if (webURL)
        (void)application->openURL(webURL->absoluteString());
}

// The button isn't touched here. When the id changes, the observer on it runs updateComments,
// which removes the button if the id is null.
void PellocToolsView::publishedAssetDeleted(const ns::Value&)
{
    auto model = Model::instance();
    FolivoCommands::clearWipId(model ? model->pageContents() : nullptr);
}

// Image mode needs a fully loaded page and a canvas whose contents are ready, so an early tap is
// ignored. Setting the mode is enough; appModeChanged moves the bar.
void PellocToolsView::imageButtonTapped()
{
    auto model = Model::instance();
    auto contents = model ? model->pageContents() : nullptr;
    auto page = container();
    auto canvas = page ? page->canvasView() : nullptr;
    if (!contents || contents->status() != PageContents::Status::Loaded || !canvas || !canvas->contentsAreReady())
        return;
    AppModeCommands::setAppMode(AppMode::Image);
}

void PellocToolsView::openPenMenu()
{
    if (auto device = VoruzaDevice::sharedInstanceIfMade())
        device->presentNibbetMenuAnimated(true);
}

// The pen menu.

void PellocToolsView::setupPenMenu()
{
    // A static local runs its initializer once per process, so the shared node colours are set for
    // the first bar and not again for later ones.
    static const bool styled = [] {
        const auto& nodes = VoruzaDeviceNodeAppearance::appearance();
        nodes.setBackgroundColor(cg::Color{1, 1, 1, 1});
        nodes.setSelectedBackgroundColor(ViewConstants::accentColor());
        nodes.setInnerBorderColor(PellocConstants::borderColor());
        nodes.setSelectedInnerBorderColor(PellocConstants::borderColor());
        return true;
    }();
    (void)styled;
    auto device = VoruzaDevice::sharedInstance();
    if (!device)
        return;
    auto menu = device->nibbetMenuController();
    penMenuToolNode_ = MarkingToolsNodeViewController::create();
    // The destructor hides this node again, so the menu doesn't show an empty one after the bar is
    // gone.
    menu->setCustomNode1Hidden(false);
    menu->setCustomNode1ContentViewController(penMenuToolNode_);
    menu->setColorContentViewController(colorPanel_);
    menu->setShareMenuNodeHidden(true);
}

bool PellocToolsView::shouldPresentNibbetMenu()
{
    return appMode() == AppMode::Drawing;
}

// Called as the pen menu is about to open, which is the moment to give the shared colour panel the
// current colours; they may have changed since it was last up.
std::shared_ptr<ui::ViewController> PellocToolsView::willPresentInViewController()
{
    auto state = toolsViewAppState();
    if (colorPanel_ && state)
        colorPanel_->setColorData(state->colorData());
    penTipMenuToggled();
    auto root = RootViewHost::current();
    auto controller = root ? root->presentingViewController() : nullptr;
    // The pen menu needs a controller to present over.
    if (!controller)
        controller = twk::UIViewTopMostViewController();
    return controller;
}

// The pen menu shows the same colour panel as the header, so its closing goes through the same
// finishing step and the picker's choices are stored.
void PellocToolsView::penMenuWillDisappear()
{
    if (colorPanel_)
        colorPanelDismissed();
}

// The colour panel.

void PellocToolsView::createColorPanel()
{
    colorPanel_ = ColorPanelViewController::create();
    colorPanel_->setDelegate(std::static_pointer_cast<VoruzaColorPickerControllerDelegate>(self()));
    colorPanel_->setDismissWhenColorChosen(true);
}

void PellocToolsView::openColorPanelFromView(const std::shared_ptr<ui::View>& view)
{
    if (!view || !colorPanel_)
        return;
    if (auto state = toolsViewAppState())
        colorPanel_->setColorData(state->colorData());
    // The popover is presented in this view, so the source view's bounds are converted to its
    // coordinates and then moved by the fixed offset.
    ui::Rect rect = view->convertRectToView(view->bounds(), this);
    rect.origin.y += kColorPopoverDrop;
    colorPopover_ = VoruzaCommonPopoverController::initWithContentViewController(colorPanel_);
    colorPopover_->setPopoverBackgroundViewClass(BasePopoverMenuBackgroundView::viewClass());
    colorPopover_->setDelegate(std::static_pointer_cast<VoruzaCommonPopoverControllerDelegate>(self()));
    colorPopover_->presentPopoverFromRect(rect, self(), ui::PopoverArrowDirectionUp, true);
}

// No colour means no change: the tools keep theirs.
void PellocToolsView::colorPickerControllerColorChanged(const std::optional<ui::Color>& color)
{
    if (color)
        ToolCommands::setColorOnAllDrawingTools(*color);
}

void PellocToolsView::dismissColorPickerController(VoruzaColorViewController&)
{
    // Acts only for the header's popover. When the panel is up in the pen menu there is no visible
    // popover here, and penMenuWillDisappear does the finishing.
    if (colorPopover_ && colorPopover_->isPopoverVisible()) {
        colorPopover_->dismissPopoverAnimated(true);
        // Finishing is called directly. It resets colorPopover_, so a dismissal callback arriving
        // afterwards finds no match and the step isn't repeated.
        colorPanelDismissed();
    }
}

void PellocToolsView::colorPickerColorHistoryCleared()
{
    ColorDataCommands::clearColorHistory();
}

// The finishing step for both homes of the panel: it stores which picker, type and library were in
// use, so that they can be offered again, and then gives the eyedropper tooltip its chance.
void PellocToolsView::colorPanelDismissed()
{
    colorPopover_.reset();
    ColorDataCommands::setColorPickerDefaults(colorPanel_->initialColorPickerView(), colorPanel_->initialPickerType(),
                                              colorPanel_->defaultLibraryId());
    maybeShowEyedropperTooltip();
}

void PellocToolsView::maybeShowEyedropperTooltip()
{
    auto state = toolsViewAppState();
    if (state && !state->hasSeenEyedropperTooltip())
        pellocMarkingToolMenu_->showEyedropperToolTip();
}

// Told apart by address. A popover that was already moved out of its member matches neither branch
// and needs nothing more.
void PellocToolsView::popoverControllerDidDismissPopover(VoruzaCommonPopoverController& popover)
{
    if (colorPopover_ && &popover == colorPopover_.get())
        colorPanelDismissed();
    else if (brushPopover_ && &popover == brushPopover_.get())
        brushPopover_.reset();
}

// The brush menu.

void PellocToolsView::createBrushMenu()
{
    brushMenuController_ = BrushMenuController::initWithDelegate(std::static_pointer_cast<BrushMenuDelegate>(self()));
    brushPanel_ = MYRLibraryPanelViewController::createForElementType(
        AppDataConstants::brushElementType(), AppDataConstants::brushContentTypes(),
        MYRLibraryPanelViewController::Elements::All, MYRLibraryPanelViewController::AddButton::Shown,
        std::static_pointer_cast<MYRLibraryPanelDelegate>(brushMenuController_));
}

void PellocToolsView::updateCurrentLibrary()
{
    auto state = toolsViewAppState();
    // An empty id leaves the panel's library as it is. A given id with no library manager sets
    // null instead.
    if (!state || !brushPanel_ || state->currentBrushesLibraryGUID().empty())
        return;
    auto libraries = VoruzaLibraryManager::sharedInstance();
    brushPanel_->setCurrentLibrary(libraries ? libraries->libraryWithId(state->currentBrushesLibraryGUID()) : nullptr);
}

// All three conditions must hold: the capture application isn't installed, the app state is there,
// and the view hasn't been seen. Missing state therefore means no coaching.
bool PellocToolsView::shouldShowBrushesCoachingView() const
{
    auto state = toolsViewAppState();
    return !BrushMenuController::isCaptureApplicationInstalled() && state && !state->hasSeenBrushesCoachingView();
}

void PellocToolsView::openBrushMenuFromView(const std::shared_ptr<ui::View>& view)
{
    auto root = RootViewHost::current();
    if (shouldShowBrushesCoachingView() && root) {
        std::weak_ptr<PellocToolsView> weak = self();
        std::weak_ptr<ui::View> from = view;
        // The popover waits until the coaching view closes. By then the bar or the button may be
        // gone, so both are held weakly; the coaching is marked seen in either case and won't come
        // a second time.
        root->showModalView(CoachingBrushesView::coachingBrushesView(), true, [weak, from] {
            CoachingCommands::markBrushesCoachingViewAsSeen();
            auto s = weak.lock();
            auto v = from.lock();
            if (s && v)
                s->showBrushPopoverFromView(v);
        });
        return;
    }
    showBrushPopoverFromView(view);
}

// Unlike the colour popover, this one is anchored at the view's own rectangle, with no offset. The
// panel is reused, while the popover around it is new each time.
void PellocToolsView::showBrushPopoverFromView(const std::shared_ptr<ui::View>& view)
{
    if (!view || !brushPanel_)
        return;
    const ui::Rect rect = view->convertRectToView(view->bounds(), this);
    brushPopover_ = VoruzaCommonPopoverController::initWithContentViewController(brushPanel_);
    brushPopover_->setPopoverBackgroundViewClass(BasePopoverMenuBackgroundView::viewClass());
    brushPopover_->setDelegate(std::static_pointer_cast<VoruzaCommonPopoverControllerDelegate>(self()));
    brushPopover_->presentPopoverFromRect(rect, self(), ui::PopoverArrowDirectionUp, true);
}

void PellocToolsView::closeBrushMenu()
{
    if (!brushPopover_)
        return;
    // Moved out first, as in dismissAllPopoversAnimated, so the member is already empty when the
    // dismissal is reported.
    auto popover = std::move(brushPopover_);
    popover->dismissPopoverAnimated(true);
}

// Only image mode reacts. Going back to Drawing also returns the header, by way of appModeChanged.
void PellocToolsView::touchStravenDidTurnOn(VoruzaDeviceTouchStraven&)
{
    if (appMode() == AppMode::Image)
        AppModeCommands::setAppMode(AppMode::Drawing);
}

// The marking tools.

void PellocToolsView::markingToolReselected(std::int32_t markingType)
{
    pellocMarkingToolMenu_->cycleToolSlot(markingType);
}

void PellocToolsView::startEditingMarkingTool(std::int32_t, bool)
{
    // Records that the panel is wanted, so full-screen toggles and mode changes can hide it and
    // bring it back. endEditingMarkingToolAnimate withdraws that wish.
    wasEditMenuViewShowing_ = true;
    showEditMarkingToolView(true, true);
}

void PellocToolsView::endEditingMarkingToolAnimate(bool)
{
    wasEditMenuViewShowing_ = false;
    showEditMarkingToolView(false, true);
}

// The eyedropper.

cg::Image PellocToolsView::createSourceImage() const
{
    auto page = container();
    auto canvas = page ? page->canvasView() : nullptr;
    if (!canvas)
        return {};
    cg::Image artwork = canvas->artworkImage();
    auto foreground = page->foregroundImageView();
    if (!artwork || !foreground || foreground->imagesCount() == 0)
        return artwork;
    const cg::Size size = artwork.size();
    // Rounded up so that a fractional size loses no edge: 767.5 wide gives 768 pixels at scale 1.
    // Both drawings use the unrounded size and so stay aligned.
    auto context = cg::BitmapContext::create(int(std::ceil(size.width)), int(std::ceil(size.height)),
                                             cg::PixelFormat::BGRA8Premultiplied, cg::Origin::TopLeft, 1.0);
    const cg::Rect all{0, 0, size.width, size.height};
    context->drawImage(artwork, all);
    // Drawn second, so the foreground covers the artwork as it does on the page and a sample gives
    // the colour the user sees.
    context->drawImage(TWKImagePixelData::createSourceImageWithView(*foreground), all);
    return context->makeImage();
}

// One eyedropper at a time. It starts with the current tool's colour, or the default when there is
// no tool, and gets its image before it appears.
void PellocToolsView::showEyedropper()
{
    if (eyedropperView_)
        return;
    eyedropperView_ = MYREyedropperView::createEyedropperView(bounds());
    addSubview(eyedropperView_);
    eyedropperView_->setDelegate(self());
    auto model = Model::instance();
    auto state = model && model->appData() ? model->appData()->appState() : nullptr;
    auto tool = state ? state->currentMarkingTool() : nullptr;
    eyedropperView_->prepareEyedropperWithImage(createSourceImage(),
                                                tool ? tool->color() : MarkingTool::defaultColor());
    eyedropperView_->appear();
}

void PellocToolsView::dismissEyedropper()
{
    if (!eyedropperView_)
        return;
    eyedropperView_->dismiss();
    // Cleared at once, so the next showEyedropper makes a new view and a pending
    // transformEyedropper finds nothing to update.
    eyedropperView_ = nullptr;
}

void PellocToolsView::updateEyedropper()
{
    auto state = editState();
    if (!eyedropperView_ || !state)
        return;
    // During the movement no snapshot is taken; the view is only told. The flag's change at the
    // end comes back here and schedules the new one.
    if (state->viewBeingTransformed()) {
        eyedropperView_->sourceViewBeingTransformed();
        return;
    }
    auto& loop = ns::RunLoop::main();
    loop.cancelPreviousPerformRequests(this, kTransformEyedropper);
    loop.performSelector(ns::Selector::weak(self(), kTransformEyedropper, &PellocToolsView::transformEyedropper),
                         toolsViewSeconds(kEyedropperRefreshDelay));
}

void PellocToolsView::transformEyedropper()
{
    // Checked again, because the eyedropper may have been dismissed during the delay.
    if (eyedropperView_)
        eyedropperView_->transformDidFinishWithImage(createSourceImage(), bounds());
}

void PellocToolsView::eyedropperDidSampleColor(const ui::Color& color)
{
    ToolCommands::setColorOnAllDrawingTools(color);
}

// Only the mode is changed. The view is taken down by appModeChanged, so finishing and cancelling
// share that path.
void PellocToolsView::finishEyedropper()
{
    AppModeCommands::setAppMode(AppMode::Drawing);
}

void PellocToolsView::cancelEyedropper()
{
    // Cancelled before the mode changes, since the change to Drawing dismisses the view and clears
    // the pointer.
    if (eyedropperView_)
        eyedropperView_->cancel();
    AppModeCommands::setAppMode(AppMode::Drawing);
}
