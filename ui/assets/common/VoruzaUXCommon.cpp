/*
 * Finds the resource bundles of the common interface and serves images, certificates, version data
 * and storyboard scenes from them. Lookups build on each other: sdkResourcesBundle gives the outer
 * bundle, frameworkBundle the one inside it, and the image, certificate and storyboard calls start
 * from there. Scenes are put into the storyboards by registerCommonStoryboards, which runs before
 * a controller is instantiated or a scene added. installCommonResources hands the same lookups to
 * the kit as callbacks. Missing resources mostly come back as null or an empty optional, so
 * callers choose the fallback.
 */
#include "ui/assets/common/VoruzaUXCommon.h"

#include "kit/utils/TWKUIUtilities.h"
#include "model/network/base/VoruzaKitResources.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/archives/PropertyList.h"
#include "platform/graphics/Text.h"
#include "platform/ui/controls/ImageNamed.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/containers/Storyboard.h"
#include "platform/ui/kernel/View.h"
#include "platform/ui/kernel/ViewController.h"
#include "platform/ui/kernel/Application.h"
#include "platform/ui/kernel/Window.h"
#include "ui/assets/common/VoruzaCommonErrorViewController.h"
#include "ui/assets/common/VoruzaCommonToolBarViewController.h"

#include <filesystem>
#include <map>
#include <mutex>

namespace {

// Both are registered whatever the device; storyboardName picks the one that is used.
const char* const kCommonStoryboards[] = {"Common_iPad", "Common_iPhone"};

struct CommonScenes {
    // Empty until the first registration.
    std::string bundlePath; // where the storyboards were last registered
    // Kept from one registration to the next; try_emplace leaves an identifier that is already
    // there alone.
    std::map<std::string, std::function<std::shared_ptr<ui::ViewController>()>> factories;
};

CommonScenes& commonScenes()
{
    static CommonScenes scenes;
    return scenes;
}

// Registered in the common bundle, again when that bundle moves, on the main thread as every storyboard is.
void registerCommonStoryboards()
{
    auto bundle = VoruzaUXCommon::frameworkBundle();
    const std::string path = bundle ? bundle->bundlePath() : std::string();
    auto& scenes = commonScenes();
    // An empty path does not count as registered, so without a common bundle each call goes on to
    // register again.
    if (path == scenes.bundlePath && !path.empty())
        return;
    scenes.bundlePath = path;
    // The common interface's own scenes; other areas add theirs through registerCommonScene.
    scenes.factories.try_emplace(VoruzaCommonErrorViewControllerIdentifier,
                                 [] { return VoruzaCommonErrorViewController::create(); });
    scenes.factories.try_emplace(VoruzaCommonToolBarViewControllerIdentifier,
                                 [] { return VoruzaCommonToolBarViewController::create(); });
    // Both storyboards get the same scenes, so an identifier resolves on tablets and phones alike.
    for (const char* name : kCommonStoryboards) {
        auto storyboard = ui::Storyboard::registerStoryboard(name, bundle);
        // Captured by a copy of its own: the fuzz build's clang cannot capture a structured binding.
        for (const auto& [identifier, factory] : scenes.factories)
            storyboard->addScene(identifier, [factory = factory](ui::Storyboard&) { return factory(); });
    }
}

bool isFile(const std::string& path)
{
    // The error_code form does not throw for a bad or unreachable path; such a path just counts as
    // no file.
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

} // namespace

std::shared_ptr<ns::Bundle> VoruzaUXCommon::locateOnce(const std::string& cacheName,
                                                       const std::function<std::shared_ptr<ns::Bundle>()>& find)
{
    return VoruzaKitResources::locateOnce(cacheName, find);
}

std::shared_ptr<ns::Bundle> VoruzaUXCommon::sdkResourcesBundle()
{
    // An application packed without the kit's bundle keeps the kit's resources among its own.
    if (auto kit = VoruzaKitResources::sdkResourcesBundle())
        return kit;
    return ns::Bundle::mainBundle();
}

ns::DictionaryPtr VoruzaUXCommon::sdkVersionDict()
{
    auto kit = sdkResourcesBundle();
    auto path = kit ? kit->pathForResource("version", "plist") : std::nullopt;
    if (!path)
        return nullptr;
    auto value = ns::PropertyListSerialization::propertyListWithContentsOfFile(*path);
    // A file that cannot be read and a property list whose root is something other than a
    // dictionary both give nullptr, as a missing file does above.
    return value && value->isDictionary() ? value->dictionary() : nullptr;
}

// The common bundle is a folder inside the kit's resources: a resource path of "/app/Kit.bundle"
// leads to "/app/Kit.bundle/Common.bundle". The search runs inside locateOnce, under the name
// "common".
std::shared_ptr<ns::Bundle> VoruzaUXCommon::frameworkBundle()
{
    return locateOnce("common", []() -> std::shared_ptr<ns::Bundle> {
        auto kit = sdkResourcesBundle();
        return kit ? ns::Bundle::bundleWithPath(kit->resourcePath() + "/Common.bundle") : nullptr;
    });
}

// Any idiom other than Pad gets the phone storyboard.
std::string VoruzaUXCommon::storyboardName()
{
    return ns::Device::userInterfaceIdiom() == ns::Device::Idiom::Pad ? "Common_iPad" : "Common_iPhone";
}

// The name comes without its extension. No bundle, no such file and an unreadable file all end in
// an empty optional.
std::optional<ns::Data> VoruzaUXCommon::certificateData(const std::string& name)
{
    auto bundle = frameworkBundle();
    auto path = bundle ? bundle->pathForResource(name, "cer") : std::nullopt;
    return path ? ns::Data::dataWithContentsOfFile(*path) : std::nullopt;
}

std::optional<cg::Image> VoruzaUXCommon::imageNamed(const std::string& name)
{
    return retinaImageNamed(frameworkBundle(), name);
}

std::optional<cg::Image> VoruzaUXCommon::retinaImageNamed(const std::shared_ptr<ns::Bundle>& bundle,
                                                          const std::string& name)
{
    if (!bundle)
        return std::nullopt;
    // Only the extension goes: a "png" inside the name is part of it.
    std::string stem = name;
    // The size test leaves a name that is nothing but ".png" whole, so the stem does not become
    // empty.
    if (stem.size() > 4 && stem.compare(stem.size() - 4, 4, ".png") == 0)
        stem.resize(stem.size() - 4);
    auto path = bundle->pathForResource(stem, "png");
    if (!path)
        return std::nullopt; // no base file, no image, whatever the screen
    // Up to 2x the platform's named images serve, read once and kept: cells ask for their icons at every reuse.
    if (ui::Screen::mainScreen()->scale() < 3) {
        // The named lookup reports failure as a null image, which is turned into an empty optional
        // to match the other exits.
        cg::Image image = ui::imageNamed(stem, bundle);
        return image ? std::optional<cg::Image>(image) : std::nullopt;
    }
    // Reached at scale 3 and above, with the path of the base file, from which the sibling names
    // are built.
    return loadRetinaImageIfAvailable(*path);
}

std::optional<cg::Image> VoruzaUXCommon::loadRetinaImageIfAvailable(const std::string& path)
{
    const std::filesystem::path file(path);
    const double scale = ui::Screen::mainScreen()->scale();
    const std::string stem = (file.parent_path() / file.stem()).string();
    const std::string extension = file.extension().string(); // with its dot
    // The best sibling the screen can use: a screen of scale 3 without a 3x file takes the 2x one.
    for (const double variant : {3.0, 2.0}) {
        if (scale < variant)
            continue;
        const std::string sibling = stem + (variant == 3 ? "@3x" : "@2x") + extension;
        if (!isFile(sibling))
            continue;
        cg::Image image = ui::imageWithContentsOfFile(sibling);
        // A sibling that exists but does not decode falls through to the next choice. One that
        // does is marked with its scale, so 60 pixels from a 3x file measure 20 points.
        if (!image.isNull())
            return image.withScale(variant, cg::ImageOrientation::Up);
    }
    if (!isFile(path))
        return std::nullopt;
    cg::Image image = ui::imageWithContentsOfFile(path);
    if (image.isNull())
        return std::nullopt;
    return image;
}

std::shared_ptr<ui::ViewController>
VoruzaUXCommon::instantiateViewControllerWithIdentifier(const std::string& identifier)
{
    // Registration has to come first: the storyboard looked up next is used at once, without a
    // check that it was found.
    registerCommonStoryboards();
    return ui::Storyboard::storyboardWithName(storyboardName(), frameworkBundle())
        ->instantiateViewControllerWithIdentifier(identifier);
}

void VoruzaUXCommon::registerCommonScene(const std::string& identifier,
                                         std::function<std::shared_ptr<ui::ViewController>()> factory)
{
    registerCommonStoryboards();
    // Each storyboard keeps its own copy of the factory, which may be called many times and should
    // make a new controller each time.
    for (const char* name : kCommonStoryboards)
        ui::Storyboard::storyboardWithName(name, frameworkBundle())->addScene(identifier, [factory](ui::Storyboard&) {
            return factory();
        });
}

// The size of 12 only serves the lookup. A missing face is logged and not reported to the caller,
// so code that uses the font needs a fallback of its own.
void VoruzaUXCommon::loadCustomFont(const std::string& fontName)
{
    // Looking the name up registers the bundled faces on first use; no second copy of a face is added.
    if (!cg::Font::fontWithName(fontName, 12))
        ns::log(ns::LogLevel::Debug, "common interface font not available: " + fontName);
}

void VoruzaUXCommon::installCommonResources()
{
    // The lambdas hold no state and look things up when called, so installing them touches no
    // bundle yet. Designated initializers must stay in the order in which the struct declares its
    // members.
    twk::setCommonResources({
        .sdkResourcesBundle = [] { return sdkResourcesBundle(); },
        .sdkVersionDict = [] { return sdkVersionDict(); },
        .frameworkBundle = [] { return frameworkBundle(); },
        .loadCustomFont = [](const std::string& fontName) { loadCustomFont(fontName); },
        .certificateData = [](const std::string& name) { return certificateData(name); },
    });
}

// Gives the responder that follows the key window's first subview, or nullptr when there is no
// application, key window or subview. It does not create the application just to ask.
std::shared_ptr<ui::Responder> VoruzaUXCommon::keyWindowFirstViewResponder()
{
    auto application = ui::Application::sharedApplicationIfMade();
    auto window = application ? application->keyWindow() : nullptr;
    if (!window || window->subviews().empty())
        return nullptr;
    ui::Responder* next = window->subviews().front()->nextResponder();
    // The chain hands out a raw pointer; shared_from_this turns it into an owning one, which
    // requires that a shared pointer already owns the responder.
    return next ? std::static_pointer_cast<ui::Responder>(next->shared_from_this()) : nullptr;
}

std::shared_ptr<ui::ViewController> VoruzaUXCommon::topmostViewController()
{
    return twk::UIViewTopMostViewController();
}

std::shared_ptr<ui::ViewController>
VoruzaUXCommon::topmostViewControllerForViewController(const std::shared_ptr<ui::ViewController>& controller)
{
    // Checked before view() is called, since asking for the view would load it.
    if (!controller || !controller->isViewLoaded())
        return nullptr;
    auto* window = controller->view()->window();
    // The search starts at the root of the controller's window, not at the controller, so the
    // result can be one shown above it. A view outside any window gives nullptr.
    return window ? twk::topMostViewControllerFrom(window->rootViewController()) : nullptr;
}

std::shared_ptr<ui::ViewController>
VoruzaUXCommon::getTopMostPresentedViewController(const std::shared_ptr<ui::ViewController>& controller)
{
    return twk::getTopMostPresentedViewController(controller);
}
