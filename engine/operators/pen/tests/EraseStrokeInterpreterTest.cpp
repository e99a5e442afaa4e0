/*
 * Checks how EraseStrokeInterpreter spreads one stroke over a list of interpreters. Two recorders
 * stand in for the list and log what reaches them, so the tests can compare the order of calls and
 * the attributes with what was sent. The answers the recorders give back are set by hand, which
 * shows how the eraser merges several tails into one and counts the strokes that were kept.
 */
#include "engine/operators/pen/EraseStrokeInterpreter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using operators::EraseStrokeInterpreter;
using operators::MediaStrokeInterpreter;
using V2 = geom::Vector<2, float>;
using V3 = geom::Vector<3, float>;

// Logs calls by name in one list, so their order can be compared across kinds. The attributes go
// to a second list, filled only by the begin, sample and curve calls. `tail` and `keep` are the
// answers it returns.
struct Recorder : MediaStrokeInterpreter {
    void setClipRect(const geom::Box<float>&) override { calls.push_back("clip"); }
    void beginStroke(double, const V2&, const V3& a) override { calls.push_back("begin"), attrs.push_back(a); }
    void addSample(double, const V2&, const V3& a) override { calls.push_back("sample"), attrs.push_back(a); }
    void addCurve(double, int, const V2*, const V3& a) override { calls.push_back("curve"), attrs.push_back(a); }
    float beginTail(double, float) override { return calls.push_back("tail"), tail; }
    void endStroke(double, int, const V2*, float, float) override { calls.push_back("end"); }
    void endStroke(double) override { calls.push_back("end"); }
    void cancelStroke() override { calls.push_back("cancel"); }
    bool applyStroke(float) override { return calls.push_back("apply"), keep; }

    std::vector<std::string> calls;
    std::vector<V3> attrs;
    float tail = 0;
    bool keep = true;
};

TEST(EraseStrokeInterpreterTest, AnEmptyListKeepsNothing)
{
    // No interpreters are set, so the mean tail has nothing to divide by and must come out as 0.
    EraseStrokeInterpreter eraser;
    eraser.beginStroke(0, V2{0, 0}, V3{1, 1, 1});
    eraser.endStroke(1);
    EXPECT_EQ(eraser.beginTail(1, 2), 0);
    EXPECT_FALSE(eraser.applyStroke(1));
    EXPECT_EQ(eraser.keptStrokes(1), 0);
}

TEST(EraseStrokeInterpreterTest, ForwardsEveryCallWithTheWidthBound)
{
    Recorder a, b;
    a.tail = 4, b.tail = 8;
    b.keep = false;
    EraseStrokeInterpreter eraser;
    eraser.setInterpreters({&a, &b});
    eraser.setMinimumVelocity(0.16f);

    const V2 curve[3] = {{1, 1}, {2, 2}, {3, 3}};
    eraser.setClipRect(geom::Box<float>{0, 1, 0, 1});
    // Only the first attribute is bounded: 0.1 rises to 0.16 and 2 stays, while the -1 in the
    // third passes through.
    eraser.beginStroke(0, V2{0, 0}, V3{0.1f, 0.5f, -1});
    eraser.addSample(0.1, V2{1, 0}, V3{2, 0.5f, 0.3f});
    eraser.addCurve(0.2, 1, curve, V3{NAN, 0.25f, 1});
    EXPECT_FLOAT_EQ(eraser.beginTail(0.3, 1), 6) << "the mean of 4 and 8";
    eraser.endStroke(0.4);
    // keptStrokes asks each recorder through applyStroke, which is where the single "apply" in the
    // expected calls comes from. Here b refuses, so one of two counts.
    EXPECT_EQ(eraser.keptStrokes(1), 1);

    const std::vector<std::string> expected = {"clip", "begin", "sample", "curve", "tail", "end", "apply"};
    EXPECT_EQ(a.calls, expected);
    EXPECT_EQ(b.calls, expected);
    ASSERT_EQ(a.attrs.size(), 3u);
    EXPECT_EQ(a.attrs[0], (V3{0.16f, 0.5f, -1}));
    EXPECT_EQ(a.attrs[1], (V3{2, 0.5f, 0.3f}));
    EXPECT_EQ(a.attrs[2], (V3{0.16f, 0.25f, 1})) << "a NaN width takes the bound";
    EXPECT_EQ(b.attrs, a.attrs);

    b.keep = true;
    EXPECT_EQ(eraser.keptStrokes(1), 2);
    EXPECT_TRUE(eraser.applyStroke(1));
    eraser.cancelStroke();
    EXPECT_EQ(a.calls.back(), "cancel");
}

} // namespace
