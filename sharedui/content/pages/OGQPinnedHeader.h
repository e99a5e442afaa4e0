#pragma once

#include "platform/ui/lists/CollectionView.h"

#include <functional>
#include <vector>

// Where a pinned page header goes: how far below its natural place, given the content offset y, the layout's
// content height L, the view's content size height C, its bounds height B and the top inset T. When the content
// shrank (L < C) and what remains below the offset is shorter than the view, it is placed for L - B (0 at
// least). Pinned at the top edge, it never rises above the inset; floating, it rides the inset below the
// offset. Shared by the browser's and the organizer's page lists.
enum class OGQPinnedHeaderRest { AtTheTopEdge, BelowTheInset };
double OGQPinnedHeaderOffset(double y, double L, double C, double B, double T, OGQPinnedHeaderRest rest);

// A flow layout's elements in a rectangle with each header entry replaced by an adjusted copy (the layout keeps
// its own); when the rectangle holds no header, the one from `header()` is appended, so a pinned header stays
// laid out after its natural place scrolled away.
void OGQPinHeaderAttributes(std::vector<ui::CollectionViewLayoutAttributesPtr>& all,
                            const std::function<void(ui::CollectionViewLayoutAttributes&)>& adjust,
                            const std::function<ui::CollectionViewLayoutAttributesPtr()>& header);

// Centres a header's spinner on a button's frame (whole points), keeping its place as the header resizes.
void OGQPlaceSpinnerOverButton(ui::View& spinner, const ui::Rect& buttonFrame);
