// The default shapes table's drawings: 10 packs of 20 shapes, from the rows' configuration until every rendition
// has reached its button through "Shape Rendition Queue", beside one thread drawing the same 200 shapes (the same
// paths, a fill and a 1-point stroke into 50 x 50 point surfaces at scale 2) with cairo, in the same run. Compare
// the medians.
#include "device/ruler/VoruzaDeviceStravenPack.h"
#include "device/vector/VoruzaDeviceVectorPath.h"
#include "imagepanel/libraries/MYRShapesDefaultTableView.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/runloop/OperationQueue.h"
#include "platform/foundation/testing/MainLoopWait.h"
#include "platform/graphics/Text.h"
#include "platform/graphics/testing/CairoPath.h"
#include "platform/ui/controls/BezierPath.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/testing/ApplicationScope.h"

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int kPacks = 10;
constexpr int kShapes = 20;

// A wavy ring of 48 curves around a filled star of 24 points, turned a little for each shape: contours of the
// size a captured shape has.
std::shared_ptr<VoruzaDeviceVectorShape> shape(int n)
{
    std::string ring = "M";
    const double turn = n * 0.13;
    for (int i = 0; i <= 48; ++i) {
        const double a = turn + i * 2 * M_PI / 48;
        const double r = 40 + 6 * std::sin(i * 1.7 + n);
        ring += (i ? " L" : "") + std::to_string(50 + r * std::cos(a)) + " " + std::to_string(50 + r * std::sin(a));
    }
    std::string star = "M";
    for (int i = 0; i <= 24; ++i) {
        const double a = turn + i * 2 * M_PI / 24;
        const double r = i % 2 ? 12 : 28;
        star += (i ? " L" : "") + std::to_string(50 + r * std::cos(a)) + " " + std::to_string(50 + r * std::sin(a));
    }
    auto outline = VoruzaDeviceVectorShape::shapeForSVGString(ring);
    auto filled = VoruzaDeviceVectorShape::shapeForSVGString(star);
    auto parts = outline->paths();
    for (auto& p : filled->paths()) {
        p->setIsFilledPath(true);
        parts.push_back(p);
    }
    return VoruzaDeviceVectorShape::shapeWithPaths(parts);
}

struct Fixture {
    Fixture()
    {
        ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
        cg::registerFonts(PELLOC_SOURCE_DIR "/resources/fonts");
        ui::Screen::mainScreen()->setScale(2);
        for (int p = 0; p < kPacks; ++p) {
            auto pack = VoruzaDeviceStravenPack::initWithUUID(std::nullopt, "Pack " + std::to_string(p), cg::Image(),
                                                              VoruzaDeviceStravenPackTraceable::Yes);
            std::vector<ns::UUID> ids;
            for (int s = 0; s < kShapes; ++s) {
                ids.push_back(ns::UUID::create());
                pack->shapes().push_back(std::make_shared<VoruzaDeviceStravenPackShape>(
                    VoruzaDeviceStravenPackShape::Path, ids.back(), shape(p * kShapes + s)));
            }
            pack->setShapeIDs(ids);
            packs.push_back(pack);
        }
    }
    std::vector<std::shared_ptr<VoruzaDeviceStravenPack>> packs;
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

void BM_ShapeRenditionQueue(benchmark::State& state)
{
    ui::testing::ApplicationScope app;
    auto& f = fixture();
    // Every row in view, so every shape is drawn.
    auto window = ui::Window::create({0, 0, 1024, 30 + 100 * kPacks});
    window->makeKeyAndVisible();
    auto table = MYRShapesDefaultTableView::initWithFrame({0, 0, 1024, 30 + 100 * kPacks}, f.packs, {}, {});
    window->addSubview(table);
    for (auto _ : state) {
        table->reloadData();
        table->layoutIfNeeded();
        MYRShapesDefaultTableView::shapeRenditionQueue()->waitUntilAllOperationsAreFinished();
        if (!ns::testing::runMainUntil([] { return MYRShapesDefaultTableView::pendingRenditionCount() == 0; }))
            std::abort();
    }
    table->removeFromSuperview();
}

void BM_CairoOneThread(benchmark::State& state)
{
    auto& f = fixture();
    // The same half-size paths, taken from the table's caches outside the timing.
    std::vector<std::pair<cg::Path, cg::Path>> shapes;
    for (const auto& pack : f.packs)
        for (std::size_t i = 0; i < pack->numShapes(); ++i)
            shapes.push_back({MYRShapesDefaultTableView::filledPathForShapeAtIndex(i, *pack)->path(),
                              MYRShapesDefaultTableView::strokedPathForShapeAtIndex(i, *pack)->path()});
    for (auto _ : state) {
        for (const auto& [fill, stroke] : shapes) {
            cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 100, 100);
            cairo_t* cr = cairo_create(surface);
            cairo_scale(cr, 2, 2);
            cairo_set_source_rgba(cr, 0, 0, 0, 1);
            cg::testing::addPathToCairo(cr, fill);
            cairo_fill(cr);
            cg::testing::addPathToCairo(cr, stroke);
            cairo_set_line_width(cr, 1);
            cairo_stroke(cr);
            cairo_destroy(cr);
            cairo_surface_flush(surface);
            benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
            cairo_surface_destroy(surface);
        }
    }
}

} // namespace

BENCHMARK(BM_ShapeRenditionQueue)->Repetitions(9)->ReportAggregatesOnly(true)->UseRealTime();
BENCHMARK(BM_CairoOneThread)->Repetitions(9)->ReportAggregatesOnly(true)->UseRealTime();
