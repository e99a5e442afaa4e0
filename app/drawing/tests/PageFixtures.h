/*
 * Builds pages and strokes for tests. The free functions make straight figures with pen or
 * watercolour shading, and Page sets up a loaded artwork with an edit state on the same contents.
 * Page::draw puts such a figure on a layer inside an edit of its own, so strokes can be undone one
 * by one.
 */
#pragma once

#include "app/drawing/state/PageEditState.h"
#include "app/page/PageContents.h"
#include "engine/artwork/Artwork.h"
#include "engine/artwork/Layer.h"
#include "engine/artwork/ZintelConfiguration.h"
#include "engine/graphics/FigureGraphic.h"
#include "engine/shapes/AquarellShading.h"
#include "engine/shapes/BlendMode.h"
#include "engine/shapes/Figure.h"
#include "engine/shapes/PenShading.h"

#include <memory>

namespace drawing_testing {

using V4 = geom::Vector<4, float>;

// A straight stroke of constant width between two artwork points.
inline shapes::Figure line(float x0, float y0, float x1, float y1, float width, const shapes::Shading& shading,
                           const V4& color = {0.1f, 0.2f, 0.6f, 1})
{
    shapes::Figure figure;
    figure.mutablePaint().assign(shapes::StrokeLayer(color, width, shading, shapes::BlendModeNormal::get()));
    // 16 steps give 17 points, both ends included, since t runs from 0 to exactly 1.
    const int steps = 16;
    float distance = 0;
    for (int i = 0; i <= steps; ++i) {
        const float t = float(i) / steps;
        const geom::Vector<2, float> p{x0 + (x1 - x0) * t, y0 + (y1 - y0) * t};
        // Adds the length of one step, so distance is the length drawn up to this point: from (0,
        // 0) to (30, 40) it grows by 50 / 16 = 3.125 a step and ends at 50.
        if (i > 0)
            distance += std::hypot(x1 - x0, y1 - y0) / steps;
        const geom::Vector<3, float> attrs{width, 1, distance};
        // Path and data are extended together so that each point has its own attributes; both have
        // to start with moveTo.
        if (i == 0) {
            figure.mutablePath().moveTo(p, 1);
            figure.mutableData().moveTo(attrs, 3, 1);
        } else {
            figure.mutablePath().lineTo(p);
            figure.mutableData().lineTo(attrs);
        }
    }
    return figure;
}

inline shapes::Figure penLine(float x0, float y0, float x1, float y1, float width = 12)
{
    return line(x0, y0, x1, y1, width, shapes::Shading(shapes::PenShading(0)));
}

inline shapes::Figure watercolourLine(float x0, float y0, float x1, float y1, const V4& color, float width = 40)
{
    return line(x0, y0, x1, y1, width, shapes::Shading(shapes::AquarellShading()), color);
}

// A loaded page of the application's three layers.
struct Page {
    Page()
    {
        contents->setArtwork(std::make_unique<artwork::Artwork>(artwork::ZintelConfiguration()));
        contents->setStatus(PageContents::Status::Loaded);
        editState = PageEditState::createWithContents(contents);
    }
    artwork::Artwork& artwork() { return *contents->artwork(); }
    // Dereferences without a check, so the index must be 0 to 2; layerAt(3) gives nullptr.
    artwork::Layer& layer(int index) { return *editState->layerAt(index); }

    // One figure as the stroke commands add it: one edit of the layer.
    void draw(const shapes::Figure& figure, int layerIndex = 1)
    {
        // Must not be called while an edit is running: the beginEditing() here would be ignored
        // and the endEditing() below would close the outer edit.
        artwork::Layer& target = layer(layerIndex);
        EXPECT_EQ(editState->beginEditing(&target, true), nullptr);
        auto graphic = graphics::FigureGraphic::create(target.collective());
        graphic->setFigure(figure);
        target.addChild(*graphic);
        EXPECT_EQ(editState->endEditing(), nullptr);
    }

    std::shared_ptr<PageContents> contents = PageContents::create();
    std::shared_ptr<PageEditState> editState;
};

} // namespace drawing_testing
