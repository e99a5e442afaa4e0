#pragma once

#include "engine/base/Any.h"
#include "engine/base/Flyweight.h"
#include "engine/geom/Affinity.h"
#include "engine/geom/Vector.h"

namespace base {
class KeyValueStore;
}
namespace shapes {
class Figure;
class Image;
class Simulation;
} // namespace shapes

namespace renderer {

// The engine's one drawing interface: document content never talks to a back end directly.
class Context {
public:
    using Key = base::Flyweight<std::string>;
    using Value = base::Any<void, 16, true>;

    // The pixel state behind a context, saved into and restored from a key-value store.
    class StateMediator {
    public:
        virtual ~StateMediator() = default;
        virtual void reset() = 0;
        virtual void save(base::KeyValueStore& store) const = 0;
        virtual void restore(const base::KeyValueStore& store) = 0;
    };

    virtual ~Context() = default;

    // Contexts that do not know a key ignore its value.
    virtual void setValue(Key key, const Value& value);
    virtual void pushMatrix(const geom::Affinity<float>& matrix) = 0;
    virtual void popMatrix() = 0;
    virtual void beginLayer(float opacity) = 0;
    virtual void endLayer() = 0;
    virtual void draw(const shapes::Simulation& simulation) = 0;
    virtual void draw(const shapes::Figure& figure) = 0;
    virtual void draw(const shapes::Image& image, const geom::Affinity<float>& transform, float opacity) = 0;
    // These build a figure with one normal layer of the colour and hand it to the figure `draw`.
    virtual void strokeLine(float x1, float y1, float x2, float y2, float width, const geom::Vector<4, float>& color);
    virtual void fillRect(float x, float y, float w, float h, const geom::Vector<4, float>& color);
    virtual void strokeRect(float x, float y, float w, float h, float width, const geom::Vector<4, float>& color);

    // A bool telling the context that what follows is the live element.
    static const Key& kAtBackHint();
};

} // namespace renderer
