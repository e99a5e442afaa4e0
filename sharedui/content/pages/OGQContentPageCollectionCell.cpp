/*
 * Stacks the page's view, the selection overlay and, on the pad, two border lines in the cell's
 * content view. Overlay and borders are built once at creation, and the setters rely on them; the
 * page's view is replaced with each new page. Selection only shows or hides the overlay, while the
 * index path in the layout attributes decides which borders show.
 */
#include "sharedui/content/pages/OGQContentPageCollectionCell.h"

#include "platform/ui/controls/ImageView.h"
#include "sharedui/base/OGQResources.h"
#include "sharedui/base/OGQUIImageHelpers.h"
#include "sharedui/base/OGQUIUtilities.h"
#include "sharedui/base/OGQViewConstants.h"
#include "sharedui/content/OGQContentPageData.h"

#include <cmath>

namespace {

constexpr unsigned long kFlexibleSize = ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight;

} // namespace

std::shared_ptr<OGQContentPageCollectionCell> OGQContentPageCollectionCell::initWithFrame(const ui::Rect& frame)
{
    auto cell = make<OGQContentPageCollectionCell>();
    cell->setUpCell();
    cell->setFrame(frame);
    cell->build(frame);
    return cell;
}

void OGQContentPageCollectionCell::build(const ui::Rect& frame)
{
    const double w = frame.width();
    const double h = frame.height();
    selectionOverlayView_ = ui::View::create({0, 0, w, h});
    selectionOverlayView_->setAutoresizingMask(kFlexibleSize);
    // At 0.9 opacity a little of the page shows through the overlay.
    selectionOverlayView_->setBackgroundColor(ui::Color{accentColor_.red, accentColor_.green, accentColor_.blue, 0.9});
    selectionOverlayView_->setHidden(true);
    const std::string bundle = OGQResources::ogqBundleName();
    const cg::Image background = OGQUIImageHelpers::imageNamed("contentBrowser_selectedItemThumb_bg.png", bundle);
    const cg::Size size = background.size();
    // Centres the mark at the background image's size: an image 61 wide in a cell 200 wide would
    // start at 69.5, which rounds to 70.
    auto container = ui::View::create(
        {std::round(float((w - size.width) / 2)), std::round(float((h - size.height) / 2)), size.width, size.height});
    // With all four margins flexible and the size fixed, the mark stays centred when the overlay
    // is resized.
    container->setAutoresizingMask(ui::ViewAutoresizingFlexibleLeftMargin | ui::ViewAutoresizingFlexibleRightMargin |
                                   ui::ViewAutoresizingFlexibleTopMargin | ui::ViewAutoresizingFlexibleBottomMargin);
    // The order is the stacking order, background first. Both views take the background's size,
    // whatever the second image's own size is.
    for (const cg::Image& image :
         {background, OGQUIImageHelpers::templateImageNamed("contentBrowser_selectedItemThumb.png", bundle)}) {
        auto view = ui::ImageView::create(image);
        view->setFrame({0, 0, size.width, size.height});
        container->addSubview(view);
    }
    selectionOverlayView_->addSubview(container);
    contentView()->addSubview(selectionOverlayView_);

    // On the phone both border pointers stay null, which applyLayoutAttributes uses as its test.
    if (!OGQUIDeviceCurrentDeviceIsPad())
        return;
    const double d = OGQViewConstants::dividerSize();
    // The left line starts below the top one, so the two do not overlap in the corner.
    leftBorderView_ = ui::View::create({0, d, d, h});
    leftBorderView_->setAutoresizingMask(ui::ViewAutoresizingFlexibleHeight);
    topBorderView_ = ui::View::create({0, 0, w, d});
    topBorderView_->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth);
    for (const auto& border : {leftBorderView_, topBorderView_}) {
        border->setBackgroundColor(OGQViewConstants::cellBorderColor());
        contentView()->addSubview(border);
    }
}

void OGQContentPageCollectionCell::setPageData(std::shared_ptr<OGQContentPageData> page)
{
    pageData_ = std::move(page);
    // The old view goes first, also when the new page is null, so a reused cell does not keep
    // showing its earlier page.
    if (pageContentView_)
        pageContentView_->removeFromSuperview();
    // The page's view is requested for the cell's present size, so the cell should have its frame
    // before it gets its page.
    pageContentView_ = pageData_ ? pageData_->contentViewForSize(frame().size) : nullptr;
    if (!pageContentView_)
        return;
    if (OGQUIDeviceCurrentDeviceIsPad())
        pageContentView_->setAutoresizingMask(kFlexibleSize);
    // Index 0 puts the page beneath the overlay and the borders, which were added earlier.
    contentView()->insertSubview(pageContentView_, 0);
}

void OGQContentPageCollectionCell::setAccentColor(const ui::Color& color)
{
    accentColor_ = color;
    // The colour's own alpha applies here, so the caller decides how much of the page shows
    // through.
    selectionOverlayView_->setBackgroundColor(color);
}

void OGQContentPageCollectionCell::setSelected(bool selected)
{
    ui::CollectionViewCell::setSelected(selected);
    // Reads the state back from the base class, so the overlay follows what that class has stored.
    selectionOverlayView_->setHidden(!isSelected());
}

void OGQContentPageCollectionCell::applyLayoutAttributes(const ui::CollectionViewLayoutAttributes& attributes)
{
    ui::CollectionViewCell::applyLayoutAttributes(attributes);
    // The phone leaves here, so the resizing of the content view below is also for the pad only.
    if (!leftBorderView_)
        return;
    const long item = attributes.indexPath().item;
    // Item 0 shows neither line, items 1, 3 and 5 only the top one, and items 2, 4 and 6 both, as
    // fits two columns after a first item that stands alone.
    leftBorderView_->setHidden(item == 0 || item % 2 == 1);
    topBorderView_->setHidden(item == 0);
    const ui::Rect content = contentView()->frame();
    // The content view takes over the cell's size but keeps its own origin; comparing first avoids
    // setting an unchanged frame.
    if (frame().size != content.size)
        contentView()->setFrame({content.origin.x, content.origin.y, frame().width(), frame().height()});
}
