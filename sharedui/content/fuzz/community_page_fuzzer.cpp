// Feeds portfolio search replies and user answers to the community record builders: the feed's page store, the
// project reader, the cover choice and the owners' look-ups, as the client hands them over after parsing.
#include "platform/foundation/archives/JSON.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/runloop/OperationQueue.h"
#include "platform/foundation/runloop/RunLoop.h"
#include "platform/foundation/testing/ConfigurationFile.h"
#include "platform/ui/kernel/Screen.h"
#include "publish/base/content/VoruzaPublishAPIClient.h"
#include "publish/base/testing/PortfolioServer.h"
#include "sharedui/OGQFolivoUser.h"
#include "sharedui/content/feed/OGQCommunityCollectionData.h"
#include "sharedui/content/feed/OGQCommunityProjectAsset.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

constexpr std::string_view kUserSeparator = "\n--user--\n";
const char* const kDefaultUser = R"({"user":{"id":7,"username":"owner","display_name":"Owner"}})";

// The loopback network; every user look-up gets the input's user answer.
publish_testing::PortfolioServer& network()
{
    static publish_testing::PortfolioServer server;
    return server;
}

// What the readers return is dropped throughout: the reading itself is what runs under the sanitizers.
void readPage(const ns::DictionaryPtr& reply)
{
    auto feed = OGQCommunityCollectionData::initUsingCollectionID(7);
    feed->storeAssets(reply);
    for (std::int64_t i = 0; i < feed->assetCount(); ++i) {
        auto record = std::dynamic_pointer_cast<OGQCommunityProjectAsset>(feed->assetAtIndex(std::uint64_t(i)));
        if (!record)
            continue;
        (void)record->description();
        (void)record->thumbURL();
    }
    (void)feed->assetAtIndex(std::uint64_t(feed->assetCount()));
    if (auto projects = reply->objectForKey("projects").array())
        for (const auto& project : *projects)
            if (auto dict = project.dictionary())
                for (int width : {0, 1, 218, 100000})
                    (void)OGQCommunityAsset::imageURLFromDictionary(dict->objectForKey("covers").dictionary(), width);
    // Owners answer on the main queue once their requests end; then the records describe them.
    VoruzaPublishAPIClient::sharedClient()->operationQueue()->waitUntilAllOperationsAreFinished();
    ns::RunLoop::main().runUntilIdle(ns::RunLoopMode::Default);
    for (const auto& asset : feed->assets())
        if (auto record = std::dynamic_pointer_cast<OGQCommunityProjectAsset>(asset))
            for (const auto& owner : record->owners())
                (void)owner->description();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    ns::RunLoop::main();
    ns::testing::ConfigurationFile::use(network().writeSettings());
    // The installed client is reached through sharedClient(); the returned one is not needed here.
    (void)VoruzaPublishAPIClient::installShared();
    // The illegal-index line would flood the fuzzer's output.
    static ns::LogCapture quiet([](ns::LogLevel, std::string_view) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string_view user = kDefaultUser;
    if (const auto cut = text.find(kUserSeparator); cut != std::string_view::npos) {
        user = text.substr(cut + kUserSeparator.size());
        text = text.substr(0, cut);
    }
    network().clearScripts();
    network().script("GET", "/v2/users/.*", {200, std::string(user)});
    // The first byte picks the screen scale, so both cover thresholds are reached.
    ui::Screen::mainScreen()->setScale(size > 0 && (data[0] & 1) ? 2 : 1);
    auto value = ns::JSONSerialization::JSONObjectWithData(text);
    if (value)
        if (auto reply = value->dictionary())
            readPage(reply);
    return 0;
}
