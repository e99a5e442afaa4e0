/*
 * Sets up a BrushesManager that tests can drive by hand and look into. A test describes a brush
 * with a BrushSpec; addBrush makes a real archive of it and hangs that on an element of a library
 * double. makeManager is called by the test and not by SetUp, so libraries and folders can be
 * prepared before the manager exists. What comes of it is read through the manager's resolver
 * cache and through the events the delegate recorded.
 */
#pragma once

#include "brushdata/Brush.h"
#include "brushdata/BrushesManager.h"
#include "brushdata/ResolverCache.h"

#include "LibraryTestSupport.h"

#include "model/auth/testing/VoruzaAuthDouble.h"
#include "model/storage/library/testing/VoruzaLibraryDouble.h"
#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/runloop/RunLoop.h"
#include "platform/foundation/files/UserDefaults.h"
#include "platform/ui/testing/ApplicationScope.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>
#include "platform/foundation/testing/RemoveTree.h"
#include "platform/foundation/testing/FileRoots.h"

namespace managertest {

using namespace librarytest;

inline const std::string kGeneric = "application/vnd.voruza.brush+zip";
inline const std::string kRibbonType = "application/vnd.voruza.ribbon.brush+zip";
inline const std::string kScatterType = "application/vnd.voruza.scatter.brush+zip";
inline const std::string kVectorType = "application/vnd.voruza.vector.brush+zip";

// Keeps the callbacks in the order they came. The lock guards both writing and reading, and
// events() returns a copy, so a caller can walk it while more are recorded.
class RecordingDelegate : public BrushesManagerDelegate {
public:
    void brushesListUpdated(BrushesManager&) override { record("updated"); }
    void brushesListFinishedLoading(BrushesManager&) override { record("finished"); }
    std::vector<std::string> events()
    {
        std::lock_guard lock(mutex_);
        return events_;
    }
    long count(const std::string& event)
    {
        std::lock_guard lock(mutex_);
        return std::count(events_.begin(), events_.end(), event);
    }
    void clear()
    {
        std::lock_guard lock(mutex_);
        events_.clear();
    }

private:
    void record(const char* event)
    {
        std::lock_guard lock(mutex_);
        events_.push_back(event);
    }
    std::mutex mutex_;
    std::vector<std::string> events_;
};

// A brushes manager over a fresh folder, with the manual clock, a fresh application object, the identity
// and design-library doubles, and standard user defaults of its own.
class ManagerFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = scratch(::testing::UnitTest::GetInstance()->current_test_info()->name());
        // The file roots move before the defaults are reset, and TearDown resets the defaults
        // before moving the roots back. Both resets thus happen while the roots lie in this test's
        // folder.
        ns::testing::FileRoots::use((root / "roots").string());
        ns::UserDefaults::resetStandardUserDefaults();
    }
    void TearDown() override
    {
        // The global instance is cleared before the fixture gives up its own reference, and the
        // folder is removed after both.
        BrushesManager::setInstance(nullptr);
        manager.reset();
        ns::UserDefaults::resetStandardUserDefaults();
        ns::testing::FileRoots::use("");
        (void)ns::testing::removeTree(root);
    }

    fs::path data() const { return root / "data"; }
    fs::path brushes() const { return data() / "Brushes"; }
    // The application's data folder is there before its brushes are.
    void makeManager()
    {
        fs::create_directories(data());
        manager = BrushesManager::initWithDataDirectory(data().string());
        // The delegate is set before the manager becomes the shared instance, so code that finds
        // it there finds it with its delegate.
        manager->setDelegate(delegate);
        BrushesManager::setInstance(manager);
    }
    voruza::testing::LibraryManagerDouble& libraries() { return libraryScope.manager(); }
    static void pump() { ns::RunLoop::main().runUntilIdle(); }
    std::shared_ptr<brushdata::Brush> brush(const std::string& guid)
    {
        return manager->getResolverCache()->GetBrushByGUID(guid);
    }
    std::set<std::string> groupsOf(const std::string& guid)
    {
        auto b = brush(guid);
        // An unknown brush and a brush in no group both give an empty set; use brush() to tell
        // them apart.
        if (!b)
            return {};
        auto members = b->groupMembers();
        return {members.begin(), members.end()};
    }
    // The element and representation of a library brush; its archive is made from `spec`.
    std::shared_ptr<voruza::testing::LibraryElementDouble>
    addBrush(voruza::testing::LibraryDouble& library, const std::string& elementId, const std::string& elementName,
             double created, const BrushSpec& spec, const std::vector<std::string>& types = {kGeneric},
             voruza::testing::FileAnswer answer = voruza::testing::FileAnswer::Deliver)
    {
        // One archive serves all the given types. It is written to root, outside data(), so the
        // manager's own store does not come across it, and it is named by GUID, so specs with the
        // same GUID share a path.
        const fs::path archive = makeArchive(root, spec);
        auto element = library.addElement(elementId, elementName, created);
        for (const std::string& type : types)
            library.addRepresentation(element, type, archive.string(), answer);
        return element;
    }

    // The scopes are declared before `manager`, so they outlive it even if it is still set when
    // the fixture is destroyed.
    ui::testing::ApplicationScope app;
    voruza::testing::AuthScope auth;
    voruza::testing::LibraryManagerScope libraryScope;
    fs::path root;
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
    std::shared_ptr<BrushesManager> manager;
};

// What groupsOf() is compared with for a brush that is in the local store and also comes from a
// library.
inline const std::set<std::string> kLibraryGroups = {brushdata::kLocalStoreGroup, brushdata::kDesignLibraryGroup};

} // namespace managertest
