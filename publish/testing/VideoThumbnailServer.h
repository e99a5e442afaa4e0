#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class TestServer;

namespace publish_testing {

// The two video services of pasted embed code on the loopback address: thumbnails at /vi/<id>/0.jpg and video
// descriptions at /api/v2/video/<id>.json, each answering what the test scripted for that id and 404 for any
// other. Every path asked is recorded as it came (undecoded). With hold() on, answers wait until release().
class VideoThumbnailServer {
public:
    VideoThumbnailServer();
    ~VideoThumbnailServer();
    VideoThumbnailServer(const VideoThumbnailServer&) = delete;
    VideoThumbnailServer& operator=(const VideoThumbnailServer&) = delete;

    // "http://127.0.0.1:<port>".
    std::string baseURL() const;
    // Points the settings file's thumbnail and description hosts here and sets the web domains matched in the
    // code; false when the file could not be read or written.
    bool pointSettingsAt(const std::string& path, const std::string& thumbnailWebDomain = kThumbnailWebDomain,
                         const std::string& descriptionWebDomain = kDescriptionWebDomain) const;
    static constexpr const char* kThumbnailWebDomain = "thumbnails.example";
    static constexpr const char* kDescriptionWebDomain = "videos.example";

    // The thumbnail's bytes for that id (as JPEG by content type).
    void setThumbnail(const std::string& id, std::string bytes);
    // The description reply's body for that id, malformed or not.
    void setDescription(const std::string& id, std::string body);
    // The bytes served at any other path (a thumbnail a description names), 404 when not set.
    void setFile(const std::string& path, std::string bytes);
    // A description reply naming this server's `path` as the large thumbnail, as the service writes it.
    std::string descriptionNaming(const std::string& path) const;

    // Answers wait from now until release().
    void hold();
    void release();
    // Blocks until that many answers are waiting.
    void waitUntilHeld(int count = 1);

    std::vector<std::string> paths() const;

private:
    std::unique_ptr<TestServer> server_;
    // Guards the maps and paths_: the server's threads read and write them, the test too.
    mutable std::mutex mutex_;
    std::map<std::string, std::string> files_;
    std::vector<std::string> paths_;
    bool holding_ = false;
};

} // namespace publish_testing
