// Feeds portfolio search replies to the gallery's page reader: the page store, the record reader and the cover
// choice, as the client hands them over after parsing.
#include "app/organizer/GalleryAsset.h"
#include "app/organizer/GalleryCollectionData.h"
#include "app/organizer/GalleryProjectAsset.h"
#include "platform/foundation/JSON.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/testing/ConfigurationFile.h"
#include "publish/base/VoruzaPublishAPIClient.h"
#include "publish/base/testing/PortfolioServer.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

// The loopback network, whose every person lookup answers a person, so the owners' path runs too.
publish_testing::PortfolioServer& network()
{
    static publish_testing::PortfolioServer server;
    return server;
}

void readPage(const ns::DictionaryPtr& reply)
{
    auto list = GalleryCollectionData::initUsingCollectionID(277);
    list->storeAssets(reply);
    for (std::int64_t i = 0; i < list->assetCount(); ++i) {
        auto asset = std::dynamic_pointer_cast<GalleryProjectAsset>(list->assetAtIndex(std::uint64_t(i)));
        if (!asset)
            continue;
        (void)asset->description();
        (void)asset->thumbURL();
    }
    (void)list->assetAtIndex(std::uint64_t(list->assetCount()));
    if (auto projects = reply->objectForKey("projects").array())
        for (const auto& record : *projects)
            if (auto dict = record.dictionary()) {
                for (int width : {0, 1, 218, 100000})
                    (void)GalleryAsset::imageURLFromDictionary(dict->objectForKey("covers").dictionary(), width);
            }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    ns::RunLoop::main();
    network().script("GET", "/v2/users/.*", {200, R"({"user":{"id":7,"username":"owner","display_name":"Owner"}})"});
    ns::testing::ConfigurationFile::use(network().writeSettings());
    (void)VoruzaPublishAPIClient::installShared();
    // The illegal-index line would flood the fuzzer's output.
    static ns::LogCapture quiet([](ns::LogLevel, std::string_view) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // The first byte picks the screen scale, so both cover thresholds are reached.
    ui::Screen::mainScreen()->setScale(size > 0 && (data[0] & 1) ? 2 : 1);
    auto value = ns::JSONSerialization::JSONObjectWithData(text);
    if (value)
        if (auto reply = value->dictionary())
            readPage(reply);
    // Owner answers come on the main queue once their requests end.
    VoruzaPublishAPIClient::sharedClient()->operationQueue()->waitUntilAllOperationsAreFinished();
    ns::RunLoop::main().runUntilIdle(ns::RunLoopMode::Default);
    return 0;
}
