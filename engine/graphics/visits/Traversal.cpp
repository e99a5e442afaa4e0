/*
 * Runs a depth-first walk by mutual calls: a graphic's visit reaches the enumerator's
 * visitGraphic, which for a group passes itself to the traversal, which calls visit on the
 * children in turn. Begin and end calls nest strictly, so visitors and predicates can keep stacks
 * or counters. Where there is a predicate, it is asked before the visitor hears of a graphic, and
 * its endGraphic comes after the visitor's.
 */
#include "engine/graphics/visits/Traversal.h"

#include "engine/graphics/FigureGraphic.h"
#include "engine/graphics/Group.h"
#include "engine/graphics/ImageGraphic.h"

#include <algorithm>

namespace graphics {

namespace {

class NullVisitor : public ConstDFVisitor {
public:
    void beginGraphic(const Group&) override {}
    void endGraphic(const Group&) override {}
    void visitGraphic(const FigureGraphic&) override {}
    void visitGraphic(const ImageGraphic&) override {}
};

} // namespace

ConstDFVisitor& ConstDFVisitor::null()
{
    // Built on the first call and then shared; sharing works because it holds no state.
    static NullVisitor visitor;
    return visitor;
}

void BFTraverseAll::visitChildren(Group& group, Graphic::Visitor& visitor) const
{
    if (!predicate_) {
        group.visitChildrenBackToFront(visitor);
        return;
    }
    // Stopping early ends this group alone: the return leads back to the enumerator, which still
    // sends the group's endGraphic, and the walk goes on with its siblings.
    for (std::size_t i = 0; i < group.numChildren(); ++i) {
        Graphic& child = *group.children()[i];
        if (!predicate_->continueChildren(group, child)) {
            return;
        }
        child.visit(visitor);
    }
}

void ConstBFTraverseAll::visitChildren(const Group& group, Graphic::ConstVisitor& visitor) const
{
    if (!predicate_) {
        group.visitChildrenBackToFront(visitor);
        return;
    }
    for (std::size_t i = 0; i < group.numChildren(); ++i) {
        const Graphic& child = *group.children()[i];
        if (!predicate_->continueChildren(group, child)) {
            return;
        }
        child.visit(visitor);
    }
}

void DFEnumerator::visitGraphic(Group& group)
{
    // A refused group gets no endGraphic, so a predicate that pushes state must have undone it
    // before answering false.
    if (!predicate_.beginGraphic(group)) {
        return;
    }
    visitor_.beginGraphic(group);
    visitChildren(group);
    visitor_.endGraphic(group);
    predicate_.endGraphic(group);
}

void DFEnumerator::visitGraphic(FigureGraphic& figure)
{
    if (predicate_.visitGraphic(figure)) {
        visitor_.visitGraphic(figure);
    }
}

void DFEnumerator::visitGraphic(ImageGraphic& image)
{
    if (predicate_.visitGraphic(image)) {
        visitor_.visitGraphic(image);
    }
}

void DFEnumerator::visitChildren(Group& group)
{
    traversal_.visitChildren(group, *this);
}

void ConstDFEnumerator::visitGraphic(const Group& group)
{
    if (!predicate_.beginGraphic(group)) {
        return;
    }
    visitor_.beginGraphic(group);
    visitChildren(group);
    visitor_.endGraphic(group);
    predicate_.endGraphic(group);
}

void ConstDFEnumerator::visitGraphic(const FigureGraphic& figure)
{
    if (predicate_.visitGraphic(figure)) {
        visitor_.visitGraphic(figure);
    }
}

void ConstDFEnumerator::visitGraphic(const ImageGraphic& image)
{
    if (predicate_.visitGraphic(image)) {
        visitor_.visitGraphic(image);
    }
}

void ConstDFEnumerator::visitChildren(const Group& group)
{
    traversal_.visitChildren(group, *this);
}

void ConstAllDFEnumerator::visitGraphic(const Group& group)
{
    visitor_.beginGraphic(group);
    visitChildren(group);
    visitor_.endGraphic(group);
}

void ConstAllDFEnumerator::visitGraphic(const FigureGraphic& figure)
{
    visitor_.visitGraphic(figure);
}

void ConstAllDFEnumerator::visitGraphic(const ImageGraphic& image)
{
    visitor_.visitGraphic(image);
}

void ConstAllDFEnumerator::visitChildren(const Group& group)
{
    traversal_.visitChildren(group, *this);
}

geom::Box<float> mapBox(const geom::Affinity<float>& affinity, const geom::Box<float>& box)
{
    return box.isEmpty() ? box : affinity.transform(box);
}

bool boxesMeet(const geom::Box<float>& a, const geom::Box<float>& b)
{
    // Per axis, the larger minimum must not pass the smaller maximum: 0..2 and 2..5 give 2 <= 2
    // and meet, 0..2 and 3..5 give 3 <= 2 and do not. A box whose minimum exceeds its maximum
    // meets nothing.
    return std::max(a.xmin, b.xmin) <= std::min(a.xmax, b.xmax) && std::max(a.ymin, b.ymin) <= std::min(a.ymax, b.ymax);
}

} // namespace graphics
