/*
 * Gives a zoom test a temporary folder as file root, an emptied image memory cache, a root screen
 * and one zoomable image, and takes them down again afterwards. A test usually calls load, which
 * runs the main loop until the image has arrived, then open, which taps it and moves the clock;
 * pager and page then reach what was presented. SetUp attaches the recording delegate but neither
 * a data source nor an image, so a test supplies those itself.
 */
#pragma once

// The fixture of the full-screen image tests: a screen on the manual clock holding one zoomable image loaded
// from the portfolio server on the loopback address, a recording zoom delegate and a scripted data source.
#include "platform/foundation/urls/URL.h"
#include "platform/foundation/testing/FileRoots.h"
#include "platform/foundation/testing/MainLoopWait.h"
#include "platform/foundation/testing/RemoveTree.h"
#include "platform/net/ImageDownloadCache.h"
#include "platform/ui/testing/TouchDriver.h"
#include "publish/base/testing/PortfolioServer.h"
#include "publish/kit/tests/KitScreenTest.h"
#include "publish/viewers/zoom/GXImagesViewController.h"
#include "publish/viewers/zoom/GXZoomableImageTransitionManager.h"
#include "publish/viewers/zoom/GXZoomableImageView.h"
#include "publish/viewers/zoom/GXZoomedImageViewController.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace zoom_testing {

// Logs the callbacks in call order. events and views grow together, so entry i of one belongs to
// entry i of the other.
class RecordingZoomDelegate : public GXZoomableImageViewDelegate {
public:
    void zoomableImageViewWillBeginZooming(GXImageView& v) override { note("will begin", v); }
    void zoomableImageViewDidEndZooming(GXImageView& v) override { note("did end", v); }
    void zoomableImageViewWillHideZoomedImage(GXImageView& v) override { note("will hide", v); }
    void zoomableImageViewDidHideZoomedImage(GXImageView& v) override { note("did hide", v); }
    std::optional<ui::Rect> zoomableImageViewDismissalEndingFrame(GXImageView& v) override
    {
        note("ending frame", v);
        return endingFrame;
    }
    void note(const char* what, GXImageView& v)
    {
        events.push_back(what);
        views.push_back(&v);
    }
    std::vector<std::string> events;
    // Plain pointers for comparing identity; they keep no view alive, so do not follow one after
    // its view is gone.
    std::vector<GXImageView*> views;
    std::optional<ui::Rect> endingFrame;
};

class ScriptedDataSource : public GXZoomableImageViewDataSource {
public:
    std::optional<std::vector<std::string>> imageUrls() override { return urls; }
    std::optional<long> numberOfImagesInZoomableImageView(GXZoomableImageView&) override
    {
        // Counted from urls so that both answers agree; index is passed on as set, with no check
        // against this count.
        return static_cast<long>(urls.size());
    }
    std::optional<long> indexForCurrentImageInZoomableImageView(GXZoomableImageView&) override { return index; }
    std::vector<std::string> urls;
    long index = 0;
};

class ZoomScreenTest : public kit_testing::KitScreenTest {
protected:
    void SetUp() override
    {
        KitScreenTest::SetUp();
        // mkdtemp overwrites the X characters in place, so the pattern has to be a writable array.
        char pattern[] = "/tmp/gx-zoom-XXXXXX";
        ASSERT_TRUE(mkdtemp(pattern));
        folder = pattern;
        ns::testing::FileRoots::use(folder);
        // The memory cache outlives a single test; an image left by an earlier one could be shown
        // without a request and upset the counts from asked.
        ns::ImageDownloadCache::clearMemory();
        touches.emplace(window);
        root = ui::ViewController::create();
        show(root);
        zoomable = GXZoomableImageView::create(tappedFrame);
        zoomable->setZoomDelegate(delegate);
        root->view()->addSubview(zoomable);
    }
    void TearDown() override
    {
        // A viewer the test left open is closed without animation, as the clock is not advanced
        // again here.
        if (root->presentedViewController()) {
            root->dismissViewControllerAnimated(false);
        }
        zoomable.reset();
        ns::ImageDownloadCache::clearMemory();
        ns::testing::FileRoots::use("");
        (void)ns::testing::removeTree(folder); // a temp folder left behind harms no later test
        KitScreenTest::TearDown();
    }
    std::string path(const std::string& url) const { return ns::URL::URLWithString(url)->path(); }
    std::size_t asked(const std::string& url) const { return server.requestsTo(path(url)).size(); }
    // Loads the zoomable view's image and waits for it.
    void load(const std::string& url)
    {
        zoomable->setUrlPath(url);
        // A fatal assertion leaves only this helper; the calling test runs on unless it checks for
        // the failure.
        ASSERT_TRUE(ns::testing::runMainUntil([&] { return zoomable->isLoaded(); }));
        ASSERT_FALSE(zoomable->isFailed());
    }
    ui::Point tappedCentre() const
    {
        // With tappedFrame as declared, 40 + 200 / 2 and 120 + 150 / 2 give the point (140, 195).
        return {tappedFrame.minX() + tappedFrame.width() / 2, tappedFrame.minY() + tappedFrame.height() / 2};
    }
    // Taps the image and lets the opening run to its end (and the single tap's double-tap wait pass).
    void open()
    {
        touches->tap(tappedCentre());
        touches->advance(1);
    }
    std::shared_ptr<GXImagesViewController> pager() const
    {
        // Null when nothing is presented and also when the presented screen is of another type, as
        // the cast then fails.
        return std::dynamic_pointer_cast<GXImagesViewController>(root->presentedViewController());
    }
    std::shared_ptr<GXZoomedImageViewController> page() const
    {
        auto p = pager();
        return p ? p->firstPage() : nullptr;
    }
    // Steps the clock by hundredths until the condition holds; a liveness bound of ten seconds.
    template <class F> [[nodiscard]] bool stepUntil(F condition)
    {
        // At most 1000 steps of 0.01. The condition is tested before the first step, so one that
        // already holds moves no time, and once more after the loop, so a change made by the last
        // step counts.
        for (int i = 0; i < 1000 && !condition(); ++i) {
            scope.advance(0.01);
        }
        return condition();
    }
    ui::Rect screen() const { return window->bounds(); }

    const ui::Rect tappedFrame{40, 120, 200, 150};
    std::string folder;
    publish_testing::PortfolioServer server;
    std::shared_ptr<RecordingZoomDelegate> delegate = std::make_shared<RecordingZoomDelegate>();
    std::shared_ptr<ui::ViewController> root;
    std::shared_ptr<GXZoomableImageView> zoomable;
    std::optional<ui::testing::TouchDriver> touches;
};

} // namespace zoom_testing
