/*
 * Builds the theme browser's storyboard in code: which controller each scene makes and which
 * segues join the scenes. getFrameworkBundle chooses the bundle, storyboard() registers the scenes
 * once for each bundle path, and the factory instantiates the initial scene, whose maker in turn
 * asks for the palette scene. Localized texts are looked up in the same bundle.
 */
#include "color/firstgen/VoruzaTintara.h"

#include "color/firstgen/VoruzaTintaraNavigationController.h"
#include "color/firstgen/VoruzaTintaraNetworkErrorViewController.h"
#include "color/firstgen/VoruzaTintaraPaletteInformationNoColorsViewController.h"
#include "color/firstgen/VoruzaTintaraPaletteViewController.h"
#include "color/firstgen/VoruzaTintaraSearchPaletteBaseTableViewController.h"
#include "color/firstgen/VoruzaTintaraSearchPaletteContainerViewController.h"
#include "color/firstgen/VoruzaTintaraSearchPaletteMyThemesMainViewController.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/ui/containers/Storyboard.h"

#include <map>

namespace {

using Segue = ui::Storyboard::Segue;

// An unwind segue names an action and leaves its destination unset, since it goes back to a screen
// that is already there.
Segue exitToPalette()
{
    Segue segue;
    segue.identifier = tintara::kExitToPaletteSegue;
    segue.kind = ui::StoryboardSegueKind::Unwind;
    segue.unwindAction = tintara::kExitToPaletteAction;
    return segue;
}

// Both strings are scene or segue constants of the tintara namespace; the destination must match a
// name given to addScene.
Segue show(const char* identifier, const char* destination)
{
    Segue segue;
    segue.identifier = identifier;
    segue.kind = ui::StoryboardSegueKind::Show;
    segue.destination = destination;
    return segue;
}

// Scenes refer to each other by name, so the order of registration is free: the palette's segue to
// kSearchScene is added before that scene is. storyboard() calls this once for each storyboard it
// registers.
void addScenes(ui::Storyboard& storyboard)
{
    using namespace tintara;
    // The root is requested when the navigation scene is made, not while it is registered; by then
    // the palette scene added below is known.
    storyboard.addScene(kNavigationScene, [](ui::Storyboard& s) -> std::shared_ptr<ui::ViewController> {
        return VoruzaTintaraNavigationController::createWithRootViewController(
            s.instantiateViewControllerWithIdentifier(kPaletteScene));
    });
    storyboard.setInitialScene(kNavigationScene);
    storyboard.addScene(kPaletteScene, [](ui::Storyboard&) { return VoruzaTintaraPaletteViewController::create(); });
    storyboard.addSegue(kPaletteScene, show(kSearchSegue, kSearchScene));
    storyboard.addSegue(kPaletteScene, show(kInternetOutSegue, kInternetOutScene));
    storyboard.addSegue(kPaletteScene, show(kNetworkErrorSegue, kNetworkErrorScene));
    storyboard.addScene(kNoColoursScene, [](ui::Storyboard&) {
        return VoruzaTintaraPaletteInformationNoColorsViewController::create();
    });
    Segue embedNoColours;
    embedNoColours.identifier = kEmbedNoColoursSegue;
    embedNoColours.kind = ui::StoryboardSegueKind::Embed;
    embedNoColours.destination = kNoColoursScene;
    // The cast is unchecked and holds only because this segue is attached to the palette scene.
    // Attached to a scene with another controller class it would be undefined behaviour; the same
    // goes for the two other embed segues below.
    embedNoColours.container = [](ui::ViewController& source) {
        return static_cast<VoruzaTintaraPaletteViewController&>(source).viewNoThemesErrorScreens();
    };
    storyboard.addSegue(kPaletteScene, embedNoColours);

    storyboard.addScene(kSearchScene,
                        [](ui::Storyboard&) { return VoruzaTintaraSearchPaletteContainerViewController::create(); });
    Segue embedTabs;
    embedTabs.identifier = kEmbedTabBarSegue;
    embedTabs.kind = ui::StoryboardSegueKind::Embed;
    embedTabs.destination = kTabBarScene;
    embedTabs.container = [](ui::ViewController& source) {
        return static_cast<VoruzaTintaraSearchPaletteContainerViewController&>(source).viewContainerView();
    };
    storyboard.addSegue(kSearchScene, embedTabs);
    storyboard.addSegue(kSearchScene, exitToPalette());

    storyboard.addScene(kTabBarScene, [](ui::Storyboard& s) -> std::shared_ptr<ui::ViewController> {
        auto tabs = VoruzaTintaraSearchPaletteTabBarControllerViewController::create();
        // The order of this list is the order handed to the tab controller. The third entry is the
        // page scene, which embeds the list of own themes, not the list scene itself.
        tabs->setViewControllers({s.instantiateViewControllerWithIdentifier(kAllThemesScene),
                                  s.instantiateViewControllerWithIdentifier(kPopularThemesScene),
                                  s.instantiateViewControllerWithIdentifier(kMyThemesPageScene)},
                                 false);
        return tabs;
    });
    storyboard.addScene(kAllThemesScene,
                        [](ui::Storyboard&) { return VoruzaTintaraSearchPaletteAllTableViewController::create(); });
    storyboard.addScene(kPopularThemesScene,
                        [](ui::Storyboard&) { return VoruzaTintaraSearchPalettePopularTableViewController::create(); });
    storyboard.addScene(kMyThemesListScene, [](ui::Storyboard&) {
        return VoruzaTintaraSearchPaletteMyThemesTableViewController::create();
    });
    storyboard.addScene(kMyThemesPageScene,
                        [](ui::Storyboard&) { return VoruzaTintaraSearchPaletteMyThemesMainViewController::create(); });
    // The list of own themes is a scene of its own inside the page, so its identifier differs from
    // the one used as a tab.
    Segue embedList;
    embedList.identifier = kEmbedMyThemesListSegue;
    embedList.kind = ui::StoryboardSegueKind::Embed;
    embedList.destination = kMyThemesListScene;
    embedList.container = [](ui::ViewController& source) {
        return static_cast<VoruzaTintaraSearchPaletteMyThemesMainViewController&>(source)
            .containerViewMyThemesTableViewController();
    };
    storyboard.addSegue(kMyThemesPageScene, embedList);
    // The exit hangs on the scenes that show a list. For the own themes that is the embedded list,
    // not the page around it.
    for (const char* list : {kAllThemesScene, kPopularThemesScene, kMyThemesListScene})
        storyboard.addSegue(list, exitToPalette());

    // Both failure scenes use one controller class and differ in the Failure value given at
    // creation, so the choice of segue decides which failure is shown.
    storyboard.addScene(kInternetOutScene, [](ui::Storyboard&) {
        return VoruzaTintaraNetworkErrorViewController::create(
            VoruzaTintaraNetworkErrorViewController::Failure::NoConnection);
    });
    storyboard.addScene(kNetworkErrorScene, [](ui::Storyboard&) {
        return VoruzaTintaraNetworkErrorViewController::create(VoruzaTintaraNetworkErrorViewController::Failure::Other);
    });
    for (const char* scene : {kInternetOutScene, kNetworkErrorScene})
        storyboard.addSegue(scene, exitToPalette());
}

} // namespace

std::shared_ptr<ns::Bundle> VoruzaTintara::getFrameworkBundle()
{
    auto main = ns::Bundle::mainBundle();
    // Without a main bundle there is no resource path to search, and the null pointer is returned
    // below. Callers have to expect it, as storyboard() and localizedString do.
    if (main)
        if (auto bundle = ns::Bundle::bundleWithPath(main->resourcePath() + "/" + kBundleName))
            return bundle;
    return main;
}

std::shared_ptr<ui::Storyboard> VoruzaTintara::storyboard()
{
    // One registration per bundle folder: the bundle is looked up anew on every call, and a missing one
    // puts the storyboard in the main bundle.
    static std::map<std::string, std::shared_ptr<ui::Storyboard>> registered;
    auto bundle = getFrameworkBundle();
    // The subscript inserts an empty pointer for a path not seen before, and the reference lets
    // the code below fill that entry. A null bundle gets a key of its own.
    auto& storyboard = registered[bundle ? bundle->bundlePath() : std::string()];
    // Later calls for the same path skip this; otherwise every scene and segue would be added
    // again.
    if (!storyboard) {
        storyboard = ui::Storyboard::registerStoryboard(kStoryboardName, bundle);
        addScenes(*storyboard);
    }
    return ui::Storyboard::storyboardWithName(kStoryboardName, bundle);
}

// Gives null if the initial controller is of another class. The maker of kNavigationScene supplies
// the expected one, so the two have to be changed together.
std::shared_ptr<VoruzaTintaraNavigationController> VoruzaTintara::factoryInitialTintaraNavigationController()
{
    return std::dynamic_pointer_cast<VoruzaTintaraNavigationController>(
        storyboard()->instantiateInitialViewController());
}

// Without a bundle the key itself is the text, so a screen still has something to show.
std::string tintara::localizedString(const std::string& key)
{
    auto bundle = VoruzaTintara::getFrameworkBundle();
    return bundle ? bundle->localizedString(key) : key;
}
