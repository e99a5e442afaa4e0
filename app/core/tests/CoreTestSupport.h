/*
 * Gives each test a folder, user defaults and a model of its own, and puts recorders where the
 * analytics client and the crash kit would be. Tests act through the real classes and read the
 * calls back from the analytics and kit members. The shared instances are process-wide, so set-up
 * replaces them every time.
 */
#pragma once

#include "analytics/testing/RVQMobileRecorder.h"
#include "app/analytics/AnalyticService.h"
#include "app/core/AnalyticsCommands.h"
#include "app/core/CrashReporter.h"
#include "app/core/CrashReporterKit.h"
#include "app/core/testing/RecordingCrashReporterKit.h"
#include "app/model/Model.h"
#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/files/UserDefaults.h"
#include "platform/foundation/testing/SharedInstance.h"
#include "platform/foundation/testing/FileRoots.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>

// Fresh folders, defaults and recording stand-ins for the analytics client and the crash kit.
class CoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::random_device rd;
        dir_ = std::filesystem::temp_directory_path() / ("pelloc-core-" + std::to_string(rd()));
        std::filesystem::create_directories(dir_);
        ns::testing::FileRoots::use(dir_.string());
        ns::UserDefaults::resetStandardUserDefaults();
        analytics = std::make_shared<RVQMobileRecorder>();
        RVQMobile::setClient(analytics);
        kit = std::make_shared<RecordingCrashReporterKit>();
        CrashReporterKit::setSharedManager(kit);
        // Dropped after the folder, defaults and recorders are in place, so the instances made
        // next are built on those and carry nothing over from an earlier test.
        ns::testing::SharedInstance<CrashReporter>::drop();
        ns::testing::SharedInstance<AnalyticService>::drop();
        ns::ErrorPtr error;
        model =
            Model::createWithStoragePath((dir_ / "ModelStorage").string(), 1, "client", std::nullopt, nullptr, &error);
        Model::setInstance(model);
    }

    void TearDown() override
    {
        Model::setInstance(nullptr);
        ns::UserDefaults::resetStandardUserDefaults();
        // With an error code, remove_all reports a failure without throwing out of TearDown.
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

    std::shared_ptr<RVQMobileRecorder> analytics;
    std::shared_ptr<RecordingCrashReporterKit> kit;
    std::shared_ptr<Model> model;

private:
    std::filesystem::path dir_;
};
