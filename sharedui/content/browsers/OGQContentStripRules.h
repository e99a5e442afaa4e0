#pragma once

#include "platform/ui/kernel/Geometry.h"

#include <optional>

namespace ui {
class CollectionViewLayout;
}

// The resting rules of a horizontal strip of cells, shared by the browser's strip and the organizer's project
// list.

// The offset that centres the cell nearest the middle of the visible width at `proposed` (on equal distances
// the first one found). With no cell in view the proposed offset stands.
ui::Point OGQOffsetCentringNearestCell(const ui::CollectionViewLayout& layout, ui::Point proposed);

// A release of a drag, in x.
struct OGQStripRelease {
    double velocity;  // points per millisecond
    double target;    // the resting offset the release would reach
    double current;   // the offset at release
    double dragStart; // the offset when the drag began (or the last target chosen)
};

// A flick always moves at least one cell: the cell index the release steps to from `targetIndex` (the cell
// resting at the target), or none when the target stands (a slow release, a flick that carries, or a step
// outside 0...lastIndex).
std::optional<long> OGQFlickStepIndex(const OGQStripRelease& release, long targetIndex, long lastIndex);
