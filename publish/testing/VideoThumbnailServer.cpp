/*
 * A loopback server for video thumbnails and descriptions, both kept in one map from path to
 * bytes. The setters fill the map, and the GET handler records the path, looks it up and may wait
 * before it answers. mutex_ guards the map, the record and the holding flag, while the waiting
 * itself is left to the TestServer.
 */
#include "publish/testing/VideoThumbnailServer.h"

#include "platform/foundation/archives/PropertyList.h"
#include "platform/net/testing/TestServer.h"

namespace publish_testing {

VideoThumbnailServer::VideoThumbnailServer() : server_(std::make_unique<TestServer>())
{
    server_->server.Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
        // The target as sent, escapes and all: what a client put in the path is what the test checks.
        const std::string path = request.target.substr(0, request.target.find('?'));
        bool hold = false;
        std::optional<std::string> bytes;
        {
            // Path, flag and bytes are taken in one locked step. A held request is thus already in
            // paths(), and a setFile made while it waits does not alter its answer.
            std::lock_guard lock(mutex_);
            paths_.push_back(path);
            hold = holding_;
            if (auto found = files_.find(path); found != files_.end())
                bytes = found->second;
        }
        // Waits with mutex_ free; otherwise release() and every other request would block on it.
        if (hold)
            server_->hold();
        if (!bytes) {
            response.status = 404;
            response.set_content("{\"error\":\"not found\"}", "application/json");
            return;
        }
        response.status = 200;
        response.set_content(*bytes, path.ends_with(".json") ? "application/json" : "image/jpeg");
    });
    server_->start();
}

VideoThumbnailServer::~VideoThumbnailServer()
{
    // Stops the handlers before the members they use are destroyed.
    server_->stop();
}

std::string VideoThumbnailServer::baseURL() const
{
    return server_->url("");
}

bool VideoThumbnailServer::pointSettingsAt(const std::string& path, const std::string& thumbnailWebDomain,
                                           const std::string& descriptionWebDomain) const
{
    auto settings = ns::PropertyListSerialization::propertyListWithContentsOfFile(path);
    auto dict = settings ? settings->dictionary() : nullptr;
    if (!dict)
        return false;
    // The web domains are only matched against the embed code, while the host entries carry this
    // server's base URL, where requests go.
    dict->setObject(ns::Value(thumbnailWebDomain), "EmbedThumbnailServiceWebDomain");
    dict->setObject(ns::Value(baseURL()), "EmbedThumbnailServiceImageHost");
    dict->setObject(ns::Value(descriptionWebDomain), "EmbedDescriptionServiceWebDomain");
    dict->setObject(ns::Value(baseURL()), "EmbedDescriptionServiceHost");
    return ns::PropertyListSerialization::writePropertyList(ns::Value(dict), path, ns::PropertyListFormat::XML);
}

void VideoThumbnailServer::setThumbnail(const std::string& id, std::string bytes)
{
    // The id goes in unescaped and is compared with the raw request target, so give it as the
    // client escapes it: "a%20b" matches /vi/a%20b/0.jpg, "a b" does not.
    setFile("/vi/" + id + "/0.jpg", std::move(bytes));
}

void VideoThumbnailServer::setDescription(const std::string& id, std::string body)
{
    setFile("/api/v2/video/" + id + ".json", std::move(body));
}

void VideoThumbnailServer::setFile(const std::string& path, std::string bytes)
{
    std::lock_guard lock(mutex_);
    files_[path] = std::move(bytes);
}

std::string VideoThumbnailServer::descriptionNaming(const std::string& path) const
{
    // The path is inserted as is, so it needs its leading slash and no character that JSON would
    // escape. The small thumbnail answers 404 unless set.
    return R"([{"id":123,"title":"A walk","url":"https:\/\/videos.example\/123","thumbnail_small":")" + baseURL() +
           R"(\/small.jpg","thumbnail_large":")" + baseURL() + path +
           R"(","user_name":"Ada","duration":62,"width":1280,"height":720,"embed_privacy":"anywhere"}])";
}

void VideoThumbnailServer::hold()
{
    std::lock_guard lock(mutex_);
    holding_ = true;
}

void VideoThumbnailServer::release()
{
    {
        // The flag is cleared before the waiting answers are let go, so requests that arrive
        // afterwards are not held.
        std::lock_guard lock(mutex_);
        holding_ = false;
    }
    server_->release();
}

void VideoThumbnailServer::waitUntilHeld(int count)
{
    // Takes no lock, because handlers need mutex_ to reach their wait.
    server_->waitUntilHeld(count);
}

std::vector<std::string> VideoThumbnailServer::paths() const
{
    std::lock_guard lock(mutex_);
    return paths_;
}

} // namespace publish_testing
