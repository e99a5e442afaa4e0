#include "publish/VoruzaPublishReplies.h"

#include "model/publish/VoruzaPublishKeyPathReaders.h"
#include "platform/foundation/archives/JSON.h"
#include "platform/foundation/urls/URL.h"
#include "publish/VoruzaPublishSpecs.h"
#include "publish/base/content/VoruzaPublishContent.h"

#include <algorithm>
#include <cctype>

namespace {

std::optional<std::vector<std::string>> strings(const ns::ArrayPtr& array)
{
    if (!array)
        return std::nullopt;
    std::vector<std::string> texts;
    for (const ns::Value& value : *array)
        if (const std::string* text = value.string())
            texts.push_back(*text);
    return texts;
}

std::string lowercased(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

} // namespace

std::optional<std::string> VoruzaPublishStringAtKeyPath(const ns::Value& value, const std::string& keyPath)
{
    ns::Value current = value;
    std::size_t start = 0;
    while (true) {
        const std::size_t dot = keyPath.find('.', start);
        auto dictionary = current.dictionary();
        if (!dictionary)
            return std::nullopt;
        current = dictionary->objectForKey(keyPath.substr(start, dot == std::string::npos ? dot : dot - start));
        if (dot == std::string::npos)
            break;
        start = dot + 1;
    }
    if (const std::string* text = current.string())
        return *text;
    return std::nullopt;
}

std::vector<std::string> VoruzaPublishModuleImageAddresses(const ns::ArrayPtr& modules, VoruzaPublishImageSize size)
{
    std::vector<std::string> addresses;
    if (!modules)
        return addresses;
    for (const ns::Value& module : *modules) {
        if (VoruzaPublishStringAtKeyPath(module, "type") != "image")
            continue;
        auto address = VoruzaPublishStringAtKeyPath(module, "src");
        if (size == VoruzaPublishImageSize::Pad)
            if (auto larger = VoruzaPublishStringAtKeyPath(module, "sizes.max_1240"))
                address = larger;
        if (address)
            addresses.push_back(*address);
    }
    return addresses;
}

bool VoruzaPublishIsDownloadableAddress(const std::string& address)
{
    auto url = ns::URL::URLWithString(address);
    if (!url)
        return false;
    const std::string scheme = lowercased(url->scheme());
    return (scheme == "http" || scheme == "https") && !url->host().empty();
}

std::shared_ptr<VoruzaPublishWIPRevision> VoruzaPublishMatchingRevision(const VoruzaPublishWorkInProgress& wip,
                                                                        const ns::Value& revisionId)
{
    if (!revisionId.isNumber() || revisionId.isBool())
        return nullptr;
    std::shared_ptr<VoruzaPublishWIPRevision> match;
    for (const auto& revision : wip.revisions)
        if (revision && revision->revisionId.isNumber() && !revision->revisionId.isBool() &&
            revision->revisionId == revisionId)
            match = revision;
    return match;
}

void VoruzaPublishFillProjectSpecs(VoruzaPublishProjectSpecs& specs, const VoruzaPublishProject& project)
{
    if (!specs.title())
        specs.setTitle(project.title);
    if (!specs.projectDescription())
        specs.setProjectDescription(project.contentDescription);
    if (!specs.creativeFields())
        specs.setCreativeFields(strings(project.fields));
    if (!specs.tags())
        specs.setTags(strings(project.tags));
    if (!specs.license())
        specs.setLicense(project.license);
    if (specs.matureContent().isNull())
        specs.setMatureContent(ns::Value(std::int64_t(project.matureContent ? 1 : 0)));
}

void VoruzaPublishFillWIPSpecs(VoruzaPublishWIPSpecs& specs, const VoruzaPublishWorkInProgress& wip,
                               const VoruzaPublishWIPRevision& revision)
{
    if (!specs.title())
        specs.setTitle(wip.title);
    if (specs.matureContent().isNull())
        specs.setMatureContent(ns::Value(wip.matureContent));
    if (!specs.wipDescription())
        specs.setWipDescription(revision.revisionDescription);
    if (!specs.tags())
        specs.setTags(revision.tags);
}

std::optional<std::string> VoruzaPublishFacebookReplyErrorMessage(std::string_view body)
{
    // Read only as JSON, and only a reply of a sensible size; what it says is never shown or logged.
    if (body.empty() || body.size() > kVoruzaPublishFacebookReplyMaximumLength)
        return std::nullopt;
    const auto reply = ns::JSONSerialization::JSONObjectWithData(body);
    if (!reply)
        return std::nullopt;
    return VoruzaPublishStringAtKeyPath(*reply, "error.message");
}

std::string VoruzaPublishShortenedShareText(const std::string& text)
{
    constexpr std::size_t kLongestWhole = 50;
    constexpr std::size_t kKept = 49;
    // Byte length and UTF-16 units of each code point, walked once.
    std::size_t units = 0, cut = std::string::npos, i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t bytes = 1;
        if (lead >= 0xF0 && lead < 0xF8)
            bytes = 4;
        else if (lead >= 0xE0)
            bytes = lead < 0xF0 ? 3 : 1;
        else if (lead >= 0xC0)
            bytes = 2;
        bytes = std::min(bytes, text.size() - i);
        const std::size_t width = bytes == 4 ? 2 : 1;
        if (cut == std::string::npos && units + width > kKept)
            cut = i;
        units += width;
        i += bytes;
    }
    if (units <= kLongestWhole)
        return text;
    return text.substr(0, cut) + "\u2026";
}

ns::Value VoruzaPublishModuleIdentifier(const ns::Value& record)
{
    const ns::Value id = VoruzaPublishValueForKeyPath(record, "id");
    return id.isNumber() || id.isString() ? id : ns::Value();
}

ns::Value VoruzaPublishAddedModuleIdentifier(const ns::Value& reply)
{
    return VoruzaPublishModuleIdentifier(VoruzaPublishValueForKeyPath(reply, "module"));
}
