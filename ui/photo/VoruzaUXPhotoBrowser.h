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

// The photo browser's resources: "PhotoBrowser.bundle" in the kit's resources bundle, with its storyboard for
// each idiom, its images and texts.
class VoruzaUXPhotoBrowser {
public:
    static constexpr const char* kPadStoryboard = "PhotoBrowser_iPad";
    static constexpr const char* kPhoneStoryboard = "PhotoBrowser_iPhone";

    // Found once (per main bundle), from any thread: the bundle the photo record reads its texts from. nullptr
    // when the kit's bundle lacks it.
    static std::shared_ptr<ns::Bundle> frameworkBundle();
    // The pad's storyboard on a pad, the phone's otherwise (a device that cannot say counts as a phone).
    static std::string storyboardName();
    // A new controller of that scene of the idiom's storyboard; an unknown identifier throws, as the storyboard
    // does.
    static std::shared_ptr<ui::ViewController> instantiateViewControllerWithIdentifier(const std::string& identifier);
    // The bundle's PNG of that name, its screen-scale file first; a trailing ".png" is optional.
    static std::optional<cg::Image> imageNamed(const std::string& name);

    // The storyboards are code: each screen of the browser adds its scene to both of them.
    static void registerScene(const std::string& identifier, std::function<std::shared_ptr<ui::ViewController>()>);
    // A segue of a scene in both storyboards.
    static void registerSegue(const std::string& sceneIdentifier, const ui::Storyboard::Segue& segue);
};
