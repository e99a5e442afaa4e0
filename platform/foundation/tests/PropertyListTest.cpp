#include "platform/foundation/Error.h"
#include "platform/foundation/PropertyList.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <limits>

using namespace ns;

namespace {

Value sampleTree()
{
    return Value(Dictionary::create({
        {"flag", true},
        {"negative", -42},
        {"big", std::numeric_limits<std::uint64_t>::max()},
        {"real", 2.5},
        {"whole", 2.0},
        {"text", "h\u00e9llo <&>"},
        {"bytes", Data::fromString(std::string("\0\x01\xff", 3))},
        {"when", Date::dateWithTimeIntervalSince1970(1700000000.25)},
        {"list", Array::create({1, "two", Dictionary::create({{"deep", false}})})},
        {"empty", Dictionary::create()},
    }));
}

} // namespace

class PropertyListFormats : public ::testing::TestWithParam<PropertyListFormat> {};

TEST_P(PropertyListFormats, RoundTripKeepsKindsAndValues)
{
    Value tree = sampleTree();
    auto data = PropertyListSerialization::dataWithPropertyList(tree, GetParam());
    ASSERT_TRUE(data);
    PropertyListFormat detected{};
    auto back = PropertyListSerialization::propertyListWithData(*data, nullptr, &detected);
    ASSERT_TRUE(back);
    EXPECT_EQ(detected, GetParam());
    auto d = back->dictionary();
    ASSERT_TRUE(d);
    EXPECT_EQ(d->objectForKey("flag").kind(), Value::Kind::Bool);
    EXPECT_EQ(d->objectForKey("negative").kind(), Value::Kind::Signed);
    EXPECT_EQ(d->objectForKey("negative").integerValue(), -42);
    EXPECT_EQ(d->objectForKey("big").kind(), Value::Kind::Unsigned);
    EXPECT_EQ(d->objectForKey("big").unsignedValue(), std::numeric_limits<std::uint64_t>::max());
    EXPECT_EQ(d->objectForKey("whole").kind(), Value::Kind::Real);
    // XML dates carry whole seconds only.
    double when = d->objectForKey("when").date()->timeIntervalSince1970();
    EXPECT_NEAR(when, 1700000000.25, GetParam() == PropertyListFormat::XML ? 1.0 : 1e-6);
    d->setObject(Value(Date::dateWithTimeIntervalSince1970(1700000000.25)), "when");
    EXPECT_EQ(*back, tree);
}

TEST_P(PropertyListFormats, PythonPlistlibReadsWhatWeWrite)
{
    nstest::TempDir dir;
    ASSERT_TRUE(PropertyListSerialization::writePropertyList(sampleTree(), dir / "out.plist", GetParam()));
    std::string out = nstest::python(dir.path(), R"(
import plistlib, sys
with open(sys.argv[0].replace('script.py', 'out.plist'), 'rb') as f:
    d = plistlib.load(f)
for k in sorted(d):
    v = d[k]
    if k == 'when':
        v = int(v.timestamp()) if v.tzinfo else int((v - __import__('datetime').datetime(1970, 1, 1)).total_seconds())
    print(k, type(v).__name__, repr(v))
)");
    EXPECT_EQ(out, "big int 18446744073709551615\n"
                   "bytes bytes b'\\x00\\x01\\xff'\n"
                   "empty dict {}\n"
                   "flag bool True\n"
                   "list list [1, 'two', {'deep': False}]\n"
                   "negative int -42\n"
                   "real float 2.5\n"
                   "text str 'h\u00e9llo <&>'\n"
                   "when int 1700000000\n"
                   "whole float 2.0\n");
}

INSTANTIATE_TEST_SUITE_P(Both, PropertyListFormats,
                         ::testing::Values(PropertyListFormat::XML, PropertyListFormat::Binary));

TEST(PropertyList, ReadsPythonPlistlibOutput)
{
    nstest::TempDir dir;
    for (const char* fmt : {"FMT_XML", "FMT_BINARY"}) {
        std::string out = nstest::python(dir.path(), std::string(R"(
import plistlib, datetime
d = {'i': -7, 'u': 2**64 - 1, 'r': 0.5, 'b': False, 's': 'x', 'data': b'\x00z',
     'date': datetime.datetime(2020, 1, 2, 3, 4, 5), 'a': [1, [2]]}
with open(__file__.replace('script.py', 'in.plist'), 'wb') as f:
    plistlib.dump(d, f, fmt=plistlib.)") + fmt + ")\n");
        ASSERT_EQ(out, "");
        ErrorPtr error;
        auto v = PropertyListSerialization::propertyListWithContentsOfFile(dir / "in.plist", &error);
        ASSERT_TRUE(v) << fmt << " " << (error ? error->description() : "");
        auto d = v->dictionary();
        EXPECT_EQ(d->objectForKey("i").kind(), Value::Kind::Signed);
        EXPECT_EQ(d->objectForKey("i").integerValue(), -7);
        EXPECT_EQ(d->objectForKey("u").kind(), Value::Kind::Unsigned) << fmt;
        EXPECT_EQ(d->objectForKey("r"), Value(0.5));
        EXPECT_EQ(d->objectForKey("b"), Value(false));
        EXPECT_EQ(d->objectForKey("data"), Value(Data::fromString(std::string("\0z", 2))));
        EXPECT_EQ(d->objectForKey("date").date()->timeIntervalSince1970(), 1577934245.0);
        EXPECT_EQ(d->objectForKey("a"), Value(Array::create({1, Array::create({2})})));
    }
}

TEST(PropertyList, StringsAndKeysWithAZeroByteInsideEndThereInsteadOfAborting)
{
    nstest::TempDir dir;
    std::string out = nstest::python(dir.path(), R"(
import plistlib
with open(__file__.replace('script.py', 'in.plist'), 'wb') as f:
    plistlib.dump({'s': 'a\x00b', 'k\x00ey': 1, 'ünï': 2, 'x' * 300: 3}, f, fmt=plistlib.FMT_BINARY)
)");
    ASSERT_EQ(out, "");
    auto v = PropertyListSerialization::propertyListWithContentsOfFile(dir / "in.plist");
    ASSERT_TRUE(v);
    // libplist keeps such a string only up to its zero byte.
    EXPECT_EQ(v->dictionary()->objectForKey("s"), Value("a"));
    EXPECT_EQ(v->dictionary()->objectForKey("k"), Value(1)); // so does a key
    EXPECT_EQ(v->dictionary()->objectForKey("ünï"), Value(2));
    EXPECT_EQ(v->dictionary()->objectForKey(std::string(300, 'x')), Value(3));
}

TEST(PropertyList, RejectsWhatItCannotHoldOrRead)
{
    ErrorPtr error;
    for (Value bad : {Value(Array::create({1, Value()})), Value(Error::create("D", 1)), Value("\xff"),
                      Value(Dictionary::create({{"\xc3", 1}}))}) {
        error = nullptr;
        EXPECT_FALSE(PropertyListSerialization::dataWithPropertyList(bad, PropertyListFormat::XML, &error));
        ASSERT_TRUE(error);
        EXPECT_EQ(error->domain(), kCocoaErrorDomain);
        EXPECT_EQ(error->code(), kPropertyListWriteInvalidError);
    }

    for (std::string bad : {"", "not a plist", "bplist00garbage", "<plist><dict><key>a</key></plist>"}) {
        error = nullptr;
        EXPECT_FALSE(PropertyListSerialization::propertyListWithData(Data::fromString(bad), &error)) << bad;
        ASSERT_TRUE(error) << bad;
        EXPECT_EQ(error->code(), kPropertyListReadCorruptError);
    }
}
