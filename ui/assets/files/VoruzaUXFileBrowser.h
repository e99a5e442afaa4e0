#pragma once

#include "platform/graphics/Image.h"
#include "platform/ui/containers/Storyboard.h"
#include "platform/ui/controls/Button.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace ns {
class Bundle;
}
class VoruzaAssetBrowserNavigationController;
class VoruzaAssetPSDFile;
class VoruzaPSDPreview;
namespace ui {
class ViewController;
}

// The file browser's resources: "FileBrowser.bundle" inside the kit's resources bundle, with its tablet and phone
// storyboards (code: each scene is registered by the screen that builds it), images and texts.
class VoruzaUXFileBrowser {
public:
    static constexpr const char* kPadStoryboard = "FileBrowser_iPad";
    static constexpr const char* kPhoneStoryboard = "FileBrowser_iPhone";
    // The scenes and the segue the browser's screens ask both storyboards for.
    static constexpr const char* kContainerScene = "VoruzaFileBrowserContainerViewController";
    static constexpr const char* kGridScene = "VoruzaFileBrowserGridViewController";
    static constexpr const char* kListScene = "VoruzaFileBrowserListViewController";
    static constexpr const char* kMoreMenuScene = "VoruzaFileBrowserMoreToolbarButtonViewController";
    static constexpr const char* kPSDExplorerScene = "VoruzaStoragePSDMainViewControllerId";
    static constexpr const char* kLoadFolderSegue = "loadFolder";

    VoruzaUXFileBrowser() = delete;

    // Found once per main bundle; none when the kit's bundle lacks it.
    static std::shared_ptr<ns::Bundle> frameworkBundle();
    // The tablet's storyboard on a tablet, the phone's otherwise (also when the device cannot tell).
    static std::string storyboardName();
    // A new controller of the scene from the idiom's storyboard; an unknown identifier throws, as the storyboard
    // does.
    static std::shared_ptr<ui::ViewController> instantiateViewControllerWithIdentifier(const std::string& identifier);
    static void registerScene(const std::string& identifier, std::function<std::shared_ptr<ui::ViewController>()>);
    // A segue of a scene, in both storyboards.
    static void registerSegue(const std::string& sceneIdentifier, const ui::Storyboard::Segue& segue);
    // The bundle's PNG of that name at the screen's scale when a variant exists; a trailing ".png" is optional,
    // and without the base file there is none.
    static std::optional<cg::Image> imageNamed(const std::string& name);
    // The bundle's text for the key; the key itself when the table lacks it.
    static std::string localizedString(const std::string& key);
};

// What the scene kPSDExplorerScene makes, as its opener hands it over: the browser it shows over, the PSD's
// preview and the file. The opener needs no more of the extraction screens than this.
class VoruzaPSDExtractionScene {
public:
    virtual ~VoruzaPSDExtractionScene() = default;
    virtual void setAssetBrowserNavigationController(std::weak_ptr<VoruzaAssetBrowserNavigationController> browser) = 0;
    virtual void setPsdPreview(std::shared_ptr<VoruzaPSDPreview> preview) = 0;
    virtual void setCurrentAsset(std::weak_ptr<VoruzaAssetPSDFile> asset) = 0;
};

// A button whose intrinsic width keeps room for its image and title insets, left and right.
class VoruzaFileBrowserButton : public ui::Button {
public:
    static std::shared_ptr<VoruzaFileBrowserButton> create();
    const char* className() const override { return "VoruzaFileBrowserButton"; }
    ui::Size intrinsicContentSize() const override;

protected:
    friend class ui::View;
    VoruzaFileBrowserButton() = default;
};
