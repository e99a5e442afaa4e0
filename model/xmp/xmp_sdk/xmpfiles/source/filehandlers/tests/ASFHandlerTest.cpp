/*
 * Tests the ASF handler from both ends: through XMPFiles on files that ffmpeg writes, and directly
 * on a memory stream whose writes can be made to fail. A Python walk over the objects computes
 * field texts, file size and digest independently, and mutagen, ffprobe and ExifTool read the
 * results as other programs would. The central rule is that the stored NativeDigest matches the
 * native fields; when it does not, the fields win over the packet at the next read. Updates take
 * one of two paths, in place or as a full rewrite, and the tests tell them apart by file size and
 * by the bytes that changed.
 */
#include "model/xmp/xmp_sdk/xmpfiles/source/filehandlers/media/ASF_Handler.hpp"

#include "model/xmp/xmp_sdk/xmpfiles/source/filehandlers/tests/AudioHandlerTestSupport.h"
#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/media/ASF_Support.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/EndianUtils.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/testing/MemoryIO.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/testing/PublicNames.hpp"

namespace asf_handler_test {

using namespace audiotest;
using xmpfiles::testing::MemoryIO;

namespace {

[[maybe_unused]] auto* const environment = ::testing::AddGlobalTestEnvironment(new PhotoEnvironment);

// What python sees in an ASF file: the top-level objects, the header's children, the File Properties file
// size, the Content Description strings and the MD5 of the fields the digest covers.
const char kWalkScript[] = R"(
import struct,sys,hashlib
b=open(sys.argv[1],'rb').read()
G={'3026b2758e66cf11a6d900aa0062ce6c':'Header','a1dcab8c47a9cf118ee400c00c205365':'FileProperties',
   '3326b2758e66cf11a6d900aa0062ce6c':'ContentDescription','b503bf5f2ea9cf118ee300c00c205365':'HeaderExtension',
   '74d40618dfca0945a4ba9aabcb96aae8':'Padding','3626b2758e66cf11a6d900aa0062ce6c':'Data',
   'cbcf7abea997e8429c71999491e3afac':'XMP','fab3112223bdd211b4b700a0c955fc6e':'ContentBranding'}
name=lambda o: G.get(b[o:o+16].hex(),'Other')
top=[];o=0;fields={}
while o+24<=len(b):
  s=struct.unpack('<Q',b[o+16:o+24])[0]; top.append(name(o))
  if name(o)=='Header':
    p=o+30; kids=[]
    while p<o+s:
      cs=struct.unpack('<Q',b[p+16:p+24])[0]; kids.append(name(p))
      if name(p)=='FileProperties':
        print('filesize',struct.unpack('<Q',b[p+40:p+48])[0]); fields[0]=b[p+48:p+56]
      if name(p)=='ContentDescription':
        ls=struct.unpack('<5H',b[p+24:p+34]); q=p+34
        for k,l in enumerate(ls[:4]):
          if l: fields[k+1]=b[q:q+l]
          print('text%d'%(k+1),b[q:q+l].decode('utf-16-le').rstrip('\0')); q+=l
      if name(p)=='HeaderExtension':
        q=p+46
        while q<p+cs:
          ns_=struct.unpack('<Q',b[q+16:q+24])[0]; kids.append('ext-'+name(q)); q+=ns_
      p+=cs
    print('header',','.join(kids))
  o+=s
print('top',','.join(top)); print('length',len(b))
keys=sorted(fields)
print('digest',(','.join(str(k) for k in keys)+';' if keys else '')+hashlib.md5(b''.join(fields[k] for k in keys)).hexdigest().upper())
)";

// A tag that is absent prints an empty value and several values are joined with "|". The lines use
// "=" as separator where the walk script uses a space, so Script accepts both.
const char kMutagenScript[] = R"(
import sys,mutagen.asf
f=mutagen.asf.ASF(sys.argv[1])
for k in ('Title','Author','Copyright','Description'):
  print(k+'='+'|'.join(str(v) for v in f.tags.get(k,[])))
)";

class ASFTest : public AudioTest {
protected:
    // The input and codec go into the shell command unquoted, so callers must pass text without
    // blanks or shell characters. The author holds a semicolon on purpose: it is one native string
    // that the import splits into two creators.
    std::string Ffmpeg(const std::string& name, const std::string& input, const std::string& codec)
    {
        const std::string path = Path(name);
        EXPECT_EQ(Sh("ffmpeg -v error -y -f lavfi -i " + input +
                     " -metadata 'title=Asf Title' -metadata 'author=Ann; Bob' -metadata copyright=Rights "
                     "-metadata comment=Described -c " +
                     codec + " " + ns::testing::shellQuoted(path)),
                  "");
        return path;
    }
    std::string WMV(const std::string& name) { return Ffmpeg(name, "testsrc=duration=0.3:size=32x32:rate=10", "wmv2"); }

    // Turns each printed line into a map entry, split at the first blank or "=": "text1 A new
    // title" gives the key text1 and the value "A new title". A line without a separator gets an
    // empty value, and a repeated key keeps its last line. When a script prints nothing, lookups
    // with [] yield empty strings, so the comparisons fail and nothing crashes.
    std::map<std::string, std::string> Script(const char* script, const std::string& path)
    {
        std::stringstream lines(Sh(ns::testing::python3() + " -c " + ns::testing::shellQuoted(script) + " " +
                                   ns::testing::shellQuoted(path)));
        std::map<std::string, std::string> out;
        for (std::string line; std::getline(lines, line);) {
            const size_t split = line.find_first_of(" =");
            out[line.substr(0, split)] = split == std::string::npos ? "" : line.substr(split + 1);
        }
        return out;
    }
    std::map<std::string, std::string> Walk(const std::string& path) { return Script(kWalkScript, path); }
    std::map<std::string, std::string> Mutagen(const std::string& path) { return Script(kMutagenScript, path); }

    // Hashes the decoded frames and not the file, so the result stays equal when the objects
    // around the media move or grow.
    static std::string FrameMD5(const std::string& path)
    {
        return Sh("ffmpeg -v error -i " + ns::testing::shellQuoted(path) + " -f framemd5 -");
    }

    // The offsets where two files differ.
    std::vector<size_t> Differences(const std::string& before, const std::string& path)
    {
        WriteFile(Path("before.bin"), before);
        // cmp -l prints one line per differing byte, with a decimal offset counted from 1 in the
        // first column; awk keeps that column and the loop below makes it zero-based. cmp compares
        // only the length both files share, so callers check the sizes first.
        std::stringstream lines(Sh("cmp -l " + ns::testing::shellQuoted(Path("before.bin")) + " " +
                                   ns::testing::shellQuoted(path) + " | awk '{print $1}'"));
        std::vector<size_t> out;
        for (size_t offset; lines >> offset;)
            out.push_back(offset - 1);
        fs::remove(Path("before.bin"));
        return out;
    }
};

TEST_F(ASFTest, FfmpegFilesWithoutXMPGainItFromTheirFieldsAndARewriteKeepsTheMedia)
{
    for (const auto& [name, input, codec] :
         {std::tuple<const char*, const char*, const char*>{"a.wmv", "testsrc=duration=0.3:size=32x32:rate=10", "wmv2"},
          {"a.wma", "sine=duration=0.3", "wmav2"}}) {
        const std::string path = Ffmpeg(name, input, codec);
        const std::string frames = FrameMD5(path);
        auto walk = Walk(path);
        // The starting file must hold no XMP object, otherwise the import below would not prove
        // that the values come from the native fields.
        ASSERT_EQ(walk["top"].find("XMP"), std::string::npos) << name;

        const SXMPMeta imported = ReadXMP(path);
        EXPECT_EQ(LangAlt(imported, kXMP_NS_DC, "title"), "Asf Title") << name;
        EXPECT_EQ(Items(imported, kXMP_NS_DC, "creator"), "Ann|Bob") << name;
        EXPECT_EQ(LangAlt(imported, kXMP_NS_DC, "rights"), "Rights") << name;
        // ffmpeg keeps its comment out of the Content Description object and writes a creation date.
        EXPECT_EQ(LangAlt(imported, kXMP_NS_DC, "description"), "<none>") << name;
        // The digest was computed by the Python walk, so handler and script must agree on which
        // fields are covered and in which order.
        EXPECT_EQ(Property(imported, kXMP_NS_ASF, "NativeDigest"), walk["digest"]) << name;
        // The part before the semicolon lists the fields present: 0 is the eight bytes at offset
        // 48 of File Properties, 1 to 3 are the first three Content Description texts. Field 4,
        // the description, is absent from these files.
        EXPECT_EQ(walk["digest"].substr(0, 8), "0,1,2,3;") << name;

        UpdateXMP(path, [](SXMPMeta& xmp) {
            xmp.SetLocalizedText(kXMP_NS_DC, "title", "", "x-default", "A new title");
            xmp.SetProperty(kXMP_NS_XMP, "Label", "first");
        });
        walk = Walk(path);
        const std::string top = walk["top"];
        // The new XMP object is expected directly behind the Data object.
        EXPECT_NE(top.find("Data,XMP"), std::string::npos) << top;
        // The size stored in File Properties must follow the growth of the file.
        EXPECT_EQ(walk["filesize"], walk["length"]) << name;
        EXPECT_EQ(walk["text1"], "A new title") << name;
        auto tags = Mutagen(path);
        EXPECT_EQ(tags["Title"], "A new title") << name;
        // The creators were not edited, so the native author keeps its original single string
        // although XMP holds two items.
        EXPECT_EQ(tags["Author"], "Ann; Bob") << name;
        EXPECT_EQ(tags["Copyright"], "Rights") << name;
        EXPECT_EQ(Probe(path)["copyright"], "Rights") << name;
        EXPECT_EQ(FrameMD5(path), frames) << name;
        const SXMPMeta back = ReadXMP(path);
        // The title has changed, so the digest must have been recomputed from the new fields. A
        // stale one would make the next read treat the fields as edited by another program.
        EXPECT_EQ(Property(back, kXMP_NS_ASF, "NativeDigest"), walk["digest"]) << name;

        // A packet of the same length changes only its own bytes (the framework's serialisation marks it
        // read-only, so its trailer changes too).
        const std::string before = ReadFile(path);
        // "other" has as many letters as "first", which lets the packet keep its length and the
        // handler write in place.
        UpdateXMP(path, [](SXMPMeta& xmp) { xmp.SetProperty(kXMP_NS_XMP, "Label", "other"); });
        EXPECT_EQ(ReadFile(path).size(), before.size()) << name;
        const std::vector<size_t> changed = Differences(before, path);
        const size_t packetAt = before.find("<?xpacket begin");
        ASSERT_FALSE(changed.empty()) << name;
        // Each changed byte has to lie between the start of the packet header and the end of its
        // trailer; anything outside would mean that headers or media were touched.
        for (size_t offset : changed) {
            EXPECT_GT(offset, packetAt) << name;
            EXPECT_LT(offset, before.find("?>", before.find("<?xpacket end"))) << name;
        }
        const std::string copy = Path(std::string("public-") + name);
        WriteFile(copy, xmpfiles::testing::ToPublicNames(ReadFile(path)));
        EXPECT_EQ(Tag(ExifTool(copy, "-G1 -a"), "XMP-xmp:Label"), "other") << name;
    }
}

TEST_F(ASFTest, ATitleWithinThePaddingRebuildsTheHeaderInPlaceAndALongerOneRewritesTheFile)
{
    const std::string path = WMV("padded.wmv");
    // A changed title makes the handler write its packet with room to grow.
    UpdateXMP(path, [](SXMPMeta& xmp) { xmp.SetLocalizedText(kXMP_NS_DC, "title", "", "x-default", "Title"); });
    // mutagen saves with padding in the header, and a description of its own.
    ASSERT_EQ(Sh(ns::testing::python3() + " -c " + ns::testing::shellQuoted(R"(
import sys,mutagen.asf
f=mutagen.asf.ASF(sys.argv[1]); f.tags['Description']=['Told by mutagen']; f.save()
)") + " " + ns::testing::shellQuoted(path)),
              "");
    EXPECT_EQ(LangAlt(ReadXMP(path), kXMP_NS_DC, "description"), "Told by mutagen");
    // OpenASF fills this manager through the support object, which is how the test learns how much
    // padding the header offers.
    ASF_LegacyManager padding;
    {
        MemoryIO io(ReadFile(path));
        ASF_Support support(&padding);
        ASF_Support::ObjectState state;
        ASSERT_GT(support.OpenASF(&io, state), 0);
        // The amount has to exceed what the next title needs. From "Title" to "Longer Title" is
        // seven UTF-16 units, or 14 bytes, so 200 leaves ample room.
        ASSERT_GT(padding.GetPadding(), 200u);
    }
    const std::string frames = FrameMD5(path);

    const std::string before = ReadFile(path);
    UpdateXMP(path, [](SXMPMeta& xmp) { xmp.SetLocalizedText(kXMP_NS_DC, "title", "", "x-default", "Longer Title"); });
    const std::string inPlace = ReadFile(path);
    // The extra title bytes are taken out of the padding, so the file size must not change.
    EXPECT_EQ(inPlace.size(), before.size());
    auto walk = Walk(path);
    const std::string header = walk["header"];
    // When the first and the last match are the same, there is one match. The next check wants it
    // at the end of the header.
    EXPECT_EQ(header.find("Padding"), header.rfind("Padding")) << header; // one padding object, last
    EXPECT_EQ(header.substr(header.size() - 7), "Padding");
    EXPECT_EQ(walk["text1"], "Longer Title");
    EXPECT_EQ(Mutagen(path)["Title"], "Longer Title");
    // An object starts with a 16-byte id followed by its 64-bit little-endian size. The header
    // comes first in the file, so its size is also the offset of the object behind it.
    const size_t headerLength = GetUns64LE(before.data() + 16);
    EXPECT_TRUE(inPlace.substr(headerLength, before.find("<?xpacket") - headerLength) ==
                before.substr(headerLength, before.find("<?xpacket") - headerLength)); // the data did not move

    // Through the framework's safe copy, whose own temp the rewrite replaces.
    UpdateXMP(
        path,
        [&](SXMPMeta& xmp) {
            // A title with as many characters as there were padding bytes needs two bytes for each
            // in UTF-16. It cannot fit: 300 bytes of padding would face a title of 600 bytes.
            xmp.SetLocalizedText(kXMP_NS_DC, "title", "", "x-default", std::string(padding.GetPadding(), 'T').c_str());
        },
        kXMPFiles_UpdateSafely);
    EXPECT_TRUE(Leftovers({"padded.wmv"}).empty());
    walk = Walk(path);
    EXPECT_GT(std::stoull(walk["length"]), inPlace.size() + padding.GetPadding());
    EXPECT_EQ(walk["filesize"], walk["length"]);
    EXPECT_EQ(Mutagen(path)["Title"], std::string(padding.GetPadding(), 'T'));
    EXPECT_EQ(FrameMD5(path), frames);
}

TEST_F(ASFTest, ATitleChangedInTheNativeFieldsWinsOverTheXMPAtTheNextOpen)
{
    const std::string path = WMV("edited.wmv");
    UpdateXMP(path, [](SXMPMeta& xmp) { xmp.SetProperty(kXMP_NS_XMP, "Label", "x"); });
    // Kept from before the outside edit, to show further down that the edit really changed the
    // digest.
    const std::string digest = Property(ReadXMP(path), kXMP_NS_ASF, "NativeDigest");
    // Another program edits the title in place, same length.
    ASSERT_EQ(Sh(ns::testing::python3() + " -c " + ns::testing::shellQuoted(R"(
import sys
b=bytearray(open(sys.argv[1],'rb').read()); old='Asf Title'.encode('utf-16-le'); i=b.find(old)
b[i:i+len(old)]='Own Title'.encode('utf-16-le'); open(sys.argv[1],'wb').write(b)
)") + " " + ns::testing::shellQuoted(path)),
              "");
    const SXMPMeta xmp = ReadXMP(path);
    // The stored digest no longer matches the fields, so the native title replaces the one in the
    // packet.
    EXPECT_EQ(LangAlt(xmp, kXMP_NS_DC, "title"), "Own Title");
    EXPECT_NE(Walk(path)["digest"], digest);
    // The label exists only in XMP and has no native field, so the import must leave it alone.
    EXPECT_EQ(Property(xmp, kXMP_NS_XMP, "Label"), "x");
}

TEST_F(ASFTest, AWalkNeverPassesTheEndSoAHugeSizeLeavesTheFileAsItWas)
{
    const std::string path = WMV("huge.wmv");
    std::string bytes = ReadFile(path);
    const size_t headerLength = GetUns64LE(bytes.data() + 16);
    // A bare object header: 16 bytes of an unknown id, then the size in little-endian order with
    // only the top bit set. The explicit length of 8 keeps the zero bytes, at which the literal
    // would otherwise end.
    const std::string hugeObject = std::string(16, '\x55') + std::string("\0\0\0\0\0\0\0\x80", 8); // 2^63 bytes
    // Goes between the header and the Data object, so a walk meets the huge size right after the
    // first object.
    bytes.insert(headerLength, hugeObject);
    WriteFile(path, bytes);

    MemoryIO io(bytes);
    ASF_Support support;
    ASF_Support::ObjectState state;
    EXPECT_EQ(support.OpenASF(&io, state), 1); // the header; the huge object ends the walk
    EXPECT_EQ(io.Bytes().size(), bytes.size());

    {
        XMPFiles file;
        // Opens for update but puts no new metadata, so closing must not write anything even
        // though the walk stopped early.
        ASSERT_TRUE(file.OpenFile(path.c_str(), kXMP_WMAVFile, kXMPFiles_OpenForUpdate));
        SXMPMeta xmp;
        file.GetXMP(&xmp, nullptr, nullptr, nullptr);
        file.CloseFile();
    }
    EXPECT_EQ(ReadFile(path), bytes);
}

// The handler over a memory stream, as the framework drives it.
struct OpenedASF {
    explicit OpenedASF(const std::string& bytes)
    {
        // The raw pointer is kept for the tests to steer and inspect the stream, while ioRef owns
        // it. Stream, flags and format must be in place before CacheFileData, and ProcessXMP needs
        // what that call cached.
        io = new MemoryIO(bytes);
        files.ioRef.reset(io);
        files.openFlags = kXMPFiles_OpenForUpdate;
        files.format = kXMP_WMAVFile;
        handler.CacheFileData();
        handler.ProcessXMP();
    }
    // Stands in for a client's PutXMP: changes the parsed metadata, serialises it and marks the
    // handler as dirty. UpdateFile is left to the test, which can set up failures first.
    void Stage(const std::function<void(SXMPMeta&)>& change)
    {
        change(handler.xmpObj);
        std::string packet;
        // The packet is made exactly as long as the one in the file. That gives the update a
        // chance to go in place, and it keeps the packet from adding to any change in file size.
        handler.xmpObj.SerializeToBuffer(&packet, kXMP_UseCompactFormat | kXMP_ExactPacketLength,
                                         XMP_StringLen(handler.packetInfo.length));
        handler.xmpPacket = packet;
        handler.needsUpdate = true;
    }
    XMPFiles files;
    // Takes the address of files, so files has to be declared first: members are built in
    // declaration order and destroyed in reverse.
    ASF_MetaHandler handler{&files};
    MemoryIO* io = nullptr;
};

TEST_F(ASFTest, AFileWhoseObjectsCannotBeWalkedIsNotReplacedByAnEmptyOne)
{
    std::string bytes = ReadFile(WMV("short.wmv"));
    // The size field still names the full length, but the last 10 bytes of the header and
    // everything behind it are gone.
    bytes.resize(GetUns64LE(bytes.data() + 16) - 10); // the header object runs past the end
    OpenedASF file(bytes);
    file.handler.xmpPacket = "<x/>";
    file.handler.needsUpdate = true;
    const XMP_Error error = ErrorOf([&] { file.handler.UpdateFile(false); });
    EXPECT_STREQ(error.GetErrMsg(), "Failure reading ASF objects");
    // Compared as a plain bool, so a mismatch does not print the whole binary file.
    EXPECT_TRUE(file.io->Bytes() == bytes);
}

TEST_F(ASFTest, AFailedInPlaceWriteBecomesARewriteAndAFailedRewriteReachesTheClient)
{
    const std::string path = WMV("fail.wmv");
    // Gives the file an XMP packet first, since Stage takes the length of an existing one.
    UpdateXMP(path, [](SXMPMeta& xmp) { xmp.SetLocalizedText(kXMP_NS_DC, "title", "", "x-default", "Title"); });
    const std::string original = ReadFile(path);

    {
        OpenedASF file(original);
        file.Stage([](SXMPMeta& xmp) { xmp.SetProperty(kXMP_NS_XMP, "Label", "y"); });
        // The in-place write breaks off early. The handler has to recover with a rewrite, so no
        // error comes back and needsUpdate is cleared.
        file.io->FailWritesAfter(3);
        const XMP_Error error = ErrorOf([&] { file.handler.UpdateFile(false); });
        EXPECT_EQ(error.GetID(), 0) << error.GetErrMsg();
        EXPECT_FALSE(file.handler.needsUpdate);
        // A second handler reads the resulting bytes, which shows that the rewrite left a complete
        // file and not a mixture.
        OpenedASF back(file.io->Bytes());
        EXPECT_EQ(Property(back.handler.xmpObj, kXMP_NS_XMP, "Label"), "y");
    }
    {
        OpenedASF file(original);
        file.Stage([](SXMPMeta& xmp) { xmp.SetProperty(kXMP_NS_XMP, "Label", "z"); });
        file.io->FailWritesAfter(3);
        // Deriving the temporary stream beforehand lets the test put a write limit on it too, so
        // both the in-place attempt and the rewrite fail.
        ASSERT_NE(file.io->DeriveTemp(), nullptr);
        file.io->Temp()->FailWritesAfter(100);
        const XMP_Error error = ErrorOf([&] { file.handler.UpdateFile(false); });
        EXPECT_NE(error.GetID(), 0) << "the failure reaches the client";
        // The flag stays set because nothing was stored.
        EXPECT_TRUE(file.handler.needsUpdate);
    }
    // A header that must grow past its old room (here: the padding told is not there) is not written in place.
    {
        OpenedASF file(original);
        // Claims padding that the file does not have. The handler must notice that the rebuilt
        // header would run into the next object and choose a rewrite.
        file.handler.legacyManager.SetPadding(1000);
        file.Stage([](SXMPMeta& xmp) { xmp.SetLocalizedText(kXMP_NS_DC, "title", "", "x-default", "Asf Title 10"); });
        const XMP_Error error = ErrorOf([&] { file.handler.UpdateFile(false); });
        EXPECT_EQ(error.GetID(), 0) << error.GetErrMsg();
        const std::string after = file.io->Bytes();
        EXPECT_EQ(after.size(), original.size() + 14); // the title grew by seven UTF-16 units: a rewrite
        WriteFile(Path("grown.wmv"), after);
        EXPECT_EQ(Walk(Path("grown.wmv"))["text1"], "Asf Title 10");
        EXPECT_EQ(Walk(Path("grown.wmv"))["filesize"], std::to_string(after.size()));
    }
}

TEST_F(ASFTest, AFortyThousandCharacterTitleIsStoredInWholeCharactersThatMutagenReads)
{
    const std::string path = WMV("long.wmv");
    // The lengths in Content Description are 16 bits wide, so a text holds at most 32767 UTF-16
    // units. The letters and the emoji, which takes two units, would use all of them and leave
    // none for a closing zero. A cut one unit earlier would split the emoji, so it is dropped
    // whole and 32765 letters remain.
    std::string title(32765, 'a');
    title += "\xF0\x9F\x98\x80" + std::string(7232, 'b');
    UpdateXMP(path, [&](SXMPMeta& xmp) { xmp.SetLocalizedText(kXMP_NS_DC, "title", "", "x-default", title.c_str()); });
    EXPECT_EQ(Mutagen(path)["Title"], std::string(32765, 'a'));
    EXPECT_EQ(Walk(path)["filesize"], Walk(path)["length"]);
}

TEST_F(ASFTest, ASafeUpdateFailingHalfWayLeavesTheFileAsItWas)
{
    const std::string path = WMV("limit.wmv");
    const std::string before = ReadFile(path);
    const std::string result = SafeUpdateUnderLimit(path, kXMP_WMAVFile, off_t(before.size() + 4096), 64 * 1024);
    // "closed" would mean that the update went through in spite of the limit. The exact error text
    // is left open; what counts is that the file is unchanged and nothing is left beside it.
    EXPECT_NE(result, "closed");
    EXPECT_NE(result, "crashed");
    EXPECT_EQ(ReadFile(path), before);
    EXPECT_TRUE(Leftovers({"limit.wmv"}).empty());
}

} // namespace

} // namespace asf_handler_test
