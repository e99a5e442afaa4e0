/*
 * Checks property list reading and writing in XML and binary, both against the library itself and
 * against Python's plistlib as an independent reader and writer. Values go out through
 * PropertyListSerialization and come back through it or a Python script, which meet in files of a
 * shared temporary directory. Other tests feed hand-built bytes or text that no valid writer
 * produces and expect a refusal with an error code. Equality of whole trees is backed by checks of
 * kind and sign where equal values could hide a difference.
 */
#include "platform/foundation/objects/Error.h"
#include "platform/foundation/archives/PropertyList.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace ns;

namespace {

// Holds values that are easy to lose in a round trip: the largest unsigned 64-bit number, which no
// signed type can hold, a real with no fraction, text that XML must escape, bytes containing zero,
// a date with a quarter second, and an empty dictionary. The bytes are given an explicit length of
// 3, since the literal starts with a zero. Adding an entry here also changes the text expected
// from Python below.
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

// The parameter is the format to write, so each TEST_P body runs once for XML and once for binary.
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
    // Kinds are checked apart from values, so that 2.0 coming back as an integer 2, or true as 1,
    // is caught here.
    EXPECT_EQ(d->objectForKey("flag").kind(), Value::Kind::Bool);
    EXPECT_EQ(d->objectForKey("negative").kind(), Value::Kind::Signed);
    EXPECT_EQ(d->objectForKey("negative").integerValue(), -42);
    EXPECT_EQ(d->objectForKey("big").kind(), Value::Kind::Unsigned);
    EXPECT_EQ(d->objectForKey("big").unsignedValue(), std::numeric_limits<std::uint64_t>::max());
    EXPECT_EQ(d->objectForKey("whole").kind(), Value::Kind::Real);
    // XML dates carry whole seconds only.
    double when = d->objectForKey("when").date()->timeIntervalSince1970();
    // In XML the date comes back without its fraction, 0.25 s away from the original, so a
    // tolerance of one second is allowed. Binary stores a double and has to match closely.
    EXPECT_NEAR(when, 1700000000.25, GetParam() == PropertyListFormat::XML ? 1.0 : 1e-6);
    // Puts the exact date back into the tree that was read, so the comparison of whole trees isn't
    // failed by the fraction XML dropped. The date itself was checked just above.
    d->setObject(Value(Date::dateWithTimeIntervalSince1970(1700000000.25)), "when");
    EXPECT_EQ(*back, tree);
}

TEST_P(PropertyListFormats, PythonPlistlibReadsWhatWeWrite)
{
    nstest::TempDir dir;
    ASSERT_TRUE(PropertyListSerialization::writePropertyList(sampleTree(), dir / "out.plist", GetParam()));
    // The script finds the plist beside itself by swapping its own file name. It turns the date
    // into whole seconds, which drops the 0.25 that only binary keeps, so one expected text serves
    // both formats.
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
        // The script text ends right after "plistlib." and the format name is pasted on, giving
        // for instance fmt=plistlib.FMT_XML. A successful run prints nothing.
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
        // 2**64 - 1 is beyond the signed range, so it has to come back as unsigned, while -7 stays
        // signed.
        EXPECT_EQ(d->objectForKey("u").kind(), Value::Kind::Unsigned) << fmt;
        EXPECT_EQ(d->objectForKey("r"), Value(0.5));
        EXPECT_EQ(d->objectForKey("b"), Value(false));
        EXPECT_EQ(d->objectForKey("data"), Value(Data::fromString(std::string("\0z", 2))));
        // plistlib writes a datetime without a zone as UTC. 2020-01-02 starts at 1577923200, and
        // 03:04:05 adds 11045 seconds.
        EXPECT_EQ(d->objectForKey("date").date()->timeIntervalSince1970(), 1577934245.0);
        EXPECT_EQ(d->objectForKey("a"), Value(Array::create({1, Array::create({2})})));
    }
}

TEST(PropertyList, ZeroBytesSurviveBinaryAndAreRefusedByXML)
{
    nstest::TempDir dir;
    // The keys cover three string encodings of the binary form: ASCII with a zero inside, UTF-16
    // for the non-ASCII letters, and a length of 300, which doesn't fit in the marker byte and
    // follows as a separate integer.
    std::string out = nstest::python(dir.path(), R"(
import plistlib
with open(__file__.replace('script.py', 'in.plist'), 'wb') as f:
    plistlib.dump({'s': 'a\x00b', 'k\x00ey': 1, 'ünï': 2, 'x' * 300: 3}, f, fmt=plistlib.FMT_BINARY)
)");
    ASSERT_EQ(out, "");
    auto v = PropertyListSerialization::propertyListWithContentsOfFile(dir / "in.plist");
    ASSERT_TRUE(v);
    const auto d = v->dictionary();
    // Strings with a zero inside are built with an explicit length, because a bare literal would
    // end at the zero and compare as "a".
    EXPECT_EQ(d->objectForKey("s"), Value(std::string("a\0b", 3)));
    EXPECT_EQ(d->objectForKey(std::string("k\0ey", 4)), Value(1));
    EXPECT_EQ(d->objectForKey("ünï"), Value(2));
    EXPECT_EQ(d->objectForKey(std::string(300, 'x')), Value(3));

    // Written back in binary, plistlib sees every byte; XML cannot carry a zero byte at all.
    ASSERT_TRUE(PropertyListSerialization::writePropertyList(*v, dir / "out.plist", PropertyListFormat::Binary));
    out = nstest::python(dir.path(), R"(
import plistlib
d = plistlib.load(open(__file__.replace('script.py', 'out.plist'), 'rb'))
print(repr(d['s']), repr(d['k\x00ey']))
)");
    EXPECT_EQ(out, "'a\\x00b' 1\n");
    ErrorPtr error;
    EXPECT_FALSE(PropertyListSerialization::dataWithPropertyList(*v, PropertyListFormat::XML, &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), kPropertyListWriteInvalidError);
    // The validity check has to agree with the writer: what it rejects for XML is what
    // dataWithPropertyList just refused, while the same tree is fine in binary.
    EXPECT_FALSE(PropertyListSerialization::isValidForFormat(*v, PropertyListFormat::XML));
    EXPECT_TRUE(PropertyListSerialization::isValidForFormat(*v, PropertyListFormat::Binary));
    // A character reference is the other way a zero could enter XML text, so the reader refuses it
    // as well.
    EXPECT_FALSE(
        PropertyListSerialization::propertyListWithData(Data::fromString("<plist><string>a&#0;b</string></plist>")));
}

namespace {

// A binary list of `depth` arrays, each holding the next, built by hand: what no writer of ours makes.
Data deepBinary(std::size_t depth)
{
    // The layout is header, objects, offset table, trailer. For depth 2, object 0 sits at offset 8
    // as A1 00 00 00 01, object 1 at 13 as A0, and the table starts at 14.
    std::string out = "bplist00";
    std::vector<std::uint32_t> offsets;
    for (std::size_t i = 0; i < depth; ++i) {
        // Taken before the object's bytes are appended, so it points at the marker byte.
        offsets.push_back(std::uint32_t(out.size()));
        if (i + 1 == depth) {
            out.push_back(char(0xA0));
        } else {
            // High nibble A marks an array and the low nibble is its element count, here one. The
            // element is a reference to the next object, big-endian in four bytes, as two could
            // not number 100000 objects.
            out.push_back(char(0xA1));
            const std::uint32_t next = std::uint32_t(i + 1);
            for (int b = 3; b >= 0; --b)
                out.push_back(char(next >> (8 * b)));
        }
    }
    const std::uint64_t table = out.size();
    for (std::uint32_t o : offsets)
        for (int b = 3; b >= 0; --b)
            out.push_back(char(o >> (8 * b)));
    // The trailer is 32 bytes: six zeros, the width of a table offset, the width of an object
    // reference, then three big-endian 64-bit numbers. Those are the object count, the index of
    // the top object and the start of the offset table. Both widths must match the four bytes
    // written above.
    out.append(6, '\0');
    out.push_back(4);
    out.push_back(4);
    for (std::uint64_t v : {std::uint64_t(depth), std::uint64_t(0), table})
        for (int b = 7; b >= 0; --b)
            out.push_back(char(v >> (8 * b)));
    return Data::fromString(out);
}

} // namespace

TEST(PropertyList, DeepNestingIsRefusedWithAnError)
{
    // Shallow enough: read.
    EXPECT_TRUE(PropertyListSerialization::propertyListWithData(deepBinary(100)));
    std::string xml;
    for (int i = 0; i < 100; ++i)
        xml += "<array>";
    for (int i = 0; i < 100; ++i)
        xml += "</array>";
    EXPECT_TRUE(PropertyListSerialization::propertyListWithData(Data::fromString(xml)));

    ErrorPtr error;
    // The reader must stop at a depth limit and report it. Descending 100000 levels by recursion
    // could exhaust the stack and end the whole test program.
    EXPECT_FALSE(PropertyListSerialization::propertyListWithData(deepBinary(100000), &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), kPropertyListReadCorruptError);
    xml.clear();
    for (int i = 0; i < 200000; ++i)
        xml += "<array>";
    for (int i = 0; i < 200000; ++i)
        xml += "</array>";
    // Cleared so that the assertion below sees an error set by this call and not the one left from
    // the binary case.
    error = nullptr;
    EXPECT_FALSE(PropertyListSerialization::propertyListWithData(Data::fromString(xml), &error));
    ASSERT_TRUE(error);

    // A list whose arrays all name one another twice would build 2^depth values: refused, not built.
    std::string shared = "bplist00";
    std::vector<std::uint8_t> offsets;
    // Sixty levels are fewer than the hundred read above, so it isn't depth alone that makes this
    // list unacceptable. The number also keeps offsets within one byte: object i starts at 8 + 3i,
    // so the last one is at 185.
    const int n = 60;
    for (int i = 0; i < n; ++i) {
        offsets.push_back(std::uint8_t(shared.size()));
        if (i + 1 == n) {
            shared.push_back(char(0xA0));
        } else {
            // An array of two elements, both references to the next object. Each level doubles the
            // number of values when expanded, although the file grows by only three bytes.
            shared.push_back(char(0xA2));
            shared.push_back(char(i + 1));
            shared.push_back(char(i + 1));
        }
    }
    const std::uint64_t table = shared.size();
    for (auto o : offsets)
        shared.push_back(char(o));
    shared.append(6, '\0');
    shared.push_back(1);
    shared.push_back(1);
    for (std::uint64_t v : {std::uint64_t(n), std::uint64_t(0), table})
        for (int b = 7; b >= 0; --b)
            shared.push_back(char(v >> (8 * b)));
    EXPECT_FALSE(PropertyListSerialization::propertyListWithData(Data::fromString(shared)));
}

TEST(PropertyList, DatesRealsAndTextKeepTheirValuesBothWaysWithPlistlib)
{
    nstest::TempDir dir;
    // 1900-01-01, 2100-06-01 12:00:00, 0001-01-01 and 9999-12-31 23:59:59 UTC.
    const double times[] = {-2208988800.0, 4115534400.0, -62135596800.0, 253402300799.0};
    for (auto format : {PropertyListFormat::XML, PropertyListFormat::Binary}) {
        auto list = Array::create();
        for (double t : times)
            list->addObject(Value(Date::dateWithTimeIntervalSince1970(t)));
        // These values break easily. An XML parser turns a raw carriage return into a newline, so
        // the text survives only if written as a character reference. The smallest signed integer
        // has no positive counterpart, and 5e-324 is the smallest positive double, which careless
        // formatting rounds to zero.
        auto tree = Dictionary::create({{"dates", list},
                                        {"zero", -0.0},
                                        {"cr", "a\r\nb\rc"},
                                        {"small", std::numeric_limits<std::int64_t>::min()},
                                        {"tiny", 5e-324}});
        ASSERT_TRUE(PropertyListSerialization::writePropertyList(Value(tree), dir / "out.plist", format));
        auto back = PropertyListSerialization::propertyListWithContentsOfFile(dir / "out.plist");
        ASSERT_TRUE(back);
        EXPECT_EQ(*back, Value(tree)) << int(format);
        // -0.0 and 0.0 compare equal as doubles, so the sign needs a check of its own.
        EXPECT_TRUE(std::signbit(back->dictionary()->objectForKey("zero").doubleValue()));
        std::string out = nstest::python(dir.path(), R"(
import plistlib, datetime, math
d = plistlib.load(open(__file__.replace('script.py', 'out.plist'), 'rb'))
print([x.isoformat() for x in d['dates']], math.copysign(1, d['zero']), repr(d['cr']), d['small'], d['tiny'])
)");
        EXPECT_EQ(out, "['1900-01-01T00:00:00', '2100-06-01T12:00:00', '0001-01-01T00:00:00', "
                       "'9999-12-31T23:59:59'] -1.0 'a\\r\\nb\\rc' -9223372036854775808 5e-324\n")
            << int(format);
    }
    // And plistlib's own dates come back as written, in both forms.
    for (const char* fmt : {"FMT_XML", "FMT_BINARY"}) {
        std::string out = nstest::python(dir.path(), std::string(R"(
import plistlib, datetime
d = [datetime.datetime(1900, 1, 1), datetime.datetime(2100, 6, 1, 12), datetime.datetime(1, 1, 1),
     datetime.datetime(9999, 12, 31, 23, 59, 59)]
plistlib.dump(d, open(__file__.replace('script.py', 'in.plist'), 'wb'), fmt=plistlib.)") +
                                                         fmt + ")\n");
        ASSERT_EQ(out, "");
        auto v = PropertyListSerialization::propertyListWithContentsOfFile(dir / "in.plist");
        ASSERT_TRUE(v) << fmt;
        // The Python list above names the same four moments in the same order as times, so both
        // are walked by one index.
        for (std::size_t i = 0; i < 4; ++i)
            EXPECT_EQ(v->array()->objectAtIndex(i).date()->timeIntervalSince1970(), times[i]) << fmt << i;
    }
    // Binary holds any finite date; XML only years 1 to 9999.
    const Value far(Date::dateWithTimeIntervalSince1970(1e15));
    // 1e15 seconds is more than 31 million years after 1970, far past the four-digit years of XML.
    EXPECT_TRUE(PropertyListSerialization::isValidForFormat(far, PropertyListFormat::Binary));
    EXPECT_FALSE(PropertyListSerialization::isValidForFormat(far, PropertyListFormat::XML));
    // NaN names no moment at all, so it is refused even when no format is given.
    EXPECT_FALSE(PropertyListSerialization::isValidPropertyList(
        Value(Date::dateWithTimeIntervalSince1970(std::numeric_limits<double>::quiet_NaN()))));
}

TEST(PropertyList, TextThatCannotBeWrittenBackIsNotRead)
{
    // A binary "ASCII" string holding bytes that are not UTF-8.
    std::string bin = "bplist00";
    // Marker 0x52 is an ASCII string of two bytes. It stands at offset 8 with its bytes at 9 and
    // 10, so the one-entry offset table, holding 8, starts at 11. The trailer below repeats that
    // 11.
    bin += char(0x52);
    bin += "\xff\xfe";
    bin += char(8);
    bin.append(6, '\0');
    bin += char(1);
    bin += char(1);
    for (std::uint64_t v : {std::uint64_t(1), std::uint64_t(0), std::uint64_t(11)})
        for (int b = 7; b >= 0; --b)
            bin.push_back(char(v >> (8 * b)));
    EXPECT_FALSE(PropertyListSerialization::propertyListWithData(Data::fromString(bin)));
    // Only the two text bytes change. That the list now reads shows that the rest of it was well
    // formed and the bytes alone caused the refusal.
    bin[9] = 'o';
    bin[10] = 'k';
    auto ok = PropertyListSerialization::propertyListWithData(Data::fromString(bin));
    ASSERT_TRUE(ok);
    EXPECT_EQ(*ok, Value("ok"));
    EXPECT_FALSE(
        PropertyListSerialization::propertyListWithData(Data::fromString("<plist><string>\xff</string></plist>")));
    // A lone surrogate in UTF-16.
    std::string utf16 = bin;
    // Marker 0x61 is a UTF-16 string of one unit, which fills the same two bytes, so offsets and
    // trailer stay valid. The unit D800 is the first half of a surrogate pair with no second half.
    utf16[8] = char(0x61);
    utf16[9] = char(0xD8);
    utf16[10] = char(0x00);
    EXPECT_FALSE(PropertyListSerialization::propertyListWithData(Data::fromString(utf16)));
}

TEST(PropertyList, MalformedXMLIsRefused)
{
    // Several entries sit just past a limit: 18446744073709551616 is 2^64, one above the largest
    // unsigned value, and -9223372036854775809 is one below the smallest signed one. February 30
    // has the right shape but is no date, the next date lacks its Z, and "YQ" lacks its base64
    // padding. Others break the structure, such as a key without a value, two top-level values or
    // text before the root.
    const char* bad[] = {
        "<plist><integer>abc</integer></plist>",
        "<plist><integer>12x</integer></plist>",
        "<plist><integer>18446744073709551616</integer></plist>",
        "<plist><integer>-9223372036854775809</integer></plist>",
        "<plist><integer></integer></plist>",
        "<plist><real>1.5.2</real></plist>",
        "<plist><date>garbage</date></plist>",
        "<plist><date>2020-02-30T00:00:00Z</date></plist>",
        "<plist><date>2020-01-01T00:00:00</date></plist>",
        "<plist><dict><key>a</key></dict></plist>",
        "<plist><dict><key>a</key><key>b</key><true/></dict></plist>",
        "<plist><dict><string>v</string></dict></plist>",
        "<plist><data>YQ</data></plist>",
        "<plist><true>yes</true></plist>",
        "<plist><string>a</string><string>b</string></plist>",
        "<plist><array><string>a</array></string></plist>",
        "<plist><unknown/></plist>",
        "<plist><string>&bogus;</string></plist>",
        "<!DOCTYPE plist [<!ENTITY e 'x'>]><plist><string>&e;</string></plist>",
        "<plist></plist>",
        "<plist><dict>",
        "text<plist><true/></plist>",
    };
    for (const char* text : bad) {
        ErrorPtr error;
        EXPECT_FALSE(PropertyListSerialization::propertyListWithData(Data::fromString(text), &error)) << text;
        ASSERT_TRUE(error) << text;
        EXPECT_EQ(error->code(), kPropertyListReadCorruptError) << text;
    }
    // What the platform and plistlib write reads, comments, CDATA and references included.
    const std::pair<const char*, Value> good[] = {
        {"<?xml version=\"1.0\"?>\n<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
         "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n<plist version=\"1.0\"><integer> -12 </integer></plist>",
         Value(-12)},
        {"<plist><integer>0x1F</integer></plist>", Value(31)},
        {"<plist><string><![CDATA[<a>]]>&amp;&#x263A;<!-- c --></string></plist>", Value("<a>&\u263a")},
        {"<plist><date>2020-01-02T03:04:05Z</date></plist>", Value(Date::dateWithTimeIntervalSince1970(1577934245))},
        {"<plist><real>+infinity</real></plist>", Value(std::numeric_limits<double>::infinity())},
        {"<plist><dict><key>k</key><string/></dict></plist>", Value(Dictionary::create({{"k", ""}}))},
        {"<true/>", Value(true)},
    };
    // Spaces around a number are ignored, 0x1F is read as hexadecimal 31, and CDATA, references
    // and plain text join into one string with the comment left out. The last entry has no plist
    // element around its value.
    for (const auto& [text, value] : good) {
        auto v = PropertyListSerialization::propertyListWithData(Data::fromString(text));
        ASSERT_TRUE(v) << text;
        EXPECT_EQ(*v, value) << text;
    }
}

TEST(PropertyList, RejectsWhatItCannotHoldOrRead)
{
    ErrorPtr error;
    // A null inside an array and an Error object have no property list form. The other two hold
    // broken UTF-8, once as text and once as a key, where \xc3 opens a two-byte character that
    // never ends.
    for (Value bad : {Value(Array::create({1, Value()})), Value(Error::create("D", 1)), Value("\xff"),
                      Value(Dictionary::create({{"\xc3", 1}}))}) {
        error = nullptr;
        EXPECT_FALSE(PropertyListSerialization::dataWithPropertyList(bad, PropertyListFormat::XML, &error));
        ASSERT_TRUE(error);
        EXPECT_EQ(error->domain(), kCocoaErrorDomain);
        EXPECT_EQ(error->code(), kPropertyListWriteInvalidError);
    }

    // The third text has a correct binary header but is too short to hold a trailer, so
    // recognising the header must not be enough. The last one closes the plist while its
    // dictionary is still open.
    for (std::string bad : {"", "not a plist", "bplist00garbage", "<plist><dict><key>a</key></plist>"}) {
        error = nullptr;
        EXPECT_FALSE(PropertyListSerialization::propertyListWithData(Data::fromString(bad), &error)) << bad;
        ASSERT_TRUE(error) << bad;
        EXPECT_EQ(error->code(), kPropertyListReadCorruptError);
    }
}
