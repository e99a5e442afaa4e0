#include "ui/assets/VoruzaUXDesignLibraryBrowser.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Device.h"
#include "platform/ui/containers/Storyboard.h"
#include "ui/assets/VoruzaUXCommon.h"

#include <map>

namespace {

struct BrowserScenes {
    std::string bundlePath; // where the storyboards were last registered
    std::map<std::string, std::function<std::shared_ptr<ui::ViewController>()>> factories;
};

BrowserScenes& browserScenes()
{
    static BrowserScenes scenes;
    return scenes;
}

// Registered in the browser's bundle, again when that bundle moves; on the main thread, as every storyboard is.
void registerBrowserStoryboards()
{
    auto bundle = VoruzaUXDesignLibraryBrowser::frameworkBundle();
    const std::string path = bundle ? bundle->bundlePath() : std::string();
    auto& scenes = browserScenes();
    if (path == scenes.bundlePath && !path.empty())
        return;
    scenes.bundlePath = path;
    for (const char* name :
         {VoruzaUXDesignLibraryBrowser::kPadStoryboard, VoruzaUXDesignLibraryBrowser::kPhoneStoryboard}) {
        auto storyboard = ui::Storyboard::registerStoryboard(name, bundle);
        // Captured by a copy of its own: the fuzz build's clang cannot capture a structured binding.
        for (const auto& [identifier, factory] : scenes.factories)
            storyboard->addScene(identifier, [factory = factory](ui::Storyboard&) { return factory(); });
    }
}

} // namespace

std::shared_ptr<ns::Bundle> VoruzaUXDesignLibraryBrowser::frameworkBundle()
{
    return VoruzaUXCommon::locateOnce("designLibraryBrowser", []() -> std::shared_ptr<ns::Bundle> {
        auto kit = VoruzaUXCommon::sdkResourcesBundle();
        return kit ? ns::Bundle::bundleWithPath(kit->resourcePath() + "/DesignLibraryBrowser.bundle") : nullptr;
    });
}

std::string VoruzaUXDesignLibraryBrowser::storyboardName()
{
    return ns::Device::userInterfaceIdiom() == ns::Device::Idiom::Pad ? kPadStoryboard : kPhoneStoryboard;
}

std::shared_ptr<ui::ViewController>
VoruzaUXDesignLibraryBrowser::instantiateViewControllerWithIdentifier(const std::string& identifier)
{
    registerBrowserStoryboards();
    return ui::Storyboard::storyboardWithName(storyboardName(), frameworkBundle())
        ->instantiateViewControllerWithIdentifier(identifier);
}

void VoruzaUXDesignLibraryBrowser::registerScene(const std::string& identifier,
                                                 std::function<std::shared_ptr<ui::ViewController>()> factory)
{
    registerBrowserStoryboards();
    browserScenes().factories[identifier] = factory;
    for (const char* name : {kPadStoryboard, kPhoneStoryboard})
        ui::Storyboard::storyboardWithName(name, frameworkBundle())->addScene(identifier, [factory](ui::Storyboard&) {
            return factory();
        });
}

std::optional<cg::Image> VoruzaUXDesignLibraryBrowser::imageNamed(const std::string& name)
{
    return VoruzaUXCommon::retinaImageNamed(frameworkBundle(), name);
}

std::string VoruzaUXDesignLibraryBrowser::localizedString(const std::string& key)
{
    auto bundle = frameworkBundle();
    return bundle ? bundle->localizedString(key) : key;
}
