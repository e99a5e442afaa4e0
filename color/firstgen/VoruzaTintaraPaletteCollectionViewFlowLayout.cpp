/*
 * Serves a list's layout from a dynamic animator, so that single elements can be moved while the
 * list scrolls. The first prepareLayout copies the flow layout's attributes into one attachment
 * each; from then on both attribute queries read the animator first and use the flow layout for
 * what it lacks. shouldInvalidateLayoutForBoundsChange does the moving as a side effect of being
 * asked. The animator is the state they all share, and it is not rebuilt once made.
 */
#include "color/firstgen/VoruzaTintaraPaletteCollectionViewFlowLayout.h"

#include "platform/foundation/Log.h"
#include "platform/ui/gestures/PanGestureRecognizer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// The index path alone is not enough: a cell and a supplementary view can have the same one, so
// category and kind must match as well.
bool sameElement(const ui::CollectionViewLayoutAttributes& a, const ui::CollectionViewLayoutAttributes& b)
{
    return a.representedElementCategory() == b.representedElementCategory() &&
           a.representedElementKind() == b.representedElementKind() && a.indexPath() == b.indexPath();
}

} // namespace

std::shared_ptr<VoruzaTintaraPaletteCollectionViewFlowLayout> VoruzaTintaraPaletteCollectionViewFlowLayout::create()
{
    auto layout = std::shared_ptr<VoruzaTintaraPaletteCollectionViewFlowLayout>(
        new VoruzaTintaraPaletteCollectionViewFlowLayout());
    layout->initSetup();
    return layout;
}

void VoruzaTintaraPaletteCollectionViewFlowLayout::initSetup()
{
    setMinimumLineSpacing(8);
    setMinimumInteritemSpacing(2);
    setItemSize({340, 80});
}

void VoruzaTintaraPaletteCollectionViewFlowLayout::prepareLayout()
{
    // Has to come first: the content size and the attributes read below are results of this pass.
    ui::CollectionViewFlowLayout::prepareLayout();
    if (dynamicAnimator_)
        return;
    dynamicAnimator_ = std::make_unique<ui::DynamicAnimator>(*this);
    // Taking the whole content, not just the visible part, gives elements still off screen their
    // attachment as well.
    const ui::Size content = collectionViewContentSize();
    for (const auto& base :
         ui::CollectionViewFlowLayout::layoutAttributesForElementsInRect({0, 0, content.width, content.height})) {
        // The animator's own copy: the flow layout remakes its attributes at each pass.
        auto item = base->copy();
        // The anchor is the centre the flow layout chose, so it marks the element's place of rest.
        // The scroll handling below measures the touch's distance from it.
        auto attachment = ui::AttachmentBehavior::create(item, item->center());
        attachment->setLength(0);
        attachment->setDamping(0);
        attachment->setFrequency(0);
        dynamicAnimator_->addBehavior(attachment);
    }
}

std::vector<ui::CollectionViewLayoutAttributesPtr>
VoruzaTintaraPaletteCollectionViewFlowLayout::layoutAttributesForElementsInRect(const ui::Rect& rect) const
{
    if (!dynamicAnimator_)
        return ui::CollectionViewFlowLayout::layoutAttributesForElementsInRect(rect);
    auto found = dynamicAnimator_->itemsInRect(rect);
    const auto& held = dynamicAnimator_->behaviors();
    for (const auto& base : ui::CollectionViewFlowLayout::layoutAttributesForElementsInRect(rect)) {
        // Compared with every held behavior, not just with the items found: an element shifted out
        // of rect must not come back a second time at its unshifted place.
        const bool attached = std::any_of(held.begin(), held.end(), [&](const auto& behavior) {
            return !behavior->layoutItems().empty() && sameElement(*behavior->layoutItems().front(), *base);
        });
        if (!attached)
            found.push_back(base);
    }
    return found;
}

ui::CollectionViewLayoutAttributesPtr
VoruzaTintaraPaletteCollectionViewFlowLayout::layoutAttributesForItemAtIndexPath(const ns::IndexPath& path) const
{
    if (dynamicAnimator_)
        if (auto item = dynamicAnimator_->layoutAttributesForCellAtIndexPath(path))
            return item;
    return ui::CollectionViewFlowLayout::layoutAttributesForItemAtIndexPath(path);
}

bool VoruzaTintaraPaletteCollectionViewFlowLayout::shouldInvalidateLayoutForBoundsChange(
    const ui::Rect& newBounds) const
{
    ui::CollectionView* list = collectionView();
    if (!list || !dynamicAnimator_)
        return false;
    // Positive when the proposed bounds lie further down the content than the present ones.
    const double delta = newBounds.origin.y - list->bounds().origin.y;
    const ui::Point touch = list->panGestureRecognizer()->locationInView(list);
    char line[64];
    std::snprintf(line, sizeof line, "Touch Points %f %f", touch.x, touch.y);
    ns::logDebug(line);
    for (const auto& behavior : dynamicAnimator_->behaviors()) {
        auto* attachment = dynamic_cast<ui::AttachmentBehavior*>(behavior.get());
        if (!attachment || attachment->layoutItems().empty())
            continue;
        const float distance = std::fabs(static_cast<float>(touch.y - attachment->anchorPoint().y));
        // A touch 250 points from the anchor gives 0.5, one at 500 gives 1, and one on the
        // anchor's own height gives 0.
        const double resistance = distance / kResistanceDistance;
        const auto& item = attachment->layoutItems().front();
        ui::Point centre = item->center();
        centre.y += std::min(delta, delta * resistance);
        item->setCenter(centre);
        // The animator keeps its own state for each item and has to be told of a centre set from
        // outside.
        dynamicAnimator_->updateItemUsingCurrentState(*item);
    }
    return false;
}
