/*
 * Builds new brushes and assets in an empty ResolverCache and compares the JSON they yield with
 * golden files. The fixture saves each text in a temporary folder and adds its path and the golden
 * path to one argument string; matchGolden hands that string to a single python run, so it has to
 * come after the last write. What the constructors put into the cache's document is read through
 * the fixture helpers. A separate test pins the textual form of createGuid and createTimeStr.
 */
#include "brushdata/Brush.h"
#include "brushdata/ResolverCache.h"
#include "brushdata/RibbonBrush.h"
#include "brushdata/SVG.h"
#include "brushdata/SampledBrush.h"
#include "brushdata/Texture.h"
#include "brushdata/VectorBrush.h"
#include "brushdata/tests/TestSupport.h"
#include "platform/foundation/testing/Command.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include "platform/foundation/testing/RemoveTree.h"
#include "platform/foundation/testing/Regex.h"

namespace brushdata {
namespace {

namespace fs = std::filesystem;

// Python's json reads both files; they must be equal with sorted keys once the two members that every
// new definition fills on its own are set aside.
// Arguments come in pairs: a written file, then its golden fixture.
const char* const kCompareScript = R"PY(
import difflib, json, sys
failed = False
for written, golden in zip(sys.argv[1::2], sys.argv[2::2]):
    ours = json.load(open(written))
    gold = json.load(open(golden))
    for key in ("GUID", "creationDate"):
        if key in gold:
            if key not in ours:
                print(written, "lacks", key)
                failed = True
                continue
            del ours[key]
            del gold[key]
    a = json.dumps(ours, sort_keys=True, indent=1)
    b = json.dumps(gold, sort_keys=True, indent=1)
    if a != b:
        failed = True
        sys.stdout.write("".join(difflib.unified_diff(b.splitlines(True), a.splitlines(True), golden, written)))
sys.exit(1 if failed else 0)
)PY";

// gtest makes a new fixture object for each test, so arguments_ starts empty and the pairs of one
// test never reach the python run of another.
class TemplatesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps two test processes that run at once out of each other's folder.
        // Tests within one process share the path one after another, as TearDown removes the
        // folder.
        dir_ = fs::temp_directory_path() / ("brushdata-templates-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        // The unnamed stream is destroyed at the end of the statement, which flushes and closes
        // the script before python reads it.
        std::ofstream(dir_ / "compare.py") << kCompareScript;
    }
    void TearDown() override { (void)ns::testing::removeTree(dir_); }

    // Keeps one written text to compare with the fixture of the same name.
    void write(const std::string& text, const std::string& golden)
    {
        // For the golden name "SVG" the text goes to SVG.written.json in dir_ and is paired with
        // SVG.json of the test data folder.
        const fs::path file = dir_ / (golden + ".written.json");
        std::ofstream(file) << text;
        // The order is fixed: the script takes arguments at even places as written files and at
        // odd places as golden ones. The leading space parts each pair from what stands before it.
        arguments_ += " " + file.string() + " " PELLOC_TEST_DATA_DIR "/" + golden + ".json";
    }

    // One python run for all the texts written; the output is the difference when there is one.
    ::testing::AssertionResult matchGolden()
    {
        // Joining python's error stream to its output brings a traceback, say for a text that is
        // no JSON, into the failure message as well.
        const std::string command = "python3 " + (dir_ / "compare.py").string() + arguments_ + " 2>&1";
        const auto result = ns::testing::runCommand(command);
        // The script exits with 1 on a difference, and python itself exits non-zero on an uncaught
        // exception, so a golden file that cannot be opened fails the test too.
        if (result.status != 0)
            return ::testing::AssertionFailure() << result.output;
        return ::testing::AssertionSuccess();
    }

    fs::path dir_;
    // Grows by " written golden" with each write; stays empty until the first one.
    std::string arguments_;
};

TEST_F(TemplatesTest, NewBrushOfEachKindWritesItsTemplateAndAddsOneDefinition)
{
    using Make = std::function<std::shared_ptr<Brush>(ResolverCache*)>;
    // The first member serves both as the golden file's name and as the label in failure messages.
    const std::pair<const char*, Make> kinds[] = {
        {"BasicSampledBrush", [](ResolverCache* c) { return std::make_shared<BasicSampledBrush>(c, ""); }},
        {"AdvancedSampledBrush", [](ResolverCache* c) { return std::make_shared<AdvancedSampledBrush>(c, ""); }},
        {"RibbonBrush", [](ResolverCache* c) { return std::make_shared<RibbonBrush>(c, ""); }},
        {"VectorBrush", [](ResolverCache* c) { return std::make_shared<VectorBrush>(c, ""); }},
    };
    for (const auto& [golden, make] : kinds) {
        SCOPED_TRACE(golden);
        // A cache per kind makes the count of one below meaningful. It is declared before the
        // brush, which was given its address, and so is destroyed after it.
        ResolverCache cache;
        std::shared_ptr<Brush> brush = make(&cache);
        ASSERT_EQ(fixture::documentArray(cache, "brush")->count(), 1u);
        // 32 hex digits and 4 hyphens: 8 + 3 * 4 + 12 digits, the form CreateGuidTest checks in
        // full.
        EXPECT_EQ(brush->GUID().size(), 36u);
        ns::DictionaryPtr preset = fixture::presetInDocument(cache, brush->GUID());
        ASSERT_TRUE(preset) << "the preset carries the object's GUID";
        write(brush->toJSON(), golden);
        // The constructor adds the definition; only the factory registers a record.
        EXPECT_FALSE(cache.GetBrushByGUID(brush->GUID()));
    }
    // Runs once after the loop, so one failure shows the differences of all the kinds together.
    EXPECT_TRUE(matchGolden());
}

TEST_F(TemplatesTest, AdvancedPresetHasNoMinimumDiameter)
{
    ResolverCache cache;
    auto advanced = std::make_shared<AdvancedSampledBrush>(&cache, "");
    auto basic = std::make_shared<BasicSampledBrush>(&cache, "");
    // Both presets sit in the same "brush" array, so they are told apart by GUID and not by
    // position.
    EXPECT_FALSE(fixture::presetInDocument(cache, advanced->GUID())->containsKey("minimumDiameter"));
    EXPECT_TRUE(fixture::presetInDocument(cache, basic->GUID())->containsKey("minimumDiameter"));
}

TEST_F(TemplatesTest, NewAssetOfEachKindWritesItsTemplateIntoItsOwnList)
{
    using Make = std::function<std::shared_ptr<Asset>(ResolverCache*)>;
    // Ties an asset class to its golden file and to the one document array its node must land in.
    struct Kind {
        const char* golden;
        const char* list;
        Make make;
    };
    const Kind kinds[] = {
        {"ThumbnailTexture", "thumbnailData",
         [](ResolverCache* c) { return std::make_shared<ThumbnailTexture>(c, ""); }},
        {"ToolTipTexture", "tooltipData", [](ResolverCache* c) { return std::make_shared<ToolTipTexture>(c, ""); }},
        {"BrushTexture", "sampleData", [](ResolverCache* c) { return std::make_shared<BrushTexture>(c, ""); }},
        {"PatternTexture", "patternData", [](ResolverCache* c) { return std::make_shared<PatternTexture>(c, ""); }},
        {"SVG", "svgData", [](ResolverCache* c) { return std::make_shared<SVG>(c, ""); }},
    };
    // "brush" belongs to none of the kinds above; it is here so that an asset that also added a
    // brush definition would be caught.
    const char* const lists[] = {"thumbnailData", "tooltipData", "sampleData", "patternData", "svgData", "brush"};
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.golden);
        ResolverCache cache;
        std::shared_ptr<Asset> asset = kind.make(&cache);
        // For SVG, "svgData" must hold 1 entry and the other five arrays 0. One side is made a
        // std::string so that the names are compared as text; two char pointers would compare
        // addresses.
        for (const char* list : lists)
            EXPECT_EQ(fixture::documentArray(cache, list)->count(), std::string(list) == kind.list ? 1u : 0u) << list;
        ns::DictionaryPtr node = fixture::documentArray(cache, kind.list)->objectAtIndex(0).dictionary();
        ASSERT_TRUE(node);
        // An asset node keeps its GUID as a plain string, unlike a brush preset, where it sits
        // under "value" in a dictionary of its own.
        EXPECT_EQ(node->objectForKey("GUID").stringOr(), asset->GUID());
        // The node is written straight from the document, not through a method of the asset, so
        // the golden file pins what the constructor stored.
        write(*ns::JSONSerialization::dataWithJSONObject(node, true), kind.golden);
    }
    EXPECT_TRUE(matchGolden());
}

TEST(CreateGuidTest, GuidsAndDatesHaveTheirFixedForms)
{
    // Upper-case hex in groups of 8-4-4-4-12; the bracketed part covers the three middle groups.
    // The anchors rule out extra text on either side.
    const char* const guid("^[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}$");
    // Whole seconds followed by a literal Z: a fraction or a numeric offset would not match.
    const char* const date(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ$)");
    std::string previous;
    for (int i = 0; i < 50; ++i) {
        const std::string g = createGuid();
        EXPECT_TRUE(ns::testing::regexMatches(g, guid)) << g;
        // Compares neighbours only. `previous` starts empty, so the first round passes for any
        // GUID that has text.
        EXPECT_NE(g, previous);
        previous = g;
    }
    const std::string now = createTimeStr();
    EXPECT_TRUE(ns::testing::regexMatches(now, date)) << now;
}

} // namespace
} // namespace brushdata
