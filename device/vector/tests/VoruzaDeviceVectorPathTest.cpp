/*
 * Checks the search for the place on a path nearest to a point, and the keyed archiving of a line
 * segment. The first test asks a bent path for an offset, a segment index with a parameter t, and
 * turns it back into a point to see where it lies. The second sends a line through the archiver
 * and back, has Python read the same bytes, then decodes archives with a malformed end point.
 */
#include "device/vector/VoruzaDeviceVectorPath.h"

#include "platform/foundation/text/Data.h"
#include "platform/foundation/testing/Command.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

// An L-shaped path: a line along x from (0,0) to (100,0), then a quarter-circle-like cubic up to (150,50).
std::shared_ptr<VoruzaDeviceVectorPath> bend()
{
    // The curve takes its end point before its two control points. Its handles are 27.6 long,
    // about 0.552 of the radius 50, so the cubic closely follows a circle round (100, 50), which
    // the cases below rely on.
    return VoruzaDeviceVectorPath::pathWithSegments(
        {VoruzaDeviceVectorSegmentLine::lineForStartPoint({0, 0}, {100, 0}),
         VoruzaDeviceVectorSegmentBezierCurve::curveForStartPoint({100, 0}, {150, 50}, {127.6, 0}, {150, 22.4})});
}

TEST(VoruzaDeviceVectorPathTest, TheNearestPlaceLiesOnTheNearestSegment)
{
    struct Case {
        cg::Point p;
        std::uint32_t segment;
        double t; // < 0: only the point is checked
        cg::Point onPath;
        double tolerance;
    };
    // The x and y offset of the point 45 degrees round the arc: about 35.36, which gives (135.36,
    // 14.64). The query at half that offset, about (117.68, 32.32), lies 25 from both the centre
    // and the arc.
    const double r = 50 / std::sqrt(2.0);
    for (const Case& c : {
             Case{{40, 30}, 0, 0.4, {40, 0}, 1e-4},
             Case{{-20, 5}, 0, 0, {0, 0}, 1e-4}, // before the start: the start
             Case{{90, -10}, 0, 0.9, {90, 0}, 1e-4},
             // Beyond the end: just short of it, as the walk never steps onto t = 1.
             Case{{150, 80}, 1, -1, {150, 50}, 1},
             // Towards the bend's centre (100, 50) the nearest place is about half way round.
             Case{{100 + r / 2, 50 - r / 2}, 1, -1, {100 + r, 50 - r}, 0.5},
         }) {
        const auto path = bend();
        const VoruzaDevicePathOffset o = path->closestPathOffestToPoint(c.p);
        EXPECT_EQ(o.segmentIndex, c.segment) << c.p.x << "," << c.p.y;
        if (c.t >= 0) {
            EXPECT_NEAR(o.t, c.t, 1e-3);
        }
        const cg::Point q = path->pointForPathOffset(o);
        EXPECT_NEAR(q.x, c.onPath.x, c.tolerance);
        EXPECT_NEAR(q.y, c.onPath.y, c.tolerance);
    }
    // With no segments there is no nearest place, and the distance comes back as the largest
    // finite float, not zero or infinity.
    EXPECT_EQ(VoruzaDeviceVectorPath::pathWithSegments({})->approximateClosestDistanceToPoint({1, 1}),
              3.4028234663852886e38);
}

} // namespace

// A line goes into a keyed archive with its two points, which python3's plistlib finds under "start" and
// "end", and comes back equal; an archive whose point text is damaged decodes to nothing.
TEST(VoruzaDeviceVectorPathTest, ALineIsArchivedWithItsTwoPoints)
{
    VoruzaDeviceVectorSegmentLine::registerArchiveClass();
    // 1e-7 is written with an exponent, so the reader has to parse that form too for the exact
    // comparison below to hold.
    const auto line = VoruzaDeviceVectorSegmentLine::lineForStartPoint({10.25, -3}, {1e-7, 4096.5});
    const auto data = ns::KeyedArchiver::archivedDataWithRootObject(ns::CodingPtr(line));
    ASSERT_TRUE(data);
    const auto back = ns::KeyedUnarchiver::unarchiveObjectWithData(*data);
    ASSERT_TRUE(back);
    const auto read = back->objectAs<VoruzaDeviceVectorSegmentLine>();
    ASSERT_TRUE(read);
    EXPECT_EQ(read->start(), line->start());
    EXPECT_EQ(read->end(), line->end());

    const auto file = std::filesystem::temp_directory_path() / ("vector-line-" + std::to_string(getpid()) + ".plist");
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(data->bytes()), data->length());
    // The archive keeps its strings in the $objects table and refers to them by UID, so the script
    // follows a UID before printing the point. Standard error joins the output, so a Python
    // failure shows in the assertion message.
    const auto result = ns::testing::runCommand(
        ns::testing::python3() + " -c " +
        ns::testing::shellQuoted("import plistlib,sys\n"
                                 "p=plistlib.load(open(sys.argv[1],'rb'))\n"
                                 "found=[]\n"
                                 "def walk(v):\n"
                                 "    if isinstance(v,dict):\n"
                                 "        if 'start' in v and 'end' in v:\n"
                                 "            r=lambda x: p['$objects'][x.data] if isinstance(x,plistlib.UID) else x\n"
                                 "            found.append((r(v['start']),r(v['end'])))\n"
                                 "        for x in v.values(): walk(x)\n"
                                 "    elif isinstance(v,list):\n"
                                 "        for x in v: walk(x)\n"
                                 "walk(p)\n"
                                 "print(found)\n") +
        " " + ns::testing::shellQuoted(file.string()) + " 2>&1");
    std::filesystem::remove(file);
    ASSERT_EQ(result.status, 0) << result.output;
    EXPECT_EQ(result.output, "[('{10.25, -3}', '{1e-07, 4096.5}')]\n");

    for (const char* bad : {"{1, 2", "1, 2}", "{1; 2}", "{x, 2}", "{1, 2} 3"}) {
        SCOPED_TRACE(bad);
        // Archives itself under the line's class name, so that decoding treats it as a line and
        // meets an end point it cannot parse.
        class Damaged : public ns::Coding {
        public:
            explicit Damaged(std::string text) : text_(std::move(text)) {}
            std::string archiveClassName() const override { return VoruzaDeviceVectorSegmentLine::kArchiveClassName; }
            void encodeWithCoder(ns::KeyedArchiver& coder) const override
            {
                // The start is well formed, so that the end alone is the reason for a refusal.
                coder.encodeObject(ns::Value(std::string("{0, 0}")), "start");
                coder.encodeObject(ns::Value(text_), "end");
            }
            ns::CodingPtr copyObject() const override { return nullptr; }

        private:
            std::string text_;
        };
        const auto damaged =
            ns::KeyedArchiver::archivedDataWithRootObject(ns::CodingPtr(std::make_shared<Damaged>(bad)));
        ASSERT_TRUE(damaged);
        const auto none = ns::KeyedUnarchiver::unarchiveObjectWithData(*damaged);
        EXPECT_FALSE(none && none->objectAs<VoruzaDeviceVectorSegmentLine>());
    }
}
