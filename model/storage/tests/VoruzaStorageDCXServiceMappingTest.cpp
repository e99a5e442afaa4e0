#include "model/storage/VoruzaStorageDCXServiceMapping.h"

#include "model/storage/VoruzaStorageResource.h"
#include "model/storage/testing/RecordingDCXDoubles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using voruza::testing::RecordingComponent;
using voruza::testing::RecordingComposite;
using voruza::testing::RecordingManifest;

TEST(VoruzaStorageDCXServiceMapping, ComponentHrefs)
{
    struct Row {
        std::optional<std::string> href;
        std::optional<std::string> id;
        bool useVersion;
        std::optional<std::string> expected;
    };
    const std::vector<Row> rows = {
        {"assets/voruzapelloc/abc/", "c1", true, "assets/voruzapelloc/abc/c1;version=4"},
        {"assets/voruzapelloc/abc/", "c1", false, "assets/voruzapelloc/abc/c1"},
        {"assets/voruzapelloc/abc", "c1", true, "assets/voruzapelloc/abc/c1;version=4"},
        {"assets/voruzapelloc/abc", "c1", false, "assets/voruzapelloc/abc/c1"},
        {"https://cc.example.com/api/assets/x/abc", "c 1", false, "https://cc.example.com/api/assets/x/abc/c%201"},
        {std::nullopt, "c1", true, std::nullopt},
        {"assets/voruzapelloc/abc", std::nullopt, true, std::nullopt},
        // Ids that are not one plain path component name no file of this composite.
        {"assets/voruzapelloc/abc", "..", false, std::nullopt},
        {"assets/voruzapelloc/abc", ".", false, std::nullopt},
        {"assets/voruzapelloc/abc", "a/b", false, std::nullopt},
        {"assets/voruzapelloc/abc", "", false, std::nullopt},
        {"assets/voruzapelloc/abc", std::string("a\0b", 3), false, std::nullopt},
    };
    for (const auto& row : rows) {
        RecordingComponent c(row.id);
        c.setEtag("e1");
        c.setMd5("m1");
        c.setLength(ns::Value(42));
        c.setVersion("4");
        auto resource =
            VoruzaStorageDCXServiceMapping::resourceForComponent(c, row.href, std::string("/tmp/f"), row.useVersion);
        ASSERT_TRUE(resource);
        EXPECT_EQ(resource->href(), row.expected) << row.href.value_or("nil") << " " << row.id.value_or("nil");
        EXPECT_EQ(resource->name(), row.id);
        EXPECT_EQ(resource->type(), "image/png");
        EXPECT_EQ(resource->etag(), "e1");
        EXPECT_EQ(resource->md5(), "m1");
        EXPECT_EQ(resource->length(), ns::Value(42));
        EXPECT_EQ(resource->version(), "4");
        EXPECT_EQ(resource->path(), "/tmp/f");
    }
}

TEST(VoruzaStorageDCXServiceMapping, CompositeAndManifestResources)
{
    auto manifest = std::make_shared<RecordingManifest>();
    manifest->setEtag("m-etag");
    RecordingComposite bound("assets/voruzapelloc/abc", manifest);
    bound.collaboration = 2;
    auto directory = VoruzaStorageDCXServiceMapping::resourceForComposite(bound);
    ASSERT_TRUE(directory);
    EXPECT_EQ(directory->href(), "assets/voruzapelloc/abc");
    EXPECT_EQ(directory->type(), VoruzaStorageDirectoryContentType);
    EXPECT_EQ(directory->name(), "m-1");
    EXPECT_EQ(directory->collaboration(), 2);
    EXPECT_FALSE(directory->etag());

    RecordingComposite unloaded("assets/voruzapelloc/My%20Book", nullptr);
    EXPECT_EQ(VoruzaStorageDCXServiceMapping::resourceForComposite(unloaded)->name(), "My%20Book");
    EXPECT_FALSE(VoruzaStorageDCXServiceMapping::resourceForComposite(RecordingComposite(std::nullopt, manifest)));

    for (const char* href : {"assets/voruzapelloc/abc", "assets/voruzapelloc/abc/"}) {
        auto file =
            VoruzaStorageDCXServiceMapping::resourceForManifest(manifest.get(), RecordingComposite(href, nullptr));
        EXPECT_EQ(file->href(), "assets/voruzapelloc/abc/manifest");
        EXPECT_EQ(file->type(), "application/vnd.voruza.dcx-manifest+json");
        EXPECT_EQ(file->etag(), "m-etag");
        EXPECT_FALSE(file->name());
    }
}

TEST(VoruzaStorageDCXServiceMapping, SyncGroupNames)
{
    const std::vector<std::pair<std::optional<std::string>, std::optional<std::string>>> rows = {
        {"assets/voruzapelloc/abc", "voruzapelloc"},
        {"/assets/voruzapelloc/abc/", "voruzapelloc"},
        {"https://cc.example.com/api/assets/voruzapelloc/abc", "voruzapelloc"},
        {"/assets/my%20group/abc", "my group"},
        {"a/b/c/d", "c"},
        {"voruzapelloc/abc", std::nullopt},
        {"voruzapelloc/abc//", std::nullopt},
        {std::nullopt, std::nullopt},
    };
    for (const auto& [href, expected] : rows) {
        EXPECT_EQ(VoruzaStorageDCXServiceMapping::getSyncGroupNameForComposite(RecordingComposite(href, nullptr)),
                  expected)
            << href.value_or("nil");
    }
}

} // namespace
