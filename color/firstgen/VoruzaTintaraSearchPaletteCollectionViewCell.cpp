/*
 * Builds a row of five swatches on a scroll view and turns sideways scrolling into a pull reported
 * to a delegate. Creation fixes the size and view tree, and layout then fits the strip and
 * swatches to the current bounds. While a pull runs, scroll events move the scroll view by the
 * reported distance; the end of the drag or of the deceleration puts everything back. The pulling
 * and decelerating flags link these callbacks, so they must be cleared together.
 */
#include "color/firstgen/VoruzaTintaraSearchPaletteCollectionViewCell.h"

#include <algorithm>

namespace {

const cg::Color kSearchPaletteCollectionViewCellWhite{1, 1, 1, 1};
constexpr double kInset = 8;

} // namespace

std::shared_ptr<VoruzaTintaraSearchPaletteCollectionViewCell>
VoruzaTintaraSearchPaletteCollectionViewCell::create(const ui::Rect& frame)
{
    // build() calls shared_from_this(), which needs an object already owned by a shared pointer;
    // that is why it runs here and not in the constructor.
    auto cell = make<VoruzaTintaraSearchPaletteCollectionViewCell>();
    cell->setUpCell();
    cell->setFrame(frame);
    cell->build();
    return cell;
}

void VoruzaTintaraSearchPaletteCollectionViewCell::build()
{
    // As loaded from the storyboard: 320 by 55 at its origin.
    const ui::Rect f = frame();
    setFrame({f.origin.x, f.origin.y, kWidth, kHeight});
    // The content is the cell's width, so a pull is the scroll view's bounce past its edge and a release
    // springs back to the start.
    auto scroll = ui::ScrollView::create(contentView()->bounds());
    scroll->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight);
    scroll->setContentSize(contentView()->bounds().size);
    scroll->setAlwaysBounceHorizontal(true);
    scroll->setShowsHorizontalScrollIndicator(false);
    scroll->setShowsVerticalScrollIndicator(false);
    scroll->setDelegate(std::static_pointer_cast<VoruzaTintaraSearchPaletteCollectionViewCell>(shared_from_this()));
    contentView()->addSubview(scroll);
    // The members are weak: the view tree keeps the scroll view, strip and swatches alive, and
    // users must lock and test them.
    scroll_ = scroll;
    auto strip = ui::View::create();
    strip->setBackgroundColor(kSearchPaletteCollectionViewCellWhite);
    scroll->addSubview(strip);
    strip_ = strip;
    VoruzaTintaraSearchPaletteTableViewCell::addSwatches(*strip, swatches_);
    setNeedsLayout();
}

std::shared_ptr<ui::View> VoruzaTintaraSearchPaletteCollectionViewCell::viewSwatch(int number) const
{
    // Swatch 1 is index 0 and swatch 5 is index 4; 0, 6 or a negative number gives null instead of
    // reading outside the array.
    return number >= 1 && number <= 5 ? swatches_[std::size_t(number - 1)].lock() : nullptr;
}

void VoruzaTintaraSearchPaletteCollectionViewCell::layoutSubviews()
{
    ui::CollectionViewCell::layoutSubviews();
    auto scroll = scroll_.lock();
    auto strip = strip_.lock();
    if (!scroll || !strip)
        return;
    const ui::Rect b = scroll->bounds();
    scroll->setContentSize(b.size);
    // At 320 by 55 the strip is 304 by 39, with 8 points free on each side. The width stops at
    // zero when the cell is narrower than 16.
    strip->setFrame({kInset, kInset, std::max(0.0, b.size.width - 2 * kInset), b.size.height - 2 * kInset});
    VoruzaTintaraSearchPaletteTableViewCell::layOutSwatches(*strip, swatches_);
}

void VoruzaTintaraSearchPaletteCollectionViewCell::scrollViewDidScroll(ui::ScrollView& scroll)
{
    const double x = scroll.contentOffset().x;
    auto delegate = delegate_.lock();
    // Exactly 120 does not start a pull. The flag makes the start a single message per pull, and
    // it stays set if the offset falls below 120 again before the end.
    if (x > kPullStart && !isPulling_) {
        if (delegate)
            delegate->scrollingCellViewDidBeginScrolling(*this);
        isPulling_ = true;
    }
    if (!isPulling_)
        return;
    // With the finger down, an offset of 130 or 240 shows 120, and 300 shows 180. On the way back
    // the offset is scaled instead: released at 300 the ratio is 180 / 300 = 0.6, so 100 shows 60
    // and 0 shows 0, with no jump at the release.
    const double shown = isDeceleratingBackToZero_ ? x * decelerationRatio_ : std::max(x - kPullStart, kPullStart);
    if (delegate)
        delegate->scrollingCellViewDidChangePullOffset(*this, shown);
    scroll.setTransform(ui::AffineTransform::translation(shown, 0));
}

void VoruzaTintaraSearchPaletteCollectionViewCell::scrollViewWillEndDragging(ui::ScrollView& scroll, ui::Point,
                                                                             ui::Point* targetContentOffset)
{
    const double x = scroll.contentOffset().x;
    // A target of zero means the release will spring back. The test for a positive offset also
    // keeps the division below from dividing by zero.
    if (targetContentOffset && targetContentOffset->x == 0 && x > 0) {
        isDeceleratingBackToZero_ = true;
        decelerationRatio_ = std::max(x - kPullStart, kPullStart) / x;
    }
}

void VoruzaTintaraSearchPaletteCollectionViewCell::scrollViewDidEndDragging(ui::ScrollView& scroll, bool decelerate)
{
    // When the view goes on decelerating, the pull is still running, and
    // scrollViewDidEndDecelerating() ends it later.
    if (!decelerate)
        endPull(scroll);
}

void VoruzaTintaraSearchPaletteCollectionViewCell::scrollViewDidEndDecelerating(ui::ScrollView& scroll)
{
    endPull(scroll);
}

void VoruzaTintaraSearchPaletteCollectionViewCell::endPull(ui::ScrollView& scroll)
{
    if (auto delegate = delegate_.lock())
        delegate->scrollingCellViewDidEndScrolling(*this);
    // The flags are cleared before the offset is reset, so a scroll event caused by that reset
    // returns early and cannot set a new translation over the identity transform.
    isPulling_ = false;
    isDeceleratingBackToZero_ = false;
    scroll.setContentOffset({0, 0});
    scroll.setTransform(ui::AffineTransform::identity());
}

std::shared_ptr<VoruzaTintaraSearchPaletteHeaderCollectionViewCell>
VoruzaTintaraSearchPaletteHeaderCollectionViewCell::create(const ui::Rect& frame)
{
    auto cell = make<VoruzaTintaraSearchPaletteHeaderCollectionViewCell>();
    cell->setUpCell();
    cell->setFrame(frame);
    return cell;
}
