// The drawing screen while the user pans: one frame of the page container over 20 placed images (each
// image view placed again, the border and the rendition moved with the page) against a bare layout pass of
// the same view tree, the least any frame of that tree costs. A 60 Hz frame has 16.7 ms.
#include "app/drawing/commands/ImageOperations.h"
#include "app/drawing/state/PageEditState.h"
#include "app/drawing/PellocContainerView.h"
#include "app/model/Model.h"
#include "app/model/ViewConstants.h"
#include "app/page/PageContents.h"
#include "engine/artwork/Artwork.h"
#include "engine/artwork/Layer.h"
#include "engine/artwork/ZintelConfiguration.h"
#include "kit/TWKErrorPresenter.h"
#include "kit/assets/TWKAssetContext.h"
#include "kit/assets/TWKCollectionAsset.h"
#include "kit/assets/TWKDocumentAsset.h"
#include "kit/assets/TWKProjectAsset.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/runloop/RunLoop.h"
#include "platform/graphics/Image.h"
#include "platform/foundation/testing/FileRoots.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <unistd.h>

namespace {

// Every pixel is opaque, so the premultiplied format holds the plain colour. The caller's shade is
// i * 12 with i up to 19, at most 228, which fits a byte: shade 24 gives red 24, green 231, blue
// 128.
cg::Image picture(int w, int h, std::uint8_t shade)
{
    auto image = cg::Image::create(w, h, cg::PixelFormat::RGBA8Premultiplied);
    std::uint8_t* p = image.mutableData();
    // One index runs over the whole picture, which counts on rows lying end to end at 4 * w bytes.
    for (int i = 0; i < w * h; ++i) {
        p[4 * i] = shade;
        p[4 * i + 1] = std::uint8_t(255 - shade);
        p[4 * i + 2] = 128;
        p[4 * i + 3] = 255;
    }
    return image;
}

// A loaded page with 20 pictures on its background layer, shown in a 1024 x 768 container.
struct Screen {
    // Order matters: the file roots and the bundle path are set before the asset context is made,
    // and the model is published with its edit state before the container is built. The contents
    // go to the model once the container exists, and the images are added after that.
    Screen()
    {
        // Both benchmarks use this same folder in turn, so it is cleared before each setup.
        dir = std::filesystem::temp_directory_path() / ("pelloc-bench-views-" + std::to_string(::getpid()));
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
        contents->setArtwork(std::make_unique<artwork::Artwork>(artwork::ZintelConfiguration()));
        contents->setStatus(PageContents::Status::Loaded);
        editState = PageEditState::createWithContents(contents);
        model->setPageEditState(editState);
        model->setAppMode(AppMode::Image);
        Model::setInstance(model);
        TWKErrorPresenter::setInstance(TWKErrorPresenter::nullPresenter());
        container = PellocContainerView::initWithFrame({0, 0, 1024, 768});
        model->setPageContents(contents);
        artwork::Layer* layer = editState->backgroundImageLayer();
        // A true result means failure, here as for addImage and endEditing below, and ends the
        // process.
        if (editState->beginEditing(layer, false))
            std::abort();
        for (int i = 0; i < 20; ++i) {
            // Five columns 200 apart and four rows 160 apart, the row taken by integer division: i
            // = 7 is column 2, row 1, so x = -50 and y = -140.
            const double x = -450 + (i % 5) * 200, y = -300 + (i / 5) * 160;
            if (ImageOperations::addImage(picture(96, 72, std::uint8_t(i * 12)), layer, {x, y, 160, 120},
                                          cg::AffineTransform::rotation(0.05 * i), contents->imageNewName()))
                std::abort();
        }
        if (editState->endEditing())
            std::abort();
        editState->setSelectedImage(ImageOperations::findTopImageOnLayer(layer));
        // Work queued by the setup runs here, so that it does not fall into the first timed round.
        ns::RunLoop::main().runUntilIdle();
    }
    // The model is a member and outlives this body, so it has to drop the edit state and the
    // contents before the resets below can release them. The folder goes last, after the assets
    // stored in it.
    ~Screen()
    {
        container.reset();
        Model::setInstance(nullptr);
        model->setPageEditState(nullptr);
        model->setPageContents(nullptr);
        editState.reset();
        contents.reset();
        project.reset();
        context.reset();
        std::filesystem::remove_all(dir);
    }
    void markAll(ui::View& view)
    {
        view.setNeedsLayout();
        for (const auto& sub : view.subviews())
            markAll(*sub);
    }

    std::filesystem::path dir;
    std::shared_ptr<TWKAssetContext> context;
    std::shared_ptr<TWKProjectAsset> project;
    std::shared_ptr<PageContents> contents;
    std::shared_ptr<PageEditState> editState;
    std::shared_ptr<Model> model = std::make_shared<Model>();
    std::shared_ptr<PellocContainerView> container;
};

void PanFrame(benchmark::State& state)
{
    Screen screen;
    // With fewer images a frame would cost less and the figure would still look valid.
    if (screen.container->backgroundImageView()->imagesCount() != 20) {
        state.SkipWithError("the pictures did not reach the image view");
        return;
    }
    long frame = 0;
    for (auto _ : state) {
        ++frame;
        // Each frame's offset differs from the one before, so no frame sets the transform already
        // in place: frame 96 moves by (96, 14), frame 97 by (0, 15).
        screen.editState->setViewTransform(cg::AffineTransform::scale(1.2, 1.2).concat(
            cg::AffineTransform::translation(double(frame % 97), double(frame % 41))));
        benchmark::DoNotOptimize(screen.container->borderView()->transform());
    }
    state.SetLabel("20 image views, border and rendition");
}
BENCHMARK(PanFrame)->Unit(benchmark::kMicrosecond);

void BareLayoutPass(benchmark::State& state)
{
    Screen screen;
    for (auto _ : state) {
        // Marking has to be repeated in the timed loop, as a tree already laid out leaves the next
        // pass nothing to do; the walk over the views is therefore part of the figure.
        screen.markAll(*screen.container);
        screen.container->layoutIfNeeded();
    }
    state.SetLabel("layout pass of the same tree");
}
BENCHMARK(BareLayoutPass)->Unit(benchmark::kMicrosecond);

} // namespace
