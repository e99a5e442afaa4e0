#include "model/storage/VoruzaStorageDCXServiceMapping.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class TestComponent : public VoruzaDCXAbstractComponent {
public:
    std::optional<std::string> id, ver;
    std::optional<std::string> componentId() const override { return id; }
    std::optional<std::string> type() const override { return std::string("image/png"); }
    std::optional<std::string> etag() const override { return std::string("e1"); }
    std::optional<std::string> md5() const override { return std::string("m1"); }
    ns::Value length() const override { return ns::Value(42); }
    std::optional<std::string> version() const override { return ver; }
};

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
        TestComponent c;
        c.id = row.id;
        c.ver = "4";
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

} // namespace
