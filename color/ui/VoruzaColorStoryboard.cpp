/*
 * Keeps a process-wide table of scene factories and the storyboards built from it, one storyboard
 * for each bundle path. Asking for a controller goes through storyboard(), which registers the
 * storyboard on the first request for the current path and fills it from the table. A scene added
 * later goes both into the table and into the storyboards that exist, so the two stay in step.
 */
#include "color/ui/VoruzaColorStoryboard.h"

#include "color/model/VoruzaColorAppModel.h"
#include "color/ui/sliders/VoruzaColorCMYKSliderViewController.h"
#include "color/ui/themes/VoruzaColorDesignLibraryViewController.h"
#include "color/ui/VoruzaColorDesignerMainViewController.h"
#include "color/ui/themes/VoruzaColorExploreViewController.h"
#include "color/ui/wheel/VoruzaColorHarmonyViewController.h"
#include "color/ui/VoruzaColorMyThemesViewController.h"
#include "color/ui/sliders/VoruzaColorRGBSliderViewController.h"
#include "color/ui/VoruzaColorWheelViewController.h"
#include "platform/foundation/files/Bundle.h"

#include <map>
#include <vector>

namespace {

struct Registry {
    std::map<std::string, ui::Storyboard::SceneFactory> scenes{
        {VoruzaColorHarmonyViewController::kStoryboardID,
         [](ui::Storyboard&) { return VoruzaColorHarmonyViewController::create(); }},
        {VoruzaColorCMYKSliderViewController::kStoryboardID,
         [](ui::Storyboard&) { return VoruzaColorCMYKSliderViewController::create(); }},
        {VoruzaColorRGBSliderViewController::kStoryboardID,
         [](ui::Storyboard&) { return VoruzaColorRGBSliderViewController::create(); }},
        {VoruzaColorDesignerMainViewController::kStoryboardID,
         [](ui::Storyboard&) { return VoruzaColorDesignerMainViewController::create(); }},
        {VoruzaColorWheelViewController::kStoryboardID,
         [](ui::Storyboard&) { return VoruzaColorWheelViewController::create(); }},
        {VoruzaColorExploreViewController::kStoryboardID,
         [](ui::Storyboard&) { return VoruzaColorExploreViewController::create(); }},
        {VoruzaColorMyThemesViewController::kStoryboardID,
         [](ui::Storyboard&) { return VoruzaColorMyThemesViewController::create(); }},
        {VoruzaColorDesignLibraryViewController::kStoryboardID,
         [](ui::Storyboard&) { return VoruzaColorDesignLibraryViewController::create(); }},
    };
    // By the bundle's folder: the colour bundle is looked up anew on every call.
    std::map<std::string, std::shared_ptr<ui::Storyboard>> storyboards;
};

Registry& registry()
{
    // Built on the first call, so addScene and storyboard() may come in either order.
    static Registry instance;
    return instance;
}

} // namespace

std::shared_ptr<ui::Storyboard> VoruzaColorStoryboard::storyboard()
{
    auto bundle = VoruzaColorAppModel::getFrameworkBundle();
    auto& reg = registry();
    // operator[] inserts a null entry for a path not seen before, and the reference lets the new
    // storyboard be stored straight into the map. If the bundle moves to another path, the next
    // call registers a second storyboard and leaves the first in place.
    auto& storyboard = reg.storyboards[bundle->bundlePath()];
    if (!storyboard) {
        storyboard = ui::Storyboard::registerStoryboard(kName, bundle);
        for (const auto& [identifier, factory] : reg.scenes) {
            storyboard->addScene(identifier, factory);
        }
    }
    return storyboard;
}

void VoruzaColorStoryboard::addScene(const std::string& identifier, ui::Storyboard::SceneFactory factory)
{
    auto& reg = registry();
    // An identifier already in the table gets the new factory in place of the old one. With no
    // storyboard registered yet, the loop below does nothing.
    reg.scenes[identifier] = factory;
    for (const auto& [path, storyboard] : reg.storyboards) {
        storyboard->addScene(identifier, factory);
    }
}

std::shared_ptr<ui::ViewController>
VoruzaColorStoryboard::instantiateViewControllerWithIdentifier(const std::string& identifier)
{
    return storyboard()->instantiateViewControllerWithIdentifier(identifier);
}
