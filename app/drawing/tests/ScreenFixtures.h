#pragma once

#include "app/drawing/commands/ImageCommands.h"
#include "app/drawing/commands/ImageOperations.h"
#include "app/drawing/views/PellocCanvasView.h"
#include "app/drawing/PellocContainerView.h"
#include "app/drawing/views/PageArtworkView.h"
#include "app/drawing/tests/CommandFixtures.h"
#include "app/drawing/tests/ImageFixtures.h"
#include "app/model/AppData.h"
#include "app/model/ViewConstants.h"
#include "device/STYStylus.h"
#include "device/STYStylusManager.h"
#include "device/kit/VoruzaDevice.h"
#include "device/kit/core/VoruzaDevicePenPasteboard.h"
#include "device/kit/core/VoruzaDevicePenPasteboardItem.h"
#include "device/ruler/VoruzaDeviceStraven.h"
#include "device/ruler/testing/RecordingStraven.h"
#include "device/vector/VoruzaDeviceVectorPath.h"
#include "engine/graphics/ImageGraphic.h"
#include "platform/foundation/files/UserDefaults.h"
#include "platform/ui/kernel/GestureRecognizer.h"
#include "platform/ui/kernel/Touch.h"
#include "platform/ui/kernel/Window.h"
#include "platform/foundation/testing/SharedInstance.h"

#include <cmath>
#include <functional>
#include <optional>

namespace screen_testing {

using image_testing::solid;

using device_testing::NeverStamps;
using device_testing::RecordingStraven;

// The pen pasteboard as the pen drives it: every delegate call comes from a background queue.
class BackgroundPasteboard : public VoruzaDevicePenPasteboard {
public:
    template <class Call> auto onBackground(Call call)
    {
        using Result = decltype(call(*delegateOrDie()));
        std::optional<Result> result;
        std::atomic<bool> done{false};
        ns::dispatch::async(ns::dispatch::globalQueue(), [&] {
            result = call(*delegateOrDie());
            done = true;
        });
        // The copy hops onto the main queue, so the main loop must turn while we wait.
        while (!done)
            ns::RunLoop::main().runUntilIdle();
        return *result;
    }
    std::shared_ptr<VoruzaDevicePenPasteboardDelegate> delegateOrDie() const
    {
        auto d = pasteboardDelegate();
        if (!d)
            throw std::logic_error("no pasteboard delegate");
        return d;
    }
};

class ScriptedClipboard : public VoruzaDeviceClipboardViewController {};

// A stylus manager whose active stylus the test names.
class TestStylusManager : public STYStylusManager {
public:
    std::shared_ptr<STYStylus> activeStylus() const override { return stylus; }
    std::shared_ptr<STYStylus> stylus;
};

inline ui::AffineTransform platformTransform(const geom::Affinity<float>& m)
{
    return {m.a, m.c, m.b, m.d, m.tx, m.ty};
}

// Where a view's own centre lands in its superview: its position moved by the transform's translation,
// as the layer turns and scales about its centre.
inline ui::Point effectiveCentre(const ui::View& view)
{
    const ui::AffineTransform t = view.transform();
    return {view.center().x + t.tx, view.center().y + t.ty};
}

// A loaded page with a complete model (application data included), a 1024 x 768 screen, the ruler, pen
// pasteboard and clipboard stand-ins, and the page container over all of it.
class ScreenTest : public image_testing::ImagePageTest {
public:
    static void SetUpTestSuite() { drawing_testing::requireMedia(); }
    void SetUp() override
    {
        ImagePageTest::SetUp();
        ns::UserDefaults::resetStandardUserDefaults();
        ns::ErrorPtr error;
        full = Model::createWithStoragePath((dir / "storage").string(), 1, "test", std::nullopt, nullptr, &error);
        ASSERT_TRUE(full && full->appData());
        full->setPageContents(contents);
        full->setPageEditState(editState);
        full->setAppMode(AppMode::Drawing);
        // The engine view gives the canvas its conversions; no page is attached, so nothing renders.
        artworkView = PageArtworkView::create();
        full->setPageArtworkView(artworkView);
        Model::setInstance(full);
        STYStylusManager::setInstance(stylus);
        ns::testing::SharedInstance<VoruzaDevice>::drop();
        auto device = VoruzaDevice::sharedInstance();
        if (realRuler) {
            device->setStraven(VoruzaDeviceStraven::create());
        } else {
            device->setStraven(ruler);
        }
        device->setPasteboard(pasteboard);
        device->setClipboardViewController(clipboard);
        container = PellocContainerView::initWithFrame({0, 0, 1024, 768});
        // The page opens once the container exists, as in the program.
        full->setPageContents(contents);
    }
    void TearDown() override
    {
        drainTasks();
        container.reset();
        ns::testing::SharedInstance<VoruzaDevice>::drop();
        STYStylusManager::setInstance(nullptr);
        full->setPageEditState(nullptr);
        full->setPageContents(nullptr);
        full->setPageArtworkView(nullptr);
        artworkView.reset();
        ImagePageTest::TearDown();
    }

    // A picture inserted at the view point, one page unit per point; it lands on the background layer.
    graphics::ImageGraphic* insert(int width, int height, std::uint32_t rgb, cg::Point at = {512, 384})
    {
        ImageCommands::insertImage(solid(width, height, rgb), "photo.jpg", {1024, 768},
                                   image_testing::pageFillingView(), at);
        return ImageOperations::findTopImageOnLayer(&layer(0));
    }
    // Runs the edit's own change through the layer, as the image commands do.
    void edit(int index, const std::function<void()>& change)
    {
        EXPECT_EQ(editState->beginEditing(&layer(index), false), nullptr);
        change();
        EXPECT_EQ(editState->endEditing(), nullptr);
    }
    static void turn() { ns::RunLoop::main().runUntilIdle(); }
    static void runFor(double seconds)
    {
        ns::RunLoop::main().runFor(
            std::chrono::duration_cast<ns::Clock::Duration>(std::chrono::duration<double>(seconds)));
    }

    std::shared_ptr<Model> full;
    std::shared_ptr<PageArtworkView> artworkView;
    std::shared_ptr<TestStylusManager> stylus = std::make_shared<TestStylusManager>();
    std::shared_ptr<RecordingStraven> ruler = std::make_shared<RecordingStraven>();
    // Set before SetUp: the screen gets the real ruler controller in place of the recorder.
    bool realRuler = false;
    std::shared_ptr<BackgroundPasteboard> pasteboard = std::make_shared<BackgroundPasteboard>();
    std::shared_ptr<ScriptedClipboard> clipboard = std::make_shared<ScriptedClipboard>();
    std::shared_ptr<PellocContainerView> container;
};

} // namespace screen_testing
