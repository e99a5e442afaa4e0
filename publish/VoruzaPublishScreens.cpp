#include "publish/VoruzaPublishScreens.h"

#include "platform/foundation/Device.h"
#include "platform/foundation/runloop/Dispatch.h"
#include "platform/foundation/objects/Object.h"
#include "platform/ui/kernel/ViewController.h"
#include "publish/VoruzaPublishPhotoEditor.h"

#include <map>

namespace {

std::map<std::string, VoruzaPublishScreenMaker>& makers()
{
    static std::map<std::string, VoruzaPublishScreenMaker> registry;
    return registry;
}

} // namespace

void VoruzaPublishScreens::registerMaker(const std::string& className, VoruzaPublishScreenMaker maker)
{
    if (maker)
        makers()[className] = std::move(maker);
    else
        makers().erase(className);
}

bool VoruzaPublishScreens::isRegistered(const std::string& className)
{
    return makers().count(className) != 0;
}

std::shared_ptr<ns::Object> VoruzaPublishScreens::make(const std::string& className,
                                                       const VoruzaPublishScreenArguments& arguments)
{
    auto found = makers().find(className);
    if (found == makers().end())
        return nullptr;
    // Copied first: a maker may register others while it runs.
    auto maker = found->second;
    return maker(arguments);
}

bool VoruzaPublishPhotoEditor::isEditorPresent()
{
    return VoruzaPublishScreens::isRegistered(VoruzaUXImageEditorViewControllerClass);
}

bool VoruzaPublishPhotoEditor::canEdit()
{
    return isEditorPresent() && VoruzaPublishScreens::isRegistered(VoruzaImageEditorCustomizationClass);
}

void VoruzaPublishPhotoEditor::customizeOnce()
{
    static ns::dispatch::OnceFlag customised;
    ns::dispatch::once(customised, [] {
        auto customization =
            VoruzaPublishScreens::makeAs<VoruzaImageEditorCustomization>(VoruzaImageEditorCustomizationClass);
        if (!customization)
            return;
        customization->setToolOrder({"enhance", "effects", "orientation", "crop", "color", "lighting", "sharpness",
                                     "redeye", "whiten", "blemish", "blur", "vignette"});
        if (ns::Device::userInterfaceIdiom() == ns::Device::Idiom::Pad)
            customization->setSupportedIpadOrientations({4, 3, 1, 2});
    });
}

void VoruzaPublishPhotoEditor::dismissEditor(VoruzaUXImageEditorViewController& editor)
{
    if (auto* controller = dynamic_cast<ui::ViewController*>(&editor))
        controller->dismissViewControllerAnimated(true);
}

std::shared_ptr<VoruzaUXImageEditorViewController>
VoruzaPublishPhotoEditor::makeEditor(const cg::Image& image,
                                     std::weak_ptr<VoruzaUXImageEditorViewControllerDelegate> delegate)
{
    customizeOnce();
    auto made = VoruzaPublishScreens::make(VoruzaUXImageEditorViewControllerClass);
    auto editor = std::dynamic_pointer_cast<VoruzaUXImageEditorViewController>(made);
    if (!editor || !std::dynamic_pointer_cast<ui::ViewController>(made))
        return nullptr;
    editor->setImage(image);
    editor->setDelegate(std::move(delegate));
    return editor;
}
