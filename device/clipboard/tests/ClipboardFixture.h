#pragma once

// A connected cloud-capable pen, the auth double signed in, the device hub and the loopback clipboard server,
// with the settings file aimed at the server.
#include "device/clipboard/VoruzaCloudClipboardDataService.h"
#include "device/clipboard/testing/ClipboardTestServer.h"
#include "device/kit/core/VoruzaDevicePenPasteboardItem.h"
#include "device/kit/core/testing/RecordingDeviceHub.h"
#include "device/pen/VoruzaDevicePen.h"
#include "device/pen/testing/ConnectedPen.h"
#include "device/pen/testing/TemporaryDefaults.h"
#include "model/auth/testing/VoruzaAuthDouble.h"
#include "model/network/testing/KitTestSupport.h"
#include "model/storage/cache/VoruzaCommonCache.h"
#include "platform/foundation/AppConfiguration.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/foundation/archives/PropertyList.h"
#include "platform/foundation/testing/MainLoopWait.h"
#include "platform/foundation/testing/SharedInstance.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/net/Reachability.h"
#include "platform/graphics/ImageIO.h"
#include "platform/ui/testing/ApplicationScope.h"
#include "platform/foundation/testing/ConfigurationFile.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace clipboard_testing {

class ClipboardFixture : public ::testing::Test {
protected:
    ClipboardFixture()
    {
        ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
        ns::setReachabilityProvider(reachability);
        server.start();
        writeSettings({{ns::AppConfiguration::kStorageServiceProductionURL, server.url("/")},
                       {ns::AppConfiguration::kStorageServiceStageURL, server.url("/stage/")}});
        auth.signIn("U1@VoruzaID", "token-1");
        hub.setPenManager(pen.manager);
        pen.plugin->cirraneCompatible = true;
        pen.plugin->memoryWritable = true;
        pen.plugin->multiColorLED = true;
        pen.plugin->modelName = "Nibbet Pro";
        pen.plugin->friendlyName = "Ada's pen";
        pen.connect();
        app.advance(0.6); // the pen reads its owner link half a second on
        VoruzaCloudClipboardDataService::install();
    }
    ~ClipboardFixture() override
    {
        VoruzaClipboardDataService::installFactory({});
        pen.disconnect();
        hub.setPenManager(nullptr);
        server.stop();
        ns::testing::ConfigurationFile::use("");
        ns::setReachabilityProvider(nullptr);
        ns::testing::SharedInstance<VoruzaCommonCache>::drop();
        ns::Bundle::setMainBundlePath("");
    }

    void writeSettings(const std::map<std::string, std::string>& settings)
    {
        auto config = ns::Dictionary::create();
        for (const auto& [key, value] : settings)
            config->setObject(ns::Value(value), key);
        ASSERT_TRUE(ns::PropertyListSerialization::writePropertyList(ns::Value(config), dir / "Configuration.plist",
                                                                     ns::PropertyListFormat::XML));
        ns::testing::ConfigurationFile::use(dir / "Configuration.plist");
    }

    std::shared_ptr<VoruzaDevicePen> connectedPen() const { return pen.manager->connectedPen(); }

    // The pen linked to the account: registered at the server, its owner link on the pen, and the owner match
    // the new link starts answered. Left on its way, that match reached the server during a later step and met
    // the fault the step had queued for its own request.
    void linkPen()
    {
        auto service = VoruzaCloudClipboardDataService::create();
        bool done = false;
        std::atomic<bool> matched = false; // the pen may tell from the thread that stored its link
        auto& center = ns::NotificationCenter::defaultCenter();
        center.addObserver(&matched, VoruzaDevicePenOwnerMatchCirraneUserStateDidChange, nullptr,
                           [&](const ns::Notification&) {
                               matched = true;
                               ns::testing::wakeMain();
                           });
        service->cirraneAccountRegistrationWithPen(
            connectedPen(), "", [&] { done = true; }, [&](const ns::ErrorPtr&) { done = true; });
        const bool registered = ns::testing::runMainUntil([&] { return done; });
        const bool answered = registered && connectedPen()->isPenCirraneAccountConfigured() &&
                              ns::testing::runMainUntil([&] { return matched.load(); });
        center.removeObserver(&matched);
        ASSERT_TRUE(registered);
        ASSERT_TRUE(connectedPen()->isPenCirraneAccountConfigured());
        ASSERT_TRUE(answered) << "the new link's owner match did not end";
        server.clearLog();
    }

    // Waits for one of the blocks; the outcome as text ("ok", or the error's domain and code).
    struct Outcome {
        bool done = false;
        ns::ErrorPtr error;
        std::string text() const
        {
            if (!done)
                return "pending";
            return error ? error->domain() + " " + std::to_string(error->code()) : "ok";
        }
    };
    VoruzaClipboardDataService::Failure failInto(Outcome& outcome)
    {
        return [&outcome](const ns::ErrorPtr& error) {
            outcome.done = true;
            outcome.error = error;
            // A failure block without an error would hide what went wrong.
            EXPECT_TRUE(error);
        };
    }
    static bool wait(const Outcome& outcome)
    {
        return ns::testing::runMainUntil([&] { return outcome.done; });
    }

    // An opaque picture with a gradient, so a scaled copy is not the same bytes.
    static ns::Data png(int width, int height)
    {
        auto context = cg::BitmapContext::create(width, height, cg::PixelFormat::RGBA8Premultiplied);
        for (int x = 0; x < width; x += 4) {
            context->setFillColor(cg::Color{x / double(width), 0.4, 1 - x / double(width), 1});
            context->fillRect(cg::Rect{double(x), 0, 4, double(height)});
        }
        auto bytes = cg::encodeImage(context->makeImage(), cg::ImageType::PNG);
        return ns::Data(std::move(bytes));
    }

    kittest::TempDir dir;
    std::shared_ptr<ns::SettableReachabilityProvider> reachability =
        std::make_shared<ns::SettableReachabilityProvider>();
    device_testing::TemporaryDefaults defaults;
    ui::testing::ApplicationScope app;
    voruza::testing::AuthScope auth;
    device_testing::RecordingDeviceHub hub;
    device_testing::ConnectedPen pen;
    ClipboardTestServer server;
};

} // namespace clipboard_testing
