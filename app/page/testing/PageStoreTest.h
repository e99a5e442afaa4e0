/*
 * Gives page tests a store on disk, a context over it and a shared model in organizer mode, all
 * rebuilt for each test. SetUp redirects the file roots and resets the defaults before it opens
 * the store, and TearDown lets go of model and context before it deletes the folder. Tests call
 * newProject for a saved project and may inspect its manifest with a Python script.
 */
#pragma once

#include "app/model/Model.h"
#include "kit/assets/TWKAssetContext.h"
#include "kit/assets/TWKAssetKitInstallation.h"
#include "kit/assets/TWKCollectionAsset.h"
#include "kit/assets/TWKDocumentAsset.h"
#include "kit/assets/TWKProjectAsset.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/files/UserDefaults.h"
#include "platform/foundation/testing/Command.h"
#include "platform/foundation/testing/RemoveTree.h"
#include "platform/ui/kernel/Application.h"
#include "platform/ui/testing/ApplicationScope.h"
#include "platform/foundation/testing/FileRoots.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace pagetest {

namespace fs = std::filesystem;

using ns::testing::run;

// A real project store in a fresh folder, the model that sees it and a foreground application, on the
// manual clock.
class PageStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = fs::temp_directory_path() / ("pelloc-page-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        (void)ns::testing::removeTree(dir);
        // The removal just above clears what an earlier run with the same process id and test name
        // may have left.
        fs::create_directories(dir);
        ns::testing::FileRoots::use((dir / "roots").string());
        ns::UserDefaults::resetStandardUserDefaults();
        ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
        ns::ErrorPtr error;
        context = TWKAssetContext::createContextAtPath((dir / "store").string(), "user", 1, nullptr, "client",
                                                       "application/vnd.voruza.pelloc.project+dcx", "metadata",
                                                       "voruzapelloc", "pelloc", {}, &error);
        // A fatal failure here ends SetUp and skips the test body, but GoogleTest still runs
        // TearDown, which therefore has to cope with a null model and context.
        ASSERT_TRUE(context) << (error ? error->description() : "");
        model = std::make_shared<Model>();
        model->setAssetContext(TWKAssetContextHandle(context));
        model->setAppMode(AppMode::Organizer);
        // Code under test reaches the model through Model::instance(), so the fixture's model is
        // installed there.
        Model::setInstance(model);
        ui::Application::sharedApplication()->becomeActive();
    }

    void TearDown() override
    {
        Model::setInstance(nullptr);
        model.reset();
        context.reset();
        ns::UserDefaults::resetStandardUserDefaults();
        ns::testing::FileRoots::use("");
        ns::Bundle::setMainBundlePath("");
        // The store's housekeeping may still be deleting its unused files in here on a worker.
        const std::error_code failure = ns::testing::removeTree(dir);
        // Checks the folder itself; the error code serves just to explain a failure.
        EXPECT_FALSE(fs::exists(dir)) << failure.message();
    }

    // A saved project with one page, at the start of the project list.
    std::shared_ptr<TWKProjectAsset> newProject(const std::string& name = "Trip")
    {
        ns::ErrorPtr error;
        auto project = TWKProjectAsset::createProjectWithName(name, context->rootCollection(), &error);
        EXPECT_TRUE(project) << (error ? error->description() : "");
        if (project) {
            project->addDocument();
            // A null error means success; false saves without uploading.
            EXPECT_FALSE(project->saveAndSyncNow(false));
        }
        return project;
    }

    // Runs the system's python on a script; the project's manifest is at `manifest`.
    std::string python(const std::string& script)
    {
        const std::string file = (dir / "script.py").string();
        FILE* f = fopen(file.c_str(), "w");
        fputs(script.c_str(), f);
        fclose(f);
        // Standard error joins the output, so a Python traceback shows up in the returned text;
        // the quotes keep a path with spaces whole.
        return run(ns::testing::python3() + " '" + file + "' 2>&1");
    }
    std::string manifestPath(const std::shared_ptr<TWKProjectAsset>& project) const
    {
        return (dir / "store" / "projects" / project->guid() / "manifest").string();
    }

    // Declared first, so it is destroyed after the context and model pointers below.
    ui::testing::ApplicationScope app;
    fs::path dir;
    std::shared_ptr<TWKAssetContext> context;
    std::shared_ptr<Model> model;
};

} // namespace pagetest
