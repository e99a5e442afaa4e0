#pragma once

#include "engine/geom/Affinity.h"
#include "engine/geom/Box.h"
#include "engine/graphics/visits/Traversal.h"

#include <vector>

namespace graphics {

// Grows the caller's box by the tight bounds of every graphic it is handed, in the top graphic's coordinates.
class GraphicsTightBoundsCollector : public ConstDFVisitor {
public:
    explicit GraphicsTightBoundsCollector(geom::Box<float>& box) : box_(box), stack_{geom::Affinity<float>::identity()}
    {
    }
    void beginGraphic(const Group& group) override;
    void endGraphic(const Group& group) override;
    void visitGraphic(const FigureGraphic& figure) override;
    void visitGraphic(const ImageGraphic& image) override;

private:
    geom::Box<float>& box_;
    std::vector<geom::Affinity<float>> stack_;
};

// The tight bounds of a whole subtree, hidden graphics included.
class AllGraphicsTightBounds {
public:
    explicit AllGraphicsTightBounds(geom::Box<float>& box) : collector_(box), enumerator_(traversal_, collector_) {}
    void add(const Graphic& graphic) { graphic.visit(enumerator_); }

private:
    GraphicsTightBoundsCollector collector_;
    ConstBFTraverseAll traversal_;
    ConstAllDFEnumerator enumerator_;
};

} // namespace graphics
