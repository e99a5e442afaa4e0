/*
 * Serves the kit's common bundle: locates it through VoruzaKitResources, loads pictures from it,
 * builds view controllers from its storyboards and looks up the kit's fonts. The storyboards are
 * registered by code on demand, so the scene calls run registerCommonStoryboards first and then
 * look a storyboard up by name and bundle. The last bundle path, kept in one static, tells whether
 * that registration still holds. Images take another path, where a missing bundle or an unreadable
 * file ends in an empty optional.
 */
#include "ui/assets/VoruzaUXCommon.h"

#include "kit/utils/TWKUIUtilities.h"
#include "model/network/base/VoruzaKitResources.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/Log.h"
#include "platform/graphics/Text.h"
#include "platform/ui/controls/ImageNamed.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/containers/Storyboard.h"

#include <filesystem>
#include <map>
#include <mutex>

namespace {

// Both names are registered whatever the device; instantiateViewControllerWithIdentifier spells
// the same two names again, so a rename has to be made in both places.
const char* const kCommonStoryboards[] = {"Common_iPad", "Common_iPhone"};

struct CommonScenes {
    std::string bundlePath; // where the storyboards were last registered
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
    // An empty path never counts as registered: without a bundle each call goes through the
    // registration again, and the first call with one does too, since the stored path starts
    // empty.
    if (path == scenes.bundlePath && !path.empty())
        return;
    scenes.bundlePath = path;
    for (const char* name : kCommonStoryboards) {
        auto storyboard = ui::Storyboard::registerStoryboard(name, bundle);
        // Captured by a copy of its own: the fuzz build's clang cannot capture a structured binding.
        for (const auto& [identifier, factory] : scenes.factories)
            storyboard->addScene(identifier, [factory = factory](ui::Storyboard&) { return factory(); });
    }
}

bool isFile(const std::string& path)
{
    std::error_code ec;
    // The error_code overload reports a bad path as false instead of throwing; a directory is
    // false as well.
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
    return VoruzaKitResources::sdkResourcesBundle();
}

std::shared_ptr<ns::Bundle> VoruzaUXCommon::frameworkBundle()
{
    return VoruzaKitResources::innerBundle("common", "Common.bundle");
}

std::optional<cg::Image> VoruzaUXCommon::imageNamed(const std::string& name)
{
    auto bundle = frameworkBundle();
    if (!bundle)
        return std::nullopt;
    cg::Image image = ui::imageNamed(name, bundle);
    if (image.isNull())
        return std::nullopt;
    return image;
}

std::optional<cg::Image> VoruzaUXCommon::retinaImageNamed(const std::shared_ptr<ns::Bundle>& bundle,
                                                          const std::string& name)
{
    if (!bundle)
        return std::nullopt;
    // Only the extension goes: a "png" inside the name is part of it.
    std::string stem = name;
    // "star.png" has 8 characters and is cut to 4, "star"; a name that is just ".png" has 4, fails
    // the size test and stays whole.
    if (stem.size() > 4 && stem.compare(stem.size() - 4, 4, ".png") == 0)
        stem.resize(stem.size() - 4);
    auto path = bundle->pathForResource(stem, "png");
    return path ? loadRetinaImageIfAvailable(*path) : std::nullopt;
}

std::optional<cg::Image> VoruzaUXCommon::loadRetinaImageIfAvailable(const std::string& path)
{
    const std::filesystem::path file(path);
    const double scale = ui::Screen::mainScreen()->scale();
    if (scale >= 2) {
        const std::string stem = (file.parent_path() / file.stem()).string();
        const std::string extension = file.extension().string(); // with its dot
        const std::string sibling = stem + (scale >= 3 ? "@3x" : "@2x") + extension;
        if (isFile(sibling)) {
            cg::Image image = ui::imageWithContentsOfFile(sibling);
            if (!image.isNull())
                return image;
        }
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
    registerCommonStoryboards();
    const bool pad = ns::Device::userInterfaceIdiom() == ns::Device::Idiom::Pad;
    return ui::Storyboard::storyboardWithName(pad ? "Common_iPad" : "Common_iPhone", frameworkBundle())
        ->instantiateViewControllerWithIdentifier(identifier);
}

void VoruzaUXCommon::registerCommonScene(const std::string& identifier,
                                         std::function<std::shared_ptr<ui::ViewController>()> factory)
{
    // Comes first so that both lookups below find a storyboard registered for the current bundle.
    registerCommonStoryboards();
    for (const char* name : kCommonStoryboards)
        ui::Storyboard::storyboardWithName(name, frameworkBundle())->addScene(identifier, [factory](ui::Storyboard&) {
            return factory();
        });
}

void VoruzaUXCommon::loadCustomFont(const std::string& fontName)
{
    // Looking the name up registers the bundled faces on first use; no second copy of a face is added.
    if (!cg::Font::fontWithName(fontName, 12))
        ns::log(ns::LogLevel::Debug, "common interface font not available: " + fontName);
}

void VoruzaUXCommon::installCustomFontLoader()
{
    twk::setCustomFontLoader([](const std::string& fontName) { loadCustomFont(fontName); });
}

void VoruzaCommonToolBarViewController::loadVoruzaFonts()
{
    // The flag is set once the loop ends, so a face that was not available then is logged and not
    // tried again from here.
    static std::once_flag once;
    std::call_once(once, [] {
        for (const char* name : {"VoruzaClean-Bold", "VoruzaClean-Light", "VoruzaClean-LightIt", "VoruzaClean-Regular"})
            VoruzaUXCommon::loadCustomFont(name);
    });
}
