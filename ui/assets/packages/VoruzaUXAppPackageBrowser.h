#pragma once

#include "platform/graphics/Image.h"
#include "platform/ui/containers/Storyboard.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace ns {
class Bundle;
}
namespace ui {
class ViewController;
}

// The package browser's resources: "AppPackageBrowser.bundle" inside the kit's resources bundle, with its tablet
// and phone storyboards (code: each screen registers its scenes), images and texts.
class VoruzaUXAppPackageBrowser {
public:
    static constexpr const char* kPadStoryboard = "AppPackageBrowser_iPad";
    static constexpr const char* kPhoneStoryboard = "AppPackageBrowser_iPhone";
    static constexpr const char* kPackageGridScene = "VoruzaAppPackageCollectionViewController";
    static constexpr const char* kPageContainerScene = "VoruzaAppPackagePageContainerViewController";
    static constexpr const char* kPagesGridScene = "VoruzaAppPackagePageCollectionViewController";
    // The package grid's segue from a package of several pages, and the container's embed segue of its pages.
    static constexpr const char* kShowPagesSegue = "ShowPackagePages";
    static constexpr const char* kEmbedPagesSegue = "EmbedPackagePages";

    VoruzaUXAppPackageBrowser() = delete;

    // Found once per main bundle; none when the kit's bundle lacks it.
    static std::shared_ptr<ns::Bundle> frameworkBundle();
    // The tablet's storyboard on a tablet, the phone's otherwise (also when the device cannot tell).
    static std::string storyboardName();
    // A new controller of the scene from the idiom's storyboard; an unknown identifier throws, as the storyboard
    // does.
    static std::shared_ptr<ui::ViewController> instantiateViewControllerWithIdentifier(const std::string& identifier);
    static void registerScene(const std::string& identifier, std::function<std::shared_ptr<ui::ViewController>()>);
    static void registerSegue(const std::string& sceneIdentifier, const ui::Storyboard::Segue& segue);
    // The bundle's PNG of that name at the screen's scale when a variant exists; a trailing ".png" is optional.
    static std::optional<cg::Image> imageNamed(const std::string& name);
    // The bundle's text for the key (empty default, default table): the key itself when the table lacks it.
    static std::string localizedString(const std::string& key);
};
