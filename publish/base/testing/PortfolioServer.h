#pragma once

#include <map>
#include <optional>
#include <memory>
#include <string>
#include <vector>

namespace publish_testing {

// python3's urllib.parse reading of a query or a form, without the client's key and locale: "k=v" joined by ";".
std::string formByPython(const std::string& text);
// python's email parser on a multipart body (written into `folder`): one line per part, "name|filename|type|sha256
// of the payload" (the text itself for a part without a file name).
std::string partsByPython(const std::string& contentType, const std::string& body, const std::string& folder);

// The portfolio network on the loopback address (platform/net/testing's server) for the client's tests and the
// desktop program: the project search by "vetrin" and "page", the user path, covers and avatars as PNGs, projects and
// works in progress 1 to 60 and their revisions, a project of 50 modules and mature ones (PortfolioProjects.h) with
// the flat pictures of the modules and the appreciation, on their own paths (with their details changes), comment
// pages, collections, fields, tags, the editor's and the uploads' routes (their multipart bodies kept in the log),
// people (users, followers paged 20 at a time over 130, teams), the profile editor (form and multipart kept; the
// posted fields stand in every person's record from then on), the
// location lookups (the ISO countries keyed by code, the US and Canadian states by capitalised name, cities by prefix),
// the inbox and job postings (PortfolioInbox.h), the activity feed, invitations and beacons (PortfolioActivity.h),
// notifications, unread comment counts, a person's projects and the push and browsing settings
// (PortfolioNotifications.h), the partner list and the device launch (PortfolioPartners.h), a person's own collections
// with the projects in them (PortfolioCollections.h), answers scripted per method and path, per-path holds, and a log
// of every request.
class PortfolioServer {
public:
    PortfolioServer();
    ~PortfolioServer();
    PortfolioServer(const PortfolioServer&) = delete;
    PortfolioServer& operator=(const PortfolioServer&) = delete;

    // "http://127.0.0.1:<port>", the gateway address for the settings.
    std::string baseURL() const;
    int port() const;
    // A settings file (the main bundle's, with both gateways pointed here, or the staging one at
    // `stagingURL` when given) in a folder of the server's own, removed with it; its path, empty when it could not
    // be written.
    std::string writeSettings(const std::string& stagingURL = {});

    struct Reply {
        int status = 200;
        std::string body;
    };
    // The standing answer for a page of the search; a page without one answers {"projects":[]}.
    void setProjectsPage(long page, Reply reply);
    // `count` records with ids from `firstId`, each with covers of 202 and 404 pixels served here, likes of
    // 10 x id and one owner "owner<id>".
    void setProjectsPage(long page, long firstId, int count);
    // The next searches answer these, once each, whatever page they ask.
    void failNextSearches(Reply reply, int times = 1);
    // What the user path of `username` answers; an unknown name gets a 404.
    void setUser(const std::string& username, const std::string& displayName);
    // The user path of `identifier` (an account id) answers the fixture person `id` (userRecord).
    void setPerson(const std::string& identifier, long id);
    // What "/v2/wips/<id>" answers: a work in progress of that title whose revisions, newest first, carry those
    // tags; an unknown id gets a 404.
    void setWip(long id, const std::string& title, const std::vector<std::vector<std::string>>& revisionTags);
    // Project `id` answers the many-module project (PortfolioProjects.h), or a mature one of that access (1 to 4).
    void useModulesProject(long id);
    // Project `id` answers with the owners and ribbons of the several-owners fixture `fixture` (80 to 86).
    void useOwnersOf(long id, long fixture);
    void setMatureAccess(long id, long access);
    // Each upload's parts (a new work in progress or a revision, a project's module or its details) are written
    // into the folder as they arrive:
    // "<n>-<part name>" with the part's bytes, n counting uploads from 1, the name's letters, digits and dots only.
    void setUploadFolder(const std::string& folder);
    // The unread comment count of a content ("projects/<id>", "wips/<id>" or "wips/<id>/<revision>") that its
    // count path answers (0 for any other); the content's mark-read DELETE sets it back to 0.
    void setUnreadComments(const std::string& content, long count);
    [[nodiscard]] long unreadComments(const std::string& content) const;
    // A held request waits in the server until released (a slow answer without a clock). The path may end in
    // one query value, "<path>?page=2", to hold only the requests that carry it.
    void holdPath(const std::string& path);
    void releasePath(const std::string& path);
    // Requests of a held path that are waiting now.
    int waitingAt(const std::string& path) const;

    // A scripted answer: its status, body, content type and headers ("Date" among them, when given), or a
    // connection dropped after the headers.
    struct Answer {
        int status = 200;
        std::string body = "{}";
        std::string contentType = "application/json";
        std::map<std::string, std::string> headers = {};
        bool dropConnection = false;
    };
    // Requests whose method ("" for any) and whole path match `pathPattern` (an ECMAScript expression) get
    // `answer`, the `times` next ones only, or every one with times -1; the latest script that matches wins
    // over earlier ones and over the standing routes.
    void script(const std::string& method, const std::string& pathPattern, Answer answer, int times = -1);
    void clearScripts();
    // Answers the test often wants.
    static Answer malformedJSON() { return {200, R"({"valid":true,"user":)", "application/json", {}, false}; }
    static Answer htmlPage() { return {200, "<html><body>Maintenance</body></html>", "text/html", {}, false}; }
    static Answer dropped() { return {200, "", "application/json", {}, true}; }

    struct Request {
        std::string method;
        std::string path;
        // The path as sent, its escapes kept.
        std::string rawPath;
        // The query as sent, undecoded ("" without one).
        std::string rawQuery;
        std::map<std::string, std::string> query;
        std::map<std::string, std::string> headers;
        std::string body;
    };
    std::vector<Request> requests() const;
    std::vector<Request> requestsTo(const std::string& path) const;
    // The last request; none when there was none, so a test asserts it came.
    std::optional<Request> lastRequest() const;
    std::string coverURL(long id, int width) const;
    // A picture of exactly that many pixels (1 to 4096 a side), for loaders that scale.
    std::string pictureURL(int width, int height) const;
    // A person's avatar, painted as the covers are.
    std::string avatarURL(long id, int size) const;
    // Cover and avatar requests answered so far.
    int coversServed() const;

    // One record as the search writes it.
    static std::string projectRecord(long id, const std::string& coverBase);
    // One project in full, as its own path answers it under "project": the compact record's fields, a
    // description, the three module kinds, styles, html and custom CSS, a licence, tools (one with a
    // synonym that has an address) and features.
    static std::string fullProjectRecord(long id, const std::string& coverBase);
    // The signed-in user's works in progress, newest first: "/v2/users/<id>/wips" answers the 50 of them by "page"
    // and "per_page" (12 unless given; "sort" is the order they have), and "/v2/wips/<id>" each one. The n-th
    // (1 to 50) has id 200 + n, a long, a Japanese or an Arabic title among the first three, three revisions with
    // their own tags and thumbnails served here, and the first is marked mature.
    static std::string userWipRecord(long n, const std::string& imageBase);
    static constexpr long kUserWips = 50;
    // A work in progress with three revisions (each with two images and two thumbnails served here), as
    // "/v2/wips/<id>" answers it under "wip" for the ids 1 to 60.
    static std::string wipRecord(long id, const std::string& title, const std::string& imageBase);
    // A work in progress of `count` revisions as "/v2/wips/<id>" answers it under "wip", 20 for kManyRevisionsWip
    // and one for kOneRevisionWip: revision r (0 the oldest) has id id x 100 + r, a flat-colour cover of that id in
    // four renditions, and a description, from the newest back, long, Japanese, Arabic or empty; its owners are
    // people 1 and 2. The many-revision work's newest revision keeps a thread of 60 comments (the texts and authors
    // of the long project thread: owners 1 and 2, the reader and others), the one before it none; they answer
    // newest first, the whole thread unless "per_page" is given; a POST adds the reader's comment, a DELETE
    // removes one and answers {"valid":1} (404 for one it does not hold). Other revisions answer commentPage.
    static std::string manyRevisionsWipRecord(long id, int count, const std::string& imageBase);
    static constexpr long kManyRevisionsWip = 90;
    static constexpr int kManyRevisions = 20;
    static constexpr long kOneRevisionWip = 91;
    // Revision `revision` of any work keeps a thread of `count` comments as the many-revision work's newest does.
    void setRevisionThread(long revision, long count);
    // The comments a kept revision thread holds now, by id, oldest first.
    [[nodiscard]] std::vector<long> revisionCommentIds(long revision) const;
    // A page of comments (five; long, Japanese and Arabic texts among them, two with links, one long enough to
    // wrap); pages after 10 are empty.
    static std::string commentPage(long page);
    // Projects whose comments are a thread of their own, kept here: 60 comments (long, Japanese and Arabic texts,
    // links; owners 1 and 2 and the reader among the authors), 11, and none. Their owners are people 1 and 2 (the
    // long thread) or 1. The thread's GET answers it newest first by "page" and "per_page" (12 unless given); a
    // POST adds its "comment" as the reader's and answers {"valid":1,"comment_id":<id>}; a DELETE of one of its
    // comments removes it and answers {"valid":1} (404 for one it does not hold). Scripts win, as everywhere.
    static constexpr long kLongThreadProject = 3;
    static constexpr long kShortThreadProject = 4;
    static constexpr long kEmptyThreadProject = 5;
    static constexpr long kLongThreadComments = 60;
    static constexpr long kShortThreadComments = 11;
    // The person who posts to the threads.
    static constexpr long kThreadReader = 7;
    // The n-th comment (from 1) of a thread as the route answers it: id project x 1000 + n, a minute after the one
    // before.
    static std::string threadComment(long project, long n, const std::string& imageBase);
    // The texts of the threads' comments (every tenth long, then Japanese, Arabic, a link).
    static std::string threadCommentText(long project, long n);
    // The comments a thread holds now, by id, oldest first.
    [[nodiscard]] std::vector<long> threadCommentIds(long project) const;
    // A collection with its three latest projects.
    static std::string collectionRecord(long id, const std::string& coverBase);
    // The signed-in person's own collections (PortfolioCollections.h): the ids of those holding the project now,
    // and the first three made to hold one more project.
    [[nodiscard]] std::vector<std::string> collectionsHolding(long project) const;
    void alsoCollect(long project);
    // A person as the user paths answer them: "user<id>" with a display name of its own (Greek, Japanese,
    // Arabic and a long one among the first), avatars of 50, 115, 138 and 276 pixels served here, a place, links,
    // sections, counters and talent ranks. The user paths answer ids 1 to 130 and "user<id>" this way.
    static std::string userRecord(long id, const std::string& imageBase);
    // A team of that id with a place, avatars, counters and the signed-in person an administrator of team 1.
    static std::string teamRecord(long id, const std::string& imageBase);
    // The avatar route's address on another base.
    static std::string avatarURL(const std::string& imageBase, long id, int size);

private:
    struct State;
    std::unique_ptr<State> state_;
};

// The content type the client sent: the server keeps raw bodies under a type of its own and the sent one apart.
std::string sentType(const PortfolioServer::Request& request);

} // namespace publish_testing
