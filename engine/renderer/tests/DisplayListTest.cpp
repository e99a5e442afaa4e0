/*
 * Records drawing calls in a display list and replays them into a context that logs text, so that
 * a replay can be compared line by line with the same calls made directly. Positions returned by
 * end() mark the borders between records, and the tests replay ranges between them, including
 * ranges that do not start or stop at a border. The clipping filter is tested with the same logger
 * behind it: a line in the log means the call was passed on. The last test checks the shared key
 * for the back hint.
 */
#include "engine/renderer/DisplayListContext.h"
#include "engine/shapes/Figure.h"
#include "engine/shapes/PlaceholderImageProvider.h"
#include "engine/shapes/Simulation.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace renderer::test {
namespace {

using V4 = geom::Vector<4, float>;

// Writes every call it receives as one line of text.
class LogContext : public Context {
public:
    void setValue(Key key, const Value& value) override
    {
        // Reads the value as a bool, so keys with values of another type must not be sent here. A
        // value without data is logged as a question mark.
        const bool* flag = static_cast<const bool*>(value.value());
        log("value " + *key + " " + (flag ? std::to_string(*flag) : "?"));
    }
    // Just the x translation is logged, which is enough to tell the matrices of these tests apart.
    void pushMatrix(const geom::Affinity<float>& m) override { log("push " + std::to_string(m.tx)); }
    void popMatrix() override { log("pop"); }
    void beginLayer(float opacity) override { log("begin " + std::to_string(opacity)); }
    void endLayer() override { log("end"); }
    void draw(const shapes::Simulation& s) override { log("simulation " + std::to_string(s.timeOffset())); }
    void draw(const shapes::Figure& figure) override
    {
        // A stream prints whole floats without decimals, so a point reads 10,20, whereas the
        // numbers made with to_string elsewhere read 10.000000.
        std::ostringstream out;
        out << "figure";
        for (const shapes::Curve& curve : figure.path()) {
            for (const auto& p : curve.points) {
                out << " " << p[0] << "," << p[1];
            }
        }
        log(out.str());
    }
    void draw(const shapes::Image& image, const geom::Affinity<float>& m, float opacity) override
    {
        log("image " + (image.provider() ? image.provider()->url() : "none") + " " + std::to_string(m.tx) + " " +
            std::to_string(opacity));
    }

    std::vector<std::string> lines;

private:
    void log(const std::string& line) { lines.push_back(line); }
};

shapes::Figure segment(float x0, float y0, float x1, float y1)
{
    shapes::Figure figure;
    figure.mutablePath().moveTo({x0, y0}, 1);
    figure.mutablePath().lineTo({x1, y1});
    // Stroke width 1 extends the segment by 0.5 on each side, a margin the clipping test depends
    // on.
    figure.mutablePaint().assign(shapes::StrokeLayer({0, 0, 0, 1}, 1, false));
    return figure;
}

// Sends call i of a fixed mixture of every kind of call to `context`.
void issue(Context& context, int i)
{
    // Eight kinds in turn, so 1000 calls give 125 of each. Matrix and layer calls nest properly
    // within a round: push, begin, end, pop. Several calls carry i in their arguments, so records
    // swapped or repeated in a replay show up in the log.
    switch (i % 8) {
    case 0:
        context.pushMatrix({1, 0, 0, 1, float(i), 0});
        break;
    case 1:
        context.draw(segment(float(i), 0, float(i), 1));
        break;
    case 2:
        context.setValue(Context::kAtBackHint(), Context::Value(i % 2 == 0));
        break;
    case 3:
        context.beginLayer(0.5f);
        break;
    case 4:
        context.draw(shapes::Simulation(float(i), false));
        break;
    case 5:
        context.endLayer();
        break;
    case 6:
        context.popMatrix();
        break;
    case 7:
        context.draw(shapes::PlaceholderImageProvider::create("i" + std::to_string(i), 4, 4), {1, 0, 0, 1, 1, 0}, 0.5f);
        break;
    }
}

TEST(DisplayListTest, RangesReplayedAcrossGrowthsEqualTheDirectCalls)
{
    DisplayListContext list;
    LogContext direct;
    std::vector<unsigned long> marks;
    for (int i = 0; i < 1000; ++i) {
        // marks[i] is the position before call i, so record i lies between marks[i] and marks[i +
        // 1]. These positions must stay good while the list grows.
        marks.push_back(list.end()); // taken before the growths that follow
        issue(list, i);
        issue(direct, i);
    }
    marks.push_back(list.end());

    LogContext replay;
    // Ranges of uneven sizes, the last one open-ended.
    std::size_t at = 0;
    // The steps add up to 497, so the open-ended replay below covers the remaining 503 calls.
    // Joined together the ranges must equal the direct log, with nothing lost or doubled where two
    // of them meet.
    for (std::size_t step : {1u, 2u, 3u, 50u, 101u, 333u, 7u}) {
        list.play(replay, marks[at], marks[at + step]);
        at += step;
    }
    list.play(replay, marks[at]);
    EXPECT_EQ(replay.lines, direct.lines);

    LogContext again;
    list.play(again, 0);
    EXPECT_EQ(again.lines, direct.lines);
}

TEST(DisplayListTest, BadRangesPlayNothingAndPositionsPastTheEndAreTheEnd)
{
    DisplayListContext list;
    LogContext empty;
    list.play(empty, 0);
    EXPECT_EQ(list.end(), 0u);
    std::vector<unsigned long> marks;
    for (int i = 0; i < 3; ++i) {
        marks.push_back(list.end());
        list.draw(segment(float(i), 0, 1, 1));
    }
    marks.push_back(list.end());

    struct Case {
        unsigned long from, to;
        std::size_t played;
    };
    // A range plays only if both ends fall on record borders; an end past the list counts as the
    // end itself, so from marks[1] two records are played. The shifts by 40 and 41 need an
    // unsigned long of 64 bits.
    const Case cases[] = {
        {marks[2], marks[1], 0},     // reversed
        {marks[1] + 8, marks[3], 0}, // inside a record
        {marks[0], marks[1] + 8, 0}, // ends inside a record
        {marks[1], marks[1], 0},     // empty
        {marks[3], marks[3], 0},     // at the end
        {marks[1], 1ul << 40, 2},    // past the end
        {1ul << 40, 1ul << 41, 0},   // wholly past the end
    };
    for (const Case& c : cases) {
        LogContext target;
        list.play(target, c.from, c.to);
        EXPECT_EQ(target.lines.size(), c.played) << c.from << ".." << c.to;
    }
    LogContext inside;
    // The open-ended form follows the same rule for its start.
    list.play(inside, marks[2] + 8);
    EXPECT_TRUE(inside.lines.empty());
}

TEST(DisplayListTest, CopiesShareOneStream)
{
    DisplayListContext list;
    DisplayListContext copy(list);
    list.popMatrix();
    copy.endLayer();
    LogContext fromCopy, fromList;
    copy.play(fromCopy, 0);
    list.play(fromList, 0);
    // The pop was recorded through the original and the end through the copy, yet both lists play
    // both, in the order of the calls.
    EXPECT_EQ(fromCopy.lines, (std::vector<std::string>{"pop", "end"}));
    EXPECT_EQ(fromList.lines, fromCopy.lines);
}

TEST(DisplayListTest, RecordedFiguresKeepTheirContentWhenTheCallersFigureChanges)
{
    DisplayListContext list;
    list.fillRect(10, 20, 30, 40, V4{1, 0, 0, 1});
    shapes::Figure figure = segment(0, 0, 1, 1);
    list.draw(figure);
    // The figure is changed after it was recorded. The replay must still show two points, without
    // 5,5.
    figure.mutablePath().lineTo({5, 5});
    LogContext target;
    list.play(target, 0);
    // The filled rectangle comes back as a closed figure of five points, with 10 + 30 = 40 and 20
    // + 40 = 60 as its far sides.
    EXPECT_EQ(target.lines, (std::vector<std::string>{"figure 10,20 40,20 40,60 10,60 10,20", "figure 0,0 1,1"}));
}

TEST(ClippingBoxFilterTest, PassesWhatMeetsTheBoxAndDropsTheRest)
{
    LogContext inner;
    ClippingBoxFilterContext filter(inner, geom::Box<float>{0, 10, 0, 10});
    struct Case {
        shapes::Figure figure;
        bool passed;
    };
    // The box edges count as inside, and the stroke's half width of 0.5 is included: a segment
    // from x 10.5 reaches back to 10 and passes, one from 10.6 reaches 10.1 and is dropped. The
    // last one ends at y -1 + 0.5 = -0.5, below the box.
    const Case cases[] = {
        {segment(2, 2, 3, 3), true},           // inside
        {segment(10.5f, 2, 12, 3), true},      // its stroke touches the right edge
        {segment(-5, -5, -0.5f, -0.5f), true}, // touches a corner
        {segment(10.6f, 2, 12, 3), false},     // outside
        {segment(2, -3, 3, -1), false},        // below, its half width short of the box
    };
    for (const Case& c : cases) {
        // The log is emptied for each case, so its size says whether this one figure got through.
        inner.lines.clear();
        filter.draw(c.figure);
        EXPECT_EQ(inner.lines.size(), c.passed ? 1u : 0u) << c.figure.tightBounds().xmin;
    }

    inner.lines.clear();
    filter.fillRect(50, 50, 1, 1, V4{1, 1, 1, 1}); // never culled
    filter.setValue(Context::kAtBackHint(), Context::Value(true));
    EXPECT_EQ(inner.lines.size(), 2u);

    // Images are tested with their placement: without a provider they are never passed on.
    inner.lines.clear();
    const shapes::Image image = shapes::PlaceholderImageProvider::create("placed", 4, 4);
    // The 4 × 4 image lands on 10..14 in both directions and shares just the point (10, 10) with
    // the box.
    filter.draw(image, {1, 0, 0, 1, 10, 10}, 1);   // touches the corner
    filter.draw(image, {1, 0, 0, 1, 10.5f, 0}, 1); // outside
    filter.draw(shapes::Image(), {1, 0, 0, 1, 0, 0}, 1);
    EXPECT_EQ(inner.lines, (std::vector<std::string>{"image placed 10.000000 1.000000"}));

    // The matrix moves an outside figure into the box, and its pop takes that back.
    inner.lines.clear();
    // Shifted by -10, the segment at x 15..16 lies at 5..6, inside the box. The filter has to
    // follow the matrix itself as well as pass it on, and forget it at the pop; otherwise the
    // second, identical segment would be drawn too.
    filter.pushMatrix({1, 0, 0, 1, -10, 0});
    filter.draw(segment(15, 2, 16, 3));
    filter.popMatrix();
    filter.draw(segment(15, 2, 16, 3));
    EXPECT_EQ(inner.lines, (std::vector<std::string>{"push -10.000000", "figure 15,2 16,3", "pop"}));
}

TEST(ContextTest, TheBackHintIsOneInternedKey)
{
    EXPECT_EQ(Context::kAtBackHint(), Context::kAtBackHint());
    // Repeated calls must return a reference to the same object, not just equal keys.
    EXPECT_EQ(&Context::kAtBackHint(), &Context::kAtBackHint());
    EXPECT_NE(Context::kAtBackHint(), Context::Key("other"));
}

} // namespace
} // namespace renderer::test
