/*
 * Runs a local HTTP server that plays the market, generating its assets, categories and pictures
 * from index numbers and ids so that the same request gives the same answer for the same settings.
 * A request is recorded, matched against scripted answers and failures, shown to the observer,
 * then answered by serve() with the script laid over the result. Handlers run on the server's
 * threads while a test changes settings from its own, so shared state is guarded by mutex_, and
 * changed_ wakes those who wait for answers to be held or released. Methods that lock must not be
 * called with mutex_ already held.
 */
#include "ui/market/testing/MarketServer.h"

#include "platform/graphics/ImageIO.h"
#include "platform/net/testing/TestServer.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>

namespace voruza::testing {

namespace {

using json = nlohmann::json;

// Holds plain pointers, so an entry must be built from string literals or other text that outlives
// it. A sub-category is a pair of its id and its name, in that order.
struct CategoryEntry {
    const char* id;
    const char* name;
    std::vector<std::pair<const char*, const char*>> subCategories;
};

// Listed out of order, so that readers have something to sort.
const std::vector<CategoryEntry>& catalogueCategories()
{
    // A local static is initialised once even when several handler threads arrive together, and is
    // only read afterwards, so no lock is needed. The first six entries must stay first and in
    // this order, because assetCategory picks among them by position.
    static const std::vector<CategoryEntry> categories = {
        {"vector_shapes", "Vector Shapes", {{"vector_arrows", "Arrows"}, {"vector_badges", "Badges"}}},
        {"brushes", "Brushes", {}},
        {"icons", "Icons", {{"icons_outline", "Outline"}, {"icons_filled", "Filled"}, {"icons_glyph", "Glyph"}}},
        {"for_placement", "For Placement", {{"placement_photos", "Photos"}, {"placement_art", "Art"}}},
        {"patterns", "Patterns", {{"patterns_organic", "Organic"}, {"patterns_geometric", "Geometric"}}},
        {"user_interfaces", "User Interfaces", {{"ui_mobile", "Mobile"}}},
        // Beyond the six the browser knows: a long name with sub-categories in other scripts, and a non-Latin
        // one without sub-categories. No asset is in them.
        {"lettering",
         "Calligraphy, Hand Lettering and Signwriting Alphabets for Posters",
         {{"lettering_brush", "\u7b46\u6587\u5b57"}, {"lettering_script", "\u00c9criture"}}},
        {"textures", "\u0422\u0435\u043a\u0441\u0442\u0443\u0440\u044b", {}},
    };
    return categories;
}

// The assets lie in the six known categories in turn.
const CategoryEntry& assetCategory(int index)
{
    // Indices start at 1, hence the subtraction: asset 1 is in the first category, asset 6 in the
    // sixth, asset 7 in the first again.
    return catalogueCategories()[std::size_t(index - 1) % 6];
}

// Tags in turn accented, Greek and long enough to wrap.
json serverTagsOf(int index, const char* category)
{
    // The rules below overlap. Asset 15 gets the accented tag and the long one, asset 10 the Greek
    // and the long one, and asset 2 just these two.
    json tags = {"market", category};
    if (index % 3 == 0)
        tags.push_back("caf\u00e9 cr\u00e8me");
    if (index % 3 == 1)
        tags.push_back("\u03ba\u03b1\u03bb\u03bb\u03b9\u03b3\u03c1\u03b1\u03c6\u03af\u03b1");
    if (index % 5 == 0)
        tags.push_back("hand-drawn watercolour textures for posters, banners and wide backgrounds");
    return tags;
}

std::string lower(std::string text)
{
    // The cast matters because std::tolower is undefined for negative values, which bytes of UTF-8
    // text can be where char is signed. It works byte by byte, so letters outside ASCII are not
    // folded in the default locale.
    for (char& c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string decodeSegment(const std::string& segment)
{
    std::string out;
    for (std::size_t i = 0; i < segment.size(); ++i) {
        // An escape is decoded only if two hex digits follow, so std::stoi cannot throw: "a%20b"
        // becomes "a b", while "100%" and "%4" stay as they are.
        if (segment[i] == '%' && i + 2 < segment.size() && std::isxdigit(static_cast<unsigned char>(segment[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(segment[i + 2]))) {
            out += char(std::stoi(segment.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += segment[i];
        }
    }
    return out;
}

// The decoded segments of a path.
std::vector<std::string> segmentsOf(const std::string& path)
{
    std::vector<std::string> segments;
    // Starts after the leading slash. "/api/v1" gives "api" and "v1", and a trailing slash adds an
    // empty last segment, which counts in the size checks of the callers. Splitting comes before
    // decoding, so an escaped slash stays inside its segment.
    std::size_t start = 1;
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        segments.push_back(decodeSegment(path.substr(start, end - start)));
        start = end + 1;
    }
    return segments;
}

std::uint32_t hashOf(const std::string& text)
{
    // Unsigned arithmetic wraps by definition, so an id hashes alike in every run. std::hash makes
    // no such promise between runs, and colours and sizes derived from it could then change.
    std::uint32_t hash = 2166136261u;
    for (unsigned char c : text)
        hash = (hash ^ c) * 16777619u;
    return hash;
}

std::string param(const MarketRequest& request, const std::string& name, const std::string& fallback = {})
{
    // The fallback stands in for an absent parameter only. One sent empty, as in "page=", comes
    // back empty and is left for number() to deal with.
    auto it = request.params.find(name);
    return it == request.params.end() ? fallback : it->second;
}

std::vector<std::string> params(const MarketRequest& request, const std::string& name)
{
    std::vector<std::string> values;
    // Gathers every value of a repeated parameter, as a listing filtered by several categories
    // sends category_id once for each.
    auto [from, to] = request.params.equal_range(name);
    for (auto it = from; it != to; ++it)
        values.push_back(it->second);
    return values;
}

int number(const std::string& text, int fallback)
{
    try {
        // std::stoi reads leading digits, so "12abc" is 12. Text without a number, or one too
        // large for an int, throws and ends in the fallback. Negative numbers pass through, and
        // callers that page clamp them.
        return text.empty() ? fallback : std::stoi(text);
    } catch (const std::exception&) {
        return fallback; // a page the service cannot read is its first
    }
}

// A null subs leaves "_embedded" out altogether, while an empty list keeps it with an empty array.
// Readers can thus tell sub-categories that were not asked for from a category that has none. The
// recursion stops after one level because it passes null.
json categoryJSON(const char* id, const char* name, const std::vector<std::pair<const char*, const char*>>* subs)
{
    json category = {
        {"id", id}, {"name", name}, {"_links", {{"self", {{"href", std::string("/api/v1/market/categories/") + id}}}}}};
    if (subs) {
        // Made an array explicitly, since a default json value is null and would be written as
        // such for a category without sub-categories.
        json list = json::array();
        for (const auto& [subId, subName] : *subs)
            list.push_back(categoryJSON(subId, subName, nullptr));
        category["_embedded"] = {{"sub_categories", list}};
    }
    return category;
}

std::string notFound(const std::string& what)
{
    return json{{"reason", "not_found"}, {"message", what + " is not in the market."}}.dump();
}

} // namespace

std::optional<std::string> MarketRequest::header(const std::string& lowerCaseName) const
{
    // Names were lowered when the request was recorded, so the name asked for must be lower case
    // too: "accept" is found, "Accept" is not.
    auto it = headers.find(lowerCaseName);
    return it == headers.end() ? std::nullopt : std::optional<std::string>(it->second);
}

MarketServer::MarketServer() : server_(std::make_unique<TestServer>())
{
    const auto handler = [this](const httplib::Request& req, httplib::Response& res) {
        MarketRequest recorded;
        recorded.method = req.method;
        // The target is split before any decoding, so the recorded path keeps its escapes.
        // hasQuery tells "/a?" from "/a", which an empty rawQuery alone could not.
        const auto q = req.target.find('?');
        recorded.path = req.target.substr(0, q);
        recorded.hasQuery = q != std::string::npos;
        if (recorded.hasQuery)
            recorded.rawQuery = req.target.substr(q + 1);
        for (const auto& [name, value] : req.headers)
            recorded.headers[lower(name)] = value;
        for (const auto& [name, value] : req.params)
            recorded.params.emplace(name, value);
        recorded.body = req.body;
        std::optional<MarketAnswer> scripted;
        Observer observer;
        {
            // The request is recorded and its script chosen under one lock, so a test that changes
            // the settings meanwhile is seen either wholly before or wholly after. failing() and
            // pictureAnswer() rely on this lock and take none themselves.
            std::lock_guard lock(mutex_);
            requests_.push_back(recorded);
            // The order sets the precedence: an answer set for the exact path wins over a failing
            // page or copy, and that wins over a changed picture.
            if (auto it = answers_.find(recorded.path); it != answers_.end())
                scripted = it->second;
            else if (failing(recorded))
                scripted = MarketAnswer::of(500, MarketAnswer::Body::Text, R"({"reason": "server_error"})");
            else if (auto body = pictureAnswer(recorded))
                scripted = MarketAnswer::of(200, *body);
            observer = observer_;
            changed_.notify_all();
        }
        // Called outside the lock so that the observer may use this server's own methods. The
        // script has been picked by now, so setAnswer() from here affects the next request,
        // whereas a new catalogue still shows in this one.
        if (observer)
            observer(recorded);
        MarketAnswer answer = scripted.value_or(MarketAnswer{});
        // Built even for scripted requests, because a script may keep the real body, cut it short
        // or change just the status. It has to run unlocked, as it reads the settings through
        // methods that lock.
        Served served = serve(recorded);
        if (scripted)
            served.status = answer.status;
        switch (answer.body) {
        case MarketAnswer::Body::Served:
            break;
        case MarketAnswer::Body::Absent:
            served.body.clear();
            break;
        case MarketAnswer::Body::JSONArray:
            served.body = R"([{"id": "not an object"}])";
            served.contentType = "application/json";
            break;
        case MarketAnswer::Body::NonJSON:
            served.body = "<html>market</html>";
            served.contentType = "text/html";
            break;
        case MarketAnswer::Body::Text:
            served.body = answer.text;
            served.contentType = "application/json";
            break;
        case MarketAnswer::Body::HTMLPage:
            served.body = "<!DOCTYPE html><html><head><title>Sign in</title></head><body><h1>Sign in to the "
                          "network</h1></body></html>";
            served.contentType = "text/html";
            break;
        case MarketAnswer::Body::CutShort:
            // A body of 9 bytes becomes 4. The announced length is that of the shortened body, so
            // the transfer itself completes and the damage is found only when the content is read.
            served.body.resize(served.body.size() / 2);
            break;
        }
        // Copies the target because the lambda may run from the content provider, after the
        // handler and its recorded request are gone.
        auto hold = [this, target = recorded.target()] {
            std::unique_lock lock(mutex_);
            // Counts holds begun and is not lowered when one ends. The notification lets
            // waitUntilHeld() see the new count, and waiting gives up the mutex so that other
            // requests and the test can go on.
            ++held_;
            changed_.notify_all();
            changed_.wait(lock, [&] {
                return released_ ||
                       std::any_of(releasedTargets_.begin(), releasedTargets_.end(),
                                   [&](const std::string& part) { return target.find(part) != std::string::npos; });
            });
        };
        // Waits before any part of the answer is set, so the client has not even a status yet.
        // heldMidBody waits later, between the two halves.
        if (answer.held)
            hold();
        res.status = served.status;
        if (answer.dropped || answer.heldMidBody) {
            // A length the body never reaches: the provider's refusal after the first part closes the socket.
            auto part = std::make_shared<int>(0);
            const bool dropped = answer.dropped;
            // When dropped, a body of 500 bytes is announced as 1524; when held midway, as its
            // true 500. The step counter is shared because the provider's captures are constant
            // and it is called again for each part.
            res.set_content_provider(
                served.body.size() + (dropped ? 1024 : 0), served.contentType,
                [body = served.body, part, dropped, hold](size_t, size_t, httplib::DataSink& sink) {
                    const std::size_t half = body.size() / 2;
                    if (*part == 0) {
                        ++*part;
                        // A dropped answer sends its whole real body first and falls short only of
                        // the promised extra. A held one sends the first half: 4 bytes of 9, with
                        // 5 left for after the hold.
                        sink.write(body.data(), dropped ? body.size() : half);
                        return true;
                    }
                    if (dropped)
                        return false;
                    hold();
                    if (*part == 1) {
                        ++*part;
                        sink.write(body.data() + half, body.size() - half);
                    }
                    return true;
                });
            // Leaves before the plain body is set, as the provider already supplies it.
            return;
        }
        if (!served.body.empty())
            res.set_content(served.body, served.contentType);
    };
    // The market answers GETs; other methods are recorded and answered by path alike.
    server_->server.Get(R"(/.*)", handler);
    server_->server.Post(R"(/.*)", handler);
    server_->server.Put(R"(/.*)", handler);
    server_->server.Delete(R"(/.*)", handler);
    // Started last, once every route is in place, so no request can arrive before its handler.
    server_->start();
}

MarketServer::~MarketServer()
{
    // Held handlers must be let go before the server stops, or stopping could wait for threads
    // that are themselves waiting. Stopping in turn comes before the members go, as the handlers
    // use them.
    release();
    server_->stop();
}

std::string MarketServer::url(const std::string& path) const
{
    return server_->url(path);
}

int MarketServer::port() const
{
    return server_->port;
}

void MarketServer::setCatalogue(int assetCount, Titles titles)
{
    std::lock_guard lock(mutex_);
    // A negative count is taken as an empty catalogue.
    assetCount_ = std::max(0, assetCount);
    titles_ = titles;
}

int MarketServer::assetCount() const
{
    std::lock_guard lock(mutex_);
    return assetCount_;
}

std::string MarketServer::titleOf(int index) const
{
    Titles titles;
    {
        std::lock_guard lock(mutex_);
        // Copied so that the lock covers only the read. Callers must not hold mutex_, which is why
        // pages are built without it.
        titles = titles_;
    }
    const std::string n = std::to_string(index);
    if (titles == Titles::Plain)
        return "Asset " + n;
    // Asset 3 gets the Greek title, asset 1 the Cyrillic and asset 2 the long accented one. The
    // index ends every title, so titles stay distinct.
    switch (index % 3) {
    case 0:
        return "Ελληνικό μοτίβο με πολύ μακρύ όνομα " + n;
    case 1:
        return "Кисти и узоры для рисования " + n;
    default:
        return "Un \u00e9t\u00e9 caf\u00e9, a rather long asset title that keeps going and going " + n;
    }
}

void MarketServer::setDownloadCount(int count)
{
    std::lock_guard lock(mutex_);
    downloadCount_ = count;
}

void MarketServer::setFailingPage(int page)
{
    std::lock_guard lock(mutex_);
    // Zero or less turns the failure off. The page is the one asked for, whatever its size or
    // filters.
    failingPage_ = page;
}

void MarketServer::setFailingCopies(bool failing)
{
    std::lock_guard lock(mutex_);
    failingCopies_ = failing;
}

void MarketServer::setPictureAnswer(int assetIndex, MarketAnswer::Body body)
{
    std::lock_guard lock(mutex_);
    // Served means no change, so the entry is removed and the asset's pictures are answered
    // normally again.
    if (body == MarketAnswer::Body::Served)
        pictureAnswers_.erase(assetIndex);
    else
        pictureAnswers_[assetIndex] = body;
}

std::optional<MarketAnswer::Body> MarketServer::pictureAnswer(const MarketRequest& request) const
{
    // Must be called with mutex_ held, as pictureAnswers_ is read without locking. A match such as
    // "/api/v1/market/assets/asset-7/preview" gives the body set for asset 7, and the thumbnail
    // and rendition of that asset share it.
    const std::vector<std::string> s = segmentsOf(request.path);
    if (s.size() < 6 || s[0] != "api" || s[1] != "v1" || s[2] != "market" || s[3] != "assets" ||
        s[4].rfind("asset-", 0) != 0)
        return std::nullopt;
    const bool picture = s[5] == "preview" || s[5] == "rendition" || (s[5] == "renditions" && s.size() == 7);
    auto it = pictureAnswers_.find(number(s[4].substr(6), 0));
    if (!picture || it == pictureAnswers_.end())
        return std::nullopt;
    return it->second;
}

void MarketServer::setObserver(Observer observer)
{
    std::lock_guard lock(mutex_);
    observer_ = std::move(observer);
}

bool MarketServer::failing(const MarketRequest& request) const
{
    const std::vector<std::string> s = segmentsOf(request.path);
    const bool market = s.size() >= 4 && s[0] == "api" && s[1] == "v1" && s[2] == "market" && s[3] == "assets";
    // A request without a page counts as page 1, so a failing page of 1 also fails the bare
    // listing. As with pictureAnswer(), the caller holds the lock.
    if (market && s.size() == 4 && failingPage_ > 0 && number(param(request, "page"), 1) == failingPage_)
        return true;
    // Six segments match the request that starts a copy. Asking for a copy's status has more
    // segments and still succeeds.
    return market && failingCopies_ && s.size() == 6 && s[5] == "copy";
}

void MarketServer::setAnswer(const std::string& path, MarketAnswer answer)
{
    std::lock_guard lock(mutex_);
    // The key is compared with the path as sent, so it must keep its escapes and leave out the
    // query. A second answer for the same path replaces the first.
    answers_[path] = std::move(answer);
}

void MarketServer::clearAnswers()
{
    std::lock_guard lock(mutex_);
    answers_.clear();
    // Partial releases are forgotten with the answers, so new holds block again. A full release()
    // is not undone, and the count of holds goes on.
    releasedTargets_.clear();
}

void MarketServer::release()
{
    std::lock_guard lock(mutex_);
    // Final for this server: later answers marked as held still count as held but pass at once.
    released_ = true;
    changed_.notify_all();
}

void MarketServer::releaseWhere(const std::string& targetPart)
{
    std::lock_guard lock(mutex_);
    // Matches any part of the target, query included, so "asset-1" also releases "asset-12". It
    // stays in force, so a request that arrives later is let through too.
    releasedTargets_.push_back(targetPart);
    changed_.notify_all();
}

bool MarketServer::waitUntilHeld(int count)
{
    std::unique_lock lock(mutex_);
    // The count is the total since the server was made, not the number waiting now. After a minute
    // the result is false, so a request that never comes fails a test instead of hanging it.
    return changed_.wait_for(lock, std::chrono::minutes(1), [&] { return held_ >= count; });
}

void MarketServer::setContent(const std::string& assetId, std::string bytes)
{
    std::lock_guard lock(mutex_);
    contents_[assetId] = std::move(bytes);
}

std::string MarketServer::content(const std::string& assetId) const
{
    {
        std::lock_guard lock(mutex_);
        if (auto it = contents_.find(assetId); it != contents_.end())
            return it->second;
    }
    // Reached with the lock already released, so drawing the default picture does not hold up
    // other requests.
    return png(assetId, "rendition");
}

std::vector<MarketRequest> MarketServer::requests() const
{
    std::lock_guard lock(mutex_);
    return requests_;
}

std::optional<MarketRequest> MarketServer::lastRequest() const
{
    std::lock_guard lock(mutex_);
    return requests_.empty() ? std::nullopt : std::optional<MarketRequest>(requests_.back());
}

std::optional<MarketRequest> MarketServer::lastRequest(const std::string& path) const
{
    std::lock_guard lock(mutex_);
    // Searched from the newest back, so the latest of several requests to a path is returned. The
    // path is compared as sent, without its query.
    for (auto it = requests_.rbegin(); it != requests_.rend(); ++it)
        if (it->path == path)
            return *it;
    return std::nullopt;
}

void MarketServer::clearRequests()
{
    std::lock_guard lock(mutex_);
    requests_.clear();
}

std::array<std::uint8_t, 3> MarketServer::colourOf(const std::string& id)
{
    const std::uint32_t hash = hashOf(id);
    // Takes the three low bytes of the hash, while sizeOf() uses the top one, so an asset's colour
    // and size vary independently. A hash of 0x12345678 gives 0x78, 0x56, 0x34.
    return {std::uint8_t(hash), std::uint8_t(hash >> 8), std::uint8_t(hash >> 16)};
}

std::pair<int, int> MarketServer::sizeOf(const std::string& id, const std::string& kind)
{
    // Ranges from 0 to 15: a top byte of 0x12 is 18 and gives 2, so that id's thumbnail is 66 by
    // 48. A picture can then be told by its size as well as its colour.
    const int extra = int(hashOf(id) >> 24) % 16;
    if (kind == "thumb")
        return {64 + extra, 48};
    if (kind == "avatar")
        return {40, 40 + extra};
    if (kind == "preview")
        return {160 + extra, 120};
    return {256 + extra, 192};
}

cg::Image MarketServer::renditionImage(const std::string& id, const std::string& dimension, int size)
{
    auto [width, height] = sizeOf(id, "rendition");
    if (size > 0) {
        // The asked side takes the size; the other keeps the picture's proportions.
        if (dimension == "width") {
            // Computed before the width is overwritten, as it needs the old one. A picture of 256
            // by 192 asked for at width 512 becomes 384 high. Working in double keeps the
            // fraction, and at least one pixel is left.
            height = std::max(1, int(std::lround(double(height) * size / width)));
            width = size;
        } else {
            // Any dimension other than "width" is taken as the height: 256 by 192 asked for at 96
            // becomes 128 wide.
            width = std::max(1, int(std::lround(double(width) * size / height)));
            height = size;
        }
    }
    const auto colour = colourOf(id);
    // The first factor is widened so that the whole product is computed in std::size_t. Each pixel
    // takes three bytes, which is also the step of the filling loop.
    std::vector<std::uint8_t> pixels(std::size_t(width) * height * 3);
    for (std::size_t i = 0; i < pixels.size(); i += 3)
        std::copy(colour.begin(), colour.end(), pixels.begin() + std::ptrdiff_t(i));
    return cg::Image::create(width, height, cg::PixelFormat::RGB8, std::move(pixels));
}

std::string MarketServer::renditionBytes(const std::string& id, const std::string& format, const std::string& dimension,
                                         int size)
{
    // Every format but "png" is encoded as JPEG, an empty one included. JPEG is lossy, so compare
    // its pixels with colourOf() with some tolerance.
    const auto bytes = cg::encodeImage(renditionImage(id, dimension, size),
                                       format == "png" ? cg::ImageType::PNG : cg::ImageType::JPEG);
    return std::string(bytes.begin(), bytes.end());
}

MarketServer::Served MarketServer::rendition(const std::string& id, const std::string& format,
                                             const std::string& dimension, int size)
{
    // The content type repeats the format test of renditionBytes(), and the two must change
    // together or the type would not match the bytes.
    return Served{200, renditionBytes(id, format, dimension, size), format == "png" ? "image/png" : "image/jpeg"};
}

std::string MarketServer::png(const std::string& id, const std::string& kind)
{
    // The picture's natural size for its kind, always as PNG. Requests for previews and thumbnails
    // end here, so a size in their query has no effect.
    const auto [width, height] = sizeOf(id, kind);
    const auto colour = colourOf(id);
    std::vector<std::uint8_t> pixels(std::size_t(width) * height * 3);
    for (std::size_t i = 0; i < pixels.size(); i += 3)
        std::copy(colour.begin(), colour.end(), pixels.begin() + std::ptrdiff_t(i));
    const auto bytes =
        cg::encodeImage(cg::Image::create(width, height, cg::PixelFormat::RGB8, std::move(pixels)), cg::ImageType::PNG);
    return std::string(bytes.begin(), bytes.end());
}

std::string MarketServer::creatorJSON(const std::string& creator) const
{
    const std::string base = "/api/v1/market/creators/" + creator;
    json images = json::array();
    // These links are made absolute with url(), unlike the self link below, which stays a bare
    // path.
    for (int width : {50, 115, 138})
        images.push_back(
            {{"width", width}, {"height", width}, {"href", url(base + "/avatar?size=" + std::to_string(width))}});
    // Each creator has 30 of the 60 assets: one with a Latin name and place and no state, the other in Greek.
    const bool first = creator == "creator-1";
    return json{{"id", creator},
                {"user_name", creator},
                {"display_name", first ? "Ada Ink" : "\u039c\u03c0\u03bf \u03a0\u03af\u03be\u03b5\u03bb"},
                {"city", first ? "Berlin" : "\u0398\u03b5\u03c3\u03c3\u03b1\u03bb\u03bf\u03bd\u03af\u03ba\u03b7"},
                {"state", ""},
                {"country", first ? "Germany" : "\u0395\u03bb\u03bb\u03ac\u03b4\u03b1"},
                {"_links",
                 {{"self", {{"href", base}}},
                  {"profile", {{"href", "https://folivo.invalid/" + creator}}},
                  {"images", images}}}}
        .dump();
}

std::string MarketServer::assetJSON(int index) const
{
    const std::string id = "asset-" + std::to_string(index);
    const auto& category = assetCategory(index);
    const std::string creator = index % 2 ? "creator-1" : "creator-2";
    const std::string base = "/api/v1/market/assets/" + id;
    const auto thumb = sizeOf(id, "thumb");
    const auto preview = sizeOf(id, "preview");
    // Asset 8 is 8000 bytes, asset 7 is 1572864 and asset 14 twice that. The day runs from 01 to
    // 28, padded below ten: asset 5 is dated the 06th, asset 9 the 10th and asset 28 the 01st.
    // Width and height are those of the preview actually served. The braces in the custom
    // rendition's link are left for the client to fill in.
    json asset = {
        {"id", id},
        {"title", titleOf(index)},
        {"label", "Market asset " + std::to_string(index)},
        {"type", "image/png"},
        {"tags", serverTagsOf(index, category.id)},
        // Kilobytes mostly, every seventh in megabytes.
        {"size", index % 7 == 0 ? std::int64_t(1572864) * (index / 7) : std::int64_t(1000) * index},
        {"created",
         "2026-01-" + std::string(index % 28 < 9 ? "0" : "") + std::to_string(index % 28 + 1) + "T10:00:00.000Z"},
        {"width", preview.first},
        {"height", preview.second},
        {"_links",
         {{"self", {{"href", base}}},
          {"download", {{"href", base + "/download"}, {"types", {"image/png", "image/svg+xml"}}}},
          {"renditions",
           {{{"name", "thumb"}, {"href", url(base + kThumbnailPath)}, {"width", thumb.first}, {"height", thumb.second}},
            {{"name", "preview"},
             {"href", url(base + "/preview")},
             {"width", preview.first},
             {"height", preview.second}},
            {{"name", "custom"},
             {"href", url(base + "/rendition?format={format}&dimension={dimension}&size={size}")}}}}}},
        {"_embedded",
         {{"creators", {json::parse(creatorJSON(creator))}},
          {"category", categoryJSON(category.id, category.name, nullptr)}}},
    };
    return asset.dump();
}

std::string MarketServer::assetsPage(int page, int size, const std::string& query,
                                     const std::vector<std::string>& categories, const std::string& creator,
                                     const std::string& linkQuery) const
{
    std::vector<int> matching;
    // Read once, so the loop's bound holds even if the catalogue is changed while the page is
    // built.
    const int count = assetCount();
    for (int index = 1; index <= count; ++index) {
        const auto& category = assetCategory(index);
        if (!categories.empty() && std::find(categories.begin(), categories.end(), category.id) == categories.end())
            continue;
        if (!creator.empty() && creator != (index % 2 ? "creator-1" : "creator-2"))
            continue;
        // An empty query matches everything. Otherwise both sides are lowered, so "ASSET 1" finds
        // "Asset 1" and also "Asset 12".
        if (!query.empty() && lower(titleOf(index)).find(lower(query)) == std::string::npos)
            continue;
        matching.push_back(index);
    }
    page = std::max(page, 1);
    size = std::max(size, 1);
    json assets = json::array();
    // Pages are cut from the filtered list, not from the catalogue. With 45 matches and a size of
    // 20, page 3 holds positions 40 to 44, and a page past the end is simply empty.
    for (std::size_t i = std::size_t(page - 1) * size; i < matching.size() && i < std::size_t(page) * size; ++i)
        assets.push_back(json::parse(assetJSON(matching[i])));
    const auto link = [&](int linked) {
        return "/api/v1/market/assets?page=" + std::to_string(linked) + "&size=" + std::to_string(size) +
               (linkQuery.empty() ? "" : "&" + linkQuery);
    };
    json links = {{"self", {{"href", link(page)}}}};
    // The link to the next page appears only if matches remain: with 60 of them and a size of 20,
    // page 2 has one and page 3 does not.
    if (std::size_t(page) * size < matching.size())
        links["next"] = {{"href", link(page + 1)}};
    return json{{"total", matching.size()}, {"_embedded", {{"assets", assets}}}, {"_links", links}}.dump();
}

std::string MarketServer::categoriesJSON(bool withSubCategories) const
{
    json list = json::array();
    for (const auto& category : catalogueCategories())
        list.push_back(categoryJSON(category.id, category.name, withSubCategories ? &category.subCategories : nullptr));
    return json{{"_embedded", {{"categories", list}}}}.dump();
}

MarketServer::Served MarketServer::serve(const MarketRequest& request) const
{
    const std::vector<std::string> s = segmentsOf(request.path);
    // Gives an empty string past the end, so the routes below can ask for any segment without
    // checking the length first.
    auto at = [&s](std::size_t i) { return i < s.size() ? s[i] : std::string(); };
    auto image = [](const std::string& id, const std::string& kind) { return Served{200, png(id, kind), "image/png"}; };
    auto missing = [](const std::string& what) { return Served{404, notFound(what)}; };
    if (at(0) != "api" || at(1) != "v1")
        return missing(request.path);
    if (at(2) == "communities") {
        if (s.size() == 3)
            return {200, json{{"_embedded", {{"communities", {{{"id", "market"}, {"name", "Market"}}}}}}}.dump()};
        return {200, json{{"id", at(3)}, {"name", "Market"}}.dump()};
    }
    if (at(2) != "market")
        return missing(request.path);
    const std::string kind = at(3);
    if (kind == "assets") {
        if (s.size() == 4) {
            std::string creator = param(request, "creator_id");
            // The next page is asked by its link alone: it keeps the filters, sort and search of this one.
            std::string kept;
            // Works on the raw query, so escapes and repeated filters are kept exactly as sent:
            // "page=2&size=20&query=a%20b" leaves "query=a%20b". Empty pairs are skipped, and the
            // minimum covers the last pair, which no "&" ends.
            for (std::size_t at = 0; at < request.rawQuery.size();) {
                const std::size_t end = std::min(request.rawQuery.find('&', at), request.rawQuery.size());
                const std::string pair = request.rawQuery.substr(at, end - at);
                if (!pair.empty() && pair.rfind("page=", 0) != 0 && pair.rfind("size=", 0) != 0)
                    kept += (kept.empty() ? "" : "&") + pair;
                at = end + 1;
            }
            return {200, assetsPage(number(param(request, "page"), 1), number(param(request, "size"), 20),
                                    param(request, "query"), params(request, "category_id"), creator, kept)};
        }
        const std::string id = at(4);
        int index = 0;
        if (id.rfind("asset-", 0) == 0)
            index = number(id.substr(6), 0);
        // Decides only whether the asset's own page is found. Pictures, downloads and copies below
        // are answered for any id, drawn or named from the id itself.
        const bool known = index >= 1 && index <= assetCount();
        const std::string action = at(5);
        if (action.empty())
            return known ? Served{200, assetJSON(index)} : missing(id);
        if (action == "renditions" && at(6) == "thumb")
            return image(id, "thumb");
        if (action == "preview")
            return image(id, "preview");
        if (action == "rendition")
            return rendition(id, param(request, "format"), param(request, "dimension"),
                             number(param(request, "size"), 0));
        if (action == "download")
            return {200, content(id), "application/octet-stream"};
        // Six segments start a copy and hand out a ticket. The status route reads the ticket from
        // the eighth segment and echoes it as done at once.
        if (action == "copy" && s.size() == 6)
            return {202, json{{"ticket", "ticket-" + id}, {"status", "queued"}}.dump()};
        if (action == "copy" && at(6) == "status")
            return {200, json{{"ticket", at(7)}, {"status", "done"}}.dump()};
        if (action == "addtolibrary")
            return {202, json{{"asset", id}, {"library", at(6)}}.dump()};
        return missing(request.path);
    }
    if (kind == "categories") {
        // Sub-categories are included unless the query says exactly "false", so leaving the
        // parameter out includes them.
        const bool withSubs = param(request, "sub_categories") != "false";
        if (s.size() == 4)
            return {200, categoriesJSON(withSubs)};
        for (const auto& category : catalogueCategories()) {
            if (at(4) != category.id)
                continue;
            if (at(5).empty())
                return {200,
                        categoryJSON(category.id, category.name, withSubs ? &category.subCategories : nullptr).dump()};
            if (at(5) != "subcategories")
                break;
            json subs = json::array();
            for (const auto& [subId, subName] : category.subCategories) {
                // A sub-category is found only under its own category: "icons_glyph" answers under
                // "icons" and is not found under "patterns".
                if (at(6) == subId)
                    return {200, categoryJSON(subId, subName, nullptr).dump()};
                subs.push_back(categoryJSON(subId, subName, nullptr));
            }
            if (at(6).empty())
                return {200, json{{"_embedded", {{"sub_categories", subs}}}}.dump()};
        }
        return missing(request.path);
    }
    if (kind == "types")
        return {200, json{{"_embedded", {{"types", {"image/png", "image/svg+xml"}}}}}.dump()};
    if (kind == "terms") {
        if (s.size() == 4)
            return {200, json{{"_embedded", {{"terms", {{{"id", "free"}, {"name", "Free to use"}}}}}}}.dump()};
        return {200, json{{"id", at(4)}, {"name", "Free to use"}}.dump()};
    }
    if (kind == "users")
        return {200, json{{"id", at(4)}, {"display_name", "Market user " + at(4)}}.dump()};
    if (kind == "creators") {
        if (at(5) == "avatar")
            return image(at(4), "avatar");
        return {200, json{{"id", at(4)},
                          {"display_name", at(4) == "creator-1" ? "Ada Ink" : "Bo Pixel"},
                          {"city", "Lisbon"},
                          {"country", "Portugal"},
                          {"_links", {{"avatar", {{"href", url("/api/v1/market/creators/" + at(4) + "/avatar")}}}}}}
                         .dump()};
    }
    if (kind == "downloads") {
        // The user's downloads: the first assets.
        const int page = std::max(number(param(request, "page"), 1), 1);
        const int size = std::max(number(param(request, "size"), 20), 1);
        int downloads;
        {
            // The lock covers just this copy, because assetJSON() below locks again through
            // titleOf().
            std::lock_guard lock(mutex_);
            downloads = downloadCount_;
        }
        json assets = json::array();
        // With 45 downloads and a size of 20, page 2 lists assets 21 to 40 and page 3 assets 41 to
        // 45. The download count alone sets the bound, not the size of the catalogue.
        for (int index = (page - 1) * size + 1; index <= std::min(downloads, page * size); ++index)
            assets.push_back(json::parse(assetJSON(index)));
        return {200, json{{"_embedded", {{"assets", assets}}}, {"_links", json::object()}}.dump()};
    }
    return missing(request.path);
}

} // namespace voruza::testing
