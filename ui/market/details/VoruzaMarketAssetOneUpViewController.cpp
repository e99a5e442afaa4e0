/*
 * Shows one market asset full size between a top bar with its creator and a bottom bar with a
 * download button, and runs the download from tap to finished look. A tap on the button either
 * announces that a downloaded asset should open or posts a notification to this same screen, which
 * then asks for a library: in popover views over a dimmed background on a phone, by storyboard
 * segues on a tablet. The chosen library starts both a save and a spin of the button, and settle()
 * ends them together. A tap on the page hides or shows the bars by changing the constants of
 * constraints kept as fields, so buildViews must run before the rest of viewDidLoad.
 */
#include "ui/market/details/VoruzaMarketAssetOneUpViewController.h"
#include "ui/market/details/VoruzaMarketAssetProfileViewController.h"

#include "model/storage/library/VoruzaLibraryComposite.h"
#include "model/storage/library/VoruzaMarketDesignLibrary.h"
#include "platform/ca/Layer.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/text/Format.h"
#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/ui/containers/AlertController.h"
#include "platform/ui/containers/NavigationController.h"
#include "platform/ui/containers/StatusBar.h"
#include "platform/ui/containers/Storyboard.h"
#include "platform/ui/controls/ActivityIndicatorView.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/gestures/TapGestureRecognizer.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/kernel/Window.h"
#include "ui/assets/VoruzaAssetBrowser.h"
#include "ui/assets/VoruzaUXStoryboards.h"
#include "ui/assets/applibrary/VoruzaUXAppLibraryImpl.h"
#include "ui/assets/common/VoruzaCommonAssetScrollView.h"
#include "ui/assets/common/VoruzaUXCommon.h"
#include "ui/market/browser/VoruzaMarketAsset.h"
#include "ui/market/browser/VoruzaMarketAssetCollectionViewController.h"
#include "ui/market/browser/VoruzaMarketAssetMainViewController.h"
#include "ui/market/browser/VoruzaMarketAssetSave.h"
#include "ui/market/browser/VoruzaMarketCreator.h"
#include "ui/market/browser/VoruzaUXMarketAssetBrowserImpl.h"

#include <algorithm>
#include <numbers>

namespace {

using OneUp = VoruzaMarketAssetOneUpViewController;
using A = ui::LayoutAttribute;
// The application's property list key that says whether view controllers decide on the status bar
// themselves. toggleChrome reads it to choose between the two ways of hiding that bar.
constexpr const char kPerControllerStatusBarKey[] = "UIViewControllerBasedStatusBarAppearance";
// Seconds for the dimming view's fade. The view's final opacity is also 0.25, but that is a
// separate number.
constexpr double kDimFade = 0.25;
// The navigation bar's standard hide-and-show duration.
constexpr double kBarsDuration = 0.2;
const cg::Color kTitleInk{63 / 255.0, 76 / 255.0, 86 / 255.0, 1};
const cg::Color kCreatorGrey{146 / 255.0, 156 / 255.0, 165 / 255.0, 1};
const cg::Color kDownloadBlue{32 / 255.0, 152 / 255.0, 245 / 255.0, 1};
const cg::Color kShownBackground{246 / 255.0, 249 / 255.0, 250 / 255.0, 1};

bool oneUpOnPad()
{
    return ns::Device::userInterfaceIdiom() == ns::Device::Idiom::Pad;
}

cg::Font lightFont(double size)
{
    return cg::Font::fontWithName("VoruzaClean-Light", size).value_or(cg::Font::systemFont(size));
}

std::string marketText(const char* key)
{
    return VoruzaUXMarketAssetBrowserImpl::localizedString(key);
}

// Open, error and OK captions come from the asset browser's bundle, whereas marketText reads the
// market's own. Without that bundle the caption is empty.
std::string oneUpBrowserText(const char* key)
{
    auto bundle = VoruzaUXAssetBrowserImpl::frameworkBundle();
    return bundle ? bundle->localizedString(key, "") : std::string();
}

// A missing picture becomes an empty image, so setting it still replaces the one the button had
// before.
cg::Image marketImage(const char* name)
{
    return VoruzaUXMarketAssetBrowserImpl::imageNamed(name).value_or(cg::Image());
}

// Expresses item.attribute = to.toAttribute + constant. The order of the two views therefore
// decides which way a positive constant moves the item.
ui::LayoutConstraintPtr pinned(const std::shared_ptr<ui::View>& item, A attribute, const std::shared_ptr<ui::View>& to,
                               A toAttribute, double constant)
{
    return ui::LayoutConstraint::create(item, attribute, ui::LayoutRelation::Equal, to, toAttribute, 1, constant);
}

// A fixed size has no second view, which is expressed by a null item and NotAnAttribute.
ui::LayoutConstraintPtr sized(const std::shared_ptr<ui::View>& item, A attribute, double constant)
{
    return ui::LayoutConstraint::create(item, attribute, ui::LayoutRelation::Equal, nullptr, A::NotAnAttribute, 1,
                                        constant);
}

} // namespace

std::shared_ptr<OneUp> VoruzaMarketAssetOneUpViewController::create()
{
    return make<OneUp>();
}

std::shared_ptr<OneUp> VoruzaMarketAssetOneUpViewController::self()
{
    // Needs a shared_ptr that already owns the object, as create() provides, so it cannot be used
    // from a constructor.
    return std::static_pointer_cast<OneUp>(shared_from_this());
}

std::shared_ptr<ui::View> VoruzaMarketAssetOneUpViewController::hostView()
{
    // The navigation controller's view is preferred so that the dimming view and the popovers also
    // cover the navigation bar, which lies outside this screen's own view.
    if (auto navigation = navigationController())
        return navigation->view();
    return view();
}

// The scene in code: the top bar (title, avatar, name), the preview's host, the bottom bar with the button.
void VoruzaMarketAssetOneUpViewController::buildViews()
{
    auto root = view();
    root->setBackgroundColor(kShownBackground);
    topView = ui::View::create();
    bottomView = ui::View::create();
    // Hidden chrome is a bar of no height: its button goes with it.
    bottomView->setClipsToBounds(true);
    assetContainerView = ui::View::create();
    for (const auto& part : {topView, bottomView, assetContainerView}) {
        // Otherwise the autoresizing mask would be turned into constraints of its own, which would
        // conflict with those added below.
        part->setTranslatesAutoresizingMaskIntoConstraints(false);
        root->addSubview(part);
    }
    assetTitleLabel = ui::Label::create();
    avatarImageButton = ui::Button::buttonWithType(ui::ButtonType::Custom);
    creatorNameButton = ui::Button::buttonWithType(ui::ButtonType::Custom);
    downloadButton = ui::Button::buttonWithType(ui::ButtonType::Custom);
    topView->addSubview(assetTitleLabel);
    topView->addSubview(avatarImageButton);
    topView->addSubview(creatorNameButton);
    bottomView->addSubview(downloadButton);

    // The heights, side margins and top offset are kept in fields because toggleChrome,
    // adjustMarginsForInterfaceOrientation and placeUnderNavigationBar later change their
    // constants instead of replacing the constraints.
    topViewHeightConstraint = sized(topView, A::Height, kTopBarHeight);
    bottomViewHeightConstraint =
        sized(bottomView, A::Height, oneUpOnPad() ? kPadBottomBarHeight : kPhoneBottomBarHeight);
    topViewLeadingConstraint = pinned(topView, A::Leading, root, A::Leading, kPortraitMargin);
    // The root comes first here: root.trailing = topView.trailing + margin. A positive constant
    // thus insets the bar on this side too, and both sides can take the same value.
    topViewTrailingConstraint = pinned(root, A::Trailing, topView, A::Trailing, kPortraitMargin);
    topViewTopConstraint = pinned(topView, A::Top, root, A::Top, 0);
    // The preview's container has no height of its own. It fills the space between the two bars,
    // so it grows to the full height below the top offset when their heights go to 0.
    root->addConstraints(
        {topViewHeightConstraint, topViewLeadingConstraint, topViewTrailingConstraint, topViewTopConstraint,
         bottomViewHeightConstraint, pinned(bottomView, A::Leading, root, A::Leading, 0),
         pinned(bottomView, A::Trailing, root, A::Trailing, 0), pinned(bottomView, A::Bottom, root, A::Bottom, 0),
         pinned(assetContainerView, A::Leading, root, A::Leading, 0),
         pinned(assetContainerView, A::Trailing, root, A::Trailing, 0),
         pinned(assetContainerView, A::Top, topView, A::Bottom, 0),
         pinned(assetContainerView, A::Bottom, bottomView, A::Top, 0)});

    tapGestureRecognizer = ui::TapGestureRecognizer::create();
    // The recognizer is kept in a field of this screen, so a block holding the screen strongly
    // would form a cycle and neither would be freed.
    std::weak_ptr<OneUp> weak = self();
    tapGestureRecognizer->addTarget(this, "toggleChrome:", [weak](ui::GestureRecognizer&) {
        if (auto me = weak.lock())
            me->toggleChrome();
    });
    root->addGestureRecognizer(tapGestureRecognizer);
    downloadButton->addAction(ui::ControlEventTouchUpInside, self(), &OneUp::downloadButtonPressed);
    // On a tablet the button's tap also asks for the chooser's popover segue; a first-use dialog shown by the
    // action above, or a downloaded asset, refuses it.
    if (oneUpOnPad())
        ui::Storyboard::connectSegue(*downloadButton, *this, kLibraryPopoverSegue);
    ui::Storyboard::connectSegue(*avatarImageButton, *this, kProfileSegue);
    ui::Storyboard::connectSegue(*creatorNameButton, *this, kProfileSegue);
}

void VoruzaMarketAssetOneUpViewController::viewDidLoad()
{
    ui::ViewController::viewDidLoad();
    buildViews();
    assetTitleLabel->setFont(lightFont(20));
    assetTitleLabel->setTextColor(kTitleInk);
    assetTitleLabel->setText(asset_ ? asset_->title() : std::string());
    // viewDidLayoutSubviews takes the title's width and height from its frame, so the label must
    // be measured as soon as its text and font are set. The name button is measured below for the
    // same reason.
    assetTitleLabel->sizeToFit();

    auto creator = asset_ ? asset_->creator() : nullptr;
    creatorNameButton->titleLabel()->setFont(lightFont(14));
    creatorNameButton->setTitleColor(kCreatorGrey, ui::ControlStateNormal);
    creatorNameButton->setAccessibilityLabel(marketText("IDS_CAPTION_CREATOR_NAME_BUTTON"));
    auto appLibrary = VoruzaUXAppLibraryImpl::frameworkBundle();
    const std::string byArtist = appLibrary ? appLibrary->localizedString("IDS_APPLIBRARY_BY_ARTIST", "") : "";
    const std::string name = creator && creator->displayName() ? *creator->displayName() : std::string();
    // The localized pattern is filled with the creator's name. If the formatting fails, the bare
    // name is used, which is empty when there is no creator or no display name.
    creatorNameButton->setTitle(ns::formatChecked(byArtist, {name}).value_or(name), ui::ControlStateNormal);
    creatorNameButton->sizeToFit();

    downloadButton->titleLabel()->setFont(lightFont(12));
    downloadButton->setContentHorizontalAlignment(ui::ControlContentHorizontalAlignment::Right);
    downloadButton->setTitleColor(kDownloadBlue, ui::ControlStateNormal);
    const std::string download = marketText("MARKET_ASSETS_DOWNLOAD");
    if (oneUpOnPad())
        downloadButton->setTitle(download, ui::ControlStateNormal);
    downloadButton->setAccessibilityLabel(download);
    // Gives the button its starting look. The asset's real state is applied at the end of this
    // method.
    setDownloaded(false);

    // Remembered before any toggle, so that toggleChrome does not bring back a status bar that was
    // already hidden when this screen loaded.
    statusBarInitiallyHidden_ = ui::StatusBar::isHidden();

    avatarImageButton->imageView()->setContentMode(ui::ViewContentMode::ScaleAspectFit);
    if (creator) {
        // The avatar may arrive after the screen has gone. The weak pointer lets the reply do
        // nothing then, instead of touching a destroyed button.
        std::weak_ptr<OneUp> weak = self();
        (void)creator->avatarImageForSize(
            VoruzaMarketCreatorAvatarSize::Small, nullptr,
            [weak](const cg::Image& image, bool) {
                if (auto me = weak.lock())
                    me->avatarImageButton->setImage(image, ui::ControlStateNormal);
            },
            nullptr,
            [](const ns::ErrorPtr&) {
                // A missing avatar leaves the button as it was made.
            }); // the request runs on its own; its blocks carry the outcome
    }

    // Finding this scene depends on registerScenes having run, as it registers the asset view's
    // scene.
    assetView_ = std::dynamic_pointer_cast<VoruzaCommonAssetViewController>(
        VoruzaUXCommon::instantiateViewControllerWithIdentifier(
            VoruzaCommonAssetViewController::kStoryboardIdentifier));
    // Adapter, tap gesture and page delegate are handed over before view() is called below,
    // because asking a controller for its view loads it.
    assetView_->setAssetAdapter(std::make_shared<VoruzaMarketAssetViewAdapter>(asset_));
    assetView_->setHideChromeTapGesture(tapGestureRecognizer);
    assetView_->setPageNumberDelegate(std::static_pointer_cast<VoruzaCommonAssetViewPageNumberDelegate>(self()));
    auto page = assetView_->view();
    page->setFrame(assetContainerView->bounds());
    page->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight);
    assetContainerView->addSubview(page);
    addChildViewController(assetView_);
    // While the bars are shown the page takes no touches of its own. toggleChrome turns them on
    // when the bars are hidden and off again when they return.
    page->setUserInteractionEnabled(false);
    adjustMarginsForInterfaceOrientation(interfaceOrientation());
    // A container has to send this call itself once the child has been added;
    // addChildViewController does not do it.
    assetView_->didMoveToParentViewController(this);
    replaceSpinner();

    // Comes last and replaces the download look set earlier when the asset is already in a
    // library.
    if (asset_ && asset_->isDownloaded())
        setDownloaded(true);
}

void VoruzaMarketAssetOneUpViewController::placeUnderNavigationBar()
{
    auto navigation = navigationController();
    // With the navigation bar showing, the top bar starts below it. With hidden chrome, or without
    // a navigation controller, it starts at the top edge.
    topViewTopConstraint->setConstant(navigation && !shouldHideStatusBar_ ? navigation->topLayoutGuideLength(*this)
                                                                          : 0);
}

void VoruzaMarketAssetOneUpViewController::viewWillAppear(bool animated)
{
    ui::ViewController::viewWillAppear(animated);
    placeUnderNavigationBar();
    // Dropping the old observers first keeps a second appearance without a disappearance in
    // between from registering each one twice, which would open two choosers for one tap.
    notices_.clear();
    std::weak_ptr<OneUp> weak = self();
    auto& center = ns::NotificationCenter::defaultCenter();
    // Only this screen's own asks: the grid behind it asks its own container.
    notices_.push_back(
        center.addObserver(ShowVoruzaMarketDesignLibraryPopover, this, [weak](const ns::Notification& notification) {
            if (auto me = weak.lock())
                me->showDesignLibraryPopover(notification);
        }));
    notices_.push_back(center.addObserver(ShowVoruzaMarketDesignLibraryFirstUseDialog, this,
                                          [weak](const ns::Notification& notification) {
                                              if (auto me = weak.lock())
                                                  me->showDesignLibraryFirstUseDialog(notification);
                                          }));
}

void VoruzaMarketAssetOneUpViewController::viewWillDisappear(bool animated)
{
    ui::ViewController::viewWillDisappear(animated);
    // While another screen covers this one it does not listen. viewWillAppear registers the
    // observers again on return.
    notices_.clear();
}

// The bars' contents: avatar, title and name from the left of the top bar; the button centred in the bottom bar.
void VoruzaMarketAssetOneUpViewController::viewDidLayoutSubviews()
{
    ui::ViewController::viewDidLayoutSubviews();
    // The bars are null until buildViews has run, so an earlier layout pass has nothing to place.
    if (!topView)
        return;
    const ui::Rect top = topView->bounds();
    constexpr double avatar = 40, gap = 10;
    // Centred vertically. At a bar height of 0 the y comes out as -20, which is not seen because
    // toggleChrome hides the top bar as well.
    avatarImageButton->setFrame({0, (top.height() - avatar) / 2, avatar, avatar});
    const double textX = avatar + gap;
    // With a bar 300 wide the text starts at 50 and may take 250. A bar narrower than 50 gives 0
    // instead of a negative width.
    const double textWidth = std::max(0.0, top.width() - textX);
    const double titleHeight = assetTitleLabel->frame().size.height;
    const double nameHeight = creatorNameButton->frame().size.height;
    // Title and name are centred as one block. For a bar 60 high with heights of 24 and 16 the
    // block starts at 10, the title ends at 34 and the name follows directly down to 50.
    const double textTop = (top.height() - titleHeight - nameHeight) / 2;
    assetTitleLabel->setFrame({textX, textTop, std::min(textWidth, assetTitleLabel->frame().size.width), titleHeight});
    creatorNameButton->setFrame(
        {textX, textTop + titleHeight, std::min(textWidth, creatorNameButton->frame().size.width), nameHeight});
    const ui::Rect bottom = bottomView->bounds();
    constexpr double buttonWidth = 120, buttonHeight = 36;
    downloadButton->setFrame(
        {(bottom.width() - buttonWidth) / 2, (bottom.height() - buttonHeight) / 2, buttonWidth, buttonHeight});
}

void VoruzaMarketAssetOneUpViewController::willRotateToInterfaceOrientation(ui::InterfaceOrientation orientation,
                                                                            double duration)
{
    ui::ViewController::willRotateToInterfaceOrientation(orientation, duration);
    // The coming orientation is passed on, since the rotation has not happened yet and the current
    // orientation could still be the old one.
    adjustMarginsForInterfaceOrientation(orientation);
}

void VoruzaMarketAssetOneUpViewController::adjustMarginsForInterfaceOrientation(ui::InterfaceOrientation orientation)
{
    // Hidden chrome keeps this 0, so the top bar then has no side margins.
    double margin = 0;
    if (!shouldHideStatusBar_) {
        if (ui::interfaceOrientationIsLandscape(orientation)) {
            const ui::Rect screen = ui::Screen::mainScreen()->bounds();
            // An eighth of the longer side: 1024 by 768 gives 128. Taking the maximum makes the
            // result the same whether or not the screen's bounds have already turned.
            margin = std::max(screen.width(), screen.height()) / 8;
        } else {
            margin = kPortraitMargin;
        }
    }
    // A rotation can arrive before the view has been loaded, when the constraints do not exist
    // yet.
    if (topViewLeadingConstraint)
        topViewLeadingConstraint->setConstant(margin);
    if (topViewTrailingConstraint)
        topViewTrailingConstraint->setConstant(margin);
}

// The button.

void VoruzaMarketAssetOneUpViewController::setDownloaded(bool downloaded)
{
    // Recorded even when there is no button to redraw. This is the button's state; the asset
    // carries a flag of its own, which settle() updates.
    downloaded_ = downloaded;
    if (!downloadButton)
        return;
    // The two captions live in different bundles, so the key and the lookup on the next line have
    // to switch together.
    const char* key = downloaded ? "IDS_CAPTION_OPEN" : "MARKET_ASSETS_DOWNLOAD";
    const std::string text = downloaded ? oneUpBrowserText(key) : marketText(key);
    downloadButton->setImage(marketImage(downloaded ? "open" : "download"), ui::ControlStateNormal);
    downloadButton->setBackgroundImage(marketImage(downloaded ? "open-background" : "download-outline"),
                                       ui::ControlStateNormal);
    downloadButton->titleLabel()->setFont(lightFont(11));
    downloadButton->setContentHorizontalAlignment(downloaded ? ui::ControlContentHorizontalAlignment::Center
                                                             : ui::ControlContentHorizontalAlignment::Right);
    downloadButton->setTitleColor(downloaded ? cg::Color{1, 1, 1, 1} : kDownloadBlue, ui::ControlStateNormal);
    downloadButton->setAccessibilityLabel(text);
    // On a phone the button shows only its images, and the accessibility label carries the text. A
    // tablet shows the caption too, which also restores the title that downloadAsset cleared.
    if (oneUpOnPad())
        downloadButton->setTitle(text, ui::ControlStateNormal);
}

void VoruzaMarketAssetOneUpViewController::downloadButtonPressed()
{
    auto& center = ns::NotificationCenter::defaultCenter();
    // A downloaded asset is not saved again. The tap only announces it, with the asset as the
    // sender, and whoever observes the notification does the opening.
    if (asset_ && asset_->isDownloaded()) {
        center.postNotificationName(VoruzaMarketAssetDidOpenAssetNotification, asset_.get());
        return;
    }
    // The popover is chosen only when the libraries have been loaded and there is at least one. A
    // null facade, an unfinished load and an empty list all lead to the first-use dialog. The
    // notification's sender is this screen, which is what the observers in viewWillAppear filter
    // on.
    auto facade = VoruzaMarketDesignLibrary::sharedDesignLibrary();
    // No list yet counts as none.
    if (facade && facade->librariesLoaded() && !facade->libraries().empty())
        center.postNotificationName(ShowVoruzaMarketDesignLibraryPopover, this);
    else
        center.postNotificationName(ShowVoruzaMarketDesignLibraryFirstUseDialog, this);
}

// Asking for a library.

void VoruzaMarketAssetOneUpViewController::showDesignLibraryPopover(const ns::Notification&)
{
    // The tablet's chooser comes by its popover segue.
    if (oneUpOnPad())
        return;
    // The chooser is kept between showings: dismissing its popover view drops just that view,
    // while closeChooser drops the controller after a choice.
    if (!designLibController_) {
        designLibController_ = std::dynamic_pointer_cast<VoruzaMarketDesignLibraryPopoverViewController>(
            VoruzaUXMarketAssetBrowserImpl::instantiateViewControllerWithIdentifier(
                VoruzaMarketDesignLibraryPopoverViewController::kSceneIdentifier));
        designLibController_->setDelegate(std::static_pointer_cast<VoruzaMarketDesignLibraryPickerDelegate>(self()));
    }
    // Asking for the view loads the chooser, so this has to come before its preferred height is
    // read.
    auto content = designLibController_->view();
    content->sizeToFit();
    const double preferred = designLibController_->preferredContentSize().height;
    // The dimming view goes into the host first, so that the popover added afterwards lies above
    // it.
    showTranslucentBackgroundView(true, true);
    auto window = view()->window();
    const ui::Rect area = window ? window->bounds() : hostView()->bounds();
    // A long list is cut to the area less kPhoneMargin: a preferred height of 600 in an area 480
    // high gives 480 - kPhoneMargin, while a shorter list keeps its own height.
    const double height = std::min(preferred, area.size.height - kPhoneMargin);
    content->setFrame({0, 0, area.size.width - kPhoneMargin, height});
    designLibPopoverView_ = ui::PopoverView::create();
    designLibPopoverView_->setFrame(content->frame());
    designLibPopoverView_->setDelegate(std::static_pointer_cast<ui::PopoverViewDelegate>(self()));
    designLibPopoverView_->setTip(ui::PopoverViewTip::None);
    // A view shown in a popover view is no presented controller: its appearance is told by hand.
    designLibController_->viewWillAppear(false);
    if (auto picker = designLibController_->designLibTableViewController())
        picker->viewWillAppear(false);
    // The point is the top centre of content placed in the middle of the area: with 480 points of
    // area and a height of 300, y is 240 - 150 = 90.
    designLibPopoverView_->showAtPoint({area.minX() + area.width() / 2, area.minY() + area.height() / 2 - height / 2},
                                       hostView(), content);
}

void VoruzaMarketAssetOneUpViewController::showDesignLibraryFirstUseDialog(const ns::Notification& notification)
{
    if (oneUpOnPad()) {
        // The notification carries its sender as const, but a segue takes a mutable shared
        // pointer, hence the cast. A notification without a sender performs the segue with null.
        auto* object = const_cast<ns::Object*>(static_cast<const ns::Object*>(notification.object));
        performSegueWithIdentifier(kFirstUseSegue, object ? object->shared_from_this() : nullptr);
        return;
    }
    // Made on the first request and kept until the dialog is cancelled or a library is chosen, so
    // the delegate is set once for each instance.
    if (!firstUse_) {
        firstUse_ = std::dynamic_pointer_cast<VoruzaMarketDesignLibraryFirstUseViewController>(
            VoruzaUXMarketAssetBrowserImpl::instantiateViewControllerWithIdentifier(
                VoruzaMarketDesignLibraryFirstUseViewController::kSceneIdentifier));
        firstUse_->setDelegate(std::static_pointer_cast<VoruzaMarketDesignLibraryFirstUseDelegate>(self()));
    }
    auto content = firstUse_->view();
    showTranslucentBackgroundView(true, true);
    // The dialog has a fixed size; only its origin is kept. The popover view's frame and the
    // anchor point below are computed from it, so it must be set first.
    content->setFrame({content->frame().origin.x, content->frame().origin.y, 292, 330});
    firstUsePopoverView_ = ui::PopoverView::create();
    firstUsePopoverView_->setFrame(content->frame());
    firstUsePopoverView_->setDelegate(std::static_pointer_cast<ui::PopoverViewDelegate>(self()));
    firstUsePopoverView_->setTip(ui::PopoverViewTip::None);
    auto host = hostView();
    const ui::Rect bounds = host->bounds();
    firstUse_->viewWillAppear(false);
    if (auto picker = firstUse_->designLibTableViewController())
        picker->viewWillAppear(false);
    // The anchor is half the dialog's height below the middle: a host 480 high gives y = 240 + 165
    // = 405.
    firstUsePopoverView_->showAtPoint(
        {bounds.minX() + bounds.width() / 2, bounds.minY() + bounds.height() / 2 + content->frame().size.height / 2},
        host, content);
    // The will-appear calls go out before the dialog is shown and the did-appear calls after it,
    // the table inside first each time, in the order a presented controller would see.
    if (auto picker = firstUse_->designLibTableViewController())
        picker->viewDidAppear(false);
    firstUse_->viewDidAppear(false);
}

void VoruzaMarketAssetOneUpViewController::firstUseDialogCancelled()
{
    if (oneUpOnPad()) {
        // On a tablet a popover recorded by prepareForSegue is closed first. The first-use dialog
        // comes by a modal segue, which is not recorded there, so it is closed as the presented
        // controller.
        if (heldPopover_) {
            heldPopover_->dismissViewControllerAnimated(true);
            heldPopover_.reset();
        } else if (presentedViewController()) {
            dismissViewControllerAnimated(true);
        }
        return;
    }
    // The field is emptied before dismiss is called, so delegate callbacks during the dismissal
    // find no dialog in it. Dropping the controller makes the next request start with a new one.
    if (auto popover = std::move(firstUsePopoverView_)) {
        firstUse_.reset();
        popover->dismiss(true);
    }
}

void VoruzaMarketAssetOneUpViewController::firstUseDialogAccepted(
    const std::shared_ptr<VoruzaLibraryComposite>& library)
{
    // Accepting the first-use dialog takes the same path as picking a library in the chooser.
    compositeSelected(library);
}

// A library was chosen.

void VoruzaMarketAssetOneUpViewController::compositeSelected(const std::shared_ptr<VoruzaLibraryComposite>& library)
{
    if (!library)
        return;
    // Must come before the save starts: it sets spinning_ and clears the old result, and the
    // outcome block below ignores an outcome that arrives while spinning_ is false.
    downloadAsset();
    std::weak_ptr<OneUp> weak = self();
    // Both blocks hold the screen weakly, because the save may outlast it. The error block only
    // raises the alert, and the outcome block is what brings the button back.
    save_ = VoruzaMarketAssetSave::start(
        asset_, library->libraryId(), cloud_,
        [weak](const ns::ErrorPtr& error) {
            if (auto me = weak.lock())
                me->handleDownloadError(error);
        },
        [weak](VoruzaMarketAssetSave::Outcome outcome) {
            auto me = weak.lock();
            // Ignores an outcome that comes after the screen has gone or after the spin was cut
            // short, as animationDidStop clears spinning_ in that case.
            if (!me || !me->spinning_)
                return;
            // A success waits for the spin and the spin waits for a result, so the later of the
            // two settles. Saved after 0.5 s, the button changes at 2 s; saved after 3 s, it
            // changes at 3 s.
            me->saveResult_ = outcome == VoruzaMarketAssetSave::Outcome::Saved;
            // A failure need not wait out the spin: the download look comes back beside the error.
            if (!*me->saveResult_ || me->spinRan_)
                me->settle();
        });
    closeChooser();
}

void VoruzaMarketAssetOneUpViewController::closeChooser()
{
    // The first branch closes the chooser, which is a popover view on a phone and a segue's
    // popover on a tablet. The second closes the phone's first-use dialog.
    if (designLibPopoverView_ || heldPopover_) {
        if (designLibPopoverView_)
            designLibPopoverView_->dismiss(true);
        if (heldPopover_)
            heldPopover_->dismissViewControllerAnimated(true);
        heldPopover_.reset();
        designLibPopoverView_.reset();
        // Dropped with its popover, so the next download starts with a freshly loaded chooser.
        designLibController_.reset();
    } else if (auto popover = std::move(firstUsePopoverView_)) {
        firstUse_.reset();
        popover->dismiss(true);
    }
}

// The spin: four whole turns in two seconds.
void VoruzaMarketAssetOneUpViewController::downloadAsset()
{
    // A new spin starts with no result and not yet run, so nothing left from an earlier download
    // can settle it.
    spinning_ = true;
    spinRan_ = false;
    saveResult_.reset();
    downloadButton->setImage(marketImage("collection-view-cell-download-button-spinner"), ui::ControlStateNormal);
    auto spin = ca::BasicAnimation::animationWithKeyPath("transform.rotation.z");
    // Each pass turns the image by half a turn in 0.25 s, and 8 passes make the 2 seconds. The
    // repeat count and duration also set the shortest time a successful save takes to show.
    spin->setToValue(std::numbers::pi);
    spin->setDuration(0.25);
    spin->setRepeatCount(8);
    spin->setDelegate(std::static_pointer_cast<ca::AnimationDelegate>(self()));
    downloadButton->imageView()->layer()->addAnimation(spin, kSpinKey);
    // Keeps a second tap from starting another save during this one. settle() enables the button
    // again.
    downloadButton->setEnabled(false);
    downloadButton->setTitle(std::string(), ui::ControlStateNormal);
}

void VoruzaMarketAssetOneUpViewController::animationDidStop(ca::Animation&, bool finished)
{
    // settle() clears the flag before it removes the animation, so the stop reported for that
    // removal ends here.
    if (!spinning_)
        return;
    if (!finished) {
        // Taken off early: only the rotation goes.
        spinning_ = false;
        downloadButton->imageView()->layer()->removeAnimationForKey(kSpinKey);
        return;
    }
    // The full spin is over. Without a result yet the button waits, and the outcome block calls
    // settle() when the save ends.
    spinRan_ = true;
    if (saveResult_)
        settle();
}

void VoruzaMarketAssetOneUpViewController::settle()
{
    // Read before the result is cleared below. A missing result counts as not saved.
    const bool saved = saveResult_.value_or(false);
    // Cleared before the animation is removed, because the removal can call animationDidStop,
    // which would otherwise treat it as a spin cut short.
    spinning_ = false;
    spinRan_ = false;
    saveResult_.reset();
    downloadButton->imageView()->layer()->removeAnimationForKey(kSpinKey);
    downloadButton->imageView()->setTransform(cg::AffineTransform::identity());
    downloadButton->setEnabled(true);
    setDownloaded(saved);
    // downloadButtonPressed and shouldPerformSegueWithIdentifier ask the asset, not the button's
    // state, so this is what makes the next tap open the asset. After a failure the asset's flag
    // is left alone.
    if (saved && asset_)
        asset_->setDownloaded(true);
}

// The error alert: one at a time.

void VoruzaMarketAssetOneUpViewController::handleDownloadError(const ns::ErrorPtr&)
{
    // Errors that arrive while an alert is up are dropped. The flag is set just before presenting
    // and cleared by the alert's OK action.
    if (showingAlert_)
        return;
    auto alert =
        ui::AlertController::create(oneUpBrowserText("IDS_CAPTION_ERROR"),
                                    marketText("MARKET_ASSETS_COPY_ERROR_MESSAGE"), ui::AlertControllerStyle::Alert);
    std::weak_ptr<OneUp> weak = self();
    alert->addAction(ui::AlertAction::create(oneUpBrowserText("IDS_CAPTION_OK"), ui::AlertActionStyle::Cancel,
                                             [weak](ui::AlertAction&) {
                                                 if (auto me = weak.lock())
                                                     me->showingAlert_ = false;
                                             }));
    showingAlert_ = true;
    presentViewController(alert, true);
}

// Segues.

bool VoruzaMarketAssetOneUpViewController::shouldPerformSegueWithIdentifier(const std::string& identifier, ns::Object*)
{
    if (identifier == kLibraryPopoverSegue && asset_ && asset_->isDownloaded())
        return false;
    // This test and the next do not look at the identifier, so the profile segue is refused as
    // well while the dialog or a popover is up.
    if (std::dynamic_pointer_cast<VoruzaMarketDesignLibraryFirstUseViewController>(presentedViewController()))
        return false;
    // A popover still held but no longer presented does not block, since its presenting controller
    // is then null.
    if (heldPopover_ && heldPopover_->presentingViewController())
        return false;
    return true;
}

void VoruzaMarketAssetOneUpViewController::prepareForSegue(ui::StoryboardSegue& segue, ns::Object* sender)
{
    ui::ViewController::prepareForSegue(segue, sender);
    auto destination = segue.destinationViewController();
    // Only popovers are recorded. closeChooser and firstUseDialogCancelled dismiss through this
    // pointer, and shouldPerformSegueWithIdentifier uses it to refuse a second one.
    if (segue.kind() == ui::StoryboardSegueKind::Popover)
        heldPopover_ = destination;
    if (auto profile = std::dynamic_pointer_cast<VoruzaMarketAssetProfileViewController>(destination)) {
        // The profile receives its creator here, along with the filter and cloud this screen was
        // given, so its list can follow the same selection. A null asset gives a null creator.
        profile->setCreator(asset_ ? asset_->creator() : nullptr);
        profile->setFilterInclusive(filterInclusive_);
        profile->setCategoryFilter(categoryFilter_);
        profile->setCloud(cloud_);
    } else if (auto dialog = std::dynamic_pointer_cast<VoruzaMarketDesignLibraryFirstUseViewController>(destination))
        dialog->setDelegate(std::static_pointer_cast<VoruzaMarketDesignLibraryFirstUseDelegate>(self()));
    else if (auto chooser = std::dynamic_pointer_cast<VoruzaMarketDesignLibraryPopoverViewController>(destination)) {
        chooser->setDelegate(std::static_pointer_cast<VoruzaMarketDesignLibraryPickerDelegate>(self()));
        // Its size comes from its rows as its view loads; the popover takes the size it has when it shows.
        (void)chooser->view();
    }
}

void VoruzaMarketAssetOneUpViewController::popoverDidDismiss()
{
    // Covers a popover closed by a tap outside it, where closeChooser does not run and the pointer
    // would otherwise remain.
    heldPopover_.reset();
}

// Chrome.

void VoruzaMarketAssetOneUpViewController::showSpinner(bool show)
{
    // No spinner exists until viewDidLoad has called replaceSpinner, so an earlier request does
    // nothing.
    if (!assetSpinner)
        return;
    if (show)
        assetSpinner->startAnimating();
    else
        assetSpinner->stopAnimating();
}

void VoruzaMarketAssetOneUpViewController::replaceSpinner()
{
    auto root = view();
    // The style has to suit the background, white on the black of hidden chrome and grey on the
    // light one. A new view is therefore made at each toggle, hidden until showSpinner starts it.
    auto spinner = ui::ActivityIndicatorView::create(shouldHideStatusBar_ ? ui::ActivityIndicatorViewStyle::White
                                                                          : ui::ActivityIndicatorViewStyle::Gray);
    spinner->setHidesWhenStopped(true);
    spinner->setHidden(true);
    spinner->setTranslatesAutoresizingMaskIntoConstraints(false);
    if (assetSpinner)
        assetSpinner->removeFromSuperview();
    // The old centring constraints go before the list is overwritten, or they would stay on the
    // root with no way to reach them. On the first call the list is empty.
    root->removeConstraints(spinnerPlacement_);
    assetSpinner = spinner;
    root->addSubview(spinner);
    spinnerPlacement_ = {pinned(spinner, A::CenterX, root, A::CenterX, 0),
                         pinned(spinner, A::CenterY, root, A::CenterY, 0)};
    root->addConstraints(spinnerPlacement_);
    // Laid out at once so that the spinner already sits in the centre when toggleChrome animates
    // its layout, instead of sliding there with the bars.
    root->layoutIfNeeded();
}

void VoruzaMarketAssetOneUpViewController::toggleChrome()
{
    const bool hidden = !shouldHideStatusBar_;
    // Set before anything else, because replaceSpinner, adjustMarginsForInterfaceOrientation and
    // placeUnderNavigationBar all read this field rather than taking the new state as an argument.
    shouldHideStatusBar_ = hidden;
    ns::NotificationCenter::defaultCenter().postNotificationName(AssetBrowserOneUpViewHideChromeNotification, nullptr,
                                                                 ns::Dictionary::create({{"hideChrome", hidden}}));
    replaceSpinner();
    if (oneUpOnPad())
        adjustMarginsForInterfaceOrientation(interfaceOrientation());
    // Only constants change here. The movement comes from the layout pass inside the animation
    // block at the end, which applies them.
    topViewHeightConstraint->setConstant(hidden ? 0 : kTopBarHeight);
    bottomViewHeightConstraint->setConstant(hidden ? 0 : (oneUpOnPad() ? kPadBottomBarHeight : kPhoneBottomBarHeight));
    topView->setHidden(hidden);
    // The page takes touches exactly while the bars are hidden.
    if (assetView_)
        assetView_->view()->setUserInteractionEnabled(hidden);
    if (auto navigation = navigationController())
        navigation->setNavigationBarHidden(hidden, true);
    // Follows the navigation bar's change, because the offset is the length of the top layout
    // guide, which depends on whether that bar is showing.
    placeUnderNavigationBar();
    auto info = ns::Bundle::mainBundle() ? ns::Bundle::mainBundle()->infoDictionary() : nullptr;
    // The entry must be present and true to count. A missing property list or entry leads to the
    // application-wide branch below.
    const bool perController = info && info->containsKey(kPerControllerStatusBarKey) &&
                               info->objectForKey(kPerControllerStatusBarKey).boolValue();
    // Per controller, the system is asked to query the preference again. Otherwise the bar is set
    // for the whole application, and only if it was visible when this screen loaded.
    if (perController)
        setNeedsStatusBarAppearanceUpdate();
    else if (!statusBarInitiallyHidden_)
        ui::StatusBar::setHidden(hidden, ui::StatusBarAnimation::Slide);
    auto root = view();
    root->setNeedsUpdateConstraints();
    // The block captures the root and the new state by value, so it does not need this screen to
    // stay alive.
    ui::View::animateWithDuration(kBarsDuration, [root, hidden] {
        root->layoutIfNeeded();
        root->setBackgroundColor(hidden ? cg::Color{0, 0, 0, 1} : kShownBackground);
    });
}

// The phone's dimming view and popover views.

void VoruzaMarketAssetOneUpViewController::showTranslucentBackgroundView(bool show, bool animated)
{
    const double duration = animated ? kDimFade : 0;
    if (show) {
        // One dimming view serves both phone dialogs. It is made on first use and put back into
        // the host each time.
        if (!translucentBackgroundView_)
            translucentBackgroundView_ = ui::View::create();
        layoutTranslucentBackgroundView();
        auto dim = translucentBackgroundView_;
        dim->setBackgroundColor(cg::Color{0, 0, 0, 1});
        // Starts transparent, so that the animation below has a value to fade from; with a
        // duration of 0 it takes its final opacity at once.
        dim->setAlpha(0);
        hostView()->addSubview(dim);
        ui::View::animateWithDuration(duration, [dim] { dim->setAlpha(0.25); });
        return;
    }
    if (!translucentBackgroundView_)
        return;
    auto dim = translucentBackgroundView_;
    // The view leaves the host only when the fade has ended. The blocks hold it themselves, so it
    // lasts until then whatever happens to the field.
    ui::View::animateWithDuration(
        duration, [dim] { dim->setAlpha(0); }, [dim](bool) { dim->removeFromSuperview(); });
}

void VoruzaMarketAssetOneUpViewController::layoutTranslucentBackgroundView()
{
    if (!translucentBackgroundView_)
        return;
    auto window = view()->window();
    // The window's frame is used so that the whole screen is dimmed. Outside a window the host's
    // bounds have to do.
    translucentBackgroundView_->setFrame(window ? window->frame() : hostView()->bounds());
}

void VoruzaMarketAssetOneUpViewController::popoverViewWillDismiss(ui::PopoverView&)
{
    // closeChooser and firstUseDialogCancelled do not lift the dimming themselves; they rely on
    // this callback from the popover view they dismiss.
    showTranslucentBackgroundView(false, true);
}

void VoruzaMarketAssetOneUpViewController::popoverViewDidDismiss(ui::PopoverView&)
{
    // Drops the chooser's popover view but not its controller, which showDesignLibraryPopover then
    // uses again. After closeChooser the field is already empty and this changes nothing.
    designLibPopoverView_.reset();
}

// Registers what this screen needs by identifier, so it has to run before the screen is
// instantiated or a segue is performed. The chooser and the first-use dialog are only named here
// as segue destinations; their scenes are not registered in this function.
void VoruzaMarketAssetOneUpViewController::registerScenes()
{
    VoruzaCommonAssetViewController::registerScene();
    VoruzaUXMarketAssetBrowserImpl::registerScene(kSceneIdentifier, [](ui::Storyboard&) { return create(); });
    VoruzaUXMarketAssetBrowserImpl::registerScene(
        VoruzaMarketAssetProfileViewController::kSceneIdentifier,
        [](ui::Storyboard&) { return VoruzaMarketAssetProfileViewController::create(); });
    // The kind given here decides how the rest of the class treats a destination: prepareForSegue
    // records the popover one, while firstUseDialogCancelled closes the modal one as the presented
    // controller.
    for (auto [identifier, kind, destination] :
         {std::tuple{kLibraryPopoverSegue, ui::StoryboardSegueKind::Popover,
                     VoruzaMarketDesignLibraryPopoverViewController::kSceneIdentifier},
          std::tuple{kFirstUseSegue, ui::StoryboardSegueKind::Modal,
                     VoruzaMarketDesignLibraryFirstUseViewController::kSceneIdentifier},
          std::tuple{kProfileSegue, ui::StoryboardSegueKind::Show,
                     VoruzaMarketAssetProfileViewController::kSceneIdentifier}}) {
        ui::Storyboard::Segue segue;
        segue.identifier = identifier;
        segue.kind = kind;
        segue.destination = destination;
        VoruzaUXMarketAssetBrowserImpl::registerSegue(kSceneIdentifier, segue);
    }
    // The profile is a download container: on a tablet its cells' first download presents the first-use dialog
    // through this segue, as the market's main grid does.
    ui::Storyboard::Segue firstUse;
    firstUse.identifier = VoruzaMarketDownloadContainerViewController::kFirstUseSegue;
    firstUse.kind = ui::StoryboardSegueKind::Modal;
    firstUse.destination = VoruzaMarketDesignLibraryFirstUseViewController::kSceneIdentifier;
    // Registered under the profile's scene, not this one's, because the profile is the controller
    // that performs it.
    VoruzaUXMarketAssetBrowserImpl::registerSegue(VoruzaMarketAssetProfileViewController::kSceneIdentifier, firstUse);
}
