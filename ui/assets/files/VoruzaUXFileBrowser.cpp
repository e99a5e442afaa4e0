/*
 * Passes scene, segue and storyboard calls on to one shared pair of storyboards, and reads images
 * and texts from a bundle inside the kit's resources. The storyboards get that bundle through a
 * callable, so building them does not itself look it up here. Scenes must be registered before
 * their controllers are asked for.
 */
#include "ui/assets/files/VoruzaUXFileBrowser.h"

#include "platform/foundation/files/Bundle.h"
#include "ui/assets/VoruzaUXStoryboards.h"
#include "ui/assets/common/VoruzaUXCommon.h"

namespace {

VoruzaUXStoryboards& fileBrowserStoryboards()
{
    // Built on the first call, so a registration made during start-up already finds it.
    static VoruzaUXStoryboards shared(VoruzaUXFileBrowser::kPadStoryboard, VoruzaUXFileBrowser::kPhoneStoryboard,
                                      [] { return VoruzaUXFileBrowser::frameworkBundle(); });
    return shared;
}

} // namespace

std::shared_ptr<ns::Bundle> VoruzaUXFileBrowser::frameworkBundle()
{
    return VoruzaUXCommon::locateOnce("fileBrowser", []() -> std::shared_ptr<ns::Bundle> {
        auto kit = VoruzaUXCommon::sdkResourcesBundle();
        // Without the kit's bundle there is no path to extend; localizedString then returns its
        // key.
        return kit ? ns::Bundle::bundleWithPath(kit->resourcePath() + "/FileBrowser.bundle") : nullptr;
    });
}

std::string VoruzaUXFileBrowser::storyboardName()
{
    return fileBrowserStoryboards().storyboardName();
}

std::shared_ptr<ui::ViewController>
VoruzaUXFileBrowser::instantiateViewControllerWithIdentifier(const std::string& identifier)
{
    return fileBrowserStoryboards().instantiateViewControllerWithIdentifier(identifier);
}

void VoruzaUXFileBrowser::registerScene(const std::string& identifier,
                                        std::function<std::shared_ptr<ui::ViewController>()> factory)
{
    fileBrowserStoryboards().registerScene(identifier, [factory](ui::Storyboard&) { return factory(); });
}

void VoruzaUXFileBrowser::registerSegue(const std::string& sceneIdentifier, const ui::Storyboard::Segue& segue)
{
    fileBrowserStoryboards().registerSegue(sceneIdentifier, segue);
}

std::optional<cg::Image> VoruzaUXFileBrowser::imageNamed(const std::string& name)
{
    return VoruzaUXCommon::retinaImageNamed(frameworkBundle(), name);
}

std::string VoruzaUXFileBrowser::localizedString(const std::string& key)
{
    auto bundle = frameworkBundle();
    return bundle ? bundle->localizedString(key) : key;
}

std::shared_ptr<VoruzaFileBrowserButton> VoruzaFileBrowserButton::create()
{
    return make<VoruzaFileBrowserButton>();
}

ui::Size VoruzaFileBrowserButton::intrinsicContentSize() const
{
    ui::Size size = ui::Button::intrinsicContentSize();
    // With image insets 4 and 4 and title insets 6 and 0, a base width of 80 becomes 94; the
    // height stays.
    size.width += imageEdgeInsets().left + imageEdgeInsets().right + titleEdgeInsets().left + titleEdgeInsets().right;
    return size;
}
