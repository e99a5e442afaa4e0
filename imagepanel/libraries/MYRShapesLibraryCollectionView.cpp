/*
 * Shows the shapes of one library pack as a grid of picture cells, followed by a full-size
 * promotion cell when the shape capture application cannot be opened. The host hands over a pack
 * together with its rendition files, and a reload then builds the cells, decoding each file as its
 * cell is requested. Picture, shape identifier and item number are tied together by index alone,
 * so the lists must keep the same order. Taps and pull-to-refresh go out through a weakly held
 * delegate, and the ruler's current shape decides which cell is highlighted.
 */
#include "imagepanel/libraries/MYRShapesLibraryCollectionView.h"

#include "device/kit/core/VoruzaDeviceHub.h"
#include "device/ruler/VoruzaDeviceStraven.h"
#include "device/ruler/VoruzaDeviceStravenPack.h"
#include "imagepanel/MYRResources.h"
#include "imagepanel/MYRUIImageHelpers.h"
#include "imagepanel/MYRViewConstants.h"
#include "kit/utils/TWKUIUtilities.h"
#include "platform/foundation/AppConfiguration.h"
#include "platform/foundation/Log.h"
#include "platform/graphics/AttributedString.h"
#include "platform/graphics/ImageIO.h"
#include "platform/ui/kernel/Application.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/lists/RefreshControl.h"

#include <algorithm>
#include <cmath>
#include <exception>

namespace {

constexpr const char kShapeCell[] = "ShapeCell";
// Used only to ask whether the application can be opened, which decides if the promotion section
// exists.
constexpr const char kShapeAppAddress[] = "voruzaformelo://";
const ui::Size kShapeCellSize{80, 80};

// The promotion's texts are measured and displayed from the same attributed string, so the
// computed frames match the font that is drawn.
cg::AttributedString centredText(const std::string& text, double size)
{
    cg::TextAttributes attributes;
    attributes.font = MYRViewConstants::uiLightFontWithSize(size);
    attributes.foregroundColor = twk::UIColorWithHex(0x333333, 1);
    cg::ParagraphStyle paragraph;
    paragraph.alignment = cg::TextAlignment::Center;
    attributes.paragraphStyle = paragraph;
    return cg::AttributedString(text, attributes);
}

// The ruler's current pack and shape, when the device kit has a ruler.
std::pair<std::optional<ns::UUID>, std::optional<ns::UUID>> rulersCurrentShape()
{
    // Without a hub or a ruler both halves are empty; either half can also be empty alone, so
    // callers check both before comparing.
    auto* hub = VoruzaDeviceHub::installed();
    auto straven = hub ? hub->straven() : nullptr;
    if (!straven)
        return {};
    return {straven->currentStravenPackID(), straven->currentShapeID()};
}

} // namespace

// The shape cell.

std::shared_ptr<MYRShapesLibraryCollectionViewCell>
MYRShapesLibraryCollectionViewCell::initWithFrame(const ui::Rect& frame)
{
    auto cell = make<MYRShapesLibraryCollectionViewCell>();
    cell->setUpCell();
    cell->setFrame(frame);
    cell->contentView()->setFrame(cell->bounds());
    const double w = frame.width(), h = frame.height();
    cell->imageView_ = ui::ImageView::create();
    // Leaves a 10-point margin on every side: an 80 x 80 cell has a 60 x 60 picture area, into
    // which the picture is fitted with its proportions kept.
    cell->imageView_->setFrame({10, 10, w - 20, h - 20});
    cell->imageView_->setContentMode(ui::ViewContentMode::ScaleAspectFit);
    cell->contentView()->addSubview(cell->imageView_);
    const ui::Color line{0.945, 0.945, 0.945, 1};
    // Lines are drawn on the right and bottom edges only. As the grid has no spacing, neighbouring
    // cells then share a single 1-point line instead of showing two side by side.
    auto vertical = ui::View::create({w - 1, 0, 1, h});
    vertical->setBackgroundColor(line);
    cell->contentView()->addSubview(vertical);
    auto horizontal = ui::View::create({0, h - 1, w, 1});
    horizontal->setBackgroundColor(line);
    cell->contentView()->addSubview(horizontal);
    return cell;
}

// An empty image is valid and clears the picture left from the cell's previous use.
void MYRShapesLibraryCollectionViewCell::setImage(cg::Image image)
{
    image_ = std::move(image);
    imageView_->setImage(image_);
}

// The promotion cell.

std::shared_ptr<MYRShapesLibraryCollectionViewUpsellCell>
MYRShapesLibraryCollectionViewUpsellCell::initWithFrame(const ui::Rect& frame)
{
    auto cell = make<MYRShapesLibraryCollectionViewUpsellCell>();
    cell->setUpCell();
    cell->setFrame(frame);
    cell->contentView()->setFrame(cell->bounds());
    // Kept because the description arrives later and is centred by this width.
    cell->layoutArea_ = frame;
    cell->createContentView(frame);
    return cell;
}

// Stacks the views from top to bottom, each placed from the one above, so the icon must have its
// frame before the heading is laid out. The description and the button get their final places in
// setShapesUpsellDescription.
void MYRShapesLibraryCollectionViewUpsellCell::createContentView(const ui::Rect& frame)
{
    const double w = frame.width();
    const cg::Image icon = MYRResources::imageNamed("shape_app_icon.png");
    // A missing icon counts as zero in size, and the layout closes up: the heading starts at 20 +
    // 0 + 25 = 45, against 105 with an icon 60 points high.
    const ui::Size iconSize = icon ? icon.size() : ui::Size{};
    iconView_ = ui::ImageView::create(icon);
    iconView_->setFrame({std::floor((w - iconSize.width) / 2), 20, iconSize.width, iconSize.height});
    contentView()->addSubview(iconView_);

    const auto heading = centredText(
        myr::LocalizeZString("$$$/MYRShapesLibraryCollectionViewUpsellCell/ShapeUpsell/Heading=Capture New Shapes"),
        24);
    const cg::Size bounding = twk::sizeForAttributedString(heading, {w, std::numeric_limits<double>::max()});
    const cg::Size text =
        twk::sizeForAttributedString(heading, {std::numeric_limits<double>::max(), std::numeric_limits<double>::max()});
    // Rounded up so that the label is not narrower than its text. A measured 210.3 becomes 211,
    // and in a 320-point cell the label starts at floor(109 / 2) = 54.
    const double w1 = std::ceil(std::min(bounding.width, text.width));
    headingLabel_ = ui::Label::create({std::floor((w - w1) / 2), iconView_->frame().maxY() + 25, w1,
                                       std::ceil(std::min(bounding.height, text.height))});
    headingLabel_->setAttributedText(heading);
    contentView()->addSubview(headingLabel_);

    descriptionLabel_ = ui::Label::create({});
    // Zero means no limit on lines, so the description can wrap within its frame.
    descriptionLabel_->setNumberOfLines(0);
    contentView()->addSubview(descriptionLabel_);

    const cg::Image badge = MYRUIImageHelpers::appStoreBadgeImage();
    const ui::Size badgeSize = badge ? badge.size() : ui::Size{};
    appStoreButton_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
    // The 40 is a provisional top; updateAppStoreButtonPosition replaces it once the description
    // has a frame. The horizontal position is final.
    appStoreButton_->setFrame({std::floor((w - badgeSize.width) / 2), 40, badgeSize.width, badgeSize.height});
    // The same badge is set for each of these states, so its look does not change while it is
    // pressed.
    for (unsigned long state : {ui::ControlStateNormal, ui::ControlStateHighlighted, ui::ControlStateSelected})
        appStoreButton_->setBackgroundImage(badge, state);
    // The cell owns the button and the button owns this action, so a strong reference to the cell
    // would keep all of them alive.
    std::weak_ptr<MYRShapesLibraryCollectionViewUpsellCell> weak =
        std::static_pointer_cast<MYRShapesLibraryCollectionViewUpsellCell>(shared_from_this());
    appStoreButton_->addTarget(ns::Selector(this, "onAppStoreButton:",
                                            [weak] {
                                                if (auto cell = weak.lock())
                                                    cell->onAppStoreButton();
                                            }),
                               ui::ControlEventTouchUpInside);
    contentView()->addSubview(appStoreButton_);
}

std::string MYRShapesLibraryCollectionViewUpsellCell::shapesUpsellDescription() const
{
    return descriptionLabel_->text();
}

// Sets the text, then lays out the description and the button below it. For example, in a
// 320-point cell with the heading ending at 135, a text measured 280 x 90 is cut to 65 high and
// placed at x = 20, y = 150; it ends at 215 and the button moves to 255.
void MYRShapesLibraryCollectionViewUpsellCell::setShapesUpsellDescription(const std::string& text)
{
    const auto description = centredText(text, 16);
    descriptionLabel_->setAttributedText(description);
    cg::Size size = twk::sizeForAttributedString(description, {280, 65});
    // The measure gives the whole text's height; the label shows what fits.
    size.height = std::min(size.height, 65.0);
    const double w = layoutArea_.width();
    descriptionLabel_->setFrame(
        {std::floor((w - size.width) / 2), headingLabel_->frame().maxY() + 15, size.width, size.height});
    // Has to come after the description's frame is set, because the button is placed from its
    // lower edge.
    updateAppStoreButtonPosition();
}

void MYRShapesLibraryCollectionViewUpsellCell::updateAppStoreButtonPosition()
{
    ui::Rect frame = appStoreButton_->frame();
    frame.origin.y = descriptionLabel_->frame().maxY() + 40;
    appStoreButton_->setFrame(frame);
}

void MYRShapesLibraryCollectionViewUpsellCell::onAppStoreButton()
{
    // The prefix is compared at position 0 only, so an empty link, or one with the scheme further
    // in, is logged and not opened.
    const std::string link = ns::AppConfiguration::stringForKey(ns::AppConfiguration::kShapeCaptureStoreLink);
    // Only a secure store page is opened.
    if (link.rfind("https://", 0) != 0) {
        ns::logError("no https store link for the shape capture application is configured");
        return;
    }
    if (!ui::Application::sharedApplication()->openURL(link))
        ns::logError("the store page did not open: " + link);
}

// The grid.

std::shared_ptr<MYRShapesLibraryCollectionView>
MYRShapesLibraryCollectionView::initWithFrame(const ui::Rect& frame,
                                              std::weak_ptr<MYRShapesLibraryCollectionViewDelegate> delegate)
{
    auto grid = make<MYRShapesLibraryCollectionView>();
    grid->setUp();
    grid->setFrame(frame);
    auto layout = ui::CollectionViewFlowLayout::create();
    // With both spacings at zero the 80-point cells touch, giving four to a row in a 320-point
    // grid, and their edge lines form a continuous grid.
    layout->setMinimumLineSpacing(0);
    layout->setMinimumInteritemSpacing(0);
    grid->setCollectionViewLayout(layout, false);
    grid->registerClass(
        [] {
            return MYRShapesLibraryCollectionViewCell::initWithFrame(
                {0, 0, kShapeCellSize.width, kShapeCellSize.height});
        },
        kShapeCell);
    // The grid keeps the cell factory, so the factory refers back to it weakly. If the grid is
    // gone, a 320 x 480 size stands in.
    std::weak_ptr<MYRShapesLibraryCollectionView> weakGrid = grid;
    grid->registerClass(
        [weakGrid] {
            auto g = weakGrid.lock();
            const ui::Size size = g ? g->frame().size : ui::Size{320, 480};
            return MYRShapesLibraryCollectionViewUpsellCell::initWithFrame({0, 0, size.width, size.height});
        },
        MYRShapesLibraryCollectionViewUpsellCell::identifier());
    grid->setBackgroundColor(ui::Color{1, 1, 1, 1});
    grid->setAlwaysBounceVertical(true);
    grid->setDataSource(weakGrid);
    grid->setDelegate(weakGrid);
    grid->delegate_ = std::move(delegate);
    grid->createRefreshControl();
    return grid;
}

void MYRShapesLibraryCollectionView::createRefreshControl()
{
    refreshControl_ = ui::RefreshControl::create();
    std::weak_ptr<MYRShapesLibraryCollectionView> weak =
        std::static_pointer_cast<MYRShapesLibraryCollectionView>(shared_from_this());
    refreshControl_->addTarget(ns::Selector(this, "refreshLibrary",
                                            [weak] {
                                                if (auto grid = weak.lock())
                                                    grid->refreshLibrary();
                                            }),
                               ui::ControlEventValueChanged);
    addSubview(refreshControl_);
}

void MYRShapesLibraryCollectionView::refreshLibrary()
{
    // Only passes the request on; new content comes back through setStravenPack.
    if (auto d = delegate_.lock())
        d->updateLibraries();
}

// Replaces the pack and its files together before reloading, so that no cell pairs a picture from
// one pack with an identifier from another. Entry i of the files belongs to shape i of the pack.
void MYRShapesLibraryCollectionView::setStravenPack(std::shared_ptr<VoruzaDeviceStravenPack> pack,
                                                    RenditionPaths renditionPaths)
{
    stravenPack_ = std::move(pack);
    renditionPaths_ = std::move(renditionPaths);
    reloadData();
}

bool MYRShapesLibraryCollectionView::shapeAppAvailable() const
{
    return ui::Application::sharedApplication()->canOpenURL(kShapeAppAddress);
}

void MYRShapesLibraryCollectionView::clearSelectedShape()
{
    // A cell scrolled out of view is not found and needs no repainting; the index is reset either
    // way.
    if (selectedShapeIndex_ != kNotFound)
        if (auto cell = cellForItemAtIndexPath(ns::IndexPath::indexPathForItem(long(selectedShapeIndex_), 0)))
            cell->setBackgroundColor(std::nullopt);
    selectedShapeIndex_ = kNotFound;
}

long MYRShapesLibraryCollectionView::numberOfSectionsInCollectionView(ui::CollectionView&)
{
    // The promotion is section 1, present only while the application cannot be opened. This is
    // asked at each count, so a reload picks up a change.
    return shapeAppAvailable() ? 1 : 2;
}

long MYRShapesLibraryCollectionView::collectionViewNumberOfItemsInSection(ui::CollectionView&, long section)
{
    // The promotion section has its one item even when the pack has no shapes.
    return section == 0 ? long(renditionPaths_.size()) : 1;
}

std::shared_ptr<ui::CollectionViewCell>
MYRShapesLibraryCollectionView::collectionViewCellForItemAtIndexPath(ui::CollectionView&, const ns::IndexPath& path)
{
    if (path.section == 1) {
        // The unchecked cast relies on the factory registered under this identifier in
        // initWithFrame; a factory returning another type would make it undefined behaviour.
        auto cell = std::static_pointer_cast<MYRShapesLibraryCollectionViewUpsellCell>(
            dequeueReusableCellWithReuseIdentifier(MYRShapesLibraryCollectionViewUpsellCell::identifier(), path));
        if (auto d = delegate_.lock())
            cell->setShapesUpsellDescription(d->shapesUpsellDescription(*this));
        return cell;
    }
    auto cell = std::static_pointer_cast<MYRShapesLibraryCollectionViewCell>(
        dequeueReusableCellWithReuseIdentifier(kShapeCell, path));
    const auto i = std::size_t(path.item);
    cg::Image image;
    // A file may not have arrived yet, in which case its entry is empty and the cell is shown
    // without a picture.
    if (i < renditionPaths_.size() && renditionPaths_[i]) {
        try {
            image = cg::decodeImageFile(*renditionPaths_[i]);
        } catch (const std::exception& e) {
            // The cell stays without a picture; the next delivery of the file fills it.
            ns::logError("a shape rendition could not be read: " + std::string(e.what()));
        }
    }
    // Set even when there is no image, and the background likewise, because a reused cell still
    // carries the picture and highlight of its previous item.
    cell->setImage(image);
    cell->setBackgroundColor(ui::Color{0, 0, 0, 0});
    const auto [currentPack, currentShape] = rulersCurrentShape();
    // The conditional yields a temporary, which this const reference keeps alive to the end of the
    // method.
    const auto& ids = stravenPack_ ? stravenPack_->shapeIDs() : std::nullopt;
    // Both pack and shape must match, and the presence of the list and the bound are tested before
    // the list is read.
    if (stravenPack_ && currentPack && currentShape && *currentPack == stravenPack_->packID() && ids &&
        i < ids->size() && (*ids)[i] == *currentShape) {
        cell->setBackgroundColor(MYRViewConstants::gridSelectedCellBackgroundColor());
        selectedShapeIndex_ = i;
    }
    return cell;
}

void MYRShapesLibraryCollectionView::collectionViewDidSelectItemAtIndexPath(ui::CollectionView&,
                                                                            const ns::IndexPath& path)
{
    // A tap on the promotion cell is not a shape selection; its button has an action of its own.
    if (path.section != 0)
        return;
    clearSelectedShape();
    if (auto d = delegate_.lock())
        d->didSelectStravenPack(stravenPack_, path.item);
    // Stored after the delegate call, so clearing the selection during that call does not lose the
    // new index.
    selectedShapeIndex_ = std::size_t(path.item);
}

std::optional<ui::Size> MYRShapesLibraryCollectionView::collectionViewLayoutSizeForItemAtIndexPath(
    ui::CollectionView&, ui::CollectionViewLayout&, const ns::IndexPath& path)
{
    // The promotion takes the grid's whole frame, so it begins on a row of its own below the
    // shapes.
    return path.section == 0 ? kShapeCellSize : frame().size;
}
