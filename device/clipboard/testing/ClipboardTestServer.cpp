/*
 * Plays the clipboard service in memory. One handler takes GET, PUT and DELETE on any path: it
 * logs the request, lets a queued fault answer in its place, then finds the service's first
 * segment and answers from the items and owners. Tests script it through faults, items and
 * override bodies, and read the log back. The handler runs on server threads, so the log, the
 * faults and the items are reached under one mutex, which the logging and fault steps take and
 * give back before the answer takes it again.
 */
#include "device/clipboard/testing/ClipboardTestServer.h"

#include "platform/foundation/urls/URL.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/ImageIO.h"

#include <algorithm>
#include <cctype>

namespace clipboard_testing {

namespace {

// The lambda takes an unsigned char because std::tolower is undefined for negative values, which
// bytes above 127 can be in a plain char.
std::string lowerCased(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

// Splits at slashes and starts after the leading one: "/stage/clipboard" gives "stage" and
// "clipboard". A trailing slash adds an empty last segment, so "/clipboard/" gives two; an empty
// path gives none.
std::vector<std::string> segments(const std::string& path)
{
    std::vector<std::string> out;
    std::size_t start = 1;
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        out.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

// Runs on one segment after the split, so an escaped slash such as in "a%2Fb" stays part of the
// name. Text that does not decode is used as it came.
std::string decoded(const std::string& segment)
{
    return ns::percentDecode(segment).value_or(segment);
}

// The PNG drawn `width` pixels wide, in proportion.
std::string rendition(const std::string& png, int width)
{
    cg::Image image = cg::decodeImage(reinterpret_cast<const std::uint8_t*>(png.data()), png.size());
    if (image.width() <= 0 || width <= 0)
        return {};
    // Multiplies before dividing to keep the proportion in whole numbers: 64 by 48 at width 32
    // gives 24. A very flat picture, 100 by 1 at width 10, would come to 0 and is raised to 1.
    const int height = std::max(1, image.height() * width / image.width());
    auto context = cg::BitmapContext::create(width, height, cg::PixelFormat::RGBA8Premultiplied, cg::Origin::TopLeft);
    context->drawImage(image, cg::Rect{0, 0, double(width), double(height)});
    auto bytes = cg::encodeImage(context->makeImage(), cg::ImageType::PNG);
    return std::string(bytes.begin(), bytes.end());
}

} // namespace

std::string ClipboardTestServer::Logged::header(const std::string& name) const
{
    // The map's keys were lower-cased on recording, so the asked name is too. A missing header and
    // an empty one both read as empty here; count the key in `headers` to tell them apart.
    auto it = headers.find(lowerCased(name));
    return it == headers.end() ? std::string() : it->second;
}

ClipboardTestServer::ClipboardTestServer()
{
    route();
}

ClipboardTestServer::~ClipboardTestServer()
{
    stop();
}

void ClipboardTestServer::start()
{
    server_.start();
}

void ClipboardTestServer::stop()
{
    server_.stop();
}

void ClipboardTestServer::queueFaults(std::vector<Fault> faults)
{
    std::lock_guard lock(mutex_);
    faults_.insert(faults_.end(), faults.begin(), faults.end());
}

std::vector<ClipboardTestServer::Logged> ClipboardTestServer::log() const
{
    std::lock_guard lock(mutex_);
    return log_;
}

void ClipboardTestServer::clearLog()
{
    std::lock_guard lock(mutex_);
    log_.clear();
}

std::vector<ClipboardTestServer::Item> ClipboardTestServer::items() const
{
    std::lock_guard lock(mutex_);
    return items_;
}

void ClipboardTestServer::addItem(Item item)
{
    std::lock_guard lock(mutex_);
    // The same counter numbers these links, the links of uploads and the owners, so no number is
    // handed out twice.
    if (item.deviceLink.empty())
        item.deviceLink = "link-" + std::to_string(nextLink_++);
    items_.push_back(std::move(item));
}

// Takes no lock: the handler calls it with mutex_ held, and a std::mutex cannot be locked twice by
// one thread. The pointer aims into items_ and lasts until that vector changes.
const ClipboardTestServer::Item* ClipboardTestServer::itemWithLink(const std::string& link) const
{
    for (const Item& item : items_)
        if (item.deviceLink == link)
            return &item;
    return nullptr;
}

ClipboardTestServer::Logged ClipboardTestServer::record(const httplib::Request& req)
{
    Logged logged;
    logged.method = req.method;
    // The raw target still has its percent escapes and query, which tests compare; the library's
    // path is the fallback when there is no target.
    const std::string& target = req.target.empty() ? req.path : req.target;
    const auto question = target.find('?');
    logged.path = target.substr(0, question);
    logged.query = question == std::string::npos ? std::string() : target.substr(question + 1);
    for (const auto& [name, value] : req.headers) {
        // A header sent twice keeps its last value here, while headerCount counts both.
        logged.headers[lowerCased(name)] = value;
        ++logged.headerCount;
    }
    logged.bodyLength = req.body.size();
    std::lock_guard lock(mutex_);
    log_.push_back(logged);
    return logged;
}

// True means the response is already decided and the handler must stop; false lets it go on to the
// normal answer.
bool ClipboardTestServer::takeFault(httplib::Response& res)
{
    Fault fault = Fault::None;
    {
        // The lock ends before the switch, so a held request does not keep the mutex and the test
        // can still read the log or queue faults.
        std::lock_guard lock(mutex_);
        if (!faults_.empty()) {
            fault = faults_.front();
            faults_.erase(faults_.begin());
        }
    }
    switch (fault) {
    case Fault::None:
        return false;
    case Fault::Unauthorized:
        res.status = 401;
        return true;
    case Fault::ServerError:
        res.status = 503;
        return true;
    case Fault::Drop:
        // Headers promise a body that never comes: the connection closes under the client.
        res.set_content_provider(64, "application/octet-stream",
                                 [](std::size_t, std::size_t, httplib::DataSink&) { return false; });
        return true;
    case Fault::Hold:
        // Returns false after the release, so a held request gets its normal answer late and no
        // error.
        server_.hold();
        return false;
    }
    return false;
}

void ClipboardTestServer::route()
{
    auto handle = [this](const httplib::Request& req, httplib::Response& res) {
        // This request's own entry: a test may clear the log while the request is under way.
        const Logged request = record(req);
        if (takeFault(res))
            return;
        auto parts = segments(request.path);
        // Whatever comes before the service's own first segment is the base URL's path.
        auto first = std::find_if(parts.begin(), parts.end(),
                                  [](const std::string& s) { return s == "clipboard" || s == "device-links"; });
        if (first == parts.end()) {
            res.status = 404;
            return;
        }
        std::vector<std::string> rest(first + 1, parts.end());
        // Held to the end of the handler, over items_, owners and nextLink_. It must come after
        // record() and takeFault(), which lock the same mutex themselves.
        std::lock_guard lock(mutex_);
        if (*first == "clipboard" && rest.empty() && req.method == "GET") {
            const std::string identity = request.header("x-device-id");
            // For `42;name="Ada's pen";create=false` the serial is "42" and matchOnly is true, so
            // an unknown serial gets no owner. A known serial keeps the owner it has.
            const std::string serial = identity.substr(0, identity.find(';'));
            const bool matchOnly = identity.find(";create=false") != std::string::npos;
            if (!matchOnly && !owners.count(serial))
                owners[serial] = "owner-" + std::to_string(nextLink_++);
            if (!answerWithoutLink && owners.count(serial))
                res.set_header("x-device-link", owners[serial]);
            res.set_content("{}", "application/vnd.voruza.directory+json");
            return;
        }
        if (*first == "clipboard" && rest.size() == 1 && req.method == "PUT") {
            Item item;
            item.name = decoded(rest[0]);
            item.contentType = request.header("content-type");
            item.bytes = req.body;
            item.pinned = lowerCased(request.header("x-pinned")) == "true";
            item.deviceLink = "link-" + std::to_string(nextLink_++);
            res.set_header("x-device-link", item.deviceLink);
            // An upload is appended even when the name exists already. A delete then removes the
            // oldest of that name, while a fetch by owner and name finds the newest.
            items_.push_back(item);
            res.status = 201;
            return;
        }
        if (*first == "clipboard" && rest.size() == 1 && req.method == "DELETE") {
            const std::string name = decoded(rest[0]);
            auto it = std::find_if(items_.begin(), items_.end(), [&](const Item& i) { return i.name == name; });
            if (it == items_.end()) {
                res.status = 404;
                return;
            }
            items_.erase(it);
            res.status = 204;
            return;
        }
        if (*first == "device-links" && !rest.empty() && req.method == "GET") {
            if (request.query.find("type=") != std::string::npos) {
                if (favouritesBody) {
                    res.set_content(*favouritesBody, "application/vnd.voruza.directory+json");
                    return;
                }
                std::string body = "{\"children\": [";
                bool firstChild = true;
                // Walks backwards so that the item added last is listed first, as the client's
                // descending order asks.
                for (auto it = items_.rbegin(); it != items_.rend(); ++it) {
                    if (!it->pinned)
                        continue;
                    body += std::string(firstChild ? "" : ", ") + "{\"name\": \"" + it->name + "\"}";
                    firstChild = false;
                }
                res.set_content(body + "]}", "application/vnd.voruza.directory+json");
                return;
            }
            std::optional<int> size;
            // The rendition suffix is cut off first, so what is left is a device link alone or an
            // owner and a name, as for a full fetch.
            if (rest.back().starts_with(":rendition;size=")) {
                size = std::atoi(rest.back().c_str() + std::string_view(":rendition;size=").size());
                rest.pop_back();
            }
            const Item* item = nullptr;
            if (rest.size() == 1) {
                item = itemWithLink(decoded(rest[0]));
            } else if (rest.size() == 2) {
                // The owner segment is not compared with anything. The loop has no break, so the
                // last item with the name wins.
                const std::string name = decoded(rest[1]);
                for (const Item& i : items_)
                    if (i.name == name)
                        item = &i;
            }
            if (!item) {
                res.status = 404;
                return;
            }
            if (size) {
                res.set_content(renditionOverride ? *renditionOverride : rendition(item->bytes, *size), "image/png");
                return;
            }
            res.set_content(item->bytes, item->contentType);
            return;
        }
        // Reached when the service is known but the method and the number of segments fit no
        // branch, such as a PUT to "clipboard" without a name.
        res.status = 405;
    };
    server_.server.Get(".*", handle);
    server_.server.Put(".*", handle);
    server_.server.Delete(".*", handle);
}

} // namespace clipboard_testing
