/*
 * Turns a scroll view's offset and width into page positions, the current page and a description's
 * shift; nothing is stored between calls.
 */
#include "sharedui/paging/OGQPagePositions.h"

#include "platform/ui/lists/ScrollView.h"

#include <algorithm>
#include <cmath>

namespace {
// Single precision, as the positions are limited.
constexpr float kEdgePosition = 0.4999f;
} // namespace

double OGQPagePosition(const ui::ScrollView& scrollView, std::size_t page, std::size_t pageCount)
{
    const double w = scrollView.bounds().width();
    if (w <= 0)
        return 0;
    const double start = std::ceil(float(double(page) * w));
    // With pages 320 wide, page 1 at offset 80 gives (320 - 80) / 320 = 0.75.
    double position = (start - scrollView.contentOffset().x) / w;
    const bool first = page == 0, last = page + 1 == pageCount;
    if (position < -1)
        position = -1;
    // A single page is both first and last, so both edge limits hold for it.
    if (last && position < -kEdgePosition)
        position = -kEdgePosition;
    if (position > 1)
        position = 1;
    if (first && position >= kEdgePosition)
        position = kEdgePosition;
    return position;
}

long OGQCurrentPage(const ui::ScrollView& scrollView, std::size_t pageCount)
{
    const double w = scrollView.bounds().width();
    if (w <= 0)
        return 0;
    const float page = std::round(float(scrollView.contentOffset().x / w));
    // Written as a negation so that NaN also ends here, before the cast.
    if (!(page > 0))
        return 0;
    return std::min(long(page), long(pageCount));
}

double OGQDescriptionOffset(double headingOffset)
{
    const double a = std::fabs(headingOffset);
    // 100 gives 135; past about 214 the 75 is the smaller addition, so -300 gives -375.
    return headingOffset == 0 ? 0 : std::copysign(std::min(1.35 * a, a + 75), headingOffset);
}
