#pragma once

#include "engine/graphics/visits/Predicates.h"
#include "engine/graphics/visits/Traversal.h"

namespace renderer {
class Context;
}

namespace graphics {

// Draws what a walk hands it into a render context. The outer `skip` group levels are walked through without
// their own transform, layer or opacity.
class GraphicsRenderer : public ConstDFVisitor {
public:
    GraphicsRenderer(renderer::Context& context, int skip, ConstDFVisitor& inner = ConstDFVisitor::null())
        : inner_(inner), context_(context), skip_(skip)
    {
    }
    void beginGraphic(const Group& group) override;
    void endGraphic(const Group& group) override;
    void visitGraphic(const FigureGraphic& figure) override;
    void visitGraphic(const ImageGraphic& image) override;

private:
    ConstDFVisitor& inner_;
    renderer::Context& context_;
    int skip_;
};

// Draws what the predicate lets through.
class FilteredGraphicsRenderer : public GraphicsRenderer {
public:
    FilteredGraphicsRenderer(renderer::Context& context, DFPredicate& predicate,
                             ConstDFVisitor& inner = ConstDFVisitor::null())
        : GraphicsRenderer(context, 0, inner), enumerator_(predicate, traversal_, *this)
    {
    }
    void draw(const Graphic& graphic) { graphic.visit(enumerator_); }

private:
    ConstBFTraverseAll traversal_;
    ConstDFEnumerator enumerator_;
};

// Draws the visible graphics below the outer `levels` groups, which are entered but not applied.
class VisibleGraphicsRenderer : public GraphicsRenderer {
public:
    VisibleGraphicsRenderer(renderer::Context& context, const Graphic* root, int levels)
        : VisibleGraphicsRenderer(context, root, levels, ConstDFVisitor::null())
    {
    }
    VisibleGraphicsRenderer(renderer::Context& context, const Graphic* root, int levels, ConstDFVisitor& inner)
        : GraphicsRenderer(context, levels, inner), predicate_(root, levels), enumerator_(predicate_, traversal_, *this)
    {
    }
    void draw(const Graphic& graphic) { graphic.visit(enumerator_); }

private:
    DFIsVisible predicate_;
    ConstBFTraverseAll traversal_;
    ConstDFEnumerator enumerator_;
};

// As VisibleGraphicsRenderer, only the leaves that meet the box.
class VisibleInBoxGraphicsRenderer : public GraphicsRenderer {
public:
    VisibleInBoxGraphicsRenderer(renderer::Context& context, const geom::Box<float>& box, int levels)
        : GraphicsRenderer(context, levels), predicate_(box, levels), enumerator_(predicate_, traversal_, *this)
    {
    }
    void draw(const Graphic& graphic) { graphic.visit(enumerator_); }

private:
    DFIsVisibleInBox predicate_;
    ConstBFTraverseAll traversal_;
    ConstDFEnumerator enumerator_;
};

} // namespace graphics
