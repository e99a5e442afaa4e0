// A 100-user followers reply from its bytes into users, beside nlohmann-json parsing the same bytes and reading the
// same keys into plain values; "ratio" is the models' time over the peer's, in paired rounds.
#include "platform/foundation/archives/JSON.h"
#include "publish/base/content/VoruzaPublishAPIClient.h"
#include "publish/base/content/VoruzaPublishUser.h"
#include "publish/base/testing/PortfolioServer.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace {

// The text is built once, on the first call, and later calls return the same string by reference.
// usersPagePair calls this before its timed loop, so building the 100 records is not part of
// either side's time.
const std::string& reply()
{
    static const std::string text = [] {
        std::string body = R"({"followers":[)";
        // Ids run from 1 to 100, and a comma goes before every record but the first, so 100
        // records get 99 commas.
        for (long id = 1; id <= 100; ++id)
            body += (id > 1 ? "," : "") + publish_testing::PortfolioServer::userRecord(id, "https://cdn.example.net");
        return body + "]}";
    }();
    return text;
}

// What the peer reads, as plain values: the keys the user mapping reads.
struct PlainUser {
    // An empty optional means the key was missing or held another type, which keeps it apart from
    // a real 0. Here following is the count from stats.following, while following_ below is the
    // flag from is_following.
    std::optional<long long> id, created, followers, following, appreciations, comments, views, overall, field;
    std::optional<std::string> username, displayName, firstName, lastName, city, state, country, company, occupation,
        avatar, url, twitter, website, fieldTitle;
    bool following_ = false;
    nlohmann::json fields, links, socialLinks, sections, features;
};

// Walks a dotted path one key at a time: "stats.followers" finds "stats", then looks for
// "followers" inside it. The result is null when a key is missing or a step lands on something
// other than an object. Otherwise it points into the given document, so it must not outlive it.
const nlohmann::json* at(const nlohmann::json& object, const char* path)
{
    const nlohmann::json* current = &object;
    std::string rest = path;
    for (;;) {
        if (!current->is_object())
            return nullptr;
        // With no dot left, find gives npos and substr(0, npos) takes the whole rest, so the last
        // key goes through the same lookup as the others.
        const auto dot = rest.find('.');
        auto it = current->find(rest.substr(0, dot));
        if (it == current->end())
            return nullptr;
        current = &*it;
        if (dot == std::string::npos)
            return current;
        rest = rest.substr(dot + 1);
    }
}

// With nonEmpty set, an empty string reads as missing. peerRead asks for that on city, state and
// country only.
std::optional<std::string> text(const nlohmann::json& record, const char* path, bool nonEmpty = false)
{
    const auto* value = at(record, path);
    // The order of the tests matters: get_ref throws on a value of another type, so is_string has
    // to come first. It gives a reference, so testing for emptiness copies nothing.
    if (!value || !value->is_string() || (nonEmpty && value->get_ref<const std::string&>().empty()))
        return std::nullopt;
    return value->get<std::string>();
}

// Only JSON numbers count: the string "12" gives nothing, and a fraction such as 12.7 is cut to
// 12.
std::optional<long long> number(const nlohmann::json& record, const char* path)
{
    const auto* value = at(record, path);
    return value && value->is_number() ? std::optional(value->get<long long>()) : std::nullopt;
}

// Returns a deep copy of the array or object, so the user keeps it after the parsed document is
// gone. A missing value or one of the other kind becomes JSON null.
nlohmann::json container(const nlohmann::json& record, const char* path, bool object)
{
    const auto* value = at(record, path);
    return value && (object ? value->is_object() : value->is_array()) ? *value : nlohmann::json();
}

// Malformed text or a missing "followers" key throws here rather than giving an empty list. The
// parsed root lives only for this call, which is why each field is copied out into the user.
std::vector<PlainUser> peerRead(const std::string& body)
{
    const nlohmann::json root = nlohmann::json::parse(body);
    std::vector<PlainUser> out;
    for (const auto& record : root.at("followers")) {
        PlainUser u;
        u.id = number(record, "id");
        u.username = text(record, "username");
        u.displayName = text(record, "display_name");
        u.firstName = text(record, "first_name");
        u.lastName = text(record, "last_name");
        u.city = text(record, "city", true);
        u.state = text(record, "state", true);
        u.country = text(record, "country", true);
        u.company = text(record, "company");
        u.occupation = text(record, "occupation");
        u.following_ = number(record, "is_following").value_or(0) != 0;
        u.created = number(record, "created_on");
        // Picks the picture with the largest numeric key: keys "50", "230" and "115" give the one
        // under "230". A key that doesn't start with a number reads as 0 and, as best starts at 0
        // and the test is strict, is never chosen.
        if (const auto* images = at(record, "images"); images && images->is_object()) {
            long long best = 0;
            for (auto it = images->begin(); it != images->end(); ++it) {
                const long long size = std::atoll(it.key().c_str());
                if (size > best && it->is_string()) {
                    best = size;
                    u.avatar = it->get<std::string>();
                }
            }
        }
        u.url = text(record, "url");
        u.fields = container(record, "fields", false);
        u.followers = number(record, "stats.followers");
        u.following = number(record, "stats.following");
        u.appreciations = number(record, "stats.appreciations");
        u.comments = number(record, "stats.comments");
        u.views = number(record, "stats.views");
        u.twitter = text(record, "twitter");
        u.links = container(record, "links", false);
        u.socialLinks = container(record, "social_links", false);
        u.sections = container(record, "sections", true);
        u.features = container(record, "features", false);
        u.website = text(record, "website");
        u.overall = number(record, "talent.rank.overall.percentile");
        u.field = number(record, "talent.rank.field.percentile");
        u.fieldTitle = text(record, "talent.rank.field.title");
        out.push_back(std::move(u));
    }
    return out;
}

// A reply that does not parse is replaced by an empty value, so the mapping is still called and
// the caller judges by the result.
VoruzaPublishResult modelsRead(const std::string& body)
{
    const auto json = ns::JSONSerialization::JSONObjectWithData(std::string_view(body));
    return VoruzaPublishAPIClient::arrayOfObjects(VoruzaPublishMappingOf<VoruzaPublishUser>(),
                                                  json.value_or(ns::Value()), std::string("followers"));
}

void usersPagePair(benchmark::State& state)
{
    const std::string& body = reply();
    // Both readers must find 100 users before anything is timed, so the ratio never compares
    // unequal work. This untimed pass also takes any first-call set-up out of the measurement.
    if (modelsRead(body).models()->size() != 100 || peerRead(body).size() != 100) {
        state.SkipWithError("the reply did not read as 100 users");
        return;
    }
    double ours = 0, peer = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        {
            // The inner scope destroys the users before the next clock reading, so each side pays
            // for freeing its own result as well as for building it.
            auto users = modelsRead(body);
            benchmark::DoNotOptimize(users);
        }
        // This one reading ends the models' turn and starts the peer's, so the two turns of a
        // round lie back to back.
        const auto t1 = std::chrono::steady_clock::now();
        {
            auto users = peerRead(body);
            benchmark::DoNotOptimize(users);
        }
        const auto t2 = std::chrono::steady_clock::now();
        ours += std::chrono::duration<double>(t1 - t0).count();
        peer += std::chrono::duration<double>(t2 - t1).count();
    }
    // Both sums cover the same number of rounds, so this equals the ratio of the average times.
    // Below 1 the models are faster.
    state.counters["ratio"] = ours / peer;
    state.counters["models_us"] = 1e6 * ours / double(state.iterations());
    state.counters["peer_us"] = 1e6 * peer / double(state.iterations());
    // The body is counted once per round although both readers go through it, so the reported
    // throughput is that of the pair, not of either side.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * body.size()));
}
BENCHMARK(usersPagePair)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace
