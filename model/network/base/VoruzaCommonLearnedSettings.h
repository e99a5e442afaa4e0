#pragma once

#include "platform/foundation/objects/IndexPath.h"
#include "platform/graphics/Geometry.h"

#include <optional>
#include <string>
#include <vector>

// The asset browsers' memory across launches, kept in the standard user defaults under fixed keys; kept below
// the browsers so the identity client's sign-out clears it. Class operations only, from any thread (the defaults
// are thread-safe). Every setter writes its key and synchronises the defaults at once. A key holding a value of
// another kind than the one written here reads as absent.
class VoruzaCommonLearnedSettings {
public:
    VoruzaCommonLearnedSettings() = delete;

    // The file browser's layout: 1 list, 2 grid (absent: 2).
    static long lastVisualLayout();
    static void setLastVisualLayout(long layout);
    // Whether a layout is stored at all, so the browser's entry seeds one without overriding the user's.
    static bool lastVisualLayoutSetByUser();
    // The order of cloud files: 0 newest first, 1 by name (absent: 0).
    static long lastFilesSortType();
    static void setLastFilesSortType(long sortType);
    static bool lastFilesSortTypeSetByUser();
    // The photo browser's own sort code (absent: 1).
    static long lastPhotosSortType();
    static void setLastPhotosSortType(long sortType);
    static bool lastPhotosSortTypeSetByUser();
    static bool IsShowingDesignLibrary();
    static void setIsShowingDesignLibrary(bool showing);
    // The source type last shown (absent: "VoruzaAssetDataSourceFiles"); nil removes it.
    static std::string lastAssetBrowserDataSourceType();
    static void setLastAssetBrowserDataSourceType(const std::optional<std::string>& type);
    // Stored as the platform's text of a size, "{width, height}"; absent or unreadable: zero.
    static cg::Size lastCalculatedPopoverSize();
    static void setLastCalculatedPopoverSize(cg::Size size);
    static bool shouldHideAllNavigationBarButtonsInAssetBrowser();
    static void setShouldHideAllNavigationBarButtonsInAssetBrowser(bool hide);
    static bool shouldHideNavigationBarInfoButtonInAssetBrowserOneUpView();
    static void setShouldHideNavigationBarInfoButtonInAssetBrowserOneUpView(bool hide);
    static bool shouldEnableAllExtensionHacks();
    static void setEnableAllExtensionHacks(bool enable);
    // The item last ticked in multi-selection; nil removes it.
    static std::optional<std::string> lastSelectedItemGUID();
    static void setLastSelectedItemGUID(const std::optional<std::string>& guid);
    // Stored as [row, section]; anything but two integers reads nil. Nil removes it.
    static std::optional<ns::IndexPath> lastSelectedIndexPath();
    static void setLastSelectedIndexPath(const std::optional<ns::IndexPath>& path);
    static bool canExtractAssetLayers();
    static void setCanExtractAssetLayers(bool can);
    static bool suppressAssetLayerExtractionInstructions();
    static void setSuppressAssetLayerExtractionInstructions(bool suppress);
    static bool enableMultiplePSDLayerSelection();
    static void setEnableMultiplePSDLayerSelection(bool enable);
    static bool suppressAddMarketAssetToDesignLibraryInstructions();
    static void setSuppressAddMarketAssetToDesignLibraryInstructions(bool suppress);

    // The user-default keys a sign-out removes: exactly these twelve.
    static const std::vector<std::string>& sdkUserSettingKeys();
    // Removes them all and synchronises the defaults once.
    static void resetAllSDKUserSettings();

    // The stored text of a size and its reading; text that is not "{w, h}" reads zero.
    static std::string stringFromSize(cg::Size size);
    static cg::Size sizeFromString(const std::string& text);
};
