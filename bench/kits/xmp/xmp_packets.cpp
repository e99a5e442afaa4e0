// XMP packet parsing and serialisation in MB/s, each set against expat alone parsing the same bytes
// with no handlers installed, the floor the dependency sets. speed_ratio = expat time / our time
// (1 would mean the core costs nothing beyond expat's own scan).

#include "model/xmp/xmp_sdk/xmpcore/datamodel/XMPMeta.h"

#include <benchmark/benchmark.h>
#include <expat.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// A namespace for this benchmark's own properties. It has to be registered before properties are
// set in it, which Fill() and the typical-packets benchmark each do for themselves.
const char kNS[] = "http://ns.example.com/bench/";

// Grows the metadata by one keyword and one event at a time until its serialised form reaches
// targetBytes. The size is measured without the packet wrapper, so a packet written with the
// wrapper comes out larger than the target.
void Fill(XMPMeta& meta, size_t targetBytes)
{
    XMPMeta::Initialize();
    XMPMeta::RegisterNamespace(kNS, "bn", nullptr, nullptr);
    meta.SetLocalizedText(kXMP_NS_DC, "title", "", "x-default", "A drawing", 0);
    meta.SetStructField(kXMP_NS_IPTCCore, "CreatorContactInfo", kXMP_NS_IPTCCore, "CiAdrCity", "Paris", 0);
    meta.SetProperty(kXMP_NS_ExifEX, "LensModel", "Lens", 0);
    std::string packet;
    // Size is checked only now and then, because each check serialises everything so far. The
    // first check at 16 also means that even a tiny target gets 16 keywords and 16 events.
    int nextCheck = 16;
    for (int i = 1;; ++i) {
        meta.AppendArrayItem(kXMP_NS_DC, "subject", kXMP_PropValueIsArray,
                             ("keyword number " + std::to_string(i)).c_str(), 0);
        // Appends an empty struct, with no value of its own; the two SetStructField calls then
        // fill its fields.
        meta.AppendArrayItem(kNS, "events", kXMP_PropArrayIsOrdered, nullptr, kXMP_PropValueIsStruct);
        // XMP array indexes start at 1, which is why the loop does too: the item appended in round
        // i is events[i].
        const std::string item = "events[" + std::to_string(i) + "]";
        // The ampersand and angle brackets are there to make the writer escape and the parser
        // decode, work that plain text would not cause.
        meta.SetStructField(kNS, item.c_str(), kNS, "action", "saved & <checked>", 0);
        meta.SetStructField(kNS, item.c_str(), kNS, "when", "2026-12-17T03:40:00Z", 0);
        if (i == nextCheck) {
            // The gap grows with the count, which keeps the total cost of checking in proportion
            // to the final size. Checks fall at 16, 32 and so on to 144, then 162 (144 / 8 = 18)
            // and 182 (162 / 8 = 20). The overshoot past the target thus stays near an eighth of
            // the items.
            nextCheck += std::max(16, i / 8);
            meta.SerializeToBuffer(&packet, kXMP_OmitPacketWrapper, 0, "", "", 0);
            if (packet.size() >= targetBytes)
                return;
        }
    }
}

// Times a bare expat parse of the bytes and returns seconds. The parser is created before the
// clock starts and freed after it stops, so only the parsing counts.
double ExpatAlone(const std::string& bytes, bool oneByteFeed)
{
    XML_Parser parser = XML_ParserCreateNS(nullptr, '@');
    const auto start = Clock::now();
    if (oneByteFeed) {
        for (char byte : bytes)
            XML_Parse(parser, &byte, 1, XML_FALSE);
        // The last call has to be marked final. It carries one space, which XML allows after the
        // root element, so the document is unchanged.
        XML_Parse(parser, " ", 1, XML_TRUE);
    } else {
        XML_Parse(parser, bytes.data(), static_cast<int>(bytes.size()), XML_TRUE);
    }
    const auto end = Clock::now();
    XML_ParserFree(parser);
    return std::chrono::duration<double>(end - start).count();
}

// Takes the bytes handled in one iteration and the seconds summed over all of them. With 5,000,000
// bytes, 10 iterations, 0.5 s for ours and 0.25 s for expat, it reports 100 and 200 MB/s and a
// speed_ratio of 0.5.
void Report(benchmark::State& state, size_t bytes, double ours, double expat)
{
    const double mb = static_cast<double>(bytes) * static_cast<double>(state.iterations()) / 1e6;
    state.counters["ours_MB_per_s"] = mb / ours;
    state.counters["expat_MB_per_s"] = mb / expat;
    state.counters["speed_ratio"] = expat / ours;
}

// Shared body of the three parsing benchmarks: it fills a tree, serialises it once in the given
// encoding, then times our parser and expat on that packet in every iteration. Throughput is
// counted in encoded bytes, so UTF-16 text counts two bytes for each ASCII character.
void Parse(benchmark::State& state, XMP_OptionBits encoding, bool oneByteFeed)
{
    XMPMeta source;
    Fill(source, static_cast<size_t>(state.range(0)));
    std::string packet;
    source.SerializeToBuffer(&packet, encoding, 0, "", "", 0);
    double ours = 0, expat = 0;
    for (auto _ : state) {
        XMPMeta meta;
        const auto start = Clock::now();
        if (oneByteFeed) {
            // Each byte is passed with the flag that says more will follow; the empty call after
            // the loop, without the flag, ends the packet. The feed mirrors the one in ExpatAlone,
            // so both sides pay for as many small calls.
            for (char byte : packet)
                meta.ParseFromBuffer(&byte, 1, kXMP_ParseMoreBuffers);
            meta.ParseFromBuffer("", 0, 0);
        } else {
            meta.ParseFromBuffer(packet.data(), static_cast<XMP_StringLen>(packet.size()), 0);
        }
        ours += std::chrono::duration<double>(Clock::now() - start).count();
        benchmark::DoNotOptimize(meta.tree.children.size());
        // Compares only the number of top-level nodes, a cheap sign that the packet was read to
        // the end; values are not compared. It runs after our clock has stopped.
        if (meta.tree.children.size() != source.tree.children.size())
            state.SkipWithError("the packet did not read back");
        expat += ExpatAlone(packet, oneByteFeed);
    }
    Report(state, packet.size(), ours, expat);
}

void BM_Parse(benchmark::State& state)
{
    Parse(state, 0, false);
}
void BM_ParseUTF16(benchmark::State& state)
{
    Parse(state, kXMP_EncodeUTF16Big, false);
}
void BM_ParseOneByteFeed(benchmark::State& state)
{
    Parse(state, 0, true);
}

// Sets writing against reading: our time is for serialising the tree, expat's for parsing the
// packet just produced. A speed_ratio of 1 means that writing a packet takes as long as expat
// needs to scan it.
void BM_Serialize(benchmark::State& state)
{
    XMPMeta meta;
    Fill(meta, static_cast<size_t>(state.range(0)));
    std::string packet;
    double ours = 0, expat = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        meta.SerializeToBuffer(&packet, 0, 0, "", "", 0);
        ours += std::chrono::duration<double>(Clock::now() - start).count();
        benchmark::DoNotOptimize(packet.data());
        expat += ExpatAlone(packet, false);
    }
    Report(state, packet.size(), ours, expat);
}

// 200 packets of the kinds a library holds: a title, a creator tool, dates, a few keywords and history events,
// each in the writer's default form. All 200 parsed, against expat reading the same 200 with no handlers.
void BM_ParseTypicalPackets(benchmark::State& state)
{
    XMPMeta::Initialize();
    XMPMeta::RegisterNamespace(kNS, "bn", nullptr, nullptr);
    std::vector<std::string> packets;
    size_t bytes = 0;
    for (int n = 0; n < 200; ++n) {
        XMPMeta meta;
        meta.SetLocalizedText(kXMP_NS_DC, "title", "", "x-default", ("Drawing " + std::to_string(n)).c_str(), 0);
        meta.SetProperty(kXMP_NS_XMP, "CreatorTool", "Pelloc 3.2", 0);
        meta.SetProperty(kXMP_NS_XMP, "CreateDate", "2026-12-17T03:40:00Z", 0);
        meta.SetProperty(kXMP_NS_XMP, "ModifyDate", "2026-12-18T10:05:12+01:00", 0);
        meta.SetProperty(kXMP_NS_XMP_MM, "InstanceID", ("xmp.iid:" + std::to_string(1000 + n)).c_str(), 0);
        // Keywords run from 1 to 6 and events from 0 to 4, so the mix repeats every 30 packets: n
        // = 0 has one keyword and no events, n = 29 has six keywords and four events.
        for (int k = 0; k < 1 + n % 6; ++k)
            meta.AppendArrayItem(kXMP_NS_DC, "subject", kXMP_PropValueIsArray, ("keyword " + std::to_string(k)).c_str(),
                                 0);
        for (int e = 0; e < n % 5; ++e) {
            meta.AppendArrayItem(kNS, "events", kXMP_PropArrayIsOrdered, nullptr, kXMP_PropValueIsStruct);
            // The loop counts from 0 but XMP indexes from 1, hence e + 1.
            const std::string item = "events[" + std::to_string(e + 1) + "]";
            meta.SetStructField(kNS, item.c_str(), kNS, "action", "saved", 0);
            meta.SetStructField(kNS, item.c_str(), kNS, "when", "2026-12-17T03:40:00Z", 0);
        }
        std::string packet;
        meta.SerializeToBuffer(&packet, 0, 0, "", "", 0);
        // The sum over all 200 packets, since one iteration parses the whole set and Report()
        // expects the bytes of one iteration.
        bytes += packet.size();
        packets.push_back(std::move(packet));
    }
    double ours = 0, expat = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        for (const std::string& packet : packets) {
            // A new tree for each packet, as when reading separate files. Its construction and
            // destruction fall inside the timed part here, unlike in Parse(), and weigh more on
            // packets this small.
            XMPMeta meta;
            meta.ParseFromBuffer(packet.data(), static_cast<XMP_StringLen>(packet.size()), 0);
            benchmark::DoNotOptimize(meta.tree.children.size());
        }
        ours += std::chrono::duration<double>(Clock::now() - start).count();
        for (const std::string& packet : packets)
            expat += ExpatAlone(packet, false);
    }
    Report(state, bytes, ours, expat);
}

BENCHMARK(BM_ParseTypicalPackets)->Unit(benchmark::kMicrosecond);
// The arguments are target sizes for Fill(): 2 KiB, 64 KiB and 5 MiB. The framework's time column
// includes the expat pass of each iteration, so compare the two sides by the counters.
BENCHMARK(BM_Parse)->Arg(2 << 10)->Arg(64 << 10)->Arg(5 << 20)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ParseUTF16)->Arg(64 << 10)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ParseOneByteFeed)->Arg(64 << 10)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Serialize)->Arg(2 << 10)->Arg(64 << 10)->Arg(5 << 20)->Unit(benchmark::kMicrosecond);

} // namespace
