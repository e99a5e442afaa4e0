/*
 * Strokes thin lines and rounded outlines on table cells. Each drawing function works out end
 * points or a path from the cell's current frame and ends in cellAppearanceAddShape, which puts
 * one new shape layer on the content view. The paths do not follow later size changes, so the cell
 * needs its final size before a call.
 */
#include "ui/assets/psd/VoruzaStorageTableViewCellAppearance.h"

#include "platform/ca/Layer.h"
#include "platform/foundation/Device.h"
#include "platform/ui/controls/BezierPath.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/lists/TableViewCell.h"

namespace {

// An unspecified idiom counts like a phone here: only a tablet draws.
bool cellAppearanceDraws()
{
    return ns::Device::userInterfaceIdiom() == ns::Device::Idiom::Pad;
}

// One device pixel wide, nothing filled. The platform's shape layer has no line join to set; its joins are round.
void cellAppearanceAddShape(ui::TableViewCell& cell, cg::Path path, const ui::Color& color)
{
    // Each call adds a layer above the earlier ones and replaces none, so the order of calls
    // decides what covers what.
    auto shape = ca::ShapeLayer::create();
    shape->setFrame(cell.contentView()->bounds());
    shape->setPath(std::move(path));
    shape->setFillColor(std::nullopt);
    shape->setStrokeColor(color);
    // On a screen of scale 2 this is half a point, on scale 1 a whole one.
    shape->setLineWidth(1.0 / ui::Screen::mainScreen()->scale());
    cell.contentView()->layer()->addSublayer(shape);
}

cg::Path cellAppearanceLine(ui::Point from, ui::Point to)
{
    cg::Path path;
    path.moveTo(from.x, from.y);
    path.lineTo(to.x, to.y);
    return path;
}

} // namespace

namespace VoruzaStorageCustomAppearance {

void drawLineWithStartingPt(ui::TableViewCell& cell, ui::Point from, ui::Point to, const ui::Color& color)
{
    if (!cellAppearanceDraws())
        return;
    cellAppearanceAddShape(cell, cellAppearanceLine(from, to), color);
}

void drawSeparatorWithColor(ui::TableViewCell& cell, const std::optional<ui::Color>& color)
{
    const ui::Size size = cell.frame().size;
    drawLineWithStartingPt(cell, {0, size.height}, {size.width, size.height},
                           color.value_or(ui::Color{230 / 255.0, 233 / 255.0, 234 / 255.0, 1}));
}

void drawSidesWithColor(ui::TableViewCell& cell, const std::optional<ui::Color>& color)
{
    const ui::Size size = cell.frame().size;
    const ui::Color side = color.value_or(ui::Color{219 / 255.0, 221 / 255.0, 227 / 255.0, 1});
    drawLineWithStartingPt(cell, {0, 0}, {0, size.height}, side);
    drawLineWithStartingPt(cell, {size.width, 0}, {size.width, size.height}, side);
}

// The edges are a bit mask: 2 rounds the top corners and leaves the bottom open, 8 does the
// reverse, and 2 | 8 = 10 gives the closed outline. Other bits are ignored; with neither of these
// set nothing is drawn.
void drawCurveWithEdges(ui::TableViewCell& cell, unsigned edges, double cornerRadius, const ui::Color& color)
{
    if (!cellAppearanceDraws())
        return;
    const bool top = (edges & kEdgeTop) != 0, bottom = (edges & kEdgeBottom) != 0;
    if (!top && !bottom)
        return;
    const ui::Size size = cell.frame().size;
    const unsigned corners = top && bottom ? ui::RectCornerAllCorners
                             : top         ? (ui::RectCornerTopLeft | ui::RectCornerTopRight)
                                           : (ui::RectCornerBottomLeft | ui::RectCornerBottomRight);
    auto outline = ui::BezierPath::bezierPathWithRoundedRect({0, 0, size.width, size.height}, corners,
                                                             {cornerRadius, cornerRadius});
    cellAppearanceAddShape(cell, outline->path(), color);
    if (top && bottom)
        return;
    // The open edge's line, covered in the cell's own colour.
    const ui::Color cover = cell.backgroundColor().value_or(ui::Color{1, 1, 1, 1});
    // For edges 2 on a 320 x 44 cell the cover runs along y = 44 from x = 1 to x = 319. It is
    // added after the outline so that it lies over it, and it stops a point short at each end so
    // that the side lines stay whole.
    const double y = top ? size.height : 0;
    cellAppearanceAddShape(cell, cellAppearanceLine({1, y}, {size.width - 1, y}), cover);
}

} // namespace VoruzaStorageCustomAppearance
