/*
 * Builds and lays out the cells and the section header of the design library browser in code,
 * without a nib file. Each create method makes the views, then calls awakeFromNib for fonts and
 * images, which needs those views to exist; layoutSubviews later gives them their frames from the
 * current bounds. The library cell stacks four views in one picture area and shows one at a time,
 * chosen by whichever setter ran last. Cells are recycled, so prepareForReuse has to undo what the
 * setters leave behind. The colour and theme cells follow the same pattern with a single kind of
 * content.
 */
#include "ui/assets/VoruzaDesignLibraryCells.h"

#include "platform/foundation/text/Format.h"
#include "platform/foundation/text/NumberFormatter.h"
#include "platform/graphics/Text.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/kernel/LayoutConstraint.h"
#include "platform/ui/kernel/Nib.h"
#include "platform/ui/kernel/Screen.h"
#include "ui/assets/VoruzaAssetBrowser.h"
#include "ui/assets/common/VoruzaUXCommon.h"
#include "ui/assets/VoruzaUXDesignLibraryBrowser.h"

namespace {

const cg::Color kWhite{1, 1, 1, 1};
const cg::Color kLibraryCellsInk{63 / 255.0, 76 / 255.0, 86 / 255.0, 1};
const cg::Color kLibraryCellsGrey{130 / 255.0, 138 / 255.0, 145 / 255.0, 1};
constexpr double kCaps = 2;
// Height of the library cell's text bar; the colour and theme cells set aside 24 points of their
// own instead.
constexpr double kTitleHeight = 34;

// Falls back to the system font of the same size, so text still shows when the named font is not
// available.
cg::Font libraryCellsLightFont(double size)
{
    return cg::Font::fontWithName("VoruzaClean-Light", size).value_or(cg::Font::systemFont(size));
}

cg::Image cellBackground(bool highlighted)
{
    auto image = VoruzaUXCommon::imageNamed(highlighted ? "collection-cell-background-stretchable-highlighted"
                                                        : "collection-cell-background-stretchable");
    // The two-point caps keep the border and corners unstretched while the middle grows to the
    // cell's size. A picture that is not found gives an empty image and so no background.
    return image ? image->resizableImageWithCapInsets({kCaps, kCaps, kCaps, kCaps}) : cg::Image();
}

std::shared_ptr<ui::Label> makeLabel(double size, const cg::Color& colour)
{
    auto label = ui::Label::create();
    label->setFont(libraryCellsLightFont(size));
    label->setTextColor(colour);
    return label;
}

// Adds the swatches to the parent in the order they are returned, which is also their order from
// left to right. They have no frame until layOutSwatches runs, and start white like those of a
// recycled cell.
std::vector<std::shared_ptr<ui::View>> makeSwatches(ui::View& parent)
{
    std::vector<std::shared_ptr<ui::View>> swatches;
    for (int i = 0; i < 5; ++i) {
        auto swatch = ui::View::create();
        swatch->setBackgroundColor(kWhite);
        parent.addSubview(swatch);
        swatches.push_back(swatch);
    }
    return swatches;
}

// Five equal swatches side by side across `area`.
void layOutSwatches(const std::vector<std::shared_ptr<ui::View>>& swatches, const ui::Rect& area)
{
    // The frames are in the coordinates of the swatches' parent. An area 200 wide starting at 1
    // gives swatches 40 wide at 1, 41, 81, 121 and 161.
    const double width = area.width() / double(swatches.size());
    for (std::size_t i = 0; i < swatches.size(); ++i)
        if (swatches[i])
            swatches[i]->setFrame({area.minX() + width * double(i), area.minY(), width, area.height()});
}

// Accepts a null label, so a title can be set or read on a cell whose views are not made yet:
// setting does nothing and textOf gives an empty string.
void setText(const std::shared_ptr<ui::Label>& label, const std::string& text)
{
    if (label)
        label->setText(text);
}

std::string textOf(const std::shared_ptr<ui::Label>& label)
{
    return label ? label->text() : std::string();
}

} // namespace

// The library cell.

std::shared_ptr<VoruzaDesignLibraryCollectionViewCell> VoruzaDesignLibraryCollectionViewCell::create()
{
    auto cell = make<VoruzaDesignLibraryCollectionViewCell>();
    cell->setUpCell();
    cell->setFrame({0, 0, kWidth, kHeight});
    cell->setReuseIdentifier(kReuseIdentifier);
    auto& content = *cell->contentView();
    // Added first so that it lies behind the rest; its edge shows through the narrow margin the
    // other views leave.
    cell->backgroundImageView = ui::ImageView::create();
    content.addSubview(cell->backgroundImageView);
    cell->mainThumbnailImageView = ui::ImageView::create();
    // Aspect fill lets a picture run past its frame on one axis, so it is clipped to keep it off
    // the text bar and the cell's edge.
    cell->mainThumbnailImageView->setClipsToBounds(true);
    cell->mainThumbnailImageView->setContentMode(ui::ViewContentMode::ScaleAspectFill);
    content.addSubview(cell->mainThumbnailImageView);
    cell->colorView = ui::View::create();
    content.addSubview(cell->colorView);
    cell->colorThemeView = ui::View::create();
    content.addSubview(cell->colorThemeView);
    // These go into colorThemeView and not the content view, so hiding that one view hides all
    // five.
    auto swatches = makeSwatches(*cell->colorThemeView);
    cell->firstColorView = swatches[0];
    cell->secondColorView = swatches[1];
    cell->thirdColorView = swatches[2];
    cell->fourthColorView = swatches[3];
    cell->fifthColorView = swatches[4];
    cell->emptyLibraryView = ui::ImageView::create(
        VoruzaUXDesignLibraryBrowser::imageNamed("collection-cell-empty-collection-thumbnail").value_or(cg::Image()));
    cell->emptyLibraryView->setContentMode(ui::ViewContentMode::Center);
    content.addSubview(cell->emptyLibraryView);
    cell->bottomView = ui::View::create();
    content.addSubview(cell->bottomView);
    cell->titleLabel = makeLabel(13, kLibraryCellsInk);
    cell->bottomView->addSubview(cell->titleLabel);
    cell->designLibraryCountLabel = makeLabel(11, kLibraryCellsGrey);
    cell->bottomView->addSubview(cell->designLibraryCountLabel);
    cell->collectionArrowImage = ui::ImageView::create();
    cell->collectionArrowImage->setContentMode(ui::ViewContentMode::Center);
    cell->bottomView->addSubview(cell->collectionArrowImage);
    // The picture and the text bar keep to the cell's sides by these four distances.
    auto side = [&](const std::shared_ptr<ui::View>& item, ui::LayoutAttribute attribute) {
        // Made with a distance of 0. awakeFromNib sets the real one, and layoutSubviews reads the
        // constants back as insets when it computes the frames.
        return ui::LayoutConstraint::create(item, attribute, ui::LayoutRelation::Equal, cell->contentView(), attribute,
                                            1, 0);
    };
    cell->mainThumbnailLeftSpace = side(cell->mainThumbnailImageView, ui::LayoutAttribute::Left);
    cell->mainThumbnailRightSpace = side(cell->mainThumbnailImageView, ui::LayoutAttribute::Right);
    cell->bottomViewLeftSpace = side(cell->bottomView, ui::LayoutAttribute::Left);
    cell->bottomViewRightSpace = side(cell->bottomView, ui::LayoutAttribute::Right);
    // Has to follow the creation of the views and the four constraints: it uses the image view and
    // labels without a null check, and skips a constraint that is not there.
    cell->awakeFromNib();
    cell->showOnly(cell->mainThumbnailImageView);
    return cell;
}

void VoruzaDesignLibraryCollectionViewCell::awakeFromNib()
{
    backgroundImageView->setImage(cellBackground(false));
    // Sets the same sizes makeLabel was given. This call comes last, so a new text size has to be
    // changed here as well.
    titleLabel->setFont(libraryCellsLightFont(13));
    designLibraryCountLabel->setFont(libraryCellsLightFont(11));
    // One device pixel.
    const double pixel = 1 / ui::Screen::mainScreen()->scale();
    for (const auto& constraint :
         {mainThumbnailLeftSpace, mainThumbnailRightSpace, bottomViewLeftSpace, bottomViewRightSpace})
        if (constraint)
            constraint->setConstant(pixel);
    collectionArrowImage->setImage(
        VoruzaUXAssetBrowserImpl::imageNamed("collection-cell-folder-arrow-image").value_or(cg::Image()));
}

void VoruzaDesignLibraryCollectionViewCell::layoutSubviews()
{
    ui::CollectionViewCell::layoutSubviews();
    const ui::Rect bounds = this->bounds();
    contentView()->setFrame(bounds);
    backgroundImageView->setFrame(bounds);
    const double pictureLeft = mainThumbnailLeftSpace ? mainThumbnailLeftSpace->constant() : 0;
    const double pictureRight = mainThumbnailRightSpace ? mainThumbnailRightSpace->constant() : 0;
    // The left inset serves as the top inset too. In a cell 200 high with an inset of 0.5 the
    // picture is 165.5 high and ends at 166, just where the text bar begins. A cell lower than the
    // bar gets height 0, not a negative one.
    const double pictureHeight = std::max(0.0, bounds.height() - kTitleHeight - pictureLeft);
    const ui::Rect picture{pictureLeft, pictureLeft, bounds.width() - pictureLeft - pictureRight, pictureHeight};
    // All four views share one frame, hidden ones included, so showOnly can switch between them
    // without a new layout.
    for (const auto& view :
         {std::static_pointer_cast<ui::View>(mainThumbnailImageView), colorView, colorThemeView, emptyLibraryView})
        view->setFrame(picture);
    // Starts at 0, 0 because the swatches sit inside colorThemeView, which already has the
    // picture's offset.
    layOutSwatches(swatches(), {0, 0, picture.width(), picture.height()});
    const double barLeft = bottomViewLeftSpace ? bottomViewLeftSpace->constant() : 0;
    const double barRight = bottomViewRightSpace ? bottomViewRightSpace->constant() : 0;
    const double barWidth = bounds.width() - barLeft - barRight;
    bottomView->setFrame({barLeft, bounds.height() - kTitleHeight, barWidth, kTitleHeight});
    // Both labels start at 8 and end 28 short of the bar's right side. The arrow begins 26 short
    // of it, which leaves a gap of 2 between text and arrow.
    titleLabel->setFrame({8, 2, barWidth - 36, 17});
    designLibraryCountLabel->setFrame({8, 19, barWidth - 36, 13});
    collectionArrowImage->setFrame({barWidth - 26, 5, 22, 22});
}

void VoruzaDesignLibraryCollectionViewCell::prepareForReuse()
{
    ui::CollectionViewCell::prepareForReuse();
    // Also brings the picture view back to the front, so a cell that last showed a colour, a theme
    // or the empty picture starts as a picture cell again.
    setMainThumbnail(cg::Image());
    // setMainThumbnail can switch to Center but never switches back. Without this reset, a large
    // picture in a recycled cell would be centred and cropped instead of scaled to fill.
    mainThumbnailImageView->setContentMode(ui::ViewContentMode::ScaleAspectFill);
    mainThumbnailImageView->setImage(cg::Image());
    titleLabel->setText("");
    designLibraryCountLabel->setText("");
    colorView->setBackgroundColor(kWhite);
    // setColors leaves swatches beyond the given colours untouched, so a theme of three colours
    // would otherwise keep two from the cell's previous library.
    for (const auto& swatch : swatches())
        swatch->setBackgroundColor(kWhite);
}

void VoruzaDesignLibraryCollectionViewCell::setHighlighted(bool highlighted)
{
    ui::CollectionViewCell::setHighlighted(highlighted);
    backgroundImageView->setImage(cellBackground(highlighted));
}

// Compares by identity among the four picture-area views, so exactly the one passed in stays
// visible. The background and the text bar are not touched.
void VoruzaDesignLibraryCollectionViewCell::showOnly(const std::shared_ptr<ui::View>& shown)
{
    for (const auto& view :
         {std::static_pointer_cast<ui::View>(mainThumbnailImageView), colorView, colorThemeView, emptyLibraryView})
        view->setHidden(view != shown);
}

std::vector<std::shared_ptr<ui::View>> VoruzaDesignLibraryCollectionViewCell::swatches() const
{
    return {firstColorView, secondColorView, thirdColorView, fourthColorView, fifthColorView};
}

void VoruzaDesignLibraryCollectionViewCell::setMainThumbnail(const cg::Image& image)
{
    showOnly(mainThumbnailImageView);
    const ui::Size size = image.isNull() ? ui::Size{} : image.size();
    // Measured against the frame from the latest layout, so the outcome depends on the cell having
    // its size by then. With a frame of 200 by 160, a picture of 120 by 100 is centred, while one
    // of 120 by 180 is scaled to fill, because both sides must be smaller.
    const ui::Rect frame = mainThumbnailImageView->frame();
    // Small pictures are not blown up.
    if (!image.isNull() && size.width < frame.width() && size.height < frame.height())
        mainThumbnailImageView->setContentMode(ui::ViewContentMode::Center);
    mainThumbnailImageView->setImage(image);
}

cg::Image VoruzaDesignLibraryCollectionViewCell::mainThumbnail() const
{
    return mainThumbnailImageView->image();
}

void VoruzaDesignLibraryCollectionViewCell::setColor(const cg::Color& color)
{
    showOnly(colorView);
    colorView->setBackgroundColor(color);
}

void VoruzaDesignLibraryCollectionViewCell::setColors(const std::vector<cg::Color>& colors)
{
    showOnly(colorThemeView);
    const auto views = swatches();
    // Stops at the shorter of the two lists: colours after the fifth are ignored, and with fewer
    // than five the remaining swatches keep the colour they have.
    for (std::size_t i = 0; i < views.size() && i < colors.size(); ++i)
        views[i]->setBackgroundColor(colors[i]);
}

void VoruzaDesignLibraryCollectionViewCell::showEmptyLibrary()
{
    showOnly(emptyLibraryView);
}

void VoruzaDesignLibraryCollectionViewCell::setPageCount(long count)
{
    pageCount_ = count;
    // Exactly 1 takes the singular text; 0 and larger counts take the plural one. The singular
    // passes the number itself to the format, the plural a string already written by the number
    // formatter.
    if (count == 1) {
        designLibraryCountLabel->setText(ns::formatLocalized(
            VoruzaUXDesignLibraryBrowser::localizedString("DESIGN_LIBRARIES_CELL_COUNT_SINGULAR"), "%d item", {1}));
        return;
    }
    const std::string number = numberFormatter().stringFromNumber(double(count));
    designLibraryCountLabel->setText(ns::formatLocalized(
        VoruzaUXDesignLibraryBrowser::localizedString("DESIGN_LIBRARIES_CELL_COUNT_PLURAL"), "%@ items", {number}));
}

std::string VoruzaDesignLibraryCollectionViewCell::title() const
{
    return textOf(titleLabel);
}

void VoruzaDesignLibraryCollectionViewCell::setTitle(const std::string& title)
{
    setText(titleLabel, title);
}

ns::NumberFormatter& VoruzaDesignLibraryCollectionViewCell::numberFormatter()
{
    // Made once; the formatter guards itself for use from any thread.
    static ns::NumberFormatter* formatter = [] {
        // Kept through a pointer that is never deleted, so cells can still use it while other
        // static objects are being destroyed at exit.
        auto* made = new ns::NumberFormatter;
        made->setNumberStyle(ns::NumberFormatter::Style::Decimal);
        return made;
    }();
    return *formatter;
}

// The colour cell.

std::shared_ptr<VoruzaDesignLibraryColorCollectionCell> VoruzaDesignLibraryColorCollectionCell::create()
{
    auto cell = make<VoruzaDesignLibraryColorCollectionCell>();
    cell->setUpCell();
    cell->setFrame({0, 0, 82, 84});
    cell->setReuseIdentifier(kReuseIdentifier);
    cell->backgroundImageView = ui::ImageView::create();
    cell->contentView()->addSubview(cell->backgroundImageView);
    cell->colorView = ui::View::create();
    cell->colorView->setBackgroundColor(kWhite);
    cell->contentView()->addSubview(cell->colorView);
    cell->titleLabel = makeLabel(13, kLibraryCellsInk);
    cell->contentView()->addSubview(cell->titleLabel);
    // Runs once the label and the background exist, since it uses both without a check.
    cell->awakeFromNib();
    return cell;
}

void VoruzaDesignLibraryColorCollectionCell::awakeFromNib()
{
    titleLabel->setFont(libraryCellsLightFont(13));
    backgroundImageView->setImage(cellBackground(false));
}

void VoruzaDesignLibraryColorCollectionCell::layoutSubviews()
{
    ui::CollectionViewCell::layoutSubviews();
    const ui::Rect bounds = this->bounds();
    contentView()->setFrame(bounds);
    backgroundImageView->setFrame(bounds);
    // Leaves one point free at the left, top and right, and 24 at the bottom for the title. At the
    // starting size of 82 by 84 the colour is 80 by 60 and ends at 61, and the title runs from 63
    // to 80.
    colorView->setFrame({1, 1, bounds.width() - 2, std::max(0.0, bounds.height() - 24)});
    titleLabel->setFrame({5, bounds.height() - 21, bounds.width() - 10, 17});
}

void VoruzaDesignLibraryColorCollectionCell::prepareForReuse()
{
    ui::CollectionViewCell::prepareForReuse();
    titleLabel->setText("");
    // A recycled cell turns white until setColor is called, so the previous element's colour does
    // not show under a new title.
    colorView->setBackgroundColor(kWhite);
}

std::string VoruzaDesignLibraryColorCollectionCell::title() const
{
    return textOf(titleLabel);
}

void VoruzaDesignLibraryColorCollectionCell::setTitle(const std::string& title)
{
    setText(titleLabel, title);
}

void VoruzaDesignLibraryColorCollectionCell::setColor(const cg::Color& color)
{
    colorView->setBackgroundColor(color);
}

// The colour-theme cell.

std::shared_ptr<VoruzaDesignLibraryColorThemeCollectionCell> VoruzaDesignLibraryColorThemeCollectionCell::create()
{
    auto cell = make<VoruzaDesignLibraryColorThemeCollectionCell>();
    cell->setUpCell();
    cell->setFrame({0, 0, 202, 84});
    cell->setReuseIdentifier(kReuseIdentifier);
    cell->backgroundImageView = ui::ImageView::create();
    cell->contentView()->addSubview(cell->backgroundImageView);
    // Here the swatches are direct children of the content view, since this cell has nothing else
    // to show in their place and never hides them.
    auto swatches = makeSwatches(*cell->contentView());
    cell->firstColorView = swatches[0];
    cell->secondColorView = swatches[1];
    cell->thirdColorView = swatches[2];
    cell->fourthColorView = swatches[3];
    cell->fifthColorView = swatches[4];
    cell->titleLabel = makeLabel(13, kLibraryCellsInk);
    cell->contentView()->addSubview(cell->titleLabel);
    cell->awakeFromNib();
    return cell;
}

void VoruzaDesignLibraryColorThemeCollectionCell::awakeFromNib()
{
    titleLabel->setFont(libraryCellsLightFont(13));
    backgroundImageView->setImage(cellBackground(false));
}

void VoruzaDesignLibraryColorThemeCollectionCell::layoutSubviews()
{
    ui::CollectionViewCell::layoutSubviews();
    const ui::Rect bounds = this->bounds();
    contentView()->setFrame(bounds);
    backgroundImageView->setFrame(bounds);
    // The area starts at 1, 1 in the content view, unlike the library cell's, which starts at 0, 0
    // in a parent of its own. At the starting size of 202 by 84 it is 200 by 60, so each swatch is
    // 40 wide.
    layOutSwatches(swatches(), {1, 1, bounds.width() - 2, std::max(0.0, bounds.height() - 24)});
    titleLabel->setFrame({5, bounds.height() - 21, bounds.width() - 10, 17});
}

void VoruzaDesignLibraryColorThemeCollectionCell::prepareForReuse()
{
    ui::CollectionViewCell::prepareForReuse();
    titleLabel->setText("");
    // Needed because setColors may fill fewer than five swatches, and the rest would show the
    // previous theme.
    for (const auto& swatch : swatches())
        swatch->setBackgroundColor(kWhite);
}

std::vector<std::shared_ptr<ui::View>> VoruzaDesignLibraryColorThemeCollectionCell::swatches() const
{
    // Left to right, the order in which layOutSwatches places them and setColors fills them.
    return {firstColorView, secondColorView, thirdColorView, fourthColorView, fifthColorView};
}

std::string VoruzaDesignLibraryColorThemeCollectionCell::title() const
{
    return textOf(titleLabel);
}

void VoruzaDesignLibraryColorThemeCollectionCell::setTitle(const std::string& title)
{
    setText(titleLabel, title);
}

void VoruzaDesignLibraryColorThemeCollectionCell::setColors(const std::vector<cg::Color>& colors)
{
    const auto views = swatches();
    // Extra colours are dropped, and swatches without a colour of their own stay as they are,
    // white in a new or recycled cell.
    for (std::size_t i = 0; i < views.size() && i < colors.size(); ++i)
        views[i]->setBackgroundColor(colors[i]);
}

// The section header.

std::shared_ptr<VoruzaDesignLibraryItemHeaderView> VoruzaDesignLibraryItemHeaderView::create()
{
    auto header = make<VoruzaDesignLibraryItemHeaderView>();
    header->setFrame({0, 0, 320, 20});
    header->titleLabel = makeLabel(11, kLibraryCellsGrey);
    header->addSubview(header->titleLabel);
    header->awakeFromNib();
    return header;
}

void VoruzaDesignLibraryItemHeaderView::awakeFromNib()
{
    // Repeats the size given in create and has the last word on it, so the two should change
    // together.
    titleLabel->setFont(libraryCellsLightFont(11));
}

void VoruzaDesignLibraryItemHeaderView::layoutSubviews()
{
    ui::CollectionReusableView::layoutSubviews();
    // The label fills the whole header, so the text follows the width the collection view gives
    // it.
    titleLabel->setFrame(bounds());
}

std::string VoruzaDesignLibraryItemHeaderView::title() const
{
    return textOf(titleLabel);
}

void VoruzaDesignLibraryItemHeaderView::setTitle(const std::string& title)
{
    setText(titleLabel, title);
}

void VoruzaDesignLibraryItemHeaderView::registerNib()
{
    // Registers a builder under the header's nib name and bundle in place of a file. It makes a
    // new header through create on each call, so headers do not share views. It has to be
    // registered before the nib is looked up by that name.
    ui::Nib::registerNib(
        VoruzaUXDesignLibraryBrowser::kHeaderNib,
        [](ns::Object*) { return std::vector<std::shared_ptr<ns::Object>>{create()}; },
        VoruzaUXDesignLibraryBrowser::frameworkBundle());
}
