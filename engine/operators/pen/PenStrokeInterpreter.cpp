/*
 * Computes the width and flow of each pen sample and shapes the ink bulbs at both stroke ends. The
 * start bulb is blended in as samples arrive, since the distance from the start is known then; the
 * end bulb waits until the stroke has ended and is applied to the triples already stored in the
 * figure. Parameters and the base flow sit in Dynamics, which the stroke generator calls through a
 * pointer, so setupStroke has to run before the samples of a stroke.
 */
#include "engine/operators/pen/PenStrokeInterpreter.h"

#include "engine/graphics/FigureGraphic.h"
#include "engine/operators/stroke/DynamicStrokeStrategy.h"
#include "engine/operators/stroke/InputSequence.h"
#include "engine/operators/stroke/MediumDynamics.h"
#include "engine/shapes/PenShading.h"
#include "engine/operators/pen/PenStroker.h"
#include "engine/renderer/targets/GPUTargetFactory.h"
#include "engine/shapes/BlendMode.h"
#include "engine/shapes/Figure.h"
#include "engine/shapes/PaintLayer.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <sstream>
#include <vector>

namespace operators {

using Vec3 = geom::Vector<3, float>;

// applyBulb multiplies the ratio by the width again, so a ratio of 1 leaves the width as it is.
void PenStrokeInterpreter::BulbParams::parseSizes(const float breakpoints[4], const std::string& text)
{
    std::istringstream in(text);
    pelloc::ScaledInputSequence next(in, breakpoints, 1);
    for (int i = 0; i < 4; ++i) {
        sizes.x[i] = breakpoints[i];
        sizes.y[i] = next();
    }
}

// The breakpoints are widths here too: applyBulb looks up the flow factor by width, not by flow.
void PenStrokeInterpreter::BulbParams::parseFlows(const float breakpoints[4], const std::string& text)
{
    std::istringstream in(text);
    pelloc::InputSequence next(in, 1);
    for (int i = 0; i < 4; ++i) {
        flows.x[i] = breakpoints[i];
        flows.y[i] = next();
    }
}

namespace {

// Blends (w, f) towards the bulb at distance d from the stroke end concerned; false when nothing changed.
bool applyBulb(const PenStrokeInterpreter::BulbParams& bulb, float& w, float& f, float d)
{
    if (!bulb.enabled) {
        return false;
    }
    const float b = w * bulb.sizes(w);
    // The bulb reaches twice its own width. Returning here also keeps a zero-width bulb from
    // dividing by zero below.
    if (d >= 2 * b) {
        return false;
    }
    const float u = std::clamp(d / (2 * b), 0.0f, 1.0f);
    // A smooth step with flat ends, so the bulb joins the stroke without a kink. With w = 4 and
    // ratio 1.5, b is 6: d = 0 gives width 6, d = 6 gives s = 0.5 and width 5, and d = 12 leaves
    // 4.
    const float s = u * u * u * (10 - 15 * u + 6 * u * u);
    // Must be read before w is overwritten, as the factor belongs to the unblended width.
    const float bulbFlow = f * bulb.flows(w);
    w = w * s + b * (1 - s);
    f = f * s + bulbFlow * (1 - s);
    return true;
}

} // namespace

class PenStrokeInterpreter::Impl final : public DynamicStrokeStrategy {
public:
    class Dynamics final : public MediumDynamics {
    public:
        void apply(float, float length, Vec3& attrs) override
        {
            // Both responses read the incoming attributes, so attrs is replaced only after the two
            // evaluations.
            float w = width.eval(attrs, 1);
            float f = flow.eval(attrs, baseFlow, 1);
            applyBulb(bulb, w, f, length);
            attrs = Vec3{w, f, 0};
        }
        float tailSampling(float length) override { return length; }
        void applyTail(float, float, Vec3&) override {}

        void setupStroke(const shapes::StrokeLayer& layer, float opacity)
        {
            renderer::GPUTargetFactory& factory = renderer::GPUTargetFactory::instance();
            // The cast is unchecked: a shading on this layer must be a PenShading. Without one,
            // slot 0 is used.
            const auto* pen = static_cast<const shapes::PenShading*>(layer.shading().value());
            const int slot = pen ? pen->type() : 0;
            const renderer::PenSettings& settings = layer.blendMode() == shapes::BlendModeErase::get()
                                                        ? renderer::PenSettings::eraserInstance(factory, slot)
                                                        : renderer::PenSettings::penInstance(factory, slot);
            // Worked out once per stroke from the slot's settings; later changes to the slot do
            // not reach a stroke already set up.
            baseFlow = pelloc::flowForScaledOpacity(opacity, settings.flowrate, settings.gamma);
        }

        // The end bulb, measured back along the stored distances.
        void finishStroke(graphics::FigureGraphic& graphic)
        {
            if (!bulb.enabled || graphic.figure().data().curves.empty()) {
                return;
            }
            shapes::Figure& figure = graphic.mutableFigure();
            std::vector<Vec3>& triples = figure.mutableData().curves.back().values;
            if (triples.empty()) {
                return;
            }
            // The last triple's distance is the stroke length, so D - t[2] is the distance back
            // from the end.
            const float D = triples.back()[2];
            float widest = figure.paint().strokeLayer().width();
            // Walks back from the end and stops at the first triple out of reach. On a short
            // stroke the end bulb works on values the start bulb has already changed.
            for (auto it = triples.rbegin(); it != triples.rend(); ++it) {
                Vec3& t = *it;
                if (!applyBulb(bulb, t[0], t[1], D - t[2])) {
                    break;
                }
                widest = std::max(widest, t[0]);
            }
            // The layer's width is only ever raised, to cover a bulb wider than the stroke.
            if (widest > figure.paint().strokeLayer().width()) {
                shapes::StrokeLayer layer = figure.paint().strokeLayer();
                layer.setWidth(widest);
                figure.mutablePaint().setStroke(layer);
            }
        }

        BulbParams bulb;
        WidthResponse width;
        FlowResponse1 flow;
    };

    // The generator keeps a pointer into this object, so an Impl must not be moved.
    Impl() { generator().setDynamics(&dynamics); }

    void finish()
    {
        // Without a figure there is nothing to shape.
        if (graphics::FigureGraphic* graphic = figure()) {
            dynamics.finishStroke(*graphic);
        }
    }

    Dynamics dynamics;
};

PenStrokeInterpreter& PenStrokeInterpreter::instance(int slot)
{
    static std::mutex mutex;
    static std::vector<std::unique_ptr<PenStrokeInterpreter>> table;
    const std::size_t index = slot < 0 ? 0 : std::size_t(slot);
    // Guards the table only, not the use of the returned interpreter. Growing the table moves the
    // pointers but not the interpreters, so earlier references stay valid.
    std::lock_guard<std::mutex> lock(mutex);
    if (table.size() < index + 1) {
        table.resize(index + 1);
    }
    if (!table[index]) {
        table[index] = std::make_unique<PenStrokeInterpreter>();
    }
    return *table[index];
}

PenStrokeInterpreter::PenStrokeInterpreter() : DynamicStrokeInterpreter(std::make_unique<Impl>()) {}

PenStrokeInterpreter::~PenStrokeInterpreter() = default;

PenStrokeInterpreter::Impl& PenStrokeInterpreter::impl()
{
    // Holds because the constructor hands an Impl to the base class.
    return static_cast<Impl&>(strategy());
}

// Meant for between strokes: the end bulb uses whatever is set when the stroke ends, so a change
// halfway would give the two ends different bulbs.
void PenStrokeInterpreter::setParameters(const Parameters& p)
{
    setFilter(p.filter);
    impl().dynamics.width = p.width;
    impl().dynamics.flow = p.flow;
    impl().dynamics.bulb = p.bulb;
    impl().dynamics.dotWidth = p.dotWidth;
    impl().dynamics.dotFlow = p.dotFlow;
}

void PenStrokeInterpreter::setupStroke(graphics::Group* group, const shapes::StrokeLayer& layer, float opacity)
{
    // Comes first so that the base flow is in place before the base strategy sets up its side.
    impl().dynamics.setupStroke(layer, opacity);
    impl().DynamicStrokeStrategy::setupStroke(group, layer, true, false);
}

void PenStrokeInterpreter::strokeEnded()
{
    impl().finish();
}

} // namespace operators
