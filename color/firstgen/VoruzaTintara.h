#pragma once

#include "platform/foundation/objects/Error.h"

#include <functional>
#include <memory>

namespace ns {
class Bundle;
}
namespace ui {
class Storyboard;
}
class VoruzaTintaraNavigationController;
class VoruzaTintaraTheme;
class VoruzaTintaraThemes;

// The callbacks a host and the browser's screens hand each other.
using VoruzaTintaraBlock = std::function<void()>;
using VoruzaTintaraThemesBlock = std::function<void(const std::shared_ptr<VoruzaTintaraThemes>&)>;
using VoruzaTintaraErrorBlock = std::function<void(const ns::ErrorPtr&)>;
// The displayed list and the theme whose colour was tapped.
using VoruzaTintaraPickBlock =
    std::function<void(const std::shared_ptr<VoruzaTintaraThemes>&, const std::shared_ptr<VoruzaTintaraTheme>&)>;

// The earlier theme browser's entry: its resource bundle and its storyboard.
class VoruzaTintara {
public:
    static constexpr const char* kBundleName = "VoruzaCirraneKitColorResources.bundle";
    static constexpr const char* kStoryboardName = "TintaraMainStoryboard_iPad";

    // "VoruzaCirraneKitColorResources.bundle" in the main bundle's resources, or the main bundle itself when
    // that is missing.
    static std::shared_ptr<ns::Bundle> getFrameworkBundle();
    // A new browser: the storyboard's initial navigation controller with the palette screen at its root.
    static std::shared_ptr<VoruzaTintaraNavigationController> factoryInitialTintaraNavigationController();
    // The storyboard in the bundle getFrameworkBundle gives now, its scenes registered on first use there.
    static std::shared_ptr<ui::Storyboard> storyboard();
};

// Scenes, segues and the texts of the bundle's default table.
namespace tintara {
inline constexpr const char* kNavigationScene = "VoruzaTintaraNavigationController";
inline constexpr const char* kPaletteScene = "VoruzaTintaraPaletteViewController";
inline constexpr const char* kSearchScene = "VoruzaTintaraSearchPaletteContainerViewController";
inline constexpr const char* kTabBarScene = "VoruzaTintaraSearchPaletteTabBarControllerViewController";
inline constexpr const char* kAllThemesScene = "VoruzaTintaraSearchPaletteAllTableViewController";
inline constexpr const char* kPopularThemesScene = "VoruzaTintaraSearchPalettePopularTableViewController";
inline constexpr const char* kMyThemesPageScene = "VoruzaTintaraSearchPaletteMyThemesMainViewController";
inline constexpr const char* kMyThemesListScene = "VoruzaTintaraSearchPaletteMyThemesTableViewController";
inline constexpr const char* kInternetOutScene = "VoruzaTintaraNetworkErrorViewController.noConnection";
inline constexpr const char* kNetworkErrorScene = "VoruzaTintaraNetworkErrorViewController.otherFailure";
inline constexpr const char* kNoColoursScene = "VoruzaTintaraPaletteInformationNoColorsViewController";

inline constexpr const char* kSearchSegue = "barbuttonToTintaraSearchPaletteContainerViewSegue";
inline constexpr const char* kInternetOutSegue = "tintaraInternetOutViewSegue";
inline constexpr const char* kNetworkErrorSegue = "tintaraNetworkErrorViewSegue";
inline constexpr const char* kExitToPaletteSegue = "exitToTintaraPaletteViewControllerUnWindSegue";
inline constexpr const char* kExitToPaletteAction = "exitToTintaraPaletteViewController:";
inline constexpr const char* kEmbedTabBarSegue = "embedTintaraSearchPaletteTabBarController";
inline constexpr const char* kEmbedMyThemesListSegue = "embedTintaraSearchPaletteMyThemesTableViewController";
inline constexpr const char* kEmbedNoColoursSegue = "embedTintaraPaletteInformationNoColors";

// The text of a key in the browser bundle's default table; a key it lacks shows itself.
std::string localizedString(const std::string& key);
} // namespace tintara
