#include "model/xmp/xmp_sdk/xmpcore/utilities/UnicodeConversions.h"
#include "model/xmp/xmp_sdk/xmpcore/tests/PacketTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

using namespace xmptest;

namespace {

class PacketTest : public CoreTest {
protected:
    void SetUp() override
    {
        CoreTest::SetUp();
        XMPMeta::RegisterNamespace("http://ns.example.com/packet/", "pk", nullptr, nullptr);
    }
};

// ---- RDF forms that must survive a round trip through every writer form.

struct Form {
    const char* label;
    const char* body;
    const char* expected; // a line the dump must hold
};

const Form kForms[] = {
    {"property attributes", "<rdf:Description rdf:about='' pk:a='1' pk:b='two'/>", "pk:b = \"two\""},
    {"property elements", "<rdf:Description><pk:a>1</pk:a><pk:b></pk:b></rdf:Description>", "pk:b = \"\""},
    {"bag",
     "<rdf:Description><pk:bag><rdf:Bag><rdf:li>x</rdf:li><rdf:li>y</rdf:li></rdf:Bag></pk:bag>"
     "</rdf:Description>",
     "pk:bag  (0x200 : isArray)"},
    {"seq", "<rdf:Description><pk:seq><rdf:Seq><rdf:li>x</rdf:li></rdf:Seq></pk:seq></rdf:Description>",
     "pk:seq  (0x600 : isOrdered isArray)"},
    {"alt",
     "<rdf:Description><pk:alt><rdf:Alt><rdf:li>x</rdf:li><rdf:li xml:lang='de'>y</rdf:li></rdf:Alt>"
     "</pk:alt></rdf:Description>",
     "pk:alt  (0xE00 : isAlt isOrdered isArray)"},
    {"numbered items",
     "<rdf:Description><pk:bag><rdf:Bag><rdf:_1>x</rdf:_1><rdf:_2>y</rdf:_2></rdf:Bag>"
     "</pk:bag></rdf:Description>",
     "[2] = \"y\""},
    {"empty array", "<rdf:Description><pk:seq><rdf:Seq/></pk:seq></rdf:Description>", "pk:seq  (0x600"},
    {"alt-text with x-default",
     "<rdf:Description><pk:t><rdf:Alt><rdf:li xml:lang='fr-FR'>f</rdf:li>"
     "<rdf:li xml:lang='x-default'>d</rdf:li><rdf:li xml:lang='de'>g</rdf:li>"
     "</rdf:Alt></pk:t></rdf:Description>",
     "pk:t  (0x1E00 : isLangAlt isAlt isOrdered isArray)"},
    {"alt-text without x-default",
     "<rdf:Description><pk:t><rdf:Alt><rdf:li xml:lang='fr'>f</rdf:li>"
     "<rdf:li xml:lang='de'>g</rdf:li></rdf:Alt></pk:t></rdf:Description>",
     "? xml:lang = \"de\""},
    {"rdf:value with qualifiers",
     "<rdf:Description><pk:q><rdf:Description><rdf:value xml:lang='en'>v</rdf:value><pk:k>1</pk:k>"
     "<pk:m>2</pk:m></rdf:Description></pk:q></rdf:Description>",
     "? pk:m = \"2\""},
    {"parseType Resource",
     "<rdf:Description><pk:s rdf:parseType='Resource'><pk:f>v</pk:f><pk:g>w</pk:g></pk:s>"
     "</rdf:Description>",
     "pk:s  (0x100 : isStruct)"},
    {"nested struct in array",
     "<rdf:Description><pk:list><rdf:Seq><rdf:li rdf:parseType='Resource'><pk:f>1</pk:f>"
     "<pk:in><rdf:Bag><rdf:li>z</rdf:li></rdf:Bag></pk:in></rdf:li></rdf:Seq></pk:list>"
     "</rdf:Description>",
     "pk:in  (0x200 : isArray)"},
    {"typed node", "<rdf:Description><pk:t><pk:Thing><pk:f>v</pk:f></pk:Thing></pk:t></rdf:Description>",
     "? rdf:type = \"http://ns.example.com/packet/Thing\"  (0x22 : isQual URI)"},
    {"empty element with rdf:resource",
     "<rdf:Description><pk:u rdf:resource='http://example.com/a?b=1&amp;c'/>"
     "</rdf:Description>",
     "pk:u = \"http://example.com/a?b=1&c\"  (0x2 : URI)"},
    {"empty element with resource and qualifier",
     "<rdf:Description><pk:u rdf:resource='http://x/' pk:q='x'/>"
     "</rdf:Description>",
     "? pk:q = \"x\""},
    {"empty element with property attributes", "<rdf:Description><pk:s pk:f='1' pk:g='2'/></rdf:Description>",
     "pk:g = \"2\""},
    {"escapes", "<rdf:Description pk:a='q&quot;a&lt;b&amp;c&#x9;t'><pk:b>l&#xA;f &gt;</pk:b></rdf:Description>",
     "pk:b = \"l\nf >\""},
    {"literal with datatype",
     "<rdf:Description><pk:n rdf:datatype='http://www.w3.org/2001/XMLSchema#int'>4</pk:n>"
     "</rdf:Description>",
     "pk:n = \"4\""},
};

class FormRoundTrip : public PacketTest, public ::testing::WithParamInterface<Form> {};

TEST_P(FormRoundTrip, EveryWriterFormReadsBackToTheSameTree)
{
    const Form& form = GetParam();
    XMPMeta meta;
    std::vector<Notice> notices;
    Listen(meta, &notices);
    Parse(meta, Packet(form.body));
    EXPECT_TRUE(notices.empty()) << notices[0].message;
    const std::string dump = Dump(meta);
    EXPECT_NE(dump.find(form.expected), std::string::npos) << dump;

    // The writer puts alt-text in order, so compare with the tree as written once.
    Serialize(meta);
    const std::string written = Dump(meta);
    for (XMP_OptionBits options : {0u, 0x40u, 0x80u, 0xC0u, 0x2u, 0x5u, 0x800u}) {
        XMPMeta again;
        std::vector<Notice> againNotices;
        Listen(again, &againNotices);
        const std::string packet = Serialize(meta, options);
        Parse(again, packet);
        EXPECT_TRUE(againNotices.empty()) << options << "\n" << packet;
        EXPECT_EQ(Dump(again), written) << "options " << options << "\n" << packet;
    }
}

INSTANTIATE_TEST_SUITE_P(Forms, FormRoundTrip, ::testing::ValuesIn(kForms), [](const auto& info) {
    std::string name;
    for (const char* c = info.param.label; *c; ++c)
        name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    return name;
});

// ---- Forms outside the subset: reported, skipped, and the rest of the packet still read.

struct Rejection {
    const char* body;
    XMP_Int32 id;
    const char* message;
};

const Rejection kRejections[] = {
    {"<rdf:li/>", 202, "Node element must be rdf:Description or typedNode"},
    {"<pk:Thing/>", 203, "Top level typedNode not allowed"},
    {"<rdf:Description rdf:about='a' rdf:ID='b'/>", 202, "Mutally exclusive about, ID, nodeID attributes"},
    {"<rdf:Description rdf:about='a'/><rdf:Description rdf:about='b'/>", 203, "Mismatched top level rdf:about values"},
    {"<rdf:Description rdf:resource='a'/>", 202, "Invalid nodeElement attribute"},
    {"<rdf:Description>text</rdf:Description>", 202, "Expected property element node not found"},
    {"<rdf:Description><rdf:Description/></rdf:Description>", 202, "Invalid property element name"},
    {"<rdf:Description><pk:p rdf:parseType='Literal'/></rdf:Description>", 203,
     "ParseTypeLiteral property element not allowed"},
    {"<rdf:Description><pk:p rdf:parseType='Collection'/></rdf:Description>", 203,
     "ParseTypeCollection property element not allowed"},
    {"<rdf:Description><pk:p rdf:parseType='Other'/></rdf:Description>", 203,
     "ParseTypeOther property element not allowed"},
    {"<rdf:Description><pk:p pk:a='1' pk:b='2' pk:c='3' pk:d='4'>x</pk:p></rdf:Description>", 202,
     "Nested content not allowed with rdf:resource or property attributes"},
    {"<rdf:Description><pk:p rdf:about='x'/></rdf:Description>", 202,
     "Unrecognized attribute of empty property element"},
    {"<rdf:Description><pk:p rdf:resource='x' rdf:nodeID='n'/></rdf:Description>", 202,
     "Empty property element can't have both rdf:resource and rdf:nodeID"},
    {"<rdf:Description><pk:p rdf:value='v' rdf:resource='x'/></rdf:Description>", 203,
     "Empty property element can't have both rdf:value and rdf:resource"},
    {"<rdf:Description><pk:p rdf:datatype='d' pk:x='1'>v</pk:p></rdf:Description>", 202,
     "Invalid attribute for literal property element"},
    {"<rdf:Description><pk:p rdf:datatype='d'>v<pk:x/></pk:p></rdf:Description>", 202,
     "Invalid child of literal property element"},
    {"<rdf:Description><pk:p rdf:parseType='Resource' pk:x='1'/></rdf:Description>", 202,
     "Invalid attribute for ParseTypeResource property element"},
    {"<rdf:Description><pk:p pk:x='1'><rdf:Bag/></pk:p></rdf:Description>", 202,
     "Nested content not allowed with rdf:resource or property attributes"},
    {"<rdf:Description><pk:p><rdf:Bag/><rdf:Bag/></pk:p></rdf:Description>", 202,
     "Invalid child of resource property element"},
    {"<rdf:Description><pk:p>t<rdf:Bag/></pk:p></rdf:Description>", 202,
     "Children of resource property element must be XML elements"},
    {"<rdf:Description><pk:p><plain/></pk:p></rdf:Description>", 203, "All XML elements must be in a namespace"},
    {"<rdf:Description><plain>x</plain></rdf:Description>", 202,
     "XML namespace required for all elements and attributes"},
    {"<rdf:Description><rdf:li>x</rdf:li></rdf:Description>", 202, "Misplaced rdf:li element"},
    {"<rdf:Description><pk:p><rdf:Bag><rdf:_>x</rdf:_></rdf:Bag></pk:p></rdf:Description>", 202,
     "Array items cannot have arbitrary child names"},
    {"<rdf:Description><pk:p><rdf:Bag><rdf:_1a>x</rdf:_1a></rdf:Bag></pk:p></rdf:Description>", 202,
     "Array items cannot have arbitrary child names"},
    {"<rdf:Description><pk:p>1</pk:p></rdf:Description><rdf:Description><pk:p>2</pk:p></rdf:Description>", 203,
     "Duplicate property or field node"},
    {"<rdf:Description><rdf:value>x</rdf:value></rdf:Description>", 202, "Misplaced rdf:value element"},
    {"<rdf:Description><pk:p xml:lang='en' rdf:parseType='Resource'><rdf:value xml:lang='de'>v</rdf:value>"
     "</pk:p></rdf:Description>",
     203, "Duplicate xml:lang for rdf:value element"},
    {"<rdf:Description><pk:p rdf:parseType='Resource'><rdf:value rdf:resource='v' pk:q='1'/><pk:q>2</pk:q></pk:p>"
     "</rdf:Description>",
     203, "Duplicate qualifier"},
};

class Rejections : public PacketTest, public ::testing::WithParamInterface<Rejection> {};

TEST_P(Rejections, AreReportedWithTheirIdAndMessage)
{
    const Rejection& row = GetParam();
    XMPMeta meta;
    std::vector<Notice> notices;
    Listen(meta, &notices);
    // A good property after the bad form shows the rest is still read.
    Parse(meta, Packet(std::string(row.body) + "<rdf:Description pk:after='yes'/>"));
    ASSERT_FALSE(notices.empty());
    EXPECT_EQ(notices[0], (Notice{0, row.id, row.message}));
    EXPECT_TRUE(meta.DoesPropertyExist("http://ns.example.com/packet/", "after"));
}

// Named by their place in the table, so the test names stay the same from one run to the next.
INSTANTIATE_TEST_SUITE_P(RDF, Rejections, ::testing::ValuesIn(kRejections),
                         [](const auto& info) { return "row" + std::to_string(info.index); });

TEST_F(PacketTest, RejectionsSkipOnlyWhatTheyName)
{
    XMPMeta meta;
    std::vector<Notice> notices;
    Listen(meta, &notices);
    Parse(meta,
          "<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#' xmlns:pk='http://ns.example.com/packet/'"
          " pk:bad='1'><rdf:Description rdf:about='first' pk:a='1'/>"
          "<rdf:Description rdf:about='second'><pk:a>2</pk:a></rdf:Description></rdf:RDF>");
    ASSERT_EQ(notices.size(), 3u);
    EXPECT_EQ(notices[0].message, "Invalid attributes of rdf:RDF element");
    EXPECT_EQ(notices[1].message, "Mismatched top level rdf:about values");
    EXPECT_EQ(notices[2].message, "Duplicate property or field node");
    EXPECT_EQ(meta.tree.name, "first");
    XMP_StringPtr value = nullptr;
    ASSERT_TRUE(meta.GetProperty("http://ns.example.com/packet/", "a", &value, nullptr, nullptr));
    EXPECT_STREQ(value, "1");

    // Without a client procedure the same recoverable errors are passed over.
    XMPMeta quiet;
    Parse(quiet, Packet("<pk:Thing/><rdf:Description pk:a='1'/>"));
    EXPECT_TRUE(quiet.DoesPropertyExist("http://ns.example.com/packet/", "a"));

    // A client that answers false stops the parse with the error.
    XMPMeta strict;
    strict.SetErrorCallback(
        NoticeBridge, [](void*, XMP_ErrorSeverity, XMP_Int32, XMP_StringPtr) { return false; }, nullptr, 10);
    EXPECT_EQ(Raised([&] { Parse(strict, Packet("<pk:Thing/>")); }), (Failure{203, "Top level typedNode not allowed"}));
    EXPECT_EQ(strict.xmlParser, nullptr);
}

// Text out of place is reported once for each run the XML reader cut it into (at references and line ends), white
// space alone not counted, however the runs are held; text in its place reads whole.
TEST_F(PacketTest, TextOutOfPlaceIsReportedOncePerRun)
{
    const struct {
        const char* body;
        size_t reports;
        const char* message;
    } rows[] = {
        {"<rdf:Description>a&amp;b<pk:a>1</pk:a></rdf:Description>", 3, "Expected property element node not found"},
        {"<rdf:Description>a\n  b</rdf:Description>", 2, "Expected property element node not found"},
        {"<rdf:Description><pk:p><rdf:Bag/> x&lt;y </pk:p></rdf:Description>", 3,
         "Invalid child of resource property element"},
        {"t&#x41;u<rdf:Description pk:a='1'/>", 3, "Top level typedNode not allowed"},
    };
    for (const auto& row : rows) {
        XMPMeta meta;
        std::vector<Notice> notices;
        Listen(meta, &notices);
        Parse(meta, Packet(row.body));
        EXPECT_EQ(notices.size(), row.reports) << row.body;
        for (const Notice& notice : notices)
            EXPECT_EQ(notice.message, row.message) << row.body;
    }

    XMPMeta meta;
    Parse(meta, Packet("<rdf:Description><pk:a>\n a &amp; &lt;b&gt;\n</pk:a></rdf:Description>"));
    XMP_StringPtr value = nullptr;
    ASSERT_TRUE(meta.GetProperty("http://ns.example.com/packet/", "a", &value, nullptr, nullptr));
    EXPECT_STREQ(value, "\n a & <b>\n");
}

// ---- Normalisation after the parse.

TEST_F(PacketTest, DublinCoreFormsAndRepairs)
{
    XMPMeta meta;
    Parse(meta, Packet("<rdf:Description dc:title='Hello' dc:subject='a' dc:creator=''>"
                       "<dc:description><rdf:Bag><rdf:li>plain</rdf:li><rdf:li></rdf:li></rdf:Bag></dc:description>"
                       "<dc:type><rdf:Seq><rdf:li>t</rdf:li></rdf:Seq></dc:type>"
                       "<dc:subject2 xmlns:dc='http://purl.org/dc/elements/1.1/'>x</dc:subject2>"
                       "</rdf:Description>"));
    const std::string dump = Dump(meta);
    EXPECT_NE(dump.find("dc:title  (0x1E00"), std::string::npos) << dump;
    EXPECT_NE(dump.find("[1] = \"Hello\"  (0x50 : hasLang hasQual)"), std::string::npos);
    EXPECT_NE(dump.find("dc:subject  (0x200 : isArray)"), std::string::npos);
    EXPECT_NE(dump.find("dc:creator  (0x600 : isOrdered isArray)"), std::string::npos);
    EXPECT_EQ(meta.CountArrayItems(kXMP_NS_DC, "creator"), 0);
    EXPECT_NE(dump.find("dc:description  (0x1E00"), std::string::npos);
    EXPECT_NE(dump.find("? xml:lang = \"x-repair\""), std::string::npos);
    EXPECT_EQ(meta.CountArrayItems(kXMP_NS_DC, "description"), 1);
    EXPECT_NE(dump.find("dc:type  (0x600"), std::string::npos); // already an array: left as it is
}

// More namespaces than a reader keeps at hand, each property found under its own URI: the schema of a property
// element and of a property attribute, the type of a typed node, and the old Dublin Core URI read as the new one.
TEST_F(PacketTest, EveryNamespaceReadsBackUnderItsURI)
{
    constexpr int kNamespaces = 40;
    const auto uri = [](int n) { return "http://ns.example.com/many/" + std::to_string(n) + "/"; };
    std::string declarations = " xmlns:old='http://purl.org/dc/1.1/'";
    std::string body = "<rdf:Description m0:attr='a'><old:format>f</old:format>";
    for (int n = 0; n < kNamespaces; ++n) {
        declarations += " xmlns:m" + std::to_string(n) + "='" + uri(n) + "'";
        body += "<m" + std::to_string(n) + ":p>v" + std::to_string(n) + "</m" + std::to_string(n) + ":p>";
    }
    body += "<m39:s><m38:Kind><m39:f>1</m39:f></m38:Kind></m39:s></rdf:Description>";
    XMPMeta meta;
    Parse(meta, Packet(body, declarations));

    XMP_StringPtr value = nullptr;
    for (int n = 0; n < kNamespaces; ++n) {
        ASSERT_TRUE(meta.GetProperty(uri(n).c_str(), "p", &value, nullptr, nullptr)) << n;
        EXPECT_EQ(std::string(value), "v" + std::to_string(n));
    }
    ASSERT_TRUE(meta.GetProperty(uri(0).c_str(), "attr", &value, nullptr, nullptr));
    EXPECT_STREQ(value, "a");
    ASSERT_TRUE(meta.GetProperty(kXMP_NS_DC, "format", &value, nullptr, nullptr));
    EXPECT_STREQ(value, "f");
    ASSERT_TRUE(meta.GetQualifier(uri(39).c_str(), "s", kXMP_NS_RDF, "type", &value, nullptr, nullptr));
    EXPECT_EQ(std::string(value), uri(38) + "Kind");
}

TEST_F(PacketTest, AliasesMoveToTheirBase)
{
    XMPMeta meta;
    Parse(meta, "<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'"
                " xmlns:xmp='" kXMP_NS_XMP "' xmlns:pdf='" kXMP_NS_PDF "'>"
                "<rdf:Description xmp:Author='Ann' pdf:Title='T'/></rdf:RDF>");
    const std::string dump = Dump(meta);
    EXPECT_EQ(dump.find("xmp:Author"), std::string::npos) << dump;
    EXPECT_EQ(dump.find("pdf:"), std::string::npos) << dump; // the schema that held only aliases is gone
    XMP_StringPtr value = nullptr;
    ASSERT_TRUE(meta.GetArrayItem(kXMP_NS_DC, "creator", 1, &value, nullptr, nullptr));
    EXPECT_STREQ(value, "Ann");
    ASSERT_TRUE(
        meta.GetLocalizedText(kXMP_NS_DC, "title", "", "x-default", nullptr, nullptr, &value, nullptr, nullptr));
    EXPECT_STREQ(value, "T");

    // Under strict aliasing an alias that disagrees with its base fails the parse.
    XMPMeta strict;
    const std::string mismatch =
        "<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#' xmlns:dc='" kXMP_NS_DC
        "' xmlns:xmp='" kXMP_NS_XMP "'><rdf:Description xmp:Author='Ann'><dc:creator><rdf:Seq>"
        "<rdf:li>Bob</rdf:li></rdf:Seq></dc:creator></rdf:Description></rdf:RDF>";
    EXPECT_EQ(Raised([&] { Parse(strict, mismatch, kXMP_StrictAliasing); }),
              (Failure{203, "Mismatch between alias and base nodes"}));
    XMPMeta lax;
    Parse(lax, mismatch);
    ASSERT_TRUE(lax.GetArrayItem(kXMP_NS_DC, "creator", 1, &value, nullptr, nullptr));
    EXPECT_STREQ(value, "Bob");
}

TEST_F(PacketTest, InstanceIDCopyrightAndExifFixes)
{
    const struct {
        const char* about;
        bool becomesID;
    } kAbouts[] = {
        {"uuid:faf5bdd5-ba3d-11da-ad31-d33d75182f1b", true},
        {"faf5bdd5-ba3d-11da-ad31-d33d75182f1b", true},
        {"FAF5BDD5-ba3d-11da-ad31-d33d75182f1b", false},
        {"just a name", false},
    };
    for (const auto& row : kAbouts) {
        XMPMeta meta;
        Parse(meta, Packet(std::string("<rdf:Description rdf:about='") + row.about + "' pk:a='1'/>"));
        XMP_StringPtr id = nullptr;
        EXPECT_EQ(meta.GetProperty(kXMP_NS_XMP_MM, "InstanceID", &id, nullptr, nullptr), row.becomesID) << row.about;
        EXPECT_EQ(meta.tree.name, row.becomesID ? "" : row.about);
        if (row.becomesID) {
            EXPECT_STREQ(id, row.about);
        }
    }

    const std::string dm = " xmlns:xmpDM='" kXMP_NS_DM "'";
    const struct {
        const char* rights;
        const char* expected;
    } kCopyrights[] = {
        {"", "\n\nC"},
        {"<dc:rights><rdf:Alt><rdf:li xml:lang='x-default'>Old</rdf:li></rdf:Alt></dc:rights>", "Old\n\nC"},
        {"<dc:rights><rdf:Alt><rdf:li xml:lang='x-default'>Old\n\nX</rdf:li></rdf:Alt></dc:rights>", "Old\n\nC"},
        {"<dc:rights><rdf:Alt><rdf:li xml:lang='x-default'>C</rdf:li></rdf:Alt></dc:rights>", "C"},
    };
    for (const auto& row : kCopyrights) {
        XMPMeta meta;
        Parse(meta,
              Packet(std::string("<rdf:Description xmpDM:copyright='C'>") + row.rights + "</rdf:Description>", dm));
        XMP_StringPtr value = nullptr;
        ASSERT_TRUE(
            meta.GetLocalizedText(kXMP_NS_DC, "rights", "", "x-default", nullptr, nullptr, &value, nullptr, nullptr));
        EXPECT_STREQ(value, row.expected);
        EXPECT_FALSE(meta.DoesPropertyExist(kXMP_NS_DM, "copyright"));
    }

    XMPMeta exif;
    Parse(exif, Packet("<rdf:Description exif:GPSTimeStamp='0000-00-00T10:20:30Z' "
                       "exif:DateTimeOriginal='2020-05-06T01:02:03' exif:UserComment='hi'/>",
                       " xmlns:exif='" kXMP_NS_EXIF "'"));
    XMP_StringPtr stamp = nullptr;
    ASSERT_TRUE(exif.GetProperty(kXMP_NS_EXIF, "GPSTimeStamp", &stamp, nullptr, nullptr));
    EXPECT_STREQ(stamp, "2020-05-06T10:20:30Z");
    XMP_OptionBits options = 0;
    ASSERT_TRUE(exif.GetProperty(kXMP_NS_EXIF, "UserComment", nullptr, nullptr, &options));
    EXPECT_EQ(options, 0x1E00u);
}

TEST_F(PacketTest, RootChoiceAndRequiredXMPMeta)
{
    const std::string rdfNS =
        " xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#' xmlns:pk='http://ns.example.com/packet/'";
    const std::string two = "<doc" + rdfNS +
                            "><rdf:RDF><rdf:Description pk:w='outside'/></rdf:RDF>"
                            "<x:xmpmeta xmlns:x='voruza:ns:meta/'><rdf:RDF><rdf:Description pk:w='inside'/></rdf:RDF>"
                            "</x:xmpmeta></doc>";
    const std::string bare = "<rdf:RDF" + rdfNS + "><rdf:Description pk:w='bare'/></rdf:RDF>";
    const struct {
        const std::string* doc;
        XMP_OptionBits options;
        const char* expected;
    } kRows[] = {{&two, 0, "inside"}, {&two, 1, "inside"}, {&bare, 0, "bare"}, {&bare, 1, nullptr}};
    for (const auto& row : kRows) {
        XMPMeta meta;
        Parse(meta, *row.doc, row.options);
        XMP_StringPtr value = nullptr;
        const bool found = meta.GetProperty("http://ns.example.com/packet/", "w", &value, nullptr, nullptr);
        EXPECT_EQ(found, row.expected != nullptr);
        if (found) {
            EXPECT_STREQ(value, row.expected);
        }
    }
}

// A packet is read as its XML comes in, each part dropped once read; what the client hears and what the tree holds
// are those of a read of the whole tree.
TEST_F(PacketTest, ReadingAsTheXMLComesKeepsTheWholeTreeReadsOutcome)
{
    const std::string pk = "http://ns.example.com/packet/";

    // Cut short: the open elements are read as they stand, and the reports of what was read before the cut come
    // after the XML reader's own.
    XMPMeta cut;
    std::vector<Notice> cutNotices;
    Listen(cut, &cutNotices);
    std::string cutPacket = Packet("<rdf:Description>junk<pk:list><rdf:Bag><rdf:li>x</rdf:li><rdf:li>y</rdf:li>");
    cutPacket.resize(cutPacket.find("</rdf:li><") + 9 + 9);
    Parse(cut, cutPacket);
    ASSERT_GE(cutNotices.size(), 2u);
    EXPECT_EQ(cutNotices.front(), (Notice{0, 201, "XML parsing failure"}));
    EXPECT_EQ(cutNotices.back(), (Notice{0, 202, "Expected property element node not found"}));
    EXPECT_EQ(cut.CountArrayItems(pk.c_str(), "list"), 2);
    XMP_StringPtr item = nullptr;
    ASSERT_TRUE(cut.GetArrayItem(pk.c_str(), "list", 2, &item, nullptr, nullptr));
    EXPECT_STREQ(item, "y");

    // A client that stops at bad XML is left with nothing read, however much was read before it.
    XMPMeta stopped;
    stopped.SetErrorCallback(
        NoticeBridge, [](void*, XMP_ErrorSeverity, XMP_Int32, XMP_StringPtr) { return false; }, nullptr, 10);
    EXPECT_EQ(Raised([&] { Parse(stopped, Packet("<rdf:Description><pk:a>1</pk:a><pk:b><</pk:b>")); }),
              (Failure{201, "XML parsing failure"}));
    EXPECT_FALSE(stopped.DoesPropertyExist(pk.c_str(), "a"));

    // A second root sends the read back to the whole tree: the root it picks is read, and what the first one
    // would have reported is never heard.
    const std::string rdfNS = " xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#' xmlns:pk='" + pk + "'";
    XMPMeta twice;
    std::vector<Notice> twiceNotices;
    Listen(twice, &twiceNotices);
    Parse(twice, "<doc" + rdfNS +
                     "><rdf:RDF pk:bad='1'><pk:Typed/></rdf:RDF><x:xmpmeta xmlns:x='voruza:ns:meta/'><rdf:RDF>"
                     "<rdf:Description><pk:w>inside</pk:w></rdf:Description></rdf:RDF></x:xmpmeta></doc>");
    EXPECT_EQ(twiceNotices, std::vector<Notice>{});
    XMP_StringPtr value = nullptr;
    ASSERT_TRUE(twice.GetProperty(pk.c_str(), "w", &value, nullptr, nullptr));
    EXPECT_STREQ(value, "inside");
}

// ---- Input encodings and the clean-up of stray bytes.

std::string Encode(const std::string& utf8, int encoding)
{
    std::string out;
    switch (encoding) {
    case 2:
        ToUTF16(reinterpret_cast<const UTF8Unit*>(utf8.data()), utf8.size(), &out, true);
        return out;
    case 3:
        ToUTF16(reinterpret_cast<const UTF8Unit*>(utf8.data()), utf8.size(), &out, false);
        return out;
    case 4:
        ToUTF32(reinterpret_cast<const UTF8Unit*>(utf8.data()), utf8.size(), &out, true);
        return out;
    case 5:
        ToUTF32(reinterpret_cast<const UTF8Unit*>(utf8.data()), utf8.size(), &out, false);
        return out;
    default:
        return utf8;
    }
}

TEST(PacketEncoding, FirstBytesChooseTheEncoding)
{
    const struct {
        std::string bytes;
        XMP_Int32 encoding;
    } kRows[] = {
        {std::string("\xFF\xFE<\0", 4), 3},
        {std::string("<\0?\0", 4), 3},
        {std::string("\0\0\0<", 4), 4},
        {std::string("\xEF\xBB\xBF<", 4), 0},
        {std::string("\xFE\xFF\0<", 4), 2},
        {std::string("\0<\0?", 4), 2},
        {std::string("<\0\0\0", 4), 5},
        {std::string("\xFF\xFE\0\0", 4), 5},
        {"<?", 0},
        {"<", 0},
    };
    for (const auto& row : kRows) {
        EXPECT_EQ(DetermineInputEncoding(reinterpret_cast<const XMP_Uns8*>(row.bytes.data()), row.bytes.size()),
                  row.encoding);
    }
}

TEST_F(PacketTest, StrayBytesAreRepaired)
{
    const struct {
        std::string raw;
        std::string expected;
    } kRows[] = {
        {"caf\xE9", "caf\xC3\xA9"},
        {"a\x81z", "a z"},
        {"a\x80z", "a\xE2\x82\xACz"},
        {"a&#x1;z", "a z"},
        {"a&#x1F;z", "a z"},
        {"a&#x9;&#xA;&#xD;&#x26;z", "a\t\n\r&z"},
        {"a\x01\x7Fz", "a  z"},
        {"\xC3\xA9\xE2\x82", "\xC3\xA9\xC3\xA2\xE2\x80\x9A"}, // a cut-off sequence at the very end
        {"\xFF\xFE", "\xC3\xBF\xC3\xBE"},
        {"\xF8\x88\x80\x80\x80", "\xC3\xB8\xCB\x86\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC"},
    };
    // Plain text before the stray bytes puts them at every place in a word of the reader's scan.
    for (const auto& row : kRows) {
        for (size_t pad = 0; pad < 16; ++pad) {
            const std::string plain(pad, 'x');
            XMPMeta meta;
            std::vector<Notice> notices;
            Listen(meta, &notices);
            Parse(meta, Packet("<rdf:Description><pk:v>" + plain + row.raw + "</pk:v></rdf:Description>"));
            EXPECT_TRUE(notices.empty()) << row.raw;
            XMP_StringPtr value = nullptr;
            ASSERT_TRUE(meta.GetProperty("http://ns.example.com/packet/", "v", &value, nullptr, nullptr)) << row.raw;
            EXPECT_EQ(value, plain + row.expected) << row.raw << " after " << pad;
        }
    }
}

std::vector<std::string> Fixtures()
{
    std::vector<std::string> packets;
    for (const Form& form : kForms)
        packets.push_back(Packet(form.body));
    packets.push_back(Packet("<rdf:Description><pk:v>caf\xC3\xA9 \xF0\x9F\x98\x80 &amp; &#x1; &lt; "
                             "\xE9\x81</pk:v></rdf:Description>"));
    return packets;
}

TEST_F(PacketTest, OneByteFeedsGiveTheSameTreeInEveryEncoding)
{
    for (const std::string& fixture : Fixtures()) {
        for (int encoding : {0, 2, 3, 4, 5}) {
            // The stray bytes of the last fixture only make sense in UTF-8.
            if (encoding != 0 && fixture.find('\xE9') != std::string::npos && fixture.find("\x81") != std::string::npos)
                continue;
            const std::string bytes = Encode(fixture, encoding);
            XMPMeta whole;
            Parse(whole, bytes);
            const std::string expected = Dump(whole);
            ASSERT_NE(expected.find("pk:"), std::string::npos) << encoding;

            XMPMeta fed;
            std::vector<Notice> notices;
            Listen(fed, &notices);
            for (char byte : bytes)
                fed.ParseFromBuffer(&byte, 1, kXMP_ParseMoreBuffers);
            fed.ParseFromBuffer("", 0, 0);
            EXPECT_TRUE(notices.empty()) << encoding << " " << fixture;
            EXPECT_EQ(Dump(fed), expected) << encoding << " " << fixture;
        }
    }
}

// A parse over several buffers may go on from another thread, after the thread it began on has ended and taken
// what it kept for its own parses with it.
TEST_F(PacketTest, APacketBegunOnAThreadThatEndedReadsOnAnother)
{
    const std::string packet = Packet("<rdf:Description xmlns:thr='http://ns.example.com/threads/'><thr:a>1</thr:a>"
                                      "<dc:subject><rdf:Bag><rdf:li>x</rdf:li></rdf:Bag></dc:subject>"
                                      "<thr:b>2</thr:b></rdf:Description>");
    const size_t half = packet.find("<thr:a>") + 8;
    XMPMeta meta;
    std::thread first([&] { Parse(meta, packet.substr(0, half), kXMP_ParseMoreBuffers); });
    first.join();
    Parse(meta, packet.substr(half));
    const char* ns = "http://ns.example.com/threads/";
    XMP_StringPtr value = nullptr;
    ASSERT_TRUE(meta.GetProperty(ns, "a", &value, nullptr, nullptr));
    EXPECT_STREQ(value, "1");
    ASSERT_TRUE(meta.GetProperty(ns, "b", &value, nullptr, nullptr));
    EXPECT_STREQ(value, "2");
    ASSERT_TRUE(meta.GetProperty(kXMP_NS_DC, "subject[1]", &value, nullptr, nullptr));
    EXPECT_STREQ(value, "x");
}

TEST_F(PacketTest, PiecesOfEveryLengthMeetTheHeldBytes)
{
    const std::string fixture = Fixtures().back();
    for (size_t piece : {2u, 3u, 5u, 7u, 15u, 16u, 17u, 31u}) {
        for (int encoding : {0, 3, 4}) {
            const std::string bytes =
                Encode(encoding == 0 ? fixture : Packet("<rdf:Description pk:a='&amp;1'/>"), encoding);
            XMPMeta reference;
            Parse(reference, bytes);
            XMPMeta fed;
            for (size_t at = 0; at < bytes.size(); at += piece) {
                const size_t n = std::min(piece, bytes.size() - at);
                const bool last = at + n == bytes.size();
                fed.ParseFromBuffer(bytes.data() + at, static_cast<XMP_StringLen>(n), last ? 0 : kXMP_ParseMoreBuffers);
            }
            EXPECT_EQ(Dump(fed), Dump(reference)) << piece << " " << encoding;
        }
    }
}

TEST_F(PacketTest, BufferEdges)
{
    XMPMeta meta;
    Parse(meta, Packet("<rdf:Description pk:a='1'/>"));
    ASSERT_FALSE(meta.tree.children.empty());
    meta.ParseFromBuffer("", 0, 0);
    EXPECT_TRUE(meta.tree.children.empty());
    EXPECT_EQ(meta.xmlParser, nullptr);

    EXPECT_EQ(Raised([&] { meta.ParseFromBuffer(nullptr, 3, 0); }), (Failure{4, "Null parse buffer"}));
    const std::string text = Packet("<rdf:Description pk:a='z'/>");
    meta.ParseFromBuffer(text.c_str(), 0xFFFFFFFFu, 0);
    EXPECT_TRUE(meta.DoesPropertyExist("http://ns.example.com/packet/", "a"));
}

// ---- Bad input: an error or the recovered content, never a crash.

TEST_F(PacketTest, BadInputGivesAnErrorOrWhatCouldBeRead)
{
    const std::string good = Packet("<rdf:Description pk:a='1'><pk:b>2</pk:b></rdf:Description>");
    for (size_t cut = 0; cut < good.size(); cut += 7) {
        XMPMeta meta;
        std::vector<Notice> notices;
        Listen(meta, &notices);
        Parse(meta, good.substr(0, cut));
        if (cut > 0 && cut < good.size()) {
            EXPECT_FALSE(notices.empty()) << cut;
        }
    }

    std::string deep =
        "<x:xmpmeta xmlns:x='voruza:ns:meta/'><rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'"
        " xmlns:pk='http://ns.example.com/packet/'><rdf:Description pk:a='kept'>";
    for (int i = 0; i < 100000; ++i)
        deep += "<pk:p rdf:parseType='Resource'>";
    XMPMeta meta;
    std::vector<Notice> notices;
    Listen(meta, &notices);
    Parse(meta, deep);
    ASSERT_FALSE(notices.empty());
    EXPECT_EQ(notices[0], (Notice{0, 201, "XML parsing failure"}));
    EXPECT_TRUE(meta.DoesPropertyExist("http://ns.example.com/packet/", "a"));
    std::string out;
    meta.SerializeToBuffer(&out, 0, 0, "", "", 0);
    XMPMeta copy;
    meta.Clone(&copy, 0);
    EXPECT_EQ(Dump(copy), Dump(meta));

    XMPMeta stray;
    Parse(stray, good + "\x01garbage<<<");
    EXPECT_TRUE(stray.DoesPropertyExist("http://ns.example.com/packet/", "b"));

    std::string big =
        "<x:xmpmeta xmlns:x='voruza:ns:meta/'><rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'"
        " xmlns:pk='http://ns.example.com/packet/'><rdf:Description><pk:list><rdf:Bag>";
    while (big.size() < 5 * 1024 * 1024)
        big += "<rdf:li>item value with some text in it</rdf:li>";
    big += "</rdf:Bag></pk:list></rdf:Description></rdf:RDF></x:xmpmeta>";
    XMPMeta large;
    Parse(large, big);
    EXPECT_GT(large.CountArrayItems("http://ns.example.com/packet/", "list"), 100000);
}

} // namespace
