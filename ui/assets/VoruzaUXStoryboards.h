#pragma once

#include "platform/ui/containers/Storyboard.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace ns {
class Bundle;
}

// A screen family's tablet and phone storyboards as code: a registered scene joins both, and both are registered
// again when the family's bundle moves (tests move the main bundle). Main thread only, as every storyboard is.
class VoruzaUXStoryboards {
public:
    using Scene = std::function<std::shared_ptr<ui::ViewController>(ui::Storyboard&)>;
    VoruzaUXStoryboards(std::string padName, std::string phoneName, std::function<std::shared_ptr<ns::Bundle>()> bundle)
        : padName_(std::move(padName)), phoneName_(std::move(phoneName)), bundle_(std::move(bundle))
    {
    }

    // The tablet's on a tablet, the phone's otherwise (also when the device cannot tell).
    const std::string& storyboardName() const;
    // A new controller of the scene from the idiom's storyboard; an unknown identifier throws, as the storyboard
    // does.
    std::shared_ptr<ui::ViewController> instantiateViewControllerWithIdentifier(const std::string& identifier);
    void registerScene(const std::string& identifier, Scene scene);
    bool hasScene(const std::string& identifier) const { return scenes_.count(identifier) > 0; }
    // A segue of a scene in both storyboards.
    void registerSegue(const std::string& sceneIdentifier, const ui::Storyboard::Segue& segue);

private:
    void registerStoryboards();

    const std::string padName_, phoneName_;
    const std::function<std::shared_ptr<ns::Bundle>()> bundle_;
    std::string bundlePath_; // where the storyboards were last registered
    std::map<std::string, Scene> scenes_;
    std::vector<std::pair<std::string, ui::Storyboard::Segue>> segues_;
};
