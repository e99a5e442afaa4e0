#include "publish/people/VoruzaPublishSettings.h"

#include "model/auth/base/VoruzaUXAuthManager.h"
#include "model/publish/VoruzaPublishKeyPathReaders.h"
#include "platform/foundation/files/GroupUserDefaults.h"
#include "platform/foundation/archives/KeyedArchive.h"
#include "platform/foundation/files/UserDefaults.h"
#include "publish/base/content/VoruzaPublishAPIClient.h"
#include "publish/base/parts/VoruzaPublishAppGroup.h"
#include "publish/base/content/VoruzaPublishCalls.h"
#include "publish/people/VoruzaPublishPeopleCalls.h"

#include <mutex>

using namespace voruza_publish_calls;

namespace {

struct PushCategory {
    std::int64_t type;
    const char* category;
    // None: the device keeps it.
    const char* jsonKey;
};

// In the order the types that can push are listed.
constexpr PushCategory kPushCategories[] = {
    {3, "appreciate", nullptr},
    {6, "projectaddedtocollection", nullptr},
    {4, "projectcomment", "project_comment"},
    {5, "wipcomment", "wip_comment"},
    {2, "followuser", "following"},
    {0, "projectpublish", "project_publish"},
    {1, "wippublish", "wip_publish"},
    {7, "inboxthreadmessage", nullptr},
};

const PushCategory* pushCategoryFor(std::int64_t type)
{
    for (const auto& entry : kPushCategories)
        if (entry.type == type)
            return &entry;
    return nullptr;
}

// The identity whose flags are read and written: the signed-in person's account id.
std::optional<std::string> signedInIdentity()
{
    auto auth = VoruzaUXAuthManager::sharedManager();
    if (!auth->isAuthenticated())
        return std::nullopt;
    auto id = auth->voruzaID();
    return id && !id->empty() ? id : std::nullopt;
}

std::shared_ptr<ns::UserDefaults> groupDefaults()
{
    return ns::GroupUserDefaults::userDefaultsWithSuiteName(VoruzaPublishFolivoAppGroupID());
}

// The signed-in person's on-device flags as the group's file holds them now.
ns::DictionaryPtr localFlags()
{
    const auto identity = signedInIdentity();
    auto defaults = identity ? groupDefaults() : nullptr;
    auto store = defaults ? defaults->dictionaryForKey(VoruzaPublishPushNotificationGranularSettingsKey) : nullptr;
    return store ? store->objectForKey(*identity).dictionary() : nullptr;
}

} // namespace

std::shared_ptr<VoruzaPublishSettings> VoruzaPublishSettings::objectFromJson(const ns::Value& json)
{
    if (!json.dictionary())
        return nullptr;
    auto push = ns::Dictionary::create();
    for (const auto& entry : kPushCategories)
        if (entry.jsonKey)
            // A key the object lacks is off, so the five server categories are always there.
            push->setObject(ns::Value(VoruzaPublishBoolKeyPathNoIfNull(json, entry.jsonKey)), entry.category);
    auto settings = std::make_shared<VoruzaPublishSettings>();
    settings->pushNotificationSettings = push;
    settings->setSafeBrowsingEnabled(VoruzaPublishBoolKeyPathNoIfNull(json, "safe"));
    return settings;
}

void VoruzaPublishSettings::encodeWithCoder(ns::KeyedArchiver& coder) const
{
    VoruzaPublishBaseModel::encodeWithCoder(coder);
    coder.encodeObject(containerValue(pushNotificationSettings), "pushNotificationSettings");
    coder.encodeBool(isSafeBrowsingEnabled(), "isSafeBrowsingEnabled");
}

void VoruzaPublishSettings::registerArchiveClass()
{
    static std::once_flag once;
    std::call_once(once, [] {
        ns::KeyedUnarchiver::registerClass("VoruzaPublishSettings", [](ns::KeyedUnarchiver& coder) -> ns::CodingPtr {
            auto settings = std::make_shared<VoruzaPublishSettings>();
            settings->pushNotificationSettings = coder.decodeValue("pushNotificationSettings").dictionary();
            settings->setSafeBrowsingEnabled(coder.decodeBool("isSafeBrowsingEnabled"));
            return settings;
        });
    });
}

std::shared_ptr<const ns::Coding> VoruzaPublishSettings::copyObject() const
{
    auto other = std::make_shared<VoruzaPublishSettings>();
    other->pushNotificationSettings = pushNotificationSettings;
    other->setSafeBrowsingEnabled(isSafeBrowsingEnabled());
    return other;
}

std::optional<std::string> VoruzaPublishSettings::pushNotificationCategoryForNotificationActionType(std::int64_t type)
{
    const PushCategory* entry = pushCategoryFor(type);
    return entry ? std::optional<std::string>(entry->category) : std::nullopt;
}

std::optional<std::string> VoruzaPublishSettings::jsonKeyForPushNotificationCategory(const std::string& category)
{
    for (const auto& entry : kPushCategories)
        if (category == entry.category && entry.jsonKey)
            return std::string(entry.jsonKey);
    return std::nullopt;
}

bool VoruzaPublishSettings::isPushNotificationSettingsTrackedViaLocalStorageForType(std::int64_t type)
{
    const PushCategory* entry = pushCategoryFor(type);
    return entry && !entry->jsonKey;
}

std::vector<std::int64_t> VoruzaPublishSettings::notificationTypesThatTriggerPushNotifications()
{
    std::vector<std::int64_t> types;
    for (const auto& entry : kPushCategories)
        types.push_back(entry.type);
    return types;
}

bool VoruzaPublishSettings::isPushNotificationSettingEnabledForType(std::int64_t type) const
{
    const auto category = pushNotificationCategoryForNotificationActionType(type);
    if (!category)
        return false;
    if (!pushNotificationSettings || !pushNotificationSettings->containsKey(*category))
        return true;
    return VoruzaPublishBoolValue(pushNotificationSettings->objectForKey(*category));
}

std::shared_ptr<VoruzaPublishSettings> VoruzaPublishSettings::localNotificationSettings()
{
    auto settings = std::make_shared<VoruzaPublishSettings>();
    settings->pushNotificationSettings = localFlags();
    return settings;
}

bool VoruzaPublishSettings::isPushNotificationEnabledForCategory(const std::string& category)
{
    auto flags = localFlags();
    return flags && VoruzaPublishBoolValue(flags->objectForKey(category));
}

bool VoruzaPublishSettings::updatePushNotificationSettingsWithParams(const ns::DictionaryPtr& params)
{
    const auto identity = signedInIdentity();
    if (!identity)
        return true; // nobody to keep flags for: nothing to write
    auto defaults = groupDefaults();
    if (!defaults)
        return false;
    // Only this person's entry changes; every other identity's stays as the group's file holds it now.
    return ns::GroupUserDefaults::updateObject(
        *defaults, VoruzaPublishPushNotificationGranularSettingsKey, [&](const ns::Value& current) {
            auto store = current.dictionary() ? std::make_shared<ns::Dictionary>(*current.dictionary())
                                              : ns::Dictionary::create();
            auto mine = store->objectForKey(*identity).dictionary();
            auto entry = mine ? std::make_shared<ns::Dictionary>(*mine) : ns::Dictionary::create();
            if (params)
                for (const auto& [key, flag] : *params)
                    if (auto category = pushNotificationCategoryForNotificationActionType(
                            VoruzaPublishIntegerValue(ns::Value(key))))
                        // Kept as a boolean, so nothing a property list cannot hold reaches the shared file.
                        entry->setObject(ns::Value(VoruzaPublishBoolValue(flag)), *category);
            store->setObject(ns::Value(entry), *identity);
            return ns::Value(store);
        });
}

void VoruzaPublishSettings::fetchSettingsEndpoint(const std::string& path, VoruzaPublishCompletion completion)
{
    voruza_people_calls::sendUncheckedCall("GET", path, nullptr, VoruzaPublishMappingOf<VoruzaPublishSettings>(),
                                           std::string("settings"), voruza_people_calls::MappedAs::Object,
                                           VoruzaPublishSignIn::Required, std::move(completion));
}

void VoruzaPublishSettings::pushNotificationSettingsWithCompletion(VoruzaPublishCompletion completion)
{
    if (!completion || !VoruzaUXAuthManager::sharedManager()->isAuthenticated()) {
        fetchSettingsEndpoint(VoruzaPublishAPISettingsPush, std::move(completion));
        return;
    }
    fetchSettingsEndpoint(
        VoruzaPublishAPISettingsPush, [completion](const std::shared_ptr<VoruzaPublishNetworkResponse>& fetched) {
            auto server = fetched->result.modelAs<VoruzaPublishSettings>();
            auto settings = server ? server : std::make_shared<VoruzaPublishSettings>();
            if (server) {
                // The device's flags win over the network's of the same category.
                auto merged = server->pushNotificationSettings
                                  ? std::make_shared<ns::Dictionary>(*server->pushNotificationSettings)
                                  : ns::Dictionary::create();
                if (auto local = localNotificationSettings()->pushNotificationSettings)
                    merged->addEntriesFromDictionary(*local);
                settings->pushNotificationSettings = merged;
            }
            completion(VoruzaPublishNetworkResponse::responseWithSuccess(
                fetched->successful, VoruzaPublishResult(VoruzaPublishModelPtr(settings)), fetched->operation,
                fetched->responseObject, fetched->error));
        });
}

void VoruzaPublishSettings::browsingSettingsWithCompletion(VoruzaPublishCompletion completion)
{
    fetchSettingsEndpoint(VoruzaPublishAPISettingsBrowsing, std::move(completion));
}

void VoruzaPublishSettings::removePushNotificationSettingsWithCompletion(VoruzaPublishCompletion completion)
{
    VoruzaPublishAPIClient::request(makeCall("DELETE", VoruzaPublishAPISettingsPush, VoruzaPublishReplyShape::Any,
                                             std::nullopt, {}, VoruzaPublishSignIn::Required),
                                    std::move(completion));
}

void VoruzaPublishSettings::updateBrowsingSettingsWithParams(const ns::DictionaryPtr& params,
                                                             VoruzaPublishCompletion completion)
{
    VoruzaPublishAPIClient::request(makeCall("POST", VoruzaPublishAPISettingsBrowsing, VoruzaPublishReplyShape::Any,
                                             std::nullopt, {}, VoruzaPublishSignIn::Required, copyOf(params)),
                                    std::move(completion));
}
