#include "platform/security/VendorIdentifier.h"

#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/objects/UUID.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include "platform/foundation/testing/RemoveTree.h"
#include "platform/foundation/testing/FileRoots.h"

namespace {

TEST(VendorIdentifierTest, MadeOnceAndKeptInTheLibraryFolder)
{
    char pattern[] = "/tmp/pelloc-vendor-XXXXXX";
    const std::string dir = ::mkdtemp(pattern);
    ns::testing::FileRoots::use(dir);
    auto first = sec::vendorIdentifier();
    ASSERT_TRUE(first.has_value());
    EXPECT_TRUE(ns::UUID::fromString(*first).has_value());
    EXPECT_EQ(sec::vendorIdentifier(), first);
    const std::string file = ns::FileManager::defaultManager()->libraryDirectory() + "/VendorIdentifier";
    EXPECT_TRUE(std::filesystem::exists(file));

    // A damaged file is replaced by a new identifier, which then stays.
    std::ofstream(file) << "not a uuid";
    auto second = sec::vendorIdentifier();
    ASSERT_TRUE(second.has_value());
    EXPECT_NE(second, first);
    EXPECT_EQ(sec::vendorIdentifier(), second);

    // Another installation (another Library folder) has another identifier.
    const std::string other = dir + "/other";
    std::filesystem::create_directories(other);
    ns::testing::FileRoots::use(other);
    EXPECT_NE(sec::vendorIdentifier(), second);
    ns::testing::FileRoots::use("");
    (void)ns::testing::removeTree(dir);
}

} // namespace
