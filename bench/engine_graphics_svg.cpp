// SVG write and read of a page with 5,000 strokes, against libxml2's own streaming parse of the same file
// (what `xmllint --stream` does), the floor any reader over libxml2 stands on.
#include "engine/base/MemorySink.h"
#include "engine/base/Progress.h"
#include "engine/graphics/fuzz/DocumentReaderFuzz.h"
#include "engine/graphics/GraphicsSVGProducer.h"
#include "engine/graphics/Traversal.h"

#include <benchmark/benchmark.h>
#include <libxml/xmlreader.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

namespace {

using namespace graphics;

// Treats a group as a layer when its parent has no parent, that is, when it sits directly under
// the root. The root itself has no parent and is not a layer.
struct LayersAreTopLevel : GraphicsSVGProducer::Inspector {
    bool isLayerGroup(const Group& group) const override { return group.parent() && !group.parent()->parent(); }
};

// Builds a root, one layer and 5000 stroked figures, from a generator with a constant seed so that
// each run gets the same page. The id set is declared before the collective that points to it, and
// so is destroyed after it.
struct BigPage {
    BigPage()
    {
        collective.setIdSet(&ids);
        root = Group::create(&collective, 1);
        auto layer = Group::create(&collective);
        root->addChild(*layer);
        std::mt19937 random(7);
        std::uniform_real_distribution<float> coord(0, 1024);
        for (int i = 0; i < 5000; ++i) {
            shapes::Figure f;
            // The shading cycles through the values 0, 1 and 2, so the page mixes three kinds of
            // stroke.
            f.mutablePaint().setStroke(shapes::StrokeLayer({0.2f, 0.4f, 0.6f, 1}, 3, shapes::PenShading(i % 3),
                                                           shapes::BlendModeNormal::get()));
            shapes::Curve curve{3, {}};
            shapes::CurveData data{3, {}};
            // Adds one data entry for each curve point, so the two lists stay the same length, 31.
            // The first number of an entry is scaled from the 0 to 1024 range down to 0 to 1.
            for (int k = 0; k < 31; ++k) {
                curve.points.push_back({coord(random), coord(random)});
                data.values.push_back({coord(random) / 1024, 1, 0});
            }
            f.mutablePath().push_back(curve);
            f.mutableData() = shapes::PathData{2, {data}};
            auto g = FigureGraphic::create(&collective);
            g->setFigure(f);
            layer->addChild(*g);
        }
    }
    // Runs while the root and its graphics still exist, because members are destroyed only after
    // the destructor's body.
    ~BigPage() { collective.destroying(); }

    std::string write(bool binary) const
    {
        base::MemorySink sink;
        LayersAreTopLevel inspector;
        GraphicsSVGProducer producer(fuzz::fuzzSchema(), inspector);
        producer.setAllowBinary(binary);
        producer.open(sink, "/tmp/artwork.svg", binary ? geom::Box<float>{0, 0, 0, 0} : geom::Box<float>{0, 1024, 0, 768},
                      5002);
        ConstBFTraverseAll traversal;
        ConstAllDFEnumerator walk(traversal, producer);
        // The walk starts at the root's children, so the root is not visited itself.
        for (const Graphic& layer : *root) {
            layer.visit(walk);
        }
        producer.close();
        // Copies the bytes out, as the sink ends with this call.
        return std::string(reinterpret_cast<const char*>(sink.ptr()), sink.size());
    }

    IdSet ids;
    Collective collective;
    std::shared_ptr<Group> root;
};

const BigPage& page()
{
    // Built on the first call and shared by all benchmarks, which only read it.
    static const BigPage p;
    return p;
}

// Writes the page to disk for the readers and returns the path. The two forms have different
// names, so one does not overwrite the other, and callers do this before their timed loop.
std::string fileFor(bool binary)
{
    const std::string path = std::string("/tmp/pelloc_bench_page") + (binary ? "_binary" : "") + ".svg";
    const std::string text = page().write(binary);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
    return path;
}

void BM_WriteSVG(benchmark::State& state)
{
    const bool binary = state.range(0) != 0;
    std::size_t bytes = 0;
    for (auto _ : state) {
        bytes = page().write(binary).size();
    }
    // The same page is written each time, so the size of the last write times the iterations is
    // the total.
    state.SetBytesProcessed(std::int64_t(bytes) * state.iterations());
}
BENCHMARK(BM_WriteSVG)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_ReadSVG(benchmark::State& state)
{
    const std::string path = fileFor(state.range(0) != 0);
    for (auto _ : state) {
        // A new factory for each parse keeps the graphics of one iteration from piling up in the
        // next.
        fuzz::FuzzFactory factory;
        benchmark::DoNotOptimize(
            GraphicsSVGConsumer::parse(fuzz::fuzzSchema(), factory, path, base::Progress::defaultProgress()));
    }
}
BENCHMARK(BM_ReadSVG)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// libxml2's streaming reader over every node, as `xmllint --stream` runs it.
void BM_LibxmlStream(benchmark::State& state)
{
    const std::string path = fileFor(state.range(0) != 0);
    for (auto _ : state) {
        // Opening the file is timed here, as it is in the engine's parse, which is also given a
        // path.
        xmlTextReaderPtr reader = xmlReaderForFile(path.c_str(), nullptr, 0);
        int nodes = 0;
        // The call returns 1 for each node, 0 at the end and -1 on a parse error, so the loop
        // stops in both of the last cases.
        while (xmlTextReaderRead(reader) == 1) {
            ++nodes;
        }
        xmlFreeTextReader(reader);
        benchmark::DoNotOptimize(nodes);
    }
}
BENCHMARK(BM_LibxmlStream)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The peer itself, process start included.
void BM_XmllintStream(benchmark::State& state)
{
    // The output goes to /dev/null, so printing does not add to the time. The command is built
    // once, and system waits for the process to end in each iteration.
    const std::string command = "xmllint --stream --noout " + fileFor(false) + " >/dev/null 2>&1";
    for (auto _ : state) {
        benchmark::DoNotOptimize(std::system(command.c_str()));
    }
}
BENCHMARK(BM_XmllintStream)->Unit(benchmark::kMillisecond);

} // namespace
