/*
 * Works out a pinned header's offset, adjusts the header entries in a layout's element list or
 * adds one, and centres a spinner on a button.
 */
#include "sharedui/content/pages/OGQPinnedHeader.h"

#include <algorithm>
#include <cmath>

double OGQPinnedHeaderOffset(double y, double L, double C, double B, double T, OGQPinnedHeaderRest rest)
{
    // With L 500, C 800, B 400 and y 300, only 200 remain, so y becomes 100. An inset of 20 then
    // gives 100 at the top edge and 120 when floating.
    if (L < C && L - y < B)
        y = std::max(0.0, L - B);
    return rest == OGQPinnedHeaderRest::AtTheTopEdge ? std::max(y, T) : y + T;
}

void OGQPinHeaderAttributes(std::vector<ui::CollectionViewLayoutAttributesPtr>& all,
                            const std::function<void(ui::CollectionViewLayoutAttributes&)>& adjust,
                            const std::function<ui::CollectionViewLayoutAttributesPtr()>& header)
{
    bool found = false;
    for (auto& attributes : all) {
        if (attributes && attributes->representedElementKind() == ui::CollectionElementKindSectionHeader) {
            attributes = attributes->copy();
            adjust(*attributes);
            found = true;
        }
    }
    // This entry is not passed to adjust, so header() has to return it already placed; null adds
    // nothing.
    if (!found)
        if (auto attributes = header())
            all.push_back(attributes);
}

void OGQPlaceSpinnerOverButton(ui::View& spinner, const ui::Rect& buttonFrame)
{
    spinner.setCenter(ui::Point{std::round(float(buttonFrame.minX() + buttonFrame.width() / 2)),
                                std::round(float(buttonFrame.minY() + buttonFrame.height() / 2))});
    spinner.setAutoresizingMask(ui::ViewAutoresizingFlexibleLeftMargin | ui::ViewAutoresizingFlexibleRightMargin |
                                ui::ViewAutoresizingFlexibleTopMargin | ui::ViewAutoresizingFlexibleBottomMargin);
}
