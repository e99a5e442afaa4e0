// One market page of 20 assets (each with five renditions, a creator with three avatars, tags and its date)
// from its bytes into records, beside nlohmann-json parsing the same bytes and reading the same keys into plain
// values. Compare the medians in one run: the records (and their dates, read by ICU) are the difference. The
// JSON texts alone, through the one JSON reader, are measured beside them.
#include "platform/foundation/archives/JSON.h"
#include "ui/market/browser/VoruzaMarketAsset.h"
#include "ui/market/browser/VoruzaMarketCreator.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

namespace {

using json = nlohmann::json;

// The text is built on the first call and kept for the process, so all three benchmarks read
// identical bytes and later calls return a reference without copying.
const std::string& page()
{
    static const std::string text = [] {
        json assets = json::array();
        for (int i = 1; i <= 20; ++i) {
            const std::string id = "asset-" + std::to_string(i);
            const std::string base = "https://market.invalid/api/v1/market/assets/" + id;
            json renditions = json::array();
            // The braces around format and size are plain characters inside the link, not JSON
            // structure, and stay in the text as they are. Widths differ by asset: the third one
            // has 163.
            for (const char* name : {"thumb", "preview", "custom", "large", "square"})
                renditions.push_back({{"name", name},
                                      {"href", base + "/" + name + "?format={format}&size={size}"},
                                      {"width", 160 + i},
                                      {"height", 120}});
            json images = json::array();
            for (int width : {50, 115, 138})
                images.push_back(
                    {{"width", width}, {"height", width}, {"href", base + "/avatar/" + std::to_string(width)}});
            // The nesting of braces decides the JSON type. A list made up of pairs that each begin
            // with a string becomes an object, and any other list becomes an array. The extra pair
            // around the creator therefore makes "creators" an array of one object, which the
            // readers index, while "tags" is an array of three strings.
            assets.push_back({{"id", id},
                              {"title", "Asset " + std::to_string(i)},
                              {"label", "Market asset"},
                              {"type", "image/png"},
                              {"tags", {"market", "brushes", "free"}},
                              {"size", 1000 * i},
                              {"created", "2015-03-02T10:11:12.000+0000"},
                              {"published", "2015-03-03T10:11:12.000+0000"},
                              {"featured", "2015-03-04T10:11:12.000+0000"},
                              {"width", 640},
                              {"height", 480},
                              {"_links",
                               {{"self", {{"href", base}}},
                                {"download", {{"href", base + "/download"}, {"types", {"image/png", "image/svg+xml"}}}},
                                {"renditions", renditions}}},
                              {"_embedded",
                               {{"creators",
                                 {{{"id", "creator-1"},
                                   {"display_name", "Ada Ink"},
                                   {"city", "Lisbon"},
                                   {"country", "Portugal"},
                                   {"_links", {{"self", {{"href", "/creators/creator-1"}}}, {"images", images}}}}}},
                                {"category", {{"id", "brushes"}, {"name", "Brushes"}}}}}});
        }
        return json{{"_embedded", {{"assets", assets}}},
                    {"_links", {{"next", {{"href", "/api/v1/market/assets?page=2&size=20"}}}}}}
            .dump();
    }();
    return text;
}

void BM_PageToRecords(benchmark::State& state)
{
    for (auto _ : state) {
        auto parsed = ns::JSONSerialization::JSONObjectWithData(page());
        // A failed parse is passed on as a null dictionary, and the check below then reports the
        // result.
        auto assets = VoruzaMarketAsset::assetsFromReply(parsed ? parsed->dictionary() : nullptr, nullptr);
        benchmark::DoNotOptimize(assets);
        // The size is tested first, so back() is never called on an empty vector. Only the last
        // asset is examined for a date and a creator, which keeps the check cheap inside the timed
        // loop.
        if (assets.size() != 20 || !assets.back()->dateCreated() || !assets.back()->creator())
            state.SkipWithError("the page did not give 20 full assets");
    }
}
BENCHMARK(BM_PageToRecords);

// Subtract this from BM_PageToRecords to estimate the cost of the records: 300 against 120
// microseconds would leave 180. Freeing the parsed tree at the end of each round is part of both
// times.
void BM_JSONAlone(benchmark::State& state)
{
    for (auto _ : state) {
        auto parsed = ns::JSONSerialization::JSONObjectWithData(page());
        benchmark::DoNotOptimize(parsed);
    }
}
BENCHMARK(BM_JSONAlone);

// The same keys read with nlohmann-json alone, into plain values.
struct PlainAsset {
    // The strings are copies that do not depend on the parsed tree. The date stays as text here,
    // so no calendar work enters this side.
    std::string id, title, label, type, href, thumb, preview, custom, creator, avatar, category, created;
    std::vector<std::string> tags, types;
    std::int64_t size = 0;
    double width = 0, height = 0;
};

// A missing key and a value that is not a string both give an empty string and no exception;
// asking for "size", a number, returns empty.
std::string textAt(const json& object, const char* key)
{
    auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

void BM_NlohmannReadsTheSameKeys(benchmark::State& state)
{
    for (auto _ : state) {
        const json parsed = json::parse(page(), nullptr, false);
        std::vector<PlainAsset> assets;
        // The tree is const, so operator[] cannot add a missing key and requires it to exist.
        // page() writes each key indexed this way; a key removed there must be removed here too.
        for (const json& entry : parsed["_embedded"]["assets"]) {
            PlainAsset asset;
            asset.id = textAt(entry, "id");
            asset.title = textAt(entry, "title");
            asset.label = textAt(entry, "label");
            asset.type = textAt(entry, "type");
            asset.created = textAt(entry, "created");
            // The default also sets the type of the result: 640 is stored as an integer but comes
            // back as 640.0 for the width. It is used only when the key is absent.
            asset.size = entry.value("size", std::int64_t(0));
            asset.width = entry.value("width", 0.0);
            asset.height = entry.value("height", 0.0);
            for (const json& tag : entry["tags"])
                asset.tags.push_back(tag.get<std::string>());
            const json& links = entry["_links"];
            asset.href = textAt(links["self"], "href");
            for (const json& type : links["download"]["types"])
                asset.types.push_back(type.get<std::string>());
            for (const json& rendition : links["renditions"]) {
                // The conditional picks the field to assign. Names other than "thumb" and
                // "preview" all go to custom, so "custom", "large" and "square" are each copied
                // there in turn and the link of "square" remains.
                const std::string name = textAt(rendition, "name");
                (name == "thumb"     ? asset.thumb
                 : name == "preview" ? asset.preview
                                     : asset.custom) = textAt(rendition, "href");
            }
            const json& creator = entry["_embedded"]["creators"][0];
            asset.creator = textAt(creator, "display_name");
            // Of the widths 50, 115 and 138 only the first matches. An image without a width
            // counts as 0 and is passed over.
            for (const json& image : creator["_links"]["images"])
                if (image.value("width", 0) == 50)
                    asset.avatar = textAt(image, "href");
            asset.category = textAt(entry["_embedded"]["category"], "id");
            assets.push_back(std::move(asset));
        }
        benchmark::DoNotOptimize(assets);
        if (assets.size() != 20)
            state.SkipWithError("the page did not give 20 assets");
    }
}
BENCHMARK(BM_NlohmannReadsTheSameKeys);

} // namespace
