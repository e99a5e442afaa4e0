#pragma once

#include "app/drawing/ImageCommands.h"
#include "app/drawing/ImageOperations.h"
#include "app/drawing/PellocCanvasView.h"
#include "app/drawing/PellocContainerView.h"
#include "app/drawing/PageArtworkView.h"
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
#include "device/vector/VoruzaDeviceVectorPath.h"
#include "engine/graphics/ImageGraphic.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Touch.h"
#include "platform/ui/Window.h"

#include <cmath>
#include <functional>
#include <optional>

namespace screen_testing {

using image_testing::solid;

// A shape-stamp recogniser that never finds a shape: it fails on the first touch.
class NeverStamps : public ui::GestureRecognizer {
public:
    static std::shared_ptr<NeverStamps> create() { return std::shared_ptr<NeverStamps>(new NeverStamps()); }

protected:
    NeverStamps() = default;
    void touchesBegan(const ui::TouchSet&, ui::Event*) override { setState(ui::GestureRecognizerState::Failed); }
};

// The ruler as the drawing screen asks it: it records its views, vetoes nothing, lies on the screen when
// the test says so, has rings where the test says, and traces along a straight line the test sets (in
// canvas view points).
class RecordingStraven : public VoruzaDeviceStraven {
public:
    void addStravenGestureToView(const std::shared_ptr<ui::View>& view,
                                 const std::shared_ptr<ui::View>& presentIn) override
    {
        gestureView = view;
        presentationView = presentIn;
        if (view)
            view->addGestureRecognizer(stamp);
    }
    void unregisterViews() override { ++unregistered; }
    bool touchStravenOn() const override { return on; }
    void setTouchStravenOn(bool v) override { on = v; }
    bool stravenOn() const override { return lying; }
    bool gestureRecognizerIsNotStraven(ui::GestureRecognizer&) override { return !fingersAreRuler; }
    bool touchIsOnTouchStravenRings(const ui::Touch& touch) const override
    {
        return rings && rings(touch.locationInView(nullptr));
    }
    std::shared_ptr<ui::GestureRecognizer> shapeStampGesture() const override { return stamp; }

    void beginDrawingUsingStravenAtPoint(cg::Point p, const ui::View*) override
    {
        drawingStarts.push_back(p);
        if (traceLine)
            tracePath = VoruzaDeviceVectorPath::pathWithSegments(
                {VoruzaDeviceVectorSegmentLine::lineForStartPoint(traceLine->first, traceLine->second)});
    }
    void endDrawingUsingStraven() override
    {
        ++drawingEnds;
        tracePath.reset();
    }
    std::shared_ptr<VoruzaDeviceVectorPath> currentTracePath() const override { return tracePath; }
    std::shared_ptr<VoruzaDeviceVectorPath> pathTracedFromPoint(cg::Point a, cg::Point b) override
    {
        if (!tracePath)
            return nullptr;
        return VoruzaDeviceVectorPath::pathWithSegments({VoruzaDeviceVectorSegmentLine::lineForStartPoint(
            tracePath->pointForPathOffset(tracePath->closestPathOffestToPoint(a)),
            tracePath->pointForPathOffset(tracePath->closestPathOffestToPoint(b)))});
    }
    std::shared_ptr<VoruzaDeviceVectorPath> subPathOnTracedPathBeyondStartingPoint(cg::Point s, cg::Point q) override
    {
        if (!tracePath)
            return VoruzaDeviceStraven::subPathOnTracedPathBeyondStartingPoint(s, q);
        const VoruzaDevicePathOffset os = tracePath->closestPathOffestToPoint(s);
        const VoruzaDevicePathOffset oq = tracePath->closestPathOffestToPoint(q);
        if (os == oq)
            return VoruzaDeviceVectorPath::pathWithSegments({});
        const cg::Point from = tracePath->pointForPathOffset(os);
        const cg::Point to = tracePath->pointForPathOffset({0, os.t > oq.t ? 1.0f : 0.0f});
        return VoruzaDeviceVectorPath::pathWithSegments({VoruzaDeviceVectorSegmentLine::lineForStartPoint(from, to)});
    }

    std::weak_ptr<ui::View> gestureView, presentationView;
    int unregistered = 0;
    bool on = false;
    bool lying = false;
    bool fingersAreRuler = false;
    std::function<bool(ui::Point)> rings;
    std::optional<std::pair<cg::Point, cg::Point>> traceLine;
    std::shared_ptr<VoruzaDeviceVectorPath> tracePath;
    std::vector<cg::Point> drawingStarts;
    int drawingEnds = 0;
    std::shared_ptr<NeverStamps> stamp = NeverStamps::create();
};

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
        ViewConstants::setMainScreenForTesting({0, 0, 1024, 768}, 1);
        ns::UserDefaults::resetStandardUserDefaults();
        ns::ErrorPtr error;
        full = Model::createWithStoragePath((dir / "storage").string(), 1, "test", std::nullopt, nullptr, &error);
        ASSERT_TRUE(full && full->appData());
        full->setPageContents(contents);
        full->setPageEditState(editState);
        full->setAppMode(5);
        // The engine view gives the canvas its conversions; no page is attached, so nothing renders.
        artworkView = PageArtworkView::create();
        full->setPageArtworkView(artworkView);
        Model::setInstance(full);
        STYStylusManager::setInstance(stylus);
        VoruzaDevice::resetForTesting();
        auto device = VoruzaDevice::sharedInstance();
        device->setStraven(ruler);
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
        VoruzaDevice::resetForTesting();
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
        editState->beginEditing(&layer(index), false);
        change();
        editState->endEditing();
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
    std::shared_ptr<BackgroundPasteboard> pasteboard = std::make_shared<BackgroundPasteboard>();
    std::shared_ptr<ScriptedClipboard> clipboard = std::make_shared<ScriptedClipboard>();
    std::shared_ptr<PellocContainerView> container;
};

} // namespace screen_testing
