#include "publish/base/testing/PortfolioServer.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/testing/MainLoopWait.h"
#include "platform/foundation/testing/RemoveTree.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/ImageIO.h"
#include "platform/net/testing/TestServer.h"

#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <mutex>
#include <optional>
#include <regex>
#include <set>

namespace publish_testing {

struct PortfolioServer::State {
    TestServer http;
    // Guards everything below; handlers run on the server's threads.
    mutable std::mutex mutex;
    std::condition_variable changed;
    std::map<long, Reply> pages;
    std::deque<Reply> failures;
    std::map<std::string, std::string> users;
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
    std::string folder; // of the settings file; the test's thread only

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

    void record(const httplib::Request& req)
    {
        const auto mark = req.target.find('?');
        Request entry{req.method, req.path, mark == std::string::npos ? "" : req.target.substr(mark + 1),
                      {},         {},       req.body};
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
};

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
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "\"";
}

} // namespace

PortfolioServer::PortfolioServer() : state_(std::make_unique<State>())
{
    State& s = *state_;
    // Every request is logged, may be held, and gets a scripted answer before its route's.
    const auto scripted = [&s](const httplib::Request& req, httplib::Response& res) {
        s.record(req);
        s.waitIfHeld(req.path);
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
        if (name.empty()) {
            res.status = 404;
            res.set_content(R"({"valid":false,"code":0})", "application/json");
            return;
        }
        res.set_content(R"({"user":{"id":1,"username":)" + jsonText(req.matches[1]) + R"(,"display_name":)" +
                            jsonText(name) + "}}",
                        "application/json");
    });
    s.http.server.Get(R"(/covers/(\d+)_(\d+)\.png)", [&s](const httplib::Request& req, httplib::Response& res) {
        s.waitIfHeld(req.path);
        {
            std::lock_guard lock(s.mutex);
            ++s.covers;
        }
        res.set_content(coverPNG(std::atol(req.matches[1].str().c_str()), std::atoi(req.matches[2].str().c_str())),
                        "image/png");
    });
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

int PortfolioServer::coversServed() const
{
    std::lock_guard lock(state_->mutex);
    return state_->covers;
}

} // namespace publish_testing
