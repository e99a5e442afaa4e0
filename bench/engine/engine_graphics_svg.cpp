// SVG write and read of a page with 5,000 strokes, against libxml2's own streaming parse of the same file
// (what `xmllint --stream` does), the floor any reader over libxml2 stands on; paired rounds of our writer beside
// libxml2's xmlTextWriter writing the same document from its ready texts; and paired rounds of our
// reader beside libxml2's SAX parse with empty callbacks (in process) and, as whole processes spawned alike,
// beside `xmllint --stream --noout`, at 500, 5,000 and 50,000 strokes, whose cost per stroke shows that the
// reader grows linearly.
#include "engine/base/streams/MemorySink.h"
#include "engine/base/jobs/Progress.h"
#include "engine/graphics/fuzz/DocumentReaderFuzz.h"
#include "engine/graphics/documents/GraphicsSVGProducer.h"
#include "engine/graphics/visits/Traversal.h"

#include <benchmark/benchmark.h>
#include <libxml/parser.h>
#include <libxml/xmlreader.h>
#include <libxml/xmlwriter.h>

#include <chrono>
#include <malloc.h>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>
#include <sys/resource.h>
#include <cstdlib>
#include <map>
#include <memory>
#include <random>
#include <string>

namespace {

using namespace graphics;

// glibc hands the freed memory of a large page back to the system and faults it in again, page by page,
// on the next read; on this virtual machine that first touch costs more than the parse of 50,000 strokes.
// Keeping the heap measures the readers (ours and libxml2's alike) rather than the kernel.
const bool gKeepHeap = [] {
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    mallopt(M_TOP_PAD, 256 << 20);
    return true;
}();

struct LayersAreTopLevel : GraphicsSVGProducer::Inspector {
    bool isLayerGroup(const Group& group) const override { return group.parent() && !group.parent()->parent(); }
};

struct BigPage {
    explicit BigPage(int strokes = 5000)
    {
        collective.setIdSet(&ids);
        root = Group::create(&collective, 1);
        auto layer = Group::create(&collective);
        root->addChild(*layer);
        std::mt19937 random(7);
        std::uniform_real_distribution<float> coord(0, 1024);
        for (int i = 0; i < strokes; ++i) {
            shapes::Figure f;
            f.mutablePaint().setStroke(shapes::StrokeLayer({0.2f, 0.4f, 0.6f, 1}, 3, shapes::PenShading(i % 3),
                                                           shapes::BlendModeNormal::get()));
            shapes::Curve curve{3, {}};
            shapes::CurveData data{3, {}};
            for (int k = 0; k < 31; ++k) {
                curve.points.push_back({coord(random), coord(random)});
                data.values.push_back({coord(random) / 1024, 1, 0});
            }
            f.mutablePath().push_back(curve);
            f.mutableData() = shapes::PathData{2, {data}};
            auto g = FigureGraphic::create(&collective);
            g->setFigure(f);
            layer->addChild(*g);
        }
    }
    ~BigPage() { collective.destroying(); }

    std::string write(bool binary) const
    {
        base::MemorySink sink;
        LayersAreTopLevel inspector;
        GraphicsSVGProducer producer(fuzz::fuzzSchema(), inspector);
        producer.setAllowBinary(binary);
        producer.open(sink, "/tmp/artwork.svg",
                      binary ? geom::Box<float>{0, 0, 0, 0} : geom::Box<float>{0, 1024, 0, 768}, 5002);
        ConstBFTraverseAll traversal;
        ConstAllDFEnumerator walk(traversal, producer);
        for (const Graphic& layer : *root) {
            layer.visit(walk);
        }
        producer.close();
        return std::string(reinterpret_cast<const char*>(sink.ptr()), sink.size());
    }

    IdSet ids;
    Collective collective;
    std::shared_ptr<Group> root;
};

const BigPage& page(int strokes = 5000)
{
    static std::map<int, std::unique_ptr<BigPage>> pages;
    auto& p = pages[strokes];
    if (!p)
        p = std::make_unique<BigPage>(strokes);
    return *p;
}

std::string fileFor(bool binary, int strokes = 5000)
{
    const std::string path = std::string("/tmp/pelloc_bench_page") + (binary ? "_binary" : "") +
                             (strokes == 5000 ? "" : "_" + std::to_string(strokes)) + ".svg";
    const std::string text = page(strokes).write(binary);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
    return path;
}

void BM_WriteSVG(benchmark::State& state)
{
    const bool binary = state.range(0) != 0;
    std::size_t bytes = 0;
    for (auto _ : state) {
        bytes = page().write(binary).size();
    }
    state.SetBytesProcessed(std::int64_t(bytes) * state.iterations());
}
BENCHMARK(BM_WriteSVG)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_ReadSVG(benchmark::State& state)
{
    const std::string path = fileFor(state.range(0) != 0, state.range(1) ? int(state.range(1)) : 5000);
    for (auto _ : state) {
        fuzz::FuzzFactory factory;
        benchmark::DoNotOptimize(
            GraphicsSVGConsumer::parse(fuzz::fuzzSchema(), factory, path, base::Progress::defaultProgress()));
    }
}
BENCHMARK(BM_ReadSVG)->Args({0, 0})->Args({1, 0})->Args({0, 50000})->Unit(benchmark::kMillisecond);

// libxml2's streaming reader over every node, as `xmllint --stream` runs it.
void BM_LibxmlStream(benchmark::State& state)
{
    const std::string path = fileFor(state.range(0) != 0);
    for (auto _ : state) {
        xmlTextReaderPtr reader = xmlReaderForFile(path.c_str(), nullptr, 0);
        int nodes = 0;
        while (xmlTextReaderRead(reader) == 1) {
            ++nodes;
        }
        xmlFreeTextReader(reader);
        benchmark::DoNotOptimize(nodes);
    }
}
BENCHMARK(BM_LibxmlStream)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The peer itself, process start included.
void BM_XmllintStream(benchmark::State& state)
{
    const std::string command = "xmllint --stream --noout " + fileFor(false) + " >/dev/null 2>&1";
    for (auto _ : state) {
        benchmark::DoNotOptimize(std::system(command.c_str()));
    }
}
BENCHMARK(BM_XmllintStream)->Unit(benchmark::kMillisecond);

void emptyStart(void*, const xmlChar*, const xmlChar**) {}
void emptyEnd(void*, const xmlChar*) {}
void emptyCharacters(void*, const xmlChar*, int) {}

// libxml2's SAX parse of the file with callbacks that do nothing: the cost under any SAX reader.
int saxParse(const std::string& path)
{
    xmlSAXHandler sax{};
    sax.startElement = emptyStart;
    sax.endElement = emptyEnd;
    sax.characters = emptyCharacters;
    return xmlSAXUserParseFile(&sax, nullptr, path.c_str());
}

// Processor time of this thread: the machine is shared, so the pairs compare the work done rather than the
// wall-clock time (a child's comes from wait4).
double threadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// One process run without a shell, waited for: its processor time (user and system, start included) and its
// wall time.
struct ProcessTime {
    double cpu = 0, wall = 0;
};
ProcessTime runProcess(std::vector<std::string> args)
{
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const auto t0 = std::chrono::steady_clock::now();
    pid_t child = 0;
    ProcessTime time;
    if (posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        rusage usage{};
        wait4(child, &status, 0, &usage);
        time.cpu = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                   double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
    }
    time.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    posix_spawn_file_actions_destroy(&actions);
    return time;
}

// The reader process built beside this bench, or another build's (PELLOC_SVG_PAGE_READER in the environment),
// so that two builds can be timed against the same peer in one sitting.
std::string pageReader()
{
    const char* other = std::getenv("PELLOC_SVG_PAGE_READER");
    return other && *other ? other : PELLOC_SVG_PAGE_READER;
}

// Paired rounds on the same file. In process: our reader's processor time over libxml2's SAX parse with empty
// callbacks ("x_sax"). As whole processes, start included, each spawned alike: our reader over
// `xmllint --stream --noout` ("x_xmllint", processor time; "x_xmllint_wall", wall time).
void BM_ReadSVGPair(benchmark::State& state)
{
    const int strokes = int(state.range(0));
    const bool binary = state.range(1) != 0;
    const std::string path = fileFor(binary, strokes);
    const bool withXmllint = !binary;
    double ours = 0, sax = 0, ourProcess = 0, xmllint = 0, ourWall = 0, xmllintWall = 0;
    for (auto _ : state) {
        const double t0 = threadSeconds();
        {
            fuzz::FuzzFactory factory;
            benchmark::DoNotOptimize(
                GraphicsSVGConsumer::parse(fuzz::fuzzSchema(), factory, path, base::Progress::defaultProgress()));
        }
        const double t1 = threadSeconds();
        benchmark::DoNotOptimize(saxParse(path));
        const double t2 = threadSeconds();
        ours += t1 - t0;
        sax += t2 - t1;
        if (withXmllint) {
            const auto mine = runProcess({pageReader(), path});
            const auto theirs = runProcess({"xmllint", "--stream", "--noout", path});
            ourProcess += mine.cpu;
            ourWall += mine.wall;
            xmllint += theirs.cpu;
            xmllintWall += theirs.wall;
        }
    }
    const double n = double(state.iterations());
    state.counters["x_sax"] = ours / sax;
    if (withXmllint) {
        state.counters["x_xmllint"] = ourProcess / xmllint;
        state.counters["x_xmllint_wall"] = ourWall / xmllintWall;
        state.counters["process_ms"] = 1e3 * ourProcess / n;
        state.counters["xmllint_ms"] = 1e3 * xmllint / n;
    }
    state.counters["ours_us_per_stroke"] = 1e6 * ours / n / strokes;
    state.counters["ours_ms"] = 1e3 * ours / n;
}
// One step of a document as xmlTextWriter is given it: an element's start, an attribute, text, an element's end.
struct SvgBenchWriteStep {
    enum class Kind { Start, Attribute, Text, End } kind;
    std::string name, value;
};

// The document our writer made, read back into the steps that write it again.
std::vector<SvgBenchWriteStep> svgBenchWriteSteps(const std::string& path)
{
    std::vector<SvgBenchWriteStep> steps;
    xmlTextReaderPtr reader = xmlReaderForFile(path.c_str(), nullptr, 0);
    const auto text = [](const xmlChar* chars) {
        return std::string(chars ? reinterpret_cast<const char*>(chars) : "");
    };
    while (reader && xmlTextReaderRead(reader) == 1) {
        switch (xmlTextReaderNodeType(reader)) {
        case XML_READER_TYPE_ELEMENT: {
            steps.push_back({SvgBenchWriteStep::Kind::Start, text(xmlTextReaderConstName(reader)), {}});
            const bool empty = xmlTextReaderIsEmptyElement(reader) == 1;
            while (xmlTextReaderMoveToNextAttribute(reader) == 1) {
                steps.push_back({SvgBenchWriteStep::Kind::Attribute, text(xmlTextReaderConstName(reader)),
                                 text(xmlTextReaderConstValue(reader))});
            }
            if (empty)
                steps.push_back({SvgBenchWriteStep::Kind::End, {}, {}});
            break;
        }
        case XML_READER_TYPE_TEXT:
        case XML_READER_TYPE_CDATA:
        case XML_READER_TYPE_WHITESPACE:
        case XML_READER_TYPE_SIGNIFICANT_WHITESPACE:
            steps.push_back({SvgBenchWriteStep::Kind::Text, {}, text(xmlTextReaderConstValue(reader))});
            break;
        case XML_READER_TYPE_END_ELEMENT:
            steps.push_back({SvgBenchWriteStep::Kind::End, {}, {}});
            break;
        default:
            break;
        }
    }
    xmlFreeTextReader(reader);
    return steps;
}

// xmlTextWriter writing the steps into memory, the text taken out as ours is.
std::string svgBenchTextWriter(const std::vector<SvgBenchWriteStep>& steps)
{
    xmlBufferPtr buffer = xmlBufferCreate();
    xmlTextWriterPtr writer = xmlNewTextWriterMemory(buffer, 0);
    const auto chars = [](const std::string& s) { return reinterpret_cast<const xmlChar*>(s.c_str()); };
    xmlTextWriterStartDocument(writer, "1.0", "UTF-8", "no");
    for (const SvgBenchWriteStep& step : steps) {
        switch (step.kind) {
        case SvgBenchWriteStep::Kind::Start:
            xmlTextWriterStartElement(writer, chars(step.name));
            break;
        case SvgBenchWriteStep::Kind::Attribute:
            xmlTextWriterWriteAttribute(writer, chars(step.name), chars(step.value));
            break;
        case SvgBenchWriteStep::Kind::Text:
            xmlTextWriterWriteString(writer, chars(step.value));
            break;
        case SvgBenchWriteStep::Kind::End:
            xmlTextWriterEndElement(writer);
            break;
        }
    }
    xmlTextWriterEndDocument(writer);
    xmlFreeTextWriter(writer);
    std::string written(reinterpret_cast<const char*>(xmlBufferContent(buffer)), size_t(xmlBufferLength(buffer)));
    xmlBufferFree(buffer);
    return written;
}

// Paired rounds of writing the text page: our writer from the artwork (numbers formatted on the way) over
// xmlTextWriter given the same document's texts ready made ("x_textwriter", processor time).
void BM_WriteSVGPair(benchmark::State& state)
{
    const int strokes = int(state.range(0));
    const std::vector<SvgBenchWriteStep> steps = svgBenchWriteSteps(fileFor(false, strokes));
    double ours = 0, theirs = 0;
    std::size_t ourBytes = 0, theirBytes = 0;
    for (auto _ : state) {
        const double t0 = threadSeconds();
        ourBytes = page(strokes).write(false).size();
        const double t1 = threadSeconds();
        theirBytes = svgBenchTextWriter(steps).size();
        const double t2 = threadSeconds();
        ours += t1 - t0;
        theirs += t2 - t1;
    }
    const double n = double(state.iterations());
    state.counters["x_textwriter"] = ours / theirs;
    state.counters["ours_ms"] = 1e3 * ours / n;
    state.counters["textwriter_ms"] = 1e3 * theirs / n;
    state.counters["ours_MB"] = double(ourBytes) / 1e6;
    state.counters["textwriter_MB"] = double(theirBytes) / 1e6;
}
BENCHMARK(BM_WriteSVGPair)->ArgNames({"strokes"})->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);

BENCHMARK(BM_ReadSVGPair)
    ->ArgNames({"strokes", "binary"})
    ->Args({500, 0})
    ->Args({5000, 0})
    ->Args({50000, 0})
    ->Args({5000, 1})
    ->Unit(benchmark::kMillisecond);

} // namespace
