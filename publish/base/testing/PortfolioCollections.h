#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace httplib {
class Server;
struct Request;
struct Response;
} // namespace httplib

// The loopback network's own collections of the signed-in person, which a project goes into and out of
// (PortfolioServer answers their routes with these).
namespace publish_testing {

// The collections "c1" to "c60", newest first, long, Japanese and Arabic titles among them; "c1", "c2" and "c3"
// hold project 42. A collection made here comes first, "c61" onwards. Any person has all of them, but for two
// accounts: one without any and one with exactly the first 12.
class PortfolioCollections {
public:
    static constexpr long kCollections = 60;
    static constexpr long kHeldProject = 42;
    static constexpr const char* kNoCollectionsAccount = "nocollections@VoruzaID";
    static constexpr const char* kTwelveCollectionsAccount = "twelvecollections@VoruzaID";

    PortfolioCollections();
    // The n-th fixture title (from 1).
    static std::string title(long n);
    // The ids of the collections that hold the project now, newest first.
    [[nodiscard]] std::vector<std::string> holding(long project) const;
    // The first three fixture collections hold this project too.
    void alsoHold(long project);

    // GET "/v2/users/<id>/collections" by "page" and "per_page" (12 unless given); GET "/v2/projects/<id>/collections";
    // POST "/v2/collections" with a "title" (none or empty: 422 with a message); POST "/v2/collections/<id>/projects"
    // with "projects" and DELETE "/v2/collections/<id>/projects/<project>" ({"valid":1}, 404 for a collection it does
    // not hold); each answering its script first (`scripted` true), so each can fail, hold or drop.
    void addRoutes(httplib::Server& server, std::function<bool(const httplib::Request&, httplib::Response&)> scripted,
                   std::function<std::string()> imageBase);

private:
    struct Entry {
        std::string id;
        std::string title;
        std::set<long> projects;
    };
    std::string record(const Entry& entry, const std::string& imageBase) const;

    // Guards everything below; handlers run on the server's threads.
    mutable std::mutex mutex_;
    std::vector<Entry> entries_;
    long next_ = kCollections + 1;
};

} // namespace publish_testing
