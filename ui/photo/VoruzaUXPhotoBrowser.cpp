#include "ui/photo/VoruzaUXPhotoBrowser.h"

#include "model/network/base/VoruzaKitResources.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Device.h"
#include "platform/ui/containers/Storyboard.h"
#include "ui/assets/VoruzaUXCommon.h"

#include <map>

namespace {

using Factory = std::function<std::shared_ptr<ui::ViewController>()>;

struct BrowserScenes {
    std::string bundlePath; // where the storyboards were last registered
    std::map<std::string, Factory> factories;
};

BrowserScenes& browserScenes()
{
    static BrowserScenes scenes;
    return scenes;
}

// Registered in the browser's bundle, again when that bundle moves; on the main thread, as every storyboard is.
void registerBrowserStoryboards()
{
    auto bundle = VoruzaUXPhotoBrowser::frameworkBundle();
    const std::string path = bundle ? bundle->bundlePath() : std::string();
    auto& scenes = browserScenes();
    if (path == scenes.bundlePath && !path.empty())
        return;
    scenes.bundlePath = path;
    for (const char* name : {VoruzaUXPhotoBrowser::kPadStoryboard, VoruzaUXPhotoBrowser::kPhoneStoryboard}) {
        auto storyboard = ui::Storyboard::registerStoryboard(name, bundle);
        for (const auto& entry : scenes.factories)
            storyboard->addScene(entry.first, [factory = entry.second](ui::Storyboard&) { return factory(); });
    }
}

} // namespace

std::shared_ptr<ns::Bundle> VoruzaUXPhotoBrowser::frameworkBundle()
{
    return VoruzaKitResources::photoBrowserBundle();
}

std::string VoruzaUXPhotoBrowser::storyboardName()
{
    return ns::Device::userInterfaceIdiom() == ns::Device::Idiom::Pad ? kPadStoryboard : kPhoneStoryboard;
}

std::shared_ptr<ui::ViewController>
VoruzaUXPhotoBrowser::instantiateViewControllerWithIdentifier(const std::string& identifier)
{
    registerBrowserStoryboards();
    return ui::Storyboard::storyboardWithName(storyboardName(), frameworkBundle())
        ->instantiateViewControllerWithIdentifier(identifier);
}

void VoruzaUXPhotoBrowser::registerScene(const std::string& identifier, Factory factory)
{
    registerBrowserStoryboards();
    browserScenes().factories[identifier] = factory;
    for (const char* name : {kPadStoryboard, kPhoneStoryboard})
        ui::Storyboard::storyboardWithName(name, frameworkBundle())->addScene(identifier, [factory](ui::Storyboard&) {
            return factory();
        });
}

std::optional<cg::Image> VoruzaUXPhotoBrowser::imageNamed(const std::string& name)
{
    return VoruzaUXCommon::retinaImageNamed(frameworkBundle(), name);
}
