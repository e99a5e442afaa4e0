/*
 * Gives model tests a temporary root of their own and resets the shared user defaults once that
 * root is in place, so that what setPref stores does not carry over to the next test.
 */
#pragma once

#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/files/UserDefaults.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include "platform/foundation/testing/RemoveTree.h"
#include "platform/foundation/testing/FileRoots.h"

// Each test gets fresh folders and so its own user defaults file.
class DefaultsFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp overwrites the X's in place, so this has to be a writable array.
        char pattern[] = "/tmp/pelloc-model-XXXXXX";
        root_ = mkdtemp(pattern);
        ns::testing::FileRoots::use(root_);
        ns::UserDefaults::resetStandardUserDefaults();
    }
    void TearDown() override
    {
        ns::UserDefaults::resetStandardUserDefaults();
        ns::testing::FileRoots::use("");
        (void)ns::testing::removeTree(root_);
    }
    static void setPref(const std::string& key, const ns::Value& value)
    {
        ns::UserDefaults::standardUserDefaults()->setObject(value, key);
    }

    std::string root_;
};
