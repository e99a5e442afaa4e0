// Opening one clip of an XDCAM EX card of 1,000 clips (100 takes of 10) through the file framework, reading its
// XMP and listing its resources, against the ceiling: one plain expat parse of every XML file on the card.
// "ratio" is the clip's time over the ceiling's (the bound is 3).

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

constexpr int kTakes = 100;
constexpr int kClipsPerTake = 10;

// Set by Card() and left empty until then, which tells Cleanup whether there is a folder to
// remove.
std::string gCard;
// Filled by Write() while the card is built, so ParseAllSeconds() has nothing to parse before
// Card() has run.
std::vector<std::string> gXMLFiles;

// Gives 64 hex digits: a fixed prefix of 30, then n in upper-case hex padded with zeros to 34. For
// n = 5005 the text ends in 138D. With the closing zero it takes 65 of the 80 bytes.
std::string Umid(int n)
{
    char text[80];
    std::snprintf(text, sizeof text, "060A2B340101010501010D43130000%034X", n);
    return text;
}

void Write(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the next step.
    std::ofstream(path, std::ios::binary) << text;
    // The comparison includes the dot and is case-sensitive. The .SMI files therefore stay out of
    // the parse list although they hold markup.
    if (path.extension() == ".XML")
        gXMLFiles.push_back(path.string());
}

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

// Builds the card on the first call and returns the same path afterwards, so the files are
// written, and listed in gXMLFiles, once per process.
const std::string& Card()
{
    static const std::string card = [] {
        const fs::path root = fs::temp_directory_path() / ("pelloc-cards-bench-" + std::to_string(::getpid()));
        gCard = root.string();
        const fs::path bpav = root / "BPAV";
        std::string catalogue = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                "<MediaProfile xmlns=\"http://xmlns.sony.net/pro/metadata/mediaprofile\">\n"
                                "  <Contents>\n";
        for (int t = 1; t <= kTakes; ++t) {
            char take[16];
            // Take 50 becomes "050_0050" and its fifth clip "050_0050_05". The longest take name,
            // "100_0100", fits the buffer easily.
            std::snprintf(take, sizeof take, "%03d_%04d", t, t);
            catalogue += "    <Material uri=\"./TAKR/" + std::string(take) + "/" + take + ".SMI\" umid=\"" +
                         Umid(100000 + t) + "\" title=\"Take\">\n";
            // Takes are numbered from 100001, above the highest clip number, 100 * 100 + 10 =
            // 10010, so no take shares an identifier with a clip.
            Write(bpav / "TAKR" / take / (std::string(take) + "M01.XML"), ClipXML(100000 + t, "3000"));
            Write(bpav / "TAKR" / take / (std::string(take) + ".SMI"), "<smil/>\n");
            for (int c = 1; c <= kClipsPerTake; ++c) {
                // A take has 10 clips, fewer than the factor of 100, so the numbers stay unique:
                // take 50, clip 5 gives 5005.
                const int n = t * 100 + c;
                const std::string clip = std::string(take) + (c < 10 ? "_0" : "_") + std::to_string(c);
                const fs::path folder = bpav / "CLPR" / clip;
                Write(folder / (clip + "M01.XML"), ClipXML(n, "300"));
                Write(folder / (clip + ".SMI"), "<smil/>\n");
                Write(folder / (clip + ".MP4"), "mp4");
                Write(folder / (clip + "I01.PPN"), "ppn");
                catalogue +=
                    "      <Component uri=\"./CLPR/" + clip + "/" + clip + ".SMI\" umid=\"" + Umid(n) + "\"/>\n";
            }
            catalogue += "    </Material>\n";
        }
        catalogue += "  </Contents>\n</MediaProfile>\n";
        // The catalogue goes out last, once it refers to all takes and clips. It brings the XML
        // files to 100 + 1000 + 1 = 1101.
        Write(bpav / "MEDIAPRO.XML", catalogue);
        return gCard;
    }();
    return card;
}

// Times one pass over gXMLFiles with a fresh parser per file. The handler just counts start tags,
// so nearly all the time goes to reading and parsing.
double ParseAllSeconds()
{
    const auto start = std::chrono::steady_clock::now();
    std::vector<char> buffer(64 * 1024);
    size_t elements = 0;
    for (const std::string& path : gXMLFiles) {
        XML_Parser parser = XML_ParserCreateNS(nullptr, '@');
        XML_SetUserData(parser, &elements);
        // The lambda captures nothing, so it converts to the plain function pointer expat wants;
        // the counter reaches it through the user data.
        XML_SetStartElementHandler(
            parser, [](void* data, const XML_Char*, const XML_Char**) { ++*static_cast<size_t*>(data); });
        std::ifstream in(path, std::ios::binary);
        // A short read puts the stream in a failed state, but gcount() still holds the length of
        // the tail, so the last piece is parsed before the loop ends.
        while (in) {
            in.read(buffer.data(), std::streamsize(buffer.size()));
            XML_Parse(parser, buffer.data(), int(in.gcount()), 0);
        }
        // An empty final call tells expat that the document is complete.
        XML_Parse(parser, nullptr, 0, 1);
        XML_ParserFree(parser);
    }
    benchmark::DoNotOptimize(elements);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The time covers constructing the XMPFiles object, opening, reading the XMP, listing the
// resources and closing. The locals are destroyed after the return value is computed, so their
// teardown is not counted.
double OpenClipSeconds(const std::string& clip)
{
    const auto start = std::chrono::steady_clock::now();
    XMPFiles files;
    const bool opened = files.OpenFile(clip.c_str(), kXMP_UnknownFile, kXMPFiles_OpenForRead);
    SXMPMeta meta;
    std::vector<std::string> resources;
    if (opened) {
        (void)files.GetXMP(&meta, nullptr, nullptr, nullptr);
        files.handler->FillAssociatedResources(&resources);
        files.CloseFile();
    }
    benchmark::DoNotOptimize(resources);
    // A short list is reported on stderr and does not stop the benchmark. It also shows up when
    // the clip failed to open, since the list is then empty.
    if (resources.size() < 40)
        std::fprintf(stderr, "the clip lists %zu resources\n", resources.size());
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_OpenClipAgainstParsingTheCard(benchmark::State& state)
{
    SXMPFiles::Initialize();
    // This path does not exist on disk: it is the card's root plus a clip name, while the clip's
    // files lie in BPAV/CLPR/050_0050_05. The framework has to find the clip from that.
    const std::string clip = Card() + "/050_0050_05";
    ParseAllSeconds(); // warm the page cache
    // One unrecorded open keeps first-use costs out of the sums.
    OpenClipSeconds(clip);
    double ceiling = 0, open = 0;
    for (auto _ : state) {
        // Both measurements are taken in each pass, so a change in the machine's load tends to
        // touch both sides of the ratio. The time the benchmark itself reports covers the two
        // together.
        ceiling += ParseAllSeconds();
        open += OpenClipSeconds(clip);
    }
    state.counters["ratio"] = open / ceiling;
    state.counters["xml_files"] = double(gXMLFiles.size());
}

BENCHMARK(BM_OpenClipAgainstParsingTheCard)->Iterations(10)->Unit(benchmark::kMillisecond);

// Reads gCard instead of calling Card(), which would build the whole card at exit if the benchmark
// had been filtered out. The object is defined after gCard and so is destroyed before it.
struct Cleanup {
    ~Cleanup()
    {
        if (!gCard.empty()) {
            std::error_code error;
            fs::remove_all(gCard, error); // the bench's own folder; a leftover is only disk space
        }
    }
} cleanup;

} // namespace
