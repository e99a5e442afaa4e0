/*
 * Builds and lays out three kinds of grid cell: a package with up to four page thumbnails, a
 * notice for an empty grid, and a single page. Each factory makes the subviews in code, sets a
 * first frame and calls awakeFromNib last, because that step writes fonts or images into the views
 * just made. The grid controllers then fill the cells through setters, and layoutSubviews works
 * out the frames from the current bounds. Package and page cells drop their pictures and identity
 * on reuse, so a thumbnail that arrives late can be checked against what the cell shows now.
 */
#include "ui/assets/packages/VoruzaAppPackageCells.h"

#include "model/network/VoruzaNetworkReachability.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/text/Format.h"
#include "platform/foundation/text/NumberFormatter.h"
#include "platform/graphics/Text.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/kernel/Screen.h"
#include "ui/assets/VoruzaAssetBrowser.h"
#include "ui/assets/VoruzaUXAssetBrowser.h"
#include "ui/assets/common/VoruzaUXCommon.h"
#include "ui/assets/packages/VoruzaUXAppPackageBrowser.h"

#include <cmath>

namespace {

const cg::Color kPackageInk{63 / 255.0, 76 / 255.0, 86 / 255.0, 1};
const cg::Color kPackageGrey{130 / 255.0, 138 / 255.0, 145 / 255.0, 1};
const cg::Color kPackageWell{0.95, 0.96, 0.97, 1};
constexpr double kPackageCaps = 2;
constexpr double kPackageTitleBand = 54;

cg::Font packageLightFont(double size)
{
    return cg::Font::fontWithName("VoruzaClean-Light", size).value_or(cg::Font::systemFont(size));
}

// Two points along each edge keep their size while the middle stretches, so one small image serves
// cells of any size. A missing asset gives an empty image, so callers can set the result without a
// test.
cg::Image packageCellBackground(bool highlighted)
{
    auto image = VoruzaUXCommon::imageNamed(highlighted ? "collection-cell-background-stretchable-highlighted"
                                                        : "collection-cell-background-stretchable");
    return image ? image->resizableImageWithCapInsets({kPackageCaps, kPackageCaps, kPackageCaps, kPackageCaps})
                 : cg::Image();
}

std::shared_ptr<ui::Label> packageLabel(double size, const cg::Color& colour)
{
    auto label = ui::Label::create();
    label->setFont(packageLightFont(size));
    label->setTextColor(colour);
    return label;
}

// Aspect fill covers the whole place whatever the shape of the picture; without the clipping, the
// overflow would run into the neighbouring thumbnails. The background colour shows until a picture
// arrives.
std::shared_ptr<ui::ImageView> packageThumbnailView()
{
    auto view = ui::ImageView::create();
    view->setContentMode(ui::ViewContentMode::ScaleAspectFill);
    view->setClipsToBounds(true);
    view->setBackgroundColor(kPackageWell);
    return view;
}

} // namespace

// The package cell.

std::shared_ptr<VoruzaAppPackageCollectionViewCell> VoruzaAppPackageCollectionViewCell::build(bool single)
{
    // The flag and the views made below must agree: layoutSubviews uses the three small views
    // without a null test when single_ is false, and a single cell leaves them null.
    auto cell = make<VoruzaAppPackageCollectionViewCell>();
    cell->setUpCell();
    cell->single_ = single;
    cell->setReuseIdentifier(single ? kSingleThumbnailReuseIdentifier : kReuseIdentifier);
    // The 56 points between the two heights are the row of small pages, 55 high, and the 1 point
    // gap above it.
    cell->setFrame({0, 0, 223, single ? 222.0 : 278.0});
    auto& content = *cell->contentView();
    cell->backgroundImageView = ui::ImageView::create();
    content.addSubview(cell->backgroundImageView);
    cell->thumbnailContainerView = ui::View::create();
    content.addSubview(cell->thumbnailContainerView);
    cell->mainThumbnailImageView = packageThumbnailView();
    cell->thumbnailContainerView->addSubview(cell->mainThumbnailImageView);
    if (!single) {
        cell->secondThumbnailImageView = packageThumbnailView();
        cell->thirdThumbnailImageView = packageThumbnailView();
        cell->fourthThumbnailImageView = packageThumbnailView();
        for (const auto& view :
             {cell->secondThumbnailImageView, cell->thirdThumbnailImageView, cell->fourthThumbnailImageView})
            cell->thumbnailContainerView->addSubview(view);
    }
    cell->titleLabel = packageLabel(13, kPackageInk);
    content.addSubview(cell->titleLabel);
    cell->itemCountLabel = packageLabel(11, kPackageGrey);
    content.addSubview(cell->itemCountLabel);
    cell->collectionArrowImageView = ui::ImageView::create();
    cell->collectionArrowImageView->setContentMode(ui::ViewContentMode::Center);
    content.addSubview(cell->collectionArrowImageView);
    // This has to come after all the views are made, as awakeFromNib uses the background, the
    // arrow and both labels without null tests.
    cell->awakeFromNib();
    return cell;
}

std::shared_ptr<VoruzaAppPackageCollectionViewCell> VoruzaAppPackageCollectionViewCell::create()
{
    return build(false);
}

std::shared_ptr<VoruzaAppPackageCollectionViewCell> VoruzaAppPackageCollectionViewCell::createSingleThumbnail()
{
    return build(true);
}

void VoruzaAppPackageCollectionViewCell::awakeFromNib()
{
    backgroundImageView->setImage(packageCellBackground(false));
    collectionArrowImageView->setImage(
        VoruzaUXAssetBrowserImpl::imageNamed("collection-cell-folder-arrow-image").value_or(cg::Image()));
    titleLabel->setFont(packageLightFont(13));
    itemCountLabel->setFont(packageLightFont(11));
}

// Works from the width down: the width fixes the thumbnails' heights, and the title and count are
// centred in whatever height is left. A cell of 223 × 278 gives inner 221, a main page 166 high
// and a bottom of 222; a single cell of 223 × 222 stops at 166. Both leave a text band of 55.
void VoruzaAppPackageCollectionViewCell::layoutSubviews()
{
    ui::CollectionViewCell::layoutSubviews();
    const ui::Rect bounds = this->bounds();
    contentView()->setFrame(bounds);
    backgroundImageView->setFrame(bounds);
    // The large page keeps the 221 × 166 shape; the three small ones share a row under it.
    const double inner = std::max(0.0, bounds.width() - 2);
    const double mainHeight = std::round(inner * 166 / 221);
    mainThumbnailImageView->setFrame({0, 0, inner, mainHeight});
    double bottom = mainHeight;
    if (!single_) {
        // The 2 taken off are the gaps between three pages: (221 - 2) / 3 gives 73 each, and 73 ×
        // 55 / 73 a height of 55. Rounding down keeps the row within the main page's width; on a
        // cell 141 wide, inner is 139 and each small page 45 × 34.
        const double small = std::floor((inner - 2) / 3);
        const double smallHeight = std::round(small * 55 / 73);
        const auto views = {secondThumbnailImageView, thirdThumbnailImageView, fourthThumbnailImageView};
        double x = 0;
        for (const auto& view : views) {
            view->setFrame({x, mainHeight + 1, small, smallHeight});
            x += small + 1;
        }
        bottom = mainHeight + 1 + smallHeight;
    }
    // The container sits 1 point in from the left and top, so the border of the background stays
    // visible. Thumbnail frames are relative to the container, while the label frames below are
    // relative to the cell, hence their extra 1.
    thumbnailContainerView->setFrame({1, 1, inner, bottom});
    // The two labels are 20 and 16 high, 36 together. A band of 55 puts the title (55 - 36) / 2 =
    // 9.5 below the band's top, at 232.5 in the 278 high cell; a band under 36 starts the text at
    // its top.
    const double band = std::max(0.0, bounds.height() - bottom - 1);
    const double textTop = bottom + 1 + std::max(0.0, (band - 36) / 2);
    titleLabel->setFrame({10, textTop, std::max(0.0, bounds.width() - 42), 20});
    itemCountLabel->setFrame({10, textTop + 20, std::max(0.0, bounds.width() - 42), 16});
    collectionArrowImageView->setFrame({bounds.width() - 30, bottom + 1, 22, std::min(band, kPackageTitleBand)});
}

void VoruzaAppPackageCollectionViewCell::prepareForReuse()
{
    ui::CollectionViewCell::prepareForReuse();
    // slot gives null for the small places of a single cell, so the loop can run over all four
    // indexes for both kinds. Emptying them matters: the package grid refuses a picture for a
    // place that already has one.
    for (long i = 0; i < long(kSlots); ++i)
        if (auto view = slot(i))
            view->setImage(cg::Image());
    setHighlighted(false);
    // Without a package the cell takes no thumbnail, so an answer meant for the former package is
    // dropped until setPackage is called again.
    package_.reset();
    dataSourceType_.clear();
    titleLabel->setText("");
    itemCountLabel->setText("");
}

void VoruzaAppPackageCollectionViewCell::setHighlighted(bool highlighted)
{
    ui::CollectionViewCell::setHighlighted(highlighted);
    // The test covers a call made before build has created the background view.
    if (backgroundImageView)
        backgroundImageView->setImage(packageCellBackground(highlighted));
}

// Null means either an index outside 0 to 3 or a small place that a single cell lacks. Callers
// have to test for it.
std::shared_ptr<ui::ImageView> VoruzaAppPackageCollectionViewCell::slot(long index) const
{
    switch (index) {
    case 0:
        return mainThumbnailImageView;
    case 1:
        return secondThumbnailImageView;
    case 2:
        return thirdThumbnailImageView;
    case 3:
        return fourthThumbnailImageView;
    default:
        return nullptr;
    }
}

void VoruzaAppPackageCollectionViewCell::displayThumbnail(const cg::Image& image, long index, double alpha,
                                                          bool animated)
{
    auto view = slot(index);
    if (!view)
        return;
    view->setImage(image);
    // Alpha starts from 0 on every call, so a reused view that was left opaque still fades in.
    view->setAlpha(0);
    if (!animated) {
        view->setAlpha(alpha);
        return;
    }
    // The closure holds the view itself and not the cell, so the fade needs nothing from a cell
    // that has been released.
    ui::View::animateWithDuration(kFadeDuration, [view, alpha] { view->setAlpha(alpha); });
}

cg::Image VoruzaAppPackageCollectionViewCell::imageForIndex(long index) const
{
    auto view = slot(index);
    return view ? view->image() : cg::Image();
}

// The wording depends on dataSourceType_, so the type has to be set before the count; setting the
// type later does not refresh the text. Pages of one source are counted with their own word, and
// those of the other two as drawings.
void VoruzaAppPackageCollectionViewCell::setPageCount(std::int64_t count)
{
    pageCount_ = count;
    const bool own = dataSourceType_ == VoruzaAssetDataSourcePelloces;
    const bool drawings =
        dataSourceType_ == VoruzaAssetDataSourceVexel || dataSourceType_ == VoruzaAssetDataSourceStrelo;
    if (!own && !drawings) {
        itemCountLabel->setText("");
        return;
    }
    if (count == 1) {
        const char* key = own ? "PELLOCES_PELLOCBOOK_CELL_PELLOCES_COUNT_SINGULAR"
                              : "PELLOCES_PELLOCBOOK_CELL_DRAWINGS_COUNT_SINGULAR";
        itemCountLabel->setText(ns::formatLocalized(VoruzaUXAppPackageBrowser::localizedString(key), "%d", {1}));
        return;
    }
    // Zero takes the plural text too. The number goes in as text, because the formatter adds the
    // grouping: 1234 reads 1,234 in a US English locale, which %d would not give.
    const char* key =
        own ? "PELLOCES_PELLOCBOOK_CELL_PELLOCES_COUNT_PLURAL" : "PELLOCES_PELLOCBOOK_CELL_DRAWINGS_COUNT_PLURAL";
    const std::string number = numberFormatter().stringFromNumber(double(count));
    itemCountLabel->setText(ns::formatLocalized(VoruzaUXAppPackageBrowser::localizedString(key), "%@", {number}));
}

std::string VoruzaAppPackageCollectionViewCell::title() const
{
    return titleLabel->text();
}

void VoruzaAppPackageCollectionViewCell::setTitle(const std::string& title)
{
    titleLabel->setText(title);
}

// The static is initialised once even when several threads call at the same time. The formatter is
// never deleted, so the reference stays valid until the process ends.
ns::NumberFormatter& VoruzaAppPackageCollectionViewCell::numberFormatter()
{
    // Made once; the formatter guards itself for use from any thread.
    static ns::NumberFormatter* formatter = [] {
        auto* made = new ns::NumberFormatter;
        made->setNumberStyle(ns::NumberFormatter::Style::Decimal);
        return made;
    }();
    return *formatter;
}

// The empty cell.

std::shared_ptr<VoruzaAppPackageCollectionViewEmptyCell> VoruzaAppPackageCollectionViewEmptyCell::create()
{
    auto cell = make<VoruzaAppPackageCollectionViewEmptyCell>();
    cell->setUpCell();
    cell->setReuseIdentifier(kReuseIdentifier);
    cell->setFrame({0, 0, 600, 400});
    cell->filesIcon = ui::ImageView::create();
    cell->filesIcon->setContentMode(ui::ViewContentMode::Center);
    cell->contentView()->addSubview(cell->filesIcon);
    cell->label = packageLabel(20, kPackageInk);
    cell->label->setTextAlignment(cg::TextAlignment::Center);
    // Zero lines means no limit, so a long translated message wraps and is not cut to one line.
    cell->label->setNumberOfLines(0);
    cell->contentView()->addSubview(cell->label);
    cell->awakeFromNib();
    return cell;
}

void VoruzaAppPackageCollectionViewEmptyCell::awakeFromNib()
{
    label->setFont(packageLightFont(20));
}

// Centres the icon, a gap of 24 and a text box of 60 as one block. In a cell 400 high, an icon 100
// high gives a top of (400 - 100 - 24 - 60) / 2 = 108 and a label at 232; without an icon, the
// label starts at 158 + 24 = 182. A cell too short for the block starts it at 0.
void VoruzaAppPackageCollectionViewEmptyCell::layoutSubviews()
{
    ui::CollectionViewCell::layoutSubviews();
    const ui::Rect bounds = this->bounds();
    contentView()->setFrame(bounds);
    const cg::Image& icon = filesIcon->image();
    const double iconHeight = icon ? icon.size().height : 0;
    const double iconWidth = icon ? icon.size().width : 0;
    const double textHeight = 60;
    const double top = std::max(0.0, (bounds.height() - iconHeight - 24 - textHeight) / 2);
    filesIcon->setFrame({std::round((bounds.width() - iconWidth) / 2), top, iconWidth, iconHeight});
    label->setFrame({20, top + iconHeight + 24, std::max(0.0, bounds.width() - 40), textHeight});
}

void VoruzaAppPackageCollectionViewEmptyCell::setDataSourceType(std::string type)
{
    dataSourceType_ = std::move(type);
    setMessage();
}

// Being offline takes precedence over the source type, as an empty list then says nothing about
// the user's projects. Reachability is read only at this moment, so the message changes when the
// method is called again.
void VoruzaAppPackageCollectionViewEmptyCell::setMessage()
{
    if (!VoruzaNetworkReachability::sharedNetworkReachability()->isOnline()) {
        auto common = VoruzaUXCommon::frameworkBundle();
        label->setText(common ? common->localizedString("IDS_CAPTION_NO_INTERNET_CONNECTION")
                              : std::string("IDS_CAPTION_NO_INTERNET_CONNECTION"));
        filesIcon->setImage(VoruzaUXCommon::imageNamed("offline-yield-sign").value_or(cg::Image()));
        // The icon's size determines both frames, so a new image needs a new layout pass.
        setNeedsLayout();
        return;
    }
    const char* key = dataSourceType_ == VoruzaAssetDataSourceVexel      ? "PELLOCES_NO_VEXEL_PROJECT_EMPTY_CELL_LABEL"
                      : dataSourceType_ == VoruzaAssetDataSourceStrelo   ? "PELLOCES_NO_STRELO_PROJECT_EMPTY_CELL_LABEL"
                      : dataSourceType_ == VoruzaAssetDataSourcePelloces ? "PELLOCES_NO_PELLOC_PROJECT_EMPTY_CELL_LABEL"
                                                                         : nullptr;
    // Another source type leaves the label with the text it had, while the icon still changes.
    if (key)
        label->setText(VoruzaUXAppPackageBrowser::localizedString(key));
    filesIcon->setImage(
        VoruzaUXAssetBrowserImpl::imageNamed("collection-cell-empty-collection-thumbnail").value_or(cg::Image()));
    setNeedsLayout();
}

// The page cell.

std::shared_ptr<VoruzaAppPackagePageCollectionViewCell> VoruzaAppPackagePageCollectionViewCell::create()
{
    auto cell = make<VoruzaAppPackagePageCollectionViewCell>();
    cell->setUpCell();
    cell->setReuseIdentifier(kReuseIdentifier);
    cell->setFrame({0, 0, 177, 132});
    cell->backgroundImageView = ui::ImageView::create();
    cell->contentView()->addSubview(cell->backgroundImageView);
    cell->thumbnailImageView = packageThumbnailView();
    // Replaces the fill mode set by the helper: here the whole page has to be visible, not
    // cropped.
    cell->thumbnailImageView->setContentMode(ui::ViewContentMode::ScaleAspectFit);
    cell->contentView()->addSubview(cell->thumbnailImageView);
    cell->awakeFromNib();
    return cell;
}

// Turns device pixels into points: at scale 2 the sides are 0.5 and the bottom 1, at scale 3 they
// are 1/3 and 2/3, and at scale 1 all are 1.
void VoruzaAppPackagePageCollectionViewCell::awakeFromNib()
{
    backgroundImageView->setImage(packageCellBackground(false));
    const double scale = ui::Screen::mainScreen()->scale();
    thumbnailImageViewLeftConstraint = 1 / scale;
    thumbnailImageViewRigthConstraint = 1 / scale;
    // The storyboard's one point at the bottom, two device pixels on a sharper screen.
    thumbnailImageViewBottomConstraint = scale > 1 ? 2 / scale : 1;
    pageIndex_ = -1;
}

void VoruzaAppPackagePageCollectionViewCell::layoutSubviews()
{
    ui::CollectionViewCell::layoutSubviews();
    const ui::Rect bounds = this->bounds();
    contentView()->setFrame(bounds);
    backgroundImageView->setFrame(bounds);
    // The top has no constant of its own and uses the left one. At scale 2, a cell of 177 × 132
    // gives a thumbnail of 176 × 130.5 at 0.5, 0.5.
    const double top = thumbnailImageViewLeftConstraint;
    thumbnailImageView->setFrame(
        {thumbnailImageViewLeftConstraint, top,
         std::max(0.0, bounds.width() - thumbnailImageViewLeftConstraint - thumbnailImageViewRigthConstraint),
         std::max(0.0, bounds.height() - top - thumbnailImageViewBottomConstraint)});
}

void VoruzaAppPackagePageCollectionViewCell::prepareForReuse()
{
    ui::CollectionViewCell::prepareForReuse();
    thumbnailImageView->setImage(cg::Image());
    setHighlighted(false);
    // No item has the index -1, so a picture still on its way for the former page fails the grid's
    // comparison and is dropped.
    pageIndex_ = -1;
}

void VoruzaAppPackagePageCollectionViewCell::setHighlighted(bool highlighted)
{
    ui::CollectionViewCell::setHighlighted(highlighted);
    if (backgroundImageView)
        backgroundImageView->setImage(packageCellBackground(highlighted));
}

cg::Image VoruzaAppPackagePageCollectionViewCell::pageThumbnail() const
{
    return thumbnailImageView->image();
}

void VoruzaAppPackagePageCollectionViewCell::setPageThumbnail(const cg::Image& image)
{
    thumbnailImageView->setImage(image);
}
