// A listing answer of 500 photos behind the service's guard, from its bytes into photo records, beside
// nlohmann-json parsing the same bytes and reading the same keys into plain structs, in one run. Compare the
// medians (--benchmark_repetitions=9 --benchmark_report_aggregates_only=true): the ratio is the records' cost.
#include "model/assets/photo/VoruzaPhotoAsset.h"
#include "model/assets/photo/VoruzaPhotoCatalog.h"
#include "model/assets/photo/VoruzaPhotoSession.h"
#include "model/assets/testing/PhotoServiceServer.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace {

// Parses one generated listing in two ways: through the photo session into photo records, and
// through nlohmann-json into plain structs. Both benchmarks start from the same static text, guard
// included, and check that the full count came out. The helpers textAt and hrefAt turn absent or
// mistyped fields into empty strings, so the plain side needs no error path for them.
constexpr int kPhotos = 500;
const std::string kCatalog = "0123456789abcdef0123456789abcdef";

// The text is made at the first call and shared by reference afterwards. Both benchmarks call this
// before their loops, so building it is not timed.
const std::string& answer()
{
    static const std::string text = [] {
        std::string body = std::string(voruza::testing::PhotoServiceServer::kGuard) + "{\"assets\":[";
        for (int i = 0; i < kPhotos; ++i) {
            // A comma before every record but the first keeps the array valid JSON.
            if (i)
                body += ",";
            body += voruza::testing::PhotoServiceServer::photoObjectJSON(kCatalog, "p" + std::to_string(i),
                                                                         "photo " + std::to_string(i) + ".jpg");
        }
        // The next link is part of the test: BM_ListingToPhotoRecords fails unless a next page
        // comes back. Its colons are percent-escaped because they sit in a URL query. The closing
        // braces end next, links and the root, in that order.
        body += "],\"links\":{\"next\":{\"href\":\"/v1.0/catalogs/" + kCatalog +
                "/albums/a1/assets?limit=500&captured_before=2015-03-02T10%3A11%3A12.000Z\"}}}";
        return body;
    }();
    return text;
}

void BM_ListingToPhotoRecords(benchmark::State& state)
{
    // Made once outside the loop, so turning the string into Data is not charged to the parser.
    const ns::Data data = ns::Data::fromString(answer());
    auto catalog = VoruzaPhotoCatalog::initWithName(std::string("lumaro"), kCatalog, nullptr);
    const std::optional<std::string> base = std::string("https://photos.invalid/");
    for (auto _ : state) {
        // Fresh in each iteration, so a page left by an earlier call cannot satisfy the check on
        // next.
        VoruzaPhotoPage::Ptr previous, next;
        ns::ErrorPtr error;
        auto photos = VoruzaPhotoSession::photosFromListing(data, catalog, nullptr, base, &previous, &next, &error);
        benchmark::DoNotOptimize(photos);
        // A listing that lost photos or its next link would be quicker to read, so it is reported
        // as an error instead of a time.
        if (photos.size() != std::size_t(kPhotos) || !next)
            state.SkipWithError("the listing did not give 500 photos and a next page");
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(answer().size()));
}
BENCHMARK(BM_ListingToPhotoRecords)->Unit(benchmark::kMillisecond);

// The same keys, read by hand from nlohmann's tree.
struct PlainRendition {
    std::string name, href;
};
// Every text is an owned string, not a view, because the JSON tree it is read from is destroyed at
// the end of each iteration.
struct PlainPhoto {
    std::string id, guid, subtype, created, updated, fileName, contentType, self, latestRevision, master, proxy,
        childRevision;
    std::int64_t size = 0;
    std::vector<PlainRendition> renditions;
};

// Gives an empty string when the key is absent or its value is not a string. find() also returns
// end() when the value searched is not an object, so that case needs no separate test.
std::string textAt(const nlohmann::json& object, const char* key)
{
    auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Links are nested objects: for {"self":{"href":"/a"}} the relation "self" gives "/a". An absent
// relation, or one that is not an object, gives an empty string.
std::string hrefAt(const nlohmann::json& links, const char* relation)
{
    auto it = links.find(relation);
    return it != links.end() && it->is_object() ? textAt(*it, "href") : std::string();
}

void BM_NlohmannSameKeys(benchmark::State& state)
{
    static const char* const relations[] = {"144h", "thumbnail2x", "2048", "1024", "fullsize", "favorite", "preview"};
    const std::string& text = answer();
    for (auto _ : state) {
        // Drops the guard, which is not JSON, through a view and without copying. This literal has
        // to match the guard that answer() puts in front: if anything but whitespace were left
        // before the brace, parse() would throw.
        const std::string_view body = std::string_view(text).substr(std::string_view("while (1) {}").size());
        // Parsed anew in each iteration, because the comparison runs from bytes to finished
        // records on both sides.
        const nlohmann::json root = nlohmann::json::parse(body);
        std::vector<PlainPhoto> photos;
        for (const nlohmann::json& entry : root.at("assets")) {
            PlainPhoto photo;
            photo.id = textAt(entry, "id");
            photo.guid = textAt(entry, "_id");
            photo.subtype = textAt(entry, "subtype");
            photo.created = textAt(entry, "created");
            photo.updated = textAt(entry, "updated");
            // at() throws if a level is missing, unlike the helpers. The generated records must
            // therefore carry payload, importSource, links and link_templates.
            const nlohmann::json& source = entry.at("payload").at("importSource");
            photo.fileName = textAt(source, "fileName");
            photo.contentType = textAt(source, "contentType");
            // The default covers an absent key only; a fileSize that is not a number makes value()
            // throw.
            photo.size = source.value("fileSize", std::int64_t(0));
            const nlohmann::json& links = entry.at("links");
            photo.self = hrefAt(links, "self");
            photo.latestRevision = hrefAt(links, "/rels/latest_revision");
            photo.master = hrefAt(links, "/rels/master");
            photo.proxy = hrefAt(links, "/rels/proxy_type/2560");
            // Each photo gets one entry per relation in the table, even when its link is absent;
            // the href is then empty. The joined key is a temporary that lives until the push_back
            // statement ends, long enough for the c_str() passed on.
            for (const char* relation : relations)
                photo.renditions.push_back(
                    {relation, hrefAt(links, (std::string("/rels/rendition_type/") + relation).c_str())});
            photo.childRevision = hrefAt(entry.at("link_templates"), "/rels/child_revision");
            // Moved because a photo holds a dozen strings and a vector, and copying them would add
            // cost that has nothing to do with parsing.
            photos.push_back(std::move(photo));
        }
        benchmark::DoNotOptimize(photos);
        if (photos.size() != std::size_t(kPhotos))
            state.SkipWithError("nlohmann did not read 500 photos");
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(text.size()));
}
BENCHMARK(BM_NlohmannSameKeys)->Unit(benchmark::kMillisecond);

} // namespace
