#pragma once

#include <cstddef>

namespace ui {
class ScrollView;
}

// The positions of pages lying over a sideways paging scroll view, as the tour and the tutorials give them:
// 0 for the page in view, one unit a page width, limited to -1 … 1, the first page to at most 0.4999 and
// the last to at least -0.4999 (single precision).
double OGQPagePosition(const ui::ScrollView& scrollView, std::size_t page, std::size_t pageCount);
// The page the offset shows most of, rounded half away from zero; 0 when not past the start, at most the count.
long OGQCurrentPage(const ui::ScrollView& scrollView, std::size_t pageCount);
// How far a page's description moves when its heading moves by `headingOffset`: ahead of it by a third more,
// by at most 75 points more.
double OGQDescriptionOffset(double headingOffset);
