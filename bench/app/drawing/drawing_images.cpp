// Placed images, each beside the part of its work a peer library does alone:
// - extracting the colours of a 2048 x 2048 picture (reduced to 512 x 512, then analysed) against cairo
//   reducing the same picture;
// - inserting a 4000 x 3000-point picture at scale 2 (reduced, redrawn upright, encoded, stored as a page
//   component and placed) against libpng encoding the reduced picture.
#include "app/drawing/commands/ExtractColorsTask.h"
#include "app/drawing/commands/ImageCommands.h"
#include "app/drawing/state/PageEditState.h"
#include "app/model/Model.h"
#include "app/page/PageContents.h"
#include "engine/artwork/Artwork.h"
#include "engine/artwork/Layer.h"
#include "engine/artwork/ZintelConfiguration.h"
#include "kit/TWKErrorPresenter.h"
#include "kit/TWKModelTaskQueue.h"
#include "kit/assets/TWKAssetContext.h"
#include "kit/assets/TWKCollectionAsset.h"
#include "kit/assets/TWKDocumentAsset.h"
#include "kit/assets/TWKProjectAsset.h"
#include "kit/utils/TWKImagePixelData.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/files/FileManager.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/foundation/testing/FileRoots.h"

#include <benchmark/benchmark.h>
#include <cairo.h>
#include <png.h>

#include <filesystem>
#include <unistd.h>

namespace {

// Bands of colour across, darker downwards: many histogram cells, and rows a PNG filter cannot guess.
cg::Image photo(int w, int h)
{
    auto context = cg::BitmapContext::create(w, h, cg::PixelFormat::RGBA8Premultiplied);
    // Each of the 24 x 8 cells gets a colour of its own: green falls with the column, and within a
    // column blue differs in every row. Column 7, row 3 gets red 1/6, green 17/24 and blue (3 + 7)
    // % 8 / 8 = 2/8.
    for (int i = 0; i < 24; ++i) {
        for (int j = 0; j < 8; ++j) {
            context->setFillColor({(i % 6) / 6.0, 1 - i / 24.0, (j + i) % 8 / 8.0, 1});
            // The extra unit in width and height makes neighbours overlap. At 2048 wide a column
            // is 85.33 units, and without the overlap the fractional edges could leave blended
            // seams between cells.
            context->fillRect(cg::Rect(i * w / 24.0, j * h / 8.0, w / 24.0 + 1, h / 8.0 + 1));
        }
    }
    return context->makeImage();
}

const cg::Image& square()
{
    // Painted on the first call and then shared, so both reductions read the same pixels.
    static cg::Image image = photo(2048, 2048);
    return image;
}

void ExtractColours(benchmark::State& state)
{
    for (auto _ : state) {
        auto task = ExtractColorsTask::create();
        task->setImage(square());
        task->setImageName("image.png");
        task->runToCompletion();
        benchmark::DoNotOptimize(task->error());
    }
    state.SetLabel("reduce 2048 to 512 and analyse");
}
BENCHMARK(ExtractColours)->Unit(benchmark::kMillisecond);

void CairoReduction(benchmark::State& state)
{
    // CAIRO_FORMAT_ARGB32 is a premultiplied 32-bit word in native byte order, which is B, G, R, A
    // in memory on a little-endian machine. The conversion stays outside the timed loop.
    const cg::Image bgra = square().converted(cg::PixelFormat::BGRA8Premultiplied);
    // The surface borrows the pixels without copying them, so bgra has to outlive it. The
    // const_cast holds because the surface is only ever read as a source.
    cairo_surface_t* source = cairo_image_surface_create_for_data(
        const_cast<std::uint8_t*>(bgra.data()), CAIRO_FORMAT_ARGB32, 2048, 2048, int(bgra.bytesPerRow()));
    for (auto _ : state) {
        cairo_surface_t* target = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 512, 512);
        cairo_t* cr = cairo_create(target);
        // The scale has to be set before the source, since cairo fixes the source pattern to the
        // matrix current at that moment. 2048 * 0.25 = 512 then fills the target exactly.
        cairo_scale(cr, 0.25, 0.25);
        cairo_set_source_surface(cr, source, 0, 0);
        cairo_paint(cr);
        cairo_destroy(cr);
        // Cairo requires a flush before the pixels of a surface are read directly.
        cairo_surface_flush(target);
        benchmark::DoNotOptimize(cairo_image_surface_get_data(target));
        cairo_surface_destroy(target);
    }
    cairo_surface_destroy(source);
    state.SetLabel("cairo reduction ceiling");
}
BENCHMARK(CairoReduction)->Unit(benchmark::kMillisecond);

// A loaded page of a project in a private store, installed in the model.
struct OpenPage {
    OpenPage()
    {
        // The process id keeps two runs at the same time out of each other's folder; a leftover
        // folder under the same id is removed before use.
        dir = std::filesystem::temp_directory_path() / ("pelloc-bench-images-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        ns::testing::FileRoots::use((dir / "roots").string());
        ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
        ns::ErrorPtr error;
        context = TWKAssetContext::createContextAtPath((dir / "store").string(), "user", 1, nullptr, "client",
                                                       "application/vnd.voruza.pelloc.project+dcx", "metadata",
                                                       "voruzapelloc", "pelloc", {}, &error);
        project = TWKProjectAsset::createProjectWithName("Bench", context->rootCollection(), &error);
        contents = PageContents::initWithPage(project->addDocument(), nullptr);
        // The page gets an empty artwork and is marked loaded by hand, before the edit state is
        // built on it.
        contents->setArtwork(std::make_unique<artwork::Artwork>(artwork::ZintelConfiguration()));
        contents->setStatus(PageContents::Status::Loaded);
        editState = PageEditState::createWithContents(contents);
        model->setPageContents(contents);
        model->setPageEditState(editState);
        model->setAppMode(AppMode::Drawing);
        Model::setInstance(model);
        TWKErrorPresenter::setInstance(TWKErrorPresenter::nullPresenter());
    }
    ~OpenPage()
    {
        // The model lets go of the page first, then the members are released from the edit state
        // down to the asset context, and only then is the folder holding the store deleted. The
        // model itself goes after this body, hence the explicit nulls.
        Model::setInstance(nullptr);
        model->setPageEditState(nullptr);
        model->setPageContents(nullptr);
        editState.reset();
        contents.reset();
        project.reset();
        context.reset();
        std::filesystem::remove_all(dir);
    }
    std::filesystem::path dir;
    std::shared_ptr<TWKAssetContext> context;
    std::shared_ptr<TWKProjectAsset> project;
    std::shared_ptr<PageContents> contents;
    std::shared_ptr<PageEditState> editState;
    // The default initialiser runs before the constructor body, which already relies on the model.
    std::shared_ptr<Model> model = std::make_shared<Model>();
};

// 4000 x 3000 points at scale 2, taken turned: the reduction also puts it upright.
const cg::Image& camera()
{
    // 6000 x 8000 pixels at scale 2 are 3000 x 4000 points, and the Right orientation swaps the
    // sides to 4000 x 3000.
    static cg::Image image = photo(6000, 8000).withScale(2, cg::ImageOrientation::Right);
    return image;
}

void InsertLargePicture(benchmark::State& state)
{
    ui::Screen::mainScreen()->setScale(2);
    OpenPage page;
    for (auto _ : state) {
        // Read as a, b, c, d, tx, ty, the matrix flips y and moves the origin: (512, 384) goes to
        // (512 - 512, -384 + 384) = (0, 0), the middle of the 1024 x 768 area.
        ImageCommands::insertImage(camera(), std::string("camera.jpg"), {1024, 768}, {1, 0, 0, -1, -512, 384},
                                   {512, 384});
        state.PauseTiming();
        if (page.editState->selectedImage() == nullptr)
            state.SkipWithError("nothing was inserted");
        // The theme would run on the queue; only the insert is measured.
        TWKModelTaskQueue::mainQueue()->cancelAll();
        // Deleting the picture outside the timing keeps pictures from piling up on the page from
        // round to round.
        ImageCommands::deleteImage();
        state.ResumeTiming();
    }
    state.SetLabel("reduce, upright, encode, store, place");
}
BENCHMARK(InsertLargePicture)->Unit(benchmark::kMillisecond)->Iterations(8);

void LibpngEncodeReduced(benchmark::State& state)
{
    ui::Screen::mainScreen()->setScale(2);
    // Reduced and converted once, untimed. PNG stores straight alpha while these pixels are
    // premultiplied, which makes no difference here because the picture is opaque.
    const cg::Image reduced =
        twk::UIImageFitImage(camera(), {2048, 2048}).converted(cg::PixelFormat::RGBA8Premultiplied);
    for (auto _ : state) {
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        image.width = png_uint_32(reduced.width());
        image.height = png_uint_32(reduced.height());
        image.format = PNG_FORMAT_RGBA;
        png_alloc_size_t size = 0;
        // With no buffer given, libpng runs the encoder just to count the bytes, so this sizing
        // pass is part of the measured time. The next call takes size as the capacity and sets it
        // to the bytes written.
        png_image_write_get_memory_size(image, size, 0, reduced.data(), png_int_32(reduced.bytesPerRow()), nullptr);
        std::vector<std::uint8_t> bytes(size);
        png_image_write_to_memory(&image, bytes.data(), &size, 0, reduced.data(), png_int_32(reduced.bytesPerRow()),
                                  nullptr);
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetLabel("libpng encoding alone");
}
BENCHMARK(LibpngEncodeReduced)->Unit(benchmark::kMillisecond)->Iterations(8);

} // namespace
