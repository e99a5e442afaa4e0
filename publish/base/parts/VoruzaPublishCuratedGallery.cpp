#include "publish/base/parts/VoruzaPublishCuratedGallery.h"

#include "model/publish/VoruzaPublishKeyPathReaders.h"
#include "platform/foundation/text/LocaleText.h"
#include "publish/base/content/VoruzaPublishCalls.h"
#include "publish/base/content/VoruzaPublishContent.h"

#include <algorithm>

using namespace voruza_publish_calls;

namespace {

constexpr const char kMailKey[] = "IDS_FOLIVOSDK_COLLECTIONS_SHARE_EMAIL_BODY";
constexpr const char kTwitterKey[] = "IDS_FOLIVOSDK_COLLECTIONS_SHARE_TWITTER_BODY";

void appendKind(std::vector<std::shared_ptr<VoruzaPublishCuratedGallery>>& out, const ns::Value& reply,
                const char* listKey, const char* type, VoruzaPublishCuratorType curatorType)
{
    const ns::ArrayPtr list = VoruzaPublishArrayKeyPathNilIfNull(reply, listKey);
    if (!list)
        return;
    for (const ns::Value& element : *list) {
        ns::DictionaryPtr record = element.dictionary();
        if (!record)
            continue;
        auto marked = std::make_shared<ns::Dictionary>(*record);
        marked->setObject(ns::Value(type), "type");
        auto gallery = VoruzaPublishCuratedGallery::objectFromJson(ns::Value(marked));
        gallery->curatorType = curatorType;
        out.push_back(std::move(gallery));
    }
}

// The partner list as the call's one result.
VoruzaPublishResult partnerList(const ns::Value& reply)
{
    std::vector<VoruzaPublishModelPtr> models;
    for (auto& gallery : VoruzaPublishCuratedGallery::wrapperObjectsFromJson(reply))
        models.push_back(std::move(gallery));
    return VoruzaPublishResult(std::move(models));
}

} // namespace

std::shared_ptr<VoruzaPublishCuratedGallery> VoruzaPublishCuratedGallery::objectFromJson(const ns::Value& json)
{
    auto gallery = std::make_shared<VoruzaPublishCuratedGallery>();
    gallery->type = VoruzaPublishStringKeyPathNilIfNull(json, "type");
    gallery->galleryId = VoruzaPublishNumberKeyPathNilIfNull(json, gallery->type == "Network" ? "network_id" : "id")
                             .value_or(ns::Value());
    gallery->siteId = VoruzaPublishNumberKeyPathNilIfNull(json, "id").value_or(ns::Value());
    gallery->title = VoruzaPublishStringKeyPathNilIfNull(json, "name");
    if (auto icon = VoruzaPublishStringKeyPathNilIfNull(json, "icon"))
        gallery->iconUrl = ns::URL::URLWithString(*icon);
    gallery->key = VoruzaPublishStringKeyPathNilIfNull(json, "key");
    gallery->url = VoruzaPublishStringKeyPathNilIfNull(json, "url");
    gallery->following = VoruzaPublishBoolKeyPathNoIfNull(json, "is_following");
    return gallery;
}

std::vector<std::shared_ptr<VoruzaPublishCuratedGallery>>
VoruzaPublishCuratedGallery::wrapperObjectsFromJson(const ns::Value& reply)
{
    std::vector<std::shared_ptr<VoruzaPublishCuratedGallery>> galleries;
    appendKind(galleries, reply, "galleries", "Curator", VoruzaPublishCuratorType::Curator);
    appendKind(galleries, reply, "networks", "Network", VoruzaPublishCuratorType::Network);
    return galleries;
}

std::shared_ptr<const ns::Coding> VoruzaPublishCuratedGallery::copyObject() const
{
    auto copy = std::make_shared<VoruzaPublishCuratedGallery>();
    copy->galleryId = galleryId;
    copy->title = title;
    copy->iconUrl = iconUrl;
    copy->key = key;
    copy->url = url;
    copy->type = type;
    return copy;
}

std::string VoruzaPublishCuratedGallery::description() const
{
    return "<VoruzaPublishCuratedGallery galleryId='" + std::to_string(VoruzaPublishIntegerValue(galleryId)) +
           "', title='" + title.value_or("(null)") + "', key='" + key.value_or("(null)") + "'>";
}

std::any VoruzaPublishCuratedGallery::activityViewControllerPlaceholderItem(ui::ActivityViewController*) const
{
    return ns::URL::URLWithString(url.value_or("")).value_or(ns::URL());
}

std::any VoruzaPublishCuratedGallery::activityViewControllerItemForActivityType(ui::ActivityViewController*,
                                                                                const std::string& activityType) const
{
    const std::string address = url.value_or("");
    // The gallery keeps its address as text: the share text ends in a blank, and the text follows as it is.
    if (activityType == ui::kActivityTypeMail)
        return VoruzaPublishShareText(kMailKey, title, std::nullopt) + address;
    if (activityType == ui::kActivityTypePostToTwitter)
        return VoruzaPublishShareText(kTwitterKey, title, std::nullopt) + address;
    return address;
}

std::string VoruzaPublishCuratedGallery::activityViewControllerSubjectForActivityType(ui::ActivityViewController*,
                                                                                      const std::string&) const
{
    return title.value_or(std::string());
}

void VoruzaPublishCuratedGallery::galleriesWithCompletion(VoruzaPublishCompletion completion)
{
    VoruzaPublishAPIClient::request(
        makeCall("GET", std::string(VoruzaPublishAPIPartners), VoruzaPublishReplyShape::Any, std::nullopt, partnerList),
        std::move(completion));
}

void VoruzaPublishCuratedGallery::curatedCollectionsWithCompletion(VoruzaPublishCompletion completion)
{
    if (!completion)
        return galleriesWithCompletion(nullptr);
    galleriesWithCompletion([completion](const std::shared_ptr<VoruzaPublishNetworkResponse>& response) {
        if (!response->successful) {
            completion(
                VoruzaPublishNetworkResponse::responseWithSuccess(false, {}, response->operation, {}, response->error));
            return;
        }
        std::vector<VoruzaPublishModelPtr> sorted;
        if (const auto* models = response->result.models())
            sorted = *models;
        std::stable_sort(sorted.begin(), sorted.end(),
                         [](const VoruzaPublishModelPtr& a, const VoruzaPublishModelPtr& b) {
                             const auto* first = dynamic_cast<const VoruzaPublishCuratedGallery*>(a.get());
                             const auto* second = dynamic_cast<const VoruzaPublishCuratedGallery*>(b.get());
                             return ns::caseInsensitiveCompare(first ? first->title.value_or("") : "",
                                                               second ? second->title.value_or("") : "") < 0;
                         });
        completion(VoruzaPublishNetworkResponse::responseWithSuccess(
            true, VoruzaPublishResult(std::move(sorted)), response->operation, response->responseObject, nullptr));
    });
}

void VoruzaPublishCuratedGallery::followGalleryWithWithId(const ns::Value& galleryId,
                                                          VoruzaPublishCompletion completion)
{
    VoruzaPublishAPIClient::request(flagCall("POST", pathFor(VoruzaPublishAPIPartnersFollow, {galleryId})),
                                    std::move(completion));
}

void VoruzaPublishCuratedGallery::unfollowGalleryWithId(const ns::Value& galleryId, VoruzaPublishCompletion completion)
{
    VoruzaPublishAPIClient::request(flagCall("DELETE", pathFor(VoruzaPublishAPIPartnersFollow, {galleryId})),
                                    std::move(completion));
}
