/*
 * Keeps a tablet and a phone storyboard in step with the scenes and segues recorded for them.
 * Instantiating a controller or adding a scene or segue first runs registerStoryboards, which
 * compares the bundle's path with the last one and, when it differs or is empty, registers both
 * again and replays the records.
 */
#include "ui/assets/VoruzaUXStoryboards.h"

#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/Device.h"
#include "platform/ui/containers/Storyboard.h"

const std::string& VoruzaUXStoryboards::storyboardName() const
{
    return ns::Device::userInterfaceIdiom() == ns::Device::Idiom::Pad ? padName_ : phoneName_;
}

void VoruzaUXStoryboards::registerStoryboards()
{
    auto bundle = bundle_();
    const std::string path = bundle ? bundle->bundlePath() : std::string();
    // With no bundle the path is empty and the early return is skipped, so each call registers and
    // replays anew.
    if (path == bundlePath_ && !path.empty())
        return;
    bundlePath_ = path;
    for (const std::string* name : {&padName_, &phoneName_}) {
        auto storyboard = ui::Storyboard::registerStoryboard(*name, bundle);
        // Captured by a copy of its own: the fuzz build's clang cannot capture a structured binding.
        for (const auto& [identifier, scene] : scenes_)
            storyboard->addScene(identifier, scene);
        for (const auto& entry : segues_)
            storyboard->addSegue(entry.first, entry.second);
    }
}

std::shared_ptr<ui::ViewController>
VoruzaUXStoryboards::instantiateViewControllerWithIdentifier(const std::string& identifier)
{
    registerStoryboards();
    return ui::Storyboard::storyboardWithName(storyboardName(), bundle_())
        ->instantiateViewControllerWithIdentifier(identifier);
}

void VoruzaUXStoryboards::registerScene(const std::string& identifier, Scene scene)
{
    // Recording comes after this call: a scene stored earlier could be added by the replay and
    // once more by the loop below. Storing an identifier again replaces its scene.
    registerStoryboards();
    scenes_[identifier] = scene;
    for (const std::string* name : {&padName_, &phoneName_})
        ui::Storyboard::storyboardWithName(*name, bundle_())->addScene(identifier, scene);
}

void VoruzaUXStoryboards::registerSegue(const std::string& sceneIdentifier, const ui::Storyboard::Segue& segue)
{
    registerStoryboards();
    // A list, not a map, as one scene can have several segues; registering the same one twice
    // keeps both entries.
    segues_.emplace_back(sceneIdentifier, segue);
    for (const std::string* name : {&padName_, &phoneName_})
        ui::Storyboard::storyboardWithName(*name, bundle_())->addSegue(sceneIdentifier, segue);
}
