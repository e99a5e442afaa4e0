#pragma once

#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/archives/JSON.h"
#include "platform/foundation/runloop/OperationQueue.h"
#include "platform/foundation/testing/ConfigurationFile.h"
#include "platform/foundation/testing/MainLoopWait.h"
#include "platform/graphics/ImageIO.h"
#include "platform/graphics/Text.h"
#include "platform/net/testing/URLConnections.h"
#include "platform/ui/containers/AlertView.h"
#include "platform/ui/kernel/Application.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/testing/ApplicationScope.h"
#include "publish/base/content/VoruzaPublishAPIClient.h"
#include "publish/base/testing/PortfolioServer.h"
#include "sharedui/base/OGQNetwork.h"
#include "sharedui/content/feed/OGQCommunityModel.h"
#include "sharedui/content/OGQImageCache.h"
#include "sharedui/content/testing/RecordingCommunityDelegate.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace content_testing {

inline ns::DictionaryPtr json(const std::string& text)
{
    auto value = ns::JSONSerialization::JSONObjectWithData(std::string_view(text));
    return value ? value->dictionary() : nullptr;
}

// The community views in a window on the manual clock, their searches, look-ups and covers answered by the
// portfolio network on the loopback address through the real client; online, with an empty feed.
class CommunityFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
        cg::registerFonts(PELLOC_SOURCE_DIR "/resources/fonts");
        OGQCommunityModel::instance()->setCommunityCollectionData(nullptr);
        OGQNetwork::instance()->setNetworkState(OGQNetwork::WiFi);
        ns::testing::ConfigurationFile::use(server.writeSettings());
        // The records reach the installed client through sharedClient().
        (void)VoruzaPublishAPIClient::installShared();
        window->makeKeyAndVisible();
    }
    void TearDown() override
    {
        for (const auto& alert : ui::AlertView::visibleAlerts())
            alert->dismissWithClickedButtonIndex(0, false);
        const auto shown = window->subviews();
        for (const auto& view : shown)
            view->removeFromSuperview();
        // The image cache outlives the test, its loads must not: one under way hands its cover to this test's
        // main loop and waits there.
        auto images = OGQImageCache::instance();
        images->flushAllPendingRequests();
        EXPECT_TRUE(ns::testing::runMainUntil([&] {
            return images->operationQueueForThumbs()->operationCount() == 0 &&
                   images->operationQueueForPreviews()->operationCount() == 0 &&
                   !images->operationQueueForPreviews()->isSuspended();
        }));
        images->thumbnailImageCache()->flushCache();
        ns::testing::settleURLConnections();
        ns::testing::ConfigurationFile::use("");
        OGQCommunityModel::instance()->setCommunityCollectionData(nullptr);
        OGQNetwork::instance()->setNetworkState(OGQNetwork::None);
        ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Pad);
        ns::Bundle::setMainBundlePath("");
    }
    // The searches the server has seen once every transfer under way has reached it; nothing may be held.
    long pages() const
    {
        ns::testing::settleURLConnections();
        return long(server.requestsTo("/v2/projects").size());
    }
    std::string lastPage() const { return server.requestsTo("/v2/projects").back().query.at("page"); }
    long alerts() const { return long(ui::AlertView::visibleAlerts().size()); }
    // The window as the screen shows it, alerts included.
    void png(const std::string& name)
    {
        window->layoutIfNeeded();
        if (const char* out = std::getenv("PELLOC_TEST_PNG_DIR"))
            cg::writeImageFile(ui::Application::sharedApplication()->compositeVisibleWindows(window->frame(), 1),
                               (std::filesystem::path(out) / (name + ".png")).string(), cg::ImageType::PNG);
    }

    ui::testing::ApplicationScope app;
    publish_testing::PortfolioServer server;
    std::shared_ptr<RecordingCommunityDelegate> host = std::make_shared<RecordingCommunityDelegate>();
    std::shared_ptr<ui::Window> window = ui::Window::create({0, 0, 1024, 768});
};

} // namespace content_testing
