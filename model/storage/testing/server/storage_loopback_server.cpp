// The scripted storage service for a program under test:
//   storage_loopback_server <tree> <page size> [--answers <file>] [--log <file>] [--shared <folder> incoming|outgoing]
//                           [--image-service] [--notifications]
// stores the folder tree's folders and files under "/" (a file's type from its extension, in the order of their
// paths, so later names list as newer), lists a directory <page size> children to a page (0: all; a "limit" the
// client sends wins), prints "port <n>" once it listens and serves until its standard input closes.
// The answers file is read again at every request, so a script can rewrite it while the server runs; one rule a
// line, "<method or *> <path, or a prefix ending in *> <status or drop>" (the path with its escapes decoded), and the
// first rule that matches answers the request in place of the store ("drop": the status line and the first bytes, then
// the connection closes). Lines beginning "#" are skipped. The log gets one JSON line per answered request: method,
// path (as sent), query, status, dropped, the lower-cased headers and, for a JSON body, the body. "--shared" names a
// folder of the tree (by its path in the tree) whose listing entry tells it is shared.
// "--image-service" serves the loopback image service over the same store on the same port, under "/api", and
// renders a stored PSD's picture as its rendition; and
// "--notifications" answers the notification service's POST "/vqn/v1/notifications" with 201 (the answers file can
// script another status), so the port is also the notification host.
#include "model/assets/psd/testing/ImageServiceTestServer.h"
#include "model/storage/testing/ScriptedStorageServer.h"

#include "platform/foundation/text/Data.h"
#include "platform/foundation/files/MimeTypes.h"
#include "platform/foundation/urls/URL.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/ImageIO.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using voruza::testing::RecordedRequest;
using voruza::testing::ScriptedStorageServer;
using voruza::testing::StorageAnswer;

// A path of the tree as the service's clients send it: each component percent-encoded.
std::string storePath(const fs::path& relative)
{
    std::string path;
    for (const auto& component : relative)
        path += "/" + ns::percentEncode(component.string(), ns::URLAllowed::PathSegment);
    return path;
}

// A stored picture as a PNG no longer on its longest side than asked (0: full size), so a tile shows its own file;
// bytes that are no picture give no rendition.
std::optional<cg::Image> pictureOf(const std::uint8_t* bytes, std::size_t size)
{
    try {
        cg::Image picture = cg::decodeImage(bytes, size);
        if (picture.width() > 0 && picture.height() > 0)
            return picture;
    } catch (const cg::ImageError&) {
        // Not a picture (a PSD, a video): such a file has no rendition and no pixel size.
    }
    return std::nullopt;
}

std::string renditionOf(const std::string& stored, std::uint64_t longestSide,
                        voruza::testing::ImageServiceTestServer* images)
{
    auto decoded = pictureOf(reinterpret_cast<const std::uint8_t*>(stored.data()), stored.size());
    // With the image service, a PSD's rendition is the picture it makes of the document, as the service's is.
    if (!decoded && images && stored.rfind("8BPS", 0) == 0)
        if (const auto png = images->pictureOfPSD(stored))
            decoded = pictureOf(reinterpret_cast<const std::uint8_t*>(png->data()), png->size());
    if (!decoded)
        return {};
    const cg::Image& picture = *decoded;
    const double longest = double(std::max(picture.width(), picture.height()));
    const double scale = longestSide == 0 ? 1.0 : std::min(1.0, double(longestSide) / longest);
    const int width = std::max(1, int(std::lround(picture.width() * scale)));
    const int height = std::max(1, int(std::lround(picture.height() * scale)));
    auto context = cg::BitmapContext::create(width, height);
    context->drawImage(picture, {0, 0, double(width), double(height)});
    const auto png = cg::encodeImage(context->makeImage(), cg::ImageType::PNG);
    return std::string(png.begin(), png.end());
}

bool seed(ScriptedStorageServer& server, const fs::path& tree)
{
    std::error_code error;
    std::vector<fs::path> entries;
    for (fs::recursive_directory_iterator it(tree, error), end; !error && it != end; it.increment(error))
        entries.push_back(it->path());
    if (error) {
        std::fprintf(stderr, "cannot read %s: %s\n", tree.c_str(), error.message().c_str());
        return false;
    }
    // Sorted paths put every folder before what it holds.
    std::sort(entries.begin(), entries.end());
    for (const fs::path& entry : entries) {
        const std::string path = storePath(entry.lexically_relative(tree));
        if (fs::is_directory(entry)) {
            server.storeDirectory(path);
            continue;
        }
        const auto contents = ns::Data::dataWithContentsOfFile(entry.string());
        if (!contents) {
            std::fprintf(stderr, "cannot read %s\n", entry.c_str());
            return false;
        }
        std::string extension = entry.extension().string();
        if (!extension.empty())
            extension.erase(0, 1);
        // A picture is listed as the service lists one: renderable, with its pixel size.
        std::string metadata;
        if (const auto picture = pictureOf(contents->bytes(), contents->length()))
            metadata = R"({"renderable": true, "width": )" + std::to_string(picture->width()) + R"(, "height": )" +
                       std::to_string(picture->height()) + "}";
        // A PSD is listed with the kit's own type, as the service lists one, so the browser makes it a PSD file.
        const std::string type = extension == "psd"
                                     ? std::string("image/vnd.voruza.tamsor")
                                     : ns::mimeTypeForExtension(extension).value_or("application/octet-stream");
        server.storeFile(path, std::string(contents->view()), type, metadata);
    }
    return true;
}

bool matches(const std::string& pattern, const std::string& text)
{
    if (!pattern.empty() && pattern.back() == '*')
        return text.rfind(pattern.substr(0, pattern.size() - 1), 0) == 0;
    return pattern == text;
}

std::string withoutTrailingSlash(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// The first rule of the answers file that matches the request; none when the file is missing or no rule does.
std::optional<StorageAnswer> scriptedAnswer(const std::string& file, const RecordedRequest& request)
{
    const auto contents = ns::Data::dataWithContentsOfFile(file);
    if (!contents)
        return std::nullopt;
    const std::string requestPath = withoutTrailingSlash(ns::percentDecode(request.path).value_or(request.path));
    std::istringstream lines{std::string(contents->view())};
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string method, path, outcome;
        if (!(words >> method >> path >> outcome) || method.front() == '#')
            continue;
        if ((method != "*" && method != request.method) || !matches(withoutTrailingSlash(path), requestPath))
            continue;
        if (outcome == "drop")
            return StorageAnswer::dropped();
        StorageAnswer answer;
        answer.status = std::atoi(outcome.c_str());
        if (answer.status < 100 || answer.status > 599) {
            std::fprintf(stderr, "answers: no status in \"%s\"\n", line.c_str());
            continue;
        }
        answer.body = R"({"reason":"scripted"})";
        return answer;
    }
    return std::nullopt;
}

// One JSON line per request, flushed at once so a script reads it while the server runs.
class RequestLog {
public:
    explicit RequestLog(const std::string& path) : out_(path, std::ios::app) {}
    bool good() const { return bool(out_); }

    void write(const RecordedRequest& request)
    {
        nlohmann::json line = {{"method", request.method}, {"path", request.path},       {"query", request.query},
                               {"status", request.status}, {"dropped", request.dropped}, {"headers", request.headers}};
        // A JSON body (a notice's envelope, an image operation's document) is what a script reads; uploads' bytes
        // stay out of the log.
        const std::string type = request.header("content-type").value_or("");
        const std::string media = type.substr(0, type.find(';'));
        if (media == "application/json" || (media.size() > 5 && media.compare(media.size() - 5, 5, "+json") == 0 &&
                                            media.rfind("application/", 0) == 0))
            line["body"] = request.body;
        std::lock_guard lock(mutex_);
        out_ << line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
        out_.flush();
    }

private:
    std::mutex mutex_; // guards out_: the server answers on several threads
    std::ofstream out_;
};

// The image service's answer to a request the storage port received under "/api", passed on to it as sent.
StorageAnswer forwarded(httplib::Client& images, const RecordedRequest& request)
{
    httplib::Headers headers;
    std::string contentType = "application/octet-stream";
    for (const auto& [name, value] : request.headers) {
        if (name == "content-type")
            contentType = value;
        // The relay's client decodes a compressed answer, so the service is asked for none, and none is claimed.
        else if (name != "host" && name != "content-length" && name != "connection" && name != "transfer-encoding" &&
                 name != "accept-encoding")
            headers.emplace(name, value);
    }
    const std::string target = request.path + (request.query.empty() ? "" : "?" + request.query);
    httplib::Result result = request.method == "GET"    ? images.Get(target, headers)
                             : request.method == "PUT"  ? images.Put(target, headers, request.body, contentType)
                             : request.method == "POST" ? images.Post(target, headers, request.body, contentType)
                                                        : images.Delete(target, headers, request.body, contentType);
    StorageAnswer answer;
    if (!result) {
        answer.status = 502;
        answer.body = R"({"reason":"the image service did not answer"})";
        return answer;
    }
    answer.status = result->status;
    answer.body = result->body;
    answer.contentType = result->get_header_value("Content-Type");
    for (const auto& [name, value] : result->headers) {
        std::string lower = name;
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
        if (lower != "content-type" && lower != "content-length" && lower != "connection" && lower != "keep-alive" &&
            lower != "content-encoding")
            answer.headers[name] = value;
    }
    return answer;
}

int usage()
{
    std::fprintf(stderr, "usage: storage_loopback_server <tree> <page size> [--answers <file>] [--log <file>] "
                         "[--shared <path> incoming|outgoing]... [--image-service] [--notifications]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
        return usage();
    const fs::path tree = argv[1];
    char* end = nullptr;
    const long pageSize = std::strtol(argv[2], &end, 10);
    if (*end != '\0' || pageSize < 0)
        return usage();
    std::string answers;
    std::unique_ptr<RequestLog> log;
    std::vector<std::pair<std::string, int>> shared;
    bool imageService = false;
    bool notifications = false;
    for (int i = 3; i < argc; ++i) {
        if (std::strcmp(argv[i], "--answers") == 0 && i + 1 < argc) {
            answers = argv[++i];
        } else if (std::strcmp(argv[i], "--log") == 0 && i + 1 < argc) {
            log = std::make_unique<RequestLog>(argv[++i]);
            if (!log->good()) {
                std::fprintf(stderr, "cannot write the log %s\n", argv[i]);
                return 1;
            }
        } else if (std::strcmp(argv[i], "--shared") == 0 && i + 2 < argc) {
            const std::string direction = argv[i + 2];
            if (direction != "incoming" && direction != "outgoing")
                return usage();
            shared.emplace_back(argv[i + 1], direction == "outgoing" ? 1 : 2);
            i += 2;
        } else if (std::strcmp(argv[i], "--image-service") == 0) {
            imageService = true;
        } else if (std::strcmp(argv[i], "--notifications") == 0) {
            notifications = true;
        } else {
            return usage();
        }
    }

    ScriptedStorageServer server;
    server.enableStore();
    std::unique_ptr<voruza::testing::ImageServiceTestServer> images;
    if (imageService)
        images = std::make_unique<voruza::testing::ImageServiceTestServer>(server);
    server.serveStoredRenditions(
        [images = images.get()](const std::string& stored, std::uint64_t longestSide, const std::string&) {
            return renditionOf(stored, longestSide, images);
        });
    server.setListingPageSize(std::size_t(pageSize));
    if (!seed(server, tree))
        return 1;
    for (const auto& [path, collaboration] : shared)
        server.setCollaboration(storePath(fs::path(path).relative_path()), collaboration);
    if (notifications)
        server.on("POST", "/vqn/v1/notifications", StorageAnswer{201});
    std::unique_ptr<httplib::Client> toImages;
    if (images) {
        images->start();
        toImages = std::make_unique<httplib::Client>(images->baseURL().substr(0, images->baseURL().rfind("/api")));
        toImages->set_read_timeout(300);
    }
    if (!answers.empty() || toImages)
        server.answerFirst([answers, images = toImages.get()](const RecordedRequest& request) {
            std::optional<StorageAnswer> answer;
            if (!answers.empty())
                answer = scriptedAnswer(answers, request);
            if (!answer && images && (request.path == "/api" || request.path.rfind("/api/", 0) == 0))
                answer = forwarded(*images, request);
            return answer;
        });
    if (log)
        server.observeRequests([&log = *log](const RecordedRequest& request) { log.write(request); });

    std::printf("port %d\n", server.port());
    std::fflush(stdout);
    std::string line;
    while (std::getline(std::cin, line)) {
    }
    if (images)
        images->stop();
    return 0;
}
