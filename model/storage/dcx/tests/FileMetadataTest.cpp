// Metadata embedded in component files, through the registered XMP factory and the real file framework.

#include "ManifestTestSupport.h"

#include "model/storage/dcx/VoruzaDCXMetadata.h"
#include "model/storage/dcx/VoruzaDCXXMPMetadata.h"
#include "model/xmp/xmp_sdk/xmpcore/XMP.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/testing/FailingWriteRunner.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/testing/PublicNames.hpp"
#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/testing/FileRoots.h"

#include <filesystem>
#include <set>
#include <sys/stat.h>

using namespace dcxtest;

namespace {

namespace fs = std::filesystem;

// Writes the SVG whose packet carries our constants and 2,000 bytes of padding.
const char kWriteSVG[] = R"PY(
import sys
host = "http://ns.voruza.com"
body = ('<x:xmpmeta xmlns:x="voruza:ns:meta/"><rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#">'
        '<rdf:Description rdf:about="" xmlns:dc="http://purl.org/dc/elements/1.1/" xmlns:xmp="' + host + '/xap/1.0/">'
        '<dc:title><rdf:Alt><rdf:li xml:lang="x-default">Python title</rdf:li></rdf:Alt></dc:title>'
        '<dc:subject><rdf:Bag><rdf:li>ink</rdf:li><rdf:li>paper</rdf:li></rdf:Bag></dc:subject>'
        '<xmp:CreatorTool>python3</xmp:CreatorTool>'
        '</rdf:Description></rdf:RDF></x:xmpmeta>\n')
packet = ('<?xpacket begin="\ufeff" id="W5M0MpCehiHzreSzNTczkc9d"?>' + body + ' ' * 2000 +
          '<?xpacket end="w"?>')
svg = ('<svg xmlns="http://www.w3.org/2000/svg" width="8" height="8"><metadata>' + packet +
       '</metadata><rect width="8" height="8" fill="#345"/></svg>\n')
open(sys.argv[1], "w", encoding="utf-8").write(svg)
)PY";

// Gets the digest independently of the code under test. The print call ends the line, so the
// caller receives 32 hex digits and a newline.
const char kMD5[] = R"PY(
import hashlib, sys
print(hashlib.md5(open(sys.argv[1], "rb").read()).hexdigest())
)PY";

// Each test starts from fresh targets: an SVG with a scannable packet, a binary blob, a text file
// and a folder whose name ends in .svg. The last three yield no metadata when read, and the SVG is
// the file whose packet the tests rewrite.
class FileMetadataTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ns::testing::FileRoots::use(dir / "roots");
        // The registration is static and outlives the fixture, so TearDown has to replace it with
        // a null factory. Otherwise later tests in the same process would still find the XMP
        // factory.
        VoruzaDCXXMPMetadataFactory::registerFactory();
        svg = dir / "drawing.svg";
        const std::string out = python(dir, kWriteSVG, "'" + svg + "'");
        // The script's output is attached because a Python failure would otherwise show up only as
        // a missing file.
        ASSERT_TRUE(fs::exists(svg)) << out;
        bin = dir / "blob.bin";
        // The text between the control bytes has 30 characters, so 2 + 30 + 1 gives 33, and the
        // length 34 takes in the literal's closing zero byte as well.
        writeFile(bin, std::string("\x01\x02 binary bytes with no handler \x03", 34));
        txt = dir / "notes.txt";
        writeFile(txt, "plain notes");
        // A directory with a plausible extension shows that the name alone does not make something
        // readable.
        fs::create_directories(dir / "folder.svg");
    }
    void TearDown() override { VoruzaDCXMetadataFactory::registerFactory(nullptr); }

    // Gives an empty string when the metadata does not wrap a toolkit tree, so a comparison with a
    // real title fails instead of crashing.
    static std::string Title(const VoruzaDCXMetadata& metadata)
    {
        auto toolkit = std::dynamic_pointer_cast<VoruzaDCXToolkitXMPMeta>(metadata._getXMPMeta());
        std::string title;
        if (toolkit)
            toolkit->xmp()->GetLocalizedText(kXMP_NS_DC, "title", "", "x-default", nullptr, &title, nullptr);
        return title;
    }
    // Builds changed metadata without touching the argument: the title is set in a clone of the
    // tree, which is then wrapped as mutable. The metadata must be of the XMP factory's type,
    // since the cast gives null for others.
    static std::shared_ptr<VoruzaDCXXMPMetadata> Retitled(const VoruzaDCXMetadata& metadata, const std::string& title)
    {
        auto copy = std::dynamic_pointer_cast<VoruzaDCXXMPMetadata>(metadata.mutableCopy());
        // SXMPMeta copies share one underlying tree by reference count. Without Clone, the new
        // title would also appear in the metadata this tree came from.
        auto tree = std::make_shared<SXMPMeta>(copy->xmpTree()->Clone());
        tree->SetLocalizedText(kXMP_NS_DC, "title", "", "x-default", title.c_str());
        return VoruzaDCXXMPMetadata::initWithXMP(tree, VoruzaDCXXMPMetadata::Kind::Mutable);
    }

    TempDir dir;
    std::string svg, bin, txt;
};

// Finding no metadata is an ordinary answer here: callers get null and cannot count on an error
// object to explain it.
TEST_F(FileMetadataTest, FilesThatCannotBeOpenedAreNoErrors)
{
    for (const std::string& path : {bin, txt, dir / "missing.svg", dir / "folder.svg"}) {
        ns::ErrorPtr error;
        EXPECT_EQ(VoruzaDCXFileMetadata::getMetadataForFile(path, &error), nullptr) << path;
        EXPECT_EQ(error, nullptr) << path;
        EXPECT_FALSE(VoruzaDCXFileMetadata::isMetadataUpdatableForFile(path)) << path;
    }
    auto metadata = VoruzaDCXFileMetadata::getMetadataForFile(svg, nullptr);
    ASSERT_NE(metadata, nullptr);
    ns::ErrorPtr error;
    // Writing follows the same rule. A target that does not exist yields false with no error set,
    // so callers have to test the return value.
    EXPECT_FALSE(VoruzaDCXFileMetadata::addMetadata(metadata, dir / "missing.svg", &error));
    EXPECT_EQ(error, nullptr);
    EXPECT_FALSE(VoruzaDCXFileMetadata::addMetadata(nullptr, svg, &error));
}

// Reads the packet once through the toolkit and once with ExifTool, then compares the results as
// JSON. The exiftool command must be on the path.
TEST_F(FileMetadataTest, TheScannedPacketReadsAsExifToolReadsItsPublicCopy)
{
    auto metadata = VoruzaDCXFileMetadata::getMetadataForFile(svg, nullptr);
    ASSERT_NE(metadata, nullptr);
    EXPECT_FALSE(metadata->isDirty());
    // False here does not rule out a write: the next test replaces the packet of the same SVG in
    // place, because the new text fits into the old space.
    EXPECT_FALSE(VoruzaDCXFileMetadata::isMetadataUpdatableForFile(svg)) << "the scanner can neither inject nor grow";
    auto tree = std::dynamic_pointer_cast<VoruzaDCXToolkitXMPMeta>(metadata->_getXMPMeta())->xmp();
    std::string tool, first, second;
    tree->GetProperty(kXMP_NS_XMP, "CreatorTool", &tool, nullptr);
    // XMP array indexes start at 1.
    tree->GetArrayItem(kXMP_NS_DC, "subject", 1, &first, nullptr);
    tree->GetArrayItem(kXMP_NS_DC, "subject", 2, &second, nullptr);
    // The JSON is put together by hand and passes through the shell in single quotes, so the
    // values must not contain quotes, apostrophes or backslashes. For this packet it reads
    // {"Title": "Python title", "Subject": ["ink", "paper"], "CreatorTool": "python3"}.
    const std::string ours = "{\"Title\": \"" + Title(*metadata) + "\", \"Subject\": [\"" + first + "\", \"" + second +
                             "\"], \"CreatorTool\": \"" + tool + "\"}";

    const std::string publicCopy = dir / "public.svg";
    writeFile(publicCopy, xmpfiles::testing::ToPublicNames(readFile(svg)));
    // SourceFile is dropped because it holds the path. Comparing parsed values makes spacing and
    // key order irrelevant, while the order of the subjects still counts.
    const std::string compare = R"PY(
import json, subprocess, sys
got = json.loads(subprocess.check_output(["exiftool", "-j", "-XMP-dc:Title", "-XMP-dc:Subject",
                                          "-XMP-xmp:CreatorTool", sys.argv[1]]))[0]
got.pop("SourceFile")
want = json.loads(sys.argv[2])
print("same" if got == want else "differ: %r against %r" % (got, want))
)PY";
    EXPECT_EQ(python(dir, compare, "'" + publicCopy + "' '" + ours + "'"), "same\n");
    EXPECT_EQ(Title(*metadata), "Python title");
}

TEST_F(FileMetadataTest, AddingMetadataRewritesOnlyThePacketInPlace)
{
    const std::string before = readFile(svg);
    auto metadata = VoruzaDCXFileMetadata::getMetadataForFile(svg, nullptr);
    ASSERT_NE(metadata, nullptr);
    // The command cmp needs both versions on disk, so the old bytes are saved before the write.
    const std::string original = dir / "original.svg";
    writeFile(original, before);

    ns::ErrorPtr error;
    ASSERT_TRUE(VoruzaDCXFileMetadata::addMetadata(Retitled(*metadata, "Title from the branch"), svg, &error));
    EXPECT_EQ(error, nullptr);
    const std::string after = readFile(svg);
    // The new title has 21 characters against 12 before. The padding takes up the difference, so
    // the file keeps its length.
    EXPECT_EQ(after.size(), before.size());
    // packetStart counts from 0, and packetEnd is the offset just past the 19 characters of the
    // trailer. Counted from 1, the packet's bytes run from packetStart + 1 to packetEnd, hence the
    // strict comparison for the start and the inclusive one for the end.
    const size_t packetStart = before.find("<?xpacket begin");
    const size_t packetEnd = before.find("<?xpacket end=\"w\"?>") + 19;
    // cmp -l numbers bytes from 1.
    const std::string positions = ns::testing::run("cmp -l '" + original + "' '" + svg + "' | awk '{print $1}'");
    std::istringstream lines(positions);
    size_t position = 0, count = 0;
    while (lines >> position) {
        ++count;
        EXPECT_GT(position, packetStart) << "byte " << position << " lies before the packet";
        EXPECT_LE(position, packetEnd) << "byte " << position << " lies after the packet";
    }
    // If no byte differed, the loop above would pass without having checked anything.
    EXPECT_GT(count, 0u);
    EXPECT_EQ(Title(*VoruzaDCXFileMetadata::getMetadataForFile(svg, nullptr)), "Title from the branch");

    // A packet that cannot fit any more is the toolkit's size error, and the file stays.
    auto huge = Retitled(*metadata, std::string(4000, 'x'));
    ns::ErrorPtr sizeError;
    // A title of 4,000 characters cannot go into a packet with about 2,000 bytes to spare.
    EXPECT_FALSE(VoruzaDCXFileMetadata::addMetadata(huge, svg, &sizeError));
    ASSERT_NE(sizeError, nullptr);
    EXPECT_EQ(sizeError->domain(), "XMPError");
    EXPECT_EQ(sizeError->code(), 107);
    EXPECT_EQ(sizeError->localizedDescription(), "XMP error 107, Can't fit into specified packet size");
    // The reference is the state after the successful write above, not the original file.
    EXPECT_EQ(readFile(svg), after);
}

TEST_F(FileMetadataTest, UnchangedMetadataLeavesTheFileAlone)
{
    auto metadata = VoruzaDCXFileMetadata::getMetadataForFile(svg, nullptr);
    ASSERT_NE(metadata, nullptr);
    struct stat before;
    ASSERT_EQ(::stat(svg.c_str(), &before), 0);
    const std::string bytes = readFile(svg);
    ns::ErrorPtr error;
    // Metadata just read is not dirty, so success here means that there was nothing to write.
    EXPECT_TRUE(VoruzaDCXFileMetadata::updateMetadata(metadata, svg, &error));
    struct stat after;
    ASSERT_EQ(::stat(svg.c_str(), &after), 0);
    EXPECT_EQ(readFile(svg), bytes);
    // Equal bytes could also come from writing the same content again, so the modification time is
    // compared too, down to nanoseconds to catch a rewrite within the same second.
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
}

TEST_F(FileMetadataTest, NewMetadataTakesItsDocumentIdFromTheFileDigest)
{
    ns::ErrorPtr error;
    auto metadata = VoruzaDCXFileMetadata::getOrCreateMetadataForFile(bin, &error);
    ASSERT_NE(metadata, nullptr);
    EXPECT_EQ(error, nullptr);
    // Nothing of this metadata is in the file yet, so it starts out dirty, unlike metadata read
    // from a packet.
    EXPECT_TRUE(metadata->isDirty());
    auto tree = std::dynamic_pointer_cast<VoruzaDCXToolkitXMPMeta>(metadata->_getXMPMeta())->xmp();
    std::string documentId, firstAction, lastAction, instance, lastInstance, agent;
    ASSERT_TRUE(tree->GetProperty(kXMP_NS_XMP_MM, "DocumentID", &documentId, nullptr));
    std::string digest = python(dir, kMD5, "'" + bin + "'");
    // Drops the newline that print added, which would make the comparison fail.
    digest.pop_back();
    EXPECT_EQ(documentId, digest);
    EXPECT_EQ(tree->CountArrayItems(kXMP_NS_XMP_MM, "History"), 2);
    tree->GetStructField(kXMP_NS_XMP_MM, "History[1]", kXMP_NS_XMP_ResourceEvent, "action", &firstAction, nullptr);
    tree->GetStructField(kXMP_NS_XMP_MM, "History[2]", kXMP_NS_XMP_ResourceEvent, "action", &lastAction, nullptr);
    tree->GetStructField(kXMP_NS_XMP_MM, "History[2]", kXMP_NS_XMP_ResourceEvent, "instanceID", &lastInstance, nullptr);
    tree->GetStructField(kXMP_NS_XMP_MM, "History[2]", kXMP_NS_XMP_ResourceEvent, "softwareAgent", &agent, nullptr);
    tree->GetProperty(kXMP_NS_XMP_MM, "InstanceID", &instance, nullptr);
    EXPECT_EQ(firstAction, "copied");
    EXPECT_EQ(lastAction, "saved");
    // The saved event and the top-level property must name the same instance, or the history would
    // not lead to the current state.
    EXPECT_EQ(lastInstance, instance);
    EXPECT_EQ(agent, VoruzaDCXMetadata::creatorTool());
    EXPECT_TRUE(tree->DoesPropertyExist(kXMP_NS_XMP, "MetadataDate"));

    // The SVG keeps its own packet and gains the minimal properties.
    auto svgMetadata = VoruzaDCXFileMetadata::getOrCreateMetadataForFile(svg, nullptr);
    ASSERT_NE(svgMetadata, nullptr);
    EXPECT_EQ(Title(*svgMetadata), "Python title");
    // A new document ID needs contents to digest, so a missing file gives null rather than fresh
    // metadata.
    EXPECT_EQ(VoruzaDCXFileMetadata::getOrCreateMetadataForFile(dir / "missing.bin", nullptr), nullptr);
}

TEST_F(FileMetadataTest, EmbeddingIntoDataLeavesNothingInTheTemporaryFolder)
{
    auto metadata = Retitled(*VoruzaDCXFileMetadata::getMetadataForFile(svg, nullptr), "Embedded");
    const std::string temporary = ns::FileManager::defaultManager()->temporaryDirectory();
    // Taken before and after, so that files already in the folder do not matter and one comparison
    // covers both the accepted and the refused call.
    auto listing = [&] {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(temporary))
            names.insert(entry.path().filename().string());
        return names;
    };
    const std::set<std::string> before = listing();
    const ns::Data data = ns::Data::fromString(readFile(svg));
    const ns::Data embedded = VoruzaDCXFileMetadata::addMetadata(metadata, data);
    EXPECT_EQ(embedded.length(), data.length());
    EXPECT_NE(std::string(embedded.view()).find("Embedded"), std::string::npos);
    const ns::Data refused = VoruzaDCXFileMetadata::addMetadata(metadata, ns::Data::fromString("not scannable"));
    // Data that cannot take metadata comes back with its bytes unchanged. No error is asked for in
    // this call, so only the contents tell the two outcomes apart.
    EXPECT_EQ(std::string(refused.view()), "not scannable");
    EXPECT_EQ(listing(), before);
}

TEST_F(FileMetadataTest, AWriteFailingHalfWayLeavesTheComponentFile)
{
    // A large component: the safe close's copy fails once the temp passes the size limit.
    writeFile(svg, readFile(svg) + std::string(300000, '\n'));
    const std::string before = readFile(svg);
    // Read after the file has grown: the added newlines follow the closing svg tag and leave the
    // packet as it was.
    auto metadata = Retitled(*VoruzaDCXFileMetadata::getMetadataForFile(svg, nullptr), "Half written");
    // The limited run hands its outcome back as text, such as "NO XMPError 115", and the
    // assertions stay outside it. The report tells separately whether the run ended normally.
    const auto report = xmpfiles::testing::RunWithFileSizeLimit(150000, [&]() -> std::string {
        ns::ErrorPtr error;
        const bool added = VoruzaDCXFileMetadata::addMetadata(metadata, svg, &error);
        return std::string(added ? "YES" : "NO") + " " +
               (error ? error->domain() + " " + std::to_string(error->code()) : "");
    });
    ASSERT_TRUE(report.exitedNormally);
    // A failed write has its own code, unlike the 107 given for a packet that is too small.
    EXPECT_EQ(report.text, "NO XMPError 115");
    EXPECT_EQ(readFile(svg), before);
    // Looks beside the component for leftovers of the unfinished write, whose names would contain
    // "._". Subfolders are not searched.
    for (const auto& entry : fs::directory_iterator(dir.path()))
        EXPECT_EQ(entry.path().filename().string().find("._"), std::string::npos) << entry.path();
}

} // namespace
