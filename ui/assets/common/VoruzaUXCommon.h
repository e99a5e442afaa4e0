#pragma once

#include "platform/foundation/text/Data.h"
#include "platform/foundation/objects/Value.h"
#include "platform/graphics/Image.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace ns {
class Bundle;
}
namespace ui {
class Responder;
class ViewController;
} // namespace ui

// The height of the kit's navigation bars on tablets, in points.
inline constexpr double VoruzaUXCommonNavigationBarPadHeight = 50;

// The kit's common interface: its resource bundles, images, storyboard scenes, fonts and the top-most controller.
class VoruzaUXCommon {
public:
    // A bundle found once per main bundle (once per process, unless tests move the main bundle).
    static std::shared_ptr<ns::Bundle> locateOnce(const std::string& cacheName,
                                                  const std::function<std::shared_ptr<ns::Bundle>()>& find);
    // "VoruzaCirraneKitFoundationResources.bundle" in the main bundle; the main bundle itself when it is missing.
    static std::shared_ptr<ns::Bundle> sdkResourcesBundle();
    // The dictionary of "version.plist" in the kit's resources bundle; nullptr when that file is missing or holds
    // no dictionary.
    [[nodiscard]] static ns::DictionaryPtr sdkVersionDict();
    // "Common.bundle" in the kit's resources bundle (so in the main bundle when the kit's is missing); nullptr
    // when there is none.
    static std::shared_ptr<ns::Bundle> frameworkBundle();
    // "Common_iPad" on pad-class devices, "Common_iPhone" otherwise.
    [[nodiscard]] static std::string storyboardName();
    // The bytes of "<name>.cer" in the common bundle; none when it is missing.
    [[nodiscard]] static std::optional<ns::Data> certificateData(const std::string& name);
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
    // Puts these operations behind the kit's VoruzaCommonResources; the application calls it at start-up.
    static void installCommonResources();

    // The responder after the key window's first view, normally the root controller: the parent the kit's entries
    // take when their caller names none. nullptr without a key window or a view in it.
    [[nodiscard]] static std::shared_ptr<ui::Responder> keyWindowFirstViewResponder();
    // The top-most controller under the key window: the kit's one walk (twk::UIViewTopMostViewController).
    [[nodiscard]] static std::shared_ptr<ui::ViewController> topmostViewController();
    // The same walk from the root of the window holding the controller's view; nullptr without a controller or
    // a window.
    [[nodiscard]] static std::shared_ptr<ui::ViewController>
    topmostViewControllerForViewController(const std::shared_ptr<ui::ViewController>& controller);
    // The last controller of its presentation chain before one shown as a popover.
    [[nodiscard]] static std::shared_ptr<ui::ViewController>
    getTopMostPresentedViewController(const std::shared_ptr<ui::ViewController>& controller);
};
