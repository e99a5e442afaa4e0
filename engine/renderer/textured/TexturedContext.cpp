/*
 * Draws figures, images, simulation steps and plain lines onto a textured surface, taking
 * position, clip and bound buffer from one shared state object. setTarget has to run before any
 * drawing, because the state starts without a target, a surface or a matrix. A stroke with shading
 * goes to the stroker its group holds for that shading, which paints either straight into the
 * bound buffer or into a scratch texture that a compositor then blends in. Other figures are
 * rendered by a vector context into a scratch texture and blitted. Lines and rectangles go to a
 * drawer kept in a process-wide pointer. The group is held by plain pointer and must outlive the
 * context.
 */
#include "engine/renderer/textured/TexturedContext.h"

#include "engine/base/Fault.h"
#include "engine/gpu/RenderContext.h"
#include "engine/gpu/Texture.h"
#include "engine/renderer/targets/GPUTarget.h"
#include "engine/renderer/targets/GPUTargetFactory.h"
#include "engine/shapes/BlendMode.h"
#include "engine/shapes/Figure.h"
#include "engine/shapes/Image.h"
#include "engine/shapes/ImageProvider.h"
#include "engine/shapes/Simulation.h"

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <cmath>
#include <stdexcept>

namespace renderer {

using Box = geom::Box<float>;
using Affinity = geom::Affinity<float>;

// --- figure drawing

namespace {

// Holds references only and is built afresh for each figure, so it keeps nothing between draws;
// what must persist lives in the state.
class TexturedStrokeRenderer {
public:
    TexturedStrokeRenderer(TexturedContextGroup& group, TexturedContextState& state) : group_(group), state_(state) {}

    // Draws pieces first to last - 1 into whatever buffer is bound and returns, in local
    // coordinates, the union of their boxes. An empty range returns an empty box, which
    // drawComposited takes as nothing to blend.
    Box drawDirect(const TexturedContextStroker& stroker, const shapes::StrokeLayer& layer,
                   const CompositingParameters& parameters, const shapes::Path& path, const shapes::PathData& data,
                   std::size_t first, std::size_t last, bool tail)
    {
        Box result = Box::empty();
        for (std::size_t i = first; i < last; ++i) {
            // A copy, not a reference: the stroker is handed b for this piece, and what b holds
            // afterwards joins the result, while the cached clip stays untouched.
            Box b = state_.localClip();
            stroker.draw(state_, path[i], data.curves[i], layer, b, tail, parameters);
            result.unite(b);
        }
        return result;
    }

    // Paints a range of pieces into scratch s, then blends s into d within the touched box only. c
    // is the texture the compositor reads as destination. When c and d differ, c first receives a
    // copy of d, so the compositor can read the old pixels while d is being written.
    void drawComposited(const TexturedContextStroker& stroker, const TexturedContextCompositor& compositor,
                        const shapes::StrokeLayer& layer, const CompositingParameters& parameters, gpu::Texture* s,
                        gpu::Texture* c, gpu::Texture* d, const shapes::Path& path, const shapes::PathData& data,
                        std::size_t first, std::size_t last, bool tail)
    {
        state_.setBuffer(s);
        const Box dirty = drawDirect(stroker, layer, parameters, path, data, first, last, tail);
        if (dirty.isEmpty()) {
            // Leaves s as the bound buffer; the popBuffer in draw puts the earlier one back.
            return;
        }
        // Intersecting keeps the box inside the caller's clip. This scissor covers the copy, the
        // blend and the clears, so it is popped only after the last of them.
        state_.pushClip(dirty, true);
        gpu::RenderContext& context = *state_.target().renderContext();
        if (c != d) {
            state_.setBuffer(c);
            // Must come before d is bound as the target, since it reads d and writes c.
            blit(*d, true, false);
        }
        state_.setBuffer(d);
        compositor.blend(state_, *s, *c, *layer.blendMode(), parameters);
        // Nothing clears s before a piece is drawn, so it has to be emptied here; otherwise the
        // next piece would be blended together with this one.
        context.setClearColor(0, 0, 0, 0);
        state_.setBuffer(s);
        context.clear(gpu::RenderContext::BufferName::Color);
        if (c != d) {
            state_.setBuffer(c);
            context.clear(gpu::RenderContext::BufferName::Color);
        }
        state_.popClip();
    }

    // Draws the texture over the full -1 to 1 square into the bound buffer. Only the current
    // scissor narrows it, so callers set buffer and clip first.
    void blit(gpu::Texture& texture, bool opaque, bool erase)
    {
        GPUTarget& target = state_.target();
        GPUBlitProgram& program = target.blitProgram();
        target.useProgram(program);
        program.setBlitMatrix(Affinity::identity(), opaque, erase);
        program.draw(Box{-1, 1, -1, 1}, target.renderContext()->ndcOrientation(), texture);
    }

    // Chooses the route for a figure. A stroke layer with shading, on a figure whose dimension is
    // not 0, goes to a stroker; the rest goes to drawVector. If a compositing stroker gets no
    // scratch buffer, control also falls through to drawVector, which tries once more and draws
    // nothing if that fails.
    void draw(const shapes::Figure& figure)
    {
        const shapes::Paint& paint = figure.paint();
        if (paint.hasStroke() && figure.data().dimension != 0 && paint.strokeLayer().shading().value()) {
            const shapes::StrokeLayer& layer = paint.strokeLayer();
            const TexturedContextStroker& stroker = group_.getStroker(&layer.shading().value()->shadingType());
            // Pieces and curves are used in pairs, so the shorter list decides: 5 pieces with 3
            // curves give n = 3, and neither list is read past its end.
            const std::size_t n = std::min(figure.path().size(), figure.data().curves.size());
            if (!stroker.composite(layer)) {
                // No compositor runs on this route, so erasing has to be passed on to the stroker
                // through the parameters.
                CompositingParameters parameters;
                parameters.color = {0, 0, 0, 0};
                if (layer.blendMode() == shapes::BlendModeErase::get()) {
                    parameters.blendMode = GPUDrawingProgram::Erase;
                }
                drawDirect(stroker, layer, parameters, figure.path(), figure.data(), 0, n, figure.isTail());
                return;
            }
            TexturedSurface::ScratchBuffer scratch;
            if (scratch.acquire(state_.target(), state_.surface())) {
                // Read before the stroker computes its parameters, while the last texture argument
                // below is read afterwards. The two differ only if the surface's colour buffer
                // changed in between.
                gpu::Texture* c = state_.surface().colorBuffer().get();
                // Throws if the blend mode has no compositor. That happens before pushBuffer, so
                // the buffer stack is still balanced.
                const TexturedContextCompositor& compositor = group_.getCompositor(layer.blendMode());
                CompositingParameters parameters = stroker.compositingParameters(state_, compositor, layer);
                // Duplicates the top entry so that the setBuffer calls in drawComposited change
                // only the copy, and popBuffer can rebind the original.
                state_.pushBuffer();
                if (parameters.pieceWise) {
                    // Each piece is drawn, blended and cleared before the next one starts, so a
                    // later piece blends over the result of the earlier ones. Only piece 0 can
                    // carry the tail flag.
                    for (std::size_t i = 0; i < n; ++i) {
                        stroker.updateParametersForPiece(state_, compositor, layer, int(i), parameters);
                        drawComposited(stroker, compositor, layer, parameters, scratch.texture(), c,
                                       state_.surface().colorBuffer().get(), figure.path(), figure.data(), i, i + 1,
                                       i == 0 && figure.isTail());
                    }
                } else {
                    drawComposited(stroker, compositor, layer, parameters, scratch.texture(), c,
                                   state_.surface().colorBuffer().get(), figure.path(), figure.data(), 0, n,
                                   figure.isTail());
                }
                state_.popBuffer();
                return;
            }
        }
        drawVector(figure);
    }

    // Renders the figure into a scratch texture, blits that into the bound buffer and empties the
    // scratch again. If either the scratch or the vector context can't be acquired, it returns
    // without drawing.
    void drawVector(const shapes::Figure& figure)
    {
        const auto blending = figure.paint().commonBlending();
        const bool erase = blending.first && blending.second == shapes::BlendModeErase::get();
        TexturedSurface::ScratchBuffer scratch;
        if (!scratch.acquire(state_.target(), state_.surface())) {
            return;
        }
        gpu::Texture& texture = *scratch.texture();
        {
            TexturedSurface::VectorContext vector;
            if (!vector.acquire(state_.target(), state_.surface(), texture, state_.viewMatrix(), state_.deviceClip())) {
                return;
            }
            Context& context = *vector.context();
            context.pushMatrix(state_.currentMatrix());
            context.draw(figure);
            vector.release();
        }
        blit(texture, false, erase);
        gpu::RenderContext& context = *state_.target().renderContext();
        // Binds the scratch just for the clear; popBuffer then rebinds the buffer that was drawn
        // to.
        state_.pushBuffer(&texture);
        context.setClearColor(0, 0, 0, 0);
        context.clear(gpu::RenderContext::BufferName::Color);
        state_.popBuffer();
    }

private:
    TexturedContextGroup& group_;
    TexturedContextState& state_;
};

// Draws the raster form of an image. The other two overloads are empty, so a provider that offers
// only PDF data leaves the surface unchanged.
class ImageDrawer : public shapes::ImageProvider::DataVisitor {
public:
    ImageDrawer(GPUTarget& target, const Affinity& matrix, float alpha)
        : target_(target), matrix_(matrix), alpha_(alpha)
    {
    }
    void visitProvider(shapes::ImageProvider&) override {}
    void visitProvider(shapes::ImageProvider&, const shapes::ImageProvider::PDFData&) override {}
    void visitProvider(shapes::ImageProvider&, const shapes::ImageProvider::RasterData& data) override
    {
        data.draw(target_, matrix_, alpha_);
    }

private:
    GPUTarget& target_;
    Affinity matrix_;
    float alpha_;
};

} // namespace

// --- context

TexturedContext::TexturedContext(TexturedContextGroup& group) : group_(&group), state_(new TexturedContextState) {}

TexturedContext::~TexturedContext() = default;

namespace {

// Both stay null until setSimpleStroker runs, and users test for that. The drawer is not owned, so
// it must live for as long as lines may be drawn.
std::atomic<void (*)()> gRequireSimpleStroker{nullptr};
std::atomic<const TexturedContextLineDrawer*> gLineDrawer{nullptr};

} // namespace

void TexturedContext::setSimpleStroker(void (*require)(), const TexturedContextLineDrawer* lineDrawer)
{
    gRequireSimpleStroker = require;
    gLineDrawer = lineDrawer;
}

void TexturedContext::require()
{
    // Loads once, so the pointer tested is the pointer called.
    if (auto require = gRequireSimpleStroker.load()) {
        require();
    }
}

bool TexturedContext::initialize()
{
    return GPUTargetFactory::instance().initialize();
}

// Builds the view from surface pixels to device coordinates. For 200 by 100 and o = 1, (0, 0) maps
// to (-1, 1) and (200, 100) to (1, -1); o = -1 flips y. Width and height are divisors and must not
// be zero.
void TexturedContext::setTarget(GPUTarget& target, TexturedSurface& surface, int width, int height, bool premultiply)
{
    const float o = target.renderContext()->ndcOrientation(*surface.colorBuffer());
    const Affinity view{2.0f / float(width), 0, 0, -2.0f * o / float(height), -1, o};
    state_->init(&target, &surface, view, premultiply);
}

void TexturedContext::setTarget(GPUTarget& target, TexturedSurface& surface, const Affinity& view, bool premultiply)
{
    state_->init(&target, &surface, view, premultiply);
}

void TexturedContext::finish()
{
    state_->finish();
}

void TexturedContext::setMediaMatrix(const Affinity& m)
{
    state_->setMediaMatrix(m);
}

// The box is not cut by earlier clips, so it can be larger than the one before. Nothing in this
// class pops it; the next setTarget empties the stack.
void TexturedContext::setClip(const Box& box)
{
    state_->pushClip(box, false);
}

void TexturedContext::setValue(Key key, const Value& value)
{
    state_->setValue(key, value);
}

void TexturedContext::pushMatrix(const Affinity& matrix)
{
    state_->pushMatrix(matrix);
}

void TexturedContext::popMatrix()
{
    state_->popMatrix();
}

// The offset is relative to the pigment's own clock: time 2 with offset 0.5 advances to 2.5. Time
// advances before drying, so a finishing step that carries an offset still gets its last stretch
// simulated.
void TexturedContext::draw(const shapes::Simulation& simulation)
{
    TexturedSurface& surface = state_->surface();
    TexturedSurface::PigmentBuffer& pigment = surface.pigmentBuffer();
    if (simulation.timeOffset() > 0) {
        pigment.advanceTimeTo(state_->target(), *surface.colorBuffer(), pigment.time() + simulation.timeOffset());
    }
    if (simulation.finished()) {
        surface.dry(state_->target());
    }
}

void TexturedContext::draw(const shapes::Figure& figure)
{
    TexturedStrokeRenderer(*group_, *state_).draw(figure);
}

void TexturedContext::draw(const shapes::Image& image, const Affinity& transform, float opacity)
{
    // Returns before pushMatrix, so the matrix stack stays balanced.
    if (!image.provider()) {
        return;
    }
    state_->pushMatrix(transform);
    // Computed after the push, so the matrix already includes the image's transform.
    ImageDrawer drawer(state_->target(), state_->viewMatrix() * state_->currentMatrix(), opacity);
    image.provider()->visit(drawer);
    state_->popMatrix();
}

void TexturedContext::strokeLine(float x1, float y1, float x2, float y2, float width,
                                 const geom::Vector<4, float>& color)
{
    // The points live on the stack, so a drawer must not keep the pointer after the call.
    const geom::Vector<2, float> points[2] = {{x1, y1}, {x2, y2}};
    if (auto drawer = gLineDrawer.load()) {
        drawer->drawLines(*state_, points, 2, color, width);
    }
}

void TexturedContext::fillRect(float x, float y, float w, float h, const geom::Vector<4, float>& color)
{
    // Strip order, not perimeter order: the two triangles share the edge from top right to bottom
    // left.
    const geom::Vector<2, float> points[4] = {{x, y}, {x + w, y}, {x, y + h}, {x + w, y + h}};
    if (auto drawer = gLineDrawer.load()) {
        drawer->drawStrip(*state_, points, 4, color);
    }
}

void TexturedContext::strokeRect(float x, float y, float w, float h, float width, const geom::Vector<4, float>& color)
{
    // Perimeter order with the first corner repeated, 5 points for 4 sides. The strip order of
    // fillRect would draw diagonals here.
    const geom::Vector<2, float> points[5] = {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}, {x, y}};
    if (auto drawer = gLineDrawer.load()) {
        drawer->drawLines(*state_, points, 5, color, width);
    }
}

} // namespace renderer
