/*
 * Turns line and rectangle calls into one-layer figures and passes them to the virtual figure
 * `draw`, so a context that implements only the pure virtual calls still handles these shapes, and
 * a recorder or filter sees them as figures unless it overrides them.
 */
#include "engine/renderer/Context.h"

#include "engine/shapes/Figure.h"

namespace renderer {
namespace {

struct AtBackHint {};

shapes::Figure rectangleFigure(float x, float y, float w, float h)
{
    shapes::Figure figure;
    shapes::Path& path = figure.mutablePath();
    path.moveTo({x, y}, 1);
    path.lineTo({x + w, y});
    path.lineTo({x + w, y + h});
    path.lineTo({x, y + h});
    path.lineTo({x, y}); // closed by returning to the start
    return figure;
}

} // namespace

void Context::setValue(Key, const Value&) {}

void Context::strokeLine(float x1, float y1, float x2, float y2, float width, const geom::Vector<4, float>& color)
{
    shapes::Figure figure;
    figure.mutablePaint().assign(shapes::StrokeLayer(color, width, false));
    shapes::Path& path = figure.mutablePath();
    path.moveTo({x1, y1}, 1);
    path.lineTo({x2, y2});
    draw(figure);
}

void Context::fillRect(float x, float y, float w, float h, const geom::Vector<4, float>& color)
{
    shapes::Figure figure = rectangleFigure(x, y, w, h);
    figure.mutablePaint().assign(shapes::FillLayer(color, false));
    draw(figure);
}

void Context::strokeRect(float x, float y, float w, float h, float width, const geom::Vector<4, float>& color)
{
    shapes::Figure figure = rectangleFigure(x, y, w, h);
    figure.mutablePaint().assign(shapes::StrokeLayer(color, width, false));
    draw(figure);
}

const Context::Key& Context::kAtBackHint()
{
    // The type's name serves as the key text, and the local static builds the key on the first
    // call, so callers in other static initialisers get a finished key.
    static const Key key(typeid(AtBackHint).name());
    return key;
}

} // namespace renderer
