/*
 * Runs a share menu shown in a popover. One shared menu object owns a strategy, which holds the
 * entries and their actions, and a view controller, which lists the entries that are active at the
 * moment. Showing the menu rebuilds that list, sets the wording the host asks for, then sizes and
 * presents the popover. A click goes from the list to the entry's action, with the popover closed
 * first where the entry says so. The menu also passes sharing questions and reports on to the
 * host, and has a default answer for when there is no host.
 */
#include "publish/sharemenu/VoruzaPublishShareMenu.h"

#include "model/network/VoruzaCloud.h"
#include "model/network/VoruzaCloudManager.h"
#include "model/network/VoruzaNetworkReachability.h"
#include "platform/foundation/Device.h"
#include "platform/graphics/Text.h"
#include "platform/ui/controls/ImageNamed.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/lists/CollectionViewFlowLayout.h"
#include "publish/kit/base/GXAlertUtilities.h"
#include "publish/kit/base/GXLocalization.h"
#include "publish/people/VoruzaPublishColors.h"
#include "publish/sharemenu/VoruzaPublishShareMenuActions.h"
#include "publish/sharemenu/VoruzaPublishShareMenuCommands.h"
#include "publish/sharemenu/VoruzaPublishShareMenuP2D.h"
#include "publish/sharemenu/VoruzaPublishShareMenuSendToCirrane.h"

const char* const kVoruzaPublishShareMenuDestinationFolivoWIP = "VoruzaPublishShareMenuDestinationFolivoWIP";
// The value ends in TM, unlike the constant's name, so compare against the constant and don't
// rebuild the string from the name.
const char* const kVoruzaPublishShareMenuDestinationPushToTamsor = "VoruzaPublishShareMenuDestinationPushToTM";
const char* const kVoruzaPublishShareMenuDestinationPushToLinovar = "VoruzaPublishShareMenuDestinationPushToLN";
const char* const kVoruzaPublishShareMenuDestinationCopyQJ = "VoruzaPublishShareMenuDestinationCopyQJ";
const char* const kVoruzaPublishShareMenuDestinationMore = "VoruzaPublishShareMenuDestinationMore";

const char* const kVoruzaPublishShareMenuItemKeyImage = "VoruzaPublishShareMenuItemKeyImage";
const char* const kVoruzaPublishShareMenuItemKeyData = "VoruzaPublishShareMenuItemKeyData";
const char* const kVoruzaPublishShareMenuItemKeyDataType = "VoruzaPublishShareMenuItemKeyDataType";
const char* const kVoruzaPublishShareMenuItemKeyDataExtension = "VoruzaPublishShareMenuItemKeyDataExtension";
const char* const kVoruzaPublishShareMenuItemKeyWipId = "VoruzaPublishShareMenuItemKeyWipId";
const char* const kVoruzaPublishShareMenuItemKeyRevisionId = "VoruzaPublishShareMenuItemKeyRevisionId";
const char* const kVoruzaPublishShareMenuItemKeyXMPMetadata = "VoruzaPublishShareMenuItemKeyXMPMetadata";
const char* const kVoruzaPublishShareMenuItemKeyName = "VoruzaPublishShareMenuItemKeyName";
const char* const kVoruzaPublishShareMenuItemKeyProjectTags = "VoruzaPublishShareMenuItemKeyProjectTags";
const char* const kVoruzaPublishShareMenuItemKeyFacebookAppId = "VoruzaPublishShareMenuItemKeyFacebookAppId";
const char* const kVoruzaPublishShareMenuKeyCompleted = "VoruzaPublishShareMenuKeyCompleted";

#include "publish/sharemenu/VoruzaPublishShareMenuSupport.h"

using voruzapublishsharemenu::kitText;
using voruzapublishsharemenu::reportsPadIdiom;

namespace {

// The text's one object placeholder filled with the value; a text without one stays as it is.
std::string fillObjectPlaceholder(std::string format, const std::string& value)
{
    // Replaces the two characters of the first "%@" and doesn't look again, so a value that itself
    // holds "%@" goes in unchanged. "Copy the image to %@" with "Team" gives "Copy the image to
    // Team".
    if (auto at = format.find("%@"); at != std::string::npos)
        format.replace(at, 2, value);
    return format;
}

// Set once by the first use on the main thread.
std::shared_ptr<VoruzaPublishShareMenu>& heldMenu()
{
    static std::shared_ptr<VoruzaPublishShareMenu> menu;
    return menu;
}

constexpr const char* kShareMenuClass = "VoruzaPublishShareMenu";
// The first part must match the key registered below, and the second the name that setAccentColor
// reports its change under. If either drifts apart, rows already built no longer hear of a new
// accent colour.
constexpr const char* kAccentKeyPath = "sharedInstance.accentColor";
const ns::ClassKeyRegistration gSharedInstanceKey(kShareMenuClass, "sharedInstance",
                                                  [] { return VoruzaPublishShareMenu::sharedInstance(); });

} // namespace

// Strategy.

void VoruzaPublishShareMenuPopoverBaseStrategy::updateActiveItems()
{
    // Rebuilt from scratch, in the order of items_. An entry without an action is kept; one with
    // an action is asked again on each call, so the result can differ from one showing to the
    // next.
    activeItems_.clear();
    for (const auto& item : items_)
        if (!item->action || item->action->shouldShowAction())
            activeItems_.push_back(item);
}

// Builds the entries in menu order. The "more" and "wip" actions are shared between their entry
// and the strategy, so what showIn sets through moreAction() and wipAction() reaches the same
// objects that a click runs.
std::shared_ptr<VoruzaPublishShareMenuPopoverStrategy> VoruzaPublishShareMenuPopoverStrategy::create()
{
    using Item = VoruzaPublishShareMenuPopoverBaseStrategyItem;
    auto more = std::make_shared<VoruzaPublishShareMenuMoreAction>();
    auto wip = std::make_shared<VoruzaPublishShareMenuFolivoWIPAction>();
    auto copy = std::make_shared<VoruzaPublishShareMenuSendToCirraneAction>();
    auto tamsor = std::make_shared<VoruzaPublishShareMenuP2DAction>(kVoruzaPublishShareMenuDestinationPushToTamsor);
    auto linovar = std::make_shared<VoruzaPublishShareMenuP2DAction>(kVoruzaPublishShareMenuDestinationPushToLinovar);
    // The order matters: showRevisionMenuText and showSaveToPSDText find their entries by
    // position, first and second in the active list. The second entry starts with an empty text
    // because showSaveToPSDText writes it before the menu is presented. The last one uses
    // Dismiss::No, so the popover is still up while its action runs.
    std::vector<VoruzaPublishShareMenuItemPtr> items = {
        std::make_shared<Item>(kitText("IDS_SHARE_MENU_ITEM_FOLIVO_WIP_FEEDBACK", "Publish a work in progress"),
                               "shareFolivo", wip, Item::Dismiss::Yes),
        std::make_shared<Item>(std::string(), "shareCirrane", copy, Item::Dismiss::Yes),
        std::make_shared<Item>(kitText("IDS_SHARE_MENU_ITEM_PUSH_TO_TAMSOR", "Send to the raster editor"),
                               "shareTamsor", tamsor, Item::Dismiss::Yes),
        std::make_shared<Item>(kitText("IDS_SHARE_MENU_ITEM_PUSH_TO_LINOVAR", "Send to the vector editor"),
                               "shareLinovar", linovar, Item::Dismiss::Yes),
        std::make_shared<Item>(kitText("IDS_SHARE_MENU_ITEM_MORE_OPTIONS", "More options"), "shareMore", more,
                               Item::Dismiss::No),
    };
    return std::make_shared<VoruzaPublishShareMenuPopoverStrategy>(std::move(items), std::move(more), std::move(wip));
}

// Both wordings of the first entry are looked up once here, so showRevisionMenuText can switch
// between them at each showing. The feedback text uses the same key as in create(), which makes
// passing false restore the entry's first wording.
VoruzaPublishShareMenuPopoverStrategy::VoruzaPublishShareMenuPopoverStrategy(
    std::vector<VoruzaPublishShareMenuItemPtr> items, std::shared_ptr<VoruzaPublishShareMenuMoreAction> more,
    std::shared_ptr<VoruzaPublishShareMenuFolivoWIPAction> wip)
    : VoruzaPublishShareMenuPopoverBaseStrategy(std::move(items)), moreAction_(std::move(more)),
      wipAction_(std::move(wip)),
      feedbackString_(kitText("IDS_SHARE_MENU_ITEM_FOLIVO_WIP_FEEDBACK", "Publish a work in progress")),
      revisionString_(kitText("IDS_SHARE_MENU_ITEM_FOLIVO_WIP_REVISION", "Publish a revision"))
{
}

void VoruzaPublishShareMenuPopoverStrategy::showRevisionMenuText(bool revision)
{
    // The entry is remembered on the first call that finds a non-empty active list, and later
    // calls change that same entry even if the list has been rebuilt since. With an empty list
    // nothing is remembered and the next call tries again.
    if (!folivoMenuItem_ && !activeItems().empty())
        folivoMenuItem_ = activeItems()[0];
    if (folivoMenuItem_)
        folivoMenuItem_->text = revision ? revisionString_ : feedbackString_;
}

void VoruzaPublishShareMenuPopoverStrategy::showSaveToPSDText(bool saveToPSD)
{
    // Index 1 exists only from two active entries up. With fewer, and nothing remembered from an
    // earlier call, the method returns without changing a text or an action.
    if (!copySaveToQJMenuItem_ && activeItems().size() > 1)
        copySaveToQJMenuItem_ = activeItems()[1];
    if (!copySaveToQJMenuItem_)
        return;
    const std::string format = saveToPSD ? kitText("IDS_SHARE_MENU_SAVE_PSD_TO_QJ", "Save a layered document to %@")
                                         : kitText("IDS_SHARE_MENU_ITEM_COPY_TO_CIRRANE", "Copy the image to %@");
    // Nobody signed in: no default cloud yet; the entry signs in to the public cloud, whose name it gives.
    auto cloud = VoruzaCloudManager::sharedManager()->defaultCloud();
    if (!cloud)
        cloud = VoruzaCloudManager::synthesizePublicCloud();
    // A cloud without a name gives an empty string, so the placeholder disappears and the text
    // ends after "to ".
    const std::string name = cloud->name().value_or(std::string());
    copySaveToQJMenuItem_->text = fillObjectPlaceholder(format, name);
    // The label and the action's flag change together, so the row describes what its action has
    // been told to do. An action of another type fails the cast and is left alone.
    if (auto action = std::dynamic_pointer_cast<VoruzaPublishShareMenuStoringAction>(copySaveToQJMenuItem_->action))
        action->setUseSaveToPSD(saveToPSD);
}

void VoruzaPublishShareMenuPopoverStrategy::setPresentingPopover(std::weak_ptr<VoruzaCommonPopoverController> popover)
{
    // The popover goes to the "more" action as a copy before the base class takes it by move; the
    // other way round the action would get an empty pointer. Both are weak, so neither keeps the
    // popover alive.
    moreAction_->setPresentingPopover(popover);
    VoruzaPublishShareMenuPopoverBaseStrategy::setPresentingPopover(std::move(popover));
}

// Row.

std::shared_ptr<VoruzaPublishShareMenuPopoverBaseCell>
VoruzaPublishShareMenuPopoverBaseCell::initWithFrame(const ui::Rect& frame)
{
    // Builds the icon, label and divider once per cell; setStrategyItem fills them later, as cells
    // are reused for different entries.
    auto cell = make<VoruzaPublishShareMenuPopoverBaseCell>();
    cell->setUpCell();
    cell->setFrame(frame);
    cell->imageView_ = ui::ImageView::create();
    cell->imageView_->setFrame({10, 7, 40, 40});
    cell->imageView_->setContentMode(ui::ViewContentMode::Center);
    cell->imageView_->setAutoresizingMask(ui::ViewAutoresizingFlexibleLeftMargin |
                                          ui::ViewAutoresizingFlexibleTopMargin);
    cell->imageView_->setBackgroundColor(ui::Color{0, 0, 0, 0});
    cell->contentView()->addSubview(cell->imageView_);

    // Starts at 60 to clear the icon, which ends at 50, and stops 5 short of the right edge: a
    // cell 320 wide gives a label 255 wide, from 60 to 315.
    cell->menuLabel_ = ui::Label::create({60, 0, frame.width() - 65, frame.height()});
    // If the named font can't be had, the system font of the same size takes its place, so the
    // row's layout still holds.
    cell->menuLabel_->setFont(cg::Font::fontWithName("VoruzaClean-Light", 17).value_or(cg::Font::systemFont(17)));
    cell->menuLabel_->setTextColor(VoruzaPublishUIColorWithHex(0x333333, 1));
    cell->menuLabel_->setTextAlignment(cg::TextAlignment::Left);
    cell->menuLabel_->setBackgroundColor(ui::Color{0, 0, 0, 0});
    cell->menuLabel_->setLineBreakMode(cg::LineBreakMode::ByTruncatingTail);
    cell->contentView()->addSubview(cell->menuLabel_);

    // The callback holds the icon weakly, so it doesn't keep the view alive and does nothing once
    // the view is gone.
    std::weak_ptr<ui::ImageView> icon = cell->imageView_;
    cell->accentObservation_ =
        ns::ClassObject::named(kShareMenuClass)->addObserver(kAccentKeyPath, [icon](const std::string&, ns::Object&) {
            if (auto shown = icon.lock())
                shown->setTintColor(VoruzaPublishShareMenu::sharedInstance()->accentColor());
        });

    // One point high on the bottom edge: in a cell 50 high it sits at 49. The flexible top margin
    // keeps it at the bottom when the cell's height changes.
    cell->divider_ = ui::View::create({60, frame.height() - 1, frame.width(), 1});
    cell->divider_->setBackgroundColor(VoruzaPublishUIColorWithHex(0x333333, 0.1));
    cell->divider_->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleTopMargin);
    cell->contentView()->addSubview(cell->divider_);
    return cell;
}

void VoruzaPublishShareMenuPopoverBaseCell::setStrategyItem(VoruzaPublishShareMenuItemPtr item)
{
    strategyItem_ = std::move(item);
    // A null item is stored, but the views keep what they showed before; clearing them is the work
    // of prepareForReuse.
    if (!strategyItem_)
        return;
    menuLabel_->setText(strategyItem_->text);
    cg::Image image = ui::imageNamed(strategyItem_->imageName, VoruzaPublish::bundle());
    // Template mode draws the image's shape in the tint colour, and without it the accent colour
    // would not show. A missing image is passed on as it is, which leaves the icon empty.
    imageView_->setImage(image ? image.imageWithRenderingMode(cg::ImageRenderingMode::AlwaysTemplate) : image);
    // Gives the row the current accent colour; the observer set up in initWithFrame handles later
    // changes.
    imageView_->setTintColor(VoruzaPublishShareMenu::sharedInstance()->accentColor());
}

bool VoruzaPublishShareMenuPopoverBaseCell::dividerHidden() const
{
    return divider_->isHidden();
}

void VoruzaPublishShareMenuPopoverBaseCell::setDividerHidden(bool hidden)
{
    divider_->setHidden(hidden);
}

void VoruzaPublishShareMenuPopoverBaseCell::setHighlighted(bool highlighted)
{
    ui::CollectionViewCell::setHighlighted(highlighted);
    setBackgroundColor(highlighted ? VoruzaPublishUIColorWithHex(0xD9D9D9, 1) : ui::Color{0, 0, 0, 0});
}

// Undoes what an earlier row may have left behind, including the hidden divider of a last row and
// the background of a highlighted one.
void VoruzaPublishShareMenuPopoverBaseCell::prepareForReuse()
{
    ui::CollectionViewCell::prepareForReuse();
    menuLabel_->setText(std::string());
    imageView_->setImage(cg::Image());
    divider_->setHidden(false);
    setBackgroundColor(ui::Color{0, 0, 0, 0});
}

// List.

std::shared_ptr<VoruzaPublishShareMenuPopoverBaseViewController>
VoruzaPublishShareMenuPopoverBaseViewController::initWithStrategy(
    std::shared_ptr<VoruzaPublishShareMenuPopoverStrategy> strategy)
{
    auto controller = make<VoruzaPublishShareMenuPopoverBaseViewController>();
    controller->strategy_ = std::move(strategy);
    return controller;
}

// One row height per active entry, so the active list must be up to date before this is read. Five
// active entries give five row heights, none gives a height of zero. On a phone, showIn replaces
// the width.
ui::Size VoruzaPublishShareMenuPopoverBaseViewController::preferredContentSize() const
{
    return {cellSize().width, cellSize().height * double(strategy_->activeItems().size())};
}

void VoruzaPublishShareMenuPopoverBaseViewController::loadView()
{
    auto layout = ui::CollectionViewFlowLayout::create();
    layout->setItemSize(cellSize());
    layout->setMinimumLineSpacing(0);
    layout->setMinimumInteritemSpacing(0);
    layout->setScrollDirection(ui::CollectionViewScrollDirection::Vertical);
    // This frame is a starting size; showIn sets the final one from preferredContentSize.
    menu_ = ui::CollectionView::create({0, 0, 500, 600}, layout);
    menu_->setBackgroundColor(ui::Color{0, 0, 0, 0});
    menu_->setDelaysContentTouches(false);
    menu_->registerClass(
        [] {
            return VoruzaPublishShareMenuPopoverBaseCell::initWithFrame({0, 0, cellSize().width, cellSize().height});
        },
        VoruzaPublishShareMenuPopoverBaseCell::identifier());
    auto self = std::static_pointer_cast<VoruzaPublishShareMenuPopoverBaseViewController>(shared_from_this());
    // The controller owns the list, so the list gets weak pointers back. Strong ones would form a
    // cycle and neither would be released.
    menu_->setDataSource(std::weak_ptr<ui::CollectionViewDataSource>(self));
    menu_->setDelegate(std::weak_ptr<ui::CollectionViewDelegate>(self));
    setView(menu_);
    strategy_->updateActiveItems();
}

// Refreshes the active list even before the view is loaded; then there is no list view to redraw
// yet.
void VoruzaPublishShareMenuPopoverBaseViewController::reloadStrategy()
{
    strategy_->updateActiveItems();
    if (menu_)
        menu_->reloadData();
}

// The popover is held weakly and may be gone already. The menu is told in either case, so that it
// drops its own pointer and the host hears of the dismissal.
void VoruzaPublishShareMenuPopoverBaseViewController::dismiss()
{
    if (auto shown = popover())
        shown->dismissPopoverAnimated(true);
    VoruzaPublishShareMenu::sharedInstance()->dismissedPopover();
}

void VoruzaPublishShareMenuPopoverBaseViewController::setPopover(std::weak_ptr<VoruzaCommonPopoverController> popover)
{
    popover_ = popover;
    strategy_->setPresentingPopover(std::move(popover));
}

long VoruzaPublishShareMenuPopoverBaseViewController::collectionViewNumberOfItemsInSection(ui::CollectionView&, long)
{
    return long(strategy_->activeItems().size());
}

std::shared_ptr<ui::CollectionViewCell>
VoruzaPublishShareMenuPopoverBaseViewController::collectionViewCellForItemAtIndexPath(ui::CollectionView& view,
                                                                                      const ns::IndexPath& path)
{
    auto cell = std::static_pointer_cast<VoruzaPublishShareMenuPopoverBaseCell>(
        view.dequeueReusableCellWithReuseIdentifier(VoruzaPublishShareMenuPopoverBaseCell::identifier(), path));
    const auto& items = strategy_->activeItems();
    const auto row = std::size_t(path.item);
    if (row < items.size())
        cell->setStrategyItem(items[row]);
    // The last row has no divider: with five entries, row 4 gives 4 + 1 == 5 and hides it, while
    // row 3 keeps its own.
    cell->setDividerHidden(row + 1 == items.size());
    return cell;
}

std::optional<ui::Size> VoruzaPublishShareMenuPopoverBaseViewController::collectionViewLayoutSizeForItemAtIndexPath(
    ui::CollectionView& view, ui::CollectionViewLayout&, const ns::IndexPath&)
{
    // Rows are as wide as the list, so they fill the whole screen width on a phone. The height
    // must stay the one used by preferredContentSize, or the rows would no longer fit the popover
    // exactly.
    return ui::Size{view.bounds().width(), cellSize().height};
}

void VoruzaPublishShareMenuPopoverBaseViewController::collectionViewDidSelectItemAtIndexPath(ui::CollectionView& view,
                                                                                             const ns::IndexPath& path)
{
    // A row stays choosable: a selected row would not report the next click on it.
    view.deselectItemAtIndexPath(path, false);
    const auto& items = strategy_->activeItems();
    const auto row = std::size_t(path.item);
    // Drops a click on a row that the active list no longer has.
    if (row >= items.size())
        return;
    // Dismissing lets go of the popover that holds this list.
    auto keep = shared_from_this();
    // Copies the pointer before dismissing. The host is told of the dismissal and may show the
    // menu again, which rebuilds the active list, so reading items[row] afterwards could give
    // another entry.
    const auto item = items[row];
    if (item->shouldDismiss == VoruzaPublishShareMenuPopoverBaseStrategyItem::Dismiss::Yes)
        dismiss();
    if (item->action)
        item->action->runAction();
}

// Menu.

std::shared_ptr<VoruzaPublishShareMenu> VoruzaPublishShareMenu::sharedInstance()
{
    // The holder stays empty until the constructor has returned. Code that runs during
    // construction must therefore not call sharedInstance(), or it would start building another
    // menu.
    if (!heldMenu())
        heldMenu() = std::make_shared<VoruzaPublishShareMenu>();
    return heldMenu();
}

// Lets a caller ask without creating the menu, which sharedInstance() would do.
bool VoruzaPublishShareMenu::exists()
{
    return bool(heldMenu());
}

// Members are initialised in the order the class declares them, so strategy_ must be declared
// before viewController_, which is built from it. Creating the menu also installs the alert
// presenter for sharing errors, a setting that reaches beyond this object.
VoruzaPublishShareMenu::VoruzaPublishShareMenu()
    : accentColor_(VoruzaPublishUIColorWithHex(0xFF321D, 1)),
      strategy_(VoruzaPublishShareMenuPopoverStrategy::create()),
      viewController_(VoruzaPublishShareMenuPopoverBaseViewController::initWithStrategy(strategy_))
{
    VoruzaPublishShareMenuErrorPresenter::setInstance(VoruzaPublishShareMenuErrorPresenter::alertPresenter());
}

void VoruzaPublishShareMenu::setAccentColor(const ui::Color& color)
{
    // Goes through the observing setter so that existing rows recolour at once; a plain assignment
    // to accentColor_ would change the value without telling them.
    setObservedValue("accentColor", accentColor_, color);
}

bool VoruzaPublishShareMenu::isShown() const
{
    // A popover can be held without being on screen, so both are checked.
    return popover_ && popover_->isPopoverVisible();
}

// Presents the menu from fromRect in the controller's view. A null controller is ignored and
// leaves a menu already up untouched.
void VoruzaPublishShareMenu::showIn(const std::shared_ptr<ui::ViewController>& controller, ui::Rect fromRect,
                                    unsigned long permittedArrowDirections)
{
    if (!controller)
        return;
    // One menu on screen: a menu still up goes first, and its host hears so.
    if (popover_) {
        // The same view controller is used for every showing, so the old popover has to let go of
        // it before a new one takes it.
        popover_->dismissPopoverAnimated(false);
        dismissedPopover();
    }
    // Kept after the menu closes too, as showAlertIfNotOnline presents its alert from this
    // controller.
    presenting_ = controller;
    strategy_->moreAction()->setPresentingViewController(controller);
    strategy_->wipAction()->setPresentingViewController(controller);
    // Passed on at each showing, so the action gets the delegate set at that time.
    strategy_->wipAction()->setUrlDelegate(delegate_);

    popover_ = VoruzaCommonPopoverController::initWithContentViewController(viewController_);
    viewController_->setPopover(popover_);
    popover_->setBackgroundColor(ui::Color{1, 1, 1, 1});
    popover_->setDelegate(std::static_pointer_cast<VoruzaCommonPopoverControllerDelegate>(
        std::static_pointer_cast<VoruzaPublishShareMenu>(shared_from_this())));
    if (backgroundClass_.make)
        popover_->setPopoverBackgroundViewClass(backgroundClass_);

    // Without a host both choices are false, which gives the feedback wording and the plain copy
    // text.
    auto host = delegate();
    const bool revision = host && host->useRevisionTextInMenu();
    const bool saveToPSD = host && host->useSaveToPSD();
    (void)viewController_->view(); // the list exists before it is reloaded
    // Must come before the two text calls, which pick their entries from the active list that this
    // rebuilds.
    viewController_->reloadStrategy();
    strategy_->showRevisionMenuText(revision);
    strategy_->showSaveToPSDText(saveToPSD);
    // The reload inside reloadStrategy came before the texts were changed, so the rows are loaded
    // once more to show them.
    viewController_->menu()->reloadData();
    if (host)
        host->willPresentInView(*controller->view(), fromRect);

    // Measured after the active list is settled, since the height depends on the number of
    // entries.
    ui::Size size = viewController_->preferredContentSize();
    const bool pad = reportsPadIdiom();
    if (pad) {
        popover_->setPopoverContentSize(size, false);
    } else {
        // A phone uses the full screen width and keeps the height from the rows. The caller's
        // arrow directions count on a pad but are replaced here, as the popover is pinned to the
        // bottom of the screen below.
        size.width = ui::Screen::mainScreen()->bounds().width();
        popover_->setPopoverContentSize(size, false);
        permittedArrowDirections = ui::PopoverArrowDirectionUnknown; // every bit: no settled direction
    }
    viewController_->view()->setFrame({0, 0, size.width, size.height});
    popover_->presentPopoverFromRect(fromRect, controller->view(), permittedArrowDirections, true);
    if (!pad)
        popover_->pinPopoverToPhoneScreenBottomAnimated(true);
}

void VoruzaPublishShareMenu::dismiss()
{
    viewController_->dismiss();
}

// Shared end of each dismissal, whether it began in the list, in showIn or in the popover itself.
void VoruzaPublishShareMenu::dismissedPopover()
{
    // The host may show the menu again from its answer.
    auto gone = std::move(popover_);
    popover_.reset();
    if (auto host = delegate())
        host->shareMenuDismissed();
}

void VoruzaPublishShareMenu::popoverControllerDidDismissPopover(VoruzaCommonPopoverController&)
{
    dismissedPopover();
}

// With a host, the callback is handed over and sharing goes on when the host calls it, now or
// later. Without one, sharing continues at once with true.
void VoruzaPublishShareMenu::shareDestinationChosen(const std::string& destination,
                                                    std::function<void(bool)> continueSharing)
{
    if (auto host = delegate())
        host->shareDestinationChosen(destination, std::move(continueSharing));
    else
        continueSharing(true);
}

// Without a host the result is empty, which a caller must tell apart from items the host supplied.
std::optional<VoruzaPublishShareItems> VoruzaPublishShareMenu::shareItemsForDestination(const std::string& destination)
{
    auto host = delegate();
    return host ? host->shareItemsForDestination(destination) : std::nullopt;
}

void VoruzaPublishShareMenu::shareStarted(const std::string& destination)
{
    if (auto host = delegate())
        host->shareStarted(destination);
}

// Hands back the view controller the host returns, or null when there is no host, so callers must
// check it.
std::shared_ptr<ui::ViewController>
VoruzaPublishShareMenu::shareCompleted(bool completed, const VoruzaPublishShareItems& items,
                                       const ns::DictionaryPtr& returnedData,
                                       const std::optional<std::string>& destination, const ns::ErrorPtr& error)
{
    auto host = delegate();
    return host ? host->shareCompleted(completed, items, returnedData, destination, error) : nullptr;
}

std::vector<std::shared_ptr<ui::Activity>> VoruzaPublishShareMenu::activityTypesForMore()
{
    auto host = delegate();
    return host ? host->activityTypesForMore() : std::vector<std::shared_ptr<ui::Activity>>();
}

std::vector<std::string> VoruzaPublishShareMenu::excludedActivityTypesForMore()
{
    auto host = delegate();
    return host ? host->excludedActivityTypesForMore() : std::vector<std::string>();
}

// Returns true when online, meaning the caller may go on. Offline it returns false and shows the
// alert from the controller of the latest showing; if the menu has never been shown there is no
// such controller, and the caller gets false without an alert.
bool VoruzaPublishShareMenu::showAlertIfNotOnline(const std::string& title, const std::string& message)
{
    if (VoruzaNetworkReachability::sharedNetworkReachability()->isOnline())
        return true;
    if (presenting_)
        presenting_->presentViewController(
            GXAlertUtilities::okButtonAlertControllerWithTitle(title, message, ui::AlertControllerStyle::Alert), true);
    return false;
}
