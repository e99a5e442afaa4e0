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

// The design library browser's resources: "DesignLibraryBrowser.bundle" in the kit's resources bundle, with
// its two storyboards, the grid's header nib, images and texts.
class VoruzaUXDesignLibraryBrowser {
public:
    static constexpr const char* kPadStoryboard = "DesignLibraryBrowser_iPad";
    static constexpr const char* kPhoneStoryboard = "DesignLibraryBrowser_iPhone";
    static constexpr const char* kHeaderNib = "DesignLibraryItemCollectionHeaderView";

    // Found once (per main bundle), from any thread; nullptr when the kit's bundle lacks it.
    static std::shared_ptr<ns::Bundle> frameworkBundle();
    // The pad's storyboard on a pad, the phone's otherwise.
    static std::string storyboardName();
    // A new controller of that scene of the idiom's storyboard; an unknown identifier throws, as the
    // storyboard does.
    static std::shared_ptr<ui::ViewController> instantiateViewControllerWithIdentifier(const std::string& identifier);
    // The bundle's PNG of that name, its screen-scale file first; a trailing ".png" is optional.
    static std::optional<cg::Image> imageNamed(const std::string& name);
    // The bundle's text for the key; the key itself when the table lacks it.
    static std::string localizedString(const std::string& key);

    // The storyboards and the nib are code: each screen adds its scenes to both storyboards.
    static void registerScene(const std::string& identifier, std::function<std::shared_ptr<ui::ViewController>()>);
    // A segue of a scene in both storyboards.
    static void registerSegue(const std::string& sceneIdentifier, const ui::Storyboard::Segue& segue);
};
