#include "engine/graphics/visits/Predicates.h"

#include "engine/graphics/FigureGraphic.h"
#include "engine/graphics/Group.h"
#include "engine/graphics/ImageGraphic.h"

namespace graphics {

bool DFIsVisible::beginGraphic(const Group& group)
{
    if (levels_ <= 0 && !group.isVisible()) {
        return false;
    }
    --levels_;
    return true;
}

void DFIsVisible::endGraphic(const Group&)
{
    ++levels_;
}

bool DFIsVisible::visitGraphic(const FigureGraphic& figure)
{
    return levels_ > 0 || figure.isVisible();
}

bool DFIsVisible::visitGraphic(const ImageGraphic& image)
{
    return levels_ > 0 || image.isVisible();
}

DFIsVisibleInBox::DFIsVisibleInBox(const geom::Box<float>& box, int levels)
    : stack_{geom::Affinity<float>::identity()}, box_(box), levels_(levels)
{
}

bool DFIsVisibleInBox::beginGraphic(const Group& group)
{
    if (levels_ <= 0 && !group.isVisible()) {
        return false;
    }
    --levels_;
    stack_.push_back(stack_.back() * group.transform());
    return true;
}

void DFIsVisibleInBox::endGraphic(const Group&)
{
    stack_.pop_back();
    ++levels_;
}

bool DFIsVisibleInBox::visitGraphic(const FigureGraphic& figure)
{
    if (levels_ <= 0 && !figure.isVisible()) {
        return false;
    }
    // A figure lives in its parent's coordinates: its own transform is not applied.
    return boxesMeet(mapBox(stack_.back(), figure.invalidationBounds()), box_);
}

bool DFIsVisibleInBox::visitGraphic(const ImageGraphic& image)
{
    if (levels_ <= 0 && !image.isVisible()) {
        return false;
    }
    return boxesMeet(mapBox(stack_.back() * image.transform(), image.bounds()), box_);
}

bool DFIsInFirstNChildren::beginGraphic(const Group&)
{
    if (depth_ == 0) {
        ++depth_;
        return true;
    }
    if (depth_ == 1) {
        ++count_;
    }
    // Only an entered group gets its endGraphic, so the depth rises only for one.
    const bool pass = passes(count_);
    if (pass) {
        ++depth_;
    }
    return pass;
}

void DFIsInFirstNChildren::endGraphic(const Group&)
{
    --depth_;
}

bool DFIsInFirstNChildren::leaf()
{
    if (depth_ == 1) {
        ++count_;
    }
    return passes(count_);
}

bool DFIsInFirstNChildren::visitGraphic(const FigureGraphic&)
{
    return leaf();
}

bool DFIsInFirstNChildren::visitGraphic(const ImageGraphic&)
{
    return leaf();
}

bool DFXandY::beginGraphic(const Group& group)
{
    const bool x = x_.beginGraphic(group);
    const bool y = y_.beginGraphic(group);
    // A group one side entered but the other refused gets no endGraphic from the walk: close it here, so that
    // side's stack and level count stay in step.
    if (x && !y) {
        x_.endGraphic(group);
    } else if (y && !x) {
        y_.endGraphic(group);
    }
    return x && y;
}

void DFXandY::endGraphic(const Group& group)
{
    x_.endGraphic(group);
    y_.endGraphic(group);
}

bool DFXandY::visitGraphic(const FigureGraphic& figure)
{
    const bool x = x_.visitGraphic(figure);
    const bool y = y_.visitGraphic(figure);
    return x && y;
}

bool DFXandY::visitGraphic(const ImageGraphic& image)
{
    const bool x = x_.visitGraphic(image);
    const bool y = y_.visitGraphic(image);
    return x && y;
}

} // namespace graphics
