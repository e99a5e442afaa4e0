#include "model/network/base/VoruzaCommonLearnedSettings.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/UserDefaults.h"

const std::vector<std::string>& VoruzaCommonLearnedSettings::sdkUserSettingKeys()
{
    static const std::vector<std::string> keys = {"VisualLayout",
                                                  "lastSortType",
                                                  "lastUserSelectedItemGUID",
                                                  "canExtractAssetLayers",
                                                  "suppressAssetLayerExtractionInstructions",
                                                  "keyStorageContainerMoreToolbarButtonLastCalculatedPopoverSize",
                                                  "keyLastAssetBrowserDataSourceType",
                                                  "keyIsShowingDesignLibrary",
                                                  "keyStorageContainerHideAllNavigationBarButtons",
                                                  "keyStorageContainerHideOneUpInfoNavigationBarButton",
                                                  "keyEnableAllExtensionHacks",
                                                  "ShouldTeaseToolbar"};
    return keys;
}

void VoruzaCommonLearnedSettings::resetAllSDKUserSettings()
{
    auto defaults = ns::UserDefaults::standardUserDefaults();
    for (const auto& key : sdkUserSettingKeys())
        defaults->removeObjectForKey(key);
    if (!defaults->synchronize())
        ns::logWarning("the browsers' settings were removed but the defaults could not be written");
}
