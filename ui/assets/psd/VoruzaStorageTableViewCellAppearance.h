#pragma once

#include "platform/ui/kernel/Geometry.h"

#include <optional>

namespace ui {
class TableViewCell;
}

// Hairlines on table cells, drawn as one-device-pixel shape layers on the cell's content view: a line, the bottom
// separator, the two sides, and outlines rounded at the top, the bottom or both. Tablet only: on a phone each does
// nothing. Edges for the outline: 2 the top, 8 the bottom.
namespace VoruzaStorageCustomAppearance {

inline constexpr unsigned kEdgeTop = 2;
inline constexpr unsigned kEdgeBottom = 8;

void drawLineWithStartingPt(ui::TableViewCell& cell, ui::Point from, ui::Point to, const ui::Color& color);
// Along the bottom edge; none draws it in red 230, green 233, blue 234.
void drawSeparatorWithColor(ui::TableViewCell& cell, const std::optional<ui::Color>& color);
// Along the left and right edges; none draws them in red 219, green 221, blue 227.
void drawSidesWithColor(ui::TableViewCell& cell, const std::optional<ui::Color>& color);
void drawCurveWithEdges(ui::TableViewCell& cell, unsigned edges, double cornerRadius, const ui::Color& color);

} // namespace VoruzaStorageCustomAppearance
