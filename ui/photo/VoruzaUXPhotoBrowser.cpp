/*
 * Keeps one shared pair of storyboards behind the class's static calls, so a scene or segue
 * registered through it is there for a later instantiation. A scene has to be registered before
 * its controller is asked for. Images skip the storyboards and are read from the bundle.
 */
#include "ui/photo/VoruzaUXPhotoBrowser.h"

#include "model/network/base/VoruzaKitResources.h"
#include "ui/assets/common/VoruzaUXCommon.h"
#include "ui/assets/VoruzaUXStoryboards.h"

namespace {

VoruzaUXStoryboards& photoBrowserStoryboards()
{
    // Built on the first call, so a registration made during another file's static initialization
    // still finds it constructed.
    static VoruzaUXStoryboards shared(VoruzaUXPhotoBrowser::kPadStoryboard, VoruzaUXPhotoBrowser::kPhoneStoryboard,
                                      [] { return VoruzaUXPhotoBrowser::frameworkBundle(); });
    return shared;
}

} // namespace

std::shared_ptr<ns::Bundle> VoruzaUXPhotoBrowser::frameworkBundle()
{
    return VoruzaKitResources::photoBrowserBundle();
}

std::string VoruzaUXPhotoBrowser::storyboardName()
{
    return photoBrowserStoryboards().storyboardName();
}

std::shared_ptr<ui::ViewController>
VoruzaUXPhotoBrowser::instantiateViewControllerWithIdentifier(const std::string& identifier)
{
    return photoBrowserStoryboards().instantiateViewControllerWithIdentifier(identifier);
}

void VoruzaUXPhotoBrowser::registerScene(const std::string& identifier,
                                         std::function<std::shared_ptr<ui::ViewController>()> factory)
{
    // The lambda owns the factory and drops the storyboard argument. An empty factory is accepted
    // here and throws std::bad_function_call only when the lambda is called.
    photoBrowserStoryboards().registerScene(identifier,
                                            [factory = std::move(factory)](ui::Storyboard&) { return factory(); });
}

void VoruzaUXPhotoBrowser::registerSegue(const std::string& sceneIdentifier, const ui::Storyboard::Segue& segue)
{
    photoBrowserStoryboards().registerSegue(sceneIdentifier, segue);
}

std::optional<cg::Image> VoruzaUXPhotoBrowser::imageNamed(const std::string& name)
{
    return VoruzaUXCommon::retinaImageNamed(frameworkBundle(), name);
}
