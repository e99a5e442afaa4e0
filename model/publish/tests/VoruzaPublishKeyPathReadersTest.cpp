#include "model/publish/VoruzaPublishKeyPathReaders.h"

#include "model/publish/VoruzaPublishBaseModel.h"
#include "platform/foundation/Exception.h"
#include "platform/foundation/JSON.h"

#include <gtest/gtest.h>

namespace {

ns::Value json(const char* text)
{
    return *ns::JSONSerialization::JSONObjectWithData(std::string_view(text));
}

TEST(VoruzaPublishKeyPathReadersTest, EachReaderKeepsItsTypeAndItsAnswerForMissingNullOrWrongValues)
{
    const ns::Value reply = json(R"({"n":5,"s":"12","z":0,"nul":null,"when":1700000000,"whenText":"1700000000",
        "stats":{"items":{"count":3}},"list":[{"count":4}],"dict":{"a":1},"arr":[1]})");
    // Numbers: a string stays a string in both readers.
    EXPECT_EQ(VoruzaPublishNumberKeyPathNilIfNull(reply, "s"), ns::Value("12"));
    EXPECT_EQ(VoruzaPublishNumberKeyPathZeroIfNull(reply, "s"), ns::Value("12"));
    EXPECT_EQ(VoruzaPublishNumberKeyPathNilIfNull(reply, "n"), ns::Value(5));
    EXPECT_EQ(VoruzaPublishNumberKeyPathNilIfNull(reply, "nul"), std::nullopt);
    EXPECT_EQ(VoruzaPublishNumberKeyPathZeroIfNull(reply, "nul"), ns::Value(0));
    EXPECT_EQ(VoruzaPublishNumberKeyPathZeroIfNull(reply, "dict"), ns::Value(0));
    // Dotted paths walk dictionaries, never arrays.
    EXPECT_EQ(VoruzaPublishNumberKeyPathNilIfNull(reply, "stats.items.count"), ns::Value(3));
    EXPECT_EQ(VoruzaPublishNumberKeyPathNilIfNull(reply, "list.count"), std::nullopt);
    EXPECT_EQ(VoruzaPublishNumberKeyPathNilIfNull(reply, "n.count"), std::nullopt);
    EXPECT_EQ(VoruzaPublishNumberKeyPathNilIfNull(json("[1]"), "n"), std::nullopt);
    // Dates: a number other than 0 only.
    ASSERT_TRUE(VoruzaPublishDateKeyPathNilIfNull(reply, "when"));
    EXPECT_EQ(VoruzaPublishDateKeyPathNilIfNull(reply, "when")->timeIntervalSince1970(), 1700000000.0);
    for (const char* path : {"z", "nul", "whenText", "missing"})
        EXPECT_FALSE(VoruzaPublishDateKeyPathNilIfNull(reply, path)) << path;
    // Texts, dictionaries and arrays.
    EXPECT_EQ(VoruzaPublishStringKeyPathNilIfNull(reply, "s"), "12");
    EXPECT_EQ(VoruzaPublishStringKeyPathNilIfNull(reply, "n"), std::nullopt);
    EXPECT_EQ(VoruzaPublishStringKeyPathEmptyIfNull(reply, "nul"), "");
    EXPECT_TRUE(VoruzaPublishDictKeyPathNilIfNull(reply, "dict"));
    EXPECT_FALSE(VoruzaPublishDictKeyPathNilIfNull(reply, "arr"));
    EXPECT_TRUE(VoruzaPublishArrayKeyPathNilIfNull(reply, "arr"));
    EXPECT_FALSE(VoruzaPublishArrayKeyPathNilIfNull(reply, "dict"));
}

TEST(VoruzaPublishKeyPathReadersTest, TheBaseModelHasNoMappingOrCopyOfItsOwn)
{
    EXPECT_THROW((void)VoruzaPublishBaseModel::objectFromJson(ns::Value()), ns::InvalidArgumentException);
    VoruzaPublishBaseModel model;
    EXPECT_THROW((void)model.copyObject(), ns::InvalidArgumentException);
    EXPECT_TRUE(model.dictionary()->empty());
    EXPECT_FALSE(model.sourceImageURL());
}

} // namespace
