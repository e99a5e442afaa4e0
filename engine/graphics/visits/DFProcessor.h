#pragma once

#include "engine/geom/Affinity.h"
#include "engine/graphics/Group.h"
#include "engine/graphics/visits/Predicates.h"
#include "engine/graphics/visits/Traversal.h"

#include <vector>

namespace graphics {

// Hands each image graphic of a walk to the operation, with the transform from its parent to the top graphic.
template <class Operation> class DFProcessor : public DFVisitor {
public:
    explicit DFProcessor(Operation& operation) : operation_(operation), stack_{geom::Affinity<float>::identity()} {}
    void beginGraphic(Group& group) override { stack_.push_back(stack_.back() * group.transform()); }
    void endGraphic(Group&) override { stack_.pop_back(); }
    void visitGraphic(FigureGraphic&) override {}
    void visitGraphic(ImageGraphic& image) override { operation_(image, stack_.back()); }

private:
    Operation& operation_;
    std::vector<geom::Affinity<float>> stack_;
};

// Runs the operation over the visible image graphics whose bounds meet the box, bottom-most first.
template <class Operation>
void processGraphicsInBox(Graphic& graphic, Operation& operation, const geom::Box<float>& box)
{
    DFProcessor<Operation> processor(operation);
    DFIsVisibleInBox predicate(box, 0);
    BFTraverseAll traversal;
    DFEnumerator enumerator(predicate, traversal, processor);
    graphic.visit(enumerator);
}

} // namespace graphics

namespace operators {

// Finds the top-most image graphic that a box meets.
struct ImageIntersectingBox {
    explicit ImageIntersectingBox(const geom::Box<float>& box) : box(box) {}
    // The box is taken into the image's pixel space through its own transform; the matrix is not used.
    void operator()(graphics::ImageGraphic& image, const geom::Affinity<float>& matrix);

    geom::Box<float> box;
    graphics::ImageGraphic* result = nullptr;
};

} // namespace operators
