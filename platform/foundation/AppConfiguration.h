#pragma once

#include <string>

namespace ns {

namespace testing {
struct ConfigurationFile;
} // namespace testing

// The build's settings file: service addresses and identifiers that are configured, never written into
// code. It is "Configuration.plist" in the main bundle; the environment variable PELLOC_CONFIGURATION or
// test support (ns::testing::ConfigurationFile) names another file. Every kit reads its settings through here.
class AppConfiguration {
public:
    // The text under `key`, empty when the file or the key is missing.
    static std::string stringForKey(const std::string& key);
    // A switch: on for a true boolean, or the text "YES", "true" or "1"; off when missing.
    static bool boolForKey(const std::string& key);

    // Layer extraction of PSD files in the cloud-file browser.
    static constexpr const char* kPSDLayerExtraction = "PSDLayerExtraction";
    static constexpr const char* kLanguagePackServiceURL = "LanguagePackServiceURL";
    static constexpr const char* kTintaraAPIKey = "TintaraAPIKey";
    // The colour-theme service's version 2 interface (a base URL ending in "/api/v2/").
    static constexpr const char* kColorThemeServiceURL = "ColorThemeServiceURL";
    // The first-generation theme service's base URLs, each ending in "/api/v2/".
    static constexpr const char* kTintaraProductionURL = "TintaraProductionURL";
    static constexpr const char* kTintaraStagingURL = "TintaraStagingURL";
    static constexpr const char* kAppStoreID = "AppStoreID";
    static constexpr const char* kIMSClientID = "IMSClientID";
    static constexpr const char* kDeployCrashReportID = "DeployCrashReportID";
    static constexpr const char* kNonDeployCrashReportID = "NonDeployCrashReportID";
    // The profile service's hosts, and the base URLs of the built-in clouds of each environment.
    static constexpr const char* kProfileServiceProductionURL = "ProfileServiceProductionURL";
    static constexpr const char* kProfileServiceStagingURL = "ProfileServiceStagingURL";
    static constexpr const char* kFallbackStorageProductionURL = "FallbackStorageProductionURL";
    static constexpr const char* kFallbackImageServiceProductionURL = "FallbackImageServiceProductionURL";
    static constexpr const char* kFallbackStorageStagingURL = "FallbackStorageStagingURL";
    static constexpr const char* kFallbackImageServiceStagingURL = "FallbackImageServiceStagingURL";
    static constexpr const char* kFallbackImageServiceExperimentalURL = "FallbackImageServiceExperimentalURL";
    static constexpr const char* kFallbackPhotoServiceQAURL = "FallbackPhotoServiceQAURL";
    // The storage service's hosts of the production, stage and labs environments (base URLs ending in "/").
    static constexpr const char* kStorageServiceProductionURL = "StorageServiceProductionURL";
    static constexpr const char* kStorageServiceStageURL = "StorageServiceStageURL";
    static constexpr const char* kStorageServiceLabsURL = "StorageServiceLabsURL";
    // The send-to-desktop notification service's hosts; the service's path is fixed.
    static constexpr const char* kNotificationServiceProductionHost = "NotificationServiceProductionHost";
    static constexpr const char* kNotificationServiceStagingHost = "NotificationServiceStagingHost";
    // The identity service: the hosts of its four environments (the client appends "/ims"), the client
    // secret, the sign-in redirect address (empty means "signin://complete") and whether sign-in attempts
    // carry a PKCE verifier ("YES"); the keychain's shared service prefix and the device-identifier key.
    static constexpr const char* kIMSHostQA1 = "IMSHostQA1";
    static constexpr const char* kIMSHostQA2 = "IMSHostQA2";
    static constexpr const char* kIMSHostStage = "IMSHostStage";
    static constexpr const char* kIMSHostProduction = "IMSHostProduction";
    static constexpr const char* kIMSClientSecret = "IMSClientSecret";
    static constexpr const char* kIMSRedirectURL = "IMSRedirectURL";
    static constexpr const char* kIMSUsePKCE = "IMSUsePKCE";
    // The application's other identity clients: staging shares the production client identifier and
    // redirect address with a secret of its own; the expiring-token test client has all three of its own.
    static constexpr const char* kIMSStagingClientSecret = "IMSStagingClientSecret";
    static constexpr const char* kIMSTestClientID = "IMSTestClientID";
    static constexpr const char* kIMSTestClientSecret = "IMSTestClientSecret";
    static constexpr const char* kIMSTestRedirectURL = "IMSTestRedirectURL";
    // The settings panel's links to the application's pages on the two social networks and to its curated
    // gallery on the portfolio network.
    static constexpr const char* kSettingsTwitterURL = "SettingsTwitterURL";
    static constexpr const char* kSettingsFacebookURL = "SettingsFacebookURL";
    static constexpr const char* kSettingsFolivoURL = "SettingsFolivoURL";
    // The about menu's pages of our own: how usage information is used, the terms of use, the privacy policy and
    // the third-party notices (https).
    static constexpr const char* kSettingsUsageLearnMoreURL = "SettingsUsageLearnMoreURL";
    static constexpr const char* kSettingsTermsOfUseURL = "SettingsTermsOfUseURL";
    static constexpr const char* kSettingsPrivacyPolicyURL = "SettingsPrivacyPolicyURL";
    static constexpr const char* kSettingsThirdPartyNoticesURL = "SettingsThirdPartyNoticesURL";
    // The scheme and host of the store whose review pages the about menu opens (https on the desktop, so the
    // browser shows them), without a trailing slash.
    static constexpr const char* kAppStoreReviewBaseURL = "AppStoreReviewBaseURL";
    // The address feedback mail goes to.
    static constexpr const char* kFeedbackMailRecipient = "FeedbackMailRecipient";
    // The namespace URI that names the share package's format in its container document.
    static constexpr const char* kSharePackageNamespaceURI = "SharePackageNamespaceURI";
    // The short link to the store page in the share text, and the social network's application id that
    // works in progress are shared with.
    static constexpr const char* kShareStoreShortLink = "ShareStoreShortLink";
    static constexpr const char* kFolivoFacebookAppID = "FolivoFacebookAppID";
    // The two social networks' web services that a social request posts to (scheme and host, no trailing slash);
    // an account's token goes to its own network's host only.
    static constexpr const char* kTwitterServiceHost = "TwitterServiceHost";
    static constexpr const char* kFacebookGraphServiceHost = "FacebookGraphServiceHost";
    // The video services of embed code pasted into a project: the web domains matched in the code (no scheme), the
    // host thumbnails are asked of by id and the host video descriptions are read from (scheme and host).
    static constexpr const char* kEmbedThumbnailServiceWebDomain = "EmbedThumbnailServiceWebDomain";
    static constexpr const char* kEmbedThumbnailServiceImageHost = "EmbedThumbnailServiceImageHost";
    static constexpr const char* kEmbedDescriptionServiceWebDomain = "EmbedDescriptionServiceWebDomain";
    static constexpr const char* kEmbedDescriptionServiceHost = "EmbedDescriptionServiceHost";
    // The portfolio network's API gateway of the production and the staging identity environments.
    static constexpr const char* kFolivoGatewayProductionURL = "FolivoGatewayProductionURL";
    static constexpr const char* kFolivoGatewayStagingURL = "FolivoGatewayStagingURL";
    // The network's web site: the base address of the media embedded in projects.
    static constexpr const char* kFolivoWebSiteURL = "FolivoWebSiteURL";
    // The network's mailbox that receives reports of projects and works in progress.
    static constexpr const char* kFolivoReportEmailAddress = "FolivoReportEmailAddress";
    // The store page of the brush capture application.
    static constexpr const char* kBrushCaptureStoreLink = "BrushCaptureStoreLink";
    // The store page of the shape capture application (https).
    static constexpr const char* kShapeCaptureStoreLink = "ShapeCaptureStoreLink";
    // What comes before the application's store identifier in the address of its store page.
    static constexpr const char* kAppStoreLinkPrefix = "AppStoreLinkPrefix";
    static constexpr const char* kSharedKeychainPrefix = "SharedKeychainPrefix";
    static constexpr const char* kDeviceIdentifierKey = "DeviceIdentifierKey";

private:
    friend struct testing::ConfigurationFile;
    // Another file to read; an empty path returns to the default one.
    static void usePath(const std::string& path);
};

} // namespace ns
