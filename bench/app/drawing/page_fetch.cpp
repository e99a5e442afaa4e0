// Opening a page and drawing its first small rendition, each beside the ceiling it stands on, timed in
// paired rounds so that a shared machine slows both sides alike:
// - the fetch of a 5,000-stroke page (SVG and history read into a new artwork on the task's worker, handed
//   over on the main thread) beside libxml2's SAX pass over the same file with callbacks that do nothing;
// - the first request of the 128 rendition (512, 256 and 128 drawn from the full image, the 128 written as
//   PNG) beside one cairo downscale of the 1024 image straight to 128.
#include "app/drawing/state/PageEditState.h"
#include "app/page/PageContents.h"
#include "app/page/PageRendition.h"
#include "app/pagecommands/FetchPageTask.h"
#include "engine/artwork/Artwork.h"
#include "engine/artwork/Layer.h"
#include "engine/artwork/Partition.h"
#include "engine/artwork/Serialization.h"
#include "engine/artwork/ZintelConfiguration.h"
#include "engine/graphics/FigureGraphic.h"
#include "engine/graphics/documents/GraphicsSVGSchema.h"
#include "engine/operators/SVGSchemaInitializers.h"
#include "engine/shapes/BlendMode.h"
#include "engine/shapes/Figure.h"
#include "engine/shapes/PenShading.h"
#include "kit/assets/TWKAssetComponent.h"
#include "kit/assets/TWKAssetContext.h"
#include "kit/assets/TWKCollectionAsset.h"
#include "kit/assets/TWKDocumentAsset.h"
#include "kit/assets/TWKProjectAsset.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/files/FileManager.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/foundation/testing/FileRoots.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <libxml/parser.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point since)
{
    return std::chrono::duration<double>(Clock::now() - since).count();
}

// Empty handlers still make the parser build the names, attributes and text and call out for each,
// so the pass costs a full parse without any use of the result.
void emptyStart(void*, const xmlChar*, const xmlChar**) {}
void emptyEnd(void*, const xmlChar*) {}
void emptyCharacters(void*, const xmlChar*, int) {}

// The handler struct starts zeroed, so libxml2 skips all other callbacks and builds no tree.
// Returns 0 on success and an error number otherwise.
int saxParse(const std::string& path)
{
    xmlSAXHandler sax{};
    sax.startElement = emptyStart;
    sax.endElement = emptyEnd;
    sax.characters = emptyCharacters;
    return xmlSAXUserParseFile(&sax, nullptr, path.c_str());
}

// One project store with one page in a temporary folder, removed at exit.
struct Store {
    // The file roots, the bundle path and the SVG schema are set up before the first asset is
    // made, so that pages are written and read with all three in place.
    Store()
    {
        dir = fs::temp_directory_path() / ("pelloc-bench-page-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        ns::testing::FileRoots::use((dir / "roots").string());
        ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
        voruzapelloc::PellocSVGSchemaInitializer::initialize(graphics::GraphicsSVGSchema::instance(""));
        ns::ErrorPtr error;
        context = TWKAssetContext::createContextAtPath((dir / "store").string(), "user", 1, nullptr, "client",
                                                       "application/vnd.voruza.pelloc.project+dcx", "metadata",
                                                       "voruzapelloc", "pelloc", {}, &error);
        project = TWKProjectAsset::createProjectWithName(std::string("Bench"), context->rootCollection(), &error);
        page = project->addDocument();
    }
    // The assets are released from the page outwards before their folder is deleted. The
    // error_code form keeps a failed removal from throwing out of a destructor that runs at
    // process exit.
    ~Store()
    {
        page.reset();
        project.reset();
        context.reset();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    fs::path dir;
    std::shared_ptr<TWKAssetContext> context;
    std::shared_ptr<TWKProjectAsset> project;
    std::shared_ptr<TWKDocumentAsset> page;
};

// Built on the first call and shared by both benchmarks, so what one adds to the page is still
// there for the other.
Store& store()
{
    static Store s;
    return s;
}

// Writes a page of `strokes` pen strokes, one undo step each, as the page's artwork and history.
std::string writeBigPage(int strokes)
{
    artwork::Artwork original{artwork::ZintelConfiguration()};
    auto& layer = static_cast<artwork::Layer&>(original.layers().childAt(1));
    // The layer's collective has to be a Partition. Its journal records the strokes below, and the
    // same partition writes the history file at the end.
    auto& journal = dynamic_cast<artwork::Partition*>(layer.collective())->journal();
    // The fixed seed gives the same strokes on each run, so timings from different runs are of the
    // same page.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> coord(-500, 500);
    for (int i = 0; i < strokes; ++i) {
        // The group stays open until the graphic has been added to the layer, which makes each
        // stroke an undo step of its own.
        journal.beginGroup();
        journal.mark();
        shapes::Figure figure;
        figure.mutablePaint().setStroke(
            shapes::StrokeLayer({0.2f, 0.4f, 0.6f, 1}, 3, shapes::PenShading(i % 3), shapes::BlendModeNormal::get()));
        shapes::Curve curve{3, {}};
        // 31 points a stroke make 155,000 points for the 5,000 strokes of the benchmark.
        for (int k = 0; k < 31; ++k)
            curve.points.push_back({coord(random), coord(random)});
        figure.mutablePath().push_back(curve);
        auto graphic = graphics::FigureGraphic::create(layer.collective());
        graphic->setFigure(figure);
        layer.addChild(*graphic);
        journal.endGroup();
    }
    // Both files are written beside the store first and then added to the page as components, the
    // form in which the fetch looks for them.
    const std::string svg = (store().dir / "big.svg").string();
    const std::string history = (store().dir / "big.txt").string();
    artwork::SVGSerialization(original).save(svg, nullptr);
    dynamic_cast<artwork::Partition*>(layer.collective())->saveHistoryToFile(history);
    auto& page = *store().page;
    page.addComponentWithFile(svg, "image/svg+xml", "artwork.svg");
    page.addComponentWithFile(history, "application/vnd.voruza.pelloc.history", "history.txt");
    // This is the path of the page's own component, not of big.svg, so the SAX pass reads the file
    // that the fetch reads.
    return *page.getComponent("artwork.svg")->filePath();
}

void BM_FetchPageBesideSAX(benchmark::State& state)
{
    // Static, so the costly page is written once even if the benchmark function is entered again.
    static const std::string svg = writeBigPage(5000);
    double fetch = 0, sax = 0;
    for (auto _ : state) {
        // New contents and a new edit state each round, made before the clock starts, so that no
        // fetch meets an artwork already loaded.
        auto contents = PageContents::initWithPage(store().page, nullptr);
        auto editState = PageEditState::createWithContents(contents);
        auto start = Clock::now();
        auto task = FetchPageTask::initForPage(contents, editState, nullptr, nullptr);
        task->runToCompletion();
        fetch += seconds(start);
        // A fetch that read nothing would be quick and make the ratio look good, so the run is
        // marked as failed instead.
        if (!contents->artwork()) {
            state.SkipWithError("the fetch read nothing");
            break;
        }
        start = Clock::now();
        benchmark::DoNotOptimize(saxParse(svg));
        sax += seconds(start);
    }
    // The sums are in seconds: 0.5 s over 10 rounds gives 50 ms. The ratio divides the two sums,
    // so long rounds weigh more than they would in a mean of the rounds' ratios.
    state.counters["fetch_ms"] = benchmark::Counter(fetch * 1e3 / double(state.iterations()));
    state.counters["sax_ms"] = benchmark::Counter(sax * 1e3 / double(state.iterations()));
    state.counters["ratio"] = benchmark::Counter(fetch / sax);
}
// The benchmark's own time covers the setup and both sides of each round; the counters hold the
// figures to compare.
BENCHMARK(BM_FetchPageBesideSAX)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_FirstRendition128BesideOneDownscale(benchmark::State& state)
{
    ui::Screen::mainScreen()->setScale(2);
    auto& page = *store().page;
    {
        // The block lets the drawing context and its image go before the timing starts; the page
        // keeps the picture as its thumbnail.
        auto picture = cg::BitmapContext::create(1024, 768);
        picture->setFillColor({0.9, 0.8, 0.7, 1});
        picture->addRect({0, 0, 1024, 768});
        picture->fillPath();
        picture->setFillColor({0.1, 0.2, 0.6, 1});
        picture->addRect({100, 100, 600, 300});
        picture->fillPath();
        auto image = picture->makeImage();
        // A true result means that the thumbnail was not stored.
        if (page.setThumbnail(&image))
            std::abort();
    }
    const auto full = *page.getThumbnail();
    double rendition = 0, downscale = 0;
    for (auto _ : state) {
        auto fresh = PageRendition::initForDocument(store().page);
        // Sizes stored by the round before would answer the request without any drawing, so they
        // are removed to make each request a first one.
        fresh->removeRenditionSizes();
        fresh->getImage(); // the thumbnail read is not the drawing's cost
        auto start = Clock::now();
        // At scale 2 a width of 35 points is 70 pixels, and the check below expects the 128 pixel
        // rendition to serve it.
        auto small = fresh->getImageForViewWidth(35);
        rendition += seconds(start);
        if (!small || small->width() != 128) {
            state.SkipWithError("no 128 rendition");
            break;
        }
        start = Clock::now();
        // 128 x 96 is one eighth of 1024 x 768 on both sides, so the picture keeps its shape.
        auto context = cg::BitmapContext::create(128, 96);
        context->drawImage(full, cg::Rect(0, 0, 128, 96));
        // Making the image is inside the timing, so the downscale also ends with a finished image,
        // as the rendition does.
        benchmark::DoNotOptimize(context->makeImage());
        downscale += seconds(start);
    }
    state.counters["rendition_ms"] = benchmark::Counter(rendition * 1e3 / double(state.iterations()));
    state.counters["downscale_ms"] = benchmark::Counter(downscale * 1e3 / double(state.iterations()));
    state.counters["ratio"] = benchmark::Counter(rendition / downscale);
}
BENCHMARK(BM_FirstRendition128BesideOneDownscale)->Unit(benchmark::kMillisecond)->Iterations(40);

} // namespace
