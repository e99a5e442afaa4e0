/*
 * Joins child snapshots into one run of elements, translating between positions counted over the
 * whole and positions within a child, both when children are added and when a range is drawn.
 */
#include "engine/view/Drawable.h"

#include <algorithm>

namespace view::impl {

SnapshotVector::SnapshotVector(const SnapshotVector& other)
    : size_(other.size_), back_(other.back_), fback_(other.fback_)
{
    children_.reserve(other.children_.size());
    for (const auto& child : other.children_)
        children_.emplace_back(child->clone());
}

void SnapshotVector::push_back(Snapshot* adopted)
{
    std::unique_ptr<Snapshot> child(adopted);
    const unsigned long childSize = child->size();
    if (childSize != 0) {
        // Uses the size before this child is added: with 3 elements held and a child whose back is
        // 1, back_ becomes 4. Empty children leave the back untouched.
        back_ = size_ + child->back();
        fback_ = child->fback();
        size_ += childSize;
    }
    children_.push_back(std::move(child));
}

void SnapshotVector::draw(renderer::Context& context, bool alone, const geom::Affinity<float>& transform,
                          const geom::Affinity<float>& inverse, const geom::Box<float>& contentBox,
                          const geom::Box<float>& pixelBox, unsigned long first, const StartState& start,
                          unsigned long end) const
{
    unsigned long offset = 0;
    for (const auto& child : children_) {
        const unsigned long size = child->size(), childEnd = offset + size;
        if (size != 0 && childEnd > first && offset < end) {
            // Only the child holding first resumes from start; later ones begin at 0.
            const bool resumes = first >= offset;
            child->draw(context, alone, transform, inverse, contentBox, pixelBox, resumes ? first - offset : 0,
                        resumes ? start : StartState(), std::min(end, childEnd) - offset);
        }
        if (offset >= end)
            break;
        offset = childEnd;
    }
}

} // namespace view::impl
