/*
 * Shows the image-source menu as a title bar above a list of rows, and runs the action of the row
 * that is tapped. Setup creates the strategy first, because the number and text of its active rows
 * decide the size of the views built after it. The collection view then asks the controller for
 * cells and sizes, both read from the same active list. A tap checks the row again, closes the
 * popover unless the row opens a submenu, and starts the action.
 */
#include "imagepanel/sources/MYRImageSourceMenuViewController.h"

#include "imagepanel/sources/MYRImageAction.h"
#include "imagepanel/sources/MYRImageSourceMenuStrategy.h"
#include "imagepanel/MYRResources.h"
#include "imagepanel/MYRUIButtonHelpers.h"
#include "imagepanel/MYRUIViewHelpers.h"
#include "imagepanel/MYRViewConstants.h"
#include "kit/utils/TWKUIUtilities.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/kernel/Screen.h"
#include "ui/assets/VoruzaCommonPopoverController.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kBarHeight = 44;
// The icon box spans 15 to 39 (margin 15 plus width 24), which leaves 12 before the label at 51.
constexpr double kLabelX = 51;
constexpr double kMargin = 15;
constexpr double kIconBoxWidth = 24;
constexpr double kLeastPadWidth = 200;

// A row without an action counts as enabled. The action is asked on every call, so the answer may
// change between drawing a row and tapping it.
bool isEnabled(const MYRImageSourceMenuStrategyItem& item)
{
    return !item.action() || item.action()->shouldEnableAction();
}

// "name.png" becomes "name_disabled.png".
std::string disabledImageName(const std::string& name)
{
    // Cuts at the first dot: "a.b.png" gives "a_disabled.png". A name without a dot is kept whole
    // before the suffix is added.
    return name.substr(0, name.find('.')) + "_disabled.png";
}

} // namespace

// The row.

std::shared_ptr<MYRImageSourceMenuCell> MYRImageSourceMenuCell::initWithFrame(const ui::Rect& frame)
{
    auto cell = make<MYRImageSourceMenuCell>();
    cell->setUpCell();
    cell->setFrame(frame);
    // Both sizes are taken once from this frame, and setStrategyItem lays out with them. A later
    // change of frame does not update them, so cells must be created at the size the layout gives
    // them.
    cell->cellSize_ = frame.size;
    cell->imageSpaceSize_ = {kIconBoxWidth, frame.height()};

    cell->imageView_ = ui::ImageView::create();
    cell->imageView_->setContentMode(ui::ViewContentMode::ScaleAspectFit);
    cell->imageView_->setAutoresizingMask(ui::ViewAutoresizingNone);
    cell->imageView_->setBackgroundColor(ui::Color{0, 0, 0, 0});
    cell->contentView()->addSubview(cell->imageView_);

    cell->menuLabel_ = ui::Label::create();
    cell->menuLabel_->setFont(labelFont());
    cell->menuLabel_->setTextColor(twk::UIColorWithHex(0x3F4C56, 1));
    cell->menuLabel_->setTextAlignment(cg::TextAlignment::Left);
    cell->menuLabel_->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight);
    cell->menuLabel_->setBackgroundColor(ui::Color{0, 0, 0, 0});
    cell->contentView()->addSubview(cell->menuLabel_);

    // The divider lies inside the row along its bottom edge; being added last, it is drawn over
    // the label.
    const double d = MYRViewConstants::dividerSize();
    cell->divider_ =
        MYRUIViewHelpers::createDivider({0, frame.height() - d, frame.width(), d}, twk::UIColorWithHex(0xE1E6EA, 1));
    cell->contentView()->addSubview(cell->divider_);
    return cell;
}

cg::Font MYRImageSourceMenuCell::labelFont()
{
    return MYRViewConstants::uiLightFontWithSize(17);
}

ui::Rect MYRImageSourceMenuCell::labelFrame(const std::string& text, ui::Size maxSize)
{
    const cg::Font font = labelFont();
    const double lineHeight = cg::lineHeight(font);
    // The text gets its natural width, up to what the row leaves after the label's start and the
    // right margin. In a row 320 wide that is at most 320 - 51 - 15 = 254.
    const double width = std::min(maxSize.width - kLabelX - kMargin, twk::sizeForString(text, font).width);
    return {kLabelX, std::floor((maxSize.height - lineHeight) / 2), width, lineHeight};
}

ui::Size MYRImageSourceMenuCell::cellSize(const MYRImageSourceMenuStrategyItem* item, ui::Size maxSize)
{
    if (!item)
        return maxSize;
    // The inverse of labelFrame: text 180 wide needs 51 + 180 + 15 = 246, and a row of 246 gives
    // the label its 180 back. Longer text is capped, so the result does not grow past the given
    // width.
    return {labelFrame(item->text().value_or(""), maxSize).maxX() + kMargin, maxSize.height};
}

void MYRImageSourceMenuCell::setStrategyItem(std::shared_ptr<MYRImageSourceMenuStrategyItem> item)
{
    // A null item leaves the text and picture of the previous one in place.
    strategyItem_ = std::move(item);
    if (!strategyItem_)
        return;
    const std::string text = strategyItem_->text().value_or("");
    menuLabel_->setText(text);
    menuLabel_->setFrame(labelFrame(text, cellSize_));
    // Cells are reused, so the dimming of an earlier disabled row has to be undone first.
    menuLabel_->setAlpha(1);

    const std::string name = strategyItem_->imageName().value_or("");
    cg::Image image = MYRResources::templateImageNamed(name);
    // A disabled row swaps its template icon for the separate disabled picture and fades its
    // label.
    if (!isEnabled(*strategyItem_)) {
        menuLabel_->setAlpha(0.4);
        image = MYRResources::imageNamed(disabledImageName(name));
    }
    imageView_->setImage(image);
    // A missing picture gives an empty frame, and the label stays where it is.
    const ui::Size size = image ? image.size() : ui::Size{0, 0};
    // Centres the icon in its box. A 20 by 20 icon in a row 44 high lands at x = 15 + 2 = 17 and y
    // = 12; one wider than 24 sticks out equally on both sides, give or take the rounding.
    imageView_->setFrame({kMargin + std::floor((imageSpaceSize_.width - size.width) / 2),
                          std::floor((cellSize_.height - size.height) / 2), size.width, size.height});
}

bool MYRImageSourceMenuCell::dividerHidden() const
{
    return divider_->isHidden();
}

void MYRImageSourceMenuCell::setDividerHidden(bool hidden)
{
    divider_->setHidden(hidden);
}

void MYRImageSourceMenuCell::setHighlighted(bool highlighted)
{
    ui::CollectionViewCell::setHighlighted(highlighted);
    setBackgroundColor(highlighted ? twk::UIColorWithHexGray(217, 1) : ui::Color{0, 0, 0, 0});
}

// Clears the highlight and shows the divider again. Text, picture and dimming stay until
// setStrategyItem replaces them.
void MYRImageSourceMenuCell::prepareForReuse()
{
    ui::CollectionViewCell::prepareForReuse();
    divider_->setHidden(false);
    setBackgroundColor(ui::Color{0, 0, 0, 0});
}

// The menu.

std::shared_ptr<MYRImageSourceMenuViewController> MYRImageSourceMenuViewController::initWithViewControllerDelegate(
    const std::shared_ptr<MYRImageSourceMenuViewControllerDelegate>& delegate,
    const std::shared_ptr<MYRImageSourceDelegate>& imageSourceDelegate, BackButton backButton)
{
    // Setup is a second step because it calls shared_from_this, which needs a shared pointer to
    // own the controller already; a constructor could not do this.
    auto menu = make<MYRImageSourceMenuViewController>();
    menu->setUp(delegate, imageSourceDelegate, backButton);
    return menu;
}

void MYRImageSourceMenuViewController::setUp(const std::shared_ptr<MYRImageSourceMenuViewControllerDelegate>& delegate,
                                             const std::shared_ptr<MYRImageSourceDelegate>& imageSourceDelegate,
                                             BackButton backButton)
{
    // The order matters: the container is sized from the strategy's active rows, and the bar and
    // the list are added to the container.
    delegate_ = delegate;
    createStrategy(delegate, imageSourceDelegate);
    createContainerView();
    createNavigationBar(backButton);
    createMenu();
}

void MYRImageSourceMenuViewController::createStrategy(
    const std::shared_ptr<MYRImageSourceMenuViewControllerDelegate>& delegate,
    const std::shared_ptr<MYRImageSourceDelegate>& imageSourceDelegate)
{
    menuStrategy_ = MYRImageMenuStrategy::create();
    menuStrategy_->setViewControllerDelegate(delegate);
    menuStrategy_->setImageSourceDelegate(imageSourceDelegate);
    // Comes after both delegates are set, so that an action can consult them when asked whether to
    // show.
    menuStrategy_->updateActiveItems();
    // The receiver keeps the strategy and its actions while a picker runs after the menu has gone.
    if (imageSourceDelegate)
        imageSourceDelegate->setImageMenuStrategy(menuStrategy_);
}

ui::Size MYRImageSourceMenuViewController::preferredMenuSize()
{
    // A width other than zero marks the size as already worked out. It is then kept, so a later
    // updateActiveItems would change the rows but not the measured size.
    if (menuSize_.width != 0)
        return menuSize_;
    const ui::Size maxSize = MYRImageMenuStrategy::maxCellSize();
    const auto& items = menuStrategy_->activeItems();
    double width = 0;
    if (twk::UIDeviceCurrentDeviceIsPhone()) {
        width = ui::Screen::mainScreen()->bounds().width();
    } else {
        width = kLeastPadWidth;
        // The widest row decides, with 200 as the least. Rows needing 180 and 246 make the menu
        // 246 wide.
        for (const auto& item : items)
            width = std::max(width, MYRImageSourceMenuCell::cellSize(item.get(), maxSize).width);
    }
    // Five active rows of 44 make a height of 220; createContainerView adds 44 for the bar, giving
    // 264. With no active row the height is 0 and just the bar is left.
    menuSize_ = {width, maxSize.height * double(items.size())};
    return menuSize_;
}

void MYRImageSourceMenuViewController::createContainerView()
{
    const ui::Size menu = preferredMenuSize();
    setPreferredContentSize({menu.width, menu.height + kBarHeight});
    containerView_ = ui::View::create({0, 0, menu.width, menu.height + kBarHeight});
    containerView_->setBackgroundColor(ui::Color{0, 0, 0, 0});
}

void MYRImageSourceMenuViewController::createNavigationBar(BackButton backButton)
{
    const double width = preferredContentSize().width;
    navigationBar_ = ui::View::create({0, 0, width, kBarHeight});
    navigationBar_->setBackgroundColor(twk::UIColorWithHexGray(241, 1));
    // The title spans the whole bar, so it stays centred with or without the back button.
    titleLabel_ = ui::Label::create({0, 0, width, kBarHeight});
    titleLabel_->setFont(MYRViewConstants::uiLightFontWithSize(20));
    titleLabel_->setTextColor(twk::UIColorWithHex(0x38464C, 1));
    titleLabel_->setTextAlignment(cg::TextAlignment::Center);
    titleLabel_->setText(myr::LocalizeZString("$$$/MYRLayersPanelView/ImageSourcePanelTitle=Images"));
    navigationBar_->addSubview(titleLabel_);
    if (backButton == BackButton::Shown) {
        const cg::Image chevron = MYRResources::templateImageNamed("btn_chevron_left_grey.png");
        // Without the picture the side is 0, which leaves the button's frame without width.
        const double side = chevron ? chevron.size().height : 0;
        // The controller holds the button and the button's handler would hold the controller, so
        // the block takes a weak pointer to avoid a cycle.
        std::weak_ptr<MYRImageSourceMenuViewController> weak =
            std::static_pointer_cast<MYRImageSourceMenuViewController>(shared_from_this());
        backButton_ = MYRUIButtonHelpers::createButtonWithFrame(
            {25, 0, side, kBarHeight}, {70, side}, std::string("btn_chevron_left_grey.png"), std::nullopt,
            ns::Selector(this, "backButtonHandler:",
                         [weak] {
                             if (auto self = weak.lock())
                                 self->backButtonHandler();
                         }),
            navigationBar_, MYRButtonImages::Tinted, MYRResources::getMYRBundleName());
    }
    // The line takes the lowest unit of the bar, at y = 43.
    navigationBar_->addSubview(
        MYRUIViewHelpers::createDivider({0, kBarHeight - 1, width, 1}, twk::UIColorWithHex(0xE1E6EA, 1)));
    containerView_->addSubview(navigationBar_);
}

void MYRImageSourceMenuViewController::createMenu()
{
    const ui::Size size = preferredMenuSize();
    auto layout = ui::CollectionViewFlowLayout::create();
    // With no spacing between rows, their heights add up to exactly the list height that
    // preferredMenuSize worked out.
    layout->setMinimumLineSpacing(0);
    layout->setMinimumInteritemSpacing(0);
    layout->setScrollDirection(ui::CollectionViewScrollDirection::Vertical);
    menu_ = ui::CollectionView::create({0, kBarHeight, size.width, size.height}, layout);
    menu_->setBackgroundColor(ui::Color{0, 0, 0, 0});
    menu_->setDelaysContentTouches(false);
    auto self = std::static_pointer_cast<MYRImageSourceMenuViewController>(shared_from_this());
    menu_->setDataSource(std::weak_ptr<ui::CollectionViewDataSource>(self));
    menu_->setDelegate(std::weak_ptr<ui::CollectionViewDelegate>(self));
    // The same size that the layout method returns, so the sizes a cell stores at creation hold.
    // The block copies the frame because it runs after this method has returned.
    const ui::Rect cellFrame{0, 0, size.width, MYRImageMenuStrategy::maxCellSize().height};
    menu_->registerClass([cellFrame] { return MYRImageSourceMenuCell::initWithFrame(cellFrame); },
                         MYRImageSourceMenuCell::identifier());
    containerView_->addSubview(menu_);
}

void MYRImageSourceMenuViewController::loadView()
{
    // The views were all built in setUp; loading only installs them.
    setView(containerView_);
}

void MYRImageSourceMenuViewController::setPresentingPopover(std::weak_ptr<VoruzaCommonPopoverController> popover)
{
    // Kept here for closing the popover on a tap, and passed on for the camera roll action, whose
    // picker appears in it. The strategy must exist by now.
    presentingPopover_ = popover;
    menuStrategy_->setPresentingPopover(std::move(popover));
}

ui::Color MYRImageSourceMenuViewController::accentColor() const
{
    return menu_->tintColor();
}

void MYRImageSourceMenuViewController::setAccentColor(const ui::Color& color)
{
    // Enabled icons and the chevron are tinted pictures, so both the list and the bar need the
    // colour. accentColor reads it back from the list.
    menu_->setTintColor(color);
    navigationBar_->setTintColor(color);
}

void MYRImageSourceMenuViewController::backButtonHandler()
{
    if (auto host = viewControllerDelegate())
        host->viewControllerGoBack(*this);
}

long MYRImageSourceMenuViewController::collectionViewNumberOfItemsInSection(ui::CollectionView&, long)
{
    return long(menuStrategy_->activeItems().size());
}

std::shared_ptr<ui::CollectionViewCell>
MYRImageSourceMenuViewController::collectionViewCellForItemAtIndexPath(ui::CollectionView& view,
                                                                       const ns::IndexPath& path)
{
    auto cell = std::static_pointer_cast<MYRImageSourceMenuCell>(
        view.dequeueReusableCellWithReuseIdentifier(MYRImageSourceMenuCell::identifier(), path));
    const auto& items = menuStrategy_->activeItems();
    const auto row = std::size_t(path.item);
    // An index past the active rows leaves the cell with whatever it showed before.
    if (row < items.size())
        cell->setStrategyItem(items[row]);
    // Hides the line under the last row: with five rows, that is row 4. It is set for every cell,
    // so a reused last row gets its line back elsewhere.
    cell->setDividerHidden(row + 1 == items.size());
    return cell;
}

std::optional<ui::Size> MYRImageSourceMenuViewController::collectionViewLayoutSizeForItemAtIndexPath(
    ui::CollectionView&, ui::CollectionViewLayout&, const ns::IndexPath&)
{
    return ui::Size{preferredMenuSize().width, MYRImageMenuStrategy::maxCellSize().height};
}

void MYRImageSourceMenuViewController::collectionViewDidSelectItemAtIndexPath(ui::CollectionView&,
                                                                              const ns::IndexPath& path)
{
    const auto& items = menuStrategy_->activeItems();
    const auto row = std::size_t(path.item);
    if (row >= items.size())
        return;
    // The action may end the pick and let go of this menu.
    auto keep = std::static_pointer_cast<MYRImageSourceMenuViewController>(shared_from_this());
    // A copy of the shared pointer, not a reference into the list, so the item outlives a list
    // that goes away while the action runs.
    const auto item = items[row];
    if (!isEnabled(*item))
        return;
    // The popover is told to close before the action starts. A submenu row leaves it open, because
    // its picker takes the menu's place there.
    if (!item->opensSubmenu())
        if (auto popover = presentingPopover())
            popover->dismissPopoverAnimated(true);
    if (item->action())
        item->action()->runAction();
}
