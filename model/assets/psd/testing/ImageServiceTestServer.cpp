/*
 * Imitates the image service over HTTP for tests, with Python tools doing the PSD work and a
 * scripted storage server holding the files. Each request is recorded, answered by operation() or
 * manifest(), then passed to a common responder that applies a fault armed for that name. Requests
 * are handled on server threads while the test runs on its own, so one mutex guards the request
 * log, the fault queues, the release counter and the render log. A held request waits on a
 * condition variable until release() or stop(). PSD work is done in numbered scratch folders below
 * work_, which the destructor removes once the server has stopped.
 */
#include "model/assets/psd/testing/ImageServiceTestServer.h"

#include "model/storage/testing/ScriptedStorageServer.h"
#include "platform/foundation/archives/JSON.h"
#include "platform/foundation/testing/Command.h"
#include "platform/foundation/testing/MainLoopWait.h"
#include "platform/foundation/testing/RemoveTree.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/ImageIO.h"
#include "platform/net/testing/TestServer.h"
#include "platform/security/Digest.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace voruza::testing {

// What a handler wants sent, kept apart from the HTTP response so that a fault can still replace
// or alter it. The defaults describe a successful JSON answer.
struct ImageServiceTestServer::Answer {
    int status = 200;
    std::map<std::string, std::string> headers;
    std::string body;
    std::string contentType = "application/json";

    // The status is repeated in the body: error(404, "no such operation") gives
    // {"code":404,"message":"no such operation"}.
    static Answer error(int status, const std::string& message)
    {
        Answer answer;
        answer.status = status;
        answer.body = R"({"code":)" + std::to_string(status) + R"(,"message":")" + message + R"("})";
        return answer;
    }
};

namespace {

const std::string kToolsDir = PELLOC_PSD_TOOLS_DIR;

// A 1 × 1 opaque white PNG, the image every non-PSD operation returns.
const std::string
    kPixel("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x01\0\0\0\x01\x08\x02\0\0\0\x90wS\xde\0\0\0\x0cIDAT\x08\xd7"
           "c\xf8\xff\xff?\0\x05\xfe\x02\xfe\xa7\x35\x81\x84\0\0\0\0IEND\xae\x42\x60\x82",
           69);

std::string lower(std::string text)
{
    for (char& c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string readFile(const std::string& path)
{
    // A file that cannot be opened reads as an empty string, so callers that must tell the two
    // apart have to check for the file first.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFile(const std::string& path, const std::string& bytes)
{
    // Missing parent folders are made first, as an output stream creates the file but not its
    // folder. Component paths such as "a/b.png" depend on this.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string quoted(const std::string& path)
{
    return ns::testing::shellQuoted(path);
}

// Runs a Python script from the tools folder and reports whether it exited with 0. The arguments
// go to a shell, so callers quote each path themselves. Error text is merged into the output,
// where a caller can use it in its answer.
bool runTool(const std::string& script, const std::string& arguments, std::string* output)
{
    // Starts as a failure, so a run that sets no status is not taken for a success.
    int status = -1;
    *output = ns::testing::run(
        ns::testing::python3() + " " + quoted(kToolsDir + "/" + script) + " " + arguments + " 2>&1", &status);
    return status == 0;
}

std::string md5Of(const std::string& bytes)
{
    auto digest = sec::md5(std::string_view(bytes));
    return sec::hexString(digest);
}

// The parameter value of a header such as "multipart/related; boundary=x": a token or a quoted string.
std::optional<std::string> parameter(const std::string& header, const std::string& name)
{
    const std::string key = name + "=";
    // The search runs on a lowered copy, but the value is cut from the original: a boundary is
    // case-sensitive. The position fits both strings because lower() changes bytes in place and
    // keeps the length.
    auto at = lower(header).find(key);
    if (at == std::string::npos)
        return std::nullopt;
    std::string rest = header.substr(at + key.size());
    if (!rest.empty() && rest[0] == '"') {
        auto end = rest.find('"', 1);
        return end == std::string::npos ? std::nullopt : std::optional<std::string>(rest.substr(1, end - 1));
    }
    // Without a terminator, find_first_of gives npos and substr takes the rest of the header.
    auto end = rest.find_first_of("; \t");
    return rest.substr(0, end);
}

struct Part {
    std::string contentId;
    std::string body;
};

// The parts of a multipart body, in order; none when it is not one.
std::optional<std::vector<Part>> parts(const std::string& body, const std::string& boundary)
{
    const std::string delimiter = "--" + boundary;
    std::vector<Part> list;
    // Text before the first delimiter is skipped.
    std::size_t at = body.find(delimiter);
    if (at == std::string::npos)
        return std::nullopt;
    // At the top of each round, at points to a delimiter. What follows it decides: "--" ends the
    // body, a line break opens another part, and anything else makes the whole body unreadable. A
    // body that stops before the closing delimiter is refused too.
    while (true) {
        at += delimiter.size();
        if (body.compare(at, 2, "--") == 0)
            return list;
        if (body.compare(at, 2, "\r\n") != 0)
            return std::nullopt;
        at += 2;
        auto headersEnd = body.find("\r\n\r\n", at);
        if (headersEnd == std::string::npos)
            return std::nullopt;
        Part part;
        std::istringstream headers(body.substr(at, headersEnd - at));
        for (std::string line; std::getline(headers, line);) {
            // getline splits at the line feed only, so the carriage return is still on the line.
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            auto colon = line.find(':');
            if (colon != std::string::npos && lower(line.substr(0, colon)) == "content-id") {
                std::string id = line.substr(colon + 1);
                id.erase(0, id.find_first_not_of(" \t"));
                // The angle brackets are removed so that the id "<r0>" compares equal to the "r0"
                // in a "cid:r0" href.
                if (id.size() >= 2 && id.front() == '<' && id.back() == '>')
                    id = id.substr(1, id.size() - 2);
                part.contentId = id;
            }
        }
        // The line break before a delimiter belongs to the delimiter, not to the part. It is
        // included in the search so that binary bodies keep their exact length.
        auto next = body.find("\r\n" + delimiter, headersEnd + 4);
        if (next == std::string::npos)
            return std::nullopt;
        part.body = body.substr(headersEnd + 4, next - headersEnd - 4);
        list.push_back(std::move(part));
        // Skips that line break, so that at points to the dashes again as the loop expects.
        at = next + 2;
    }
}

// The hrefs of an input: {"href": …} or an array of them; none when the input has another form.
std::optional<std::vector<std::string>> hrefsOf(const ns::Value& input)
{
    std::vector<std::string> hrefs;
    // Adds the href of one object, or returns false when there is no non-empty string. One bad
    // entry makes the whole input unusable rather than shortening the list.
    auto one = [&](const ns::Value& value) {
        auto object = value.dictionary();
        const std::string* href = object ? object->objectForKey("href").string() : nullptr;
        if (!href || href->empty())
            return false;
        hrefs.push_back(*href);
        return true;
    };
    if (auto list = input.array()) {
        // An empty list is refused, so a successful result holds at least one href; operation()
        // relies on this when it takes the first file of an input.
        if (list->empty())
            return std::nullopt;
        for (const auto& value : *list)
            if (!one(value))
                return std::nullopt;
    } else if (!one(input)) {
        return std::nullopt;
    }
    return hrefs;
}

// A component path of a manifest that names a file below its folder.
bool isSafeComponentPath(const std::string& path)
{
    if (path.empty() || path[0] == '/' || path.find('\0') != std::string::npos)
        return false;
    // The path is checked segment by segment, so "a..b/c" is accepted while "a/../b" and "a//b"
    // are refused.
    std::istringstream segments(path);
    for (std::string segment; std::getline(segments, segment, '/');)
        if (segment.empty() || segment == "." || segment == "..")
            return false;
    return true;
}

struct ComponentEntry {
    std::string id;
    std::string path;
};

// Walks a manifest tree and lists a node's own components before those of its children. Components
// without a string path are left out. The depth limit bounds the recursion on deeply nested input;
// nodes below it are ignored.
void collectComponents(const ns::Value& node, std::vector<ComponentEntry>& components, int depth)
{
    auto object = node.dictionary();
    if (!object || depth > 256)
        return;
    if (auto list = object->objectForKey("components").array())
        for (const auto& component : *list)
            if (auto entry = component.dictionary())
                if (const std::string* path = entry->objectForKey("path").string())
                    components.push_back({entry->objectForKey("id").stringOr(), *path});
    if (auto children = object->objectForKey("children").array())
        for (const auto& child : *children)
            collectComponents(child, components, depth + 1);
}

// A PNG drawn to the width or the height asked (the other side following), or as it is with neither.
std::optional<std::string> scaledPicture(const std::string& png, const ns::Value& width, const ns::Value& height)
{
    cg::Image picture;
    try {
        picture = cg::decodeImage(reinterpret_cast<const std::uint8_t*>(png.data()), png.size());
    } catch (const cg::ImageError&) {
        return std::nullopt; // no picture was made of the file
    }
    if (picture.isNull() || picture.width() <= 0 || picture.height() <= 0)
        return std::nullopt;
    // The width wins when both sides are given, and the proportions are kept. A 400 × 200 picture
    // asked for at width 100 gets scale 0.25 and becomes 100 × 50. Zero and negative sizes count
    // as not given.
    double scale = 1;
    if (width.isNumber() && width.doubleValue() > 0)
        scale = width.doubleValue() / picture.width();
    else if (height.isNumber() && height.doubleValue() > 0)
        scale = height.doubleValue() / picture.height();
    // Rounding could reach 0 on a thin picture: 1000 × 2 at width 100 gives a height of 0.2.
    // Neither side goes below 1.
    const int w = std::max(1, int(std::lround(picture.width() * scale)));
    const int h = std::max(1, int(std::lround(picture.height() * scale)));
    auto context = cg::BitmapContext::create(w, h);
    context->drawImage(picture, {0, 0, double(w), double(h)});
    const auto bytes = cg::encodeImage(context->makeImage(), cg::ImageType::PNG);
    return std::string(bytes.begin(), bytes.end());
}

// Reads a comma-separated string, taking the first run of digits in each item: "layer:12,7" gives
// 12 and 7. Items without digits are skipped, and a value that is not a string gives an empty
// list.
std::vector<long> layerIdsOf(const ns::Value& exportLayerIDs)
{
    std::vector<long> ids;
    if (const std::string* text = exportLayerIDs.string()) {
        std::istringstream in(*text);
        for (std::string item; std::getline(in, item, ',');)
            if (auto digits = item.find_first_of("0123456789"); digits != std::string::npos)
                ids.push_back(std::strtol(item.c_str() + digits, nullptr, 10));
    }
    return ids;
}

} // namespace

ImageServiceTestServer::ImageServiceTestServer(ScriptedStorageServer& storage)
    : storage_(storage), server_(std::make_unique<TestServer>())
{
    // mkdtemp replaces the X characters in place with a unique suffix, so the pattern has to be a
    // writable string and holds the real folder name afterwards.
    std::string pattern = std::filesystem::temp_directory_path().string() + "/image-service-XXXXXX";
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    work_ = pattern;

    auto record = [this](const httplib::Request& req) {
        ImageServiceRequest recorded;
        recorded.method = req.method;
        recorded.path = req.path;
        recorded.target = req.target;
        // Names are lowered because HTTP header names ignore case; the handlers look them up as
        // "content-type" or "if-match". When a header is repeated, the last value stays.
        for (const auto& [name, value] : req.headers)
            recorded.headers[lower(name)] = value;
        recorded.body = req.body;
        {
            // The lock covers only the append. It is released before the main loop is woken, so a
            // test that then calls requests() does not wait for this thread.
            std::lock_guard lock(mutex_);
            requests_.push_back(recorded);
        }
        // A test turning the main loop until a request arrives looks again.
        ns::testing::wakeMain();
        return recorded;
    };
    // The answer is already computed when this runs, so a fault changes what the client sees but
    // not what the request did: a PUT answered with a fault status has still stored its PSD. The
    // order is hold, delay, status, then the way the body is sent.
    auto respond = [this](const std::string& name, Answer answer, httplib::Response& res) {
        auto armed = takeFault(name);
        std::optional<ImageServiceFault> fault;
        if (armed) {
            fault = armed->fault;
            if (fault->held)
                hold(armed->releasesBefore);
        }
        if (fault && fault->delay.count() > 0)
            ns::Clock::current()->sleepFor(fault->delay);
        // A fault status of 0 leaves the computed answer as it is.
        if (fault && fault->status)
            answer = Answer::error(fault->status, "fault");
        res.status = answer.status;
        for (const auto& [header, value] : answer.headers)
            res.set_header(header, value);
        if (fault && fault->dropsConnection) {
            // A length the body never reaches: the provider's refusal after half of it closes the socket.
            auto sent = std::make_shared<bool>(false);
            // For a body of 1000 bytes, the length announced is 2024 and 500 bytes are sent before
            // the provider gives up.
            std::string half = answer.body.substr(0, answer.body.size() / 2);
            res.set_content_provider(answer.body.size() + 1024, answer.contentType,
                                     [half, sent](size_t, size_t, httplib::DataSink& sink) {
                                         if (*sent)
                                             return false;
                                         *sent = true;
                                         sink.write(half.data(), half.size());
                                         return true;
                                     });
            // Returning here keeps the set_content call below from replacing the provider.
            return;
        }
        // The value contains a space, so it is valid only in quotes. It must match the delimiters
        // that the POST route writes into the body for the same fault.
        if (fault && fault->quotedBoundary)
            answer.contentType =
                "multipart/related; boundary=\"" + std::string("B q") + "\"; type=\"application/json\"";
        if (!answer.body.empty())
            res.set_content(answer.body, answer.contentType);
    };
    // The pattern takes a single word after "/api/", so manifest addresses, which have more
    // segments, do not match it.
    server_->server.Post(R"(/api/(\w+))", [this, record, respond](const httplib::Request& req, httplib::Response& res) {
        const std::string name = req.matches[1];
        auto recorded = record(req);
        // The fault is only looked at here, because it affects how the body is written. respond()
        // takes it off the queue later.
        std::optional<ImageServiceFault> peek;
        {
            std::lock_guard lock(mutex_);
            auto found = faults_.find(name);
            if (found != faults_.end() && !found->second.empty())
                peek = found->second.front().fault;
        }
        Answer answer = operation(name, recorded);
        // An error answer has no parts to rewrite and is left alone.
        if (peek && answer.status == 200) {
            // The boundary and the first part's id are chosen as the answer is written.
            if (peek->quotedBoundary) {
                const std::string from = "--B0undary";
                // The search resumes after the 5 characters just written. The closing delimiter
                // starts with the same text, so it is changed along with the others.
                for (auto at = answer.body.find(from); at != std::string::npos; at = answer.body.find(from, at))
                    answer.body.replace(at, from.size(), "--B q"), at += 5;
            }
            if (peek->hostileContentId) {
                // The id stands in two places, the href in the document and the Content-ID of the
                // part. Both are changed so that they still name each other.
                for (const std::string& from : {std::string("cid:r0"), std::string("<r0>")}) {
                    auto at = answer.body.find(from);
                    if (at != std::string::npos)
                        answer.body.replace(at, from.size(),
                                            from[0] == 'c' ? "cid:" + *peek->hostileContentId
                                                           : "<" + *peek->hostileContentId + ">");
                }
            }
        }
        respond(name, std::move(answer), res);
    });
    auto manifestRoute = [this, record, respond](const httplib::Request& req, httplib::Response& res) {
        auto recorded = record(req);
        // Storage keeps a file under its path as sent, escapes and all; the PSD's href is read from the target
        // as sent too, or a name with a space would be stored where no storage request finds it.
        const std::string sent = req.target.substr(0, req.target.find('?'));
        // For the target "/api/psd/a%20b.psd/manifest" the prefix and the suffix are cut off and
        // "/a%20b.psd" remains, with its leading slash. If the target does not start with the
        // plain prefix, the matched path is used and the slash is put back.
        const std::string prefix = "/api/psd", suffix = "/manifest";
        const std::string href = sent.rfind(prefix, 0) == 0 && sent.size() > prefix.size() + suffix.size()
                                     ? sent.substr(prefix.size(), sent.size() - prefix.size() - suffix.size())
                                     : "/" + std::string(req.matches[1]);
        const std::string dcx = req.has_param("dcx") ? req.get_param_value("dcx") : "";
        respond("manifest", manifest(recorded, href, dcx), res);
    };
    // Both methods share one handler; manifest() tells them apart by the recorded method.
    server_->server.Get(R"(/api/psd/(.+)/manifest)", manifestRoute);
    server_->server.Put(R"(/api/psd/(.+)/manifest)", manifestRoute);
}

ImageServiceTestServer::~ImageServiceTestServer()
{
    // The server stops before the folder goes, as a running handler may still be using its scratch
    // files.
    stop();
    (void)ns::testing::removeTree(work_); // a scratch folder left behind is only litter
}

void ImageServiceTestServer::start()
{
    server_->start();
}

void ImageServiceTestServer::stop()
{
    {
        // Set before the server is stopped, so that held handlers leave their wait instead of
        // staying blocked for a release that may not come.
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    holdChanged_.notify_all();
    server_->stop();
}

void ImageServiceTestServer::hold(long releasesBefore)
{
    std::unique_lock lock(mutex_);
    // A release made after the fault was armed counts even if the request arrives later. With a
    // fault armed at count 0 and release() called once, the count is 1 and the request passes
    // without waiting.
    if (releases_ > releasesBefore || stopping_)
        return;
    ++heldSinceRelease_;
    // Tells waitUntilHeld() that one more request is held. Both kinds of waiter share this
    // condition variable, which is why every notification goes to all of them.
    holdChanged_.notify_all();
    holdChanged_.wait(lock, [&] { return releases_ > releasesBefore || stopping_; });
}

std::string ImageServiceTestServer::baseURL() const
{
    return server_->url("/api");
}

void ImageServiceTestServer::failNext(const std::string& name, ImageServiceFault fault)
{
    std::lock_guard lock(mutex_);
    // Faults queue up per name and each is used once. The current release count is stored with the
    // fault so that hold() can tell later releases from earlier ones.
    faults_[name].push_back({std::move(fault), releases_});
}

bool ImageServiceTestServer::waitUntilHeld(int count)
{
    std::unique_lock lock(mutex_);
    // Gives up after 20 seconds and returns false, so a request that never arrives fails the test
    // instead of blocking it.
    return holdChanged_.wait_for(lock, std::chrono::seconds(20), [&] { return heldSinceRelease_ >= count; });
}

void ImageServiceTestServer::release()
{
    {
        std::lock_guard lock(mutex_);
        ++releases_;
        // Starts the count afresh, so the next waitUntilHeld() sees only requests held after this
        // release.
        heldSinceRelease_ = 0;
    }
    holdChanged_.notify_all();
}

std::vector<ImageServiceRequest> ImageServiceTestServer::requests() const
{
    std::lock_guard lock(mutex_);
    return requests_;
}

std::vector<ImageServiceRequest> ImageServiceTestServer::requestsTo(const std::string& name) const
{
    std::vector<ImageServiceRequest> out;
    // requests() returns a copy, which lives as long as the loop; moving entries out of it leaves
    // the log intact.
    for (auto& request : requests()) {
        // Manifest addresses carry the PSD's path in the middle, so they are recognised by their
        // ending, which is 9 characters long. Other operations must match the full path.
        const bool isManifest = request.path.size() > 9 && request.path.rfind("/manifest") == request.path.size() - 9;
        if (name == "manifest" ? isManifest : request.path == "/api/" + name)
            out.push_back(std::move(request));
    }
    return out;
}

// One entry for each successful render, in the order they finished. It holds the ids of the layers
// returned, and is empty when the document's picture was returned.
std::vector<std::vector<long>> ImageServiceTestServer::renderedLayers() const
{
    std::lock_guard lock(mutex_);
    return rendered_;
}

std::optional<std::string> ImageServiceTestServer::pictureOfPSD(const std::string& bytes)
{
    const std::string folder = scratchFolder();
    writeFile(folder + "/in.psd", bytes);
    std::string output;
    if (!runTool("psd_describe.py", quoted(folder + "/in.psd") + " " + quoted(folder + "/out"), &output))
        return std::nullopt;
    return readFile(folder + "/out/composite.png");
}

std::optional<ImageServiceTestServer::ArmedFault> ImageServiceTestServer::takeFault(const std::string& name)
{
    std::lock_guard lock(mutex_);
    auto found = faults_.find(name);
    if (found == faults_.end() || found->second.empty())
        return std::nullopt;
    // Oldest first, so several faults armed under one name meet successive requests in the order
    // they were armed.
    ArmedFault fault = found->second.front();
    found->second.erase(found->second.begin());
    return fault;
}

std::string ImageServiceTestServer::scratchFolder()
{
    long n;
    {
        // Concurrent requests write files of the same name, such as "in.psd"; a number drawn under
        // the lock gives each its own folder.
        std::lock_guard lock(mutex_);
        n = scratch_++;
    }
    std::string folder = work_ + "/" + std::to_string(n);
    std::filesystem::create_directories(folder);
    return folder;
}

ImageServiceTestServer::Answer ImageServiceTestServer::operation(const std::string& name,
                                                                 const ImageServiceRequest& request)
{
    static const std::vector<std::string> known = {"autocrop",         "autotone",   "upright", "deblur",
                                                   "contentawarefill", "introspect", "render",  "createln"};
    if (std::find(known.begin(), known.end(), name) == known.end())
        return Answer::error(404, "no such operation");

    // The document alone, or the first part of a multipart/related body whose other parts the "cid:" hrefs name.
    std::map<std::string, std::string> uploads;
    std::string documentText = request.body;
    auto type = request.headers.find("content-type");
    if (type != request.headers.end() && lower(type->second).rfind("multipart/related", 0) == 0) {
        auto boundary = parameter(type->second, "boundary");
        auto list = boundary ? parts(request.body, *boundary) : std::nullopt;
        // The JSON document must come first and carry the Content-ID "0". The remaining parts are
        // stored by id, for the hrefs to find.
        if (!list || list->empty() || (*list)[0].contentId != "0")
            return Answer::error(400, "unreadable multipart body");
        documentText = (*list)[0].body;
        for (std::size_t i = 1; i < list->size(); ++i)
            uploads[(*list)[i].contentId] = (*list)[i].body;
    }
    auto document = ns::JSONSerialization::JSONObjectWithData(documentText);
    auto object = document ? document->dictionary() : nullptr;
    auto inputs = object ? object->objectForKey("inputs").dictionary() : nullptr;
    auto outputs = object ? object->objectForKey("outputs").dictionary() : nullptr;
    // A body that is no JSON object ends here too, since inputs is null then. Past this point
    // object is known to be set.
    if (!inputs || inputs->empty())
        return Answer::error(400, "a document needs inputs");
    if (!object->objectForKey("outputs").isNull() && !outputs)
        return Answer::error(400, "outputs must be an object");
    // Outputs the client left unnamed come back under the operation's own output name.
    static const std::map<std::string, std::string> defaultOutput = {
        {"autocrop", "output"}, {"introspect", "output"}, {"render", "image"}, {"createln", "lnfile"}};
    // Operations missing from the table get an output named "image".
    if (!outputs || outputs->empty()) {
        auto found = defaultOutput.find(name);
        outputs = ns::Dictionary::create(
            {{found == defaultOutput.end() ? std::string("image") : found->second, ns::Dictionary::create()}});
    }
    std::map<std::string, std::vector<std::string>> inputFiles;
    for (const auto& [key, value] : *inputs) {
        auto hrefs = hrefsOf(value);
        if (!hrefs)
            return Answer::error(400, "input " + key + " has no href");
        for (const auto& href : *hrefs) {
            std::optional<std::string> bytes;
            // An href with this prefix names an upload from the same request; any other is looked
            // up in storage. All inputs are fetched before work starts, so a missing one is
            // reported as 404 with nothing done.
            if (href.rfind("cid:", 0) == 0) {
                auto upload = uploads.find(href.substr(4));
                if (upload != uploads.end())
                    bytes = upload->second;
            } else {
                bytes = storage_.storedFile(href);
            }
            if (!bytes)
                return Answer::error(404, "input " + href + " not found");
            inputFiles[key].push_back(*bytes);
        }
    }
    const ns::Value& options = object->objectForKey("options");

    struct Out {
        std::string contentId, contentType, body;
    };
    std::vector<Out> parted;
    ns::DictionaryPtr answerOutputs = ns::Dictionary::create();
    ns::DictionaryPtr answerDocument = ns::Dictionary::create({{"outputs", ns::Value(answerOutputs)}});
    if (name == "introspect" || name == "render") {
        // Without an input called "image", the first one in the dictionary is used. Only the first
        // file of that input is read.
        const std::string primary = inputs->containsKey("image") ? "image" : inputs->begin()->first;
        const std::string folder = scratchFolder();
        writeFile(folder + "/in.psd", inputFiles[primary].front());
        std::string output;
        if (!runTool("psd_describe.py", quoted(folder + "/in.psd") + " " + quoted(folder + "/out"), &output))
            return Answer::error(400, "not a PSD");
        if (name == "introspect") {
            parted.push_back({"r0", "application/json", readFile(folder + "/out/preview.json")});
            answerOutputs->setObject(ns::Dictionary::create({{"href", "cid:r0"}}), outputs->begin()->first);
        } else {
            auto options_ = options.dictionary();
            // The id list takes precedence: "layerID" is considered only when the list gives no
            // ids.
            std::vector<long> ids = layerIdsOf(options_ ? options_->objectForKey("exportLayerIDs") : ns::Value());
            // One layer by "layerID" alone comes back as one image, not a list.
            const ns::Value single = options_ && ids.empty() ? options_->objectForKey("layerID") : ns::Value();
            if (!single.isNull())
                ids.push_back(long(single.integerValue()));
            // A render that names no layer nor layer types is the document's picture, at the size asked.
            const bool listsLayers = options_ && !options_->objectForKey("exportLayerTypes").isNull();
            if (ids.empty() && !listsLayers) {
                const auto picture = scaledPicture(readFile(folder + "/out/composite.png"),
                                                   options_ ? options_->objectForKey("width") : ns::Value(),
                                                   options_ ? options_->objectForKey("height") : ns::Value());
                if (!picture)
                    return Answer::error(400, "the PSD has no picture");
                parted.push_back({"r0", "image/png", *picture});
                answerOutputs->setObject(ns::Dictionary::create({{"href", "cid:r0"}}), outputs->begin()->first);
                std::lock_guard lock(mutex_);
                rendered_.push_back({});
            } else {
                if (ids.empty())
                    for (const auto& entry : std::filesystem::directory_iterator(folder + "/out")) {
                        const std::string file = entry.path().filename().string();
                        // The number follows the 5 letters of "layer", so "layer12.png" gives 12.
                        // Mask pictures are left out.
                        if (file.rfind("layer", 0) == 0 && file.find("Mask") == std::string::npos &&
                            entry.path().extension() == ".png")
                            ids.push_back(std::strtol(file.c_str() + 5, nullptr, 10));
                    }
                // Folder listings have no fixed order, so sorting makes the answer repeatable. It
                // applies to requested ids as well: "7,3" is answered as 3, 7.
                std::sort(ids.begin(), ids.end());
                auto images = ns::Array::create();
                auto layers = ns::Array::create();
                std::vector<long> returned;
                for (long id : ids) {
                    // A group has no pixels of its own: its render is its members merged.
                    std::string png = folder + "/out/layer" + std::to_string(id) + ".png";
                    if (!std::filesystem::exists(png))
                        png = folder + "/out/section" + std::to_string(id) + ".png";
                    // An id with no picture is skipped without an error, so the answer can be
                    // shorter than the request. The images, the layer list and the returned ids
                    // grow together and stay aligned by index.
                    if (!std::filesystem::exists(png))
                        continue;
                    const std::string cid = "r" + std::to_string(parted.size());
                    parted.push_back({cid, "image/png", readFile(png)});
                    images->addObject(ns::Dictionary::create({{"href", "cid:" + cid}}));
                    layers->addObject(ns::Dictionary::create({{"layerID", id}, {"type", "layer"}}));
                    returned.push_back(id);
                }
                // If the single layer was not found, the output is an empty list instead of one
                // image.
                if (!single.isNull() && images->count() == 1)
                    answerOutputs->setObject(images->objectAtIndex(0), outputs->begin()->first);
                else
                    answerOutputs->setObject(images, outputs->begin()->first);
                answerDocument->setObject(ns::Dictionary::create({{"layers", layers}}), "response");
                std::lock_guard lock(mutex_);
                rendered_.push_back(returned);
            }
        }
    } else {
        for (const auto& [key, value] : *outputs) {
            const std::string cid = "r" + std::to_string(parted.size());
            // A document asked to go to a location lands in storage, over a file there only with "If-Match": "!".
            const auto wanted = value.dictionary();
            const std::string* location = wanted ? wanted->objectForKey("location").string() : nullptr;
            if (key == "lnfile" && location) {
                // Storage paths begin with a slash, so one is added when the location lacks it.
                const std::string stored = location->rfind('/', 0) == 0 ? *location : "/" + *location;
                const std::string* ifMatch = wanted->objectForKey("If-Match").string();
                if (storage_.storedFile(stored) && !(ifMatch && *ifMatch == "!"))
                    return Answer::error(412, "the location holds a file");
                storage_.storeFile(stored, "LN", "ln-" + std::to_string(parted.size()));
                // Stored, the output is named by its place in storage, not sent back.
                answerOutputs->setObject(ns::Dictionary::create({{"href", stored}}), key);
                continue;
            }
            // These operations do not compute anything from the inputs; the output's name alone
            // decides which fixed content is returned.
            if (key == "output")
                parted.push_back({cid, "application/json", R"({"suggestions":[]})"});
            else if (key == "lnfile")
                parted.push_back({cid, "application/octet-stream", "LN"});
            else
                parted.push_back({cid, "image/png", kPixel});
            answerOutputs->setObject(ns::Dictionary::create({{"href", "cid:" + cid}}), key);
        }
    }

    Answer answer;
    // This boundary must stay the same as in the body below and in the POST route, which searches
    // for it when a fault asks for another one.
    answer.contentType = "multipart/related; boundary=B0undary";
    std::string body = "--B0undary\r\nContent-ID: <doc>\r\nContent-Type: application/json\r\n\r\n" +
                       ns::JSONSerialization::dataWithJSONObject(ns::Value(answerDocument)).value_or("{}");
    // The document comes first and the parts follow in the order they were added, under the ids
    // its hrefs use.
    for (const auto& part : parted)
        body += "\r\n--B0undary\r\nContent-ID: <" + part.contentId + ">\r\nContent-Type: " + part.contentType +
                "\r\n\r\n" + part.body;
    body += "\r\n--B0undary--\r\n";
    answer.body = std::move(body);
    return answer;
}

ImageServiceTestServer::Answer ImageServiceTestServer::manifest(const ImageServiceRequest& request,
                                                                const std::string& href, const std::string& dcx)
{
    if (dcx.empty() || dcx[0] != '/')
        return Answer::error(400, "dcx must be a composite href");
    // Read once, before any change: it serves the precondition check and then, for a GET, is the
    // PSD that gets described.
    auto stored = storage_.storedFile(href);
    const std::string folder = scratchFolder();
    std::string output;
    if (request.method == "PUT") {
        auto ifMatch = request.headers.find("if-match");
        if (ifMatch != request.headers.end()) {
            // "*" accepts any existing file, while another value must equal the MD5 of the stored
            // bytes, the same text that is sent as the ETag below. With no file there, both fail.
            if (!stored || (ifMatch->second != "*" && ifMatch->second != md5Of(*stored)))
                return Answer::error(412, "precondition failed");
        } else if (stored) {
            // As storage answers a plain PUT over a file: without a precondition a PSD there is not replaced.
            return Answer::error(409, "a file is at " + href);
        }
        auto manifest = ns::JSONSerialization::JSONObjectWithData(request.body);
        if (!manifest || !manifest->dictionary())
            return Answer::error(400, "the manifest is no JSON object");
        // Storage keeps a composite's components under their ids.
        std::vector<ComponentEntry> components;
        collectComponents(*manifest, components, 0);
        for (const auto& component : components) {
            if (!isSafeComponentPath(component.path) || !isSafeComponentPath(component.id))
                return Answer::error(400, "component " + component.id + " is refused");
            // The id is the component's name in storage and the path is its name in the folder
            // given to the tool. Here dcx is the composite itself, so the component "p1" of
            // "/dcx/c1" is read from "/dcx/c1/p1".
            auto bytes = storage_.storedFile(dcx + "/" + component.id);
            if (!bytes)
                return Answer::error(409, "component " + component.id + " is not in storage");
            writeFile(folder + "/components/" + component.path, *bytes);
        }
        writeFile(folder + "/manifest", request.body);
        if (!runTool("composite_to_psd.py",
                     "--manifest " + quoted(folder + "/manifest") + " --components " + quoted(folder + "/components") +
                         " " + quoted(folder + "/out.psd"),
                     &output))
            return Answer::error(400, "the composite makes no PSD: " + output.substr(0, 200));
        // Storage is written only after the tool has succeeded, so a refused composite leaves the
        // PSD there unchanged. From here on both methods go on with stored, and a PUT is answered
        // with the description of the PSD it just made.
        stored = readFile(folder + "/out.psd");
        storage_.storeFile(href, *stored, md5Of(*stored));
    } else if (!stored) {
        return Answer::error(404, "no PSD at " + href);
    }
    writeFile(folder + "/in.psd", *stored);
    if (!runTool("psd_describe.py",
                 quoted(folder + "/in.psd") + " " + quoted(folder + "/described") + " --href " + quoted(href), &output))
        return Answer::error(400, "not a PSD");
    // The PSD's layer images become the composite's components in storage, under the composite named by the
    // manifest's id below the "dcx" folder, as the service keeps them for pulls.
    const std::string described = readFile(folder + "/described/manifest");
    if (request.method == "GET") {
        auto manifest = ns::JSONSerialization::JSONObjectWithData(described);
        const std::string* id =
            manifest && manifest->dictionary() ? manifest->dictionary()->objectForKey("id").string() : nullptr;
        std::vector<ComponentEntry> components;
        if (manifest)
            collectComponents(*manifest, components, 0);
        // Without a usable id nothing is stored, but the manifest is still returned. Unlike in a
        // PUT, a component that fails the check is skipped and does not refuse the request.
        if (id && isSafeComponentPath(*id))
            for (const auto& component : components)
                if (isSafeComponentPath(component.path) && isSafeComponentPath(component.id)) {
                    const std::string bytes = readFile(folder + "/described/" + component.path);
                    // For a GET, dcx is the parent folder, so the manifest's id is added: "/dcx",
                    // "c1" and "p1" give "/dcx/c1/p1". A later PUT finds the component there when
                    // its dcx is "/dcx/c1".
                    storage_.storeFile(dcx + "/" + *id + "/" + component.id, bytes, md5Of(bytes));
                }
    }
    Answer answer;
    // A PUT answers 201 whether it created the PSD or replaced one.
    answer.status = request.method == "PUT" ? 201 : 200;
    // A client can send this value back in If-Match to replace exactly the version it has seen.
    answer.headers["ETag"] = md5Of(*stored);
    answer.body = described;
    return answer;
}

} // namespace voruza::testing
