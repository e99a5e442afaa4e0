#include "model/xmp/xmp_sdk/xmpfiles/source/XMPFiles.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/ReconcileUtils.hpp"
#include "platform/foundation/testing/SystemEncodingScope.h"

#include <gtest/gtest.h>

using namespace ReconcileUtils;

namespace {

std::string Latin1(const std::string& utf8)
{
    std::string out;
    UTF8ToLatin1(utf8.data(), utf8.size(), &out);
    return out;
}

} // namespace

TEST(ReconcileUtils, TestsAndLatin1Conversions)
{
    struct Case {
        std::string bytes;
        bool ascii, utf8;
    } tests[] = {
        {"", true, true},
        {"plain", true, true},
        {"caf\xc3\xa9", false, true},
        {"\xc3", false, false},                 // cut off
        {"\xed\xa0\x80", false, true},          // an encoded surrogate passes
        {"\xc0\x80", false, true},              // so does an overlong NUL
        {"\x80", false, false},                 // a stray continuation byte
        {"\xf8\x88\x80\x80\x80", false, false}, // five-byte lead
        {"\xe4\xb8", false, false},
        {"\xf0\x9f\x8e\xa8", false, true},
    };
    for (const Case& c : tests) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(IsASCII(c.bytes.data(), c.bytes.size()), c.ascii);
        EXPECT_EQ(IsUTF8(c.bytes.data(), c.bytes.size()), c.utf8);
    }

    struct Conversion {
        std::string utf8, latin1;
    } conversions[] = {
        {"\xc3\xa9", "\xe9"},
        {"\xc2\xa0x", "\xa0x"},
        {"a\xe4\xb8\xad\xe6\x96\x87z", "a(?)z"}, // two Chinese characters in a row: one mark
        {"\xe4\xb8\xad-\xe6\x96\x87", "(?)-(?)"},
        {"\x80\x80y", "(?)y"},
        {"\xc3", ""}, // a lead byte that ends the input is dropped
        {"ok\xc3(", "ok(?)("},
    };
    for (const Conversion& c : conversions)
        EXPECT_EQ(Latin1(c.utf8), c.latin1) << c.utf8;

    std::string utf8;
    const std::string all = "A\x7f\x80\xbf\xc0\xe9\xff";
    Latin1ToUTF8(all.data(), all.size(), &utf8);
    EXPECT_EQ(utf8, "A\x7f\xc2\x80\xc2\xbf\xc3\x80\xc3\xa9\xc3\xbf");
    EXPECT_EQ(Latin1(utf8), all);
}

TEST(ReconcileUtils, LocalTextFollowsTheSystemEncoding)
{
    const std::string utf8 = "caf\xc3\xa9 \xe2\x82\xac"; // "café €"
    std::string out;
    {
        ns::testing::SystemEncodingScope macRoman(ns::StringEncoding::MacOSRoman);
        LocalToUTF8("caf\x8e \xdb", 6, &out);
        EXPECT_EQ(out, utf8);
        UTF8ToLocal(utf8.data(), utf8.size(), &out);
        EXPECT_EQ(out, "caf\x8e \xdb");
    }
    {
        ns::testing::SystemEncodingScope latin1(ns::StringEncoding::ISOLatin1);
        LocalToUTF8("caf\xe9 \xdb", 6, &out);
        EXPECT_EQ(out, "caf\xc3\xa9 \xc3\x9b");
        // Latin-1 has no euro sign: the text ends before it.
        UTF8ToLocal(utf8.data(), utf8.size(), &out);
        EXPECT_EQ(out, "caf\xe9 ");
    }
    // ASCII is copied whatever the encoding; the output is cleared first.
    out = "stale";
    LocalToUTF8("plain", 5, &out);
    EXPECT_EQ(out, "plain");

    // Native text: UTF-8 as it is, else local unless local text is ignored.
    NativeToUTF8(utf8, &out);
    EXPECT_EQ(out, utf8);
    NativeToUTF8("caf\x8e", &out);
    EXPECT_EQ(out, "caf\xc3\xa9");
    ignoreLocalText = true;
    NativeToUTF8("caf\x8e", &out);
    ignoreLocalText = false;
    EXPECT_EQ(out, "");

    // Bytes that are not valid in the source give nothing.
    out.clear();
    IOSConvertEncoding(ns::StringEncoding::UTF8, ns::StringEncoding::ISOLatin1, "\xc3(", 2, &out);
    EXPECT_EQ(out, "");
}
