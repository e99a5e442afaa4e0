/*
 * Checks reading and writing of XML: the event parser, typed attribute lookups and the text
 * stream. Parser tests write text to a temporary file and parse it with a grammar whose element
 * parsers append a line to a shared Log for each event, then compare or search those lines. Stream
 * tests write into a memory sink and compare the text, once directly and once through a small
 * caller-owned buffer. The last test joins both halves by parsing what the stream wrote.
 */
#include "engine/graphics/xml/XMLParser.h"
#include "engine/graphics/xml/XMLStream.h"

#include "engine/base/Fault.h"
#include "engine/base/streams/MemorySink.h"
#include "engine/graphics/documents/GraphicsSVGConsumer.h"
#include "engine/base/jobs/Progress.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

using namespace graphics::xml;

namespace {

// Reusing a name overwrites the earlier file, so a test has to parse a file before it writes the
// next one under that name.
std::string tempFile(const std::string& name, const std::string& text)
{
    const auto path = std::filesystem::temp_directory_path() / ("pelloc_xml_" + name);
    // Binary mode keeps line ends as given. The unnamed stream is destroyed at the end of this
    // statement, so the file is flushed and closed before its path is returned.
    std::ofstream(path, std::ios::binary) << text;
    return path.string();
}

// Logs what each parser sees; claims the element names in `claimed` at any depth of its own path.
struct Log {
    std::vector<std::string> lines;
    std::vector<std::string> claimed{"/a", "/b"};
    std::function<void(const std::string&)> onStart;
};

// Receives events with paths relative to its own element. Claiming a child hands the events inside
// it to a new parser, which ends with finish(); an unclaimed child stays with this parser and ends
// through endElement(). The Log is held by reference and must outlive the parser.
class LogParser : public ElementParser {
public:
    LogParser(Log& log, std::string name) : log_(log), name_(std::move(name)) {}
    void start(const Attrs& attrs) override
    {
        const char* v = attrs.get("v");
        log_.lines.push_back("start " + name_ + (v ? std::string(" v=") + v : ""));
        // Runs after the line is logged, so an element whose hook throws still leaves its "start"
        // line.
        if (log_.onStart) {
            log_.onStart(name_);
        }
    }
    void finish() override { log_.lines.push_back("finish " + name_); }
    std::unique_ptr<ElementParser> startElement(const std::string& path, const Attrs&) override
    {
        for (const auto& c : log_.claimed) {
            if (path == c) {
                // The new name is the full path from the root: "/a" claiming "/b" gives "/a/b".
                return std::make_unique<LogParser>(log_, name_ + path);
            }
        }
        log_.lines.push_back("skip " + name_ + " " + path);
        return nullptr;
    }
    void endElement(const std::string& path) override { log_.lines.push_back("end " + name_ + " " + path); }

private:
    Log& log_;
    std::string name_;
};

class LogGrammar : public Grammar {
public:
    explicit LogGrammar(Log& log) : log_(log) {}
    std::unique_ptr<ElementParser> rootParser() override { return std::make_unique<LogParser>(log_, ""); }

private:
    Log& log_;
};

// Lets the first n polls pass and cancels from the next one on. The counter is mutable because the
// polling method is const.
struct CancelAfter : base::Progress {
    mutable int calls = 0;
    int limit;
    explicit CancelAfter(int n) : limit(n) {}
    bool cancelProgress() const override { return ++calls > limit; }
};

std::string written(const std::function<void(Stream&)>& f)
{
    base::MemorySink sink;
    Stream stream(sink);
    f(stream);
    // Read while the stream is alive and without a flush, which works because a stream made
    // without a buffer passes its text straight to the sink.
    return std::string(reinterpret_cast<const char*>(sink.ptr()), sink.size());
}

} // namespace

TEST(XMLParser, SkippedSubtreesArriveWithLongerPathsAndDoNotEndTheirParser)
{
    Log log;
    LogGrammar grammar(log);
    Parser parser(grammar, base::Progress::defaultProgress());
    const auto file = tempFile("skip.xml", "<a v='1'><x><y><b/></y></x><b v='2'>text</b><ns:q/></a>");
    ASSERT_TRUE(parser.parse(file));
    // Inside the unclaimed x, the inner b arrives as "/x/y/b", which does not match the claimed
    // "/b", so it is skipped too. The later b is a direct child and gets its own parser. The text
    // in it logs nothing, and the prefix in "ns:q" is kept.
    const std::vector<std::string> expected{
        "start /a v=1", "skip /a /x",     "skip /a /x/y", "skip /a /x/y/b", "end /a /x/y/b", "end /a /x/y",
        "end /a /x",    "start /a/b v=2", "finish /a/b",  "skip /a /ns:q",  "end /a /ns:q",  "finish /a",
    };
    EXPECT_EQ(log.lines, expected);
}

TEST(XMLParser, FailuresClearTheStatus)
{
    struct Case {
        const char* name;
        std::string text;
    };
    // Well formed, so it can fail only because 300 nested elements are more than the parser
    // accepts.
    const std::string deep = [] {
        std::string s;
        for (int i = 0; i < 300; ++i)
            s += "<a>";
        for (int i = 0; i < 300; ++i)
            s += "</a>";
        return s;
    }();
    const Case cases[] = {
        {"truncated", "<a><b v='1'></b>"},
        {"malformed", "<a><b></a></b>"},
        {"bad attribute", "<a v=1/>"},
        {"empty", ""},
        {"too deep", deep},
    };
    for (const auto& c : cases) {
        Log log;
        LogGrammar grammar(log);
        Parser parser(grammar, base::Progress::defaultProgress());
        EXPECT_FALSE(parser.parse(tempFile("bad.xml", c.text))) << c.name;
        EXPECT_FALSE(parser.status()) << c.name;
        // A failure clears the status without setting cancelled; a cancelled read does the
        // opposite, so callers can tell the two apart.
        EXPECT_FALSE(parser.cancelled()) << c.name;
    }
    Log log;
    LogGrammar grammar(log);
    Parser parser(grammar, base::Progress::defaultProgress());
    EXPECT_FALSE(parser.parse("/nonexistent/file.xml"));
}

TEST(XMLParser, AFileThatOpensButCannotBeReadFailsBothReaders)
{
    // A folder opens for reading but every read fails.
    const std::string folder = std::filesystem::temp_directory_path().string();
    Log log;
    LogGrammar grammar(log);
    Parser parser(grammar, base::Progress::defaultProgress());
    EXPECT_FALSE(parser.parse(folder));
    EXPECT_FALSE(parser.status());
    // The two readers report the same problem differently: the parser returns false, while the
    // seed reader throws.
    EXPECT_THROW(graphics::GraphicsSVGConsumer::parseIdSeed(folder), base::Fault);
}

TEST(XMLParser, OutsideFilesKeepTheParsersLimits)
{
    // An attribute value beyond libxml2's default text limit (10,000,000 bytes) is refused.
    const std::string text = "<a v='" + std::string(10'000'001, 'x') + "'/>";
    Log log;
    LogGrammar grammar(log);
    Parser parser(grammar, base::Progress::defaultProgress());
    EXPECT_FALSE(parser.parse(tempFile("huge.xml", text)));
    // The oversized value is met while the start tag is still being read, so no element event is
    // delivered.
    EXPECT_TRUE(log.lines.empty());
}

TEST(XMLParser, AnElementParserErrorStopsTheRead)
{
    Log log;
    log.onStart = [](const std::string& name) {
        if (name == "/a/b")
            throw std::logic_error("Unexpected path data");
    };
    LogGrammar grammar(log);
    Parser parser(grammar, base::Progress::defaultProgress());
    // The exception does not leave parse(); it ends the read and comes back as a failure, and the
    // second b never reaches a parser.
    EXPECT_FALSE(parser.parse(tempFile("throw.xml", "<a><b/><b v='late'/></a>")));
    EXPECT_FALSE(parser.status());
    for (const auto& line : log.lines) {
        EXPECT_EQ(line.find("late"), std::string::npos);
    }
}

TEST(XMLParser, CancellingStopsQuietly)
{
    std::string text = "<a>";
    for (int i = 0; i < 20000; ++i)
        text += "<b v='x'/>";
    text += "</a>";
    Log log;
    LogGrammar grammar(log);
    CancelAfter progress(50);
    Parser parser(grammar, progress);
    EXPECT_FALSE(parser.parse(tempFile("cancel.xml", text)));
    EXPECT_TRUE(parser.status());
    EXPECT_TRUE(parser.cancelled());
    // A full read would log 40,002 lines. With one poll per start tag, about 100 lines precede the
    // cancel, so the bound leaves room for other polling rates.
    EXPECT_LT(log.lines.size(), 200u);
}

TEST(XMLParser, ExternalEntitiesAreNeitherLoadedNorSubstituted)
{
    const auto secret = tempFile("secret.xml", "<b v='secret'/>");
    const std::string text =
        "<?xml version='1.0'?>\n<!DOCTYPE a [<!ENTITY e SYSTEM 'file://" + secret + "'>]>\n<a>&e;</a>";
    Log log;
    LogGrammar grammar(log);
    Parser parser(grammar, base::Progress::defaultProgress());
    // The result is ignored, since either outcome is acceptable here. Had the entity been
    // expanded, its b would have been claimed under "/a" and logged with v=secret.
    parser.parse(tempFile("xxe.xml", text));
    for (const auto& line : log.lines) {
        EXPECT_EQ(line.find("secret"), std::string::npos) << line;
    }
}

TEST(XMLAttrs, Lookups)
{
    // Names and values alternate, and a null pointer ends the list.
    const char* list[] = {"m",    "matrix(1 0 0 1 5 6)",
                          "p",    "matrix(",
                          "t",    "translate(1 2)",
                          "c",    "#FF8000",
                          "k",    "red",
                          "box",  "1 2 3 4",
                          "yes",  "true",
                          "no",   "TRUE",
                          "id",   "18446744073709551615",
                          "i",    "-12",
                          "f",    "2.5e1",
                          nullptr};
    const Attrs attrs(list);

    geom::Affinity<float> m = geom::Affinity<float>::identity();
    EXPECT_TRUE(attrs.getMatrix("m", "matrix(", m));
    // Shifting (1, 1) by (5, 6) gives (6, 7).
    EXPECT_EQ(m.transform(geom::Vector<2, float>{1, 1}), (geom::Vector<2, float>{6, 7}));
    // A scale of 2 differs from both identity and zero, so a failed lookup that reset its output
    // would show. The three names cover a cut-off matrix, a wrong prefix and a missing attribute.
    geom::Affinity<float> untouched{2, 0, 0, 2, 0, 0};
    for (const char* name : {"p", "t", "absent"}) {
        geom::Affinity<float> a = untouched;
        EXPECT_FALSE(attrs.getMatrix(name, "matrix(", a)) << name;
        EXPECT_EQ(a, untouched) << name;
    }
    // SVG's b and c land in the engine's c and b.
    const char* skew[] = {"m", "matrix(1 2 3 4 5 6)", nullptr};
    EXPECT_TRUE(Attrs(skew).getMatrix("m", "matrix(", m));
    EXPECT_EQ(m, (geom::Affinity<float>{1, 3, 2, 4, 5, 6}));

    geom::Vector<4, float> color{0.5f, 0.5f, 0.5f, 0.25f};
    EXPECT_FALSE(attrs.getColor("k", color));
    EXPECT_EQ(color, (geom::Vector<4, float>{0.5f, 0.5f, 0.5f, 0.25f}));
    EXPECT_TRUE(attrs.getColor("c", color));
    // FF, 80 and 00 are 255, 128 and 0 out of 255. The text carries no alpha, so the 0.25 already
    // there stays.
    EXPECT_EQ(color, (geom::Vector<4, float>{1, 128.f / 255, 0, 0.25f}));

    geom::Box<float> box{};
    EXPECT_TRUE(attrs.getBox("box", box));
    // The text holds x, y, width and height, so xmax is 1 + 3 and ymax is 2 + 4.
    EXPECT_EQ(box.xmin, 1);
    EXPECT_EQ(box.xmax, 4);
    EXPECT_EQ(box.ymin, 2);
    EXPECT_EQ(box.ymax, 6);

    bool b = false;
    EXPECT_TRUE(attrs.getBool("yes", b) && b);
    // The return value tells that the attribute exists, not what it holds: "TRUE" is found but
    // reads as false, because just the lowercase word counts as true. b was true before, so the
    // false is really written.
    EXPECT_TRUE(attrs.getBool("no", b));
    EXPECT_FALSE(b);
    std::uint64_t id = 0;
    EXPECT_TRUE(attrs.getUInt64("id", id));
    EXPECT_EQ(id, 18446744073709551615ull);
    int i = 0;
    float f = 0;
    EXPECT_TRUE(attrs.getInt("i", i));
    EXPECT_EQ(i, -12);
    EXPECT_TRUE(attrs.getFloat("f", f));
    EXPECT_EQ(f, 25);
    EXPECT_FALSE(attrs.getFloat("absent", f));
    EXPECT_EQ(f, 25);
}

TEST(XMLStream, Formats)
{
    // Eight significant digits are enough to hide the float error of 0.1f, and the sign of
    // negative zero is kept.
    EXPECT_EQ(written([](Stream& s) { s << 0.1f << " " << 123456789.f << " " << 1e-7f << " " << -0.0f; }),
              "0.1 1.2345679e+08 1e-07 -0");
    // The same text as printf's in the C locale.
    for (float v : {3.14159265f, 1e30f, -2.5e-12f, 65536.f, 0.3f, 1.f / 3, NAN, INFINITY}) {
        char expected[100];
        std::snprintf(expected, sizeof expected, "%.8g", double(v));
        EXPECT_EQ(written([&](Stream& s) { s << v; }), expected);
    }
    EXPECT_EQ(written([](Stream& s) { s << 1.5f << " " << 100.f << " " << 3.f; }), "1.5 100 3");
    EXPECT_EQ(written([](Stream& s) { s << true << false << -3 << 18446744073709551615ull; }),
              "truefalse-318446744073709551615");
    // Channels are cut down, not rounded: 0.999 * 255 is 254.7 and becomes FE.
    EXPECT_EQ(written([](Stream& s) { s << color(1, 0.999f, 0) << color(0, 0, 1.0f / 255); }), "#FFFE00#000001");
    EXPECT_EQ(written([](Stream& s) { s << geom::Box<float>::empty(); }), "0 0 0 0");
    // Written as x, y, width and height, the order getBox() reads, just as the matrix below swaps
    // its middle terms back to the order getMatrix() expects.
    EXPECT_EQ(written([](Stream& s) { s << geom::Box<float>{1, 4, 2, 6}; }), "1 2 3 4");
    EXPECT_EQ(written([](Stream& s) { s << geom::Affinity<float>{1, 3, 2, 4, 5, 6}; }), "1 2 3 4 5 6");
    // An attribute brings its own leading space, so it can follow an element name or another
    // attribute directly.
    EXPECT_EQ(written([](Stream& s) { s << attr("w", 2.5f) << attr("id", 7ull) << attr("v", true); }),
              " w=\"2.5\" id=\"7\" v=\"true\"");
    // Names short and long alike.
    for (const std::size_t length : {1, 60, 61, 62, 200}) {
        const std::string name(length, 'n');
        EXPECT_EQ(written([&](Stream& s) { s << attr(name.c_str(), 1); }), " " + name + "=\"1\"");
    }
}

// Shows just what has reached the sink, so text still waiting in a stream's buffer is absent.
std::string contents(const base::MemorySink& sink)
{
    return std::string(reinterpret_cast<const char*>(sink.ptr()), sink.size());
}

// A buffered stream hands its text on as the buffer fills and on flush(), in order, and never on destruction.
TEST(XMLStream, BufferedTextReachesTheSinkWhenTheBufferFillsAndOnFlush)
{
    base::MemorySink sink;
    {
        char buffer[8];
        Stream s(sink, buffer, sizeof buffer);
        s << "abc"
          << "defgh";
        // Eight characters fill the buffer exactly, and a full buffer is handed on only when more
        // text comes.
        EXPECT_EQ(contents(sink), "");
        s << "ij";
        EXPECT_EQ(contents(sink), "abcdefgh");
        // Too long for the buffer, so the waiting "ij" goes out first to keep the order and the
        // text follows at once.
        s << "a text longer than the buffer";
        EXPECT_EQ(contents(sink), "abcdefghija text longer than the buffer");
        s << 1.5f << attr("v", 2);
        // room() lends space inside the buffer for writing directly; advance() then takes the
        // position after the last character written, which makes those characters part of the
        // stream.
        char* room = s.room(4);
        ASSERT_NE(room, nullptr);
        std::memcpy(room, "wxyz", 4);
        s.advance(room + 4);
        // Nine characters can never fit in a buffer of eight, so null is returned and the caller
        // has to write another way.
        EXPECT_EQ(s.room(9), nullptr);
        s.flush();
        EXPECT_EQ(contents(sink), "abcdefghija text longer than the buffer1.5 v=\"2\"wxyz");
        // Seven characters fit in the just emptied buffer, so nothing forces them out before the
        // stream is destroyed.
        s << "dropped";
    }
    EXPECT_EQ(contents(sink), "abcdefghija text longer than the buffer1.5 v=\"2\"wxyz");
}

// A sink's failure reaches the write or the flush that meets it.
TEST(XMLStream, BufferedStreamReportsTheSinksFailure)
{
    struct FailingSink : base::Sink {
        void write(const unsigned char*, const unsigned char*) override { throw std::runtime_error("disk full"); }
        void flush() override {}
    } sink;
    char buffer[8];
    Stream s(sink, buffer, sizeof buffer);
    s << "abcd";
    // 4 + 5 characters exceed the eight available, so this write has to empty the buffer and meets
    // the error; the first one stayed in memory.
    EXPECT_THROW(s << "efghi", std::runtime_error);
    // Can share the buffer because s is not written to again, and destroying s does not touch the
    // sink.
    Stream t(sink, buffer, sizeof buffer);
    t << "ab";
    EXPECT_THROW(t.flush(), std::runtime_error);
}

TEST(XMLStream, StringAttributesReadBackUnchanged)
{
    // The quote, angle brackets and ampersand would break the markup if written raw. A raw tab,
    // newline or carriage return would parse, but XML readers turn these into spaces in attribute
    // values, so they have to be written as character references to survive.
    const std::string value = "a \"quoted\" <name> & 'more'\ton\nlines\rand returns";
    const std::string text = written([&](Stream& s) { s << "<a" << attr("v", value) << "/>"; });
    Log log;
    LogGrammar grammar(log);
    Parser parser(grammar, base::Progress::defaultProgress());
    ASSERT_TRUE(parser.parse(tempFile("escape.xml", text))) << text;
    ASSERT_FALSE(log.lines.empty());
    EXPECT_EQ(log.lines[0], "start /a v=" + value);
}
