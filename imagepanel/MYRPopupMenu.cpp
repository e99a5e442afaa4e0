/*
 * Shows a list of entries in a popover. The menu measures its entries at creation, fixes its size
 * from them, and then acts as data source and layout delegate of the collection view, filling
 * cells as they are asked for. A tap runs the entry's block through selectEntry, and each way of
 * closing ends in finished, which drops the popover and runs the dismissed block. The menu owns
 * its view controller and popover but gives them only weak pointers back, so the caller must hold
 * the menu while it shows.
 */
#include "imagepanel/MYRPopupMenu.h"

#include "imagepanel/MYRViewConstants.h"
#include "kit/utils/TWKUIUtilities.h"
#include "platform/ca/Layer.h"
#include "platform/graphics/Path.h"
#include "platform/ui/controls/BezierPath.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/kernel/Screen.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

// The list.

std::shared_ptr<MYRPopupMenuViewController>
MYRPopupMenuViewController::initWithFrame(const ui::Rect& frame,
                                          const std::shared_ptr<MYRPopupMenuViewDelegate>& delegate, ui::Size padding)
{
    auto controller = make<MYRPopupMenuViewController>();
    controller->frame_ = frame;
    controller->delegate_ = delegate;
    controller->padding_ = padding;
    return controller;
}

void MYRPopupMenuViewController::loadView()
{
    auto layout = ui::CollectionViewFlowLayout::create();
    // The padding's height goes above and below the rows and its width to the sides: {20, 5} gives
    // 5 at top and bottom, 20 left and right.
    layout->setSectionInset({padding_.height, padding_.width, padding_.height, padding_.width});
    // The menu's height is the plain sum of its rows and padding, so spacing between lines would
    // make the content taller than the menu.
    layout->setMinimumLineSpacing(0);
    collectionView_ = ui::CollectionView::create(frame_, layout);
    auto delegate = delegate_.lock();
    collectionView_->setDataSource(std::weak_ptr<ui::CollectionViewDataSource>(delegate));
    collectionView_->setDelegate(std::weak_ptr<ui::CollectionViewDelegate>(delegate));
    collectionView_->setBackgroundColor(ui::Color{0, 0, 0, 0});
    collectionView_->setShowsVerticalScrollIndicator(false);
    collectionView_->setAccessibilityLabel("menuCollectionView");
    collectionView_->setClipsToBounds(true);
    // Touches reach the cells at once, so a row dims as soon as it is pressed.
    collectionView_->setDelaysContentTouches(false);
    collectionView_->registerClass([] { return MYRPopupMenuCell::initWithFrame({}); }, MYRPopupMenuCell::identifier());
    setView(collectionView_);
}

void MYRPopupMenuViewController::viewWillAppear(bool animated)
{
    ui::ViewController::viewWillAppear(animated);
    // The menu keeps this controller from one showing to the next, so the rows are read again each
    // time.
    collectionView_->reloadData();
}

// An entry.

std::shared_ptr<MYRPopupMenuCell> MYRPopupMenuCell::initWithFrame(const ui::Rect& frame)
{
    auto cell = make<MYRPopupMenuCell>();
    cell->setUpCell();
    cell->setFrame(frame);
    cell->subframe_ = {0, 0, frame.width(), frame.height()};
    cell->label_ = ui::Label::create(cell->subframe_);
    cell->labelColor_ = ui::Color{0.5, 0.5, 0.5, 1};
    cell->label_->setTextColor(cell->labelColor_);
    cell->imageView_ = ui::ImageView::create();
    cell->contentView()->addSubview(cell->imageView_);
    cell->contentView()->addSubview(cell->label_);
    cell->resetFrames();
    return cell;
}

// Take a cell size of 60 by 40 and an icon padding of 20. A plain title measuring 80 by 20 with a
// 24 by 24 icon gives 80 + 24 + 20 = 124 wide and 40 high. The cell's width is no minimum: it only
// sets where attributed text wraps, with the height left open.
ui::Size MYRPopupMenuCell::cellSizeForTitle(const Title& title, const cg::Font& titleFont, ui::Size cellSize,
                                            const std::optional<cg::Image>& menuIcon, double iconPadding)
{
    ui::Size size{0, 0};
    const bool attributed = std::holds_alternative<cg::AttributedString>(title);
    if (const auto* plain = std::get_if<std::string>(&title))
        size = twk::sizeForString(*plain, titleFont);
    else if (const auto* text = std::get_if<cg::AttributedString>(&title))
        size = twk::sizeForAttributedString(*text, {cellSize.width, std::numeric_limits<double>::max()});
    double height = size.height;
    if (menuIcon && *menuIcon) {
        size.width += menuIcon->size().width + iconPadding;
        height = std::max(height, menuIcon->size().height);
    }
    // Attributed text keeps its measured height, so a short tip is not stretched to a full row; an
    // empty title still gets the row's height.
    if (!attributed)
        height = std::max(height, cellSize.height);
    return {size.width, height};
}

void MYRPopupMenuCell::setCellSize(ui::Size size)
{
    subframe_ = {0, 0, size.width, size.height};
    resetFrames();
}

void MYRPopupMenuCell::setLabelText(const std::string& text)
{
    label_->setText(text);
    label_->setTextAlignment(textAlignment());
    resetFrames();
}

void MYRPopupMenuCell::setLabelAttributedText(const cg::AttributedString& text)
{
    // Zero lifts the limit on lines, which lets the text wrap as it was measured.
    label_->setNumberOfLines(0);
    label_->setAttributedText(text);
}

void MYRPopupMenuCell::setLabelFont(const cg::Font& font)
{
    label_->setFont(font);
}

void MYRPopupMenuCell::setLabelColor(const ui::Color& color)
{
    labelColor_ = color;
    label_->setTextColor(color);
}

void MYRPopupMenuCell::setMenuIcon(std::optional<cg::Image> icon)
{
    // An optional that holds an empty image is stored as no icon, so the other methods need to
    // test only the optional.
    menuIcon_ = icon && *icon ? std::move(icon) : std::nullopt;
    imageView_->setImage(menuIcon_ ? *menuIcon_ : cg::Image());
    // The alignment and both frames depend on the icon, so they are worked out again here; title
    // and icon may be set in either order.
    label_->setTextAlignment(textAlignment());
    resetFrames();
}

void MYRPopupMenuCell::setIconPadding(double padding)
{
    iconPadding_ = padding;
    resetFrames();
}

void MYRPopupMenuCell::setHighlighted(bool highlighted)
{
    ui::CollectionViewCell::setHighlighted(highlighted);
    const double alpha = highlighted ? 0.7 : 1;
    label_->setAlpha(alpha);
    imageView_->setAlpha(alpha);
}

cg::TextAlignment MYRPopupMenuCell::textAlignment() const
{
    // A title alone is centred; beside an icon it starts at the left so that the gap stays the
    // icon padding.
    return menuIcon_ ? cg::TextAlignment::Left : cg::TextAlignment::Center;
}

ui::Rect MYRPopupMenuCell::imageFrame() const
{
    if (!menuIcon_)
        return subframe_;
    const ui::Size size = menuIcon_->size();
    // The icon is centred in height and rounded up to a whole point: in a row of 40, an icon 23
    // high starts at 17 / 2 = 8.5, so 9.
    return {0, double(std::ceil(float(subframe_.height() - size.height) / 2.0f)), size.width, size.height};
}

ui::Rect MYRPopupMenuCell::labelFrame() const
{
    if (!menuIcon_)
        return subframe_;
    // With an icon 24 wide and a padding of 20 the label starts at 44; in a row of 124 that leaves
    // 80, the title width cellSizeForTitle counted.
    const double shift = menuIcon_->size().width + iconPadding_;
    return {subframe_.minX() + shift, subframe_.minY(), subframe_.width() - shift, subframe_.height()};
}

void MYRPopupMenuCell::resetFrames()
{
    imageView_->setFrame(imageFrame());
    label_->setFrame(labelFrame());
}

// The narrow background.

std::shared_ptr<MYRPopupMenuRoundedNarrowBackground>
MYRPopupMenuRoundedNarrowBackground::initWithFrame(const ui::Rect& frame)
{
    auto view = make<MYRPopupMenuRoundedNarrowBackground>();
    view->setFrame(frame);
    view->setOpaque(false);
    view->bodyColor_ = backgroundColor();
    // viewClass reports the same two metrics to the popover, so the arrow drawn and the arrow
    // allowed for agree.
    view->parts_.arrowHeight = arrowHeight();
    view->parts_.arrowBase = arrowBase();
    view->parts_.build(*view, view->bodyColor_);
    return view;
}

ui::PopoverBackgroundViewClass MYRPopupMenuRoundedNarrowBackground::viewClass()
{
    ui::PopoverBackgroundViewClass viewClass;
    viewClass.name = "MYRPopupMenuRoundedNarrowBackground";
    viewClass.make = [] { return initWithFrame({}); };
    viewClass.arrowBase = arrowBase();
    viewClass.arrowHeight = arrowHeight();
    viewClass.contentViewInsets = contentViewInsets();
    viewClass.wantsDefaultContentAppearance = false;
    return viewClass;
}

cg::Color MYRPopupMenuRoundedNarrowBackground::backgroundColor()
{
    return twk::UIColorWithHexGray(241, 1);
}

void MYRPopupMenuRoundedNarrowBackground::setBodyColor(const std::optional<cg::Color>& color)
{
    // No colour leaves the present one in place.
    if (!color)
        return;
    bodyColor_ = *color;
    parts_.setColour(bodyColor_);
}

cg::Color MYRPopupMenuRoundedNarrowBackground::strokeColor() const
{
    return twk::UIColorDarkerColor(bodyColor_, 0.25);
}

void MYRPopupMenuRoundedNarrowBackground::layoutSubviews()
{
    ui::PopoverBackgroundView::layoutSubviews();
    // The arrow's side and offset are read at every layout pass, so the parts follow when the
    // popover changes them.
    parts_.layOut(*this, static_cast<unsigned long>(arrowDirection()), arrowOffset());
}

// The menu.

std::shared_ptr<MYRPopupMenu> MYRPopupMenu::createWithDescriptors(std::vector<Descriptor> descriptors,
                                                                  const ui::Color& accentColor, ui::Size menuPadding,
                                                                  MenuStyle menuStyle)
{
    // The menu must already be owned by a shared_ptr, because createMenuViewController calls
    // shared_from_this. The font has to be set before measuring, and the size before the
    // controller is made.
    auto menu = std::make_shared<MYRPopupMenu>();
    menu->descriptors_ = std::move(descriptors);
    menu->accentColor_ = accentColor;
    menu->titleFont_ = MYRViewConstants::uiLightFontWithSize(17);
    menu->padding_ = menuPadding;
    menu->style_ = menuStyle;
    // The widest entry sets the width and the heights add up. Entries of 80 by 40 and 100 by 40
    // with padding {20, 5} give 100 + 40 = 140 by 80 + 10 = 90. Rounding up keeps fractions of a
    // point from cutting the text.
    double width = 0, height = 0;
    for (const auto& descriptor : menu->descriptors_) {
        const ui::Size size = menu->sizeForMenuItem(descriptor);
        width = std::max(width, size.width);
        height += size.height;
    }
    menu->menuSize_ = {double(std::ceil(float(width + 2 * menuPadding.width))),
                       double(std::ceil(float(height + 2 * menuPadding.height)))};
    // In all other cases the optional stays empty and presentMenu leaves the popover's background
    // class alone.
    if (menuStyle == MenuStyle::Narrow && twk::UIDeviceCurrentDeviceIsPhone())
        menu->backgroundViewClass_ = MYRPopupMenuRoundedNarrowBackground::viewClass();
    menu->createMenuViewController();
    return menu;
}

void MYRPopupMenu::createMenuViewController()
{
    menuViewController_ = MYRPopupMenuViewController::initWithFrame({0, 0, menuSize_.width, menuSize_.height},
                                                                    shared_from_this(), padding_);
}

ui::Size MYRPopupMenu::sizeForMenuItem(const Descriptor& descriptor) const
{
    ui::Size cellSize = menuCellSize_;
    if (descriptor.width)
        cellSize.width = *descriptor.width;
    return MYRPopupMenuCell::cellSizeForTitle(descriptor.title, titleFont_, cellSize, descriptor.icon, iconPadding_);
}

void MYRPopupMenu::presentMenu(const ui::Rect& rect, const std::shared_ptr<ui::View>& inView,
                               unsigned long permittedArrowDirections, bool animated, Dismissed dismissed)
{
    // Each showing gets a new popover around the same view controller.
    auto popover = VoruzaCommonPopoverController::initWithContentViewController(menuViewController_);
    popover->setDelegate(weak_from_this());
    if (backgroundViewClass_)
        popover->setPopoverBackgroundViewClass(*backgroundViewClass_);
    popover->setPopoverContentSize(menuSize_, false);
    popover->setBackgroundColor(accentColor_);
    popover->setPopoverLayoutMargins({5, 5, 5, 5});
    // The popover and the block are stored before presenting, so a dismissal finds them however
    // early it comes.
    menuPopover_ = popover;
    dismissed_ = std::move(dismissed);
    popover->presentPopoverFromRect(rect, inView, permittedArrowDirections, animated);
}

void MYRPopupMenu::selectEntry(std::size_t index)
{
    // A negative item converted to size_t becomes a huge index and is turned away here too.
    if (index >= descriptors_.size())
        return;
    // The entry's block may release the last outside pointer to the menu, which is still needed
    // for the dismissal below. If the block closes the menu itself, that dismissal finds nothing
    // left to do.
    auto keep = shared_from_this();
    if (auto action = descriptors_[index].selector)
        action(*this);
    dismissMenuAnimated(false);
}

void MYRPopupMenu::dismissMenuAnimated(bool animated)
{
    // The local copy keeps the popover alive during the call, even if finished runs inside it and
    // clears the member.
    if (auto popover = menuPopover_)
        popover->dismissPopoverAnimated(animated);
    // Called whether or not the popover reports the dismissal itself; a second call finds no block
    // to run.
    finished();
}

void MYRPopupMenu::popoverControllerDidDismissPopover(VoruzaCommonPopoverController&)
{
    finished();
}

void MYRPopupMenu::finished()
{
    auto keep = shared_from_this();
    // Taken out before it runs, so it runs once per showing.
    auto dismissed = std::move(dismissed_);
    // A moved-from std::function has an unspecified value, so it is cleared explicitly.
    dismissed_ = nullptr;
    // Dropped before the block runs, so menuShowing is already false there and the block may
    // present the menu again.
    menuPopover_.reset();
    if (dismissed)
        dismissed(*this);
}

long MYRPopupMenu::collectionViewNumberOfItemsInSection(ui::CollectionView&, long)
{
    return long(descriptors_.size());
}

std::shared_ptr<ui::CollectionViewCell> MYRPopupMenu::collectionViewCellForItemAtIndexPath(ui::CollectionView& view,
                                                                                           const ns::IndexPath& path)
{
    // The cast holds because the list registers only MYRPopupMenuCell under this identifier.
    auto cell = std::static_pointer_cast<MYRPopupMenuCell>(
        view.dequeueReusableCellWithReuseIdentifier(MYRPopupMenuCell::identifier(), path));
    const auto row = std::size_t(path.item);
    if (row >= descriptors_.size())
        return cell;
    const Descriptor& descriptor = descriptors_[row];
    if (auto size = collectionViewLayoutSizeForItemAtIndexPath(view, *view.collectionViewLayout(), path))
        cell->setCellSize(*size);
    if (const auto* plain = std::get_if<std::string>(&descriptor.title)) {
        // Only plain titles take the menu's font and colour; attributed text brings its own.
        cell->setLabelColor(titleFontColor_);
        cell->setLabelFont(titleFont_);
        cell->setLabelText(*plain);
    } else if (const auto* text = std::get_if<cg::AttributedString>(&descriptor.title)) {
        cell->setLabelAttributedText(*text);
    }
    // Passed on even when empty, so a reused cell loses the icon of its former entry.
    cell->setMenuIcon(descriptor.icon);
    // A cell starts with a padding of 10, but the rows were measured with the menu's 20, so it has
    // to be handed over.
    cell->setIconPadding(iconPadding_);
    return cell;
}

void MYRPopupMenu::collectionViewDidSelectItemAtIndexPath(ui::CollectionView&, const ns::IndexPath& path)
{
    selectEntry(std::size_t(path.item));
}

void MYRPopupMenu::collectionViewDidHighlightItemAtIndexPath(ui::CollectionView& view, const ns::IndexPath& path)
{
    // The list has no cell for a row that is not visible, and then there is nothing to dim.
    if (auto cell = view.cellForItemAtIndexPath(path))
        cell->setHighlighted(true);
}

void MYRPopupMenu::collectionViewDidUnhighlightItemAtIndexPath(ui::CollectionView& view, const ns::IndexPath& path)
{
    if (auto cell = view.cellForItemAtIndexPath(path))
        cell->setHighlighted(false);
}

std::optional<ui::Size> MYRPopupMenu::collectionViewLayoutSizeForItemAtIndexPath(ui::CollectionView&,
                                                                                 ui::CollectionViewLayout&,
                                                                                 const ns::IndexPath& path)
{
    const auto row = std::size_t(path.item);
    if (row >= descriptors_.size())
        return std::nullopt;
    // Every row takes the full width inside the padding, such as 140 - 40 = 100, so centred titles
    // line up; the height is the entry's own.
    return ui::Size{menuSize_.width - 2 * padding_.width, sizeForMenuItem(descriptors_[row]).height};
}
