#include "publish/base/testing/PortfolioServer.h"

#include "publish/base/testing/PortfolioActivity.h"
#include "publish/base/testing/PortfolioCollections.h"
#include "publish/base/testing/PortfolioInbox.h"
#include "publish/base/testing/PortfolioNotifications.h"
#include "publish/base/testing/PortfolioOwners.h"
#include "publish/base/testing/PortfolioPartners.h"
#include "publish/base/testing/PortfolioProjects.h"

#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/archives/PropertyList.h"
#include "platform/foundation/dates/TimeZone.h"
#include "platform/foundation/testing/Command.h"
#include "platform/foundation/testing/MainLoopWait.h"
#include "platform/foundation/testing/RemoveTree.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/ImageIO.h"
#include "platform/net/testing/TestServer.h"
#include "publish/kit/base/GXLocalization.h"

#include <nlohmann/json.hpp>

#include <cctype>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <regex>
#include <set>

namespace publish_testing {

namespace {
std::string jsonText(const std::string& text);
// Who wrote the n-th comment of a thread: owner 1, owner 2, the reader or one of four others.
long threadAuthor(long n)
{
    return n % 5 == 0 ? 1 : n % 7 == 0 ? 2 : n % 3 == 0 ? PortfolioServer::kThreadReader : 10 + n % 4;
}
} // namespace

struct PortfolioServer::State {
    TestServer http;
    // Guards everything below; handlers run on the server's threads.
    mutable std::mutex mutex;
    std::condition_variable changed;
    std::map<long, Reply> pages;
    std::deque<Reply> failures;
    std::map<std::string, std::string> users;
    std::map<std::string, long> people;
    // The fields the profile editor's last POST sent, laid over every person's record from then on.
    std::map<std::string, std::string> editedProfile;
    std::map<long, std::string> wips;
    std::set<std::string> held;
    std::map<std::string, int> waiting;
    bool stopping = false;
    std::vector<Request> log;
    struct Script {
        std::string method;
        std::regex path;
        Answer answer;
        int times;
    };
    std::vector<Script> scripts;
    int covers = 0;
    // Unread comment counts by content ("wips/3", "wips/3/7", "projects/5"), and the browsing setting.
    std::map<std::string, long> unread;
    bool safeBrowsing = true;
    // Projects answered as the many-module project, and mature ones by their access value.
    std::set<long> modulesProjects;
    std::map<long, long> ownersStandIns; // project id -> several-owners fixture
    std::map<long, long> matureProjects;
    // The comment threads by project: each comment's id, text and author, oldest first.
    struct ThreadComment {
        long id;
        std::string text;
        long author;
        long created;
    };
    std::map<long, std::vector<ThreadComment>> threads;
    // The many-revision work's revision threads, by revision id, kept as the projects' are.
    std::map<long, std::vector<ThreadComment>> revisionThreads;
    long nextCommentId = 1;
    std::string folder;  // of the settings file; the test's thread only
    std::string uploads; // where the uploads' parts go, none when empty
    int uploadCount = 0;
    long nextModule = 77; // the id of the next module added to a project
    // The signed-in person's own collections and the projects they hold (guarded by their own lock).
    PortfolioCollections ownCollections;

    // Writes the parts of a multipart body into the upload folder.
    void keepUpload(const httplib::Request& req)
    {
        std::string folderNow;
        int n = 0;
        {
            std::lock_guard lock(mutex);
            if (uploads.empty())
                return;
            folderNow = uploads;
            n = ++uploadCount;
        }
        auto type = req.headers.find(TestServer::kOriginalContentType);
        const std::string contentType = type == req.headers.end() ? req.get_header_value("Content-Type") : type->second;
        const auto at = contentType.find("boundary=");
        if (at == std::string::npos)
            return;
        std::string boundary = contentType.substr(at + 9);
        if (!boundary.empty() && boundary.front() == '"')
            boundary = boundary.substr(1, boundary.find('"', 1) - 1);
        const std::string dashes = "--" + boundary;
        std::size_t pos = req.body.find(dashes);
        while (pos != std::string::npos) {
            const std::size_t headersStart = pos + dashes.size() + 2;
            const std::size_t headersEnd = req.body.find("\r\n\r\n", headersStart);
            if (headersEnd == std::string::npos)
                return;
            const std::size_t next = req.body.find("\r\n" + dashes, headersEnd);
            if (next == std::string::npos)
                return;
            const std::string headers = req.body.substr(headersStart, headersEnd - headersStart);
            const auto nameAt = headers.find("name=\"");
            std::string name;
            if (nameAt != std::string::npos)
                for (std::size_t i = nameAt + 6; i < headers.size() && headers[i] != '"'; ++i)
                    if (std::isalnum(static_cast<unsigned char>(headers[i])) || headers[i] == '.')
                        name += headers[i];
            const auto fileAt = headers.find("filename=\"");
            if (fileAt != std::string::npos) {
                std::string file;
                for (std::size_t i = fileAt + 10; i < headers.size() && headers[i] != '"'; ++i)
                    if (std::isalnum(static_cast<unsigned char>(headers[i])) || headers[i] == '.')
                        file += headers[i];
                if (!file.empty() && file.find_first_not_of('.') != std::string::npos)
                    name = file;
            }
            if (!name.empty() && name.find_first_not_of('.') != std::string::npos) {
                std::ofstream out(folderNow + "/" + std::to_string(n) + "-" + name, std::ios::binary);
                out.write(req.body.data() + headersEnd + 4, std::streamsize(next - headersEnd - 4));
            }
            pos = next + 2;
        }
    }

    void waitIfHeld(const std::string& path)
    {
        std::unique_lock lock(mutex);
        if (!held.count(path))
            return;
        ++waiting[path];
        changed.notify_all();
        // A test waiting on the main loop for the request to be held looks again.
        ns::testing::wakeMain();
        changed.wait(lock, [&] { return stopping || !held.count(path); });
        --waiting[path];
    }

    // A hold on the request's path, or on the path with one of its query values ("<path>?page=2").
    void waitIfHeld(const httplib::Request& req)
    {
        std::string key;
        {
            std::lock_guard lock(mutex);
            if (held.count(req.path))
                key = req.path;
            for (auto it = req.params.begin(); key.empty() && it != req.params.end(); ++it)
                if (held.count(req.path + "?" + it->first + "=" + it->second))
                    key = req.path + "?" + it->first + "=" + it->second;
        }
        if (!key.empty())
            waitIfHeld(key);
    }

    void record(const httplib::Request& req)
    {
        const auto mark = req.target.find('?');
        Request entry{req.method,
                      req.path,
                      req.target.substr(0, mark),
                      mark == std::string::npos ? "" : req.target.substr(mark + 1),
                      {},
                      {},
                      req.body};
        for (const auto& [key, value] : req.params)
            entry.query[key] = value;
        for (const auto& [key, value] : req.headers)
            entry.headers[key] = value;
        std::lock_guard lock(mutex);
        log.push_back(std::move(entry));
    }

    // Answers a request that a script matches; false leaves it to the routes.
    bool answerScripted(const httplib::Request& req, httplib::Response& res)
    {
        std::optional<Answer> answer;
        {
            std::lock_guard lock(mutex);
            for (auto it = scripts.rbegin(); it != scripts.rend(); ++it) {
                if ((!it->method.empty() && it->method != req.method) || !std::regex_match(req.path, it->path) ||
                    it->times == 0)
                    continue;
                answer = it->answer;
                if (it->times > 0)
                    --it->times;
                break;
            }
        }
        if (!answer)
            return false;
        res.status = answer->status;
        for (const auto& [name, value] : answer->headers)
            res.set_header(name.c_str(), value);
        if (answer->dropConnection) {
            // The headers promise a body that never comes: the connection closes under the client.
            res.set_content_provider(64, answer->contentType.c_str(),
                                     [](std::size_t, std::size_t, httplib::DataSink&) { return false; });
            return true;
        }
        res.set_content(answer->body, answer->contentType.c_str());
        return true;
    }

    // A page of a kept thread, newest first; none for a content without one.
    std::optional<std::string> threadPage(const std::map<long, std::vector<ThreadComment>>& from, long content,
                                          long page, long defaultPerPage, const httplib::Request& req,
                                          const std::string& imageBase)
    {
        const long perPage =
            req.has_param("per_page") ? std::atol(req.get_param_value("per_page").c_str()) : defaultPerPage;
        std::vector<ThreadComment> shown;
        {
            std::lock_guard lock(mutex);
            auto thread = from.find(content);
            if (thread == from.end())
                return std::nullopt;
            // Newest first, as the network lists them.
            const auto& list = thread->second;
            const long count = long(list.size());
            for (long i = std::max(0L, page - 1) * perPage; perPage > 0 && i < count && i < page * perPage; ++i)
                shown.push_back(list[std::size_t(count - 1 - i)]);
        }
        std::string out;
        for (const auto& comment : shown)
            out += std::string(out.empty() ? "" : ",") + R"({"id":)" + std::to_string(comment.id) + R"(,"comment":)" +
                   jsonText(comment.text) + R"(,"created_on":)" + std::to_string(comment.created) + R"(,"user":)" +
                   userRecord(comment.author, imageBase) + "}";
        return R"({"comments":[)" + out + "]}";
    }
};

std::string formByPython(const std::string& text)
{
    const std::string script = "import sys, urllib.parse\n"
                               "pairs = urllib.parse.parse_qsl(sys.argv[1], keep_blank_values=True)\n"
                               "print(';'.join(k + '=' + v for k, v in pairs if k not in ('api_key', 'locale')))\n";
    std::string out = ns::testing::run(ns::testing::python3() + " -c " + ns::testing::shellQuoted(script) + " " +
                                       ns::testing::shellQuoted(text) + " 2>&1");
    if (!out.empty() && out.back() == '\n')
        out.pop_back();
    return out;
}

std::string partsByPython(const std::string& contentType, const std::string& body, const std::string& folder)
{
    const std::string file = folder + "/body.bin";
    std::FILE* f = std::fopen(file.c_str(), "wb");
    if (!f)
        return "cannot write";
    std::fwrite(body.data(), 1, body.size(), f);
    std::fclose(f);
    const std::string script =
        "import sys, hashlib, email, email.policy\n"
        "raw = open(sys.argv[2], 'rb').read()\n"
        "msg = email.message_from_bytes(b'Content-Type: ' + sys.argv[1].encode() + b'\\r\\n\\r\\n' + raw,\n"
        "                               policy=email.policy.HTTP)\n"
        "assert msg.is_multipart(), 'not multipart'\n"
        "for part in msg.iter_parts():\n"
        "    data = part.get_payload(decode=True)\n"
        "    name = part.get_param('name', header='content-disposition')\n"
        "    fn = part.get_filename() or ''\n"
        "    value = hashlib.sha256(data).hexdigest() if fn else data.decode()\n"
        "    print('|'.join([name, fn, part.get_content_type() if fn else '', value]))\n";
    return ns::testing::run(ns::testing::python3() + " -c " + ns::testing::shellQuoted(script) + " " +
                            ns::testing::shellQuoted(contentType) + " " + ns::testing::shellQuoted(file) + " 2>&1");
}

std::string sentType(const PortfolioServer::Request& request)
{
    auto it = request.headers.find("X-Test-Original-Content-Type");
    if (it == request.headers.end())
        it = request.headers.find("Content-Type");
    return it == request.headers.end() ? std::string() : it->second;
}

namespace {

std::string coverPNG(long id, int width)
{
    // A flat colour of the project's own, so a person (and a test) tells the covers apart.
    const int w = std::max(8, width / 8), h = std::max(8, width * 202 / 218 / 8);
    auto image = cg::Image::create(w, h, cg::PixelFormat::RGB8);
    std::uint8_t* p = image.mutableData();
    for (int i = 0; i < w * h; ++i) {
        p[3 * i] = std::uint8_t(40 + (id * 53) % 200);
        p[3 * i + 1] = std::uint8_t(40 + (id * 97) % 200);
        p[3 * i + 2] = std::uint8_t(40 + (id * 31) % 200);
    }
    const auto bytes = cg::encodeImage(image, cg::ImageType::PNG);
    return std::string(bytes.begin(), bytes.end());
}

std::string jsonText(const std::string& text)
{
    std::string out = "\"";
    for (char c : text) {
        if (static_cast<unsigned char>(c) < 0x20) {
            // A posted comment may hold line breaks.
            static const char* const kHex = "0123456789abcdef";
            out += std::string("\\u00") + kHex[(c >> 4) & 0xf] + kHex[c & 0xf];
            continue;
        }
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "\"";
}

// Projects and works in progress 1 to 60 answer their own paths.
constexpr long kFixtureProjects = 60;
// A kept revision thread's page size when none is asked: the whole thread.
constexpr long kPortfolioWholeRevisionThread = 1000000;
// People 1 to 130 (the followers of anyone, 20 a page) answer the user paths by id and as "user<id>".
constexpr long kFixturePeople = 130;
constexpr long kFollowersPage = 20;

// The person a user path names: its id, or 0 for none of the fixtures.
long fixturePerson(const std::string& identifier)
{
    std::string digits = identifier.rfind("user", 0) == 0 ? identifier.substr(4) : identifier;
    if (digits.empty() || digits.size() > 4 || digits.find_first_not_of("0123456789") != std::string::npos)
        return 0;
    const long id = std::atol(digits.c_str());
    return id >= 1 && id <= kFixturePeople ? id : 0;
}

std::string displayNameOf(long id)
{
    switch (id) {
    case 1:
        return "\u0395\u03bb\u03ad\u03bd\u03b7 "
               "\u03a0\u03b1\u03c0\u03b1\u03b4\u03bf\u03c0\u03bf\u03cd\u03bb\u03bf\u03c5";
    case 2:
        return "\u5c71\u7530 \u82b1\u5b50";
    case 3:
        return "\u0639\u0627\u0626\u0634\u0629";
    case 4:
        return "Maximiliana Theodora Wilhelmina Josephine von Hohenzollern-Sigmaringen";
    case 12:
        return "\u738b\u5c0f\u660e";
    case 13:
        return "\u4f50\u85e4 \u7f8e\u54b2";
    default:
        return "User " + std::to_string(id);
    }
}

struct Place {
    const char* code;
    const char* name;
};
// Countries with a name of their own; every other ISO code answers "Country <code>".
constexpr Place kCountryNames[] = {
    {"US", "United States"}, {"CA", "Canada"},  {"JP", "Japan"},          {"GR", "Greece"}, {"BO", "Bolivia"},
    {"FR", "France"},        {"DE", "Germany"}, {"GB", "United Kingdom"}, {"EG", "Egypt"},  {"BR", "Brazil"},
};
constexpr Place kCities[] = {
    {"US-CA", "San Jose"}, {"US-CA", "San Francisco"}, {"US-CA", "Santa Cruz"}, {"US-CA", "Los Angeles"},
    {"US-NY", "New York"}, {"US-NY", "Buffalo"},       {"US-WA", "Seattle"},    {"CA-QC", "Montr\u00e9al"},
    {"CA-ON", "Toronto"},  {"JP-", "Tokyo"},           {"JP-", "Osaka"},        {"GR-", "Athens"},
    {"BO-", "La Paz"},     {"JP-", "Sanda"},           {"JP-", "Sapporo"},      {"JP-", "Sendai"},
};

// "NEW YORK" as the network names it, "New York".
std::string capitalised(std::string text)
{
    bool start = true;
    for (char& ch : text) {
        ch = char(start ? std::toupper(static_cast<unsigned char>(ch)) : std::tolower(static_cast<unsigned char>(ch)));
        start = ch == ' ' || ch == '-';
    }
    return text;
}

std::string lower(std::string text)
{
    for (char& ch : text)
        ch = char(std::tolower(static_cast<unsigned char>(ch)));
    return text;
}

} // namespace

PortfolioServer::PortfolioServer() : state_(std::make_unique<State>())
{
    State& s = *state_;
    for (const auto& [project, count] :
         {std::pair{kLongThreadProject, kLongThreadComments}, std::pair{kShortThreadProject, kShortThreadComments},
          std::pair{kEmptyThreadProject, 0L}}) {
        auto& thread = s.threads[project];
        for (long n = 1; n <= count; ++n) {
            thread.push_back({project * 1000 + n, threadCommentText(project, n), threadAuthor(n), 1700000000 + n * 60});
        }
    }
    // The many-revision work's newest revision holds the long thread, the one before it none.
    const long newest = kManyRevisionsWip * 100 + kManyRevisions - 1;
    setRevisionThread(newest, kLongThreadComments);
    setRevisionThread(newest - 1, 0);
    // Every request is logged, may be held, and gets a scripted answer before its route's.
    const auto scripted = [&s](const httplib::Request& req, httplib::Response& res) {
        s.record(req);
        s.waitIfHeld(req);
        return s.answerScripted(req, res);
    };
    s.http.server.Get("/v2/projects", [&s, scripted](const httplib::Request& req, httplib::Response& res) {
        if (scripted(req, res))
            return;
        Reply reply{200, R"({"projects":[]})"};
        {
            std::lock_guard lock(s.mutex);
            if (!s.failures.empty()) {
                reply = s.failures.front();
                s.failures.pop_front();
            } else {
                const long page = req.has_param("page") ? std::atol(req.get_param_value("page").c_str()) : 1;
                if (auto it = s.pages.find(page); it != s.pages.end())
                    reply = it->second;
            }
        }
        res.status = reply.status;
        res.set_content(reply.body, "application/json");
    });
    s.http.server.Get(R"(/v2/users/([^/]+))", [&s, scripted](const httplib::Request& req, httplib::Response& res) {
        if (scripted(req, res))
            return;
        std::string name;
        {
            std::lock_guard lock(s.mutex);
            if (auto it = s.users.find(req.matches[1]); it != s.users.end())
                name = it->second;
        }
        long person = fixturePerson(req.matches[1]);
        {
            std::lock_guard lock(s.mutex);
            if (auto it = s.people.find(req.matches[1]); it != s.people.end())
                person = it->second;
        }
        if (name.empty()) {
            if (const long id = person; id > 0) {
                std::string record = userRecord(id, s.http.url(""));
                std::map<std::string, std::string> edited;
                {
                    std::lock_guard lock(s.mutex);
                    edited = s.editedProfile;
                }
                if (!edited.empty()) {
                    auto json = nlohmann::json::parse(record);
                    for (const auto& [key, value] : edited)
                        json[key] = value;
                    record = json.dump();
                }
                res.set_content(R"({"user":)" + record + "}", "application/json");
                return;
            }
            res.status = 404;
            res.set_content(R"({"valid":false,"code":0})", "application/json");
            return;
        }
        res.set_content(R"({"user":{"id":1,"username":)" + jsonText(req.matches[1]) + R"(,"display_name":)" +
                            jsonText(name) + "}}",
                        "application/json");
    });
    s.http.server.Get(R"(/v2/wips/(\d+))", [&s, scripted](const httplib::Request& req, httplib::Response& res) {
        if (scripted(req, res))
            return;
        std::string body;
        {
            std::lock_guard lock(s.mutex);
            if (auto it = s.wips.find(std::atol(req.matches[1].str().c_str())); it != s.wips.end())
                body = it->second;
        }
        const long id = std::atol(req.matches[1].str().c_str());
        if (body.empty() && id >= 1 && id <= kFixtureProjects)
            body = R"({"wip":)" + wipRecord(id, "Work " + std::to_string(id), s.http.url("")) + "}";
        if (body.empty() && (id == kManyRevisionsWip || id == kOneRevisionWip))
            body = R"({"wip":)" +
                   manyRevisionsWipRecord(id, id == kManyRevisionsWip ? kManyRevisions : 1, s.http.url("")) + "}";
        if (body.empty() && id > 200 && id <= 200 + kUserWips)
            body = R"({"wip":)" + userWipRecord(id - 200, s.http.url("")) + "}";
        if (body.empty()) {
            res.status = 404;
            res.set_content(R"({"valid":false,"code":0})", "application/json");
            return;
        }
        res.set_content(body, "application/json");
    });
    // Avatars are painted as covers are: a flat colour of the person's id.
    s.http.server.Get(
        R"(/(covers|avatars)/(\d+)_(\d+)\.png)", [&s, scripted](const httplib::Request& req, httplib::Response& res) {
            if (scripted(req, res))
                return;
            {
                std::lock_guard lock(s.mutex);
                ++s.covers;
            }
            res.set_content(coverPNG(std::atol(req.matches[2].str().c_str()), std::atoi(req.matches[3].str().c_str())),
                            "image/png");
        });
    // Pictures of any size up to 4096 a side, for loaders that scale: a left-to-right grey ramp on a flat colour.
    s.http.server.Get(
        R"(/pictures/(\d+)x(\d+)\.png)", [&s, scripted](const httplib::Request& req, httplib::Response& res) {
            if (scripted(req, res))
                return;
            const int w = std::atoi(req.matches[1].str().c_str()), h = std::atoi(req.matches[2].str().c_str());
            if (w < 1 || h < 1 || w > 4096 || h > 4096) {
                res.status = 404;
                return;
            }
            auto image = cg::Image::create(w, h, cg::PixelFormat::RGB8);
            std::uint8_t* p = image.mutableData();
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    std::uint8_t* px = p + 3 * (std::size_t(y) * w + x);
                    px[0] = std::uint8_t(60 + 180 * x / w);
                    px[1] = 120;
                    px[2] = 200;
                }
            const auto bytes = cg::encodeImage(image, cg::ImageType::PNG);
            res.set_content(std::string(bytes.begin(), bytes.end()), "image/png");
        });
    // The content routes, each after its script: one project in full (and as html), comment pages, works in
    // progress with their revisions, collections, fields, tags, and the editor's and the uploads' answers.
    const auto json = [](httplib::Response& res, int status, const std::string& body) {
        res.status = status;
        res.set_content(body, "application/json");
    };
    const auto notFound = [json](httplib::Response& res) { json(res, 404, R"({"valid":false,"code":0})"); };
    const auto base = [&s] { return s.http.url(""); };
    s.http.server.Get(R"(/v2/projects/(\d+)(/html)?)", [=, &s](const httplib::Request& req, httplib::Response& res) {
        if (scripted(req, res))
            return;
        const long id = std::atol(req.matches[1].str().c_str());
        long mature = 0;
        long standIn = 0;
        bool modules = id == kModulesProjectId;
        {
            std::lock_guard lock(s.mutex);
            modules = modules || s.modulesProjects.count(id);
            if (auto it = s.ownersStandIns.find(id); it != s.ownersStandIns.end())
                standIn = it->second;
            if (auto it = s.matureProjects.find(id); it != s.matureProjects.end())
                mature = it->second;
        }
        if (id >= kMatureProjectFirstId && id < kMatureProjectFirstId + 4)
            mature = id - kMatureProjectFirstId + 1;
        if (modules)
            return json(res, 200, R"({"project":)" + modulesProjectRecord(id, base()) + "}");
        if (mature)
            return json(res, 200, R"({"project":)" + matureProjectRecord(id, mature, base()) + "}");
        if (standIn)
            if (auto owned = ownersProjectRecord(standIn, base(), id))
                return json(res, 200, R"({"project":)" + *owned + "}");
        if (auto owned = ownersProjectRecord(id, base()))
            return json(res, 200, R"({"project":)" + *owned + "}");
        if (id < 1 || id > kFixtureProjects)
            return notFound(res);
        std::string record = fullProjectRecord(id, base());
        if (id == kLongThreadProject || id == kShortThreadProject || id == kEmptyThreadProject) {
            // The threads' projects name their owners by id, so their comments can be marked.
            const std::string plain = R"("owners":[{"username":"owner)" + std::to_string(id) + R"("}])";
            if (const auto at = record.find(plain); at != std::string::npos)
                record.replace(at, plain.size(),
                               std::string(R"("owners":[)") + userRecord(1, base()) +
                                   (id == kLongThreadProject ? "," + userRecord(2, base()) : std::string()) + "]");
        }
        json(res, 200, R"({"project":)" + record + "}");
    });
    s.http.server.Post(R"(/v2/projects/(\d+)/appreciate)", [=](const httplib::Request& req, httplib::Response& res) {
        if (!scripted(req, res))
            json(res, 200, R"({"valid":1})");
    });
    s.http.server.Get(R"(/flat/([0-9a-f]{6})_(\d+)x(\d+)\.(png|gif))",
                      [scripted](const httplib::Request& req, httplib::Response& res) {
                          if (scripted(req, res))
                              return;
                          const int w = std::atoi(req.matches[2].str().c_str());
                          const int h = std::atoi(req.matches[3].str().c_str());
                          if (w < 1 || h < 1 || w > 4096 || h > 4096) {
                              res.status = 404;
                              return;
                          }
                          const bool gif = req.matches[4].str() == "gif";
                          const auto bytes = flatPicture(req.matches[1].str(), w, h, gif);
                          res.set_content(std::string(bytes.begin(), bytes.end()), gif ? "image/gif" : "image/png");
                      });
    s.http.server.Get(R"(/v2/users/([^/]+)/wips)", [=](const httplib::Request& req, httplib::Response& res) {
        if (scripted(req, res))
            return;
        const long page = req.has_param("page") ? std::atol(req.get_param_value("page").c_str()) : 1;
        const long perPage = req.has_param("per_page") ? std::atol(req.get_param_value("per_page").c_str()) : 12;
        std::string list;
        for (long n = std::max(0L, page - 1) * perPage + 1; perPage > 0 && n <= page * perPage && n <= kUserWips; ++n)
            list += (list.empty() ? "" : ",") + userWipRecord(n, base());
        json(res, 200, R"({"wips":[)" + list + "]}");
    });
    s.http.server.Get(
        R"(/v2/(projects/\d+|wips/\d+/\d+)/comments)", [=, &s](const httplib::Request& req, httplib::Response& res) {
            if (scripted(req, res))
                return;
            const long page = req.has_param("page") ? std::atol(req.get_param_value("page").c_str()) : 1;
            const std::string content = req.matches[1].str();
            if (content.rfind("projects/", 0) == 0) {
                const long project = std::atol(content.c_str() + 9);
                if (auto thread = s.threadPage(s.threads, project, page, 12, req, base()))
                    return json(res, 200, *thread);
            } else {
                // A kept revision thread comes whole unless a page size is asked.
                const long revision = std::atol(content.substr(content.rfind('/') + 1).c_str());
                if (auto thread =
                        s.threadPage(s.revisionThreads, revision, page, kPortfolioWholeRevisionThread, req, base()))
                    return json(res, 200, *thread);
            }
            json(res, 200, commentPage(page));
        });
    s.http.server.Post(R"(/v2/projects/(\d+)/comments)", [=, &s](const httplib::Request& req, httplib::Response& res) {
        if (scripted(req, res))
            return;
        const long project = std::atol(req.matches[1].str().c_str());
        httplib::Params form;
        httplib::detail::parse_query_text(req.body, form);
        const auto text = form.find("comment");
        std::lock_guard lock(s.mutex);
        auto thread = s.threads.find(project);
        if (thread == s.threads.end() || text == form.end())
            return json(res, 404, R"({"valid":false,"code":0})");
        const long id = project * 1000 + 900 + s.nextCommentId++;
        const long created = thread->second.empty() ? 1700000000 : thread->second.back().created + 60;
        thread->second.push_back({id, text->second, kThreadReader, created});
        json(res, 200, R"({"valid":1,"comment_id":)" + std::to_string(id) + "}");
    });
    // A revision's comment is taken and answered with an id of its own; the revision's page stays the fixture's.
    s.http.server.Post(R"(/v2/wips/(\d+)/(\d+)/comments)", [=, &s](const httplib::Request& req,
                                                                   httplib::Response& res) {
        if (scripted(req, res))
            return;
        httplib::Params form;
        httplib::detail::parse_query_text(req.body, form);
        const auto text = form.find("comment");
        const long revision = std::atol(req.matches[2].str().c_str());
        std::lock_guard lock(s.mutex);
        const long id = revision * 1000 + 900 + s.nextCommentId++;
        if (auto thread = s.revisionThreads.find(revision); thread != s.revisionThreads.end() && text != form.end()) {
            const long created = thread->second.empty() ? 1700000000 : thread->second.back().created + 60;
            thread->second.push_back({id, text->second, kThreadReader, created});
        }
        json(res, 200, R"({"valid":1,"comment_id":)" + std::to_string(id) + "}");
    });
    s.http.server.Delete(
        R"(/v2/wips/(\d+)/(\d+)/comments/(\d+))", [=, &s](const httplib::Request& req, httplib::Response& res) {
            if (scripted(req, res))
                return;
            const long revision = std::atol(req.matches[2].str().c_str());
            const long id = std::atol(req.matches[3].str().c_str());
            std::lock_guard lock(s.mutex);
            auto thread = s.revisionThreads.find(revision);
            if (thread == s.revisionThreads.end())
                return json(res, 404, R"({"valid":false,"code":0})");
            auto& list = thread->second;
            const auto gone =
                std::remove_if(list.begin(), list.end(), [id](const auto& comment) { return comment.id == id; });
            if (gone == list.end())
                return json(res, 404, R"({"valid":false,"code":0})");
            list.erase(gone, list.end());
            json(res, 200, R"({"valid":1})");
        });
    s.http.server.Delete(
        R"(/v2/projects/(\d+)/comments/(\d+))", [=, &s](const httplib::Request& req, httplib::Response& res) {
            if (scripted(req, res))
                return;
            const long project = std::atol(req.matches[1].str().c_str());
            const long id = std::atol(req.matches[2].str().c_str());
            std::lock_guard lock(s.mutex);
            auto thread = s.threads.find(project);
            if (thread == s.threads.end())
                return json(res, 404, R"({"valid":false,"code":0})");
            auto& list = thread->second;
            const auto gone =
                std::remove_if(list.begin(), list.end(), [id](const auto& comment) { return comment.id == id; });
            if (gone == list.end())
                return json(res, 404, R"({"valid":false,"code":0})");
            list.erase(gone, list.end());
            json(res, 200, R"({"valid":1})");
        });
    s.http.server.Post(R"(/v2/wips)", [=, &s](const httplib::Request& req, httplib::Response& res) {
        s.keepUpload(req);
        if (scripted(req, res))
            return;
        json(res, 200, R"({"wip":)" + wipRecord(900, "New work", base()) + "}");
    });
    s.http.server.Post(R"(/v2/wips/(\d+))", [=, &s](const httplib::Request& req, httplib::Response& res) {
        s.keepUpload(req);
        if (scripted(req, res))
            return;
        const std::string wip = req.matches[1].str();
        json(
            res, 200,
            R"({"revision":{"id":901,"created_on":1700000900,"tags":["new"],"url":"https://folivo.pelloc.invalid/wip/)" +
                wip + R"(/901","short_url":"https://fol.pelloc.invalid/w)" + wip + R"("}})");
    });
    // A work in progress's or a revision's details changed; one revision as its own path answers it.
    s.http.server.Put(R"(/v2/wips/(\d+)(/\d+)?)", [=](const httplib::Request& req, httplib::Response& res) {
        if (scripted(req, res))
            return;
        json(res, 200, R"({"updated":1})");
    });
    s.http.server.Get(R"(/v2/wips/(\d+)/(\d+))", [=](const httplib::Request& req, httplib::Response& res) {
        if (scripted(req, res))
            return;
        const std::string rev = req.matches[2].str();
        json(res, 200,
             R"({"revision":{"id":)" + rev + R"(,"description":"Revision )" + rev +
                 R"(","created_on":1700000000,"tags":["ink"],"images":{"large":{"url":")" + base() + "/covers/" +
                 req.matches[1].str() + R"(_808.png","width":808,"height":606}}}})");
    });
    s.http.server.Get(R"(/v2/collections)", [=](const httplib::Request& req, httplib::Response& res) {
        if (scripted(req, res))
            return;
        std::string list;
        for (long id = 1; id <= 4; ++id)
            list += (id > 1 ? "," : "") + collectionRecord(id, base());
        json(res, 200, R"({"collections":[)" + list + "]}");
    });
    s.http.server.Get(R"(/v2/collections/(\d+))", [=](const httplib::Request& req, httplib::Response& res) {
        if (scripted(req, res))
            return;
        json(res, 200, R"({"collection":)" + collectionRecord(std::atol(req.matches[1].str().c_str()), base()) + "}");
    });
    // Seventy creative fields, eight of them popular; no Q, X, Y or Z, one beginning with a digit and two with
    // letters past A to Z.
    s.http.server.Get(R"(/v2/fields)", [=](const httplib::Request& req, httplib::Response& res) {
        if (scripted(req, res))
            return;
        json(res, 200,
             R"({"fields":[{"id":1,"name":"3D Art","n":"3d art"},{"id":2,"name":"Advertising","n":"advertising"},{"i)"
             R"(d":3,"name":"Animation","n":"animation"},{"id":4,"name":"Architecture","n":"architecture"},{"id":5,")"
             R"(name":"Art Direction","n":"art direction"},{"id":6,"name":"Automotive Design","n":"automotive design)"
             R"("},{"id":7,"name":"Branding","n":"branding"},{"id":8,"name":"Calligraphy","n":"calligraphy"},{"id":9)"
             R"(,"name":"Caricature","n":"caricature"},{"id":10,"name":"Ceramics","n":"ceramics"},{"id":11,"name":"C)"
             R"(haracter Design","n":"character design"},{"id":12,"name":"Cinematography","n":"cinematography"},{"id)"
             R"(":13,"name":"Comics","n":"comics"},{"id":14,"name":"Computer Animation","n":"computer animation"},{")"
             R"(id":15,"name":"Copywriting","n":"copywriting"},{"id":16,"name":"Costume Design","n":"costume design")"
             R"(},{"id":17,"name":"Crafts","n":"crafts"},{"id":18,"name":"Digital Art","n":"digital art"},{"id":19,")"
             R"(name":"Digital Photography","n":"digital photography"},{"id":20,"name":"Drawing","n":"drawing"},{"id)"
             R"(":21,"name":"\u00c9b\u00e9nisterie","n":"\u00e9b\u00e9nisterie"},{"id":22,"name":"Editorial Design",)"
             R"("n":"editorial design"},{"id":23,"name":"Exhibition Design","n":"exhibition design"},{"id":24,"name")"
             R"(:"Fashion","n":"fashion"},{"id":25,"name":"Film","n":"film"},{"id":26,"name":"Fine Arts","n":"fine a)"
             R"(rts"},{"id":27,"name":"Furniture Design","n":"furniture design"},{"id":28,"name":"Game Design","n":")"
             R"(game design"},{"id":29,"name":"Graffiti","n":"graffiti"},{"id":30,"name":"Graphic Design","n":"graph)"
             R"(ic design"},{"id":31,"name":"Happenings","n":"happenings"},{"id":32,"name":"Herbal Illustration","n")"
             R"(:"herbal illustration"},{"id":33,"name":"Icon Design","n":"icon design"},{"id":34,"name":"Illustrati)"
             R"(on","n":"illustration"},{"id":35,"name":"Industrial Design","n":"industrial design"},{"id":36,"name")"
             R"(:"Information Architecture","n":"information architecture"},{"id":37,"name":"Interaction Design","n")"
             R"(:"interaction design"},{"id":38,"name":"Interior Design","n":"interior design"},{"id":39,"name":"Jew)"
             R"(elry Design","n":"jewelry design"},{"id":40,"name":"Journalism","n":"journalism"},{"id":41,"name":"K)"
             R"(inetic Typography","n":"kinetic typography"},{"id":42,"name":"Landscape Design","n":"landscape desig)"
             R"(n"},{"id":43,"name":"Lettering","n":"lettering"},{"id":44,"name":"Logo Design","n":"logo design"},{")"
             R"(id":45,"name":"Makeup Arts","n":"makeup arts"},{"id":46,"name":"Motion Graphics","n":"motion graphic)"
             R"(s"},{"id":47,"name":"Murals","n":"murals"},{"id":48,"name":"Music","n":"music"},{"id":49,"name":"Nee)"
             R"(dlework","n":"needlework"},{"id":50,"name":"Origami","n":"origami"},{"id":51,"name":"Packaging","n":)"
             R"("packaging"},{"id":52,"name":"Painting","n":"painting"},{"id":53,"name":"Pattern Design","n":"patter)"
             R"(n design"},{"id":54,"name":"Performing Arts","n":"performing arts"},{"id":55,"name":"Photography","n)"
             R"(":"photography"},{"id":56,"name":"Printmaking","n":"printmaking"},{"id":57,"name":"Product Design",")"
             R"(n":"product design"},{"id":58,"name":"Retouching","n":"retouching"},{"id":59,"name":"Scenic Design",)"
             R"("n":"scenic design"},{"id":60,"name":"Sculpting","n":"sculpting"},{"id":61,"name":"Set Design","n":")"
             R"(set design"},{"id":62,"name":"Sound Design","n":"sound design"},{"id":63,"name":"Storyboarding","n":)"
             R"("storyboarding"},{"id":64,"name":"Street Art","n":"street art"},{"id":65,"name":"Textile Design","n")"
             R"(:"textile design"},{"id":66,"name":"Typography","n":"typography"},{"id":67,"name":"UI/UX","n":"ui/ux)"
             R"("},{"id":68,"name":"Vector Art","n":"vector art"},{"id":69,"name":"Web Design","n":"web design"},{"i)"
             R"(d":70,"name":"\u66f8\u9053","n":"\u66f8\u9053"}],"popular":[{"id":34,"name":"Illustration"},{"id":30)"
             R"(,"name":"Graphic Design"},{"id":55,"name":"Photography"},{"id":20,"name":"Drawing"},{"id":52,"name":)"
             R"("Painting"},{"id":3,"name":"Animation"},{"id":66,"name":"Typography"},{"id":69,"name":"Web Design"}])"
             R"(})");
    });
    s.http.server.Get(R"(/v2/tags(/wips)?)", [=](const httplib::Request& req, httplib::Response& res) {
        if (scripted(req, res))
            return;
        json(res, 200,
             R"({"tags":[{"id":1,"name":"ink","title":"Ink","count":12,"category":"tools","category_id":1},)"
             R"({"id":2,"name":"sketch","title":"Sketch","count":"4","category":"skills","category_id":3}]})");
    });
    s.http.server.Post(R"(/v2/project/editor)", [=](const httplib::Request& req, httplib::Response& res) {
        if (scripted(req, res))
            return;
        json(res, 200, R"({"project":)" + fullProjectRecord(1000, base()) + "}");
    });
    // Each added module gets the next id from 77, and a module's or a cover's parts go to the upload folder.
    s.http.server.Post(R"(/v2/project/editor/(\d+)/modules)", [&s, scripted, json, base](const httplib::Request& req,
                                                                                         httplib::Response& res) {
        if (scripted(req, res))
            return;
        s.keepUpload(req);
        long id = 0;
        {
            std::lock_guard lock(s.mutex);
            id = s.nextModule++;
        }
        const bool embed = req.body.find("type=embed") != std::string::npos;
        json(res, 200,
             R"({"module":{"id":)" + std::to_string(id) + R"(,"type":")" + (embed ? "embed" : "image") +
                 R"(","url":")" + base() + R"(/covers/1000_404.png"}})");
    });
    s.http.server.Put(R"(/v2/project/editor/(\d+))",
                      [&s, scripted, json, base](const httplib::Request& req, httplib::Response& res) {
                          if (scripted(req, res))
                              return;
                          s.keepUpload(req);
                          json(res, 200, R"({"updated":1})");
                      });
    s.http.server.Delete(R"(/v2/project/editor/(\d+))", [=](const httplib::Request& req, httplib::Response& res) {
        if (scripted(req, res))
            return;
        json(res, 200, R"({"deleted":1})");
    });
    s.http.server.Delete(R"(/v2/project/editor/(\d+)/modules/([^/]+))",
                         [=](const httplib::Request& req, httplib::Response& res) {
                             if (scripted(req, res))
                                 return;
                             json(res, 200, R"({"status":1})");
                         });
    // People: followers 20 a page over everyone, a person's teams, one team, the profile editor.
    s.http.server.Get(R"(/v2/users/([^/]+)/followers)", [=](const httplib::Request& req, httplib::Response& res) {
        if (scripted(req, res))
            return;
        const long page = req.has_param("page") ? std::atol(req.get_param_value("page").c_str()) : 1;
        std::string list;
        for (long id = (page - 1) * kFollowersPage + 1;
             page >= 1 && id <= std::min(page * kFollowersPage, kFixturePeople); ++id)
            list += (list.empty() ? "" : ",") + userRecord(id, base());
        json(res, 200, R"({"followers":[)" + list + "]}");
    });
    s.http.server.Get(R"(/v2/users/([^/]+)/teams)", [=](const httplib::Request& req, httplib::Response& res) {
        if (scripted(req, res))
            return;
        json(res, 200, R"({"teams":[)" + teamRecord(1, base()) + "," + teamRecord(2, base()) + "]}");
    });
    s.http.server.Get(R"(/v2/teams/(\d+))", [=](const httplib::Request& req, httplib::Response& res) {
        if (scripted(req, res))
            return;
        json(res, 200, R"({"team":)" + teamRecord(std::atol(req.matches[1].str().c_str()), base()) + "}");
    });
    s.http.server.Post(R"(/v2/profile/editor)", [=, &s](const httplib::Request& req, httplib::Response& res) {
        if (scripted(req, res))
            return;
        {
            std::lock_guard lock(s.mutex);
            s.editedProfile.clear();
            for (const auto& [key, value] : req.params)
                if (key == "first_name" || key == "last_name" || key == "occupation" || key == "company" ||
                    key == "country" || key == "state" || key == "city" || key == "website")
                    s.editedProfile[key] = value;
        }
        json(res, 200, R"({"updated":1})");
    });
    s.http.server.Patch(R"(/v2/profile/editor)", [=](const httplib::Request& req, httplib::Response& res) {
        if (scripted(req, res))
            return;
        json(res, 200,
             R"({"updated":1,"images":{"50":")" + avatarURL(base(), 999, 50) + R"(","138":")" +
                 avatarURL(base(), 999, 138) + R"("}})");
    });
    // Places: level 1 the ISO countries keyed by code, 2 the states and provinces of the US and Canada, 3 the
    // cities of a country (and "stateprov") whose names start with "city", case ignored.
    s.http.server.Get(R"(/utilities/location)", [=](const httplib::Request& req, httplib::Response& res) {
        if (scripted(req, res))
            return;
        const std::string level = req.has_param("level") ? req.get_param_value("level") : "";
        const std::string country = req.has_param("country") ? req.get_param_value("country") : "";
        std::string body;
        const auto add = [&body](const std::string& code, const std::string& name) {
            body += (body.empty() ? "" : ",") + jsonText(code) + R"(:{"id":)" + jsonText(code) + R"(,"n":)" +
                    jsonText(name) + "}";
        };
        if (level == "1") {
            for (const auto& code : ns::Locale::ISOCountryCodes()) {
                std::string name = "Country " + code;
                for (const auto& known : kCountryNames)
                    if (code == known.code)
                        name = known.name;
                add(code, name);
            }
        } else if (level == "2" && (country == "US" || country == "CA")) {
            const auto bundle = GXKitBundle::bundle();
            const auto path = bundle ? bundle->pathForResource("StateProvinceAbbreviations", "plist") : std::nullopt;
            const auto table =
                path ? ns::PropertyListSerialization::propertyListWithContentsOfFile(*path) : std::nullopt;
            static const std::set<std::string> canadian = {"AB", "BC", "MB", "NB", "NL", "NS", "ON",
                                                           "PE", "QC", "SK", "NT", "NU", "YT"};
            if (auto dict = table ? table->dictionary() : nullptr)
                for (const auto& [name, code] : *dict)
                    if (code.string() && (canadian.count(*code.string()) != 0) == (country == "CA"))
                        add(*code.string(), capitalised(name));
        } else if (level == "3") {
            const std::string prefix = lower(req.has_param("city") ? req.get_param_value("city") : "");
            const std::string state = req.has_param("stateprov") ? req.get_param_value("stateprov") : "";
            int n = 0;
            for (const auto& city : kCities) {
                const std::string where = city.code;
                const std::string name = city.name;
                if (where.rfind(country + "-", 0) != 0 || (!state.empty() && where != country + "-" + state) ||
                    lower(name).rfind(prefix, 0) != 0)
                    continue;
                add(std::to_string(++n), name);
            }
        }
        json(res, 200, "{" + body + "}");
    });
    // The inbox: threads by folder, one thread, its messages, the sender searches and the changes' status.
    s.http.server.Get("/v2/inbox/threads", [=](const httplib::Request& req, httplib::Response& res) {
        if (!scripted(req, res))
            json(res, 200, inboxThreads(req.get_param_value("folder"), base()));
    });
    s.http.server.Get(R"(/v2/inbox/threads/([^/]+)(/messages)?)",
                      [=](const httplib::Request& req, httplib::Response& res) {
                          if (scripted(req, res))
                              return;
                          const std::string body = req.matches[2].length() ? inboxMessages(req.matches[1], base())
                                                                           : inboxThread(req.matches[1], base());
                          body.empty() ? notFound(res) : json(res, 200, body);
                      });
    s.http.server.Get(R"(/v2/inbox/senders/(contacts|exact))",
                      [=](const httplib::Request& req, httplib::Response& res) {
                          if (!scripted(req, res))
                              json(res, 200, inboxSenders(req.matches[1] == "exact", base()));
                      });
    const auto inboxStatus = [=](const httplib::Request& req, httplib::Response& res) {
        if (!scripted(req, res))
            json(res, 200, R"({"http_code":200})");
    };
    s.http.server.Patch(R"(/v2/inbox/threads/[^/]+)", inboxStatus);
    s.http.server.Delete(R"(/v2/inbox/threads/[^/]+)", inboxStatus);
    s.http.server.Post(R"(/v2/report/spam/thread/[^/]+)", inboxStatus);
    // Job postings with their candidates and notes, and the status shapes of their changes.
    s.http.server.Get("/v2/jobs", [=](const httplib::Request& req, httplib::Response& res) {
        if (!scripted(req, res))
            json(res, 200, jobsList(req.has_param("candidate_id") ? "jobs" : "searches", base()));
    });
    s.http.server.Get(R"(/v2/jobs/(\d+)(/candidates|/notes)?)",
                      [=](const httplib::Request& req, httplib::Response& res) {
                          if (scripted(req, res))
                              return;
                          const long id = std::atol(req.matches[1].str().c_str());
                          if (jobRecord(id, base()).empty())
                              return notFound(res);
                          json(res, 200,
                               req.matches[2] == "/candidates" ? jobCandidates(id, base())
                               : req.matches[2] == "/notes"    ? jobNotes(id, base())
                                                               : jobRecord(id, base()));
                      });
    // Bodies made at each answer: the address is known once the server listens.
    const auto jobAnswer = [=](std::function<std::string()> body) {
        return [=](const httplib::Request& req, httplib::Response& res) {
            if (!scripted(req, res))
                json(res, 200, body());
        };
    };
    const auto fixed = [](std::string body) { return [body] { return body; }; };
    s.http.server.Post("/v2/jobs", jobAnswer([=] { return R"({"job":)" + jobRecord(12, base()) + "}"; }));
    s.http.server.Patch(R"(/v2/jobs/\d+)",
                        jobAnswer([=] { return R"({"status":1,"job":)" + jobRecord(12, base()) + "}"; }));
    s.http.server.Delete(R"(/v2/jobs/\d+(/candidates(/[^/]+)?)?)", jobAnswer(fixed(R"({"status":1})")));
    s.http.server.Post(R"(/v2/jobs/\d+/candidates)", jobAnswer(fixed(R"({"status":1})")));
    s.http.server.Patch(R"(/v2/jobs/\d+/candidates/[^/]+)", jobAnswer(fixed(R"({"http_code":200})")));
    s.http.server.Post(R"(/v2/jobs/\d+/notes)", jobAnswer(fixed(R"({"note":{"id":90,"note_text":"New"}})")));
    s.http.server.Patch(R"(/v2/jobs/\d+/notes/[^/]+)", jobAnswer(fixed(R"({"note":{"id":91,"note_text":"Changed"}})")));
    s.http.server.Delete(R"(/v2/jobs/\d+/notes/[^/]+)", jobAnswer(fixed(R"({"note":{"id":92}})")));
    addActivityRoutes(s.http.server, scripted, base);
    // Notifications, their unread comment counts (the mark-read DELETEs set a count back to 0), a person's
    // projects for the cover step, and the push and browsing settings.
    s.http.server.Get("/v2/notifications", [=](const httplib::Request& req, httplib::Response& res) {
        if (!scripted(req, res))
            json(res, 200, notificationList(base()));
    });
    s.http.server.Get("/v2/notifications/count", [=](const httplib::Request& req, httplib::Response& res) {
        if (!scripted(req, res))
            json(res, 200, R"({"count":7})");
    });
    const char* const commentsPath = R"(/v2/notifications/((projects|wips)/[^/]+(/[^/]+)?)/comments)";
    s.http.server.Get(std::string(commentsPath) + "/count",
                      [=, &s](const httplib::Request& req, httplib::Response& res) {
                          if (scripted(req, res))
                              return;
                          long count = 0;
                          {
                              std::lock_guard lock(s.mutex);
                              if (auto it = s.unread.find(req.matches[1]); it != s.unread.end())
                                  count = it->second;
                          }
                          json(res, 200, R"({"count":)" + std::to_string(count) + "}");
                      });
    s.http.server.Get(commentsPath, [=](const httplib::Request& req, httplib::Response& res) {
        if (scripted(req, res))
            return;
        // The comment notifications of the list: its project and work-in-progress comments.
        std::string list;
        for (long id = 5; id <= 40; id += 16)
            for (long kind : {0L, 1L})
                list += (list.empty() ? "" : ",") + notificationRecord(id + kind, base());
        json(res, 200, R"({"notifications":[)" + list + "]}");
    });
    s.http.server.Delete(commentsPath, [=, &s](const httplib::Request& req, httplib::Response& res) {
        if (scripted(req, res))
            return;
        {
            std::lock_guard lock(s.mutex);
            s.unread[req.matches[1]] = 0;
        }
        json(res, 200, R"({"valid":1})");
    });
    s.http.server.Get(R"(/v2/notifications/([^/]+))", [=](const httplib::Request& req, httplib::Response& res) {
        if (scripted(req, res))
            return;
        const std::string id = req.matches[1];
        const std::string record = id.find_first_not_of("0123456789") == std::string::npos && id.size() < 4
                                       ? notificationRecord(std::atol(id.c_str()), base())
                                       : std::string();
        record.empty() ? notFound(res) : json(res, 200, R"({"notification":)" + record + "}");
    });
    s.http.server.Delete(R"(/v2/notifications(/[^/]+)?)", [=](const httplib::Request& req, httplib::Response& res) {
        if (!scripted(req, res))
            json(res, 200, R"({"valid":1})");
    });
    s.http.server.Get(R"(/v2/users/([^/]+)/projects)", [=](const httplib::Request& req, httplib::Response& res) {
        if (scripted(req, res))
            return;
        std::string list;
        for (long id = 1; id <= 6; ++id)
            list += (id > 1 ? "," : "") + projectRecord(id, base());
        json(res, 200, R"({"projects":[)" + list + "]}");
    });
    s.http.server.Get("/v2/settings/push", [=](const httplib::Request& req, httplib::Response& res) {
        if (!scripted(req, res))
            json(res, 200, pushSettings());
    });
    s.http.server.Delete("/v2/settings/push", [=](const httplib::Request& req, httplib::Response& res) {
        if (!scripted(req, res))
            json(res, 200, R"({"valid":1})");
    });
    s.http.server.Get("/v2/settings/browsing", [=, &s](const httplib::Request& req, httplib::Response& res) {
        if (scripted(req, res))
            return;
        bool safe;
        {
            std::lock_guard lock(s.mutex);
            safe = s.safeBrowsing;
        }
        json(res, 200, browsingSettings(safe));
    });
    s.http.server.Post("/v2/settings/browsing", [=, &s](const httplib::Request& req, httplib::Response& res) {
        if (scripted(req, res))
            return;
        if (req.has_param("safe")) {
            const std::string safe = req.get_param_value("safe");
            std::lock_guard lock(s.mutex);
            s.safeBrowsing = !(safe == "0" || safe == "false");
        }
        json(res, 200, R"({"valid":1})");
    });
    addPartnerRoutes(s.http.server, scripted, base);
    addFollowRoutes(s.http.server, scripted);
    s.ownCollections.addRoutes(s.http.server, scripted, base);
    // Any other request: its script, else the network's answer for a path it does not know.
    const auto unknown = [scripted](const httplib::Request& req, httplib::Response& res) {
        if (scripted(req, res))
            return;
        res.status = 404;
        res.set_content(R"({"valid":false,"code":0})", "application/json");
    };
    s.http.server.Get(".*", unknown);
    s.http.server.Post(".*", unknown);
    s.http.server.Put(".*", unknown);
    s.http.server.Patch(".*", unknown);
    s.http.server.Delete(".*", unknown);
    s.http.keepRawBodies();
    s.http.start();
}

PortfolioServer::~PortfolioServer()
{
    {
        std::lock_guard lock(state_->mutex);
        state_->stopping = true;
        state_->changed.notify_all();
    }
    state_->http.stop();
    if (!state_->folder.empty())
        (void)ns::testing::removeTree(state_->folder);
}

std::string PortfolioServer::baseURL() const
{
    return state_->http.url("");
}

int PortfolioServer::port() const
{
    return state_->http.port;
}

std::string PortfolioServer::writeSettings(const std::string& stagingURL)
{
    if (state_->folder.empty()) {
        std::string pattern = (std::filesystem::temp_directory_path() / "portfolio-server-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            return {};
        state_->folder = pattern;
    }
    const std::string& folder = state_->folder;
    ns::DictionaryPtr dict;
    if (auto bundle = ns::Bundle::mainBundle())
        if (auto settings = ns::PropertyListSerialization::propertyListWithContentsOfFile(bundle->bundlePath() +
                                                                                          "/Configuration.plist"))
            dict = settings->dictionary();
    if (!dict)
        dict = ns::Dictionary::create();
    dict->setObject(ns::Value(baseURL() + "/"), "FolivoGatewayProductionURL");
    dict->setObject(ns::Value(stagingURL.empty() ? baseURL() + "/" : stagingURL), "FolivoGatewayStagingURL");
    const std::string path = folder + "/portfolio-settings.plist";
    if (!ns::PropertyListSerialization::writePropertyList(ns::Value(dict), path, ns::PropertyListFormat::XML))
        return {};
    return path;
}

void PortfolioServer::script(const std::string& method, const std::string& pathPattern, Answer answer, int times)
{
    std::lock_guard lock(state_->mutex);
    state_->scripts.push_back({method, std::regex(pathPattern), std::move(answer), times});
}

void PortfolioServer::clearScripts()
{
    std::lock_guard lock(state_->mutex);
    state_->scripts.clear();
}

void PortfolioServer::setProjectsPage(long page, Reply reply)
{
    std::lock_guard lock(state_->mutex);
    state_->pages[page] = std::move(reply);
}

std::string PortfolioServer::projectRecord(long id, const std::string& coverBase)
{
    const std::string n = std::to_string(id);
    return R"({"id":)" + n + R"(,"name":"Project )" + n + R"(","covers":{"202":")" + coverBase + "/covers/" + n +
           R"(_202.png","404":")" + coverBase + "/covers/" + n + R"(_404.png"},"fields":["Illustration"],)" +
           R"("stats":{"appreciations":)" + std::to_string(10 * id) + R"(,"comments":1,"views":)" +
           std::to_string(100 * id) + R"(},"owners":[{"username":"owner)" + n + R"("}]})";
}

std::string PortfolioServer::wipRecord(long id, const std::string& title, const std::string& imageBase)
{
    const std::string n = std::to_string(id);
    std::string revisions;
    for (int r = 0; r < 3; ++r) {
        const std::string rev = std::to_string(id * 10 + r);
        std::string images;
        for (const auto& [name, width] : std::vector<std::pair<std::string, int>>{
                 {"thumbnail", 115}, {"thumbnail_large", 202}, {"small", 404}, {"large", 808}})
            images += (images.empty() ? "" : ",") + jsonText(name) + R"(:{"url":")" + imageBase + "/covers/" + n + "_" +
                      std::to_string(width) + R"(.png","width":)" + std::to_string(width) + R"(,"height":)" +
                      std::to_string(width * 3 / 4) + "}";
        revisions += (r ? "," : "") + jsonText(rev) + R"(:{"id":)" + rev + R"(,"description":"Step )" +
                     std::to_string(r + 1) + R"(","created_on":)" + std::to_string(1700000000 + r * 100) +
                     R"(,"tags":[" sketch","ink\n"],"url":"https://net.example/wip/)" + n + "/" + rev +
                     R"(","images":{)" + images + "}}";
    }
    return R"({"id":)" + n + R"(,"title":)" + jsonText(title) + R"(,"url":"https://net.example/wip/)" + n +
           R"(","created_on":1700000000,"privacy":"public",)" +
           R"("owner":{"id":1,"username":"owner1","display_name":"Owner 1"},)" +
           R"("stats":{"views":3,"comments":2,"revisions":3},"mature_content":0,"revisions":{)" + revisions + "}}";
}

std::string PortfolioServer::manyRevisionsWipRecord(long id, int count, const std::string& imageBase)
{
    const std::string n = std::to_string(id);
    std::string revisions;
    for (int r = 0; r < count; ++r) {
        const std::string rev = std::to_string(id * 100 + r);
        std::string images;
        for (const auto& [name, width] : std::vector<std::pair<std::string, int>>{
                 {"thumbnail", 115}, {"thumbnail_large", 202}, {"small", 404}, {"large", 808}})
            images += (images.empty() ? "" : ",") + jsonText(name) + R"(:{"url":")" + imageBase + "/covers/" + rev +
                      "_" + std::to_string(width) + R"(.png","width":)" + std::to_string(width) + R"(,"height":)" +
                      std::to_string(width * 3 / 4) + "}";
        // From the newest back: long, Japanese, Arabic, empty.
        std::string description;
        switch ((count - 1 - r) % 4) {
        case 0:
            description = "Step " + std::to_string(r + 1) + ":";
            for (int i = 0; i < 4; ++i)
                description += " the washes settle into the paper grain";
            break;
        case 1:
            description = "\u58a8\u306e\u91cd\u306d\u65b9\u3092\u5909\u3048\u307e\u3057\u305f";
            break;
        case 2:
            description = "\u062f\u0631\u0627\u0633\u0629 \u0628\u0627\u0644\u062d\u0628\u0631";
            break;
        default:
            break;
        }
        revisions += (r ? "," : "") + jsonText(rev) + R"(:{"id":)" + rev + R"(,"description":)" +
                     jsonText(description) + R"(,"created_on":)" + std::to_string(1700000000 + r * 100) +
                     R"(,"url":"https://net.example/wip/)" + n + "/" + rev + R"(","images":{)" + images + "}}";
    }
    return R"({"id":)" + n + R"(,"title":"Harbour at dawn","url":"https://net.example/wip/)" + n +
           R"(","created_on":1700000000,"privacy":"public",)" +
           R"("owner":[{"id":1,"username":"owner1","display_name":"Owner 1"},)" +
           R"({"id":2,"username":"owner2","display_name":"Owner 2"}],)" +
           R"("stats":{"views":3,"comments":60,"revisions":)" + std::to_string(count) +
           R"(},"mature_content":0,"revisions":{)" + revisions + "}}";
}

void PortfolioServer::setRevisionThread(long revision, long count)
{
    std::vector<State::ThreadComment> thread;
    for (long n = 1; n <= count; ++n)
        thread.push_back(
            {revision * 1000 + n, threadCommentText(kLongThreadProject, n), threadAuthor(n), 1700000000 + n * 60});
    std::lock_guard lock(state_->mutex);
    state_->revisionThreads[revision] = std::move(thread);
}

std::vector<long> PortfolioServer::revisionCommentIds(long revision) const
{
    std::lock_guard lock(state_->mutex);
    std::vector<long> ids;
    if (auto thread = state_->revisionThreads.find(revision); thread != state_->revisionThreads.end())
        for (const auto& comment : thread->second)
            ids.push_back(comment.id);
    return ids;
}

std::string PortfolioServer::userWipRecord(long n, const std::string& imageBase)
{
    const std::string id = std::to_string(200 + n);
    const std::string title = n == 1 ? "Harbour studies at dawn, in ink and wash, with the long walk home over the hill"
                              : n == 2 ? "\u6e2f\u306e\u591c\u660e\u3051 \u2014 \u58a8\u306e\u7fd2\u4f5c"
                              : n == 3 ? "\u062f\u0631\u0627\u0633\u0627\u062a \u0628\u0627\u0644\u062d\u0628\u0631"
                                       : "Work in progress " + std::to_string(n);
    // Newest first; each revision has tags of its own, the work's tags are their union.
    const std::vector<std::vector<std::string>> tags = {
        {"ink", "harbour"}, {"ink", "\u591c\u660e\u3051"}, {"\u062d\u0628\u0631", "sketch"}};
    std::string revisions;
    for (int r = 0; r < 3; ++r) {
        const std::string rev = std::to_string((200 + n) * 10 + r);
        std::string images;
        for (const auto& [name, width] :
             std::vector<std::pair<std::string, int>>{{"thumbnail", 115}, {"thumbnail_large", 202}, {"large", 808}})
            images += (images.empty() ? "" : ",") + jsonText(name) + R"(:{"url":")" + imageBase + "/covers/" +
                      std::to_string(200 + n) + "_" + std::to_string(width) + R"(.png","width":)" +
                      std::to_string(width) + R"(,"height":)" + std::to_string(width * 3 / 4) + "}";
        std::string list;
        for (const auto& tag : tags[std::size_t(r)])
            list += (list.empty() ? "" : ",") + jsonText(tag);
        revisions += (r ? "," : "") + jsonText(rev) + R"(:{"id":)" + rev + R"(,"description":"Step )" +
                     std::to_string(3 - r) + R"(","created_on":)" + std::to_string(1700000000 - n * 1000 - r * 100) +
                     R"(,"tags":[)" + list + R"(],"images":{)" + images + "}}";
    }
    return R"({"id":)" + id + R"(,"title":)" + jsonText(title) + R"(,"url":"https://net.example/wip/)" + id +
           R"(","created_on":)" + std::to_string(1700000000 - n * 1000) + R"(,"privacy":"public",)" +
           R"("owner":{"id":1,"username":"owner1","display_name":"Owner 1"},)" +
           R"("stats":{"views":3,"comments":2,"revisions":3},"mature_content":)" + (n == 1 ? "1" : "0") +
           R"(,"revisions":{)" + revisions + "}}";
}

std::string PortfolioServer::commentPage(long page)
{
    if (page > 10)
        return R"({"comments":[]})";
    std::string list;
    for (int i = 0; i < 5; ++i) {
        const long id = page * 100 + i;
        const std::string n = std::to_string(id);
        std::string text =
            i == 0   ? std::string(2000, 'x')
            : i == 1 ? "\u65e5\u672c\u8a9e\u306e\u30b3\u30e1\u30f3\u30c8 www.example.jp/\u4f5c\u54c1/" + n
            : i == 2 ? "\u0627\u0644\u0639\u0631\u0628\u064a\u0629 \u00e9t\u00e9"
            : i == 3 ? "Comment " + n + ", the whole series is at https://portfolio.example.net/gallery/" + n +
                           "/the-long-road-home-in-watercolour-and-ink-part-two"
                     : "Comment " + n;
        list += (i ? "," : "") + std::string(R"({"id":)") + std::to_string(id) + R"(,"comment":")" + text +
                R"(","created_on":)" + std::to_string(1700000000 + id) + R"(,"user":{"id":)" + std::to_string(i + 1) +
                R"(,"username":"reader)" + std::to_string(i + 1) + R"("}})";
    }
    return R"({"comments":[)" + list + "]}";
}

std::string PortfolioServer::threadCommentText(long project, long n)
{
    const std::string id = std::to_string(project * 1000 + n);
    switch (n % 10) {
    case 1: {
        std::string text = "A long note " + id + ":";
        for (int i = 0; i < 40; ++i)
            text += " the washes settle into the paper grain";
        return text;
    }
    case 2:
        return "\u7d20\u6674\u3089\u3057\u3044\u4f5c\u54c1\u3067\u3059\u3002\u8272\u306e\u91cd\u306d\u65b9\u304c"
               "\u7f8e\u3057\u3044 " +
               id;
    case 3:
        return "\u0639\u0645\u0644 \u0631\u0627\u0626\u0639\u060c \u0627\u0644\u0623\u0644\u0648\u0627\u0646 "
               "\u062c\u0645\u064a\u0644\u0629 " +
               id;
    case 4:
        return "See https://portfolio.example.net/gallery/" + id + " and www.example.org/ink for the steps";
    default:
        return "Comment " + id + " on project " + std::to_string(project);
    }
}

std::string PortfolioServer::threadComment(long project, long n, const std::string& imageBase)
{
    return R"({"id":)" + std::to_string(project * 1000 + n) + R"(,"comment":)" +
           jsonText(threadCommentText(project, n)) + R"(,"created_on":)" + std::to_string(1700000000 + n * 60) +
           R"(,"user":)" + userRecord(threadAuthor(n), imageBase) + "}";
}

std::vector<long> PortfolioServer::threadCommentIds(long project) const
{
    std::lock_guard lock(state_->mutex);
    std::vector<long> ids;
    if (auto thread = state_->threads.find(project); thread != state_->threads.end())
        for (const auto& comment : thread->second)
            ids.push_back(comment.id);
    return ids;
}

std::vector<std::string> PortfolioServer::collectionsHolding(long project) const
{
    return state_->ownCollections.holding(project);
}

void PortfolioServer::alsoCollect(long project)
{
    state_->ownCollections.alsoHold(project);
}

std::string PortfolioServer::collectionRecord(long id, const std::string& coverBase)
{
    const std::string n = std::to_string(id);
    std::string latest;
    for (long p = 1; p <= 3; ++p)
        latest += (p > 1 ? "," : "") + projectRecord(id * 10 + p, coverBase);
    return R"({"id":)" + n + R"(,"title":"Picks &amp; favourites )" + n + R"(","stats":{"items":)" +
           std::to_string(id * 3) + R"(},"owners":[{"id":1,"username":"owner1"}],"created_on":1690000000,)" +
           R"("modified_on":)" + std::to_string(1700000000 + (id % 3) * 100) +
           R"(,"privacy":"public","url":"https://net.example/collection/)" + n +
           R"(","is_following":0,"latest_projects":[)" + latest + "]}";
}

std::string PortfolioServer::fullProjectRecord(long id, const std::string& coverBase)
{
    static const char* const kNames[] = {"Zero", "One", "Two",   "Three", "Four",
                                         "Five", "Six", "Seven", "Eight", "Nine"};
    const std::string n = std::to_string(id);
    std::string record = projectRecord(id, coverBase);
    record.pop_back();
    const std::string name = kNames[id % 10];
    record +=
        R"(,"description":"Project )" + n +
        R"( in full","tags":["ink","sketch night"],"url":"https://net.example/gallery/)" + n +
        R"(","published_on":1700000000,"created_on":1690000000,"modified_on":1700000500,)" +
        R"("modules":[{"type":"image","src":")" + coverBase + "/covers/" + n + R"(_404.png","sizes":{"original":")" +
        coverBase + "/covers/" + n + R"(_404.png","max_1240":")" + coverBase + "/covers/" + n +
        R"(_404.png"},"width":404,"height":374,"full_bleed":0,"caption":"A cover"},)" +
        R"({"type":"text","text":"<p>Notes été 日本</p>"},)" +
        R"({"type":"embed","embed":"<iframe src=\"https://video.example/1\"></iframe>"}],)" +
        R"("styles":{"background":{"color":"ffffff"},"spacing":{"project":{"top_margin":20},"modules":{"bottom_margin":10}},)" +
        R"("text":{"title":{"font_family":"Arial","color":"#111111"},"paragraph":{"font_size":"12px"}}},)" +
        R"("html":"<div class=\"project\">)" + name + R"(</div>","custom_css":".project{margin:0}",)" +
        R"("copyright":{"license":"cc by-nc-sa","description":"Attribution-Noncommercial-Share Alike"},)" +
        R"("tools":[{"title":"Pelloc app","synonym":{"title":"Pelloc","url":"https://tools.example/pelloc"}},)" +
        R"({"title":"Ink"},{"synonym":{"url":"https://tools.example/none"}}],)" +
        R"("features":[{"site":{"name":"Gallery"},"featured_on":1700000100}],"mature_content":0,"privacy":"public"})";
    return record;
}

void PortfolioServer::setProjectsPage(long page, long firstId, int count)
{
    std::string body = R"({"projects":[)";
    for (int i = 0; i < count; ++i)
        body += (i ? "," : "") + projectRecord(firstId + i, baseURL());
    body += "]}";
    setProjectsPage(page, Reply{200, body});
}

void PortfolioServer::failNextSearches(Reply reply, int times)
{
    std::lock_guard lock(state_->mutex);
    for (int i = 0; i < times; ++i)
        state_->failures.push_back(reply);
}

void PortfolioServer::setUser(const std::string& username, const std::string& displayName)
{
    std::lock_guard lock(state_->mutex);
    state_->users[username] = displayName;
}

void PortfolioServer::setPerson(const std::string& identifier, long id)
{
    std::lock_guard lock(state_->mutex);
    state_->people[identifier] = id;
}

void PortfolioServer::setWip(long id, const std::string& title,
                             const std::vector<std::vector<std::string>>& revisionTags)
{
    const std::string n = std::to_string(id);
    std::string revisions;
    for (std::size_t i = 0; i < revisionTags.size(); ++i) {
        // Newest first: the first revision has the latest date.
        const std::string rev = std::to_string(id * 100 + long(i));
        std::string tags;
        for (const auto& tag : revisionTags[i])
            tags += (tags.empty() ? "" : ",") + jsonText(tag);
        revisions += (i ? "," : "") + jsonText(rev) + R"(:{"id":)" + rev + R"(,"created_on":)" +
                     std::to_string(1700000000 - long(i) * 100) + R"(,"tags":[)" + tags + "]}";
    }
    const std::string body = R"({"wip":{"id":)" + n + R"(,"title":)" + jsonText(title) +
                             R"(,"created_on":1700000000,)" +
                             R"("owner":{"id":1,"username":"owner1"},"stats":{"views":3,"comments":1,"revisions":)" +
                             std::to_string(revisionTags.size()) + R"(},"revisions":{)" + revisions + "}}}";
    std::lock_guard lock(state_->mutex);
    state_->wips[id] = body;
}

void PortfolioServer::useOwnersOf(long id, long fixture)
{
    std::lock_guard lock(state_->mutex);
    state_->ownersStandIns[id] = fixture;
}

void PortfolioServer::useModulesProject(long id)
{
    std::lock_guard lock(state_->mutex);
    state_->modulesProjects.insert(id);
}

void PortfolioServer::setMatureAccess(long id, long access)
{
    std::lock_guard lock(state_->mutex);
    state_->matureProjects[id] = access;
}

void PortfolioServer::setUploadFolder(const std::string& folder)
{
    std::lock_guard lock(state_->mutex);
    state_->uploads = folder;
}

void PortfolioServer::setUnreadComments(const std::string& content, long count)
{
    std::lock_guard lock(state_->mutex);
    state_->unread[content] = count;
}

long PortfolioServer::unreadComments(const std::string& content) const
{
    std::lock_guard lock(state_->mutex);
    auto it = state_->unread.find(content);
    return it == state_->unread.end() ? 0 : it->second;
}

void PortfolioServer::holdPath(const std::string& path)
{
    std::lock_guard lock(state_->mutex);
    state_->held.insert(path);
}

void PortfolioServer::releasePath(const std::string& path)
{
    std::lock_guard lock(state_->mutex);
    state_->held.erase(path);
    state_->changed.notify_all();
}

int PortfolioServer::waitingAt(const std::string& path) const
{
    std::lock_guard lock(state_->mutex);
    auto it = state_->waiting.find(path);
    return it == state_->waiting.end() ? 0 : it->second;
}

std::vector<PortfolioServer::Request> PortfolioServer::requests() const
{
    std::lock_guard lock(state_->mutex);
    return state_->log;
}

std::optional<PortfolioServer::Request> PortfolioServer::lastRequest() const
{
    std::lock_guard lock(state_->mutex);
    return state_->log.empty() ? std::nullopt : std::optional<Request>(state_->log.back());
}

std::vector<PortfolioServer::Request> PortfolioServer::requestsTo(const std::string& path) const
{
    std::vector<Request> out;
    for (auto& r : requests())
        if (r.path == path)
            out.push_back(r);
    return out;
}

std::string PortfolioServer::coverURL(long id, int width) const
{
    return baseURL() + "/covers/" + std::to_string(id) + "_" + std::to_string(width) + ".png";
}

std::string PortfolioServer::pictureURL(int width, int height) const
{
    return baseURL() + "/pictures/" + std::to_string(width) + "x" + std::to_string(height) + ".png";
}

std::string PortfolioServer::avatarURL(long id, int size) const
{
    return baseURL() + "/avatars/" + std::to_string(id) + "_" + std::to_string(size) + ".png";
}

int PortfolioServer::coversServed() const
{
    std::lock_guard lock(state_->mutex);
    return state_->covers;
}

std::string PortfolioServer::avatarURL(const std::string& imageBase, long id, int size)
{
    return imageBase + "/avatars/" + std::to_string(id) + "_" + std::to_string(size) + ".png";
}

std::string PortfolioServer::userRecord(long id, const std::string& imageBase)
{
    const std::string n = std::to_string(id);
    std::string images;
    for (int size : {50, 115, 138, 276})
        images += std::string(images.empty() ? "" : ",") + "\"" + std::to_string(size) +
                  "\":" + jsonText(avatarURL(imageBase, id, size));
    return R"({"id":)" + n + R"(,"username":"user)" + n + R"(","display_name":)" + jsonText(displayNameOf(id)) +
           R"(,"first_name":"First)" + n + R"(","last_name":"Last)" + n +
           R"(","city":"San Jose","state":"California","country":"United States","company":"Studio )" + n +
           R"(","occupation":"Illustrator","is_following":)" + (id % 2 ? "1" : "0") + R"(,"created_on":)" +
           std::to_string(1400000000 + id) + R"(,"images":{)" + images + R"(},"url":)" +
           jsonText(imageBase + "/user" + n) + R"(,"fields":["Illustration","Drawing"],"stats":{"followers":)" +
           std::to_string(10 * id) + R"(,"following":)" + n + R"(,"appreciations":)" + std::to_string(3 * id) +
           R"(,"comments":)" + std::to_string(2 * id) + R"(,"views":)" + std::to_string(100 * id) +
           R"(},"twitter":"user)" + n + R"(","links":[{"title":"Site","url":"https://example.net/)" + n +
           R"("}],"social_links":[{"service_name":"Twitter","url":"https://twitter.example/user)" + n +
           R"("}],"sections":{"About":"Drawing every day."},"features":[],"website":"https://example.net/)" + n +
           R"(","talent":{"rank":{"overall":{"percentile":90},"field":{"percentile":88,"title":"Illustration"}}}})";
}

std::string PortfolioServer::teamRecord(long id, const std::string& imageBase)
{
    const std::string n = std::to_string(id);
    return R"({"id":)" + n + R"(,"slug":"team)" + n + R"(","display_name":"Team )" + n +
           R"(","city":"Osaka","state":"","country":"Japan","website":"https://example.net/team)" + n +
           R"(","is_following":0,"created_on":1500000000,"images":{"50":)" +
           jsonText(avatarURL(imageBase, 500 + id, 50)) + R"(,"138":)" + jsonText(avatarURL(imageBase, 500 + id, 138)) +
           R"(},"url":)" + jsonText(imageBase + "/team" + n) +
           R"(,"fields":["Animation"],"stats":{"followers":40,"appreciations":5,)"
           R"("comments":6,"views":700,"members":)" +
           std::to_string(2 + id) + R"(},"twitter":"team)" + n +
           R"(","links":[],"sections":{},"features":[],"is_member":1,"is_admin":)" + (id == 1 ? "1" : "0") + "}";
}

} // namespace publish_testing
