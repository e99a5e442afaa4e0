/*
 * Drives the asset browser's navigation controller by posting the notifications that return a
 * pick, then checks what reaches its caller and what stays on screen. The fixture presents the
 * controller over a plain root and gives it success and dismiss blocks that append to shared
 * records, so each test reads both the order of events and the returned selections from there. The
 * multi-select state is static, which is why the fixture switches its support on at the start and
 * clears it at the end. Posting takes effect at once, while animated closing needs the test clock
 * to be advanced before the screen is inspected. The last two tests look at the controller itself:
 * how it hands a cloud to its first child, and how its bars and spinner appear.
 */
#include "ui/assets/VoruzaAssetBrowserNavigationController.h"

#include "model/assets/VoruzaAssetFolder.h"
#include "model/assets/VoruzaAssetLibrary.h"
#include "model/assets/VoruzaAssetLibraryItem.h"
#include "model/assets/VoruzaAssetPackage.h"
#include "model/assets/VoruzaSelection.h"
#include "model/assets/psd/files/VoruzaAssetPSDFile.h"
#include "model/assets/psd/preview/VoruzaSelectionPSD.h"
#include "model/assets/testing/ScriptedPhotoAsset.h"
#include "model/network/VoruzaCloud.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/foundation/testing/DynamicType.h"
#include "platform/graphics/Text.h"
#include "platform/ui/containers/NavigationBar.h"
#include "platform/ui/controls/ActivityIndicatorView.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/testing/ApplicationScope.h"
#include "platform/ui/testing/ImageTestSupport.h"
#include "ui/assets/VoruzaAssetBrowser.h"
#include "ui/assets/VoruzaFileBrowserAssetSelectionState.h"
#include "ui/assets/common/VoruzaUXCommon.h"
#include "ui/assets/testing/ScriptedBrowserContainer.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>

namespace {

using voruza::testing::ScriptedBrowserContainer;
using Selections = std::vector<std::shared_ptr<VoruzaSelection>>;
using Selection = VoruzaFileBrowserAssetSelectionState;

// Uses one string as both GUID and name, so an asset needs a single label to be told apart from
// the others in a test.
template <class T> std::shared_ptr<T> named(const std::string& guid)
{
    auto asset = std::make_shared<T>();
    asset->setGUID(guid);
    asset->setName(guid);
    return asset;
}

// A browser's navigation controller over a scripted container, presented over a root controller with a dismiss
// block that closes it as the presenter's does; every step is recorded in order.
class AssetBrowserNavigationTest : public ::testing::Test {
protected:
    AssetBrowserNavigationTest()
    {
        cg::registerFonts(PELLOC_SOURCE_DIR "/resources/fonts");
        ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
        // The scene has to be registered before anything asks for it by identifier.
        ScriptedBrowserContainer::registerScene();
        window = ui::Window::create(ui::Screen::mainScreen()->bounds());
        root = ui::ViewController::create();
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        // Static state that outlives the fixture; the destructor turns it off again.
        Selection::setIsMultiSelectModeSupported(true);
    }
    // The browser is taken down and the clock advanced while the fixture's members still exist,
    // because the blocks given to it capture this fixture. The static settings are then put back
    // for the next test; the bars test, for one, ends with the idiom set to Unspecified.
    ~AssetBrowserNavigationTest() override
    {
        root->dismissViewControllerAnimated(false);
        app.advance(1);
        Selection::setIsMultiSelectModeActive(false);
        Selection::setIsMultiSelectModeSupported(false);
        ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Phone);
        ns::Bundle::setMainBundlePath("");
    }
    // Builds a browser from its scene, wires both blocks to the records and returns it already on
    // screen. The blocks are set before presenting, so no notice can arrive without them. Tests
    // that need other blocks replace them afterwards.
    std::shared_ptr<VoruzaAssetBrowserNavigationController> present()
    {
        auto navigation = std::dynamic_pointer_cast<VoruzaAssetBrowserNavigationController>(
            VoruzaUXAssetBrowserImpl::instantiateViewControllerWithIdentifier(
                VoruzaUXAssetBrowserImpl::kNavigationControllerScene));
        // EXPECT and not ASSERT, since a fatal assertion can't be used in a function that returns
        // a value.
        EXPECT_TRUE(navigation);
        navigation->setHostingViewController(root);
        navigation->setSuccessBlock([this](const Selections& picked) {
            steps.push_back("success");
            picks.push_back(picked);
        });
        // Held weakly, so the block stored in the browser doesn't by itself keep the root alive.
        std::weak_ptr<ui::ViewController> parent = root;
        navigation->setDismissBlock([this, parent] {
            steps.push_back("dismiss");
            if (auto p = parent.lock())
                p->dismissViewControllerAnimated(true);
        });
        root->presentViewController(navigation, false);
        // Lets the presentation finish, since a browser answers notices only while it is shown.
        app.advance(1);
        return navigation;
    }

    // Declared first, so it is built before the window and controllers and destroyed after them.
    ui::testing::ApplicationScope app;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::ViewController> root;
    // Names of the blocks in the order they ran.
    std::vector<std::string> steps;
    // One entry for each call of the success block, so the size counts calls even when a call
    // brings an empty list.
    std::vector<Selections> picks;
};

// Each row posts one return object under the same notification name. The kind of selection that
// comes back therefore depends only on which members of the object are filled and on the asset's
// type.
TEST_F(AssetBrowserNavigationTest, EveryKindOfPickComesBackAsItsSelection)
{
    auto psd = named<VoruzaAssetPSDFile>("psd");
    auto plain = named<VoruzaAssetFile>("file");
    auto photo = std::make_shared<voruza::testing::ScriptedPhotoAsset>("photo", ns::Data());
    auto vexel = named<VoruzaAssetVexelFile>("vexel");
    auto strelo = named<VoruzaAssetStreloFile>("strelo");
    auto book = named<VoruzaAssetPellocbook>("book");
    auto folder = named<VoruzaAssetFolder>("folder");
    auto library = named<VoruzaAssetLibrary>("library");
    // A library element is known by its item ID and not by a GUID; this ID is what the colour row
    // expects back.
    auto colour = std::make_shared<VoruzaAssetLibraryItemColor>();
    colour->setItemID("colour-1");
    auto layerSelections = std::make_shared<VoruzaSelectionAssetPSDFile>(psd, nullptr, nullptr, std::nullopt);
    // Puts the package in the dictionary's first slot and, when a key is given, the index 3 in its
    // last. A null key leaves that last slot null.
    auto pageOf = [](std::shared_ptr<VoruzaAsset> package, const char* key) {
        VoruzaAssetReturnObject object;
        object.dictionary = VoruzaAssetReturnObject::Dictionary{
            std::move(package), nullptr, nullptr, key ? ns::Dictionary::create({{key, ns::Value(3)}}) : nullptr};
        return object;
    };
    auto asObject = [](std::function<void(VoruzaAssetReturnObject&)> fill) {
        VoruzaAssetReturnObject object;
        fill(object);
        return object;
    };
    using Check = std::function<void(const Selections&)>;
    // Makes a check that holds its own copy of the package and index, so it can outlive this call.
    // The index is found only under the key of the package's own kind: a book with its own key
    // gives 3, while a book with the vexel key, or with no key at all, gives 0.
    auto page = [](const std::shared_ptr<VoruzaAssetPackagePages>& package, std::int64_t index) -> Check {
        return [package, index](const Selections& picked) {
            ASSERT_EQ(picked.size(), 1u);
            auto selection = std::dynamic_pointer_cast<VoruzaSelectionPackageAsset>(picked[0]);
            ASSERT_TRUE(selection);
            EXPECT_EQ(selection->selectedItem(), package);
            EXPECT_EQ(selection->selectedPageIndex(), index);
        };
    };
    // A failed ASSERT inside a check leaves only that check, so the remaining rows still run.
    struct Case {
        const char* what;
        VoruzaAssetReturnObject object;
        Check check;
    } cases[] = {
        {"a PSD file", asObject([&](auto& o) { o.asset = psd; }),
         [&](const Selections& picked) {
             ASSERT_EQ(picked.size(), 1u);
             auto selection = std::dynamic_pointer_cast<VoruzaSelectionAssetPSDFile>(picked[0]);
             ASSERT_TRUE(selection);
             EXPECT_EQ(selection->selectedItem(), psd);
             // A whole-file pick names no composite, layer comp or layers.
             EXPECT_FALSE(selection->composite() || selection->layerComp() || selection->layerSelections());
         }},
        {"a file", asObject([&](auto& o) { o.asset = plain; }),
         [&](const Selections& picked) {
             ASSERT_EQ(picked.size(), 1u);
             auto selection = std::dynamic_pointer_cast<VoruzaSelectionAssetFile>(picked[0]);
             ASSERT_TRUE(selection);
             // The cast above would also succeed for a derived selection, so this one rules the
             // PSD kind out.
             EXPECT_FALSE(std::dynamic_pointer_cast<VoruzaSelectionAssetPSDFile>(picked[0]));
             EXPECT_EQ(selection->selectedItem(), plain);
         }},
        {"a photo", asObject([&](auto& o) { o.photo = photo; }),
         [&](const Selections& picked) {
             ASSERT_EQ(picked.size(), 1u);
             auto selection = std::dynamic_pointer_cast<VoruzaSelectionPhotoAsset>(picked[0]);
             ASSERT_TRUE(selection);
             EXPECT_EQ(selection->selectedItem(), photo);
         }},
        {"a vector page", pageOf(vexel, VoruzaSelectionVexelAssetPageIndexKey), page(vexel, 3)},
        {"a ruler page", pageOf(strelo, VoruzaSelectionStreloAssetPageIndexKey), page(strelo, 3)},
        {"a project page", pageOf(book, VoruzaSelectionPellocAssetPageIndexKey), page(book, 3)},
        {"another package's key", pageOf(book, VoruzaSelectionVexelAssetPageIndexKey), page(book, 0)},
        {"a page without an index", pageOf(book, nullptr), page(book, 0)},
        {"a colour element", asObject([&](auto& o) {
             o.dictionary = VoruzaAssetReturnObject::Dictionary{nullptr, colour, library, nullptr};
         }),
         [&](const Selections& picked) {
             ASSERT_EQ(picked.size(), 1u);
             auto selection = std::dynamic_pointer_cast<VoruzaSelectionLibraryAsset>(picked[0]);
             ASSERT_TRUE(selection);
             EXPECT_EQ(selection->selectedItem(), library);
             EXPECT_EQ(selection->selectedColorIDs(), std::optional(std::vector<std::string>{"colour-1"}));
             // The other lists must be absent, not just empty: an optional holding an empty list
             // would count as true here.
             EXPECT_FALSE(selection->selectedBrushIDs() || selection->selectedCharacterStyleIDs() ||
                          selection->selectedColorThemeIDs() || selection->selectedLayoutStyleIDs() ||
                          selection->selectedImageIDs());
         }},
        {"a folder", asObject([&](auto& o) { o.asset = folder; }),
         [&](const Selections& picked) {
             ASSERT_EQ(picked.size(), 1u);
             // Compares the exact type, because a cast to the base class would succeed for every
             // kind of selection.
             EXPECT_EQ(ns::testing::dynamicType(picked[0]), typeid(VoruzaSelection));
             EXPECT_EQ(picked[0]->selectedItem(), std::static_pointer_cast<void>(folder));
         }},
        {"an unknown dictionary", pageOf(folder, VoruzaSelectionPellocAssetPageIndexKey),
         [](const Selections& picked) { EXPECT_TRUE(picked.empty()); }},
    };
    // Records are cleared and a new browser presented for each row, as a pick closes the one
    // before. The last row still expects one success call, but with an empty list: an unrecognised
    // dictionary closes the browser and returns nothing.
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        steps.clear();
        picks.clear();
        present();
        // The handlers run inside this call, so the order of steps can be checked without
        // advancing the clock.
        c.object.post(VoruzaAssetReturnAssetNotification);
        EXPECT_EQ(steps, (std::vector<std::string>{"dismiss", "success"})) << "closed before the caller hears";
        // Fatal, because the next line reads the first entry.
        ASSERT_EQ(picks.size(), 1u);
        c.check(picks[0]);
        // The dismiss block closes with animation, so time must pass before the root is asked what
        // it presents.
        app.advance(1);
        EXPECT_FALSE(root->presentedViewController());
    }
}

TEST_F(AssetBrowserNavigationTest, SeveralFilesAndPSDLayersComeBackAsTheyWerePicked)
{
    present();
    Selection::setIsMultiSelectModeActive(true);
    // The notice carries no assets; the files are taken from the static selection, which is still
    // empty here.
    ns::NotificationCenter::defaultCenter().postNotificationName(VoruzaAssetReturnMultipleAssetsNotification);
    EXPECT_TRUE(steps.empty()) << "an empty selection changes nothing";
    EXPECT_TRUE(root->presentedViewController());

    // The third is a PSD on purpose: picked alone it would return as a PSD selection, but among
    // several it returns as a plain file.
    std::vector<std::shared_ptr<VoruzaAsset>> files = {named<VoruzaAssetFile>("a"), named<VoruzaAssetFile>("b"),
                                                       named<VoruzaAssetPSDFile>("c")};
    for (const auto& file : files)
        Selection::addSelectedAsset(file);
    ns::NotificationCenter::defaultCenter().postNotificationName(VoruzaAssetReturnMultipleAssetsNotification);
    EXPECT_EQ(steps, (std::vector<std::string>{"dismiss", "success"}));
    ASSERT_EQ(picks.size(), 1u);
    // Gathered in a set, so the order in which files come back is left open.
    std::set<std::shared_ptr<VoruzaAsset>> returned;
    for (const auto& picked : picks[0]) {
        auto selection = std::dynamic_pointer_cast<VoruzaSelectionAssetFile>(picked);
        ASSERT_TRUE(selection);
        EXPECT_FALSE(std::dynamic_pointer_cast<VoruzaSelectionAssetPSDFile>(picked)) << "a PSD among several is a file";
        returned.insert(selection->selectedItem());
    }
    EXPECT_EQ(returned, std::set<std::shared_ptr<VoruzaAsset>>(files.begin(), files.end()));
    // Returning several files also leaves multi-select mode and empties the static selection.
    EXPECT_FALSE(Selection::isMultiSelectModeActive());
    EXPECT_EQ(Selection::selectedAssetCount(), 0u);
    // The first browser has to be gone before the second is presented. The records are not
    // cleared, so the layers arrive as the second entry.
    app.advance(1);

    present();
    auto psd = named<VoruzaAssetPSDFile>("layers");
    Selections layers = {std::make_shared<VoruzaSelectionAssetPSDFile>(psd, nullptr, nullptr, std::nullopt)};
    VoruzaAssetReturnObject object;
    // Equality of the lists compares pointers, so the same selection objects must come back, not
    // equal copies.
    object.psdLayers = layers;
    object.post(VoruzaAssetReturnPSDLayersNotification);
    ASSERT_EQ(picks.size(), 2u);
    EXPECT_EQ(picks[1], layers) << "handed on unchanged";
}

TEST_F(AssetBrowserNavigationTest, DismissalClosesWhatIsOnTopAndNoticesCountOnlyWhileShown)
{
    VoruzaAssetReturnObject pick;
    pick.asset = named<VoruzaAssetFile>("file");
    // Stays alive through the whole test without being presented. If it ever answered a notice,
    // its own step would appear and break the checks on steps below.
    auto waiting = std::dynamic_pointer_cast<VoruzaAssetBrowserNavigationController>(
        VoruzaUXAssetBrowserImpl::instantiateViewControllerWithIdentifier(
            VoruzaUXAssetBrowserImpl::kNavigationControllerScene));
    waiting->setSuccessBlock([this](const Selections&) { steps.push_back("not shown yet"); });
    pick.post(VoruzaAssetReturnAssetNotification);

    auto navigation = present();
    Selection::setIsMultiSelectModeActive(true);
    // One selected asset serves as a marker: the count stays 1 when only the sheet closes and
    // drops to 0 when the browser itself does.
    Selection::addSelectedAsset(named<VoruzaAssetFile>("kept"));
    auto sheet = ui::ViewController::create();
    navigation->presentViewController(sheet, false);
    // With a sheet on top, the call removes the sheet and never reaches the dismiss block.
    navigation->dismissViewControllerAnimated(true);
    app.advance(1);
    EXPECT_FALSE(navigation->presentedViewController()) << "the screen over the browser closed";
    EXPECT_EQ(root->presentedViewController(), navigation) << "the browser stays";
    EXPECT_EQ(Selection::selectedAssetCount(), 1u) << "and so does the selection";
    EXPECT_TRUE(steps.empty());

    // A notice of the return names that carries no return object picks nothing.
    ns::NotificationCenter::defaultCenter().postNotificationName(VoruzaAssetReturnAssetNotification, this);
    EXPECT_TRUE(steps.empty());

    navigation->setSuccessBlock(nullptr);
    pick.post(VoruzaAssetReturnAssetNotification);
    EXPECT_EQ(steps, std::vector<std::string>{"dismiss"}) << "no success block: the browser still closes";
    EXPECT_EQ(Selection::selectedAssetCount(), 0u) << "a close empties the selection";
    app.advance(1);
    EXPECT_FALSE(root->presentedViewController());
    // The local pointer still keeps the browser alive, so its silence comes from being off screen
    // and not from having been destroyed.
    pick.post(VoruzaAssetReturnAssetNotification);
    EXPECT_EQ(steps.size(), 1u) << "gone from the screen, the browser hears no more";

    // Without a dismiss block it closes itself.
    navigation = present();
    navigation->setDismissBlock(nullptr);
    // Although animation is asked for, the root must let go before the clock moves; the later
    // check makes sure nothing brings the browser back.
    navigation->dismissViewControllerAnimated(true);
    EXPECT_FALSE(root->presentedViewController()) << "at once";
    app.advance(1);
    EXPECT_FALSE(root->presentedViewController());
}

TEST_F(AssetBrowserNavigationTest, TheFirstChildIsTheContainerWhenItAnswersAsOne)
{
    auto cloud = std::make_shared<VoruzaCloud>();
    auto navigation = VoruzaAssetBrowserNavigationController::create();
    // Set before there is a container, so the controller has to hold the cloud until its view
    // loads.
    navigation->setCloud(cloud);
    auto container = std::dynamic_pointer_cast<ScriptedBrowserContainer>(
        VoruzaUXAssetBrowserImpl::instantiateViewControllerWithIdentifier(ScriptedBrowserContainer::kScene));
    ASSERT_TRUE(container);
    // Adding the child alone hands nothing over.
    navigation->setViewControllers({container}, false);
    EXPECT_TRUE(container->clouds.empty());
    (void)navigation->view(); // loads it, as presenting would
    EXPECT_EQ(container->clouds, std::vector<std::shared_ptr<VoruzaCloud>>{cloud}) << "given as the view loads";
    // The container refers back weakly, since the controller already holds it as a child.
    EXPECT_EQ(container->navigation.lock(), navigation);
    EXPECT_EQ(navigation->rootViewController(),
              std::static_pointer_cast<VoruzaAssetBrowserContainerViewControllerDelegate>(container));
    auto later = std::make_shared<VoruzaCloud>();
    // The view is loaded by now, so the new cloud is passed on straight away.
    navigation->setCloud(later);
    EXPECT_EQ(container->clouds.back(), later) << "and again at every new cloud";

    auto plain = VoruzaAssetBrowserNavigationController::create(ui::ViewController::create());
    (void)plain->view(); // loads it, as presenting would
    EXPECT_FALSE(plain->rootViewController()) << "a first child that is no container";
}

TEST_F(AssetBrowserNavigationTest, BarsTakeTheKitsLookAndTheSpinnerSitsBelowTheCentre)
{
    // The name labels the trace and also the saved picture. An unspecified idiom expects the same
    // mask as the phone.
    struct Case {
        ns::Device::Idiom idiom;
        const char* name;
        unsigned long mask;
    } cases[] = {{ns::Device::Idiom::Phone, "phone", 2},
                 {ns::Device::Idiom::Pad, "tablet", 30},
                 {ns::Device::Idiom::Unspecified, "unknown", 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before presenting, so the browser is created and shown under this idiom.
        ns::Device::setUserInterfaceIdiom(c.idiom);
        auto navigation = present();
        EXPECT_EQ(navigation->supportedInterfaceOrientations(), c.mask);
        auto pushed = ui::ViewController::create();
        // A white background gives the pixel scan below something bright to find the spinner
        // against.
        pushed->view()->setBackgroundColor(cg::Color{1, 1, 1, 1});
        pushed->setTitle("Cloud Files");
        navigation->pushViewController(pushed, false);
        app.advance(1);

        auto bar = navigation->navigationBar();
        ASSERT_TRUE(bar->titleTextAttributes());
        const auto& title = *bar->titleTextAttributes();
        ASSERT_TRUE(title.font);
        EXPECT_EQ(title.font->size, 18);
        EXPECT_EQ(*title.font, *cg::Font::fontWithName("VoruzaClean-Light", 18));
        EXPECT_EQ(title.foregroundColor, (cg::Color{63 / 255.0, 76 / 255.0, 86 / 255.0, 1}));
        // A missing image becomes a null one, so a failed lookup can't throw here.
        auto common = [](const char* name) { return VoruzaUXCommon::imageNamed(name).value_or(cg::Image()); };
        for (auto [image, name] :
             {std::pair{bar->backgroundImageForBarMetrics(ui::BarMetrics::Default), "navbar-background"},
              std::pair{bar->shadowImage(), "navbar-shadow"}, std::pair{bar->backIndicatorImage(), "navbar-back-arrow"},
              std::pair{bar->backIndicatorTransitionMaskImage(), "navbar-back-arrow"}}) {
            ASSERT_FALSE(image.isNull()) << name;
            // Zero difference means the bar uses the kit's image pixel for pixel; the back arrow
            // serves as its own transition mask.
            EXPECT_EQ(ui::testing::maxDifference(image, common(name)), 0) << name;
        }

        auto spinner = navigation->spinner();
        ASSERT_TRUE(spinner);
        EXPECT_TRUE(spinner->isHidden()) << "hidden while stopped";
        const ui::Rect bounds = navigation->view()->bounds();
        EXPECT_EQ(spinner->center().x, bounds.width() / 2);
        // The offset is down from the middle: in a view 480 high, the centre would be at 240 + 35
        // = 275.
        EXPECT_EQ(spinner->center().y, bounds.height() / 2 + 35);
        spinner->startAnimating();
        app.advance(0.1);
        // Rendered at scale 1, so a point in the window is a pixel in the picture; the larger
        // render is only saved.
        const cg::Image picture = ui::testing::render(*window, 1);
        ui::testing::writeTestPng(ui::testing::render(*window, 2), std::string("asset_browser_navigation_") + c.name);
        // The spinner draws over the pushed screen's white, where its centre is.
        const ui::Point centre = navigation->view()->convertPointToView(spinner->center(), nullptr);
        // Starts at white and keeps the lowest first-channel value in a 21 by 21 square around the
        // centre. A single pixel could fall in a gap of the spinner, so one dark enough anywhere
        // in the square will do.
        int darkest = 255;
        for (int dy = -10; dy <= 10; ++dy)
            for (int dx = -10; dx <= 10; ++dx)
                darkest = std::min(darkest, ui::testing::pixel(picture, int(centre.x) + dx, int(centre.y) + dy)[0]);
        EXPECT_LT(darkest, 200) << "the spinner is drawn above the pushed screen";
        spinner->stopAnimating();
        // Clears the screen before the next idiom presents its own browser over the same root.
        root->dismissViewControllerAnimated(false);
        app.advance(1);
    }
}

} // namespace
