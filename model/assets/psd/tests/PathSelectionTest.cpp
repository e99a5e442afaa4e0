/*
 * Checks selecting a PSD layer with a drawn path: which pixels of the layer's rectangle the path
 * covers, whether it hits the layer at all, and where a helper image is stored. Random polygons
 * are rasterized, written to a text file and judged again by a Python script that computes winding
 * numbers itself. A table of hand-made cases then pins straddlesPSDLayer and intersectsPSDLayer at
 * shapes and sizes the random input doesn't reach. The last test redirects the file roots, then
 * saves a PNG and reads it back.
 */
#include "model/assets/psd/preview/VoruzaPSDPathSelection.h"
#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/testing/FileRoots.h"
#include "platform/graphics/Path.h"

#include "PSDTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <sstream>

using namespace psdtest;

// 500 random polygons over random layer rectangles against python's non-zero winding count at each pixel's centre.
// cairo's unantialiased scan conversion keeps points to 1/256 pixel and walks edges in steps of its own, so centres
// within 1/100 pixel of an edge are left out, and the few other pixels where it differs (about 0.15%) must each
// lie within a pixel of an edge; anything farther is a fault of ours (a shifted bitmap, a wrong rule or origin).
TEST(PSDPathSelection, BitmapsAgreeWithAWindingReference)
{
    TempDir dir;
    // The fixed seed makes a failing index reproducible with the same build; the standard leaves
    // the distribution's algorithm to the library, so another toolchain may draw other polygons.
    std::minstd_rand random(20261218);
    auto uniform = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(random); };
    std::ostringstream cases;
    // Seventeen significant digits bring each double back exactly in Python, so both sides judge
    // the same corners.
    cases.precision(17);
    for (int i = 0; i < 500; ++i) {
        // A layer ends at 98 at most (origin up to 59, size up to 39) while corners range from -10
        // to 110, so edges can leave it on any side.
        cg::Rect layer(std::floor(uniform(0, 60)), std::floor(uniform(0, 60)), std::floor(uniform(1, 40)),
                       std::floor(uniform(1, 40)));
        int corners = 3 + int(random() % 7);
        std::vector<cg::Point> points;
        for (int k = 0; k < corners; ++k)
            points.push_back({uniform(-10, 110), uniform(-10, 110)});
        cg::Path path;
        // The path stays open: filling joins the last corner to the first, as the script does with
        // (i + 1) % n.
        path.addLines(points);
        auto bitmap = rasterizePSDSelection(path, layer, VoruzaPSDPathSelection::Fill);
        cases << layer.origin.x << ' ' << layer.origin.y << ' ' << bitmap.width << ' ' << bitmap.height << ' '
              << corners;
        for (const auto& p : points)
            cases << ' ' << p.x << ' ' << p.y;
        cases << ' ';
        // Rows are written without their stride padding, so the script finds a pixel at y * w + x.
        // An empty bitmap writes no field here, which the script reads as no bits.
        for (int y = 0; y < bitmap.height; ++y)
            for (int x = 0; x < bitmap.width; ++x)
                cases << (bitmap.pixels[std::size_t(y) * bitmap.stride + x] ? '1' : '0');
        cases << '\n';
        bool hit = intersectsPSDLayer(path, layer, VoruzaPSDPathSelection::Fill);
        // This scans the whole buffer, including any row padding, so padding bytes must be zero
        // for the comparison below to hold.
        bool anySet = std::any_of(bitmap.pixels.begin(), bitmap.pixels.end(), [](auto b) { return b != 0; });
        if (!straddlesPSDLayer(path, layer)) {
            EXPECT_EQ(hit, anySet) << i;
        }
    }
    writeFile(dir / "cases.txt", cases.str());
    // The script counts edges crossing a ray to the right of the centre. Its half-open y test
    // counts a corner shared by two edges once and rejects horizontal edges, which would divide by
    // zero.
    std::string out = python(dir, R"PY(
import sys
def winding(px, py, pts, tolerance):
    w, near = 0, False
    n = len(pts)
    for i in range(n):
        (x0, y0), (x1, y1) = pts[i], pts[(i + 1) % n]
        dx, dy = x1 - x0, y1 - y0
        length = (dx * dx + dy * dy) ** 0.5
        if length > 0:
            t = max(0, min(1, ((px - x0) * dx + (py - y0) * dy) / (length * length)))
            if ((x0 + t * dx - px) ** 2 + (y0 + t * dy - py) ** 2) ** 0.5 < tolerance: near = True
        if y0 <= py < y1 or y1 <= py < y0:
            x = x0 + (py - y0) * dx / dy
            if x > px: w += 1 if y1 > y0 else -1
    return w, near
bad, far, checked, skipped = 0, 0, 0, 0
for line in open(sys.argv[1]):
    f = line.split()
    lx, ly, w, h, n = float(f[0]), float(f[1]), int(f[2]), int(f[3]), int(f[4])
    pts = [(float(f[5 + 2 * k]), float(f[6 + 2 * k])) for k in range(n)]
    bits = f[5 + 2 * n] if len(f) > 5 + 2 * n else ''
    for y in range(h):
        for x in range(w):
            wn, near = winding(lx + x + 0.5, ly + y + 0.5, pts, 0.01)
            if near: skipped += 1; continue
            checked += 1
            if (wn != 0) != (bits[y * w + x] == '1'):
                bad += 1
                if not winding(lx + x + 0.5, ly + y + 0.5, pts, 1.0)[1]: far += 1
print(far, bad < checked / 400, checked > 100000, skipped < checked / 100)
)PY",
                             "'" + dir / "cases.txt" + "'");
    // In order: no mismatch far from an edge, mismatches under 0.25%, enough pixels checked, few
    // skipped. About 200,000 pixels are expected (500 layers averaging 20 by 20), so the 100,000
    // floor catches bitmaps that come back empty or too small.
    EXPECT_EQ(out, "0 True True True\n");
}

TEST(PSDPathSelection, NamedCases)
{
    // Closing matters for the Outline cases, where the last edge is part of what can hit.
    auto polygon = [](std::vector<cg::Point> points) {
        cg::Path path;
        path.addLines(points);
        path.closeSubpath();
        return path;
    };
    cg::Rect layer(100, 100, 50, 40);
    struct Case {
        const char* name;
        cg::Path path;
        cg::Rect layer;
        VoruzaPSDPathSelection selection;
        bool straddles;
        bool hit;
    };
    cg::Path ring; // around the rectangle, well outside it
    ring.addRect(cg::Rect(60, 60, 130, 120));
    // A false straddles doesn't mean apart: "outline crossing" enters the layer at (100, 100) and
    // still expects false. In the later-tile case only the edge x + y = 6000 touches the layer,
    // running from (0, 6000) to (6000, 0). The PSD-sized case overlaps just the last 10 by 10
    // pixels. The too-tall layer overlaps the ring but must report no hit, as must the infinite
    // one.
    const Case cases[] = {
        {"contained", polygon({{110, 110}, {140, 110}, {120, 130}}), layer, VoruzaPSDPathSelection::Fill, true, true},
        {"straddling", polygon({{80, 110}, {170, 110}, {170, 120}, {80, 120}}), layer, VoruzaPSDPathSelection::Fill,
         true, true},
        {"around, filled", ring, layer, VoruzaPSDPathSelection::Fill, false, true},
        {"around, outline", ring, layer, VoruzaPSDPathSelection::Outline, false, false},
        {"box meets, outline misses", polygon({{90, 90}, {160, 90}, {90, 95}}), layer, VoruzaPSDPathSelection::Fill,
         false, false},
        {"apart", polygon({{0, 0}, {10, 0}, {0, 10}}), layer, VoruzaPSDPathSelection::Fill, false, false},
        {"sub-pixel layer inside a lasso", ring, cg::Rect(120.2, 120.2, 0.5, 0.5), VoruzaPSDPathSelection::Fill, false,
         true},
        {"outline crossing", polygon({{90, 90}, {125, 125}, {90, 160}}), layer, VoruzaPSDPathSelection::Outline, false,
         true},
        // Big layers are drawn a tile at a time: here only the third tile of the first row holds the outline.
        {"outline in a later tile", polygon({{-3000, 9000}, {9000, -3000}, {9000, 9000}}), cg::Rect(0, 0, 6000, 6000),
         VoruzaPSDPathSelection::Outline, false, true},
        {"corner of a PSD-sized layer", polygon({{29990, 29990}, {30100, 29990}, {29990, 30100}}),
         cg::Rect(0, 0, 30000, 30000), VoruzaPSDPathSelection::Fill, false, true},
        {"taller than cairo draws", ring, cg::Rect(100, 100, 50, 50071), VoruzaPSDPathSelection::Fill, false, false},
        {"not finite", ring, cg::Rect(100, 100, INFINITY, 10), VoruzaPSDPathSelection::Fill, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(straddlesPSDLayer(c.path, c.layer), c.straddles);
        EXPECT_EQ(intersectsPSDLayer(c.path, c.layer, c.selection), c.hit);
    }
}

TEST(PSDPathSelection, LookingFilesGoUnderTheStorageCachesAndReadBackAsPNG)
{
    psdtest::TempDir roots;
    // The roots must be redirected before the path is asked for, since it is built from the caches
    // directory.
    ns::testing::FileRoots::use(roots.path());
    const std::string path = pathForCachedImageWithName("hit.png");
    EXPECT_EQ(path, ns::FileManager::defaultManager()->cachesDirectory() +
                        "/com.voruza.qj.storage/temporary-selection-testing-files/hit.png");
    cg::Image image = cg::Image::create(3, 2, cg::PixelFormat::RGBA8Premultiplied);
    // Byte 3 is the first pixel's alpha; at 255, premultiplying changes nothing, so the value can
    // be compared exactly after the round trip.
    image.mutableData()[3] = 255;
    saveToPNGFile(path, image);
    const cg::Image back = cg::decodeImageFile(path);
    ASSERT_FALSE(back.isNull());
    EXPECT_EQ(back.width(), 3);
    // The decoder may return another pixel format, so the image is converted before byte 3 is read
    // as alpha.
    EXPECT_EQ(back.converted(cg::PixelFormat::RGBA8Premultiplied).data()[3], 255);
    // A write to no path does nothing.
    saveToPNGFile("", image);
    ns::testing::FileRoots::use("");
}
