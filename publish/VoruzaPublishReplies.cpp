#include "publish/VoruzaPublishReplies.h"

#include "platform/foundation/URL.h"
#include "publish/VoruzaPublishSpecs.h"
#include "publish/base/VoruzaPublishContent.h"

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
