#include "model/assets/psd/imageservice/VoruzaImageRenderOperation.h"

#include "model/storage/VoruzaStorageResourceItem.h"
#include "model/storage/base/VoruzaStorageErrorUtils.h"
#include "platform/foundation/text/RegularExpression.h"
#include "platform/net/URLError.h"

#include <set>

namespace {

std::vector<std::string> captures(const ns::RegularExpression& pattern, const std::string& text)
{
    std::vector<std::string> out;
    for (const auto& match : pattern.matchesInString(text))
        if (auto range = match.rangeAtIndex(1))
            out.push_back(text.substr(range->location, range->length));
    return out;
}

ns::ErrorPtr noLocalPath()
{
    return ns::Error::create(ns::kURLErrorDomain, 0,
                             ns::Dictionary::create({{ns::kLocalizedDescriptionKey,
                                                      "No local file path provided to output result images to"}}));
}

std::string joined(const std::vector<std::string>& items)
{
    std::string out;
    for (const auto& item : items)
        out += (out.empty() ? "" : ", ") + item;
    return out;
}

} // namespace

std::shared_ptr<VoruzaImageRenderOperation> VoruzaImageRenderOperation::imageOperationWithImageServiceResponseFile(
    const std::string& path, const VoruzaImageOperation& request, const std::string& withPath,
    const ResponsePtr& withResponse, ns::ErrorPtr* withError)
{
    return readAnswerFile<VoruzaImageRenderOperation>(path, request, withPath, withResponse, withError);
}

bool VoruzaImageRenderOperation::extractDictionaryFromHeaderData(const std::string& text,
                                                                 const ResponsePtr& withResponse,
                                                                 const std::string& withOpName, ns::ErrorPtr* withError)
{
    static const auto cidPattern =
        ns::RegularExpression::create("cid\\:([^\"]*)", ns::RegularExpression::CaseInsensitive);
    static const auto layerPattern =
        ns::RegularExpression::create("layerID[\"]\\:([^,]*)", ns::RegularExpression::CaseInsensitive);
    std::vector<std::string> cids = captures(*cidPattern, text);
    std::vector<std::string> layers = captures(*layerPattern, text);
    if (layers.empty())
        return true;
    if (cids.size() != layers.size()) {
        if (withError)
            *withError = answerError(withResponse, withOpName, "layer id count does not match cid count in header");
        return false;
    }
    layerDict.clear();
    for (std::size_t i = 0; i < cids.size(); ++i)
        layerDict[cids[i]] = layers[i];
    return true;
}

std::optional<std::map<std::string, std::string>>
VoruzaImageRenderOperation::assignALocalFilePathToEachContentID(const VoruzaImageOperation& request,
                                                                ns::ErrorPtr* withError)
{
    std::map<std::string, std::string> table;
    std::vector<std::string> withoutLayer;
    std::set<std::string> pairedLayers;
    bool listed = false;
    auto parameters = request.outputDispositions.find("image");
    for (const auto& [name, output] : outputs) {
        if (parameters == request.outputDispositions.end() || !parameters->second)
            continue;
        const auto& paths = parameters->second->paths;
        if (auto* items = std::get_if<Resources>(&output)) {
            listed = true;
            for (const auto& item : *items) {
                if (!item || !item->href() || item->href()->rfind("cid:", 0) != 0)
                    continue;
                if (!paths) {
                    if (withError)
                        *withError = noLocalPath();
                    return std::nullopt;
                }
                std::string cid = item->href()->substr(4);
                auto layer = layerDict.find(cid);
                const std::string* path =
                    layer == layerDict.end() ? nullptr : paths->objectForKey(layer->second).string();
                if (!path) {
                    withoutLayer.push_back(cid);
                    continue;
                }
                table[cid] = *path;
                pairedLayers.insert(layer->second);
            }
        } else {
            const auto& item = std::get<ResourcePtr>(output);
            if (!item || !item->href() || item->href()->rfind("cid:", 0) != 0)
                continue;
            const std::string* path = paths ? paths->objectForKey("path").string() : nullptr;
            if (!paths || paths->empty() || !path) {
                if (withError)
                    *withError = noLocalPath();
                return std::nullopt;
            }
            table[item->href()->substr(4)] = *path;
        }
    }
    // The pairing is by position in the document's text, so a reordered or spaced document loses images; say which
    // rather than answer with fewer files than asked for.
    std::vector<std::string> withoutImage;
    if (listed && parameters != request.outputDispositions.end() && parameters->second->paths)
        for (const auto& [layer, path] : *parameters->second->paths)
            if (!pairedLayers.count(layer))
                withoutImage.push_back(layer);
    if (!withoutLayer.empty() || !withoutImage.empty()) {
        std::string details;
        if (!withoutLayer.empty())
            details = "no layer for the returned images " + joined(withoutLayer);
        if (!withoutImage.empty())
            details += (details.empty() ? "" : "; ") + std::string("no image for the layers ") + joined(withoutImage);
        if (withError)
            *withError = VoruzaStorageErrorUtils::ErrorWithCode(VoruzaAssetErrorUnexpectedResponse,
                                                                VoruzaAssetErrorDomain, details);
        return std::nullopt;
    }
    return table;
}
