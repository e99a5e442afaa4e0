// Feeds reply bodies to what the facade reads from them before an editor opens: the image modules' key paths and
// the addresses it would download, the fields filled into a host's project record, and a work in progress's
// revision matched by identifier with the fields filled from it; the social network's reply to a post and the
// tweet's cut of any text; the project chain's module identifiers, of an old module record and of an added
// module's reply; pasted embed code matched against the video services, and a video description's thumbnail.
#include "platform/foundation/archives/JSON.h"
#include "platform/foundation/Log.h"
#include "model/publish/VoruzaPublishKeyPathReaders.h"
#include "publish/VoruzaPublishReplies.h"
#include "publish/VoruzaPublishSpecs.h"
#include "publish/base/content/VoruzaPublishContent.h"
#include "publish/project/VoruzaPublishEmbedServices.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static ns::LogCapture quiet([](ns::LogLevel, std::string_view) {});
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const ns::Value reply = ns::JSONSerialization::JSONObjectWithData(text).value_or(ns::Value());
    // The social network's reply to a post, and a tweet made of any text.
    (void)VoruzaPublishFacebookReplyErrorMessage(text); // read and dropped, as the post does
    (void)VoruzaPublishShortenedShareText(std::string(text));

    // Any text as pasted embed code: a match names a video whose id stays one segment of the asked path.
    static const VoruzaPublishEmbedServices services{"youtube.com", "https://img.example", "vimeo.com",
                                                     "https://api.example"};
    if (auto match = VoruzaPublishMatchEmbedHtml(text, services)) {
        const bool thumbnail = match->service == VoruzaPublishEmbedService::Thumbnail;
        const std::string_view base = thumbnail ? "https://img.example/vi/" : "https://api.example/api/v2/video/";
        const std::string_view tail = thumbnail ? "/0.jpg" : ".json";
        const std::string address = VoruzaPublishEmbedRequestAddress(*match, services);
        if (match->videoID.empty() || !address.starts_with(base) || !address.ends_with(tail) ||
            address.size() <= base.size() + tail.size())
            __builtin_trap();
        const std::string_view segment =
            std::string_view(address).substr(base.size(), address.size() - base.size() - tail.size());
        if (segment.find_first_of("/?#") != std::string_view::npos)
            __builtin_trap();
    }
    // Any reply as a video description: only a web address is ever fetched.
    if (auto thumbnail = VoruzaPublishEmbedThumbnailAddress(text))
        if (!thumbnail->starts_with("http://") && !thumbnail->starts_with("https://"))
            __builtin_trap();

    if (auto project = VoruzaPublishProject::objectFromProjectWrappedJson(reply)) {
        for (VoruzaPublishImageSize kind : {VoruzaPublishImageSize::Full, VoruzaPublishImageSize::Pad})
            for (const std::string& address : VoruzaPublishModuleImageAddresses(project->modules, kind))
                (void)VoruzaPublishIsDownloadableAddress(address); // the answer only steers a download
        auto specs = VoruzaPublishProjectSpecs::create();
        VoruzaPublishFillProjectSpecs(*specs, *project);
    }
    // Whatever the reply holds, an identifier is a number, a text or none.
    for (const ns::Value& id : {VoruzaPublishAddedModuleIdentifier(reply), VoruzaPublishModuleIdentifier(reply)})
        if (!id.isNull() && !id.isNumber() && !id.isString())
            __builtin_trap();
    if (auto modules = reply.dictionary() ? VoruzaPublishArrayKeyPathNilIfNull(reply, "project.modules") : nullptr)
        for (std::size_t i = 0; i < modules->count(); ++i)
            (void)VoruzaPublishModuleIdentifier(modules->objectAtIndex(i));
    if (auto dictionary = reply.dictionary()) {
        (void)VoruzaPublishStringAtKeyPath(reply, "project.modules.sizes.max_1240"); // any shape reads safely
        if (auto wip = VoruzaPublishWorkInProgress::objectFromJson(dictionary->objectForKey("wip"))) {
            for (const ns::Value& id : {ns::Value(71), ns::Value(71.0), ns::Value("71"), ns::Value(true), ns::Value()})
                if (auto revision = VoruzaPublishMatchingRevision(*wip, id)) {
                    auto specs = VoruzaPublishWIPSpecs::create();
                    VoruzaPublishFillWIPSpecs(*specs, *wip, *revision);
                }
            if (!wip->revisions.empty() && wip->revisions.back())
                (void)VoruzaPublishMatchingRevision(*wip, wip->revisions.back()->revisionId);
        }
    }
    return 0;
}
