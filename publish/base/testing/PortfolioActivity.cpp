/*
 * Serves made-up activity, invitations and beacons over HTTP for tests. The activity feed is
 * computed from an item's index, so the same request gives the same page and nothing about it is
 * stored. Invitations and beacons can be changed by requests, so addActivityRoutes keeps them in
 * one shared Held under a mutex, starting from fixed rows. The handlers first offer the request to
 * scripted and answer themselves only if that declines. Many values vary on purpose between text,
 * number, null and odd types, so that a reader of the replies is tried on all of them.
 */
#include "publish/base/testing/PortfolioActivity.h"

#include "publish/base/testing/PortfolioServer.h"

#include <httplib.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>

namespace publish_testing {

namespace {

// Fifteen blocks of ten items. The slot within a block decides the kind of item, and even and odd
// blocks differ in detail.
constexpr long kFeedItems = 150;
constexpr long kBlock = 10;
// Time of item 0. The half second is exact in binary and in one printed decimal, so a time that is
// sent out and comes back as offset_ts compares equal.
constexpr double kNewest = 1400100000.5;
// The fixture's signed-in person, as in the inbox's.
constexpr long kSignedIn = 1234;

// Items are a minute apart and grow older with k: item 3 is at 1400099820.5. activityPage relies
// on this falling order.
double itemTime(long k)
{
    return kNewest - 60.0 * double(k);
}

// Numbers are written and read with a point whatever the process locale, as the network does.
std::string number(double value, int decimals = 1)
{
    // std::to_chars writes no terminating zero, so the string is cut by the end pointer. With four
    // decimals 13.405 becomes "13.4050".
    char text[64];
    const auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals).ptr;
    return std::string(text, end);
}

std::string n(long value)
{
    return std::to_string(value);
}

// Writes the JSON of feed items. It holds a reference to the image base, so that string must
// outlive it; activityPage keeps it as a local for one page.
struct Feed {
    const std::string& base;

    std::string person(long id) const { return PortfolioServer::userRecord(id, base); }
    // The people of block b, slot j: fixture people 1 to 130 in turn.
    long personOf(long b, long j) const { return (b * 7 + j) % 130 + 1; }
    std::string project(long id) const { return PortfolioServer::projectRecord(id, base); }

    // extra is raw JSON placed after the user, so it has to bring its own leading comma, as do the
    // pieces made by collection, site and item.
    std::string action(const std::string& type, long b, long j, const std::string& extra = "") const
    {
        return R"({"type":")" + type + R"(","user":)" + person(personOf(b, j)) + extra + "}";
    }
    // The team counterpart of action: team 3 stands where the person would be, and there is no
    // "user".
    std::string byTeam(const std::string& type, const std::string& extra = "") const
    {
        return R"({"type":")" + type + R"(","team":)" + PortfolioServer::teamRecord(3, base) + extra + "}";
    }
    // Block 2 gives collection 102, "Picks 2", with projects 7 and 8. The list of latest projects
    // also holds the text "x" and the number 7, which are no project records and which a reader
    // has to cope with.
    std::string collection(long b, bool idAsText = false) const
    {
        const std::string id = idAsText ? "\"" + n(100 + b) + "\"" : n(100 + b);
        return R"(,"collection":{"id":)" + id + R"(,"title":"Picks )" + n(b) +
               R"(","url":"https://net.example/collection/)" + n(100 + b) + R"(","latest_projects":[)" +
               project(3 * b + 1) + R"(,"x",)" + project(3 * b + 2) + ",7]}";
    }
    // Only even blocks ask for a site, so blocks 0, 4, 8 and 12 get the followed gallery and
    // blocks 2, 6, 10 and 14 the network that is not followed.
    std::string site(long b) const
    {
        if (b % 4 == 0)
            return R"(,"site":{"id":8,"name":"Illustration","key":"illustration","type":"Curator",)"
                   R"("url":"https://net.example/galleries/illustration","icon":")" +
                   PortfolioServer::avatarURL(base, 8, 50) + R"(","is_following":1})";
        return R"(,"site":{"id":4,"network_id":7,"name":"Πανεπιστήμιο Network","key":"uni","type":"Network",)"
               R"("url":"https://net.example/networks/uni","icon":")" +
               PortfolioServer::avatarURL(base, 4, 50) + R"(","is_following":0})";
    }

    // Feed item k, with its time in its actions.
    std::string item(long k) const
    {
        // Item 23 is block 2, slot 3.
        const long b = k / kBlock, j = k % kBlock;
        const bool even = b % 2 == 0;
        const std::string at = R"(,"created_on":)" + number(itemTime(k));
        const std::string atText = R"(,"created_on":")" + number(itemTime(k)) + "\"";
        // A block has three projects of its own: block 2 uses 7, 8 and 9. Several slots point at
        // the same one, so a project turns up in separate items with different IDs and actions.
        const long a = 3 * b + 1, bb = 3 * b + 2, c = 3 * b + 3;
        // Wraps the actions in an item about a project, with "a" and the index as its ID, such as
        // "a23".
        const auto on = [&](long projectId, const std::string& actions) {
            return R"({"id":"a)" + n(k) + R"(","project":)" + project(projectId) + R"(,"actions":[)" + actions + "]}";
        };
        const std::string comment = R"(,"comment":{"id":)" + n(5000 + k) +
                                    R"(,"comment":"Lovely line work — 線がきれい","created_on":)" +
                                    number(itemTime(k)) + "}";
        switch (j) {
        case 0:
        case 1:
            return on(a, action("project_appreciation", b, j, at));
        case 2:
            return on(bb,
                      even ? action("project_comment", b, j, at + comment) : action("project_appreciation", b, j, at));
        // The mirror of slot 2: comment and appreciation change places between even and odd
        // blocks, and the time is written as text.
        case 3:
            return on(bb, even ? action("project_appreciation", b, j, atText)
                               : action("project_comment", b, j, atText + comment));
        case 4:
            // Two actions in one item at the same time: a publish, by a person or by the team,
            // then an edit by a person.
            return on(c, (even ? action("project_publish", b, j, at) : byTeam("project_publish", at)) + "," +
                             action("project_edit", b, j, at));
        case 5:
            return on(c,
                      even ? R"({"type":"project_feature")" + at + site(b) + "}" : byTeam("project_team_update", at));
        case 6:
            if (even)
                return on(c, byTeam("project_team_update", at));
            // In odd blocks slot 6 carries both a project with a name but no ID and a work in
            // progress. inFeed still counts it as a project item, since it goes by the slot alone.
            return R"({"id":"a)" + n(k) + R"(","project":{"name":"Untitled"},"wip":)" +
                   PortfolioServer::wipRecord(b + 1, "Draft " + n(b), base) + R"(,"actions":[)" +
                   action("project_appreciation", b, j, at) + "]}";
        case 7:
            return on(a, action("project_collection_update", b, j, at + collection(b)));
        case 8:
            // The time is null here, and in odd blocks the collection's ID is text, so block 3
            // sends "103" in quotes.
            return on(bb, action("project_collection_update", b, j, R"(,"created_on":null)" + collection(b, !even)));
        // Slot 9 is the work item, without a "project". Item 19 is block 1, so it has work 2,
        // revision "20" as text and the bare number 19 as its ID; item 29 has revision 30 as a
        // number and the ID "a29". Its three actions give the time as text, as a number and as an
        // array.
        default: {
            const long wip = b + 1;
            const std::string revision = even ? n(wip * 10) : "\"" + n(wip * 10) + "\"";
            return R"({"id":)" + (even ? "\"a" + n(k) + "\"" : n(k)) + R"(,"wip":)" +
                   PortfolioServer::wipRecord(wip, "Work " + n(wip), base) + R"(,"wip_revision":{"id":)" + revision +
                   R"(},"actions":[)" + action("wip_revision_publish", b, j, atText) + "," +
                   action("wip_revision_comment", b, j, at + comment) + "," +
                   action("project_repost", b, j, R"(,"created_on":[1])") + "]}";
        }
        }
    }
};

bool inFeed(ActivityFeed feed, long k)
{
    // Slot 9 decides it: 15 of the 150 items belong to the works feed, the other 135 to the
    // projects feed, and All takes both.
    const bool wip = k % kBlock == 9;
    return feed == ActivityFeed::All || (feed == ActivityFeed::WIPs) == wip;
}

} // namespace

std::string activityPage(ActivityFeed feed, double before, const std::string& imageBase)
{
    const Feed items{imageBase};
    // Finds the first item strictly older than before; zero or less means starting from the
    // newest. As an item exactly at before is skipped, passing a page's earliest_ts back gives the
    // next page without repeating its last item.
    long first = 0;
    while (first < kFeedItems && before > 0 && itemTime(first) >= before)
        ++first;
    // The page number by the items of this feed before it: its header's values are text on every other page.
    long earlier = 0;
    for (long k = 0; k < first; ++k)
        earlier += inFeed(feed, k) ? 1 : 0;
    // The first page has its header values as text, the second as numbers, and so on by turns.
    // Counting only items of this feed keeps the turns right for the narrower feeds too.
    const bool asText = (earlier / kActivityPageItems) % 2 == 0;
    std::string data;
    int count = 0;
    long k = first;
    double earliest = 0;
    for (; k < kFeedItems && count < kActivityPageItems; ++k) {
        if (!inFeed(feed, k))
            continue;
        // The count is raised in the same expression that decides on the comma, so the first item
        // gets none.
        data += (count++ ? "," : "") + items.item(k);
        // Ends up as the time of the last item written. A page without items leaves it at 0, sent
        // as 0.0.
        earliest = itemTime(k);
    }
    // Looks on for another item of this feed instead of comparing k with the total. When a
    // projects page ends on item 148, item 149 is left, but it is a work, so has_more is 0.
    bool more = false;
    for (; k < kFeedItems && !more; ++k)
        more = inFeed(feed, k);
    const std::string hasMore = more ? "1" : "0";
    return R"({"activity":{"has_more":)" + (asText ? "\"" + hasMore + "\"" : hasMore) + R"(,"earliest_ts":)" +
           (asText ? "\"" + number(earliest) + "\"" : number(earliest)) + R"(,"data":[)" + data + "]}}";
}

// Writes the invitations not yet answered. The caller supplies the test, so the list itself knows
// nothing of locks or stored state.
std::string invitationsList(const std::function<bool(long)>& answered, const std::string& imageBase)
{
    const std::string project = R"("project":{"id":5,"name":"Πορτρέτο της Ελένης"})";
    const std::string collection = R"("collection":{"id":6,"title":"コレクション"})";
    const std::string team = R"("team":{"id":3,"display_name":"فريق التصميم"})";
    // A row's position gives its ID, from 1 to 7, and the answer handler has that range written
    // out, so adding a row means changing it there too. The last two rows have an unfamiliar type
    // and a type that is a number.
    const std::string rows[] = {
        R"("type":"project_owner",)" + project,
        R"("type":"collection_owner",)" + collection,
        R"("type":"member_to_team",)" + team,
        R"("type":"team_to_member","team":{"id":4,"display_name":"צוות אדום"})",
        R"("type":"project_to_team","project":{"id":7,"name":"山水画"},)" + team,
        R"("type":"unknown",)" + project,
        R"("type":3,)" + team,
    };
    std::string list;
    long id = 0;
    for (const auto& row : rows) {
        // Counted before the skip, so answering invitation 2 leaves the third one with ID 3.
        ++id;
        if (answered(id))
            continue;
        // The time is an hour later per ID: invitation 1 is at 1400003600. The %@ in the message
        // is sent as it stands.
        list += std::string(list.empty() ? "" : ",") + R"({"id":)" + n(id) + R"(,"subject":"Subject )" + n(id) +
                R"(","message":"Message %@ )" + n(id) + R"(","created_on":)" + n(1400000000 + id * 3600) +
                R"(,"other_user_id":)" + n(id) + R"(,"other_user":)" + PortfolioServer::userRecord(id, imageBase) +
                "," + row + "}";
    }
    return R"({"invitations":[)" + list + "]}";
}

namespace {

// A beacon as held by the server. An unset field is left out of its record, and the owner is not
// written at all; it only serves the list of the signed-in person's beacons.
struct Beacon {
    std::optional<std::string> uuid;
    std::optional<long> major, minor, projectId;
    std::optional<double> latitude, longitude;
    long owner = kSignedIn;
};

const char kEstimote[] = "B9407F30-F5F8-466E-AFF9-25556B57FE6D";
const char kOther[] = "E2C56DB5-DFFB-48D2-B060-D0F5A71096E0";

// Values follow the order of the fields in Beacon. The rows overlap so that filters can be told
// apart: 1 and 2 share UUID and major, 3 and 5 share UUID and major but not owner, and 6 has no
// position.
std::map<long, Beacon> fixtureBeacons()
{
    return {
        {1, {kEstimote, 1, 1, 1, 52.5200, 13.4050, kSignedIn}}, {2, {kEstimote, 1, 2, 2, 52.5163, 13.3777, kSignedIn}},
        {3, {kOther, 7, 9, 3, 52.5075, 13.3903, 77}},           {4, {kEstimote, 2, 7, 4, 48.8566, 2.3522, 77}},
        {5, {kOther, 7, 7, 5, 35.6762, 139.6503, kSignedIn}},   {6, {kOther, 8, 1, 6, std::nullopt, std::nullopt, 77}},
    };
}

std::string record(long id, const Beacon& beacon)
{
    // The empty first entry lets a project's ID index the table directly. Other IDs, as a posted
    // beacon may have, get a name built from the number, such as "Project 12".
    static const char* const kNames[] = {"", "Mural am Kanal", "Tor", "Fenster", "Pont", "桜", "Nowhere"};
    std::string out = R"({"id":)" + n(id);
    if (beacon.uuid)
        out += R"(,"uuid":")" + *beacon.uuid + "\"";
    if (beacon.major)
        out += R"(,"major":)" + n(*beacon.major);
    if (beacon.minor)
        out += R"(,"minor":)" + n(*beacon.minor);
    if (beacon.projectId) {
        const long p = *beacon.projectId;
        out += R"(,"project_id":)" + n(p) + R"(,"project":{"id":)" + n(p) + R"(,"name":")" +
               (p >= 1 && p <= 6 ? std::string(kNames[p]) : "Project " + n(p)) + "\"}";
    }
    if (beacon.latitude)
        out += R"(,"latitude":)" + number(*beacon.latitude, 4);
    if (beacon.longitude)
        out += R"(,"longitude":)" + number(*beacon.longitude, 4);
    return out + R"(,"created_on":1400000000,"modified_on":)" + n(1400000000 + id) + "}";
}

// Great-circle distance in kilometres.
double kilometres(double lat1, double lon1, double lat2, double lon2)
{
    constexpr double kRadian = 3.14159265358979323846 / 180.0, kEarth = 6371.0;
    const double dLat = (lat2 - lat1) * kRadian, dLon = (lon2 - lon1) * kRadian;
    // The haversine form, which stays accurate over short distances. Rounding could lift h
    // slightly above 1, where std::asin gives no number, hence the cap below.
    const double h = std::sin(dLat / 2) * std::sin(dLat / 2) +
                     std::cos(lat1 * kRadian) * std::cos(lat2 * kRadian) * std::sin(dLon / 2) * std::sin(dLon / 2);
    return 2 * kEarth * std::asin(std::sqrt(std::min(1.0, h)));
}

// Keeps an absent parameter apart from an empty one. Absent means no filter or no change, while an
// empty one goes on to be read as 0 where a number is wanted.
std::optional<std::string> param(const httplib::Request& req, const char* name)
{
    return req.has_param(name) ? std::optional<std::string>(req.get_param_value(name)) : std::nullopt;
}

std::optional<long> integer(const std::optional<std::string>& text)
{
    return text ? std::optional<long>(std::atol(text->c_str())) : std::nullopt;
}

std::optional<double> real(const std::optional<std::string>& text)
{
    if (!text)
        return std::nullopt;
    // std::from_chars leaves the value alone when it fails, so this start value is the answer for
    // text that is no number. Reading stops at the first character that does not fit: "12.5km"
    // gives 12.5.
    double value = 0;
    // Text that is no number reads as 0, as the network takes it.
    (void)std::from_chars(text->data(), text->data() + text->size(), value);
    return value;
}

// What the routes change: invitations answered and the beacons held. The handlers run on the server's threads.
struct Held {
    // Guards both.
    std::mutex mutex;
    std::set<long> answered;
    std::map<long, Beacon> beacons = fixtureBeacons();
    // Well above the fixture's IDs 1 to 6, so a posted beacon cannot replace one of them.
    long nextBeacon = 100;
};

} // namespace

// Gives a beacon as it stands in the fixture, whatever requests have changed on a server since. An
// unknown ID gives an empty string.
std::string beaconRecord(long id)
{
    const auto beacons = fixtureBeacons();
    const auto it = beacons.find(id);
    return it == beacons.end() ? std::string() : record(id, it->second);
}

void addActivityRoutes(httplib::Server& server,
                       std::function<bool(const httplib::Request&, httplib::Response&)> scripted,
                       std::function<std::string()> imageBase)
{
    // Shared by the handlers, which copy the pointer and so keep the state alive after this
    // function returns. A further call makes fresh state, so two servers do not see each other's
    // changes.
    auto held = std::make_shared<Held>();
    const auto json = [](httplib::Response& res, int status, const std::string& body) {
        res.status = status;
        res.set_content(body, "application/json");
    };
    const auto feed = [=](ActivityFeed which) {
        return [=](const httplib::Request& req, httplib::Response& res) {
            // True from scripted means the reply is already written. Without an offset_ts the
            // value is 0, which activityPage takes as the newest page.
            if (!scripted(req, res))
                json(res, 200, activityPage(which, real(param(req, "offset_ts")).value_or(0), imageBase()));
        };
    };
    server.Get("/v2/activity", feed(ActivityFeed::All));
    server.Get("/v2/activity/projects", feed(ActivityFeed::Projects));
    server.Get("/v2/activity/wips", feed(ActivityFeed::WIPs));

    server.Get("/v2/notifications/invitations", [=](const httplib::Request& req, httplib::Response& res) {
        if (scripted(req, res))
            return;
        // Copied under the lock and used after it is released, so the list is built without
        // holding up other handlers.
        std::set<long> answered;
        {
            std::lock_guard lock(held->mutex);
            answered = held->answered;
        }
        json(res, 200, invitationsList([&](long id) { return answered.count(id) != 0; }, imageBase()));
    });
    const auto answer = [=](const httplib::Request& req, httplib::Response& res) {
        if (scripted(req, res))
            return;
        const long id = std::atol(req.matches[1].str().c_str());
        bool pending;
        {
            std::lock_guard lock(held->mutex);
            // insert reports whether the ID was new, so the test and the change are one step under
            // the lock. The first answer to invitation 3 gives 200 and a second gives 404. An ID
            // outside the range is turned away before it can be stored.
            pending = id >= 1 && id <= 7 && held->answered.insert(id).second;
        }
        pending ? json(res, 200, R"({"http_code":200})") : json(res, 404, R"({"http_code":404})");
    };
    // Accepting and declining share one handler and one set, so after either of them the
    // invitation is gone from the list and the other gives 404.
    server.Put(R"(/v2/notifications/invitations/(\d+))", answer);
    server.Delete(R"(/v2/notifications/invitations/(\d+))", answer);

    // Writes the beacons that pass keep, in rising order of ID as the map holds them. It takes no
    // lock, so a caller passing the shared map must hold the mutex.
    const auto list = [](const std::map<long, Beacon>& beacons, const std::function<bool(const Beacon&)>& keep) {
        std::string out;
        for (const auto& [id, beacon] : beacons)
            if (keep(beacon))
                out += (out.empty() ? "" : ",") + record(id, beacon);
        return R"({"beacons":[)" + out + "]}";
    };
    server.Get("/v2/project/beacon/user", [=](const httplib::Request& req, httplib::Response& res) {
        if (scripted(req, res))
            return;
        std::lock_guard lock(held->mutex);
        json(res, 200, list(held->beacons, [](const Beacon& beacon) { return beacon.owner == kSignedIn; }));
    });
    // The digits in the pattern keep this route from taking "/user". An unknown ID gives 200 with
    // an empty list, not 404 as changing or deleting it would.
    server.Get(R"(/v2/project/beacon/(\d+))", [=](const httplib::Request& req, httplib::Response& res) {
        if (scripted(req, res))
            return;
        const long id = std::atol(req.matches[1].str().c_str());
        std::lock_guard lock(held->mutex);
        const auto it = held->beacons.find(id);
        json(res, 200,
             it == held->beacons.end() ? R"({"beacons":[]})" : list({*it}, [](const Beacon&) { return true; }));
    });
    server.Get("/v2/project/beacon", [=](const httplib::Request& req, httplib::Response& res) {
        if (scripted(req, res))
            return;
        const auto latitude = real(param(req, "latitude")), longitude = real(param(req, "longitude"));
        const auto distance = real(param(req, "distance"));
        const auto uuid = param(req, "uuid");
        const auto major = integer(param(req, "major")), minor = integer(param(req, "minor"));
        std::lock_guard lock(held->mutex);
        json(res, 200, list(held->beacons, [&](const Beacon& beacon) {
                 // A position shuts out the other filters. From beacon 1's position a distance of
                 // 1.8 keeps beacons 1 and 3, about 1.7 km apart, but not 2, at about 1.9 km. A
                 // coordinate or distance left out counts as 0, and beacons without a full
                 // position are passed over.
                 if (latitude || longitude)
                     return beacon.latitude && beacon.longitude &&
                            kilometres(latitude.value_or(0), longitude.value_or(0), *beacon.latitude,
                                       *beacon.longitude) <= distance.value_or(0);
                 // Filters that are given must all match, and with none given every beacon is
                 // listed. The fixture's first UUID with major 1 gives beacons 1 and 2; adding
                 // minor 2 leaves only 2.
                 return (!uuid || beacon.uuid == uuid) && (!major || beacon.major == major) &&
                        (!minor || beacon.minor == minor);
             }));
    });
    server.Post("/v2/project/beacon", [=](const httplib::Request& req, httplib::Response& res) {
        if (scripted(req, res))
            return;
        // Parameters not sent stay unset and are left out of the record returned. The owner is the
        // signed-in person, so the new beacon appears in their list.
        Beacon beacon{param(req, "uuid"),
                      integer(param(req, "major")),
                      integer(param(req, "minor")),
                      integer(param(req, "project_id")),
                      real(param(req, "latitude")),
                      real(param(req, "longitude")),
                      kSignedIn};
        std::lock_guard lock(held->mutex);
        // Taken and raised under the lock, so two posts at once get different IDs, 100 and then
        // 101. The counter does not go back after a deletion, so an ID is not used twice.
        const long id = held->nextBeacon++;
        held->beacons[id] = beacon;
        json(res, 200, R"({"beacon":)" + record(id, beacon) + "}");
    });
    server.Patch(R"(/v2/project/beacon/(\d+))", [=](const httplib::Request& req, httplib::Response& res) {
        if (scripted(req, res))
            return;
        const long id = std::atol(req.matches[1].str().c_str());
        std::lock_guard lock(held->mutex);
        const auto it = held->beacons.find(id);
        if (it == held->beacons.end())
            return json(res, 404, R"({"http_code":404})");
        // Only the position can be changed, one coordinate at a time if need be; one that is not
        // sent keeps its value. The change is made in the shared map, so later lists and searches
        // see it.
        if (const auto latitude = real(param(req, "latitude")))
            it->second.latitude = latitude;
        if (const auto longitude = real(param(req, "longitude")))
            it->second.longitude = longitude;
        json(res, 200, R"({"beacon":)" + record(id, it->second) + "}");
    });
    server.Delete(R"(/v2/project/beacon/(\d+))", [=](const httplib::Request& req, httplib::Response& res) {
        if (scripted(req, res))
            return;
        std::lock_guard lock(held->mutex);
        // erase returns how many entries it removed, 1 or 0, so deleting the same beacon a second
        // time gives 404.
        held->beacons.erase(std::atol(req.matches[1].str().c_str())) != 0 ? json(res, 200, R"({"http_code":200})")
                                                                          : json(res, 404, R"({"http_code":404})");
    });
}

} // namespace publish_testing
