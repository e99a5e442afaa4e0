#include "model/storage/VoruzaStorageResourceItem.h"

#include <gtest/gtest.h>

TEST(VoruzaStorageResourceItemTest, ResourceFromHrefIsNamedByItsLastComponentUnescaped)
{
    struct Case {
        const char* href;
        const char* name;
    } cases[] = {
        {"/assets/projects/7A3C-01", "7A3C-01"},
        {"/assets/projects/My%20Project/", "My Project"},
        {"/assets/projects/100%", "100%"}, // a broken escape stays as written
    };
    for (const auto& c : cases) {
        auto resource = VoruzaStorageResourceItem::resourceFromHref(c.href);
        EXPECT_EQ(resource->href(), std::string(c.href));
        EXPECT_EQ(resource->name(), std::string(c.name)) << c.href;
        EXPECT_FALSE(resource->etag());
    }
}
