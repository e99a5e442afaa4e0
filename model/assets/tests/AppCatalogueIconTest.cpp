/*
 * Runs icon downloads of a library item against a loopback server and checks three things
 * together: the callbacks, the requests the server saw and what the disk cache holds. The fixture
 * replaces the process-wide session, cache, file root and reachability, and puts them back when a
 * test ends. Each item carries the id 101, so separate items share one cache entry, and a second
 * download shows revalidation. Tests read the request log through a helper that also empties it,
 * so each expectation covers the requests since the last one.
 */
#include "model/assets/VoruzaAppLibraryItem.h"
#include "model/assets/VoruzaAppLibrarySession.h"
#include "model/assets/testing/CatalogueServer.h"
#include "model/network/VoruzaNetworkHTTPService.h"
#include "model/network/testing/KitTestSupport.h"
#include "model/storage/cache/VoruzaCommonCache.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/runloop/OperationQueue.h"
#include "platform/foundation/runloop/RunLoop.h"
#include "platform/foundation/testing/FileRoots.h"
#include "platform/foundation/testing/MainLoopWait.h"
#include "platform/foundation/testing/SharedInstance.h"
#include "platform/net/Reachability.h"
#include "platform/ui/kernel/Application.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/testing/ApplicationScope.h"

#include <gtest/gtest.h>
#include <png.h>

#include <string>
#include <vector>

namespace {

using voruza::testing::CatalogueAnswer;
using voruza::testing::CatalogueServer;

// The pixel size libpng reads from PNG bytes.
std::pair<int, int> pngSize(const ns::Data& bytes)
{
    // libpng's simplified API wants the structure zeroed and its version set before the read
    // begins. Beginning the read parses the header, which is enough for the size; no pixels are
    // decoded.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    // {0, 0} marks bytes libpng rejects; a valid PNG has neither side zero.
    if (!png_image_begin_read_from_memory(&image, bytes.bytes(), bytes.length()))
        return {0, 0};
    const std::pair<int, int> size{int(image.width), int(image.height)};
    // The read is never finished, so what libpng allocated for it has to be freed here.
    png_image_free(&image);
    return size;
}

// One icon download's end.
struct IconOutcome {
    // Counts rather than flags, so that a callback run twice, or both callbacks running, shows up
    // in a test.
    int completions = 0, errors = 0;
    cg::Image icon;
    ns::ErrorPtr error;
};

// An item of the loopback catalogue whose icon the server draws, with the catalogue cache as the presenter makes it.
class AppCatalogueIconTest : public ::testing::Test {
protected:
    AppCatalogueIconTest()
    {
        ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
        ns::setReachabilityProvider(reachability);
        // The old cache goes before the file root moves, so the shared cache configured below
        // starts in this test's own directory.
        ns::testing::SharedInstance<VoruzaCommonCache>::drop();
        ns::testing::FileRoots::use(roots.path());
        auto service = VoruzaNetworkHTTPService::initWithUrl(std::nullopt, "com.voruza.pelloc", {});
        service->setRetryOn5xxDelays({}); // an error page is answered at once
        // The item is not handed a session, so the one under test is installed as the shared
        // instance.
        ns::testing::SharedInstance<VoruzaAppLibrarySession>::set(
            VoruzaAppLibrarySession::initWithHTTPService(service));
        // EXPECT, because googletest's fatal assertions cannot be used in a constructor. The two
        // limits come to 16,777,216 and 128 times 1,048,576, which is 134,217,728.
        EXPECT_TRUE(VoruzaCommonCache::sharedCache()->configureCache(VoruzaAppLibrarySessionCacheID, 16 << 20,
                                                                     128 << 20, VoruzaCommonCacheAllowOfflineUse));
        ui::Screen::mainScreen()->setScale(2);
    }
    ~AppCatalogueIconTest() override
    {
        // The server is released and the main loop run until idle while the session and cache
        // still exist, so late callbacks find them. The process-wide settings are reset after
        // that; the members, the temporary directory among them, are destroyed once this body
        // ends.
        server.release();
        ns::RunLoop::main().runUntilIdle();
        ns::testing::SharedInstance<VoruzaAppLibrarySession>::drop();
        ns::testing::SharedInstance<VoruzaCommonCache>::drop();
        ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Pad);
        ns::setReachabilityProvider(nullptr);
        ns::testing::FileRoots::use("");
        ns::Bundle::setMainBundlePath("");
    }

    // An empty path means the server's own icon address. Each call makes a new object with no
    // thumbnail yet, so a second download cannot be met from the first item.
    VoruzaAppLibraryItem::Ptr item(const std::string& path = "") const
    {
        auto made = std::make_shared<VoruzaAppLibraryItem>();
        made->appId = "101";
        made->title = "Sketchbook";
        made->thumbnailPath = path.empty() ? server.iconURL("101") : path;
        return made;
    }

    // Turns the asynchronous download into a call that returns its outcome, by running the main
    // loop until either callback has come.
    IconOutcome download(const VoruzaAppLibraryItem::Ptr& icon)
    {
        IconOutcome outcome;
        icon->downloadThumbnailWithRequestPriority(
            4,
            [&](const cg::Image& image) {
                ++outcome.completions;
                outcome.icon = image;
            },
            [&](const ns::ErrorPtr& error) {
                ++outcome.errors;
                outcome.error = error;
            });
        EXPECT_TRUE(ns::testing::runMainUntil([&] { return outcome.completions + outcome.errors > 0; }));
        // A second callback would come on a later turn. It must run before the return, both to be
        // counted and because the lambdas refer to the local outcome.
        ns::RunLoop::main().runUntilIdle();
        return outcome;
    }

    // Returns "METHOD path" for the requests since the last call and clears the log, so calling it
    // twice in a row gives an empty second list.
    std::vector<std::string> sent()
    {
        std::vector<std::string> lines;
        for (const auto& request : server.requests())
            lines.push_back(request.method + " " + request.path);
        server.clearRequests();
        return lines;
    }

    // The application id serves both as the GUID and as the key of the image entry. The disk is
    // named as the place to look, so an image held just in memory does not satisfy the test.
    std::optional<ns::Data> cachedBytes()
    {
        return VoruzaCommonCache::sharedCache()->getDataFromGUID("101", std::string("101"), VoruzaCommonCacheOptionDisk,
                                                                 VoruzaAppLibrarySessionCacheID);
    }

    // Members are built in this order, before the constructor body uses them, and destroyed in
    // reverse: the server goes first and the application scope last.
    ui::testing::ApplicationScope app;
    kittest::TempDir roots;
    std::shared_ptr<ns::SettableReachabilityProvider> reachability =
        std::make_shared<ns::SettableReachabilityProvider>();
    CatalogueServer server;
};

TEST_F(AppCatalogueIconTest, AnIconIsDownloadedScaledCachedAndRevalidatedByItsLastModified)
{
    const std::string icon = std::string(CatalogueServer::kIconPrefix) + "101.png";
    auto first = item();
    auto downloaded = download(first);
    ASSERT_EQ(downloaded.completions, 1) << (downloaded.error ? downloaded.error->description() : "");
    EXPECT_EQ(downloaded.errors, 0);
    EXPECT_EQ(sent(), std::vector<std::string>{"GET " + icon});
    // 90 points a side at the screen's scale of 2, kept on the item and as PNG bytes in the cache.
    EXPECT_EQ(downloaded.icon.size(), (cg::Size{90, 90}));
    ASSERT_TRUE(first->thumbnailImage);
    auto bytes = cachedBytes();
    ASSERT_TRUE(bytes);
    EXPECT_EQ(pngSize(*bytes), (std::pair<int, int>{180, 180}));

    // A fresh item of the same application: the unchanged stamp costs a HEAD only.
    auto again = download(item());
    EXPECT_EQ(again.completions, 1);
    EXPECT_EQ(sent(), std::vector<std::string>{"HEAD " + icon});
    EXPECT_EQ(again.icon.width(), 180);

    // A new stamp replaces both entries.
    server.setLastModified("Tue, 29 Dec 2026 09:00:00 GMT");
    // The HEAD reports a stamp other than the stored one, so a GET follows it.
    EXPECT_EQ(download(item()).completions, 1);
    EXPECT_EQ(sent(), (std::vector<std::string>{"HEAD " + icon, "GET " + icon}));
    auto headers = std::make_shared<ns::DictionaryPtr>();
    bool read = false;
    EXPECT_TRUE(VoruzaCommonCache::sharedCache()->getDictionaryFromGUID(
        "101", std::string(VoruzaAppLibraryHeaderInfoKey), VoruzaCommonCacheOptionDisk, VoruzaAppLibrarySessionCacheID,
        [&](const ns::DictionaryPtr& dictionary, VoruzaCommonCacheHitLocation) {
            *headers = dictionary;
            // Both the hit and the miss callback set read, so a missing entry ends the wait and
            // fails on the null dictionary below instead of timing out.
            read = true;
        },
        ns::OperationQueue::mainQueue(), [&] { read = true; }, ns::OperationQueue::mainQueue()));
    ASSERT_TRUE(ns::testing::runMainUntil([&] { return read; }));
    ASSERT_TRUE(*headers);
    EXPECT_EQ((*headers)->objectForKey("last-modified").stringOr(), "Tue, 29 Dec 2026 09:00:00 GMT");
    // A HEAD alone now proves that the new stamp was stored with the new image; with the old stamp
    // kept, a GET would follow again.
    EXPECT_EQ(download(item()).completions, 1);
    EXPECT_EQ(sent(), std::vector<std::string>{"HEAD " + icon});
}

// 60 points at the scale of 2 make the 120 pixels expected in the cached PNG. The fixture's
// destructor sets the idiom back to Pad.
TEST_F(AppCatalogueIconTest, APhoneIconIsSixtyPoints)
{
    ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Phone);
    auto downloaded = download(item());
    ASSERT_EQ(downloaded.completions, 1);
    EXPECT_EQ(downloaded.icon.size(), (cg::Size{60, 60}));
    EXPECT_EQ(pngSize(*cachedBytes()), (std::pair<int, int>{120, 120}));
}

TEST_F(AppCatalogueIconTest, WhatIsNoIconIsAnErrorAndLeavesNothingCached)
{
    const std::string icon = std::string(CatalogueServer::kIconPrefix) + "101.png";
    const struct Case {
        const char* name;
        // Unset for the cases whose address is refused: their sent list is empty, as no request
        // may reach the server.
        std::optional<CatalogueAnswer> answer;
        std::string path; // the icon's address; empty: the server's
        std::vector<std::string> sent;
    } cases[] = {
        {"a body that is no image", CatalogueAnswer{200, "<html>not here</html>", "text/html"}, "", {"GET " + icon}},
        {"an error page", CatalogueAnswer{500, "{}"}, "", {"GET " + icon}},
        {"a file address from the store's answer", std::nullopt, "file:///etc/passwd", {}},
        {"an ftp address", std::nullopt, "ftp://127.0.0.1/icon.png", {}},
    };
    for (const auto& c : cases) {
        if (c.answer)
            server.setAnswer("GET", icon, *c.answer);
        auto failing = item(c.path);
        auto outcome = download(failing);
        EXPECT_EQ(outcome.errors, 1) << c.name;
        EXPECT_EQ(outcome.completions, 0) << c.name;
        EXPECT_FALSE(failing->thumbnailImage) << c.name;
        EXPECT_EQ(sent(), c.sent) << c.name;
        EXPECT_FALSE(VoruzaCommonCache::sharedCache()->containsItemWithGUID("101", std::string("101"),
                                                                            VoruzaAppLibrarySessionCacheID))
            << c.name;
        // The next load asks again, and a good answer then is kept.
        server.clearAnswers();
        // The retry uses the server's address even where the case had its own. Its GET without a
        // HEAD before it shows that the failure left no stamp behind.
        auto retried = download(item());
        EXPECT_EQ(retried.completions, 1) << c.name;
        EXPECT_EQ(sent(), std::vector<std::string>{"GET " + icon}) << c.name;
        // Without this the next case would find the icon cached and open with a HEAD, not the GET
        // its sent list expects.
        ASSERT_TRUE(VoruzaCommonCache::sharedCache()->removeSetWithGUID("101", VoruzaAppLibrarySessionCacheID));
    }
}

// The label depends on two things: the entry has a scheme, and the application knows it.
// Registering the scheme turns "Learn More" into "Open", and clearing the entry's scheme turns it
// back although the registration stands.
TEST_F(AppCatalogueIconTest, TheButtonSaysOpenOnlyForASchemeTheDesktopCanOpen)
{
    auto entry = item();
    entry->urlScheme = "sketchbookapp";
    EXPECT_EQ(entry->downloadOpenButtonTitleLabel(), "Learn More");
    EXPECT_EQ(entry->openURLString(), "sketchbookapp://");
    ui::Application::sharedApplication()->registerURLScheme("sketchbookapp");
    EXPECT_EQ(entry->downloadOpenButtonTitleLabel(), "Open");
    entry->urlScheme.clear();
    EXPECT_EQ(entry->downloadOpenButtonTitleLabel(), "Learn More");
}

} // namespace
