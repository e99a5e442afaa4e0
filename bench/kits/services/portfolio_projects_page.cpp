// A 100-project search reply from its bytes into compact projects, beside nlohmann-json parsing the same bytes and
// reading the same keys into plain values; "ratio" is the models' time over the peer's, in paired rounds.
#include "platform/foundation/archives/JSON.h"
#include "publish/base/content/VoruzaPublishAPIClient.h"
#include "publish/base/content/VoruzaPublishContent.h"
#include "publish/base/testing/PortfolioServer.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace {

// Reads one generated search reply with the project models and with a hand-written nlohmann-json
// reader, and reports how their times compare. Both sides run in every iteration, one straight
// after the other, so drift in machine speed affects them alike. The reply is built once and
// shared, and both readers must find 100 projects in it before any timing starts. Times are summed
// by hand around each side, because the library's own timer covers the pair.
const std::string& reply()
{
    static const std::string text = [] {
        std::string body = R"({"projects":[)";
        for (long id = 1; id <= 100; ++id) {
            std::string record = publish_testing::PortfolioServer::projectRecord(id, "https://cdn.example.net");
            // Removes the record's closing brace so that more fields can follow; the text appended
            // below ends with a new one. This relies on projectRecord() ending in exactly that
            // brace.
            record.pop_back();
            // The fields a search record carries beside the covers and counters.
            record += R"(,"url":"https://net.example/gallery/)" + std::to_string(id) +
                      R"(","published_on":1700000000,"created_on":1690000000,"modified_on":1700000500,)"
                      R"("tags":["ink","sketch"],"mature_content":0,"mature_access":"allowed","privacy":"public",)"
                      R"("in_team":0,"custom_css":""})";
            // Ids start at 1, so the first record is the one without a comma.
            body += (id > 1 ? "," : "") + record;
        }
        return body + "]}";
    }();
    return text;
}

// What the peer reads, as plain values.
struct PlainProject {
    // Optional, so that an absent field stays distinct from a real 0 or an empty string;
    // custom_css, for one, is present and empty in the reply.
    std::optional<long long> id;
    std::optional<std::string> name, url, cover, css, privacy, access;
    std::optional<long long> published, created, modified, appreciations, views, comments;
    std::vector<std::string> owners;
    // Copies of the JSON arrays, so they outlive the parsed tree. They stay null when the reply
    // has no such array.
    nlohmann::json fields, tags;
    bool mature = false, team = false;
};

// Absent or mistyped fields leave their member unset and the project is still added. Only text
// that is not JSON, or a root without "projects", makes it throw.
std::vector<PlainProject> peerRead(const std::string& text)
{
    const nlohmann::json root = nlohmann::json::parse(text);
    std::vector<PlainProject> out;
    for (const auto& record : root.at("projects")) {
        PlainProject p;
        auto str = [&](const char* key) -> std::optional<std::string> {
            auto it = record.find(key);
            return it != record.end() && it->is_string() ? std::optional(it->get<std::string>()) : std::nullopt;
        };
        // Takes the object as an argument, unlike str, because it also reads the counters nested
        // in "stats". A fractional number is accepted and cut to its whole part.
        auto num = [](const nlohmann::json& object, const char* key) -> std::optional<long long> {
            auto it = object.find(key);
            return it != object.end() && it->is_number() ? std::optional(it->get<long long>()) : std::nullopt;
        };
        p.id = num(record, "id");
        p.name = str("name");
        p.url = str("url");
        // Picks the widest cover. Keys are widths written as text, so they are compared as
        // numbers: by text "1200" would sort before "404".
        if (auto covers = record.find("covers"); covers != record.end() && covers->is_object()) {
            long long best = 0;
            for (auto it = covers->begin(); it != covers->end(); ++it) {
                // atoll() gives 0 for a key that is not a number, and 0 never beats the starting
                // best, so such covers are passed over. From keys "115", "404" and "original" the
                // cover under "404" is kept.
                const long long width = std::atoll(it.key().c_str());
                // The type is tested before best is raised, so a wide entry that is not a string
                // cannot hide a narrower usable one.
                if (width > best && it->is_string()) {
                    best = width;
                    p.cover = it->get<std::string>();
                }
            }
        }
        p.published = num(record, "published_on");
        p.created = num(record, "created_on");
        p.modified = num(record, "modified_on");
        // Owners without a username string are skipped, so the list can be shorter than the array
        // in the reply.
        if (auto owners = record.find("owners"); owners != record.end() && owners->is_array())
            for (const auto& owner : *owners)
                if (auto name = owner.find("username"); name != owner.end() && name->is_string())
                    p.owners.push_back(name->get<std::string>());
        if (auto fields = record.find("fields"); fields != record.end() && fields->is_array())
            p.fields = *fields;
        if (auto tags = record.find("tags"); tags != record.end() && tags->is_array())
            p.tags = *tags;
        if (auto stats = record.find("stats"); stats != record.end() && stats->is_object()) {
            p.appreciations = num(*stats, "appreciations");
            p.views = num(*stats, "views");
            p.comments = num(*stats, "comments");
        }
        // The reply writes its flags as numbers: 0 and an absent field both read as false, and any
        // other number as true.
        p.mature = num(record, "mature_content").value_or(0) != 0;
        p.access = str("mature_access");
        p.css = str("custom_css");
        p.privacy = str("privacy");
        p.team = num(record, "in_team").value_or(0) != 0;
        out.push_back(std::move(p));
    }
    return out;
}

VoruzaPublishResult modelsRead(const std::string& text)
{
    // Text that does not parse becomes an empty Value at the call below, so a parse failure is
    // left to arrayOfObjects() and not handled here.
    const auto json = ns::JSONSerialization::JSONObjectWithData(std::string_view(text));
    return VoruzaPublishAPIClient::arrayOfObjects(VoruzaPublishMappingOf<VoruzaPublishProject>(),
                                                  json.value_or(ns::Value()), std::string("projects"));
}

void projectsPagePair(benchmark::State& state)
{
    const std::string& text = reply();
    // Done once and untimed. It catches a reader that drops projects, and it also builds the
    // static reply and warms both code paths before the first measured round.
    if (modelsRead(text).models()->size() != 100 || peerRead(text).size() != 100) {
        state.SkipWithError("the reply did not read as 100 projects");
        return;
    }
    double ours = 0, peer = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        {
            // The inner scope destroys the projects before the next clock reading, so each side
            // pays for freeing what it built. Without the braces that cost would fall outside its
            // own interval.
            auto projects = modelsRead(text);
            benchmark::DoNotOptimize(projects);
        }
        const auto t1 = std::chrono::steady_clock::now();
        {
            auto projects = peerRead(text);
            benchmark::DoNotOptimize(projects);
        }
        const auto t2 = std::chrono::steady_clock::now();
        ours += std::chrono::duration<double>(t1 - t0).count();
        peer += std::chrono::duration<double>(t2 - t1).count();
    }
    // Total over total, so long rounds weigh more than short ones: 600 us of models against 400 us
    // of the peer gives 1.5, and below 1 the models are faster.
    state.counters["ratio"] = ours / peer;
    // The sums are in seconds, so 1e6 turns the mean per iteration into microseconds.
    state.counters["models_us"] = 1e6 * ours / double(state.iterations());
    state.counters["peer_us"] = 1e6 * peer / double(state.iterations());
    // Counts the text once per iteration although both readers go through it, so the byte rate
    // describes a whole pair and not one side.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
// Five repetitions, of which only the aggregates are printed; the custom counters are aggregated
// too, so the ratio appears with its median and spread.
BENCHMARK(projectsPagePair)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace
