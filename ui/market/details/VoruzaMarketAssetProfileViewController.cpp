/*
 * Builds a creator's page: a header with avatar, name, place and profile link, above a grid of
 * that creator's assets. viewDidLoad creates the header, measures its texts and then embeds the
 * grid, whose load starts at once. viewWillLayoutSubviews positions everything by frames, using
 * the sizes measured at load, so text or fonts changed later must be measured again. The creator,
 * cloud and filters are read while the view loads and must be set before that. Without a creator
 * the page still builds, with an empty name and no place.
 */
#include "ui/market/details/VoruzaMarketAssetProfileViewController.h"

#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/graphics/AttributedString.h"
#include "platform/ui/containers/BarButtonItem.h"
#include "platform/ui/containers/NavigationController.h"
#include "platform/ui/containers/NavigationItem.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/kernel/Application.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/lists/CollectionViewWaterfallLayout.h"
#include "ui/assets/files/VoruzaUXFileBrowser.h"
#include "ui/market/browser/VoruzaMarketAssetCollectionViewController.h"
#include "ui/market/browser/VoruzaMarketAssetMainViewController.h"
#include "ui/market/browser/VoruzaMarketCreator.h"
#include "ui/market/browser/VoruzaMarketDataSource.h"
#include "ui/market/browser/VoruzaUXMarketAssetBrowserImpl.h"

namespace {

using Profile = VoruzaMarketAssetProfileViewController;
// Channels run from 0 to 1. The divisor is written 255.0 because 63 / 255 in integers would be 0,
// while 63 / 255.0 is about 0.247.
const cg::Color kNameInk{63 / 255.0, 76 / 255.0, 86 / 255.0, 1};
const cg::Color kLinkGrey{146 / 255.0, 156 / 255.0, 165 / 255.0, 1};
const cg::Color kSeparator{239 / 255.0, 242 / 255.0, 243 / 255.0, 1};

// Falls back to the system font of the same size when the named font cannot be found, so callers
// always get a usable font.
cg::Font assetProfileViewControllerLightFont(double size)
{
    return cg::Font::fontWithName("VoruzaClean-Light", size).value_or(cg::Font::systemFont(size));
}

bool assetProfileViewControllerOnPad()
{
    return ns::Device::userInterfaceIdiom() == ns::Device::Idiom::Pad;
}

} // namespace

std::shared_ptr<Profile> VoruzaMarketAssetProfileViewController::create()
{
    return make<Profile>();
}

// Joins the parts that are present and not empty, in the order city, state, country. "Lyon", no
// state and "France" give "Lyon, France"; with nothing present the result is empty, which
// viewDidLoad takes as "set no title".
std::string VoruzaMarketAssetProfileViewController::locationText(const std::optional<std::string>& city,
                                                                 const std::optional<std::string>& state,
                                                                 const std::optional<std::string>& country)
{
    std::string text;
    for (const auto* part : {&city, &state, &country}) {
        // part points to an optional, so *part is the optional and **part the string. Presence is
        // tested first because reading an empty optional is undefined.
        if (!*part || (*part)->empty())
            continue;
        // The separator depends on the text gathered so far, not on the part's position, so a
        // missing city leaves no leading comma.
        text += (text.empty() ? "" : ", ") + **part;
    }
    return text;
}

// Two columns on a phone in either orientation; on a pad four in landscape and three otherwise,
// also when there is no application object yet.
long VoruzaMarketAssetProfileViewController::columnCount()
{
    if (!assetProfileViewControllerOnPad())
        return 2;
    auto app = ui::Application::sharedApplication();
    return app && ui::interfaceOrientationIsLandscape(app->statusBarOrientation()) ? 4 : 3;
}

void VoruzaMarketAssetProfileViewController::viewDidLoad()
{
    VoruzaMarketDownloadContainerViewController::viewDidLoad();
    navigationItem()->setTitle(VoruzaUXMarketAssetBrowserImpl::localizedString("MARKET_ASSETS_PROFILE_TITLE"));
    // As in UIKit, the back item set here is shown by screens pushed on top of this one; the empty
    // title leaves them a bare arrow.
    navigationItem()->setBackBarButtonItem(
        ui::BarButtonItem::createWithTitle("", ui::BarButtonItemStyle::Plain, ns::Selector()));
    auto root = view();
    root->setBackgroundColor(cg::Color{1, 1, 1, 1});
    topView = ui::View::create();
    avatar = ui::ImageView::create();
    displayName = ui::Label::create();
    locationButton = ui::Button::buttonWithType(ui::ButtonType::Custom);
    folivoLinkButton = ui::Button::buttonWithType(ui::ButtonType::Custom);
    root->addSubview(topView);
    for (const auto& part :
         std::vector<std::shared_ptr<ui::View>>{avatar, displayName, locationButton, folivoLinkButton})
        topView->addSubview(part);

    if (creator_) {
        // The avatar may arrive after the page is gone. A weak pointer keeps the request from
        // holding the page alive, and the failed lock then drops the image.
        std::weak_ptr<Profile> weak = std::static_pointer_cast<Profile>(shared_from_this());
        (void)creator_->avatarImageForSize(
            VoruzaMarketCreatorAvatarSize::Small, nullptr,
            [weak](const cg::Image& image, bool) {
                if (auto me = weak.lock())
                    me->avatar->setImage(image);
            },
            nullptr,
            [](const ns::ErrorPtr&) {
                // No avatar: the view stays empty.
            }); // the request runs on its own; its blocks carry the outcome
    }
    displayName->setFont(assetProfileViewControllerLightFont(20));
    displayName->setTextColor(kNameInk);
    displayName->setText(creator_ && creator_->displayName() ? *creator_->displayName() : std::string());
    // Must follow the font and the text: the layout pass reads this measured size back from the
    // frame.
    displayName->sizeToFit();

    const std::string place =
        creator_ ? locationText(creator_->city(), creator_->state(), creator_->country()) : std::string();
    // With no place the button stays untitled but still takes its spot in the header stack.
    if (!place.empty())
        locationButton->setTitle(place, ui::ControlStateNormal);
    locationButton->titleLabel()->setFont(assetProfileViewControllerLightFont(13));
    locationButton->setTitleColor(kLinkGrey, ui::ControlStateNormal);
    locationButton->setAccessibilityLabel(
        VoruzaUXMarketAssetBrowserImpl::localizedString("IDS_CAPTION_LOCATION_BUTTON"));
    locationButton->sizeToFit();

    auto files = VoruzaUXFileBrowser::frameworkBundle();
    const std::string linkTitle =
        VoruzaUXMarketAssetBrowserImpl::localizedString("MARKET_ASSETS_VIEW_FOLIVO_PROFILE_TITLE");
    folivoLinkButton->titleLabel()->setFont(assetProfileViewControllerLightFont(13));
    folivoLinkButton->setTitleColor(kLinkGrey, ui::ControlStateNormal);
    folivoLinkButton->setAccessibilityLabel(files ? files->localizedString("IDS_CAPTION_FOLIVO_LINK_BUTTON", "")
                                                  : std::string());
    folivoLinkButton->setTitle(linkTitle, ui::ControlStateNormal);
    cg::TextAttributes attributes;
    attributes.font = assetProfileViewControllerLightFont(13);
    // The link button is never sized to fit; its width comes from measuring the title in the
    // button's own 13-point font, plus 4 of slack. Changing one font without the other would make
    // the width wrong.
    linkWidth_ = cg::AttributedString(linkTitle, attributes).size().width + 4;
    folivoLinkButton->addAction(ui::ControlEventTouchUpInside, std::static_pointer_cast<Profile>(shared_from_this()),
                                &Profile::linkToFolivoProfile);
    embedGrid();
}

void VoruzaMarketAssetProfileViewController::embedGrid()
{
    // The cloud goes to both the grid and the data source, and the data source has it before the
    // load begins.
    auto grid = VoruzaMarketAssetCollectionViewController::create();
    grid->setCloud(cloud());
    setCollectionViewController(grid);
    dataSource_ = VoruzaMarketDataSource::create();
    dataSource_->setCloud(cloud());
    (void)dataSource_->loadItemsFromScratch(true, std::nullopt, VoruzaMarketAssetSortType::Recent,
                                            creator_ ? creator_->creatorID() : std::nullopt, std::nullopt,
                                            std::nullopt); // an empty or failed page shows as the grid's own state
    grid->setDataSource(dataSource_);
    // Filters are handed over once, here; changing the page's own copies later does not reach the
    // grid.
    grid->setFilterInclusive(filterInclusive_);
    grid->setCategoryFilter(categoryFilter_);
    grid->setColumnCount(columnCount());
    if (auto layout = grid->layout()) {
        layout->setMinimumInteritemSpacing(17);
        layout->setMinimumColumnSpacing(17);
        // On a pad 768 wide in portrait, side insets of 45 and two gaps of 17 leave 768 - 90 - 34
        // = 644 for three columns.
        layout->setSectionInset(assetProfileViewControllerOnPad() ? ui::EdgeInsets{25, 45, 5, 45}
                                                                  : ui::EdgeInsets{13, 13, 9, 13});
    }
    // The containment order matters: the child is registered first, its view added next, and
    // didMoveToParentViewController closes the sequence.
    addChildViewController(grid);
    view()->addSubview(grid->view());
    grid->didMoveToParentViewController(this);
}

void VoruzaMarketAssetProfileViewController::viewDidAppear(bool animated)
{
    VoruzaMarketDownloadContainerViewController::viewDidAppear(animated);
    // Appearing can happen many times, for instance on return from a pushed screen; the existing
    // separator stops a second one being added.
    if (horizontalSeparator)
        return;
    // Half a point is one pixel at scale 2; at scale 1 it would be less than a pixel, so a full
    // point is used.
    const double line = ui::Screen::mainScreen()->scale() <= 1 ? 1 : 0.5;
    const ui::Rect top = topView->bounds();
    // Placed in the header's own coordinates, flush with its bottom edge. The header has no size
    // in viewDidLoad, which is why this waits until the view has been laid out.
    horizontalSeparator = ui::View::create({0, top.height() - line, top.width(), line});
    horizontalSeparator->setBackgroundColor(kSeparator);
    topView->addSubview(horizontalSeparator);
}

void VoruzaMarketAssetProfileViewController::viewWillLayoutSubviews()
{
    VoruzaMarketDownloadContainerViewController::viewWillLayoutSubviews();
    const ui::Rect bounds = view()->bounds();
    // The header starts under the navigation bar.
    auto navigation = navigationController();
    // Zero without a navigation controller, which puts the header at the very top.
    const double under = navigation ? navigation->topLayoutGuideLength(*this) : 0;
    topView->setFrame({0, under, bounds.width(), kHeaderHeight});
    constexpr double side = 60, inset = 20;
    avatar->setFrame({inset, (kHeaderHeight - side) / 2, side, side});
    // The text column starts at 20 + 60 + 12 = 92, to the right of the avatar.
    const double x = inset + side + 12;
    // Only the size is taken from the current frame and it is written back unchanged, so repeated
    // passes give the same result.
    const ui::Size name = displayName->frame().size;
    displayName->setFrame({x, 14, name.width, name.height});
    const ui::Size place = locationButton->frame().size;
    locationButton->setFrame({x, 14 + name.height, place.width, place.height});
    // Stacked under name and place: with heights 24 and 16 the link starts at 14 + 24 + 16 = 54.
    // Its height is at least 18, even if the place button measured smaller.
    folivoLinkButton->setFrame({x, 14 + name.height + place.height, linkWidth_, std::max(place.height, 18.0)});
    if (auto grid = collectionViewController()) {
        // Recomputed on each pass so that a pad turned to landscape goes from three columns to
        // four.
        grid->setColumnCount(columnCount());
        grid->view()->setFrame(
            {0, under + kHeaderHeight, bounds.width(), std::max(0.0, bounds.height() - under - kHeaderHeight)});
    }
}

void VoruzaMarketAssetProfileViewController::linkToFolivoProfile()
{
    if (creator_)
        creator_->launchFolivoProfilePage();
}

// Only announces the dismissal; closing anything is up to the observers. The sender is null, so an
// observer registered for one particular sender would not be called.
void VoruzaMarketAssetProfileViewController::dismissFileBrowser()
{
    ns::NotificationCenter::defaultCenter().postNotificationName(VoruzaMarketAssetDidDismissNotification, nullptr);
}
