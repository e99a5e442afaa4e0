/*
 * Hands out the design library browser's pictures, texts and view controllers from its own bundle,
 * which sits inside the kit's resources bundle. Scene and segue calls go to one shared
 * VoruzaUXStoryboards, while pictures and texts are read from the bundle directly. Both ways start
 * at frameworkBundle, which yields null when the kit's bundle is missing.
 */
#include "ui/assets/VoruzaUXDesignLibraryBrowser.h"

#include "platform/foundation/files/Bundle.h"
#include "ui/assets/common/VoruzaUXCommon.h"
#include "ui/assets/VoruzaUXStoryboards.h"

namespace {

VoruzaUXStoryboards& designLibraryStoryboards()
{
    // Takes a function rather than a bundle, so the bundle is asked for at each use and a moved
    // one is noticed.
    static VoruzaUXStoryboards shared(VoruzaUXDesignLibraryBrowser::kPadStoryboard,
                                      VoruzaUXDesignLibraryBrowser::kPhoneStoryboard,
                                      [] { return VoruzaUXDesignLibraryBrowser::frameworkBundle(); });
    return shared;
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
    return designLibraryStoryboards().storyboardName();
}

std::shared_ptr<ui::ViewController>
VoruzaUXDesignLibraryBrowser::instantiateViewControllerWithIdentifier(const std::string& identifier)
{
    return designLibraryStoryboards().instantiateViewControllerWithIdentifier(identifier);
}

void VoruzaUXDesignLibraryBrowser::registerScene(const std::string& identifier,
                                                 std::function<std::shared_ptr<ui::ViewController>()> factory)
{
    // The wrapper drops the storyboard argument that a Scene receives, since these factories take
    // none.
    designLibraryStoryboards().registerScene(identifier, [factory](ui::Storyboard&) { return factory(); });
}

void VoruzaUXDesignLibraryBrowser::registerSegue(const std::string& sceneIdentifier, const ui::Storyboard::Segue& segue)
{
    designLibraryStoryboards().registerSegue(sceneIdentifier, segue);
}

std::optional<cg::Image> VoruzaUXDesignLibraryBrowser::imageNamed(const std::string& name)
{
    // No null check is needed here: retinaImageNamed returns none without a bundle.
    return VoruzaUXCommon::retinaImageNamed(frameworkBundle(), name);
}

std::string VoruzaUXDesignLibraryBrowser::localizedString(const std::string& key)
{
    auto bundle = frameworkBundle();
    return bundle ? bundle->localizedString(key) : key;
}
