/*
 * Checks that object graphs survive a trip through the keyed archiver and unarchiver, and that
 * damaged input decodes to nothing. Point supplies both halves of the coding contract: it writes
 * its fields under keys, and a factory registered under its class name reads them back. Some tests
 * also open or build archives through the property list serializer, so they depend on the keys
 * $archiver, $top, $class and $fields.
 */
#include "platform/foundation/archives/KeyedArchive.h"
#include "platform/foundation/objects/Error.h"
#include "platform/foundation/archives/PropertyList.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A small coded class with a nested object and a list of them.
class Point : public ns::Coding {
public:
    Point(std::int64_t x, std::string label, std::shared_ptr<const Point> next = nullptr,
          std::vector<ns::CodingPtr> children = {})
        : x(x), label(std::move(label)), next(std::move(next)), children(std::move(children))
    {
    }
    // Must be the same text as the name given to registerClass, since decoding finds the factory
    // by the name stored in the archive.
    std::string archiveClassName() const override { return "TestPoint"; }
    void encodeWithCoder(ns::KeyedArchiver& coder) const override
    {
        coder.encodeInteger(x, "x");
        coder.encodeObject(ns::Value(label), "label");
        // A missing next is simply not written; on decoding, the absent key ends up as a null
        // pointer again.
        if (next) {
            coder.encodeObject(next, "next");
        }
        coder.encodeObjects(children, "children");
    }
    // Copies the pointers, not what they point to, so the copy shares next and the children with
    // the original.
    ns::CodingPtr copyObject() const override { return std::make_shared<Point>(*this); }

    // Each test that decodes a Point calls this itself, so it also works when run alone; a second
    // registration under the same name has to be harmless.
    static void registerClass()
    {
        ns::KeyedUnarchiver::registerClass("TestPoint", [](ns::KeyedUnarchiver& coder) -> ns::CodingPtr {
            auto label = coder.decodeString("label");
            // The label is the one required field. Returning null makes the whole decode fail,
            // which the malformed archive with empty fields relies on.
            if (!label) {
                return nullptr;
            }
            // An object of another class under this key gives null here and not a wrongly typed
            // pointer.
            auto next = std::dynamic_pointer_cast<const Point>(coder.decodeCodingObject("next"));
            return std::make_shared<Point>(coder.decodeInteger("x"), *label, next, coder.decodeObjects("children"));
        });
    }

    std::int64_t x;
    std::string label;
    std::shared_ptr<const Point> next;
    std::vector<ns::CodingPtr> children;
};

ns::Data archive(const ns::Archivable& root)
{
    auto data = ns::KeyedArchiver::archivedDataWithRootObject(root);
    EXPECT_TRUE(data.has_value());
    // A failed archive is recorded by the EXPECT above without ending the test; the empty data
    // then lets the caller go on without dereferencing an empty optional.
    return data.value_or(ns::Data());
}

TEST(KeyedArchiveTest, PropertyListValuesRoundTripAndStayPlainValues)
{
    auto dictionary = ns::Dictionary::create(
        {{"name", ns::Value("a")},
         {"n", ns::Value(-3)},
         {"u", ns::Value(7u)},
         {"r", ns::Value(1.5)},
         {"flag", ns::Value(true)},
         {"bytes", ns::Value(ns::Data(std::vector<std::uint8_t>{0, 1, 2}))},
         {"when", ns::Value(ns::Date::dateWithTimeIntervalSince1970(1e9))},
         {"list", ns::Value(ns::Array::create({ns::Value(1), ns::Value(), ns::Value("x")}))},
         // Keys of the archive's own shape must not turn the dictionary into something else.
         {"inner",
          ns::Value(ns::Dictionary::create({{"$class", ns::Value("TestPoint")}, {"$fields", ns::Value(1)}}))}});
    const ns::Data data = archive(ns::Value(dictionary));

    auto back = ns::KeyedUnarchiver::unarchiveObjectWithData(data);
    ASSERT_TRUE(back.has_value());
    // The inner dictionary carries the $class key with a name that may be registered, so this and
    // the equality below show that it was not taken for a coded object.
    ASSERT_FALSE(back->isObject());
    EXPECT_EQ(back->value(), ns::Value(dictionary));

    // It is a binary property list whose top holds the dictionary as a plain property-list dictionary.
    ns::PropertyListFormat format{};
    auto plist = ns::PropertyListSerialization::propertyListWithData(data, nullptr, &format);
    ASSERT_TRUE(plist.has_value());
    EXPECT_EQ(format, ns::PropertyListFormat::Binary);
    // Reads the same bytes without the unarchiver, which pins the stored layout: the root is under
    // $top and its keys are directly visible there.
    auto top = plist->dictionary()->objectForKey("$top").dictionary();
    ASSERT_TRUE(top);
    EXPECT_EQ(top->objectForKey("name"), ns::Value("a"));
}

TEST(KeyedArchiveTest, CodedObjectsDecodeByRegisteredClassName)
{
    Point::registerClass();
    auto leaf = std::make_shared<Point>(2, "leaf");
    // The same leaf is reached three times, once as next and twice as a child. The checks cover
    // its content and the count of children, not whether the decoded pointers are shared.
    auto root = std::make_shared<Point>(1, "root", leaf, std::vector<ns::CodingPtr>{leaf, leaf});
    auto back = ns::KeyedUnarchiver::unarchiveObjectWithData(archive(root));
    ASSERT_TRUE(back && back->isObject());
    auto point = back->objectAs<Point>();
    ASSERT_TRUE(point);
    EXPECT_EQ(point->x, 1);
    EXPECT_EQ(point->label, "root");
    ASSERT_TRUE(point->next);
    EXPECT_EQ(point->next->label, "leaf");
    EXPECT_EQ(point->children.size(), 2u);
}

TEST(KeyedArchiveTest, MalformedArchivesAndUnknownClassesDecodeToNothing)
{
    // TestPoint has to be known here, so that its cases fail because of their fields and not
    // because of an unknown class.
    Point::registerClass();
    const ns::Data good = archive(std::make_shared<Point>(1, "p"));
    std::vector<ns::Data> bad;
    bad.push_back(ns::Data());
    // A real archive cut in half: it begins correctly but ends too soon.
    bad.push_back(ns::Data(good.bytes(), good.length() / 2));
    bad.push_back(ns::Data::fromString("not a property list"));
    // A plist that is not one of our archives.
    bad.push_back(*ns::PropertyListSerialization::dataWithPropertyList(ns::Value(ns::Array::create()),
                                                                       ns::PropertyListFormat::Binary));
    // An unknown class, a class name that is not text, fields that are not a dictionary, a decoder that
    // gives up (no label).
    for (const ns::Value& top :
         {ns::Value(ns::Dictionary::create(
              {{"$class", ns::Value("Nobody")}, {"$fields", ns::Value(ns::Dictionary::create())}})),
          ns::Value(ns::Dictionary::create({{"$class", ns::Value(3)}})),
          ns::Value(ns::Dictionary::create({{"$class", ns::Value("TestPoint")}, {"$fields", ns::Value(2)}})),
          ns::Value(ns::Dictionary::create(
              {{"$class", ns::Value("TestPoint")}, {"$fields", ns::Value(ns::Dictionary::create())}})),
          ns::Value(ns::Array::create({ns::Value(ns::Dictionary::create({{"$class", ns::Value("Nobody")}}))}))}) {
        // Each top is wrapped with the archiver's own marker, so the outer form is accepted and
        // the refusal has to come from what lies under $top.
        auto outer = ns::Dictionary::create({{"$archiver", ns::Value("PellocKeyedArchiver")}, {"$top", top}});
        bad.push_back(
            *ns::PropertyListSerialization::dataWithPropertyList(ns::Value(outer), ns::PropertyListFormat::Binary));
    }
    for (std::size_t i = 0; i < bad.size(); ++i) {
        // Cases 0 to 3 are broken or foreign data, and 4 to 8 are the wrapped tops in their order;
        // case 7, for example, is the Point without a label.
        EXPECT_FALSE(ns::KeyedUnarchiver::unarchiveObjectWithData(bad[i]).has_value()) << "case " << i;
    }
    // Error values cannot be archived.
    EXPECT_FALSE(ns::KeyedArchiver::archivedDataWithRootObject(
                     ns::Value(ns::Dictionary::create({{"e", ns::Value(ns::Error::create("d", 1))}})))
                     .has_value());
}

} // namespace
