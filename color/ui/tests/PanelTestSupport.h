/*
 * Extends the screen fixture with a temporary folder, a signed-in identity double and a library
 * manager that takes the place of the shared one for the length of a test. SetUp goes from folder
 * to file roots to manager to library, since each step uses the one before, and finally points the
 * shared colour bridge at the new library. TearDown empties and detaches that bridge, which
 * outlives the fixture, before it puts the previous manager back and deletes the folder.
 */
#pragma once

#include "ColorUiTestSupport.h"
#include "RecordingDesigner.h"

#include "color/model/VoruzaColorAppModel.h"
#include "color/service/VoruzaColorDesignLibrary.h"
#include "model/auth/testing/VoruzaAuthDouble.h"
#include "model/storage/library/VoruzaLibraryComposite.h"
#include "model/storage/library/VoruzaLibraryElement.h"
#include "model/storage/library/VoruzaLibraryManager.h"
#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/testing/RemoveTree.h"
#include "platform/ui/containers/NavigationController.h"
#include "platform/foundation/testing/FileRoots.h"

#include <cstdlib>
#include <memory>
#include <string>

namespace colorui::testing {

// A phone screen of any size, fresh folders, the identity double, and a started library manager whose one
// library the colour bridge keeps current (sync off: there is no cloud here).
class PanelTest : public ScreenTest {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        // A writable array, because mkdtemp replaces the X characters in place and returns the
        // same buffer.
        char pattern[] = "/tmp/pelloc-color-panel-XXXXXX";
        dir = mkdtemp(pattern);
        ns::testing::FileRoots::use(dir);
        auth.auth().setClientID("panel-client");
        // Kept so that TearDown can restore whatever manager was shared before this test.
        previousManager = VoruzaLibraryManager::sharedInstance();
        VoruzaLibraryManager::setSharedInstance(libraries);
        libraries->setSyncEnabled(false);
        // A failed ASSERT leaves SetUp at once and the test body is skipped, but TearDown still
        // runs, possibly with library still null.
        ASSERT_TRUE(libraries->startWithFolder(dir + "/libraries", nullptr));
        library = libraries->newLibraryWithName("Sketches", nullptr);
        ASSERT_TRUE(library);
        bridge()->setCurrentLibrary(library);
    }
    void TearDown() override
    {
        // The bridge is the process's: the next test starts from empty lists whoever is signed in.
        bridge()->currentLibraryThemes()->removeAllObjects();
        bridge()->currentLibrarySwatches()->clear();
        // The bridge must stop listening before this manager shuts down, as the manager belongs to
        // the fixture and the bridge does not.
        libraries->deregisterDelegate(bridge().get());
        libraries->shutdown();
        VoruzaLibraryManager::setSharedInstance(previousManager);
        ScreenTest::TearDown();
        ns::testing::FileRoots::use("");
        (void)ns::testing::removeTree(dir);
    }
    static std::shared_ptr<VoruzaColorDesignLibrary> bridge() { return VoruzaColorDesignLibrary::sharedInstance(); }
    // Takes the height as well, and like useScreenWidth replaces the window and the driver, so
    // views added earlier stay with the old window.
    void useScreen(double width, double height)
    {
        ui::Screen::mainScreen()->setBounds({0, 0, width, height});
        ui::Screen::mainScreen()->setScale(2);
        window = ui::Window::create(ui::Screen::mainScreen()->bounds());
        window->setBackgroundColor(ui::Color{1, 1, 1, 1});
        window->makeKeyAndVisible();
        touches = std::make_unique<ui::testing::TouchDriver>(window);
    }
    std::size_t elementCount() const { return library->allElementsWithFilter(nullptr).size(); }

    std::string dir;
    voruza::testing::AuthScope auth;
    // GoogleTest constructs a new fixture for each test, so no test sees another's manager.
    std::shared_ptr<VoruzaLibraryManager> libraries = std::make_shared<VoruzaLibraryManager>();
    std::shared_ptr<VoruzaLibraryManager> previousManager;
    std::shared_ptr<VoruzaLibraryComposite> library;
};

} // namespace colorui::testing
