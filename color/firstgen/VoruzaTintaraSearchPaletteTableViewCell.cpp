/*
 * Draws one theme as a row: a strip of five colour swatches with a tick to its right. create sets
 * up the cell and then builds the subviews, layoutSubviews gives them their frames, and show fills
 * in a theme; prepareForReuse blanks the row between themes. The subviews are held weakly and
 * owned by the view tree, so they are locked before use. The two static swatch helpers work on any
 * strip and keep no state.
 */
#include "color/firstgen/VoruzaTintaraSearchPaletteTableViewCell.h"

#include "color/firstgen/VoruzaTintaraCommon.h"
#include "platform/ui/controls/ImageView.h"

namespace {

const cg::Color kSearchPaletteTableViewCellWhite{1, 1, 1, 1};
const cg::Color kClear{0, 0, 0, 0};
// The storyboard's layout: the strip inset from the row, the tick at its right.
constexpr double kSearchPaletteTableViewCellInset = 8;
// Side of the square tick image, also taken off the strip's width in layoutSubviews.
constexpr double kTick = 30;

} // namespace

std::shared_ptr<VoruzaTintaraSearchPaletteTableViewCell>
VoruzaTintaraSearchPaletteTableViewCell::create(const std::string& reuseIdentifier)
{
    auto cell = make<VoruzaTintaraSearchPaletteTableViewCell>();
    // Has to come before build, which uses the content view and the selected background.
    cell->setUpCell(ui::TableViewCellStyle::Default, reuseIdentifier);
    cell->build();
    return cell;
}

void VoruzaTintaraSearchPaletteTableViewCell::build()
{
    // As loaded from the storyboard: 320 by 55 at its origin, no highlight when selected.
    const ui::Rect f = frame();
    setFrame({f.origin.x, f.origin.y, kWidth, kHeight});
    selectedBackgroundView()->setBackgroundColor(kClear);
    auto strip = ui::View::create();
    contentView()->addSubview(strip);
    strip_ = strip;
    addSwatches(*strip, swatches_);
    auto check =
        ui::ImageView::create(VoruzaTintaraCommon::getImageFromTintaraResource("VoruzaTintaraButtonCheckLight"));
    // The tick stays hidden until show is given a checked theme.
    check->setHidden(true);
    contentView()->addSubview(check);
    check_ = check;
    // No subview has a frame yet; this asks for the layout pass that sets them.
    setNeedsLayout();
}

void VoruzaTintaraSearchPaletteTableViewCell::addSwatches(ui::View& strip, Swatches& swatches)
{
    for (auto& swatch : swatches) {
        auto view = ui::View::create();
        view->setBackgroundColor(kSearchPaletteTableViewCellWhite);
        strip.addSubview(view);
        swatch = view;
    }
}

void VoruzaTintaraSearchPaletteTableViewCell::layOutSwatches(const ui::View& strip, const Swatches& swatches)
{
    // The strip must have its frame already. A strip 266 wide gives five swatches of 53.2, the
    // third starting at 106.4.
    const double width = strip.bounds().size.width / static_cast<double>(swatches.size());
    for (std::size_t i = 0; i < swatches.size(); ++i)
        if (auto view = swatches[i].lock())
            view->setFrame({width * static_cast<double>(i), 0, width, strip.bounds().size.height});
}

std::shared_ptr<ui::View> VoruzaTintaraSearchPaletteTableViewCell::viewSwatch(int number) const
{
    // Numbers outside 1 to 5 give null instead of reading past the array.
    return number >= 1 && number <= 5 ? swatches_[std::size_t(number - 1)].lock() : nullptr;
}

void VoruzaTintaraSearchPaletteTableViewCell::show(const VoruzaTintaraTheme& theme)
{
    for (std::size_t i = 0; i < swatches_.size(); ++i) {
        cg::Color colour = kSearchPaletteTableViewCellWhite;
        // Any link may be absent: the swatch list, the slot, or its colour. A theme with three
        // swatches leaves the last two white, so no colour of an earlier theme stays behind.
        if (theme.swatches && i < theme.swatches->swatchArray.size() && theme.swatches->swatchArray[i] &&
            theme.swatches->swatchArray[i]->swatchColor)
            colour = *theme.swatches->swatchArray[i]->swatchColor;
        if (auto view = swatches_[i].lock())
            view->setBackgroundColor(colour);
    }
    if (auto strip = strip_.lock())
        strip->setBackgroundColor(kSearchPaletteTableViewCellWhite);
    setBackgroundColor(kClear);
    if (auto check = check_.lock())
        check->setHidden(!theme.isChecked);
}

void VoruzaTintaraSearchPaletteTableViewCell::prepareForReuse()
{
    ui::TableViewCell::prepareForReuse();
    if (auto check = check_.lock())
        check->setHidden(true);
    for (auto& swatch : swatches_)
        if (auto view = swatch.lock())
            view->setBackgroundColor(kSearchPaletteTableViewCellWhite);
}

void VoruzaTintaraSearchPaletteTableViewCell::layoutSubviews()
{
    ui::TableViewCell::layoutSubviews();
    const ui::Rect b = contentView()->bounds();
    auto strip = strip_.lock();
    if (!strip)
        return;
    // Three insets: left of the strip, between strip and tick, and right of the tick. A row of 320
    // by 55 gives a strip of 320 - 24 - 30 = 266 by 39 and a tick at x 282, y 12.5. The max keeps
    // a very narrow row from getting a negative width.
    strip->setFrame({kSearchPaletteTableViewCellInset, kSearchPaletteTableViewCellInset,
                     std::max(0.0, b.size.width - 3 * kSearchPaletteTableViewCellInset - kTick),
                     b.size.height - 2 * kSearchPaletteTableViewCellInset});
    layOutSwatches(*strip, swatches_);
    if (auto check = check_.lock())
        check->setFrame(
            {b.size.width - kSearchPaletteTableViewCellInset - kTick, (b.size.height - kTick) / 2, kTick, kTick});
}
