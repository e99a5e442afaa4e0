/*
 * Provides the comment widget tests with a signed-in client, a scripted server and an image asset
 * whose addresses the test picks. SetUp() replaces process-wide state step by step, with files,
 * sign-in and settings in place before the shared client is installed. TearDown() first lets the
 * client's work run out and only then takes that state away again.
 */
#pragma once

#include "publish/comments/VoruzaPublishImageAssetProtocol.h"

#include "model/auth/testing/VoruzaAuthDouble.h"
#include "model/network/VoruzaNetworkReachability.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/runloop/OperationQueue.h"
#include "platform/foundation/runloop/RunLoop.h"
#include "platform/foundation/files/UserDefaults.h"
#include "platform/foundation/testing/ConfigurationFile.h"
#include "platform/foundation/testing/FileRoots.h"
#include "platform/foundation/testing/RemoveTree.h"
#include "platform/graphics/ImageIO.h"
#include "platform/graphics/testing/PngPixels.h"
#include "platform/net/Reachability.h"
#include "platform/ui/testing/ApplicationScope.h"
#include "publish/base/content/VoruzaPublishAPIClient.h"
#include "publish/base/testing/PortfolioServer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

// An asset of the test's own making.
struct TestImageAsset : VoruzaPublishImageAssetProtocol {
    // An address left out stays unset. In the initializer the outer type is the member and the
    // inner one the parameter.
    TestImageAsset(std::optional<std::string> thumb, std::optional<std::string> preview = std::nullopt,
                   std::int32_t type = 2)
        : type(type)
    {
        if (thumb)
            thumbAddress = ns::URL::URLWithString(*thumb);
        if (preview)
            previewAddress = ns::URL::URLWithString(*preview);
    }
    // The same id for every instance, so assets cannot be told apart by it.
    std::optional<std::string> assetId() const override { return "test"; }
    std::int32_t imageAssetType() const override { return type; }
    std::optional<ns::URL> thumbURL() const override { return thumbAddress; }
    std::optional<ns::URL> previewURL() const override { return previewAddress; }

    std::int32_t type;
    std::optional<ns::URL> thumbAddress, previewAddress;
};

// The comment widgets against the loopback network on the manual clock: signed in, online, files and defaults in
// a folder of the test's own.
class CommentWidgetsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A writable array rather than a literal, because mkdtemp() puts the folder's name in
        // place of the X's.
        char pattern[] = "/tmp/pelloc-comment-widgets-XXXXXX";
        ASSERT_TRUE(::mkdtemp(pattern));
        dir = pattern;
        ns::testing::FileRoots::use(dir);
        // Done after the file root has moved, so that the defaults start afresh in the new folder.
        ns::UserDefaults::resetStandardUserDefaults();
        ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
        auth->setClientID("pelloc-app");
        auth->signIn();
        auth->setVoruzaID("1234");
        VoruzaUXAuthManager::setSharedManager(auth);
        ns::testing::ConfigurationFile::use(server.writeSettings());
        client = VoruzaPublishAPIClient::installShared();
        ns::setReachabilityProvider(reachability);
        setOnline(true);
    }
    void TearDown() override
    {
        // Finished operations may have left work for the main loop, so the loop is turned next,
        // while the manager and settings they use still stand.
        client->operationQueue()->waitUntilAllOperationsAreFinished();
        ns::RunLoop::main().runUntilIdle();
        ns::setReachabilityProvider(nullptr);
        VoruzaNetworkReachability::sharedNetworkReachability()->handleNetworkChange(0);
        ns::testing::ConfigurationFile::use("");
        VoruzaUXAuthManager::setSharedManager(nullptr);
        ns::UserDefaults::resetStandardUserDefaults();
        (void)ns::testing::removeTree(dir); // a leftover temp folder harms no later test
    }
    void setOnline(bool online)
    {
        reachability->setFlags(online ? std::uint32_t(ns::kReachabilityFlagsReachable) : 0u);
        // The same 0 is passed for either state: what counts is the provider's flags, which
        // therefore have to be set first.
        VoruzaNetworkReachability::sharedNetworkReachability()->handleNetworkChange(0);
    }
    // The image as a PNG file read back by libpng.
    cg::testing::PngPixels throughLibpng(const cg::Image& image, const std::string& name)
    {
        // A name used again overwrites the earlier picture, so read the result before writing the
        // next.
        const std::string path = dir + "/" + name + ".png";
        cg::writeImageFile(image, path, cg::ImageType::PNG);
        return cg::testing::PngPixels::read(path);
    }

    // Declared first and so destroyed last, after the client and the server.
    ui::testing::ApplicationScope app;
    std::string dir;
    std::shared_ptr<voruza::testing::VoruzaAuthDouble> auth = std::make_shared<voruza::testing::VoruzaAuthDouble>();
    std::shared_ptr<ns::SettableReachabilityProvider> reachability =
        std::make_shared<ns::SettableReachabilityProvider>();
    publish_testing::PortfolioServer server;
    std::shared_ptr<VoruzaPublishAPIClient> client;
};
