/*
 * Turns drawing calls into short strings in the order they arrive, so a test can compare what was
 * drawn with an expected list. Open matrices and open layers are counted apart; closing one that
 * was never opened fails the running test at once, and balanced tells at the end whether any was
 * left open.
 */
#pragma once

#include "engine/renderer/Context.h"
#include "engine/shapes/Figure.h"
#include "engine/shapes/Image.h"
#include "engine/shapes/Simulation.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

// A render context that writes down every call, and checks that matrices and layers come properly nested.
class RecordingContext : public renderer::Context {
public:
    std::vector<std::string> calls;

    void pushMatrix(const geom::Affinity<float>& m) override
    {
        ++matrices_;
        // Only a, tx and ty are kept: an affinity of {2, 0, 0, 2, 5, 6} is logged as push 2 5 6.
        add("push " + num(m.a) + " " + num(m.tx) + " " + num(m.ty));
    }
    void popMatrix() override
    {
        // The expectation does not stop the call, so the count can drop below zero, and balanced
        // is then false until a later push.
        EXPECT_GT(matrices_, 0) << "popMatrix without pushMatrix";
        --matrices_;
        add("pop");
    }
    void beginLayer(float opacity) override
    {
        ++layers_;
        add("layer " + num(opacity));
    }
    void endLayer() override
    {
        EXPECT_GT(layers_, 0) << "endLayer without beginLayer";
        --layers_;
        add("endLayer");
    }
    void draw(const shapes::Simulation& s) override { add("simulation " + num(s.timeOffset())); }
    // A figure is named by the x of its first point.
    void draw(const shapes::Figure& f) override
    {
        add("figure " +
            (f.path().empty() || f.path()[0].points.empty() ? std::string("?") : num(f.path()[0].points[0].x())));
    }
    void draw(const shapes::Image& image, const geom::Affinity<float>& m, float opacity) override
    {
        add("image " + num(image.width()) + " " + num(m.tx) + " " + num(opacity));
    }
    void strokeLine(float, float, float, float, float, const geom::Vector<4, float>&) override { add("line"); }
    void fillRect(float, float, float, float, const geom::Vector<4, float>&) override { add("fillRect"); }
    void strokeRect(float, float, float, float, float, const geom::Vector<4, float>&) override { add("strokeRect"); }

    bool balanced() const { return matrices_ == 0 && layers_ == 0; }

private:
    static std::string num(float v)
    {
        // A stream writes 0.5 or 1 where std::to_string would give 0.500000 and 1.000000, which
        // keeps expected strings short.
        std::ostringstream s;
        s << v;
        return s.str();
    }
    void add(std::string call) { calls.push_back(std::move(call)); }

    int matrices_ = 0;
    int layers_ = 0;
};
