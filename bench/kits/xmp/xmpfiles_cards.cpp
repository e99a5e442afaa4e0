// Opening one clip of a camera card of 1,000 clips through the file framework, reading its XMP and listing its
// resources, against the ceiling: one plain expat parse of every XML file on the card. "ratio" is the clip's
// time over the ceiling's. The XDCAM EX card has 100 takes of 10 clips (the bound is 3); the P2 card's CLIP
// folder holds 500 spans of two clips, and the opened clip's span loader looks at all 1,000 (the bound is 2).

#include "model/xmp/xmp_sdk/xmpfiles/TXMPFiles.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/XMPFileHandler.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/XMPFiles.hpp"

#include <benchmark/benchmark.h>
#include <expat.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// 100 takes of 10 clips make the card's 1,000 clips. With one XML per take and the catalogue,
// ParseAllSeconds has 1,101 files to parse.
constexpr int kTakes = 100;
constexpr int kClipsPerTake = 10;

// Set by Card() and read by Cleanup at exit; it stays empty when that card was never built.
std::string gCard;
// The files ParseAllSeconds reads. Write() fills it for the XDCAM EX card, and the P2 bench swaps
// its own list in for the length of its run.
std::vector<std::string> gXMLFiles;

// The fixed prefix has 30 characters and the number is padded to 34 hex digits, so an id has 64
// characters and fits the buffer. Umid(5005) ends in 138D. The same number gives the same id,
// which is how the catalogue and a clip's own XML come to agree.
std::string Umid(int n)
{
    char text[80];
    std::snprintf(text, sizeof text, "060A2B340101010501010D43130000%034X", n);
    return text;
}

void Write(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    // The stream is a temporary, so the file is flushed and closed by the end of this statement.
    std::ofstream(path, std::ios::binary) << text;
    // The comparison is case-sensitive and takes only ".XML": the .SMI files stay out of the
    // ceiling although their text is XML too.
    if (path.extension() == ".XML")
        gXMLFiles.push_back(path.string());
}

// The number goes only into the umid and the duration is passed in; the rest is the same for clips
// and takes.
std::string ClipXML(int n, const std::string& duration)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<NonRealTimeMeta xmlns=\"urn:schemas-professionalDisc:nonRealTimeMeta:ver.1.30\" "
           "lastUpdate=\"2009-04-05T11:00:00+09:00\">\n"
           "  <TargetMaterial umidRef=\"" +
           Umid(n) + "\"/>\n  <Duration value=\"" + duration +
           "\"/>\n"
           "  <CreationDate value=\"2009-04-05T10:20:30+09:00\"/>\n"
           "  <LastUpdate value=\"2009-04-05T11:00:00+09:00\"/>\n"
           "  <Title usAscii=\"Clip\">Clip</Title>\n"
           "  <VideoFormat>\n    <VideoFrame videoCodec=\"MPEG2HD35_1440_MP@HL\" formatFps=\"59.94i\"/>\n"
           "    <VideoLayout pixel=\"1440\" numOfVerticalLine=\"1080\" aspectRatio=\"16:9\"/>\n  </VideoFormat>\n"
           "  <AudioFormat numOfChannel=\"2\">\n    <AudioRecPort port=\"DIRECT\" audioCodec=\"LPCM16\"/>\n"
           "  </AudioFormat>\n"
           "  <Device manufacturer=\"Sony\" modelName=\"PMW-EX1\" serialNo=\"10001\"/>\n"
           "  <Access>\n    <Creator>Crew</Creator>\n    <CreationDate>2009-04-05T10:20:30+09:00</CreationDate>\n"
           "    <LastUpdateDate>2009-04-05T11:00:00+09:00</LastUpdateDate>\n  </Access>\n"
           "</NonRealTimeMeta>\n";
}

const std::string& Card()
{
    // The card is built once, on the first call. That call has to come before ParseAllSeconds,
    // which would otherwise find an empty list.
    static const std::string card = [] {
        const fs::path root = fs::temp_directory_path() / ("pelloc-cards-bench-" + std::to_string(::getpid()));
        gCard = root.string();
        const fs::path bpav = root / "BPAV";
        std::string catalogue = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                "<MediaProfile xmlns=\"http://xmlns.sony.net/pro/metadata/mediaprofile\">\n"
                                "  <Contents>\n";
        for (int t = 1; t <= kTakes; ++t) {
            char take[16];
            // Take 50 is named "050_0050", and its fifth clip below becomes "050_0050_05".
            std::snprintf(take, sizeof take, "%03d_%04d", t, t);
            catalogue += "    <Material uri=\"./TAKR/" + std::string(take) + "/" + take + ".SMI\" umid=\"" +
                         Umid(100000 + t) + "\" title=\"Take\">\n";
            // Take ids start at 100001, clear of the clip ids, which run from 101 to 10010. The
            // duration of 3000 is that of ten clips of 300.
            Write(bpav / "TAKR" / take / (std::string(take) + "M01.XML"), ClipXML(100000 + t, "3000"));
            Write(bpav / "TAKR" / take / (std::string(take) + ".SMI"), "<smil/>\n");
            for (int c = 1; c <= kClipsPerTake; ++c) {
                // Take 50, clip 5 gives 5005. The factor of 100 leaves room for two-digit clip
                // numbers, so no two clips share an id.
                const int n = t * 100 + c;
                const std::string clip = std::string(take) + (c < 10 ? "_0" : "_") + std::to_string(c);
                const fs::path folder = bpav / "CLPR" / clip;
                // Each clip folder gets four files; OpenClipSeconds relies on that count for its
                // check.
                Write(folder / (clip + "M01.XML"), ClipXML(n, "300"));
                Write(folder / (clip + ".SMI"), "<smil/>\n");
                Write(folder / (clip + ".MP4"), "mp4");
                Write(folder / (clip + "I01.PPN"), "ppn");
                // The uri is relative to BPAV and must match the folder and file names written
                // above, as the umid must match the one in the clip's XML.
                catalogue +=
                    "      <Component uri=\"./CLPR/" + clip + "/" + clip + ".SMI\" umid=\"" + Umid(n) + "\"/>\n";
            }
            catalogue += "    </Material>\n";
        }
        catalogue += "  </Contents>\n</MediaProfile>\n";
        // The catalogue goes through Write() as well, so it counts among the parsed files.
        Write(bpav / "MEDIAPRO.XML", catalogue);
        return gCard;
    }();
    return card;
}

double ParseAllSeconds()
{
    const auto start = std::chrono::steady_clock::now();
    std::vector<char> buffer(64 * 1024);
    size_t elements = 0;
    for (const std::string& path : gXMLFiles) {
        // A parser handles one document, so each file gets a new one. Its creation is part of the
        // ceiling, as is opening the file.
        XML_Parser parser = XML_ParserCreateNS(nullptr, '@');
        XML_SetUserData(parser, &elements);
        XML_SetStartElementHandler(
            parser, [](void* data, const XML_Char*, const XML_Char**) { ++*static_cast<size_t*>(data); });
        std::ifstream in(path, std::ios::binary);
        // The last read comes up short and ends the loop, but its bytes are still parsed. A file
        // that exactly fills the buffer takes one more pass with a count of 0.
        while (in) {
            in.read(buffer.data(), std::streamsize(buffer.size()));
            XML_Parse(parser, buffer.data(), int(in.gcount()), 0);
        }
        // The empty final call tells expat that the document is complete.
        XML_Parse(parser, nullptr, 0, 1);
        XML_ParserFree(parser);
    }
    // The element count is used here so that the parsing cannot be optimised away.
    benchmark::DoNotOptimize(elements);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double OpenClipSeconds(const std::string& clip)
{
    const auto start = std::chrono::steady_clock::now();
    // XMPFiles is used directly, not the SXMPFiles wrapper, because the handler is needed below to
    // list the resources.
    XMPFiles files;
    const bool opened = files.OpenFile(clip.c_str(), kXMP_UnknownFile, kXMPFiles_OpenForRead);
    SXMPMeta meta;
    std::vector<std::string> resources;
    if (opened) {
        (void)files.GetXMP(&meta, nullptr, nullptr, nullptr);
        // The handler is there only between a successful open and CloseFile, so the listing must
        // come before the close.
        files.handler->FillAssociatedResources(&resources);
        files.CloseFile();
    }
    benchmark::DoNotOptimize(resources);
    // Ten clips of four files make 40. A clip that did not open leaves the list empty and is
    // reported here too; the bench still goes on and counts the time.
    if (resources.size() < 40)
        std::fprintf(stderr, "the clip lists %zu resources\n", resources.size());
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_OpenClipAgainstParsingTheCard(benchmark::State& state)
{
    SXMPFiles::Initialize();
    // Nothing of this name lies at the card's root: it is a logical clip path, and the files are
    // under BPAV/CLPR. Card() also fills the list the next line parses.
    const std::string clip = Card() + "/050_0050_05";
    ParseAllSeconds(); // warm the page cache
    // One untimed open, so that the first round does not pay for first-use costs.
    OpenClipSeconds(clip);
    double ceiling = 0, open = 0;
    for (auto _ : state) {
        ceiling += ParseAllSeconds();
        open += OpenClipSeconds(clip);
    }
    // A ratio of sums over all rounds, not a median, so one slow round shows in it.
    state.counters["ratio"] = open / ceiling;
    state.counters["xml_files"] = double(gXMLFiles.size());
}

BENCHMARK(BM_OpenClipAgainstParsingTheCard)->Iterations(10)->Unit(benchmark::kMillisecond);

// ---- P2

constexpr int kP2Clips = 1000;
std::string gP2Card;
// Kept apart from gXMLFiles so that neither card's files count towards the other's ceiling.
std::vector<std::string> gP2XMLFiles;

// Here the number is decimal, padded to 18 digits, so an id has 48 characters.
std::string P2Id(int n)
{
    char text[64];
    std::snprintf(text, sizeof text, "060A2B340101010501010D43130000%018d", n);
    return text;
}

std::string P2ClipXML(int n)
{
    // Clips pair up as even and odd: 500 and 501 both have 500 as their top and share SHOT500.
    // Clip 500 points forward to 501 at offset 0; clip 501 points back to 500 at offset 300, the
    // length of the clip before it. The number of clips must stay even, or the last one would
    // point to a clip that does not exist.
    const int top = n - n % 2;
    const std::string link = n % 2 ? "<Previous><GlobalClipID>" + P2Id(n - 1) + "</GlobalClipID></Previous>"
                                   : "<Next><GlobalClipID>" + P2Id(n + 1) + "</GlobalClipID></Next>";
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<P2Main xmlns=\"urn:schemas-Professional-Plug-in:P2:ClipMetadata:v3.1\">\n"
           "  <ClipContent>\n    <GlobalClipID>" +
           P2Id(n) + "</GlobalClipID>\n    <ClipName>Clip " + std::to_string(n) +
           "</ClipName>\n    <Duration>300</Duration>\n    <EditUnit>1001/30000</EditUnit>\n"
           "    <EssenceList>\n      <Video>\n        <Codec Class=\"100\">AVC-I_1080/59.94i</Codec>\n"
           "        <FrameRate DropFrameFlag=\"true\">59.94i</FrameRate>\n"
           "        <StartTimecode>00:00:00:00</StartTimecode>\n        <AspectRatio>16:9</AspectRatio>\n"
           "      </Video>\n      <Audio>\n        <SamplingRate>48000</SamplingRate>\n"
           "        <BitsPerSample>16</BitsPerSample>\n      </Audio>\n    </EssenceList>\n"
           "    <Relation>\n      <OffsetInShot>" +
           std::to_string(n % 2 * 300) + "</OffsetInShot>\n      <GlobalShotID>SHOT" + std::to_string(top) +
           "</GlobalShotID>\n      <Connection>\n        <Top><GlobalClipID>" + P2Id(top) +
           "</GlobalClipID></Top>\n        " + link +
           "\n      </Connection>\n    </Relation>\n"
           "    <ClipMetadata>\n      <UserClipName>User</UserClipName>\n      <Access>\n"
           "        <Creator>Crew</Creator>\n        <CreationDate>2011-05-06T07:08:09+09:00</CreationDate>\n"
           "      </Access>\n      <Device>\n        <Manufacturer>Panasonic</Manufacturer>\n"
           "        <ModelName>AG-HPX171</ModelName>\n      </Device>\n    </ClipMetadata>\n"
           "  </ClipContent>\n</P2Main>\n";
}

const std::string& P2Card()
{
    static const std::string card = [] {
        const fs::path root = fs::temp_directory_path() / ("pelloc-p2-bench-" + std::to_string(::getpid()));
        gP2Card = root.string();
        for (const char* folder : {"VIDEO", "AUDIO", "ICON", "VOICE", "PROXY"})
            fs::create_directories(root / "CONTENTS" / folder);
        for (int n = 0; n < kP2Clips; ++n) {
            char name[16];
            std::snprintf(name, sizeof name, "%06d", n);
            const fs::path xml = root / "CONTENTS" / "CLIP" / (std::string(name) + ".XML");
            fs::create_directories(xml.parent_path());
            // Written without Write(), which would add the file to the other card's list.
            std::ofstream(xml, std::ios::binary) << P2ClipXML(n);
            gP2XMLFiles.push_back(xml.string());
            std::ofstream(root / "CONTENTS" / "VIDEO" / (std::string(name) + ".MXF"), std::ios::binary) << "mxf";
        }
        return gP2Card;
    }();
    return card;
}

void BM_OpenP2ClipAgainstParsingTheFolder(benchmark::State& state)
{
    SXMPFiles::Initialize();
    // Clip 501 is the second of its span, so its shot starts in clip 500. P2Card() must run before
    // the swap, since it fills gP2XMLFiles.
    const std::string clip = P2Card() + "/000501";
    // ParseAllSeconds reads only gXMLFiles, so the P2 list takes its place until the loop is over.
    std::swap(gXMLFiles, gP2XMLFiles);
    ParseAllSeconds(); // warm the page cache
    double ceiling = 0, open = 0;
    size_t resources = 0;
    for (auto _ : state) {
        ceiling += ParseAllSeconds();
        const auto start = std::chrono::steady_clock::now();
        XMPFiles files;
        if (files.OpenFile(clip.c_str(), kXMP_UnknownFile, kXMPFiles_OpenForRead)) {
            SXMPMeta meta;
            std::vector<std::string> list;
            (void)files.GetXMP(&meta, nullptr, nullptr, nullptr);
            files.handler->FillAssociatedResources(&list);
            resources = list.size();
            files.CloseFile();
        }
        open += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    // Swapped back so that the other bench finds its own list, and so that the counter below reads
    // the P2 one.
    std::swap(gXMLFiles, gP2XMLFiles);
    // This is the last successful round's count; it is still 0 if the clip never opened.
    if (resources != 5)
        std::fprintf(stderr, "the span lists %zu resources\n", resources);
    state.counters["ratio"] = open / ceiling;
    state.counters["xml_files"] = double(gP2XMLFiles.size());
}

BENCHMARK(BM_OpenP2ClipAgainstParsingTheFolder)->Iterations(10)->Unit(benchmark::kMillisecond);

// The object is defined after the two path strings, so it is destroyed before them and can still
// read them. It must not call Card() or P2Card(): their static strings are made later and are gone
// by then, and a card that was never used would be built at exit.
struct Cleanup {
    ~Cleanup()
    {
        for (const std::string* folder : {&gCard, &gP2Card}) {
            // A bench that was filtered out has no folder to remove.
            if (folder->empty())
                continue;
            // With an error code remove_all reports a failure instead of throwing out of the
            // destructor.
            std::error_code error;
            fs::remove_all(*folder, error); // the bench's own folder; a leftover is only disk space
        }
    }
} cleanup;

} // namespace
