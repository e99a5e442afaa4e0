// The loopback portfolio network for a program under test: `portfolio_loopback_server [pages] [per-page]`
// serves that many search pages of projects (covers and owners included), prints "port <n>" and answers until
// its standard input closes, then prints each request's path and query, one a line.
// `--person <account id> <n>` after them makes that account's user path answer the fixture person n;
// `--unread <content> <n>` gives a content ("wips/3", "wips/3/7", "projects/5") n unread comments.
// `--revision-thread <revision id> <n>` makes that revision of any work keep a thread of n comments.
// `--fail <project id> <status>` makes that project's html path answer the status.
// `--uploads <folder>` writes each upload's parts (works in progress, project modules and details) into the
// folder as they arrive.
// A line "fail-upload <status>" on standard input makes the next work-in-progress upload answer that status
// with a message; a line "count <path>" prints how many requests reached that path so far, one line; a line
// "fail-get <status> <path>" makes the next GET of that path (an expression) answer the status and prints "ok".
// `--collected <project id>` puts that project into the signed-in person's first three collections, beside
// project 42.
// `--modules <project id>` makes that project the one of 50 modules; `--mature <project id> <access>` marks it
// mature with that access (1 to 4); `--owners <project id> <fixture>` gives that project the owners and ribbons
// of a several-owners fixture (80 to 86). `--methods` starts each logged line with the request's method and a
// space, and ends a posted or put form with " form=" and its body. `portfolio_loopback_server --write-fixtures
// <folder>` writes the
// content, people, inbox, job, activity, invitation, beacon, notification, settings and partner fixtures there instead,
// each as a reply the reply fuzzer reads (status line, header lines, a blank line, the body), and ends.
#include "publish/base/testing/PortfolioActivity.h"
#include "publish/base/testing/PortfolioInbox.h"
#include "publish/base/testing/PortfolioPartners.h"
#include "publish/base/testing/PortfolioNotifications.h"
#include "publish/base/testing/PortfolioOwners.h"
#include "publish/base/testing/PortfolioServer.h"

#include "platform/foundation/files/Bundle.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <cstdlib>
#include <iostream>
#include <string>

namespace {

int writeFixtures(const std::string& folder)
{
    using publish_testing::PortfolioServer;
    const std::string base = "http://127.0.0.1:8080";
    std::string search = R"({"projects":[)";
    for (long id = 1; id <= 12; ++id)
        search += (id > 1 ? "," : "") + PortfolioServer::projectRecord(id, base);
    search += "]}";
    std::string collections = R"({"collections":[)";
    for (long id = 1; id <= 3; ++id)
        collections += (id > 1 ? "," : "") + PortfolioServer::collectionRecord(id, base);
    collections += "]}";
    std::string followers = R"({"followers":[)";
    for (long id = 1; id <= 5; ++id)
        followers += (id > 1 ? "," : "") + PortfolioServer::userRecord(id, base);
    followers += "]}";
    std::string thread = R"({"comments":[)";
    for (long n = 1; n <= 12; ++n)
        thread += (n > 1 ? "," : "") + PortfolioServer::threadComment(PortfolioServer::kLongThreadProject, n, base);
    thread += "]}";
    std::string revisionThread = R"({"comments":[)";
    for (long n = PortfolioServer::kLongThreadComments; n >= 1; --n)
        revisionThread += (n < PortfolioServer::kLongThreadComments ? "," : "") +
                          PortfolioServer::threadComment(PortfolioServer::kLongThreadProject, n, base);
    revisionThread += "]}";
    const std::pair<const char*, std::string> fixtures[] = {
        {"fixture_search", search},
        {"fixture_project", R"({"project":)" + PortfolioServer::fullProjectRecord(5, base) + "}"},
        {"fixture_wip", R"({"wip":)" + PortfolioServer::wipRecord(7, "Work 7", base) + "}"},
        {"fixture_wip_many_revisions",
         R"({"wip":)" +
             PortfolioServer::manyRevisionsWipRecord(PortfolioServer::kManyRevisionsWip,
                                                     PortfolioServer::kManyRevisions, base) +
             "}"},
        {"fixture_revision_thread", revisionThread},
        // Several owners with their follow flags, and two or four ribbons as feature entries.
        {"fixture_project_owners_ribbons",
         R"({"project":)" +
             publish_testing::ownersProjectRecord(publish_testing::kSixOwnersProject, base).value_or("") + "}"},
        {"fixture_project_two_ribbons",
         R"({"project":)" +
             publish_testing::ownersProjectRecord(publish_testing::kThreeOwnersProject, base).value_or("") + "}"},
        {"fixture_follow", R"({"valid":1})"},
        {"fixture_comments", PortfolioServer::commentPage(1)},
        {"fixture_comment_thread", thread},
        {"fixture_comment_posted", R"({"valid":1,"comment_id":3901})"},
        {"fixture_collections", collections},
        {"fixture_user", R"({"user":)" + PortfolioServer::userRecord(2, base) + "}"},
        {"fixture_followers", followers},
        {"fixture_team", R"({"team":)" + PortfolioServer::teamRecord(1, base) + "}"},
        {"fixture_work", R"({"work_experience":[{"position":"Lead","organization":"Ink","start_date":"03-2012",)"
                         R"("end_date":"06-2014"},{"position":"Inker","start_date":"07-2014"}]})"},
        {"fixture_stats", R"({"stats":{"all_time":{"project_appreciations":4,"project_comments":"2","profile_views":9,)"
                          R"("project_views":30,"followers":5,"following":1},"today":{"project_views":1}}})"},
        {"fixture_locations", R"({"US":{"id":"US","n":"United States"},"CA":{"id":"CA","n":"Canada"},)"
                              R"("XX":{"id":"XX"},"BO":{"id":"BO","n":"bolivia"}})"},
        {"fixture_threads", publish_testing::inboxThreads("jobs", base)},
        {"fixture_thread", publish_testing::inboxThread("t3", base)},
        {"fixture_messages", publish_testing::inboxMessages("t21", base)},
        {"fixture_senders", publish_testing::inboxSenders(false, base)},
        {"fixture_jobs", publish_testing::jobsList("searches", base)},
        {"fixture_job", publish_testing::jobRecord(3, base)},
        {"fixture_candidates", publish_testing::jobCandidates(5, base)},
        {"fixture_notes", publish_testing::jobNotes(5, base)},
        {"fixture_activity", publish_testing::activityPage(publish_testing::ActivityFeed::All, 0, base)},
        {"fixture_activity_wips", publish_testing::activityPage(publish_testing::ActivityFeed::WIPs, 0, base)},
        {"fixture_partners", publish_testing::partnerList(base)},
        {"fixture_invitations", publish_testing::invitationsList([](long) { return false; }, base)},
        {"fixture_beacon",
         R"({"beacons":[)" + publish_testing::beaconRecord(1) + "," + publish_testing::beaconRecord(6) + "]}"},
        {"fixture_notifications", publish_testing::notificationList(base)},
        {"fixture_notification", R"({"notification":)" + publish_testing::notificationRecord(8, base) + "}"},
        {"fixture_count", R"({"count":"3"})"},
        {"fixture_push_settings", publish_testing::pushSettings()},
        {"fixture_browsing_settings", publish_testing::browsingSettings(false)},
    };
    for (const auto& [name, body] : fixtures) {
        std::ofstream out(folder + "/" + name, std::ios::binary);
        out << "200\nContent-Type: application/json\n\n" << body;
        if (!out)
            return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--write-fixtures") == 0)
        return writeFixtures(argv[2]);
    const int pages = argc > 1 ? std::atoi(argv[1]) : 3;
    const int perPage = argc > 2 && std::strncmp(argv[2], "--", 2) != 0 ? std::atoi(argv[2]) : 12;
    // The kit's bundle holds the state and province table the state lookup answers from.
    ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
    publish_testing::PortfolioServer server;
    bool methods = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--methods") == 0)
            methods = true;
        else if (std::strcmp(argv[i], "--modules") == 0 && i + 1 < argc)
            server.useModulesProject(std::atol(argv[i + 1]));
        else if (std::strcmp(argv[i], "--collected") == 0 && i + 1 < argc)
            server.alsoCollect(std::atol(argv[i + 1]));
        else if (std::strcmp(argv[i], "--uploads") == 0 && i + 1 < argc)
            server.setUploadFolder(argv[i + 1]);
    }
    for (int i = 1; i + 2 < argc; ++i)
        if (std::strcmp(argv[i], "--mature") == 0)
            server.setMatureAccess(std::atol(argv[i + 1]), std::atol(argv[i + 2]));
        else if (std::strcmp(argv[i], "--person") == 0)
            server.setPerson(argv[i + 1], std::atol(argv[i + 2]));
        else if (std::strcmp(argv[i], "--unread") == 0)
            server.setUnreadComments(argv[i + 1], std::atol(argv[i + 2]));
        else if (std::strcmp(argv[i], "--revision-thread") == 0)
            server.setRevisionThread(std::atol(argv[i + 1]), std::atol(argv[i + 2]));
        else if (std::strcmp(argv[i], "--owners") == 0)
            server.useOwnersOf(std::atol(argv[i + 1]), std::atol(argv[i + 2]));
        else if (std::strcmp(argv[i], "--fail") == 0)
            server.script("GET", std::string("/v2/projects/") + argv[i + 1] + "/html",
                          {std::atoi(argv[i + 2]), R"({"valid":false})"});
    for (int p = 1; p <= pages; ++p) {
        server.setProjectsPage(p, (p - 1) * perPage + 1, perPage);
        for (int i = 0; i < perPage; ++i) {
            const int id = (p - 1) * perPage + 1 + i;
            server.setUser("owner" + std::to_string(id), "Artist " + std::to_string(id));
        }
    }
    std::printf("port %d\n", server.port());
    std::fflush(stdout);
    std::string line;
    while (std::getline(std::cin, line)) {
        if (line.rfind("fail-upload ", 0) == 0)
            server.script("POST", R"(/v2/wips(/\d+)?)",
                          {std::atoi(line.c_str() + 12), R"({"messages":[{"message":"The upload was refused."}]})"}, 1);
        // "fail-get <status> <path>": the next GET of that path answers the status.
        if (line.rfind("fail-get ", 0) == 0) {
            const std::string rest = line.substr(9);
            const std::size_t space = rest.find(' ');
            if (space != std::string::npos)
                server.script("GET", rest.substr(space + 1),
                              {std::atoi(rest.c_str()), R"({"errors":{"user":"unavailable"}})"}, 1);
            std::cout << "ok" << std::endl;
        }
        if (line.rfind("count ", 0) == 0)
            std::cout << server.requestsTo(line.substr(6)).size() << std::endl;
    }
    for (const auto& request : server.requests()) {
        std::string query;
        for (const auto& [key, value] : request.query)
            query += (query.empty() ? "?" : "&") + key + "=" + value;
        // A posted or put form goes after the path, so a script can read what was sent; multipart bodies stay out.
        std::string form;
        if (methods && (request.method == "POST" || request.method == "PUT") && !request.body.empty() &&
            request.body.size() < 4096 && request.body.find_first_of("\r\n") == std::string::npos)
            form = " form=" + request.body;
        std::printf("%s%s%s%s%s\n", methods ? request.method.c_str() : "", methods ? " " : "", request.path.c_str(),
                    query.c_str(), form.c_str());
    }
    return 0;
}
