#include "publish/base/testing/PortfolioNotifications.h"

#include "publish/base/testing/PortfolioInbox.h"
#include "publish/base/testing/PortfolioServer.h"

namespace publish_testing {

namespace {

constexpr long kNotifications = 40;

// Every action key in turn, then one the network may add later and one left out.
const char* const kActionKeys[] = {"projectpublish",
                                   "wippublish",
                                   "followuser",
                                   "appreciate",
                                   "projectcomment",
                                   "wipcomment",
                                   "projectaddedtocollection",
                                   "inboxthreadmessage",
                                   "jobshared",
                                   "jobapplicationcreated",
                                   "addtodiscovered",
                                   "notecreated",
                                   "addtoshortlist",
                                   "jobrecommendationsreceived",
                                   "somethingnew",
                                   nullptr};
constexpr long kKinds = long(std::size(kActionKeys));

std::string cover(const std::string& base, long id, int width)
{
    return "\"" + base + "/covers/" + std::to_string(id) + "_" + std::to_string(width) + ".png\"";
}

// A person as the actor of a notification: the user record with a place of its own.
std::string actor(long person, const std::string& base)
{
    std::string record = PortfolioServer::userRecord(person, base);
    record.pop_back();
    return record + R"(,"location":"San Jos\u00e9, California"})";
}

std::string commentText(long id)
{
    switch (id % 3) {
    case 0:
        return "A long look at the layers: " + std::string(600, 'w');
    case 1:
        return "\u7dda\u304c\u304d\u308c\u3044\u3067\u3059\u306d";
    default:
        return "\u0631\u0627\u0626\u0639 \u062c\u062f\u0627\u064b \\\"quoted\\\"";
    }
}

} // namespace

std::string notificationRecord(long id, const std::string& base)
{
    if (id < 1 || id > kNotifications)
        return {};
    const long kind = (id - 1) % kKinds;
    const std::string n = std::to_string(id);
    const long person = (id - 1) % 6 + 1;
    std::string data = R"("actor":)" + actor(person, base);
    const auto add = [&data](const std::string& key, const std::string& value) { data += ",\"" + key + "\":" + value; };
    switch (kind) {
    case 0:
    case 3:
    case 4:
    case 6:
        // Every other project has only its middle cover.
        add("project", R"({"id":)" + n + R"(,"name":"Project )" + n + R"(","covers":{)" +
                           (id % 2 ? R"("115":)" + cover(base, id, 115) + R"(,"202":)" + cover(base, id, 202) +
                                         R"(,"404":)" + cover(base, id, 404)
                                   : R"("202":)" + cover(base, id, 202)) +
                           "}}");
        break;
    case 1:
    case 5:
        add("wip", R"({"id":)" + n + R"(,"title":"Work )" + n + R"(","revisions":{")" + std::to_string(id * 10) +
                       R"(":{"id":)" + std::to_string(id * 10) + R"(,"images":{"thumbnail":{"url":)" +
                       cover(base, id, 115) + R"(,"width":115,"height":86.5}}}}})");
        break;
    default:
        break;
    }
    if (kind == 5 && id % 2) {
        add("revision", R"({"id":)" + std::to_string(id * 10 + 1) + R"(,"number":2,"images":{"thumbnail":{"url":)" +
                            cover(base, id, 202) + R"(,"width":202,"height":151.5}}})");
    }
    if (kind == 4 || kind == 5)
        add("comment", R"({"id":)" + std::to_string(500 + id) + R"(,"comment":")" + commentText(id) + "\"}");
    if (kind == 6)
        add("collection", PortfolioServer::collectionRecord(id, base));
    if (kind == 7) {
        add("thread", R"({"id":"t)" + n + R"(","type":1,"unread_count":1,"created_on":1700000000,"creator":)" +
                          actor(person, base) + "}");
        add("message", R"({"message_id":"m)" + n + R"(","thread_id":"t)" + n +
                           R"(","message":"Could we talk about the \u8868\u7d19 cover?","created_on":1700000100,)" +
                           R"("sender":)" + actor(person, base) + "}");
    }
    if (kind >= 8 && kind <= 13)
        add("job", jobRecord(id % 12 + 1, base));
    // Candidates whose projects the cover step asks for.
    if (kind == 9 || kind == 10 || kind == 12)
        add("user", PortfolioServer::userRecord(10 + id, base));
    if (kind == 11)
        add("note", R"({"id":)" + std::to_string(900 + id) + R"(,"note_text":"Strong portfolio \u2014 \u5f37\u3044"})");
    if (kind == 13)
        add("recommendations",
            "[" + PortfolioServer::userRecord(20, base) + "," + PortfolioServer::userRecord(21, base) + "]");
    std::string record = R"({"id":)" + n;
    if (kActionKeys[kind])
        record += R"(,"action_key":")" + std::string(kActionKeys[kind]) + "\"";
    record += R"(,"created_on":)" + std::to_string(1700000000 - id * 60);
    if (id % 2 == 0)
        record += R"(,"read_on":)" + std::to_string(1700000000 - id * 30);
    return record + R"(,"data":{)" + data + "}}";
}

std::string notificationList(const std::string& base)
{
    std::string list;
    for (long id = 1; id <= kNotifications; ++id)
        list += (id > 1 ? "," : "") + notificationRecord(id, base);
    return R"({"notifications":[)" + list + "]}";
}

std::string pushSettings()
{
    return R"({"settings":{"project_publish":1,"wip_publish":"0","following":"True","project_comment":true,)"
           R"("wip_comment":"no"}})";
}

std::string browsingSettings(bool safe)
{
    return std::string(R"({"settings":{"safe":)") + (safe ? "1" : "0") + "}}";
}

} // namespace publish_testing
