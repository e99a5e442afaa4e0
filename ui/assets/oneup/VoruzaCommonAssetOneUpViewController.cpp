/*
 * Shows assets in a pager with a bottom bar, an info popover, an open menu and chrome that a tap
 * hides or shows. loadView builds views and constraints, viewDidLoad records the resting constants
 * and embeds the pager, and viewWillAppear starts the observers that viewWillDisappear ends. The
 * pager reports an index, from which current_ is set; opening, the checkmark's action and the info
 * popover then work on current_. Both menus share popover_, so while it is set neither opens
 * again. The multi-select choice lives in a selection state shared with other screens, whose
 * change notification refreshes the open button's title.
 */
#include "ui/assets/oneup/VoruzaCommonAssetOneUpViewController.h"

#include "model/assets/VoruzaAssetFile.h"
#include "model/assets/VoruzaAssetMimeTypes.h"
#include "model/assets/psd/files/VoruzaAssetPSDFile.h"
#include "model/assets/psd/preview/VoruzaPSDPreview.h"
#include "platform/foundation/runloop/Dispatch.h"
#include "ui/assets/common/VoruzaCommonPopupViewController.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/text/Format.h"
#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/foundation/objects/Selector.h"
#include "platform/foundation/files/UserDefaults.h"
#include "platform/foundation/objects/Value.h"
#include "platform/graphics/Text.h"
#include "platform/ui/containers/BarButtonItem.h"
#include "platform/ui/containers/NavigationBar.h"
#include "platform/ui/containers/NavigationController.h"
#include "platform/ui/containers/NavigationItem.h"
#include "platform/ui/containers/StatusBar.h"
#include "platform/ui/controls/ActivityIndicatorView.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/gestures/TapGestureRecognizer.h"
#include "platform/foundation/runloop/RunLoop.h"
#include "platform/ui/kernel/InterfaceOrientation.h"
#include "platform/ui/kernel/Screen.h"
#include "ui/assets/VoruzaAssetBrowser.h"
#include "ui/assets/VoruzaAssetBrowserNavigationController.h"
#include "ui/assets/VoruzaFileBrowserAssetSelectionState.h"
#include "ui/assets/common/VoruzaCommonAssetScrollView.h"
#include "ui/assets/common/VoruzaCommonHelpers.h"
#include "ui/assets/common/VoruzaUXCommon.h"
#include "ui/assets/files/VoruzaUXFileBrowser.h"
#include "ui/assets/oneup/VoruzaCommonAssetInfoTableViewController.h"
#include "ui/assets/oneup/VoruzaCommonAssetOpenFileMenuViewController.h"
#include "ui/assets/oneup/VoruzaCommonAssetViewController.h"
#include "platform/ui/kernel/Window.h"

#include <algorithm>
#include <cmath>

namespace {

// When this user default is true the info button stays away even if the viewer was told to show
// it.
constexpr const char kHideInfoButtonKey[] = "keyStorageContainerHideOneUpInfoNavigationBarButton";
// User default that lets the open button offer a menu for layered files instead of opening at
// once.
constexpr const char kCanExtractLayersKey[] = "canExtractAssetLayers";
constexpr const char kPerControllerStatusBarKey[] = "UIViewControllerBasedStatusBarAppearance";
constexpr double kCheckmarkSide = 44;
// The inspect-and-extract indicator fades in and out over this many seconds.
constexpr double kExtractionSpinnerFade = 0.5;
// The same ink as the info table's row titles: 63, 76, 86 is #3f4c56.
const cg::Color kBarInk{63 / 255.0, 76 / 255.0, 86 / 255.0, 1};
const cg::Color kOpenBlue{0.0, 0.47, 0.84, 1};

cg::Font viewerFont(double size)
{
    return cg::Font::fontWithName("VoruzaClean-Light", size).value_or(cg::Font::systemFont(size));
}

std::string viewerText(const std::string& key)
{
    auto bundle = VoruzaUXAssetBrowserImpl::frameworkBundle();
    return bundle ? bundle->localizedString(key, "") : std::string();
}

// Shared by loadView and toggleChrome, so the colour that comes back with the chrome is the one
// the viewer started with.
cg::Color shownBackground()
{
    using V = VoruzaCommonAssetOneUpViewController;
    return cg::Color{V::kShownRed / 255.0, V::kShownGreen / 255.0, V::kShownBlue / 255.0, 1};
}

// Builds item.attribute = to.toAttribute + constant without installing it; the caller adds it to a
// view that holds both. Coordinates grow right and down, so a trailing constant of -16 lies 16
// points inside the edge.
ui::LayoutConstraintPtr pinned(const std::shared_ptr<ui::View>& item, ui::LayoutAttribute attribute,
                               const std::shared_ptr<ui::View>& to, ui::LayoutAttribute toAttribute, double constant)
{
    return ui::LayoutConstraint::create(item, attribute, ui::LayoutRelation::Equal, to, toAttribute, 1, constant);
}

} // namespace

// The button.

std::shared_ptr<VoruzaCommonAssetViewButton> VoruzaCommonAssetViewButton::create()
{
    return make<VoruzaCommonAssetViewButton>();
}

VoruzaCommonAssetViewButton::VoruzaCommonAssetViewButton() = default;

// Adds the side insets to the base width, so spacing set through them widens the button instead of
// squeezing its title: title insets of 12 and 12 add 24. The height is passed on as it is.
ui::Size VoruzaCommonAssetViewButton::intrinsicContentSize() const
{
    const ui::Size size = ui::Button::intrinsicContentSize();
    const ui::EdgeInsets image = imageEdgeInsets();
    const ui::EdgeInsets title = titleEdgeInsets();
    return {size.width + image.left + image.right + title.left + title.right, size.height};
}

// The viewer.

std::shared_ptr<VoruzaCommonAssetOneUpViewController> VoruzaCommonAssetOneUpViewController::create()
{
    return make<VoruzaCommonAssetOneUpViewController>();
}

// The pager's scenes are registered along with the viewer's, because embedPager creates the pager
// by its identifier.
void VoruzaCommonAssetOneUpViewController::registerScenes()
{
    VoruzaUXCommon::registerCommonScene(kStoryboardIdentifier, [] { return create(); });
    VoruzaCommonAssetPageViewController::registerScenes();
}

// The recognizer is made in loadView, so there is one to hand out only after the view has loaded.
std::shared_ptr<ui::GestureRecognizer> VoruzaCommonAssetOneUpViewController::tapGestureRecognizer() const
{
    return tap_;
}

// Builds the tree by hand: the pages' container above, the bottom bar below, and the bar's
// separator, page number, open button and checkmark inside it. The constraints that toggleChrome
// moves are kept in members.
void VoruzaCommonAssetOneUpViewController::loadView()
{
    auto root = ui::View::create(ui::Screen::mainScreen()->bounds());
    root->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight);
    root->setBackgroundColor(shownBackground());
    // With the chrome hidden the bar sits just below the root's bottom edge, and clipping keeps it
    // from being drawn there.
    root->setClipsToBounds(true);

    container_ = ui::View::create();
    container_->setTranslatesAutoresizingMaskIntoConstraints(false);
    root->addSubview(container_);

    bottomBar_ = ui::View::create();
    bottomBar_->setTranslatesAutoresizingMaskIntoConstraints(false);
    bottomBar_->setBackgroundColor(cg::Color{1, 1, 1, 1});
    root->addSubview(bottomBar_);

    separator_ = ui::View::create();
    separator_->setTranslatesAutoresizingMaskIntoConstraints(false);
    separator_->setBackgroundColor(cg::Color{0.8, 0.82, 0.84, 1});
    bottomBar_->addSubview(separator_);

    pageNumberLabel_ = ui::Label::create();
    pageNumberLabel_->setTranslatesAutoresizingMaskIntoConstraints(false);
    pageNumberLabel_->setTextColor(kBarInk);
    pageNumberLabel_->setTextAlignment(cg::TextAlignment::Center);
    // Stays hidden until setCurrentAssetFromIndex has a number to show.
    pageNumberLabel_->setHidden(true);
    bottomBar_->addSubview(pageNumberLabel_);

    openButton_ = VoruzaCommonAssetViewButton::create();
    openButton_->setTranslatesAutoresizingMaskIntoConstraints(false);
    openButton_->setBackgroundColor(kOpenBlue);
    openButton_->setTitleColor(cg::Color{1, 1, 1, 1}, ui::ControlStateNormal);
    openButton_->setTitleEdgeInsets({0, 12, 0, 12});
    // Disabled until enableOpenButton, enableOpenButtonForAsset or setCurrentAssetFromIndex turns
    // it on.
    openButton_->setEnabled(false);
    bottomBar_->addSubview(openButton_);

    checkmarkButton_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
    checkmarkButton_->setTranslatesAutoresizingMaskIntoConstraints(false);
    // Appears once multi-select mode is active and configureMultiSelectButtonForAsset or
    // hideMultiSelectButton runs.
    checkmarkButton_->setHidden(true);
    bottomBar_->addSubview(checkmarkButton_);

    using A = ui::LayoutAttribute;
    containerTop_ = pinned(container_, A::Top, root, A::Top, 0);
    // Negative, so the pages end where the bar begins; toggleChrome sets it to 0 to give them the
    // full height.
    containerBottom_ = pinned(container_, A::Bottom, root, A::Bottom, -kBottomBarHeight);
    // The bar hangs from the bottom edge: its constant is how far it rises, 0 puts it just below the screen.
    bottomBarTop_ = pinned(root, A::Bottom, bottomBar_, A::Top, kBottomBarHeight);
    // One point for now; viewDidLoad thins it to one pixel when the screen's scale is known.
    separatorHeight_ = ui::LayoutConstraint::create(separator_, A::Height, ui::LayoutRelation::Equal, nullptr,
                                                    A::NotAnAttribute, 1, 1);
    // These tie the container and the bar to the root, so the root holds them; those among the
    // bar's own children go to the bar below.
    root->addConstraints(std::vector<ui::LayoutConstraintPtr>{
        containerTop_, containerBottom_, pinned(container_, A::Leading, root, A::Leading, 0),
        pinned(container_, A::Trailing, root, A::Trailing, 0), bottomBarTop_,
        pinned(bottomBar_, A::Leading, root, A::Leading, 0), pinned(bottomBar_, A::Trailing, root, A::Trailing, 0),
        ui::LayoutConstraint::create(bottomBar_, A::Height, ui::LayoutRelation::Equal, nullptr, A::NotAnAttribute, 1,
                                     kBottomBarHeight)});
    bottomBar_->addConstraints(std::vector<ui::LayoutConstraintPtr>{
        pinned(separator_, A::Top, bottomBar_, A::Top, 0), pinned(separator_, A::Leading, bottomBar_, A::Leading, 0),
        pinned(separator_, A::Trailing, bottomBar_, A::Trailing, 0), separatorHeight_,
        pinned(pageNumberLabel_, A::CenterX, bottomBar_, A::CenterX, 0),
        pinned(pageNumberLabel_, A::CenterY, bottomBar_, A::CenterY, 0),
        pinned(openButton_, A::Trailing, bottomBar_, A::Trailing, -16),
        pinned(openButton_, A::CenterY, bottomBar_, A::CenterY, 0),
        ui::LayoutConstraint::create(openButton_, A::Height, ui::LayoutRelation::Equal, nullptr, A::NotAnAttribute, 1,
                                     36),
        ui::LayoutConstraint::create(openButton_, A::Width, ui::LayoutRelation::GreaterThanOrEqual, nullptr,
                                     A::NotAnAttribute, 1, 96),
        pinned(checkmarkButton_, A::Leading, bottomBar_, A::Leading, 10),
        pinned(checkmarkButton_, A::CenterY, bottomBar_, A::CenterY, 0),
        ui::LayoutConstraint::create(checkmarkButton_, A::Width, ui::LayoutRelation::Equal, nullptr, A::NotAnAttribute,
                                     1, kCheckmarkSide),
        ui::LayoutConstraint::create(checkmarkButton_, A::Height, ui::LayoutRelation::Equal, nullptr, A::NotAnAttribute,
                                     1, kCheckmarkSide)});

    // The recognizer sits on the container and not on the root, so taps in the bottom bar do not
    // toggle the chrome.
    tap_ = ui::TapGestureRecognizer::create();
    container_->addGestureRecognizer(tap_);
    // Has to come before replaceSpinner, which adds the spinner to view().
    setView(root);
    replaceSpinner();
}

void VoruzaCommonAssetOneUpViewController::viewDidLoad()
{
    ui::ViewController::viewDidLoad();
    chrome_ = VoruzaOneUpChrome::Shown;
    auto root = view();
    root->setTag(VoruzaCommonAssetViewController::kOneUpViewTag);
    auto self = std::static_pointer_cast<VoruzaCommonAssetOneUpViewController>(shared_from_this());
    // The recognizer and buttons belong to the viewer and keep these callbacks; a strong pointer
    // in them would form a cycle and the viewer would not be freed.
    std::weak_ptr<VoruzaCommonAssetOneUpViewController> weak = self;
    tap_->addTarget(this, "toggleChrome:", [weak](ui::GestureRecognizer&) {
        if (auto viewer = weak.lock())
            viewer->toggleChrome();
    });

    // Set once here, so the spoken label stays the same while updateOpenButtonCount changes the
    // visible title.
    openButton_->setAccessibilityLabel(VoruzaUXFileBrowser::localizedString("IDS_CAPTION_OPEN_FILE"));
    // Without the image the button keeps the plain blue background from loadView.
    if (auto background = VoruzaUXAssetBrowserImpl::imageNamed("1-up-open-button-background-stretchable")) {
        // Left and top caps of 3 points; the point beyond them stretches.
        const ui::Size side = background->size();
        // An image 8 points high gets caps of 3 above and 8 - 4 = 4 below, leaving 1 point to
        // stretch. The max keeps an image under 4 points from producing a negative cap.
        openButton_->setBackgroundImage(
            background->resizableImageWithCapInsets(
                {3, 3, std::max(0.0, side.height - 4), std::max(0.0, side.width - 4)}, cg::ImageResizingMode::Stretch),
            ui::ControlStateNormal);
    }
    if (auto image = VoruzaUXAssetBrowserImpl::imageNamed("button-multi-select-open-image"))
        openButton_->setImage(*image, ui::ControlStateNormal);
    // White when disabled too, so the title looks the same in both states.
    openButton_->setTitleColor(cg::Color{1, 1, 1, 1}, ui::ControlStateDisabled);
    openButton_->addTarget(ns::Selector(this, "openFileButtonTouchUpInside",
                                        [weak] {
                                            if (auto viewer = weak.lock())
                                                viewer->openFileButtonTouchUpInside();
                                        }),
                           ui::ControlEventTouchUpInside);
    checkmarkButton_->addTarget(ns::Selector(this, "multiSelectButtonPressed",
                                             [weak] {
                                                 if (auto viewer = weak.lock())
                                                     viewer->multiSelectButtonPressed();
                                             }),
                                ui::ControlEventTouchUpInside);
    if (auto back = navigationItem()->backBarButtonItem())
        back->setTitle("");

    // The resting height of the bar, read before any toggle changes the constraint; toggleChrome
    // restores both the bar and the container's bottom from it.
    bottomBarTopConstant_ = bottomBarTop_->constant();
    // Remembered for toggleChrome, which leaves a status bar alone that was already hidden when
    // the viewer loaded.
    statusBarInitiallyHidden_ = ui::StatusBar::isHidden();
    const ui::Rect bar = statusBarInitiallyHidden_ ? ui::Rect{} : ui::StatusBar::frame();
    // The shorter side is the bar's thickness whichever way its frame is turned: 320 by 20 and 20
    // by 568 both give 20. A hidden bar gives an empty rectangle and adds 0.
    containerTopConstant_ = containerTop_->constant() + std::min(bar.width(), bar.height());
    containerTop_->setConstant(containerTopConstant_);
    // One physical pixel: 0.5 points at scale 2. The max keeps a scale below 1 from making the
    // line thicker than a point.
    separatorHeight_->setConstant(1 / std::max(1.0, ui::Screen::mainScreen()->scale()));

    embedPager();
}

void VoruzaCommonAssetOneUpViewController::embedPager()
{
    // An unregistered scene or one of another class gives null; the viewer then shows its bars
    // without pages, and later code checks pager_ before using it.
    pager_ = std::dynamic_pointer_cast<VoruzaCommonAssetPageViewController>(
        VoruzaUXCommon::instantiateViewControllerWithIdentifier(
            VoruzaCommonAssetPageViewController::kStoryboardIdentifier));
    if (!pager_)
        return;
    auto self = std::static_pointer_cast<VoruzaCommonAssetOneUpViewController>(shared_from_this());
    // The pager gets its data source, start index and links before its view is first asked for, so
    // they are in place when that view loads.
    pager_->setCollectionDataSource(dataSource_);
    pager_->setSelectedAssetIndex(startingIndex_);
    if (auto navigation = navigation_.lock())
        pager_->setAssetBrowserNavigationController(std::weak_ptr<ui::ViewController>(navigation));
    // The viewer owns the pager through pager_, so the links back are weak and make no cycle.
    pager_->setOneUpViewController(std::weak_ptr<VoruzaCommonAssetOneUpViewerFace>(self));
    pager_->setPageNumberDelegate(std::weak_ptr<VoruzaCommonAssetViewPageNumberDelegate>(self));
    // Containment order: the child is added, then its view is placed, then the child is told that
    // the move is complete.
    addChildViewController(pager_);
    auto pages = pager_->view();
    pages->setFrame(container_->bounds());
    pages->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight);
    container_->addSubview(pages);
    pager_->didMoveToParentViewController(this);
}

void VoruzaCommonAssetOneUpViewController::viewWillAppear(bool animated)
{
    ui::ViewController::viewWillAppear(animated);
    openButton_->titleLabel()->setFont(viewerFont(14));
    openButton_->layer()->setCornerRadius(4);
    pageNumberLabel_->setFont(viewerFont(18));
    // Translucent while the viewer shows; viewWillDisappear turns it back to opaque for the
    // screens around it.
    if (auto navigation = navigationController())
        navigation->navigationBar()->setTranslucent(true);
    // The selection may have changed while the viewer was off screen and not observing, so the
    // title is brought up to date here.
    updateOpenButtonCount();

    std::weak_ptr<VoruzaCommonAssetOneUpViewController> weak =
        std::static_pointer_cast<VoruzaCommonAssetOneUpViewController>(shared_from_this());
    auto& center = ns::NotificationCenter::defaultCenter();
    // Emptied before the five observers below are added, so the list holds one set even if the
    // view appears twice without disappearing between.
    observing_.clear();
    observing_.push_back(center.addObserver(VoruzaFileBrowserAssetSelectionStateCountChangeNotification, nullptr,
                                            [weak](const ns::Notification&) {
                                                if (auto viewer = weak.lock())
                                                    viewer->updateOpenButtonCount();
                                            }));
    observing_.push_back(
        center.addObserver(VoruzaCommonAssetOpenRenditionNotification, nullptr, [weak](const ns::Notification&) {
            if (auto viewer = weak.lock())
                viewer->openAsset();
        }));
    observing_.push_back(
        center.addObserver(VoruzaCommonAssetInspectAndExtractNotification, nullptr, [weak](const ns::Notification&) {
            if (auto viewer = weak.lock())
                viewer->inspectAndExtractLayers();
        }));
    observing_.push_back(center.addObserver(ui::ApplicationWillChangeStatusBarOrientationNotification, nullptr,
                                            [weak](const ns::Notification&) {
                                                if (auto viewer = weak.lock())
                                                    viewer->willChangeStatusBarOrientationNotificationHandler();
                                            }));
    observing_.push_back(center.addObserver(ui::ApplicationDidChangeStatusBarOrientationNotification, nullptr,
                                            [weak](const ns::Notification&) {
                                                if (auto viewer = weak.lock())
                                                    viewer->didChangeStatusBarOrientationNotificationHandler();
                                            }));

    // A key that was not stored reads as false, so the button shows by default.
    const bool hideInfo = ns::UserDefaults::standardUserDefaults()->boolForKey(kHideInfoButtonKey);
    if (showInfoButton_ && !hideInfo) {
        // Made once and kept, because on a pad the info popover points at this very item.
        if (!infoButtonItem_) {
            infoButtonItem_ = ui::BarButtonItem::createWithImage(
                VoruzaUXCommon::imageNamed("button-info").value_or(cg::Image()), ui::BarButtonItemStyle::Plain,
                ns::Selector(this, "infoButtonHandler:", [weak] {
                    if (auto viewer = weak.lock())
                        viewer->infoButtonHandler();
                }));
        }
        navigationItem()->setRightBarButtonItems({infoButtonItem_});
    } else {
        // Clears a button left from an earlier appearance when the setting has changed since.
        navigationItem()->setRightBarButtonItems({});
    }
}

void VoruzaCommonAssetOneUpViewController::viewWillDisappear(bool animated)
{
    ui::ViewController::viewWillDisappear(animated);
    if (auto navigation = navigationController())
        navigation->navigationBar()->setTranslucent(false);
    // Off screen the viewer must not answer requests to open or extract, nor follow rotations.
    observing_.clear();
}

// Answers to the pages and the pager.

void VoruzaCommonAssetOneUpViewController::showSpinner(bool show)
{
    // spinner_ hides itself when stopped. If the chrome toggles during a load, replaceSpinner
    // hands the running state to the new one.
    if (show)
        spinner_->startAnimating();
    else
        spinner_->stopAnimating();
}

void VoruzaCommonAssetOneUpViewController::setCurrentAssetFromIndex(std::size_t index)
{
    // The index counts from 0. A missing source or item leaves current_ null, and the title is
    // then emptied.
    auto source = dataSource();
    current_ = source ? source->assetAdapterForItemAtIndex(index) : nullptr;
    if (shouldOpenButtonBeEnabled_)
        openButton_->setEnabled(true);
    navigationItem()->setTitle(current_ ? current_->name().value_or(std::string()) : std::string());
    if (!current_)
        return;
    // current_ came from source, so source is not null here. Index 0 of 12 items reads as 1 of 12
    // in the fallback format.
    const std::string text = ns::formatLocalized(viewerText("IDS_CAPTION_PAGE_NUMBER"), "%lu of %lu",
                                                 {index + 1, source->numberOfAssetsInAssetBrowserView()});
    pageNumberLabel_->setText(text);
    pageNumberLabel_->setAccessibilityLabel(text);
    pageNumberLabel_->setHidden(false);
}

// Sets the button whichever asset is current; a page that reports for one particular asset goes
// through enableOpenButtonForAsset.
void VoruzaCommonAssetOneUpViewController::enableOpenButton(bool enable)
{
    openButton_->setEnabled(enable);
}

void VoruzaCommonAssetOneUpViewController::enableOpenButtonForAsset(
    bool enable, const std::shared_ptr<VoruzaAssetViewAdapter>& adapter)
{
    if (!current_) {
        // Reported before the first item became current: held until it does.
        shouldOpenButtonBeEnabled_ = true;
        return;
    }
    // A neighbouring page can finish while another is current, so the button follows a report only
    // when the GUIDs match. A report without a GUID does not match, even if the current asset has
    // none either.
    const auto reported = adapter ? adapter->GUID() : std::nullopt;
    if (reported && reported == current_->GUID())
        openButton_->setEnabled(enable);
    else
        shouldOpenButtonBeEnabled_ = false;
}

// Changes the flag and the picture together but not the shared selection; multiSelectButtonPressed
// updates that itself.
void VoruzaCommonAssetOneUpViewController::setCheckmarkSelected(bool selected)
{
    selected_ = selected;
    const char* name = selected ? "blue-checkmark-white-outline-grid-view" : "grey-checkmark-white-outline-grid-view";
    checkmarkButton_->setImage(VoruzaUXAssetBrowserImpl::imageNamed(name).value_or(cg::Image()),
                               ui::ControlStateNormal);
}

void VoruzaCommonAssetOneUpViewController::configureMultiSelectButtonForAsset(
    const std::shared_ptr<VoruzaAssetViewAdapter>& adapter)
{
    // A viewer without multi-select leaves the checkmark hidden, as loadView made it.
    if (!showMultiSelect_)
        return;
    if (!VoruzaFileBrowserAssetSelectionState::isMultiSelectModeActive()) {
        checkmarkButton_->setHidden(true);
        return;
    }
    checkmarkButton_->setHidden(false);
    bottomBar_->bringSubviewToFront(checkmarkButton_.get());
    auto file = assetFromAssetFileViewAdapter(adapter);
    // An adapter that carries no file gives null here and shows as unselected.
    setCheckmarkSelected(file && VoruzaFileBrowserAssetSelectionState::containsAsset(file));
}

void VoruzaCommonAssetOneUpViewController::hideMultiSelectButton()
{
    if (!showMultiSelect_)
        return;
    // Hides the checkmark only when multi-select mode is off. While the mode is on, the button
    // stays visible with the unselected picture and the selection itself is not changed.
    if (!VoruzaFileBrowserAssetSelectionState::isMultiSelectModeActive()) {
        checkmarkButton_->setHidden(true);
        return;
    }
    setCheckmarkSelected(false);
    checkmarkButton_->setHidden(false);
    bottomBar_->bringSubviewToFront(checkmarkButton_.get());
}

void VoruzaCommonAssetOneUpViewController::multiSelectButtonPressed()
{
    if (!showMultiSelect_)
        return;
    const bool selecting = !selected_;
    selected_ = selecting;
    auto file = assetFromAssetFileViewAdapter(current_);
    if (!file)
        return;
    // The open button's title is not touched here: it follows the count change notification
    // observed since viewWillAppear.
    setCheckmarkSelected(selecting);
    if (selecting)
        VoruzaFileBrowserAssetSelectionState::addSelectedAsset(file);
    else
        VoruzaFileBrowserAssetSelectionState::removeSelectedAsset(file);
}

// Chrome.

void VoruzaCommonAssetOneUpViewController::replaceSpinner()
{
    // A new spinner is made on each chrome change to suit the background: white on the black of
    // hidden chrome, grey on the light one. The first call comes from loadView, when there is no
    // old spinner to replace.
    const bool hidden = chrome_ == VoruzaOneUpChrome::Hidden;
    auto root = view();
    auto spinner = ui::ActivityIndicatorView::create(hidden ? ui::ActivityIndicatorViewStyle::White
                                                            : ui::ActivityIndicatorViewStyle::Gray);
    spinner->setHidesWhenStopped(true);
    spinner->setHidden(true);
    spinner->setTranslatesAutoresizingMaskIntoConstraints(false);
    if (spinner_) {
        // A load in progress keeps its indicator: the new spinner starts before the old one
        // leaves.
        if (spinner_->isAnimating())
            spinner->startAnimating();
        spinner_->removeFromSuperview();
    }
    // The constraints of the old spinner are taken off the root, so they do not pile up with each
    // toggle.
    root->removeConstraints(spinnerPlacement_);
    spinner_ = spinner;
    root->addSubview(spinner_);
    using A = ui::LayoutAttribute;
    spinnerPlacement_ = {pinned(spinner_, A::CenterX, root, A::CenterX, 0),
                         pinned(spinner_, A::CenterY, root, A::CenterY, 0)};
    root->addConstraints(spinnerPlacement_);
    // Laid out at once, so the new spinner is already in the middle when toggleChrome starts its
    // animation and does not slide in with it.
    root->layoutIfNeeded();
}

// Flips the state, tells observers, sets the new constants and then animates the layout to them.
// Hidden chrome gives the pages the whole root; shown chrome restores the constants recorded in
// viewDidLoad.
void VoruzaCommonAssetOneUpViewController::toggleChrome()
{
    chrome_ = chrome_ == VoruzaOneUpChrome::Shown ? VoruzaOneUpChrome::Hidden : VoruzaOneUpChrome::Shown;
    const bool hidden = chrome_ == VoruzaOneUpChrome::Hidden;
    ns::NotificationCenter::defaultCenter().postNotificationName(AssetBrowserOneUpViewHideChromeNotification, nullptr,
                                                                 ns::Dictionary::create({{"hideChrome", hidden}}));
    replaceSpinner();
    containerBottom_->setConstant(hidden ? 0 : -bottomBarTopConstant_);
    containerTop_->setConstant(hidden ? 0 : containerTopConstant_);
    if (auto navigation = navigationController())
        navigation->setNavigationBarHidden(hidden, true);
    auto info = ns::Bundle::mainBundle() ? ns::Bundle::mainBundle()->infoDictionary() : nullptr;
    // Counts as per controller only when the key is present and true. Then the system is asked to
    // query the controllers again; otherwise the application-wide status bar slides, unless it was
    // hidden from the start.
    const bool perController = info && info->containsKey(kPerControllerStatusBarKey) &&
                               info->objectForKey(kPerControllerStatusBarKey).boolValue();
    if (perController)
        setNeedsStatusBarAppearanceUpdate();
    else if (!statusBarInitiallyHidden_)
        ui::StatusBar::setHidden(hidden, ui::StatusBarAnimation::Slide);
    // 0 puts the bar's top on the root's bottom edge, just out of sight.
    bottomBarTop_->setConstant(hidden ? 0 : bottomBarTopConstant_);

    auto root = view();
    root->setNeedsUpdateConstraints();
    auto checkmark = checkmarkButton_;
    // The constants already hold their new values; running layoutIfNeeded inside the block is what
    // makes the views glide there instead of jumping. The block holds the views themselves, not
    // the viewer.
    ui::View::animateWithDuration(kChromeDuration, [root, checkmark, hidden] {
        root->layoutIfNeeded();
        root->setBackgroundColor(hidden ? cg::Color{0, 0, 0, 1} : shownBackground());
        checkmark->setAlpha(hidden ? 0 : 1);
    });
}

// Opening.

void VoruzaCommonAssetOneUpViewController::updateOpenButtonCount()
{
    // A count appears in the title only in multi-select mode with more than one file: 2 to 99 show
    // the number, 100 and above show 99+. With 0 or 1 selected the single-file title stays.
    const std::size_t count = VoruzaFileBrowserAssetSelectionState::selectedAssetCount();
    std::string title;
    if (showMultiSelect_ && VoruzaFileBrowserAssetSelectionState::isMultiSelectModeActive() && count > 1) {
        const std::string open = viewerText("IDS_CAPTION_OPEN");
        title = count < 100
                    ? ns::formatLocalized(viewerText("IDS_CAPTION_OPEN_SELECTION_NUMBER"), "%@ %li Files",
                                          {open, long(count)})
                    : ns::formatLocalized(viewerText("IDS_CAPTION_OPEN_SELECTION_HUNDRED"), "%@ 99+ Files", {open});
    } else if (ns::Device::userInterfaceIdiom() == ns::Device::Idiom::Pad) {
        // A pad uses the longer caption, a phone the short one.
        title = VoruzaUXFileBrowser::localizedString("IDS_CAPTION_OPEN_FILE");
    } else {
        title = viewerText("IDS_CAPTION_OPEN");
    }
    openButton_->setTitle(title, ui::ControlStateNormal);
}

// Decides with the extract setting whether the open button shows a menu; without a current item
// the answer is false.
bool VoruzaCommonAssetOneUpViewController::isAssetPSDMimeType() const
{
    return current_ && current_->mimeType() == std::string(kVoruzaMimeTypeTamsor);
}

// Gives null for a null adapter and for one that is not a file adapter, so callers test the result
// before using it.
std::shared_ptr<VoruzaAssetFile> VoruzaCommonAssetOneUpViewController::assetFromAssetFileViewAdapter(
    const std::shared_ptr<VoruzaAssetViewAdapter>& adapter) const
{
    auto files = std::dynamic_pointer_cast<VoruzaAssetFileViewAdapter>(adapter);
    return files ? files->asset() : nullptr;
}

void VoruzaCommonAssetOneUpViewController::openFileButtonTouchUpInside()
{
    // The menu needs the setting, the layered file type and a real file behind the adapter. If one
    // is missing, the tap opens the asset directly.
    const bool extract = ns::UserDefaults::standardUserDefaults()->boolForKey(kCanExtractLayersKey);
    if (extract && isAssetPSDMimeType() && assetFromAssetFileViewAdapter(current_)) {
        // A second tap while a popover shows does nothing.
        if (!popover_)
            displayOpenButtonMenu();
        return;
    }
    openAsset();
}

// Reached from the button and from the open-rendition notification. In multi-select mode the
// current file joins the selection and the notification reports the whole set; otherwise the
// current item opens by itself.
void VoruzaCommonAssetOneUpViewController::openAsset()
{
    if (showMultiSelect_ && VoruzaFileBrowserAssetSelectionState::isMultiSelectModeActive()) {
        if (auto file = assetFromAssetFileViewAdapter(current_))
            VoruzaFileBrowserAssetSelectionState::addSelectedAsset(file);
        ns::NotificationCenter::defaultCenter().postNotificationName(VoruzaAssetReturnMultipleAssetsNotification);
    } else if (current_)
        current_->openAsset();
    // popover_ is not cleared here: popoverViewDidDismiss does that once the popover has gone.
    if (popover_)
        popover_->dismiss(true);
}

void VoruzaCommonAssetOneUpViewController::inspectAndExtractLayers()
{
    if (popover_) {
        // The local copy keeps the popover alive through dismiss, even if a delegate call clears
        // popover_ meanwhile.
        auto closing = popover_;
        closing->dismiss(true);
        popover_ = nullptr;
    }
    // Both the layered file and the browser are needed. Without them the menu has closed and
    // nothing else happens, and the viewer still takes touches.
    auto file = std::dynamic_pointer_cast<VoruzaAssetPSDFile>(assetFromAssetFileViewAdapter(current_));
    auto browser = std::dynamic_pointer_cast<VoruzaAssetBrowserNavigationController>(navigation_.lock());
    if (!file || !browser)
        return;
    // A grey indicator over the middle while the preview comes; the viewer takes no touches meanwhile.
    auto root = view();
    // Made at the first extraction and reused after that. It is separate from spinner_, so page
    // loading and chrome changes do not stop it.
    if (!extractionSpinner_) {
        extractionSpinner_ = ui::ActivityIndicatorView::create(ui::ActivityIndicatorViewStyle::Gray);
        extractionSpinner_->setHidesWhenStopped(true);
        extractionSpinner_->setTranslatesAutoresizingMaskIntoConstraints(false);
        root->addSubview(extractionSpinner_);
        using A = ui::LayoutAttribute;
        root->addConstraints({pinned(extractionSpinner_, A::CenterX, root, A::CenterX, 0),
                              pinned(extractionSpinner_, A::CenterY, root, A::CenterY, 0)});
        root->layoutIfNeeded();
    }
    root->bringSubviewToFront(extractionSpinner_.get());
    VoruzaActivityIndicator::start(*extractionSpinner_, kExtractionSpinnerFade, 0);
    // From here on each way out must run settle, or the viewer would stay deaf to touches.
    root->setUserInteractionEnabled(false);

    std::weak_ptr<VoruzaCommonAssetOneUpViewController> weak =
        std::static_pointer_cast<VoruzaCommonAssetOneUpViewController>(shared_from_this());
    // Undoes the two steps above, and does nothing if the viewer has gone. The extraction spinner
    // exists by the time this is made, so it can be dereferenced.
    auto settle = [weak] {
        auto viewer = weak.lock();
        if (!viewer)
            return;
        VoruzaActivityIndicator::stop(*viewer->extractionSpinner_, kExtractionSpinnerFade);
        viewer->view()->setUserInteractionEnabled(true);
    };
    // Held weakly, so a slow preview does not keep a closed browser or an unneeded file alive; the
    // callback checks both when the preview arrives.
    std::weak_ptr<VoruzaAssetPSDFile> weakFile = file;
    std::weak_ptr<VoruzaAssetBrowserNavigationController> weakBrowser = browser;
    file->getPreviewWithAppliedLayerCompId(
        std::nullopt, nullptr,
        [settle, weakFile, weakBrowser](const std::shared_ptr<VoruzaPSDPreview>& preview) {
            auto browser = weakBrowser.lock();
            auto file = weakFile.lock();
            // If the browser or file has gone, or no preview came, the viewer is just made usable
            // again and no popup appears.
            if (!browser || !file || !preview) {
                settle();
                return;
            }
            auto popup =
                VoruzaUXFileBrowser::instantiateViewControllerWithIdentifier(VoruzaUXFileBrowser::kPSDExplorerScene);
            // The scene gets its browser, preview and file before it is presented, so they are
            // there when its view appears.
            if (auto scene = std::dynamic_pointer_cast<VoruzaPSDExtractionScene>(popup)) {
                scene->setAssetBrowserNavigationController(browser);
                scene->setPsdPreview(preview);
                scene->setCurrentAsset(file);
            }
            // Before the popup is presented, so the viewer underneath is back to normal when the
            // popup closes.
            settle();
            VoruzaCommonPopupViewController::presentPopupViewControllerCallViewWillAppear(
                *browser, popup, VoruzaPopupWillAppear::Called);
        },
        settle,
        // Cancelled or failed: the viewer is as it was, without a word.
        [settle](const ns::ErrorPtr&) { settle(); });
}

void VoruzaCommonAssetOneUpViewController::closeToolbarButtonHandler()
{
    dismissViewControllerAnimated(true, nullptr);
    // Drops the viewer's hold on an open popover, since it goes away with the viewer.
    popover_ = nullptr;
}

// Popovers.

void VoruzaCommonAssetOneUpViewController::infoButtonHandler()
{
    displayInfoButtonMenu();
}

// Callers run this before they show the popover, so the popover is added later and lies above the
// dimming.
void VoruzaCommonAssetOneUpViewController::layoutTranslucentBackgroundView()
{
    auto root = view();
    auto window = root->window();
    const ui::Rect frame = window ? window->frame() : root->bounds();
    // One dimming view is kept and used again by both popovers.
    if (!translucent_)
        translucent_ = ui::View::create(frame);
    // A square as large as the window's longer side covers it in either orientation.
    const double side = std::max(frame.width(), frame.height());
    // The square is given in window coordinates and converted to the root's, which may be offset.
    // A window of 375 by 667 gives a side of 667.
    translucent_->setFrame(root->convertRectFromView({frame.minX(), frame.minY(), side, side}, window));
    translucent_->setBackgroundColor(cg::Color{0, 0, 0, 1});
    // Starts clear and fades in below. This also overrides a fade-out still running from the last
    // popover, whose completion looks at the alpha before removing the view.
    translucent_->setAlpha(0);
    // Under the popover, which shows in the root view: over everything it would hide the popover too.
    root->addSubview(translucent_);
    auto dimming = translucent_;
    ui::View::animateWithDuration(kDimmingDuration, [dimming] { dimming->setAlpha(kDimmingAlpha); });
}

void VoruzaCommonAssetOneUpViewController::displayInfoButtonMenu()
{
    if (popover_)
        return;
    // Read after a rotation to decide which of the two menus to show again.
    isDisplayingOpenMenu_ = false;
    // The table is made at the first showing and kept; the file and preview size are set anew on
    // later ones.
    if (!infoTable_)
        infoTable_ = std::dynamic_pointer_cast<VoruzaCommonAssetInfoTableViewController>(
            VoruzaUXCommon::instantiateViewControllerWithIdentifier(
                VoruzaCommonAssetInfoTableViewController::kStoryboardIdentifier));
    if (!infoTable_)
        return;
    infoTable_->setFile(assetFromAssetFileViewAdapter(current_));
    if (pager_ && !pager_->viewControllers().empty()) {
        auto page = std::dynamic_pointer_cast<VoruzaCommonAssetViewController>(pager_->viewControllers().front());
        if (page && page->imageScrollView() && page->imageScrollView()->assetView()) {
            // The image view's frame serves as the preview size, which the table prefers to the
            // sides in the file's metadata.
            const ui::Rect shown = page->imageScrollView()->assetView()->frame();
            infoTable_->setRenditionSize({shown.width(), shown.height()});
        }
    }
    // Asking for the view loads it if needed, and with it the date formatter that the rows use.
    auto table = infoTable_->view();
    table->sizeToFit();
    infoTable_->tableView()->reloadData();
    // Measured after the file and preview size are set, so the height belongs to the rows about to
    // show.
    const double height = infoTable_->tableViewHeight();
    auto root = view();
    layoutTranslucentBackgroundView();
    popover_ = ui::PopoverView::create();
    popover_->setDelegate(std::weak_ptr<ui::PopoverViewDelegate>(
        std::static_pointer_cast<VoruzaCommonAssetOneUpViewController>(shared_from_this())));
    if (ns::Device::userInterfaceIdiom() == ns::Device::Idiom::Pad) {
        // The preferred size was worked out when the table loaded; if it is empty, the standard
        // width and the height just measured stand in.
        const ui::Size size = infoTable_->preferredContentSize().width > 0
                                  ? infoTable_->preferredContentSize()
                                  : ui::Size{VoruzaCommonAssetInfoTableViewController::kPopoverWidth, height};
        table->setFrame({0, 0, size.width, size.height});
        popover_->showPointingAtBarButtonItem(infoButtonItem_, root, table);
        return;
    }
    const ui::Rect frame = table->frame();
    table->setFrame({frame.minX(), frame.minY(), kPhoneInfoWidth, height > 0 ? height : frame.height()});
    // On a phone the popover points at nothing, so its tip is made clear.
    popover_->setTipColor(cg::Color{0, 0, 0, 0});
    const ui::Rect bounds = root->bounds();
    // The point is raised by half the table's height so that a table hanging from it sits in the
    // middle: in a root 568 high, a table of 220 gives 284 - 110 = 174.
    popover_->showAtPoint(
        {bounds.minX() + bounds.width() / 2, bounds.minY() + bounds.height() / 2 - table->frame().height() / 2}, root,
        table);
}

// The middle of the open button's top edge, in the root's coordinates, since the button's frame is
// given in the bar's. Rounding keeps x off half points: a width of 97 adds 49, not 48.5.
// viewIfLoaded reads the view without causing it to load.
ui::Point VoruzaCommonAssetOneUpViewController::popUpStartPoint() const
{
    const ui::Rect button = openButton_->frame();
    const ui::Point origin = bottomBar_->convertPointToView({button.minX(), button.minY()}, viewIfLoaded().get());
    return {origin.x + std::round(button.width() / 2), origin.y};
}

void VoruzaCommonAssetOneUpViewController::displayOpenButtonMenu()
{
    if (popover_)
        return;
    // Tells the rotation handler to bring back this menu and not the info table.
    isDisplayingOpenMenu_ = true;
    if (!openMenu_)
        openMenu_ = std::dynamic_pointer_cast<VoruzaCommonAssetOpenFileMenuViewController>(
            VoruzaUXCommon::instantiateViewControllerWithIdentifier(
                VoruzaCommonAssetOpenFileMenuViewController::kStoryboardIdentifier));
    if (!openMenu_)
        return;
    layoutTranslucentBackgroundView();
    popover_ = ui::PopoverView::create();
    popover_->setDelegate(std::weak_ptr<ui::PopoverViewDelegate>(
        std::static_pointer_cast<VoruzaCommonAssetOneUpViewController>(shared_from_this())));
    // The point is computed at each showing, because the button moves with rotation and with the
    // width of its title.
    popover_->showAtPoint(popUpStartPoint(), view(), openMenu_->view());
}

void VoruzaCommonAssetOneUpViewController::popoverViewWillDismiss(ui::PopoverView&)
{
    // The callbacks hold the dimming view itself, so the fade can finish even if the viewer goes
    // away first.
    auto dimming = translucent_;
    if (!dimming)
        return;
    ui::View::animateWithDuration(
        kDimmingDuration, [dimming] { dimming->setAlpha(0); },
        [dimming](bool) {
            // Shown again meanwhile: it stays for the new popover.
            if (dimming->alpha() == 0)
                dimming->removeFromSuperview();
        });
}

void VoruzaCommonAssetOneUpViewController::popoverViewDidDismiss(ui::PopoverView&)
{
    // Frees the slot, so the next tap on either button can show a popover again. The argument is
    // not compared with popover_: a late call from an old popover would clear a newer one.
    popover_ = nullptr;
}

void VoruzaCommonAssetOneUpViewController::willChangeStatusBarOrientationNotificationHandler()
{
    // Marks a rotation that began with a popover showing; without one there is nothing to bring
    // back afterwards.
    if (popover_)
        rotatingView_ = true;
}

void VoruzaCommonAssetOneUpViewController::didChangeStatusBarOrientationNotificationHandler()
{
    // Both are needed: the mark from the start of the rotation and a popover that was not closed
    // during it.
    if (!rotatingView_ || !popover_)
        return;
    // Detached first, so the dimming stays for the popover shown again.
    auto closing = popover_;
    // Without a delegate the old popover's end cannot reach popoverViewDidDismiss and clear
    // popover_ after the new popover is stored there.
    closing->setDelegate({});
    closing->dismiss(true);
    // Cleared by hand, since the detached popover no longer reports back and both display methods
    // return early while this is set.
    popover_ = nullptr;
    std::weak_ptr<VoruzaCommonAssetOneUpViewController> weak =
        std::static_pointer_cast<VoruzaCommonAssetOneUpViewController>(shared_from_this());
    // The short delay lets the rotated layout settle, because the new position is computed from
    // the root's bounds or the button's frame. Common mode lets the block run during scrolling
    // too.
    ns::RunLoop::main().performBlock(
        [weak] {
            auto viewer = weak.lock();
            if (!viewer)
                return;
            if (viewer->isDisplayingOpenMenu_)
                viewer->displayOpenButtonMenu();
            else
                viewer->displayInfoButtonMenu();
            // Cleared after the popover is back. If another rotation ends during the delay,
            // popover_ is still null, so no second showing is queued.
            viewer->rotatingView_ = false;
        },
        ns::RunLoopMode::Common,
        std::chrono::duration_cast<ns::Clock::Duration>(std::chrono::duration<double>(kReshowDelay)));
}
