#include "device/clipboard/ui/VoruzaDeviceClipboardCollectionViewCoverFlowLayout.h"

#include "device/clipboard/ui/VoruzaDeviceClipboardLayoutConstants.h"

#include <algorithm>
#include <cmath>
#include <numbers>

using CoverFlow = VoruzaDeviceClipboardCollectionViewCoverFlowLayout;

std::shared_ptr<CoverFlow> CoverFlow::init()
{
    return std::shared_ptr<CoverFlow>(new CoverFlow());
}

ui::Size CoverFlow::cellSize() const
{
    return {COVERFLOW_ITEM_WIDTH, COVERFLOW_ITEM_HEIGHT};
}

long clipboardNumberOfItems(const ui::CollectionView* view)
{
    if (!view)
        return 0;
    long n = 0;
    for (long section = 0; section < view->numberOfSections(); ++section)
        n += view->numberOfItemsInSection(section);
    return n;
}

long CoverFlow::numberOfItems() const
{
    return clipboardNumberOfItems(collectionView());
}

double CoverFlow::calculateXOffset(const ns::IndexPath& path) const
{
    return padding_ + COVERFLOW_ITEM_WIDTH * double(path.item);
}

void CoverFlow::prepareLayout()
{
    if (ui::CollectionView* view = collectionView()) {
        view->setShowsHorizontalScrollIndicator(false);
        view->setBackgroundColor(ui::Color{0, 0, 0, 0});
        view->setDecelerationRate(0.15);
    }
}

ui::Size CoverFlow::collectionViewContentSize() const
{
    ui::CollectionView* view = collectionView();
    return {double(numberOfItems() + 1) * COVERFLOW_ITEM_WIDTH, view ? view->frame().height() : 0};
}

std::vector<ui::CollectionViewLayoutAttributesPtr> CoverFlow::layoutAttributesForElementsInRect(const ui::Rect&) const
{
    std::vector<ui::CollectionViewLayoutAttributesPtr> all;
    ui::CollectionView* view = collectionView();
    if (!view || view->numberOfSections() == 0)
        return all;
    const long n = numberOfItems();
    all.reserve(std::size_t(n));
    for (long i = 0; i < n; ++i)
        all.push_back(layoutAttributesForItemAtIndexPath(ns::IndexPath::indexPathForItem(i, 0)));
    return all;
}

ClipboardCoverFlowPlacement CoverFlow::placementForItem(long item, double offsetX) const
{
    ClipboardCoverFlowPlacement r;
    // The numbers are single precision where the carousel has always computed them so.
    const float x = float(calculateXOffset(ns::IndexPath::indexPathForItem(item, 0)));
    const float d = std::floor(std::fabs(x - float(padding_)) - float(offsetX));
    const float p = std::min(d / 512.0f, 7.99f);
    r.p = p;
    const float bend = std::cosh(p / 10.0f) - 1.0f;
    r.scale = std::max(0.9f, 1.0f - 25.0f * bend);
    r.angle = 10.0f * p > 60.0f ? -60.0f : -10.0f * p;

    const float q = std::fabs(p);
    const double poly = -4118.6 * double(std::pow(q, 5.0f)) + double(11573.0f * std::pow(q, 4.0f)) -
                        double(11032.0f * std::pow(q, 3.0f)) + double(3756.0f * std::pow(q, 2.0f)) - 179.6 * double(q) +
                        2.25;
    r.m = poly > 0 ? 320 - 4.35 * poly : 320;
    double e = 0;
    if (p > 0)
        e = std::max(0.0, (double(p) - 1) * r.m);
    else if (p < 0)
        e = -std::max(0.0, (-1 - double(p)) * r.m);
    r.t = std::clamp(double(p) * r.m + e, -10000.0, 10000.0);
    // Whole cards from the centre, rounded: the whole part alone gave the card just off the scroll position and its
    // neighbour the same 99, and the neighbour, drawn later, covered the card in the middle for the whole drag.
    r.zIndex = std::max(0L, 100 - std::lround(std::fabs(double(p))));
    r.alpha = 0.75 * double(p);
    r.hasTransform = std::fabs(r.t) <= 1500;
    if (r.hasTransform) {
        ca::Transform3D perspective;
        perspective.m34 = double(-1.0f / 650.0f);
        r.transform = perspective.scale(r.scale, r.scale, 1)
                          .rotate(double(r.angle) * std::numbers::pi / 180, 0, 1, 0)
                          .translate(-r.t, 0, -100 * double(bend));
    }
    return r;
}

ui::CollectionViewLayoutAttributesPtr CoverFlow::layoutAttributesForItemAtIndexPath(const ns::IndexPath& path) const
{
    auto attributes = ui::CollectionViewLayoutAttributes::layoutAttributesForCellWithIndexPath(path);
    attributes->setFrame({calculateXOffset(path), 0, COVERFLOW_ITEM_WIDTH, COVERFLOW_ITEM_HEIGHT});
    ui::CollectionView* view = collectionView();
    const ClipboardCoverFlowPlacement placed = placementForItem(path.item, view ? view->contentOffset().x : 0);
    attributes->setZIndex(placed.zIndex);
    attributes->setAlpha(placed.alpha);
    if (placed.hasTransform)
        attributes->setTransform3D(placed.transform);
    return attributes;
}

ui::Point CoverFlow::targetContentOffsetForProposedContentOffset(ui::Point proposed, ui::Point) const
{
    const long n = numberOfItems();
    // An empty carousel has no card to rest on: its start, not a card before it.
    if (n == 0)
        return {0, proposed.y};
    const float r = std::round(float(proposed.x) / 512.0f);
    return {std::min(double(r) * COVERFLOW_ITEM_WIDTH, double(n - 1) * COVERFLOW_ITEM_WIDTH), proposed.y};
}
