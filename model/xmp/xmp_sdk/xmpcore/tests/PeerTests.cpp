// Packets checked by outside readers: ExifTool for the values, xmllint for well-formedness, openssl for
// the digest. ExifTool does not know this toolkit's own host namespaces, so only the standard bodies'
// schemas are compared with it.

#include "model/xmp/xmp_sdk/xmpcore/tests/PacketTestSupport.h"

#include "platform/foundation/testing/Command.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include "platform/foundation/testing/RemoveTree.h"

using namespace xmptest;
using ns::testing::run;

namespace {

namespace fs = std::filesystem;

// Exits with 1 if any reading differs from the reference or if there are no readings at all, so an
// empty result cannot pass. Scalars are compared as strings, which makes a JSON 1 equal to "1";
// list order counts, key order does not. For a wrapped packet both sides lose their group: the
// reference's "XMP-dc:Title" becomes "Title", to match the "Title" found under the Xmpmeta key.
// Attributes of the x:xmpmeta element itself are dropped, as they are not properties. Properties
// outside the listed groups are ignored in unwrapped packets.
const char kCompareScript[] = R"PY(
import json, sys
groups = ("XMP-dc:", "XMP-iptcCore:", "XMP-exifEX:", "XMP-plus:")
def norm(v):
    if isinstance(v, dict):
        return {k: norm(x) for k, x in v.items()}
    if isinstance(v, list):
        return [norm(x) for x in v]
    return str(v)
def pick(data, bare):
    if bare:
        # ExifTool does not know the host's x:xmpmeta namespace and nests the body under it; the
        # values are compared by property name then.
        flat = {}
        for k, v in data.items():
            if k.endswith(":Xmpmeta") and isinstance(v, dict):
                flat.update({n: x for n, x in v.items() if n not in ("Xmptk", "Rdfhash", "Merged")})
            elif k.startswith(groups):
                flat[k.split(":", 1)[1]] = v
        return {k: norm(v) for k, v in flat.items()}
    return {k: norm(v) for k, v in data.items() if k.startswith(groups)}
# argv: ExifTool's JSON for many files, the reference JSON, then the names whose body sits in x:xmpmeta.
with open(sys.argv[1], encoding="utf-8") as f:
    readings = json.load(f)
with open(sys.argv[2], encoding="utf-8") as f:
    reference = json.load(f)[0]
wrapped = set(sys.argv[3:])
failed = False
for reading in readings:
    name = reading["SourceFile"].rsplit("/", 1)[-1]
    got, want = pick(reading, name in wrapped), pick(reference, name in wrapped)
    if got != want:
        failed = True
        for k in sorted(set(got) | set(want)):
            if got.get(k) != want.get(k):
                print(name, k, "got", got.get(k), "want", want.get(k))
if len(readings) == 0:
    failed = True
sys.exit(1 if failed else 0)
)PY";

// Each test writes its packets into one scratch directory, has the outside tools read them there,
// and compares the results through the Python script. The tools are started as shell commands, so
// they must be installed and on the path.
class PeerTest : public CoreTest {
protected:
    void SetUp() override
    {
        CoreTest::SetUp();
        // The process id keeps test programs that run side by side apart. Tests within one process
        // share the name, so files left by a failed test may be overwritten by the next.
        dir = fs::temp_directory_path() / ("pelloc-xmp-peer-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        WriteFile(dir / "compare.py", kCompareScript);
    }
    void TearDown() override
    {
        // PELLOC_XMP_KEEP_PACKETS keeps the packets, for seeding the packet fuzzer.
        if (!HasFailure() && !std::getenv("PELLOC_XMP_KEEP_PACKETS"))
            (void)ns::testing::removeTree(dir);
    }

    // Writes the bytes exactly as given, including the zero bytes of UTF-16 packets. The stream
    // closes on return, so the file is complete before a tool opens it.
    static void WriteFile(const fs::path& path, const std::string& bytes)
    {
        std::ofstream out(path, std::ios::binary);
        out << bytes;
    }
    static std::string ReadFile(const fs::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // Single quotes keep spaces and shell characters in the path literal. The path must not hold a
    // single quote of its own.
    std::string Quoted(const fs::path& path) const { return "'" + path.string() + "'"; }

    // ExifTool's reading of some packets, in one run since each start of it is slow.
    fs::path ExifToolJSON(const std::vector<fs::path>& packets, const std::string& name)
    {
        const fs::path json = dir / name;
        // The script depends on these options: -G1 gives the "XMP-dc:" prefixes it filters by, and
        // -struct keeps structs such as Licensee nested instead of flattening their fields into
        // separate tags.
        std::string command = "exiftool -j -struct -G1 -a";
        for (const fs::path& packet : packets)
            command += " " + Quoted(packet);
        int status = 0;
        // Error output is discarded here because any warning mixed into it would break the JSON.
        // The exit status is still checked below.
        WriteFile(json, run(command + " 2>/dev/null", &status));
        EXPECT_EQ(status, 0) << ReadFile(json);
        return json;
    }
    // Every reading gives the reference's values; `wrapped` names the packets with an x:xmpmeta
    // element, whose body ExifTool nests under that element and which are compared by property name.
    void ExpectSameValues(const fs::path& readings, const fs::path& reference, const std::vector<std::string>& wrapped)
    {
        std::string command =
            "python3 " + Quoted(dir / "compare.py") + " " + Quoted(readings) + " " + Quoted(reference);
        // The names follow the two JSON files, and the script takes everything from its third
        // argument on as wrapped. They are bare file names because it compares them with the last
        // part of SourceFile.
        for (const std::string& name : wrapped)
            command += " '" + name + "'";
        int status = 0;
        // Differences are printed to standard output and Python's own errors to standard error.
        // Both are captured so that the failure message shows either kind.
        const std::string out = run(command + " 2>&1", &status);
        EXPECT_EQ(status, 0) << out;
    }

    fs::path dir;
};

// kExpectedFixture is the hand-written reading of this data, so a change here needs the same
// change there. The values include quotes, angle brackets, ampersands, a line break and non-ASCII
// text, so that each form has to escape and encode them properly.
void BuildFixture(XMPMeta& meta)
{
    // The first append makes the array with the given form, and the next adds to it. Creators form
    // an ordered list and subjects an unordered one.
    meta.AppendArrayItem(kXMP_NS_DC, "creator", kXMP_PropArrayIsOrdered, "Ann Author", 0);
    meta.AppendArrayItem(kXMP_NS_DC, "creator", kXMP_PropArrayIsOrdered, "Bob \"B\" <Writer> & co", 0);
    meta.AppendArrayItem(kXMP_NS_DC, "subject", kXMP_PropValueIsArray, "ink", 0);
    meta.AppendArrayItem(kXMP_NS_DC, "subject", kXMP_PropValueIsArray, "caf\xC3\xA9", 0);
    // Items are added one by one: SetLocalizedText keeps other items in step with x-default.
    int item = 0;
    for (const char* lang : {"x-default", "fr", "de"}) {
        const std::string suffix = std::string(" (") + lang + ")";
        // One counter serves both arrays because each gets one item per language. The second pass
        // makes "[2]", which labels title[2] and description[2] as "fr". The append must come
        // before the qualifier, since the qualifier is set on an item that has to exist.
        const std::string index = "[" + std::to_string(++item) + "]";
        meta.AppendArrayItem(kXMP_NS_DC, "title", kXMP_PropArrayIsAltText, ("Title" + suffix).c_str(), 0);
        meta.SetQualifier(kXMP_NS_DC, ("title" + index).c_str(), kXMP_NS_XML, "lang", lang, 0);
        meta.AppendArrayItem(kXMP_NS_DC, "description", kXMP_PropArrayIsAltText,
                             ("Line one\nline two" + suffix).c_str(), 0);
        meta.SetQualifier(kXMP_NS_DC, ("description" + index).c_str(), kXMP_NS_XML, "lang", lang, 0);
    }
    // A single x-default item is enough here, so the localized call can make the array, the item
    // and its language in one step.
    meta.SetLocalizedText(kXMP_NS_DC, "rights", "", "x-default", "\xC2\xA9 2026 Pelloc", 0);
    meta.SetStructField(kXMP_NS_IPTCCore, "CreatorContactInfo", kXMP_NS_IPTCCore, "CiAdrCity", "Paris", 0);
    meta.SetStructField(kXMP_NS_IPTCCore, "CreatorContactInfo", kXMP_NS_IPTCCore, "CiEmailWork", "a@example.com", 0);
    meta.SetStructField(kXMP_NS_IPTCCore, "CreatorContactInfo", kXMP_NS_IPTCCore, "CiUrlWork",
                        "https://example.com/?a=1&b=2", 0);
    for (int i = 1; i <= 2; ++i) {
        // Each struct starts out empty and is then filled through its index. Indexes count from 1,
        // so the loop does too: the first pass fills Licensee[1] with "Name 1" and "ID-1".
        meta.AppendArrayItem(kXMP_NS_PLUS, "Licensee", kXMP_PropValueIsArray, nullptr, kXMP_PropValueIsStruct);
        const std::string item = "Licensee[" + std::to_string(i) + "]";
        meta.SetStructField(kXMP_NS_PLUS, item.c_str(), kXMP_NS_PLUS, "LicenseeName",
                            ("Name " + std::to_string(i)).c_str(), 0);
        meta.SetStructField(kXMP_NS_PLUS, item.c_str(), kXMP_NS_PLUS, "LicenseeID", ("ID-" + std::to_string(i)).c_str(),
                            0);
    }
    meta.SetProperty(kXMP_NS_ExifEX, "LensModel", "Lens 50mm f/1.8", 0);
    // The URI option marks the value as a resource and not as text. ExifTool must still read the
    // same string, with its ampersand intact.
    meta.SetProperty(kXMP_NS_DC, "source", "https://example.com/source?x=1&y=2", kXMP_PropValueIsURI);
}

const char kExpectedFixture[] = R"JSON([{
  "XMP-dc:Creator": ["Ann Author", "Bob \"B\" <Writer> & co"],
  "XMP-dc:Subject": ["ink", "caf\u00e9"],
  "XMP-dc:Title": "Title (x-default)", "XMP-dc:Title-fr": "Title (fr)", "XMP-dc:Title-de": "Title (de)",
  "XMP-dc:Description": "Line one\nline two (x-default)", "XMP-dc:Description-fr": "Line one\nline two (fr)",
  "XMP-dc:Description-de": "Line one\nline two (de)",
  "XMP-dc:Rights": "\u00a9 2026 Pelloc",
  "XMP-dc:Source": "https://example.com/source?x=1&y=2",
  "XMP-iptcCore:CreatorContactInfo": {"CiAdrCity": "Paris", "CiEmailWork": "a@example.com",
                                      "CiUrlWork": "https://example.com/?a=1&b=2"},
  "XMP-plus:Licensee": [{"LicenseeName": "Name 1", "LicenseeID": "ID-1"},
                        {"LicenseeName": "Name 2", "LicenseeID": "ID-2"}],
  "XMP-exifEX:LensModel": "Lens 50mm f/1.8"
}])JSON";

TEST_F(PeerTest, ExifToolReadsEveryFormWeWrite)
{
    XMPMeta meta;
    BuildFixture(meta);
    WriteFile(dir / "expected.json", kExpectedFixture);
    const std::string reference = Dump(meta);

    // The label becomes the file name, so labels must differ or a later form would overwrite an
    // earlier packet. The padded form checks that trailing white space in a packet does not
    // disturb the readers.
    const struct {
        const char* label;
        XMP_OptionBits options;
        XMP_StringLen padding;
    } kForms[] = {
        {"default", 0, 0},
        {"compact", kXMP_UseCompactFormat, 0},
        {"canonical", kXMP_UseCanonicalFormat, 0},
        {"padded", 0, 10000},
        {"utf16", kXMP_EncodeUTF16Big, 0},
        {"utf16le", kXMP_EncodeUTF16Little, 0},
        {"hashed", kXMP_IncludeRDFHash | kXMP_UseCompactFormat, 0},
        {"no-xmpmeta", kXMP_OmitXMPMetaElement, 0},
        {"no-xmpmeta-compact", kXMP_OmitXMPMetaElement | kXMP_UseCompactFormat, 0},
    };
    std::vector<fs::path> files;
    std::vector<std::string> wrapped;
    for (const auto& form : kForms) {
        const std::string packet = Serialize(meta, form.options, form.padding);
        const fs::path file = dir / (std::string(form.label) + ".xmp");
        WriteFile(file, packet);
        files.push_back(file);
        // Only without the x:xmpmeta element does ExifTool see the schemas as its own groups.
        if (!(form.options & kXMP_OmitXMPMetaElement))
            wrapped.push_back(file.filename().string());
        // The UTF-16 forms skip xmllint but still go through our own parser and ExifTool.
        if (!(form.options & _XMP_UTF16_Bit)) {
            int status = 0;
            const std::string out = run("xmllint --noout " + Quoted(file) + " 2>&1", &status);
            EXPECT_EQ(status, 0) << form.label << "\n" << out;
        }
        // Our own reader gives back the whole tree, the host's namespaces included.
        XMPMeta again;
        // Parsing into a new object keeps anything left from the source tree out of the
        // comparison. ExifTool's groups cover only part of the data model, while this dump
        // compares the full tree.
        Parse(again, packet);
        // The compact form writes attribute properties first, so schemas may come back in another order.
        EXPECT_EQ(SchemasInOrder(Dump(again)), SchemasInOrder(reference)) << form.label;
    }
    // Runs after the loop, when all packets are on disk, so that one ExifTool start serves them
    // all.
    ExpectSameValues(ExifToolJSON(files, "ours.json"), dir / "expected.json", wrapped);
}

TEST_F(PeerTest, PacketsExifToolWritesReadBackAndGoOutAgain)
{
    const fs::path original = dir / "exiftool.xmp";
    int status = 0;
    // The single quotes keep the shell from acting on the braces, ampersand and angle brackets.
    // Repeating a list tag adds another item, so "two & three" becomes the second subject and Bob
    // the second creator, which the index checks below rely on.
    const std::string out = run(
        "exiftool -q -o " + Quoted(original) +
            " -XMP-dc:Title=Hello '-XMP-dc:Title-fr=Bonjour' '-XMP-dc:Title-de=Hallo' -XMP-dc:Subject=one "
            "-XMP-dc:Subject='two & three' -XMP-dc:Creator=Ann -XMP-dc:Creator=Bob '-XMP-dc:Rights=R <r>' "
            "'-XMP-dc:Description=D\xC3\xA9' '-XMP-iptcCore:CreatorContactInfo={CiAdrCity=Paris,CiEmailWork=a@b.c}' "
            "'-XMP-plus:Licensee={LicenseeName=L1,LicenseeID=1}' '-XMP-exifEX:LensModel=Lens' 2>&1",
        &status);
    ASSERT_EQ(status, 0) << out;

    XMPMeta meta;
    std::vector<Notice> notices;
    // Attached before parsing so that anything reported while reading is collected. The list must
    // stay empty: a packet from ExifTool should be read without complaint.
    Listen(meta, &notices);
    Parse(meta, ReadFile(original));
    EXPECT_TRUE(notices.empty());
    XMP_StringPtr value = nullptr;
    // The lookup is asserted, not just expected, because the text comparison after it is
    // meaningful only if the value was set.
    ASSERT_TRUE(meta.GetLocalizedText(kXMP_NS_DC, "title", "", "fr", nullptr, nullptr, &value, nullptr, nullptr));
    EXPECT_STREQ(value, "Bonjour");
    ASSERT_TRUE(meta.GetArrayItem(kXMP_NS_DC, "subject", 2, &value, nullptr, nullptr));
    EXPECT_STREQ(value, "two & three");
    ASSERT_TRUE(meta.GetArrayItem(kXMP_NS_DC, "creator", 2, &value, nullptr, nullptr));
    EXPECT_STREQ(value, "Bob");
    // Rights was given without a language, so it has to come back as the x-default item.
    ASSERT_TRUE(
        meta.GetLocalizedText(kXMP_NS_DC, "rights", "", "x-default", nullptr, nullptr, &value, nullptr, nullptr));
    EXPECT_STREQ(value, "R <r>");
    ASSERT_TRUE(meta.GetStructField(kXMP_NS_IPTCCore, "CreatorContactInfo", kXMP_NS_IPTCCore, "CiAdrCity", &value,
                                    nullptr, nullptr));
    EXPECT_STREQ(value, "Paris");
    ASSERT_TRUE(
        meta.GetStructField(kXMP_NS_PLUS, "Licensee[1]", kXMP_NS_PLUS, "LicenseeName", &value, nullptr, nullptr));
    EXPECT_STREQ(value, "L1");
    ASSERT_TRUE(meta.GetProperty(kXMP_NS_ExifEX, "LensModel", &value, nullptr, nullptr));
    EXPECT_STREQ(value, "Lens");

    // Here the reference is ExifTool's reading of its own file, so the comparison shows whether
    // our parse and rewrite changed any value it can see.
    const fs::path originalJSON = ExifToolJSON({original}, "original.json");
    std::vector<fs::path> files;
    std::vector<std::string> wrapped;
    // Each format is written twice, once with the x:xmpmeta element and once without, which makes
    // six files. Only the first of each pair is listed as wrapped. The option number in the file
    // name keeps the formats apart.
    for (XMP_OptionBits options : {0u, kXMP_UseCompactFormat, kXMP_UseCanonicalFormat}) {
        const fs::path again = dir / ("again-" + std::to_string(options) + ".xmp");
        WriteFile(again, Serialize(meta, options));
        files.push_back(again);
        wrapped.push_back(again.filename().string());
        const fs::path bare = dir / ("bare-" + std::to_string(options) + ".xmp");
        WriteFile(bare, Serialize(meta, options | kXMP_OmitXMPMetaElement));
        files.push_back(bare);
    }
    ExpectSameValues(ExifToolJSON(files, "ours.json"), originalJSON, wrapped);
}

TEST_F(PeerTest, TheRDFHashIsTheMD5OfTheBody)
{
    XMPMeta meta;
    BuildFixture(meta);
    const std::string packet = Serialize(meta, kXMP_IncludeRDFHash);
    const size_t begin = packet.find("<rdf:RDF");
    // The search finds the start of the closing tag, so its length is added to take the whole tag
    // in. The hash covers the body from "<rdf:RDF" through "</rdf:RDF>", both tags included.
    const size_t end = packet.find("</rdf:RDF>") + std::strlen("</rdf:RDF>");
    // No line break may be added here, as a single extra byte would give another digest.
    WriteFile(dir / "body", packet.substr(begin, end - begin));
    int status = 0;
    std::string digest = run("openssl md5 -r " + Quoted(dir / "body"), &status);
    ASSERT_EQ(status, 0);
    // With -r the digest comes first and the file name after it. An MD5 digest has 128 bits, so it
    // takes up the first 32 hex digits.
    digest = digest.substr(0, 32);
    // openssl prints lowercase hex while the packet carries uppercase. The inner cast is there
    // because toupper is undefined for negative char values.
    for (char& c : digest)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // Searching for the full attribute text up to ">" also fixes the order: rdfhash comes before
    // merged, and merged ends the tag. The attribute lies outside the hashed range, so the digest
    // does not depend on itself.
    EXPECT_NE(packet.find(" rdfhash=\"" + digest + "\" merged=\"0\">"), std::string::npos) << packet.substr(0, 300);
}

} // namespace
