/*
 * Hands the package browser's screens their storyboards, images and texts. Scenes and segues go
 * into one shared storyboard holder, and a scene has to be registered there before it can be
 * instantiated. Images and texts are looked up in frameworkBundle, which the holder also receives
 * as a function.
 */
#include "ui/assets/packages/VoruzaUXAppPackageBrowser.h"

#include "platform/foundation/files/Bundle.h"
#include "ui/assets/VoruzaUXStoryboards.h"
#include "ui/assets/common/VoruzaUXCommon.h"

namespace {

VoruzaUXStoryboards& appPackageStoryboards()
{
    // Built on the first call, so registrations made from different screens all reach the same
    // object, whatever their order.
    static VoruzaUXStoryboards shared(VoruzaUXAppPackageBrowser::kPadStoryboard,
                                      VoruzaUXAppPackageBrowser::kPhoneStoryboard,
                                      [] { return VoruzaUXAppPackageBrowser::frameworkBundle(); });
    return shared;
}

} // namespace

std::shared_ptr<ns::Bundle> VoruzaUXAppPackageBrowser::frameworkBundle()
{
    return VoruzaUXCommon::locateOnce("appPackageBrowser", []() -> std::shared_ptr<ns::Bundle> {
        auto kit = VoruzaUXCommon::sdkResourcesBundle();
        return kit ? ns::Bundle::bundleWithPath(kit->resourcePath() + "/AppPackageBrowser.bundle") : nullptr;
    });
}

std::string VoruzaUXAppPackageBrowser::storyboardName()
{
    return appPackageStoryboards().storyboardName();
}

std::shared_ptr<ui::ViewController>
VoruzaUXAppPackageBrowser::instantiateViewControllerWithIdentifier(const std::string& identifier)
{
    return appPackageStoryboards().instantiateViewControllerWithIdentifier(identifier);
}

void VoruzaUXAppPackageBrowser::registerScene(const std::string& identifier,
                                              std::function<std::shared_ptr<ui::ViewController>()> factory)
{
    // The storyboard argument is dropped, as the factories taken here have no parameter.
    appPackageStoryboards().registerScene(identifier, [factory](ui::Storyboard&) { return factory(); });
}

void VoruzaUXAppPackageBrowser::registerSegue(const std::string& sceneIdentifier, const ui::Storyboard::Segue& segue)
{
    appPackageStoryboards().registerSegue(sceneIdentifier, segue);
}

std::optional<cg::Image> VoruzaUXAppPackageBrowser::imageNamed(const std::string& name)
{
    return VoruzaUXCommon::retinaImageNamed(frameworkBundle(), name);
}

std::string VoruzaUXAppPackageBrowser::localizedString(const std::string& key)
{
    auto bundle = frameworkBundle();
    // Without a bundle the key itself serves as the text.
    return bundle ? bundle->localizedString(key) : key;
}
