/*
 * Gives each store test a folder of its own, a store inside it, and helpers that fill the store
 * and read it back. SetUp() points the process-wide file roots into that folder, open() creates or
 * loads the context, and the helpers that make project records need that context. sql() and
 * python() look at the files from separate processes, so they see only what has reached the disk.
 * TearDown() lets go of the context before it resets the global paths and deletes the folder.
 */
#pragma once

#include "kit/assets/TWKAssetContext.h"
#include "kit/assets/TWKCollectionAsset.h"
#include "kit/assets/TWKProjectAsset.h"
#include "model/storage/dcx/VoruzaDCXComposite.h"
#include "model/storage/dcx/VoruzaDCXCompositeMutableBranch.h"
#include "platform/data/ManagedObjectContext.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/testing/Command.h"
#include "platform/foundation/testing/ManualClockScope.h"
#include "platform/foundation/testing/RemoveTree.h"
#include "platform/foundation/testing/FileRoots.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace assettest {

namespace fs = std::filesystem;

using ns::testing::run;

inline const char* kProjectType = "application/vnd.voruza.pelloc.project+dcx";

// A fresh folder for the process's roots and the store, on the manual clock.
class StoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Process id and test name keep tests that run side by side apart. What an earlier run
        // left under the same name is removed first.
        dir = fs::temp_directory_path() / ("pelloc-assets-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        (void)ns::testing::removeTree(dir);
        // A parameterised test has a slash in its name, as in "MergesThreeWays/3", which makes
        // this a nested path; create_directories makes the levels in between.
        fs::create_directories(dir);
        ns::testing::FileRoots::use((dir / "roots").string());
        ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
        root = (dir / "store" / "AssetContext").string();
    }
    void TearDown() override
    {
        context = nullptr;
        ns::testing::FileRoots::use("");
        ns::Bundle::setMainBundlePath("");
        // The store's housekeeping may still be deleting its unused files in here on a worker.
        const std::error_code failure = ns::testing::removeTree(dir);
        EXPECT_FALSE(fs::exists(dir)) << failure.message();
    }

    std::shared_ptr<TWKAssetContext> open(ns::ErrorPtr* error = nullptr)
    {
        // Without an `error` argument a failed start fails the test. With one the caller does the
        // checking and gets null on success.
        ns::ErrorPtr failure;
        context = TWKAssetContext::createContextAtPath(root, "user", 1, nullptr, "client", kProjectType, "metadata",
                                                       "voruzapelloc", "pelloc", {}, &failure);
        if (error)
            *error = failure;
        else
            EXPECT_FALSE(failure) << failure->description();
        return context;
    }
    // Closes the store the way a quit does: the records and the context go.
    void close() { context = nullptr; }

    std::string sql(const std::string& query)
    {
        // The query stands in double quotes on a shell command line, so it can hold single quotes
        // but no double quotes, dollar signs or backquotes.
        return run("sqlite3 '" + root + "/AssetContextCache.sqlite' \"" + query + "\"");
    }
    std::string python(const std::string& script)
    {
        // Going through a file spares the script any shell quoting. Error output is merged in, so
        // a traceback shows up in the compared text.
        std::string file = (dir / "script.py").string();
        FILE* f = fopen(file.c_str(), "w");
        fputs(script.c_str(), f);
        fclose(f);
        return run(ns::testing::python3() + " '" + file + "' 2>&1");
    }

    // A project composite folder with one component holding `text`.
    void writeComposite(const std::string& guid, long scheme, const std::string& text = "page bytes")
    {
        // The source stays in `dir` under a name made from the GUID, so a test can compare it with
        // the stored component later.
        std::string source = (dir / ("source-" + guid)).string();
        EXPECT_TRUE(ns::FileManager::defaultManager()->writeString(text, source));
        auto composite = VoruzaDCXComposite::createWithName("Project " + guid, std::string(kProjectType),
                                                            root + "/projects/" + guid, scheme, guid);
        // ASSERT_ needs a void function and leaves only this helper; the calling test goes on.
        ASSERT_TRUE(composite);
        ns::ErrorPtr error;
        ASSERT_TRUE(composite->current()->addComponent(std::string("page"), std::nullopt, std::string("text/plain"),
                                                       std::nullopt, std::string("page.txt"), nullptr, source, true,
                                                       &error))
            << (error ? error->description() : "");
        ASSERT_TRUE(composite->commitChangesWithError(&error)) << (error ? error->description() : "");
    }
    std::shared_ptr<TWKProjectAsset> addProject(const std::string& guid, const std::shared_ptr<TWKCollectionAsset>& to)
    {
        // The composite is on disk before createProject() is called with the same GUID. The index
        // assetCount() puts the project after the children the collection already has.
        writeComposite(guid, 0);
        auto project = context->createProject(guid);
        context->assetAcquired(project);
        EXPECT_FALSE(project->save());
        EXPECT_FALSE(to->addAsset(project, to->assetCount()));
        return project;
    }
    // A project record with a chosen creation date and an empty folder.
    std::shared_ptr<TWKProjectAsset> recordProject(const std::string& guid, double created)
    {
        auto project = TWKProjectAsset::initWithMimetype(std::string(kProjectType), guid,
                                                         ns::Date::dateWithTimeIntervalSince1970(created), context);
        context->assetAcquired(project);
        EXPECT_FALSE(project->save());
        return project;
    }

    ns::testing::ManualClockScope clock;
    fs::path dir;
    std::string root;
    std::shared_ptr<TWKAssetContext> context;
};

} // namespace assettest
