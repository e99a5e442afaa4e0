/*
 * Serves a made-up application catalogue, lookup results and icons over HTTP, while a test scripts
 * the answers and looks at the requests. One handler records the request, picks up an answer set
 * for its method and path, waits if that answer is held, and then drops the connection or builds a
 * body. The test's thread and the handler threads share the application list, the answers, the
 * request log and the hold state under one mutex, with a condition variable to wake the waiters. A
 * test that holds an answer calls waitUntilHeld and later release.
 */
#include "model/assets/testing/CatalogueServer.h"

#include "platform/graphics/Image.h"
#include "platform/graphics/ImageIO.h"
#include "platform/net/testing/TestServer.h"

#include <nlohmann/json.hpp>

#include <cstring>
#include <functional>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace voruza::testing {

namespace {

using json = nlohmann::json;

std::uint16_t portOf(const sockaddr_storage& address)
{
    if (address.ss_family == AF_INET)
        return ntohs(reinterpret_cast<const sockaddr_in&>(address).sin_port);
    if (address.ss_family == AF_INET6)
        return ntohs(reinterpret_cast<const sockaddr_in6&>(address).sin6_port);
    return 0;
}

// Closes the server's side of the connection from that client port, so the client sees it lost with no answer
// (also for a HEAD, which has no body to cut short). The connection's socket is found by its two ports.
void dropConnection(int serverPort, int clientPort)
{
    // Tries the descriptor numbers from 3 up, past the standard streams. Files, and listening
    // sockets, which have no peer, fail one of the two calls and are skipped. If the client runs
    // in this process, its end of the connection has the two ports the other way round and does
    // not match.
    for (int fd = 3; fd < 4096; ++fd) {
        sockaddr_storage local{}, peer{};
        socklen_t localLength = sizeof local, peerLength = sizeof peer;
        if (::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &localLength) != 0 ||
            ::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerLength) != 0)
            continue;
        // shutdown ends the connection in both directions but leaves the descriptor open, so it
        // still belongs to the server library, which closes it itself.
        if (portOf(local) == serverPort && portOf(peer) == clientPort) {
            ::shutdown(fd, SHUT_RDWR);
            return;
        }
    }
}

std::vector<std::string> idsOf(const std::string& query)
{
    std::vector<std::string> ids;
    const auto at = query.find("id=");
    if (at == std::string::npos)
        return ids;
    // For "id=12,34&x=1" the match is at 0 and the ampersand at 8, so 8 - 0 - 3 = 5 characters,
    // "12,34", are taken. Without an ampersand the count is huge and substr stops at the end of
    // the text.
    const std::string list = query.substr(at + 3, query.find('&', at) - at - 3);
    std::size_t start = 0;
    // The bound is inclusive so that an empty list, or one ending in a comma, still gives an empty
    // id.
    while (start <= list.size()) {
        const auto comma = list.find(',', start);
        ids.push_back(list.substr(start, comma - start));
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    return ids;
}

// A square icon of one colour, picked from the id, under a white disc: each application's icon tells itself apart.
std::string iconPNG(const std::string& appId, int side)
{
    auto image = cg::Image::create(side, side, cg::PixelFormat::RGBA8Premultiplied);
    // std::hash gives the same value for an id within one run, so repeated requests return the
    // same colour. It is split into three digits of base 180 (32400 is 180 squared), which puts
    // the channels between 40 and 219, short of the disc's white.
    const auto seed = std::hash<std::string>{}(appId);
    const std::uint8_t red = 40 + seed % 180, green = 40 + (seed / 180) % 180, blue = 40 + (seed / 32400) % 180;
    auto* pixels = image.mutableData();
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            auto* p = pixels + std::size_t(y) * image.bytesPerRow() + std::size_t(x) * 4;
            const int dx = x - side / 2, dy = y - side / 2;
            // The radius is a quarter of the side: at 180, 32400 / 16 = 2025, which is 45 squared.
            const bool disc = dx * dx + dy * dy < side * side / 16;
            p[0] = disc ? 255 : red;
            p[1] = disc ? 255 : green;
            p[2] = disc ? 255 : blue;
            p[3] = 255;
        }
    const auto bytes = cg::encodeImage(image, cg::ImageType::PNG);
    return std::string(bytes.begin(), bytes.end());
}

bool isIconPath(const std::string& path)
{
    return path.rfind(CatalogueServer::kIconPrefix, 0) == 0 && path.size() > 4 &&
           path.compare(path.size() - 4, 4, ".png") == 0;
}

} // namespace

CatalogueServer::CatalogueServer() : server_(std::make_unique<TestServer>())
{
    const auto handler = [this](const httplib::Request& req, httplib::Response& res) {
        CatalogueRequest recorded;
        recorded.method = req.method;
        recorded.path = req.target.substr(0, req.target.find('?'));
        if (const auto q = req.target.find('?'); q != std::string::npos)
            recorded.query = req.target.substr(q + 1);
        CatalogueAnswer answer;
        std::optional<std::string> stamp;
        {
            // The lock ends with this block because catalogueJSON and lookupJSON, used below, lock
            // mutex_ themselves.
            std::unique_lock lock(mutex_);
            requests_.push_back(recorded);
            changed_.notify_all();
            if (auto it = answers_.find({recorded.method, recorded.path}); it != answers_.end())
                answer = it->second;
            stamp = lastModified_;
            // The answer was copied before the wait, so setAnswer or clearAnswers has no effect on
            // one already held. The wait gives up the mutex, which lets other requests and
            // release() proceed.
            if (answer.held) {
                ++held_;
                changed_.notify_all();
                changed_.wait(lock, [this] { return released_; });
            }
        }
        if (answer.dropped) {
            dropConnection(server_->port, req.remote_port);
            return;
        }
        std::string body;
        // A set body comes first, even an empty one, then the built-in paths. For another path the
        // default 200 turns into 404, while a different status set by the test, such as 500, is
        // kept.
        if (answer.body)
            body = *answer.body;
        else if (recorded.path == kCataloguePath)
            body = catalogueJSON();
        else if (recorded.path == "/lookup")
            body = lookupJSON(recorded.query);
        else if (isIconPath(recorded.path)) {
            const std::string id =
                recorded.path.substr(std::strlen(kIconPrefix), recorded.path.size() - std::strlen(kIconPrefix) - 4);
            body = iconPNG(id, 180);
            answer.contentType = "image/png";
        } else
            answer.status = answer.status == 200 ? 404 : answer.status;
        res.status = answer.status;
        // The stamp goes out with whatever status was chosen. No If-Modified-Since is compared
        // here, so a 304 has to be set as an answer.
        if ((recorded.path == kCataloguePath || isIconPath(recorded.path)) && stamp)
            res.set_header("Last-Modified", *stamp);
        if (!body.empty())
            res.set_content(body, answer.contentType);
    };
    server_->server.Get(R"(/.*)", handler);
    server_->start();
}

CatalogueServer::~CatalogueServer()
{
    // Held handlers are let go first; otherwise they would still be waiting on released_ when the
    // server is told to stop.
    release();
    server_->stop();
}

int CatalogueServer::port() const
{
    return server_->port;
}

std::string CatalogueServer::url(const std::string& path) const
{
    return server_->url(path);
}

void CatalogueServer::setApps(std::vector<CatalogueApp> apps)
{
    std::lock_guard lock(mutex_);
    apps_ = std::move(apps);
}

void CatalogueServer::setDescription(std::string description)
{
    std::lock_guard lock(mutex_);
    description_ = std::move(description);
}

void CatalogueServer::setLastModified(std::optional<std::string> stamp)
{
    std::lock_guard lock(mutex_);
    lastModified_ = std::move(stamp);
}

void CatalogueServer::setAnswer(const std::string& method, const std::string& path, CatalogueAnswer answer)
{
    std::lock_guard lock(mutex_);
    answers_[{method, path}] = std::move(answer);
}

void CatalogueServer::clearAnswers()
{
    std::lock_guard lock(mutex_);
    answers_.clear();
}

void CatalogueServer::release()
{
    std::lock_guard lock(mutex_);
    // This is lasting: answers marked held that come up later are counted but do not wait.
    released_ = true;
    changed_.notify_all();
}

void CatalogueServer::waitUntilHeld(int count)
{
    std::unique_lock lock(mutex_);
    // held_ counts the answers held so far and does not go down on release, so count is a running
    // total, not the number waiting now. The wait has no time limit.
    changed_.wait(lock, [&] { return held_ >= count; });
}

std::vector<CatalogueRequest> CatalogueServer::requests() const
{
    std::lock_guard lock(mutex_);
    return requests_;
}

std::vector<CatalogueRequest> CatalogueServer::requestsWith(const std::string& method, const std::string& path) const
{
    std::vector<CatalogueRequest> found;
    for (const auto& request : requests())
        if (request.method == method && request.path == path)
            found.push_back(request);
    return found;
}

void CatalogueServer::clearRequests()
{
    std::lock_guard lock(mutex_);
    requests_.clear();
}

std::string CatalogueServer::catalogueJSON() const
{
    std::lock_guard lock(mutex_);
    json results = json::array();
    for (const auto& app : apps_) {
        json entry = {{"appId", app.appId}, {"urlScheme", app.urlScheme}};
        // An application without a category or categoryId gets an entry without that key, not one
        // with a null value.
        if (app.category)
            entry["category"] = *app.category;
        if (app.categoryId)
            entry["categoryId"] = *app.categoryId;
        results.push_back(entry);
    }
    return json{{"description", description_}, {"results", results}}.dump();
}

std::string CatalogueServer::lookupJSON(const std::string& query) const
{
    std::lock_guard lock(mutex_);
    json results = json::array();
    // Results follow the order of the ids asked for. An id no application has is left out, a
    // repeated id gives a repeated entry, and resultCount counts the entries found: two known ids
    // and one unknown give 2.
    for (const auto& id : idsOf(query))
        for (const auto& app : apps_)
            if (app.appId == id) {
                results.push_back({{"trackName", app.title},
                                   {"artistId", 90001},
                                   {"artistName", app.artistName},
                                   {"bundleId", app.bundleId},
                                   {"artworkUrl512", app.artwork},
                                   {"supportedDevices", app.devices}});
                break;
            }
    return json{{"resultCount", results.size()}, {"results", results}}.dump();
}

} // namespace voruza::testing
