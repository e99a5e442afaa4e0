/*
 * Gives a browser test a window, a recording host, a touch driver and a folder of page pictures,
 * and puts the device idiom and screen bounds back afterwards. Setup points the host's calls and
 * two scrolling observers at one log, so a test can compare the order in which notices and calls
 * arrive. Teardown lets go of touches and observers first, then the window's contents, then the
 * pages on disk. A derived fixture with its own TearDown should release its views first and call
 * this one last.
 */
#pragma once

#include "platform/ca/Compositor.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/graphics/ImageIO.h"
#include "platform/graphics/Text.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/testing/ApplicationScope.h"
#include "platform/ui/testing/TouchDriver.h"
#include "sharedui/content/OGQContentNotifications.h"
#include "sharedui/content/testing/RecordingCommunityDelegate.h"
#include "sharedui/content/testing/RecordingProjectPages.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace content_testing {

// The browsers in a 1024 × 768 pad window on the manual clock, over a host that records what it is asked, with
// PNG pages on disk. Every scrolling notice and every host call lands in one log, in order: "began",
// "ended 2", "select 2", "clear".
class BrowserFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
        cg::registerFonts(PELLOC_SOURCE_DIR "/resources/fonts");
        ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Pad);
        ui::Screen::mainScreen()->setBounds({0, 0, 1024, 768});
        std::string pattern = (std::filesystem::temp_directory_path() / "content-browsers-XXXXXX").string();
        // mkdtemp writes the real name over the X's in the buffer itself, so the folder's path can
        // be read from the pattern only after this call.
        ASSERT_TRUE(mkdtemp(pattern.data()));
        folder = pattern;
        writePagePngs(folder);
        host->collectionId = std::nullopt; // the feed asks nothing of the network
        host->heading = "Community Drawings";
        host->onCall = [this](const std::string& call) { log.push_back(call); };
        auto& centre = ns::NotificationCenter::defaultCenter();
        notices.push_back(centre.addObserver(kOGQProjectScrollingBeganNotification, nullptr,
                                             [this](const ns::Notification&) { log.push_back("began"); }));
        notices.push_back(
            centre.addObserver(kOGQProjectScrollingEndedNotification, nullptr, [this](const ns::Notification& n) {
                // A notice without user info, or with an index that is not a number, is logged as
                // "ended none", so a wrong notice shows up in the compared log.
                const ns::Value& index = n.userInfo ? n.userInfo->objectForKey(kOGQProjectIndexKey) : ns::Value();
                log.push_back("ended " + (index.isNumber() ? std::to_string(index.integerValue()) : "none"));
            }));
        window->setBackgroundColor(ui::Color{0.9, 0.9, 0.9, 1});
        window->makeKeyAndVisible();
        touches = std::make_unique<ui::testing::TouchDriver>(window);
    }
    void TearDown() override
    {
        touches.reset();
        notices.clear();
        // The callback captures this fixture, so it is cut before views that may still call the
        // host are taken down.
        host->onCall = nullptr;
        window->setRootViewController(nullptr);
        // A copy of the list, because removing a view changes the window's own one during the
        // loop.
        const auto shown = window->subviews();
        for (const auto& view : shown)
            view->removeFromSuperview();
        ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Pad);
        ui::Screen::mainScreen()->setBounds({0, 0, 1024, 768});
        std::error_code ignored; // a folder left behind in the temp dir harms nothing
        std::filesystem::remove_all(folder, ignored);
    }
    // `count` projects of 1 to 7 PNG pages each.
    std::shared_ptr<RecordedProjectList> projects(int count, std::int64_t focused = -1)
    {
        return recordedProjects(folder, count, focused);
    }
    void png(const std::string& name)
    {
        window->layoutIfNeeded();
        // Without this variable no picture is written, but the layout pass above has still run.
        if (const char* out = std::getenv("PELLOC_TEST_PNG_DIR"))
            cg::writeImageFile(ca::Compositor::renderImage(*window->layer(), 1),
                               (std::filesystem::path(out) / (name + ".png")).string(), cg::ImageType::PNG);
    }

    // Declared first, so it is built before the window and the host and destroyed after them.
    ui::testing::ApplicationScope app;
    std::string folder;
    std::shared_ptr<ui::Window> window = ui::Window::create({0, 0, 1024, 768});
    std::shared_ptr<RecordingCommunityDelegate> host = std::make_shared<RecordingCommunityDelegate>();
    std::vector<std::string> log;
    std::vector<ns::Connection> notices;
    std::unique_ptr<ui::testing::TouchDriver> touches;
};

} // namespace content_testing
