#pragma once

#include "model/publish/VoruzaPublishBaseModel.h"
#include "model/publish/VoruzaPublishNetworkResponse.h"
#include "platform/foundation/objects/Value.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The key of the application group's defaults under which each identity's on-device push flags are kept.
inline constexpr const char VoruzaPublishPushNotificationGranularSettingsKey[] =
    "VoruzaPublishPushNotificationGranularSettingsKey";

// The signed-in person's push categories (which notification types may reach the device; the network keeps
// five, the device the other three) and safe browsing, with the calls that read them from the network, delete
// the push settings there and change the browsing settings. The network calls need a signed-in person (401 at
// once, on the caller's thread, and nothing sent otherwise) and answer once, on the main queue. The on-device
// flags live in the application group's defaults, one entry per identity id, shared with every program of the
// group; they are read and written on the main thread.
class VoruzaPublishSettings : public VoruzaPublishBaseModel {
public:
    // The five server categories, each false unless the object says true, and safe browsing; none for a value
    // that is no object.
    static std::shared_ptr<VoruzaPublishSettings> objectFromJson(const ns::Value& json);
    static void registerArchiveClass();

    std::string archiveClassName() const override { return "VoruzaPublishSettings"; }
    void encodeWithCoder(ns::KeyedArchiver& coder) const override;
    // The same dictionary, not a copy of it.
    std::shared_ptr<const ns::Coding> copyObject() const override;

    // The push category of action types 0 to 7 (their action keys); none for any other.
    [[nodiscard]] static std::optional<std::string>
    pushNotificationCategoryForNotificationActionType(std::int64_t type);
    // The network's key of a category it keeps; none for the device's three and any other text.
    [[nodiscard]] static std::optional<std::string> jsonKeyForPushNotificationCategory(const std::string& category);
    [[nodiscard]] static bool isPushNotificationSettingsTrackedViaLocalStorageForType(std::int64_t type);
    // 3, 6, 4, 5, 2, 0, 1, 7.
    [[nodiscard]] static std::vector<std::int64_t> notificationTypesThatTriggerPushNotifications();
    // No category: NO; a category without an entry: YES; else the entry.
    [[nodiscard]] bool isPushNotificationSettingEnabledForType(std::int64_t type) const;

    // The signed-in person's on-device flags (no dictionary when there are none, or nobody is signed in).
    [[nodiscard]] static std::shared_ptr<VoruzaPublishSettings> localNotificationSettings();
    // The signed-in person's on-device flag of the category; NO when absent or signed out.
    [[nodiscard]] static bool isPushNotificationEnabledForCategory(const std::string& category);
    // Merges action type (a key with an integer reading) to flag into the signed-in person's on-device entry,
    // leaving every other identity's as the group's file holds it now; types without a category are skipped.
    // Signed out nothing is written. False when the group's file could not be written.
    [[nodiscard]] static bool updatePushNotificationSettingsWithParams(const ns::DictionaryPtr& params);

    // GET "/v2/settings/push", the device's flags laid over the network's (no push dictionary when the network
    // gave no settings).
    static void pushNotificationSettingsWithCompletion(VoruzaPublishCompletion completion);
    static void browsingSettingsWithCompletion(VoruzaPublishCompletion completion);
    // GET of the path; successful with the settings under "settings", or none, whenever the reply came.
    static void fetchSettingsEndpoint(const std::string& path, VoruzaPublishCompletion completion);
    // DELETE "/v2/settings/push" and POST "/v2/settings/browsing": successful whatever the reply holds; the
    // device's flags stay.
    static void removePushNotificationSettingsWithCompletion(VoruzaPublishCompletion completion);
    static void updateBrowsingSettingsWithParams(const ns::DictionaryPtr& params, VoruzaPublishCompletion completion);

    [[nodiscard]] bool isSafeBrowsingEnabled() const { return safeBrowsingEnabled_; }
    void setSafeBrowsingEnabled(bool enabled) { safeBrowsingEnabled_ = enabled; }
    // Category to boolean number.
    ns::DictionaryPtr pushNotificationSettings;

private:
    bool safeBrowsingEnabled_ = false;
};
