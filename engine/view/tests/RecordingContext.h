/*
 * Turns each drawing call into one line of text appended to calls, so a test can compare a whole
 * drawing as an ordered list of strings. Numbers pass through a default ostringstream, which gives
 * six significant digits and no trailing zeros, so 2.0f reads "2". Some arguments are left out of
 * the text, and a test that depends on one of those needs another way to see it, such as the lines
 * vector.
 */
#pragma once

#include "engine/renderer/Context.h"
#include "engine/shapes/Figure.h"
#include "engine/shapes/Simulation.h"

#include <sstream>
#include <string>
#include <vector>

namespace view::testing {

// Writes down every drawing call as a line of text: what a render group would have drawn, without GL.
class RecordingContext : public renderer::Context {
public:
    // Only the key is written, so two calls that differ in value give the same line.
    void setValue(Key key, const Value&) override { add("value " + *key); }
    void pushMatrix(const geom::Affinity<float>& m) override
    {
        std::ostringstream out;
        out << "push " << m.a << " " << m.b << " " << m.c << " " << m.d << " " << m.tx << " " << m.ty;
        add(out.str());
    }
    void popMatrix() override { add("pop"); }
    void beginLayer(float) override { add("layer"); }
    void endLayer() override { add("end layer"); }
    void draw(const shapes::Simulation& simulation) override
    {
        std::ostringstream out;
        out << "simulation " << simulation.timeOffset() << (simulation.finished() ? " finished" : "");
        add(out.str());
    }
    void draw(const shapes::Figure& figure) override
    {
        std::ostringstream out;
        out << "figure";
        // One number per curve: curves of 1 and 4 segments give "figure 1 4", and an empty path
        // gives just "figure".
        for (const auto& curve : figure.path())
            out << " " << curve.numSegments();
        add(out.str());
    }
    void draw(const shapes::Image&, const geom::Affinity<float>& m, float alpha) override
    {
        std::ostringstream out;
        // The b and c terms are not printed, so a rotation or skew shows only through a and d.
        out << "image " << m.a << " " << m.d << " " << m.tx << " " << m.ty << " " << alpha;
        add(out.str());
    }
    void strokeLine(float x0, float y0, float x1, float y1, float width, const geom::Vector<4, float>& c) override
    {
        // Keeps the width and the first colour component, which the text line omits.
        lines.push_back({x0, y0, x1, y1, width, c.c[0]});
        std::ostringstream out;
        out << "line " << x0 << " " << y0 << " " << x1 << " " << y1;
        add(out.str());
    }
    void fillRect(float x, float y, float w, float h, const geom::Vector<4, float>& c) override
    {
        std::ostringstream out;
        out << "fill " << x << " " << y << " " << w << " " << h << " " << c.c[0];
        add(out.str());
    }
    void strokeRect(float x, float y, float w, float h, float width, const geom::Vector<4, float>& c) override
    {
        std::ostringstream out;
        out << "outline " << x << " " << y << " " << w << " " << h << " " << width << " " << c.c[0];
        add(out.str());
    }

    struct Line {
        float x0, y0, x1, y1, width, red;
    };

    void add(std::string line) { calls.push_back(std::move(line)); }
    std::vector<std::string> calls;
    std::vector<Line> lines;
};

} // namespace view::testing
