#include "model/xmp/xmp_sdk/xmpcore/tests/PacketTestSupport.h"

#include <gtest/gtest.h>

using namespace xmptest;

namespace {

const std::string kHeader = "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n";
const std::string kXMPMetaStart = "<x:xmpmeta xmlns:x=\"voruza:ns:meta/\" x:xmptk=\"Voruza XMP Core 5.6-c011 "
                                  "79.156380, 2014/06/19-23:40:37        \">\n";

std::string DefaultPadding()
{
    std::string pad;
    for (int i = 0; i < 20; ++i)
        pad += std::string(100, ' ') + "\n";
    return pad + std::string(27, ' ') + "\n";
}

class SerializeTest : public CoreTest {
protected:
    void SetUp() override
    {
        CoreTest::SetUp();
        XMPMeta::RegisterNamespace("http://ns.example.com/serial/", "sz", nullptr, nullptr);
    }
};

TEST_F(SerializeTest, TheEmptyObjectAndDefaultPadding)
{
    XMPMeta meta;
    const std::string expected = kHeader + kXMPMetaStart +
                                 "   <rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
                                 "      <rdf:Description rdf:about=\"\"/>\n"
                                 "   </rdf:RDF>\n"
                                 "</x:xmpmeta>\n" +
                                 DefaultPadding() + "<?xpacket end=\"w\"?>";
    EXPECT_EQ(Serialize(meta), expected);

    EXPECT_EQ(Serialize(meta, kXMP_ReadOnlyPacket),
              kHeader + kXMPMetaStart +
                  "   <rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
                  "      <rdf:Description rdf:about=\"\"/>\n   </rdf:RDF>\n</x:xmpmeta>\n<?xpacket end=\"r\"?>");

    std::string out;
    meta.SerializeToBuffer(&out, kXMP_OmitPacketWrapper | kXMP_OmitXMPMetaElement | kXMP_UseCompactFormat, 0, "\r\n",
                           "\t", 1);
    EXPECT_EQ(out, "\t\t<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\r\n"
                   "\t\t\t<rdf:Description rdf:about=\"\"/>\r\n\t\t</rdf:RDF>\r\n");
    meta.SerializeToBuffer(&out, kXMP_OmitPacketWrapper | kXMP_OmitAllFormatting, 0, "\r\n", "\t", 0);
    EXPECT_EQ(out.find('\n'), std::string::npos);
    EXPECT_EQ(out.find('\t'), std::string::npos);
}

TEST_F(SerializeTest, ExactSizes)
{
    XMPMeta meta;
    meta.SetProperty("http://ns.example.com/serial/", "a", "1", 0);
    const std::string readOnly = Serialize(meta, kXMP_ReadOnlyPacket);
    const auto needed = static_cast<XMP_StringLen>(readOnly.size());

    EXPECT_EQ(Raised([&] { Serialize(meta, kXMP_ExactPacketLength, needed - 1); }),
              (Failure{107, "Can't fit into specified packet size"}));
    const std::string exact = Serialize(meta, kXMP_ExactPacketLength, needed);
    EXPECT_EQ(exact.size(), needed);
    EXPECT_EQ(exact.substr(exact.size() - 32), "</x:xmpmeta>\n<?xpacket end=\"w\"?>");
    const std::string oneMore = Serialize(meta, kXMP_ExactPacketLength, needed + 1);
    EXPECT_EQ(oneMore.size(), needed + 1);
    EXPECT_EQ(oneMore.substr(oneMore.size() - 33), "</x:xmpmeta>\n\n<?xpacket end=\"w\"?>");
    const std::string big = Serialize(meta, kXMP_ExactPacketLength, 5000);
    EXPECT_EQ(big.size(), 5000u);
}

TEST_F(SerializeTest, WideEncodingsPadInTheirOwnUnits)
{
    XMPMeta meta;
    const std::string utf8 = Serialize(meta, kXMP_ReadOnlyPacket);
    const struct {
        XMP_OptionBits options;
        size_t unit;
        std::string space;
    } kRows[] = {
        {kXMP_EncodeUTF16Big, 2, std::string("\0 ", 2)},
        {kXMP_EncodeUTF16Little, 2, std::string(" \0", 2)},
        {kXMP_EncodeUTF32Big, 4, std::string("\0\0\0 ", 4)},
        {kXMP_EncodeUTF32Little, 4, std::string(" \0\0\0", 4)},
    };
    for (const auto& row : kRows) {
        const std::string packet = Serialize(meta, row.options);
        // Every character is one unit, the three bytes of the header's U+FEFF included.
        const size_t withoutPad = (utf8.size() - 2) * row.unit;
        ASSERT_EQ(packet.size(), withoutPad + 2048 * row.unit) << row.options;
        // The padding sits just before the trailer and starts with a line of spaces.
        const size_t trailer = 19 * row.unit;
        const std::string pad = packet.substr(packet.size() - trailer - 2048 * row.unit, 2048 * row.unit);
        EXPECT_EQ(pad.substr(0, row.unit), row.space);
        EXPECT_EQ(pad.substr(100 * row.unit, row.unit), row.space == std::string(" \0", 2) ? std::string("\n\0", 2)
                                                        : row.unit == 2                    ? std::string("\0\n", 2)
                                                        : row.space[0] == ' '              ? std::string("\n\0\0\0", 4)
                                                                              : std::string("\0\0\0\n", 4));
        XMPMeta back;
        Parse(back, packet);
        EXPECT_EQ(Dump(back), Dump(meta));
    }
}

TEST_F(SerializeTest, OptionConflicts)
{
    XMPMeta meta;
    const struct {
        XMP_OptionBits options;
        XMP_StringLen padding;
        const char* message;
    } kRows[] = {
        {_XMP_UTF16_Bit | _XMP_UTF32_Bit, 0, "Can't use both _XMP_UTF16_Bit and _XMP_UTF32_Bit"},
        {_XMP_LittleEndian_Bit, 0, "Can't use _XMP_LittleEndian_Bit by itself"},
        {kXMP_ExactPacketLength | kXMP_OmitPacketWrapper, 100, "Inconsistent options for exact size serialize"},
        {kXMP_ExactPacketLength | kXMP_IncludeThumbnailPad, 100, "Inconsistent options for exact size serialize"},
        {kXMP_ExactPacketLength | kXMP_EncodeUTF16Big, 101, "Exact size must be a multiple of the Unicode element"},
        {kXMP_ReadOnlyPacket | kXMP_OmitPacketWrapper, 0, "Inconsistent options for read-only packet"},
        {kXMP_ReadOnlyPacket | kXMP_IncludeThumbnailPad, 0, "Inconsistent options for read-only packet"},
        {kXMP_OmitPacketWrapper | kXMP_IncludeThumbnailPad, 0, "Inconsistent options for non-packet serialize"},
        {kXMP_OmitXMPMetaElement | kXMP_IncludeRDFHash, 0, "Inconsistent options for x:xmpmeta serialize"},
        {0, 1u << 28, "Outrageously large padding size"},
    };
    for (const auto& row : kRows) {
        EXPECT_EQ(Raised([&] { Serialize(meta, row.options, row.padding); }), (Failure{103, row.message}))
            << row.options;
    }
    const std::string thumbs = Serialize(meta, kXMP_IncludeThumbnailPad);
    EXPECT_EQ(thumbs.size(), Serialize(meta).size() + 10000);
}

TEST_F(SerializeTest, EscapingAndTheFormsOfEachNode)
{
    const char* ns = "http://ns.example.com/serial/";
    XMPMeta meta;
    meta.SetProperty(ns, "text", "a<b&c>\"q\"\tt\n", 0);
    meta.AppendArrayItem(ns, "empty", kXMP_PropArrayIsOrdered, nullptr, 0);
    meta.DeleteProperty(ns, "empty[1]");
    meta.SetProperty(ns, "uri", "http://x/?a=1&b=\"2\"", kXMP_PropValueIsURI);
    meta.SetProperty(ns, "qualified", "v", 0);
    meta.SetQualifier(ns, "qualified", kXMP_NS_XML, "lang", "en", 0);
    meta.SetQualifier(ns, "qualified", ns, "q", "w", 0);
    meta.SetLocalizedText(ns, "alt", "", "x-default", "d", 0);
    meta.SetLocalizedText(ns, "alt", "", "fr-FR", "f", 0);
    meta.SetLocalizedText(ns, "alt", "", "de", "g", 0);

    const std::string full = Serialize(meta);
    EXPECT_NE(full.find("<sz:text>a&lt;b&amp;c&gt;\"q\"&#x9;t&#xA;</sz:text>"), std::string::npos) << full;
    EXPECT_NE(full.find("<sz:empty>\n            <rdf:Seq/>\n         </sz:empty>"), std::string::npos);
    EXPECT_NE(full.find("<sz:uri rdf:resource=\"http://x/?a=1&amp;b=&quot;2&quot;\"/>"), std::string::npos);
    EXPECT_NE(full.find("<sz:qualified xml:lang=\"en\" rdf:parseType=\"Resource\">\n"
                        "            <rdf:value>v</rdf:value>\n"
                        "            <sz:q>w</sz:q>\n"
                        "         </sz:qualified>"),
              std::string::npos);
    EXPECT_LT(full.find("x-default"), full.find("fr-FR"));

    const std::string compact = Serialize(meta, kXMP_UseCompactFormat);
    EXPECT_NE(compact.find("sz:text=\"a&lt;b&amp;c&gt;&quot;q&quot;&#x9;t&#xA;\""), std::string::npos) << compact;
    EXPECT_EQ(compact.find("xml:lang=\"en\"", compact.find("xml:lang=\"en\"") + 1), std::string::npos)
        << "each qualifier is written once";

    XMPMeta simple;
    simple.SetProperty(ns, "a", "1", 0);
    simple.SetProperty(ns, "b", "2", 0);
    const std::string onlyAttrs = Serialize(simple, kXMP_UseCompactFormat | kXMP_OmitPacketWrapper);
    EXPECT_NE(onlyAttrs.find("<rdf:Description rdf:about=\"\"\n    xmlns:sz=\"http://ns.example.com/serial/\"\n"
                             "   sz:a=\"1\"\n   sz:b=\"2\"/>"),
              std::string::npos)
        << onlyAttrs;
}

// A namespace URI read from a packet may hold markup characters; its declaration is written escaped, so that the
// packet reads back, and to the same tree.
TEST_F(SerializeTest, NamespaceURIsAreWrittenEscaped)
{
    const char* odd = "http://ns.example.com/q\"&<>/";
    XMPMeta::RegisterNamespace(odd, "odd", nullptr, nullptr);
    XMPMeta meta;
    meta.SetProperty(odd, "a", "1", 0);
    for (XMP_OptionBits form : {XMP_OptionBits{0}, XMP_OptionBits{kXMP_UseCompactFormat}}) {
        const std::string packet = Serialize(meta, form);
        EXPECT_NE(packet.find("xmlns:odd=\"http://ns.example.com/q&quot;&amp;&lt;&gt;/\""), std::string::npos)
            << packet;
        XMPMeta again;
        std::vector<Notice> notices;
        Listen(again, &notices);
        Parse(again, packet);
        EXPECT_TRUE(notices.empty()) << packet;
        XMP_StringPtr value = nullptr;
        ASSERT_TRUE(again.GetProperty(odd, "a", &value, nullptr, nullptr)) << packet;
        EXPECT_STREQ(value, "1");
    }
}

TEST_F(SerializeTest, FormsThatCannotBeWritten)
{
    const char* ns = "http://ns.example.com/serial/";
    XMPMeta meta;
    meta.SetProperty(ns, "p", "v", 0);
    XMP_Node* prop = meta.tree.children[0]->children[0];
    auto* resource = new XMP_Node(prop, "rdf:resource", "http://x/", kXMP_PropIsQualifier);
    prop->qualifiers.push_back(resource);
    auto* general = new XMP_Node(prop, "sz:q", "w", kXMP_PropIsQualifier);
    prop->qualifiers.push_back(general);
    prop->options |= kXMP_PropHasQualifiers;
    EXPECT_EQ(Raised([&] { Serialize(meta); }), (Failure{202, "Can't mix rdf:resource and general qualifiers"}));

    XMPMeta structs;
    structs.SetStructField(ns, "s", ns, "f", "1", 0);
    structs.SetStructField(ns, "s/sz:inner", ns, "g", "2", 0);
    XMP_Node* st = structs.tree.children[0]->children[0];
    st->qualifiers.push_back(new XMP_Node(st, "rdf:resource", "http://x/", kXMP_PropIsQualifier));
    st->options |= kXMP_PropHasQualifiers;
    EXPECT_EQ(Raised([&] { Serialize(structs); }), (Failure{202, "Can't mix rdf:resource and complex fields"}));
    EXPECT_EQ(Raised([&] { Serialize(structs, kXMP_UseCompactFormat); }),
              (Failure{202, "Can't mix rdf:resource qualifier and element fields"}));
}

} // namespace
