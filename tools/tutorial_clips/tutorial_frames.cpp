// Draws the frames of one tutorial clip with the program's own engine: the page's strokes through the pen's
// interpreter and stroker on the GPU (headless), the hand and the screens it touches over them with cairo. Writes
// the frames to standard output as raw BGRA rows, 30 a second, for tools/make_tutorial_clips.py to encode.
//
//     tutorial_frames brush|export|undoRedo RESOURCES > frames.bgra
//
// The same frames on every run: nothing is random and nothing depends on the clock.
#include "engine/graphics/Collective.h"
#include "engine/graphics/FigureGraphic.h"
#include "engine/graphics/Group.h"
#include "engine/gpu/RenderContext.h"
#include "engine/gpu/Texture.h"
#include "engine/operators/pen/PenStrokeInterpreter.h"
#include "engine/operators/pen/PenStroker.h"
#include "engine/operators/simple/SimpleStroker.h"
#include "engine/renderer/targets/GPUTargetFactory.h"
#include "engine/renderer/textured/TexturedContext.h"
#include "engine/renderer/textured/TexturedSurface.h"
#include "engine/shapes/BlendMode.h"
#include "engine/shapes/Figure.h"
#include "engine/shapes/PenShading.h"
#include "platform/foundation/files/Bundle.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// The tutorial page's clip: its player is 480 by 360 points on a pad.
constexpr int kWidth = 480, kHeight = 360, kRate = 30;

using V2 = geom::Vector<2, float>;

struct Colour {
    double r, g, b, a = 1;
};
constexpr Colour kPaper{0.98, 0.97, 0.94};
constexpr Colour kInk{0.13, 0.53, 0.73};
constexpr Colour kAccent{0.90, 0.38, 0.11};
constexpr Colour kChrome{0.95, 0.95, 0.95};
constexpr Colour kText{0.22, 0.27, 0.30};

// Eases a linear progress in and out: 0.25 gives 0.0625 * 2.5 = 0.15625, 0.5 gives 0.5. The clamp
// lets callers pass a time before or after their span. The ends come out as exactly 0 and 1, which
// tests such as part > 0, open >= 1 and sent < 1 rely on.
double smooth(double t)
{
    t = std::clamp(t, 0.0, 1.0);
    return t * t * (3 - 2 * t);
}

// A stroke of the page: its path as a function of 0..1, its width and its flow (the ink's opacity).
struct Stroke {
    // Gives a point on the page, y growing downwards. It is called for each sample of the stroke
    // and again to place the finger, so it must depend on its argument alone, or ink and finger
    // would part.
    std::function<V2(double)> path;
    float width;
    float flow;
    Colour colour = kInk;
};

// The engine's pen: a stroke's first `part` drawn as the page would draw it, into the surface.
class Pen {
public:
    // The order matters: the factory is initialized before its main target is taken, and the
    // target's context is made current before the surface is created, because GL objects belong to
    // the context current at their creation. Either failure throws, and main turns that into exit
    // code 1.
    Pen()
    {
        renderer::SimpleStroker::require();
        renderer::TexturedContext::require();
        renderer::PenStroker::require();
        auto& factory = renderer::GPUTargetFactory::instance();
        if (!factory.initialize())
            throw std::runtime_error("no GL context for the tutorial frames");
        renderer::PenStroker::configure(factory, 0, renderer::PenParameters::default_pen());
        target_ = &factory.mainTarget();
        target_->renderContext()->makeCurrent();
        surface_ = renderer::TexturedSurface::Factory().create(*target_, kWidth, kHeight, false);
        if (!surface_)
            throw std::runtime_error("no surface for the tutorial frames");
        textured_ = std::make_unique<renderer::TexturedContext>(renderer::TexturedContextGroup::instance());
    }

    // The strokes, each to its part, as premultiplied RGBA rows from the top.
    std::vector<std::uint8_t> draw(const std::vector<std::pair<const Stroke*, double>>& strokes)
    {
        gpu::RenderContext& context = *target_->renderContext();
        context.bindBuffer(gpu::RenderContext::BufferName::Color, *surface_->colorBuffer(), 0);
        // The same surface serves each frame, so it is cleared first; otherwise a stroke that
        // undoRedo has taken back would still show.
        surface_->clear(*target_, false);
        textured_->setTarget(*target_, *surface_, kWidth, kHeight, true);
        for (const auto& [stroke, part] : strokes) {
            shapes::Figure figure;
            if (figureOf(*stroke, part, figure))
                textured_->draw(figure);
        }
        textured_->finish();
        context.finish();
        std::vector<std::uint8_t> rows(std::size_t(kWidth) * kHeight * 4);
        surface_->colorBuffer()->getPixels(context, kWidth, kHeight, rows.data());
        return rows;
    }

private:
    // Replays the stroke through the interpreter as a hand would make it: begin, samples, end,
    // apply. The result is the last child of a throwaway group, from which the figure is taken.
    // Returns false, leaving figure alone, when there is nothing to draw, so callers may list
    // strokes that have not begun.
    bool figureOf(const Stroke& stroke, double part, shapes::Figure& figure)
    {
        // The number of samples grows with the part, so their spacing along the path stays about
        // the same: a full stroke has 120, half a stroke 60. At least 2 are needed, since samples
        // - 1 divides below and a part of 0.004 would round to 0.
        const int samples = std::max(2, int(std::lround(120 * part)));
        if (part <= 0)
            return false;
        graphics::Collective collective;
        std::shared_ptr<graphics::Group> group = graphics::Group::create(&collective);
        operators::PenStrokeInterpreter pen;
        pen.setParameters(operators::PenStrokeInterpreter::Parameters());
        pen.setClipRect(geom::Box<float>{0, float(kWidth), 0, float(kHeight)});
        // The flow is the ink's opacity.
        const geom::Vector<4, float> colour{float(stroke.colour.r), float(stroke.colour.g), float(stroke.colour.b),
                                            stroke.flow};
        pen.setupStroke(group.get(),
                        shapes::StrokeLayer(colour, stroke.width, shapes::Shading(shapes::PenShading(0)),
                                            shapes::BlendModeNormal::get()),
                        1);
        const double step = 1.0 / 120;
        for (int i = 0; i < samples; ++i) {
            // The last sample falls exactly on part: with part 0.5 and 60 samples, sample 59 is at
            // 0.5. The ink's tip thus meets the finger, which the clips place at path(part).
            const V2 at = stroke.path(part * i / (samples - 1));
            const geom::Vector<3, float> attrs{stroke.width, 0.5f, -1};
            if (i == 0)
                pen.beginStroke(0, at, attrs);
            else
                pen.addSample(step * i, at, attrs);
        }
        pen.endStroke(step * samples);
        if (!pen.applyStroke(1))
            return false;
        // The cast holds as long as applyStroke has put a figure graphic last in the group. The
        // figure goes out through the parameter, since group and collective end with this call.
        figure = static_cast<const graphics::FigureGraphic&>(group->getLastChild()).figure();
        return true;
    }

    renderer::GPUTarget* target_ = nullptr;
    std::shared_ptr<renderer::TexturedSurface> surface_;
    std::unique_ptr<renderer::TexturedContext> textured_;
};

// One frame: the paper, the engine's ink, then what the hand does over it.
class Frame {
public:
    Frame() : surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight)), cr_(cairo_create(surface_))
    {
        fill(0, 0, kWidth, kHeight, kPaper);
    }
    ~Frame()
    {
        cairo_destroy(cr_);
        cairo_surface_destroy(surface_);
    }
    Frame(const Frame&) = delete;
    Frame& operator=(const Frame&) = delete;

    cairo_t* cr() { return cr_; }

    // The pen's RGBA rows, over the paper.
    void ink(const std::vector<std::uint8_t>& rgba, bool bottomUp)
    {
        // The rows become a cairo image of their own so that cairo can blend them over the paper.
        // Both sides hold premultiplied alpha, so no channel needs scaling.
        cairo_surface_t* layer = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
        cairo_surface_flush(layer);
        unsigned char* data = cairo_image_surface_get_data(layer);
        const int stride = cairo_image_surface_get_stride(layer);
        for (int y = 0; y < kHeight; ++y) {
            // With bottomUp the first row read is the last in the buffer: image row 0 comes from
            // buffer row 359, row 1 from 358. All three clips pass true.
            const std::uint8_t* from = rgba.data() + std::size_t(bottomUp ? kHeight - 1 - y : y) * kWidth * 4;
            unsigned char* to = data + std::size_t(y) * stride;
            for (int x = 0; x < kWidth; ++x, from += 4, to += 4) {
                // ARGB32 is a 32-bit word in native byte order, which on a little-endian machine
                // lies in memory as blue, green, red, alpha. So red and blue change places here.
                to[0] = from[2];
                to[1] = from[1];
                to[2] = from[0];
                to[3] = from[3];
            }
        }
        cairo_surface_mark_dirty(layer);
        cairo_set_source_surface(cr_, layer, 0, 0);
        cairo_paint(cr_);
        cairo_surface_destroy(layer);
    }

    void fill(double x, double y, double w, double h, Colour c, double radius = 0)
    {
        rounded(x, y, w, h, radius);
        cairo_set_source_rgba(cr_, c.r, c.g, c.b, c.a);
        cairo_fill(cr_);
    }
    void outline(double x, double y, double w, double h, Colour c, double radius = 0, double line = 1)
    {
        rounded(x + 0.5, y + 0.5, w - 1, h - 1, radius);
        cairo_set_source_rgba(cr_, c.r, c.g, c.b, c.a);
        cairo_set_line_width(cr_, line);
        cairo_stroke(cr_);
    }
    void text(const std::string& words, double x, double y, double size, Colour c, bool bold = false)
    {
        PangoLayout* layout = pango_cairo_create_layout(cr_);
        PangoFontDescription* font = pango_font_description_from_string(bold ? "DejaVu Sans Bold" : "DejaVu Sans");
        // An absolute size is in device units, not typographic points, so 13 means 13 pixels
        // whatever resolution the font map assumes.
        pango_font_description_set_absolute_size(font, size * PANGO_SCALE);
        pango_layout_set_font_description(layout, font);
        pango_layout_set_text(layout, words.c_str(), -1);
        cairo_set_source_rgba(cr_, c.r, c.g, c.b, c.a);
        cairo_move_to(cr_, x, y);
        pango_cairo_show_layout(cr_, layout);
        pango_font_description_free(font);
        g_object_unref(layout);
    }
    // A fingertip on the glass: a soft grey disc, darker while pressed.
    void finger(V2 at, bool pressed)
    {
        cairo_arc(cr_, at[0], at[1], pressed ? 15 : 17, 0, 2 * M_PI);
        cairo_set_source_rgba(cr_, 0.25, 0.25, 0.25, pressed ? 0.45 : 0.25);
        cairo_fill_preserve(cr_);
        cairo_set_source_rgba(cr_, 1, 1, 1, 0.8);
        cairo_set_line_width(cr_, 2);
        cairo_stroke(cr_);
    }

    void write(std::FILE* out)
    {
        cairo_surface_flush(surface_);
        const unsigned char* data = cairo_image_surface_get_data(surface_);
        const int stride = cairo_image_surface_get_stride(surface_);
        // Rows go out one at a time without any padding the stride may add, so a frame is 480 * 4
        // * 360 = 691200 bytes. The stream has no headers; that size is what separates the frames.
        for (int y = 0; y < kHeight; ++y)
            std::fwrite(data + std::size_t(y) * stride, 1, std::size_t(kWidth) * 4, out);
    }

private:
    // Sets the path only; fill and outline paint it. Angles grow clockwise as y points down. Cairo
    // joins each arc to the next with a straight line, so four corners also give three sides, and
    // closing the path gives the top one.
    void rounded(double x, double y, double w, double h, double r)
    {
        if (r <= 0) {
            cairo_rectangle(cr_, x, y, w, h);
            return;
        }
        // Starts without a current point; otherwise cairo would draw a line from the last one to
        // the first arc.
        cairo_new_sub_path(cr_);
        cairo_arc(cr_, x + w - r, y + r, r, -M_PI / 2, 0);
        cairo_arc(cr_, x + w - r, y + h - r, r, 0, M_PI / 2);
        cairo_arc(cr_, x + r, y + h - r, r, M_PI / 2, M_PI);
        cairo_arc(cr_, x + r, y + r, r, M_PI, 3 * M_PI / 2);
        cairo_close_path(cr_);
    }

    // Must stay declared before cr_: members are initialized in this order, and cr_ is created
    // from surface_.
    cairo_surface_t* surface_;
    cairo_t* cr_;
};

V2 lerp(V2 a, V2 b, double t)
{
    return V2{float(a[0] + (b[0] - a[0]) * t), float(a[1] + (b[1] - a[1]) * t)};
}

// The drawing screen's tool strip down the left, the pen tool lit.
void toolStrip(Frame& f, bool penLit)
{
    f.fill(0, 0, 56, kHeight, kChrome);
    f.fill(55, 0, 1, kHeight, {0.85, 0.86, 0.88});
    for (int i = 0; i < 4; ++i) {
        const double y = 24 + i * 56;
        const bool lit = penLit && i == 0;
        f.fill(10, y, 36, 36, lit ? kAccent : Colour{0.78, 0.80, 0.82}, 8);
    }
    // The pen's nib on its tool.
    cairo_t* cr = f.cr();
    cairo_move_to(cr, 20, 52);
    cairo_line_to(cr, 36, 30);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_set_line_width(cr, 4);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
}

// A labelled slider of the brush options, at its value.
void slider(Frame& f, double x, double y, const char* label, double value, const char* shown)
{
    f.text(label, x, y, 13, kText);
    f.text(shown, x + 150, y, 13, kText);
    // The value is a fraction of the track, 180 wide: size 22 of 30 gives 0.733 and puts the knob
    // at x + 132, y + 26. A hand that drags it must use the same sums, as brush does with its y of
    // 60 and 110.
    f.fill(x, y + 24, 180, 4, {0.82, 0.84, 0.86}, 2);
    f.fill(x, y + 24, 180 * value, 4, kAccent, 2);
    cairo_arc(f.cr(), x + 180 * value, y + 26, 9, 0, 2 * M_PI);
    cairo_set_source_rgb(f.cr(), 1, 1, 1);
    cairo_fill_preserve(f.cr());
    cairo_set_source_rgba(f.cr(), 0, 0, 0, 0.25);
    cairo_set_line_width(f.cr(), 1);
    cairo_stroke(f.cr());
}

std::string number(double v)
{
    char out[16];
    std::snprintf(out, sizeof out, "%d", int(std::lround(v)));
    return out;
}

// Long press on the pen tool: its size and flow; a thin full stroke before, a broad light one after.
void brush(Pen& pen, std::FILE* out)
{
    const Stroke thin{[](double t) {
                          return V2{float(100 + 320 * t), float(110 + 40 * std::sin(t * 2 * M_PI))};
                      },
                      5, 1};
    const Stroke broad{[](double t) {
                           return V2{float(100 + 320 * t), float(250 + 40 * std::sin(t * 2 * M_PI + 1))};
                       },
                       22, 0.45f};
    // 180 frames. Each is drawn from scratch out of its own time s, i / 30 seconds, and nothing
    // carries over from the frame before.
    const int frames = 6 * kRate;
    for (int i = 0; i < frames; ++i) {
        const double s = double(i) / kRate;
        Frame f;
        // One value drives both ink and finger, so the finger stays at the stroke's tip. The thin
        // stroke grows from 0.2 to 1.4 s and then stays whole; the broad one grows from 4.0 to 5.4
        // s and has part 0 before that.
        const double thinPart = smooth((s - 0.2) / 1.2);
        const double broadPart = smooth((s - 4.0) / 1.4);
        f.ink(pen.draw({{&thin, thinPart}, {&broad, broadPart}}), true);
        toolStrip(f, s >= 1.6 && s < 4.0);
        // The size and flow as they change: 5 to 22 points, 100 % to 45 %.
        const double change = smooth((s - 2.4) / 1.2);
        // Both values follow the same change from 2.4 to 3.6 s: at 3.0 s it is 0.5, so size is
        // 13.5 and flow 0.725. That is also when the hand passes from the size slider to the flow
        // slider.
        const double size = 5 + 17 * change, flow = 1 - 0.55 * change;
        if (s >= 1.9 && s < 4.0) {
            f.fill(70, 20, 230, 120, {1, 1, 1, 0.97}, 10);
            f.outline(70, 20, 230, 120, {0.82, 0.84, 0.86}, 10);
            slider(f, 88, 34, "Size", size / 30, number(size).c_str());
            slider(f, 88, 84, "Flow", flow, (number(flow * 100) + " %").c_str());
        }
        // The hand: along the first stroke, a long press on the tool, the sliders, then the second stroke.
        if (s >= 0.2 && s < 1.4)
            f.finger(thin.path(thinPart), true);
        else if (s >= 1.5 && s < 2.3)
            f.finger({28, 42}, s >= 1.6);
        else if (s >= 2.4 && s < 3.0)
            f.finger({float(88 + 180 * size / 30), 60}, true);
        else if (s >= 3.0 && s < 3.6)
            f.finger({float(88 + 180 * flow), 110}, true);
        else if (s >= 4.0 && s < 5.4)
            f.finger(broad.path(broadPart), true);
        f.write(out);
    }
}

// The page's share button, its menu, and the row that sends the drawing on.
void exportThroughTheShareMenu(Pen& pen, std::FILE* out)
{
    const std::vector<Stroke> drawing{
        {[](double t) {
             return V2{float(90 + 300 * t), float(200 - 90 * std::sin(t * M_PI))};
         },
         9, 1},
        {[](double t) {
             return V2{float(140 + 200 * t), float(260 + 20 * std::sin(t * 3 * M_PI))};
         },
         6, 1, kAccent},
    };
    const std::vector<const char*> rows{"Send to Tamsor QJ", "Save to Pictures", "Copy", "Mail"};
    const V2 share{444, 28};
    const int frames = 5 * kRate;
    for (int i = 0; i < frames; ++i) {
        const double s = double(i) / kRate;
        Frame f;
        f.ink(pen.draw({{&drawing[0], 1}, {&drawing[1], 1}}), true);
        // The bar over the page with its share button.
        f.fill(0, 0, kWidth, 56, kChrome);
        f.fill(0, 55, kWidth, 1, {0.85, 0.86, 0.88});
        const bool shareLit = s >= 0.9 && s < 1.2;
        f.outline(share[0] - 14, share[1] - 14, 28, 28, shareLit ? kAccent : kText, 4, 2);
        cairo_t* cr = f.cr();
        cairo_move_to(cr, share[0], share[1] + 6);
        cairo_line_to(cr, share[0], share[1] - 20);
        cairo_move_to(cr, share[0] - 7, share[1] - 13);
        cairo_line_to(cr, share[0], share[1] - 20);
        cairo_line_to(cr, share[0] + 7, share[1] - 13);
        cairo_set_source_rgb(cr, shareLit ? kAccent.r : kText.r, shareLit ? kAccent.g : kText.g,
                             shareLit ? kAccent.b : kText.b);
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
        // The menu drops from the button.
        if (s >= 1.2 && s < 3.2) {
            const double open = smooth((s - 1.2) / 0.25);
            // Each row is 44 high, so four rows make 176, and the first is centred at y 62 + 22 =
            // 84, the height at which the finger lands below. Another y needs the finger moved
            // too.
            const double x = 240, y = 62, w = 224, h = 44.0 * rows.size();
            f.fill(x, y, w, h * open, {1, 1, 1}, 8);
            f.outline(x, y, w, h * open, {0.82, 0.84, 0.86}, 8);
            // The rows appear once the menu is fully open, at about 1.45 s; until then the box is
            // still growing and their text would stick out below it.
            if (open >= 1)
                for (std::size_t r = 0; r < rows.size(); ++r) {
                    const bool chosen = r == 0 && s >= 2.4;
                    if (chosen)
                        f.fill(x + 1, y + 1, w - 2, 43, {0.85, 0.85, 0.85}, 7);
                    f.text(rows[r], x + 16, y + 44 * double(r) + 13, 15, kText);
                    if (r + 1 < rows.size())
                        f.fill(x, y + 44 * double(r + 1), w, 1, {0.88, 0.90, 0.92});
                }
        }
        // Sending: a bar that fills, then the word that it went.
        if (s >= 3.2) {
            const double sent = smooth((s - 3.2) / 1.0);
            f.fill(140, 150, 200, 70, {1, 1, 1, 0.97}, 10);
            f.outline(140, 150, 200, 70, {0.82, 0.84, 0.86}, 10);
            f.text(sent < 1 ? "Sending..." : "Sent to Tamsor QJ", 158, 162, 14, kText);
            f.fill(158, 194, 164, 6, {0.85, 0.86, 0.88}, 3);
            f.fill(158, 194, 164 * sent, 6, kAccent, 3);
        }
        if (s >= 0.5 && s < 1.3)
            f.finger(share, s >= 0.9);
        else if (s >= 1.9 && s < 2.8)
            f.finger(lerp({340, 200}, {330, 84}, smooth((s - 1.9) / 0.5)), s >= 2.4);
        f.write(out);
    }
}

// Three strokes, then two swipes to the left with two fingers, each taking the last stroke back.
void undoRedo(Pen& pen, std::FILE* out)
{
    const std::vector<Stroke> strokes{
        {[](double t) {
             return V2{float(80 + 320 * t), float(90 + 30 * std::sin(t * 2 * M_PI))};
         },
         10, 1},
        {[](double t) {
             return V2{float(80 + 320 * t), float(180 + 30 * std::sin(t * 2 * M_PI + 2))};
         },
         10, 1, kAccent},
        {[](double t) {
             return V2{float(80 + 320 * t), float(270 + 30 * std::sin(t * 2 * M_PI + 4))};
         },
         10,
         1,
         {0.30, 0.62, 0.30}},
    };
    const int frames = 6 * kRate;
    for (int i = 0; i < frames; ++i) {
        const double s = double(i) / kRate;
        Frame f;
        // Drawn one after another, 0.7 s each; the swipes at 3.0 s and 4.3 s each take one back.
        std::vector<std::pair<const Stroke*, double>> shown;
        // Each comparison adds 0 or 1: nothing is undone before 3.6 s, one stroke until 4.9 s, two
        // after that. Those times are the ends of the swipes, 3.0 + 0.6 and 4.3 + 0.6. The sum
        // must not exceed the number of strokes, as the unsigned difference below would wrap.
        const int undone = (s >= 3.6) + (s >= 4.9);
        for (std::size_t k = 0; k < strokes.size() - std::size_t(undone); ++k)
            shown.push_back({&strokes[k], smooth((s - 0.2 - 0.8 * double(k)) / 0.7)});
        f.ink(pen.draw(shown), true);
        // The strokes' spans, 0.2 to 0.9 s, 1.0 to 1.7 s and 1.8 to 2.5 s, don't overlap, so at
        // most one finger shows here, and none once the drawing is done.
        for (std::size_t k = 0; k < strokes.size(); ++k) {
            const double part = smooth((s - 0.2 - 0.8 * double(k)) / 0.7);
            if (part > 0 && part < 1)
                f.finger(strokes[k].path(part), true);
        }
        for (double start : {3.0, 4.3}) {
            // t is the swipe's progress, 1 after 0.6 s. The fingers lift at 1, while the badge,
            // which came at 0.6, stays until 1.3: for the first swipe it shows from 3.36 to 3.78
            // s.
            const double t = (s - start) / 0.6;
            if (t < 0 || t > 1.3)
                continue;
            const double x = 360 - 240 * smooth(t);
            if (t <= 1) {
                f.finger({float(x), 160}, true);
                f.finger({float(x + 10), 215}, true);
            }
            // The undo badge, while the swipe lands.
            if (t >= 0.6) {
                f.fill(190, 20, 100, 34, {0.2, 0.2, 0.2, 0.8}, 17);
                f.text("Undo", 218, 27, 15, {1, 1, 1}, true);
            }
        }
        f.write(out);
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: tutorial_frames brush|export|undoRedo RESOURCES > frames.bgra\n");
        return 2;
    }
    const std::string which = argv[1];
    // The path is set before Pen starts the engine, so that a bundle lookup made during that setup
    // already goes to RESOURCES.
    ns::Bundle::setMainBundlePath(argv[2]);
    try {
        Pen pen;
        if (which == "brush")
            brush(pen, stdout);
        else if (which == "export")
            exportThroughTheShareMenu(pen, stdout);
        else if (which == "undoRedo")
            undoRedo(pen, stdout);
        else {
            std::fprintf(stderr, "tutorial_frames: no tutorial \"%s\"\n", which.c_str());
            return 2;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tutorial_frames: %s\n", e.what());
        return 1;
    }
    // stdout is buffered, so the last rows may only be written here; if that fails, the exit code
    // is 1 and not 0.
    return std::fflush(stdout) == 0 ? 0 : 1;
}
