#pragma once

#include "platform/ui/containers/Storyboard.h"

#include <memory>
#include <string>

// The storyboard "VoruzaColor" of the colour bundle, in code: one registry of scenes, a factory per
// identifier. Screens add their scenes here; each factory makes its controller, whose view tree is made
// when the view loads, and the storyboard sends awakeFromNib.
class VoruzaColorStoryboard {
public:
    static constexpr const char* kName = "VoruzaColor";
    // The storyboard in the colour bundle as it is now, registered with every scene on first use.
    static std::shared_ptr<ui::Storyboard> storyboard();
    // Adds a scene to the registry, and to the storyboard when it is registered already.
    static void addScene(const std::string& identifier, ui::Storyboard::SceneFactory factory);
    static std::shared_ptr<ui::ViewController> instantiateViewControllerWithIdentifier(const std::string& identifier);
};
