#pragma once

#include "platform/graphics/Image.h"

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

// The kit's common interface: its resource bundles, images, storyboard scenes and fonts.
class VoruzaUXCommon {
public:
    // A bundle found once per main bundle (once per process, unless tests move the main bundle).
    static std::shared_ptr<ns::Bundle> locateOnce(const std::string& cacheName,
                                                  const std::function<std::shared_ptr<ns::Bundle>()>& find);
    // "VoruzaCirraneKitFoundationResources.bundle" in the main bundle; nullptr when it is missing.
    static std::shared_ptr<ns::Bundle> sdkResourcesBundle();
    // "Common.bundle" inside the kit's resources bundle.
    static std::shared_ptr<ns::Bundle> frameworkBundle();
    // The PNG of that name in the common bundle, the screen-scale variant first; none when absent.
    static std::optional<cg::Image> imageNamed(const std::string& name);
    // The image file, or its "@2x"/"@3x" sibling for the screen scale; none when the file is missing.
    static std::optional<cg::Image> loadRetinaImageIfAvailable(const std::string& path);
    // The PNG resource of that name (a ".png" ending dropped) in the bundle, through loadRetinaImageIfAvailable;
    // none without a bundle or such a resource.
    static std::optional<cg::Image> retinaImageNamed(const std::shared_ptr<ns::Bundle>& bundle,
                                                     const std::string& name);
    // A new controller of the scene from "Common_iPad" on pad-class devices, "Common_iPhone" otherwise; an
    // identifier no one registered throws, as the storyboard does.
    static std::shared_ptr<ui::ViewController> instantiateViewControllerWithIdentifier(const std::string& identifier);
    // The common storyboards are code: a scene's factory joins both of them.
    static void registerCommonScene(const std::string& identifier,
                                    std::function<std::shared_ptr<ui::ViewController>()> factory);
    // Makes the named kit font available for the process. The bundled faces stand in for the kit's files: a name
    // the font table lists resolves to its face; any other name is dropped, as a failed registration is.
    static void loadCustomFont(const std::string& fontName);
    // Puts loadCustomFont: behind the utilities' font loader; the application calls it at start-up.
    static void installCustomFontLoader();
};

// The common tool bar's class side: the kit fonts.
class VoruzaCommonToolBarViewController {
public:
    // "VoruzaClean-Bold", "-Light", "-LightIt" and "-Regular" through loadCustomFont:, once per process.
    static void loadVoruzaFonts();
};
