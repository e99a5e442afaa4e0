/*
 * Gives image tests a project store of their own in a temporary directory, with small helpers for
 * pictures, figures and PNG output. ImagePageTest builds a chain from asset context through
 * project and document to page contents and edit state, then installs its model and error
 * presenter as the shared instances. TearDown lets queued work finish, then undoes the global
 * settings before the directory is deleted. Edits run as beginEditing, change, endEditing, where a
 * null return means no error.
 */
#pragma once

#include "app/drawing/state/PageEditState.h"
#include "app/model/Model.h"
#include "app/page/PageContents.h"
#include "engine/artwork/Artwork.h"
#include "engine/artwork/Layer.h"
#include "engine/artwork/ZintelConfiguration.h"
#include "engine/graphics/FigureGraphic.h"
#include "engine/graphics/ImageGraphic.h"
#include "kit/TWKErrorPresenter.h"
#include "kit/TWKModelTask.h"
#include "kit/TWKModelTaskQueue.h"
#include "kit/assets/TWKAssetContext.h"
#include "kit/assets/TWKCollectionAsset.h"
#include "kit/assets/TWKDocumentAsset.h"
#include "kit/assets/TWKProjectAsset.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/runloop/OperationQueue.h"
#include "platform/foundation/runloop/RunLoop.h"
#include "platform/foundation/testing/ManualClockScope.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/ImageIO.h"
#include "platform/ui/kernel/Screen.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>
#include "platform/foundation/testing/RemoveTree.h"
#include "platform/foundation/testing/FileRoots.h"
#include "kit/testing/RecordingPresenter.h"

namespace image_testing {

namespace fs = std::filesystem;

using kittest::RecordingPresenter;

// Rows from the top, every pixel `rgb`, opaque.
inline cg::Image solid(int width, int height, std::uint32_t rgb)
{
    // The shifts take red from bits 16 to 23, green from 8 to 15 and blue from the low byte, so
    // 0xC03030 is stored as C0 30 30 FF. With alpha at 255, premultiplied and plain colour values
    // are the same.
    auto image = cg::Image::create(width, height, cg::PixelFormat::RGBA8Premultiplied);
    std::uint8_t* p = image.mutableData();
    for (int i = 0; i < width * height; ++i) {
        p[4 * i] = std::uint8_t(rgb >> 16);
        p[4 * i + 1] = std::uint8_t(rgb >> 8);
        p[4 * i + 2] = std::uint8_t(rgb);
        p[4 * i + 3] = 255;
    }
    return image;
}

// The canvas view's view-to-page transform with one page unit per point and the page filling the view.
inline cg::AffineTransform pageFillingView()
{
    // Flips y and moves the origin to the middle: view point (0, 0) becomes page (-512, 384), and
    // (512, 384) becomes (0, 0).
    return {1, 0, 0, -1, -512, 384};
}

// A figure added the way the stroke commands add one, in an edit of its own.
inline void drawFigure(PageEditState& editState, artwork::Layer& layer, const shapes::Figure& figure)
{
    EXPECT_EQ(editState.beginEditing(&layer, false), nullptr);
    auto graphic = graphics::FigureGraphic::create(layer.collective());
    graphic->setFigure(figure);
    layer.addChild(*graphic);
    EXPECT_EQ(editState.endEditing(), nullptr);
}

inline void writePng(const cg::Image& image, const std::string& name)
{
    if (const char* dir = std::getenv("PELLOC_TEST_PNG_DIR"))
        cg::writeImageFile(image, std::string(dir) + "/" + name + ".png", cg::ImageType::PNG);
}

// A loaded page of a project in a fresh store, its edit state and a model in drawing mode, with failures
// collected instead of shown.
class ImagePageTest : public ::testing::Test {
public:
    void SetUp() override
    {
        // Process id plus test name keep parallel test processes apart; clearing the tree next
        // removes what an interrupted run with the same id may have left.
        dir = fs::temp_directory_path() / ("pelloc-images-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        (void)ns::testing::removeTree(dir);
        fs::create_directories(dir);
        ns::testing::FileRoots::use((dir / "roots").string());
        ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
        ns::ErrorPtr error;
        context = TWKAssetContext::createContextAtPath((dir / "store" / "AssetContext").string(), "user", 1, nullptr,
                                                       "client", "application/vnd.voruza.pelloc.project+dcx",
                                                       "metadata", "voruzapelloc", "pelloc", {}, &error);
        // A fatal failure here ends SetUp and GoogleTest skips the test body, yet TearDown still
        // runs, so TearDown has to cope with members that are still null.
        ASSERT_TRUE(context) << (error ? error->description() : "");
        project = TWKProjectAsset::createProjectWithName("Trip", context->rootCollection(), &error);
        ASSERT_TRUE(project) << (error ? error->description() : "");
        document = project->addDocument();
        ASSERT_TRUE(document);

        contents = PageContents::initWithPage(document, nullptr);
        contents->setArtwork(std::make_unique<artwork::Artwork>(artwork::ZintelConfiguration()));
        contents->setStatus(PageContents::Status::Loaded);
        editState = PageEditState::createWithContents(contents);
        model->setPageContents(contents);
        model->setPageEditState(editState);
        model->setAppMode(AppMode::Drawing);
        Model::setInstance(model);
        TWKErrorPresenter::setInstance(presenter);
        // One pixel per point during the test; TearDown sets 2 again for tests that follow in the
        // same process.
        ui::Screen::mainScreen()->setScale(1);
    }
    void TearDown() override
    {
        // Has to come first: queued tasks may still use the model, the document and files under
        // the directory, which the steps below take away.
        drainTasks();
        ui::Screen::mainScreen()->setScale(2);
        TWKErrorPresenter::setInstance(nullptr);
        Model::setInstance(nullptr);
        model->setPageEditState(nullptr);
        model->setPageContents(nullptr);
        editState.reset();
        document.reset();
        project.reset();
        context.reset();
        ns::testing::FileRoots::use("");
        ns::Bundle::setMainBundlePath("");
        (void)ns::testing::removeTree(dir);
    }

    // In the tests, 0 is the background, 1 a drawing layer and 2 the foreground. The index must
    // name an existing layer, since the result is dereferenced directly.
    artwork::Layer& layer(int index) { return *editState->layerAt(index); }

    // Runs queued tasks, their operations and the main-thread steps after them, until the queue is empty.
    static void drainTasks()
    {
        auto queue = TWKModelTaskQueue::mainQueue();
        for (int round = 0; round < 1000 && queue->unfinishedCount() > 0; ++round) {
            ns::RunLoop::main().runUntilIdle();
            // Blocks this thread until the background work is done; the bounded spin below then
            // covers the short gap before the follow-up step appears in the run loop.
            TWKModelTask::operations()->waitUntilAllOperationsAreFinished();
            // The operation's thread posts the next step just after it finishes.
            for (int i = 0; i < 10'000'000 && queue->unfinishedCount() > 0 &&
                            !ns::RunLoop::main().hasPendingSources(ns::RunLoopMode::Default);
                 ++i)
                std::this_thread::yield();
        }
        ns::RunLoop::main().runUntilIdle();
    }

    std::vector<std::string> imageComponents() const { return document->allComponentNamesWithPrefix("image"); }

    // Declared first of the members, so the manual clock exists before the model and presenter and
    // is destroyed after them.
    ns::testing::ManualClockScope clock;
    fs::path dir;
    std::shared_ptr<TWKAssetContext> context;
    std::shared_ptr<TWKProjectAsset> project;
    std::shared_ptr<TWKDocumentAsset> document;
    std::shared_ptr<PageContents> contents;
    std::shared_ptr<PageEditState> editState;
    // Made with the fixture and not in SetUp, so TearDown can call it even when SetUp stopped
    // early.
    std::shared_ptr<Model> model = std::make_shared<Model>();
    std::shared_ptr<RecordingPresenter> presenter = std::make_shared<RecordingPresenter>();
};

} // namespace image_testing
