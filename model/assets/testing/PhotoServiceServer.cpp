/*
 * Runs a loopback photo service whose catalogs, albums and photos live in memory, so that a client
 * can be tested against real HTTP traffic. A shared handler records the request, lets serve()
 * route it and change the stored state, then applies the answer a test has scripted for that path:
 * another status or body, a hold, or a dropped connection. Server threads and the test thread
 * share the state under one mutex. Methods that build JSON take that mutex themselves, so callers
 * must let go of it first. Nothing is written to disk but streamed uploads, in a temporary folder
 * that the destructor removes.
 */
#include "model/assets/testing/PhotoServiceServer.h"

#include "platform/foundation/urls/URL.h"
#include "platform/graphics/ImageIO.h"
#include "platform/net/testing/TestServer.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace voruza::testing {

namespace {

using json = nlohmann::json;

// Gives header names one spelling, so that a lookup does not depend on the case the client sent.
std::string lower(std::string text)
{
    // The cast matters: std::tolower is undefined for a negative char, which a byte above 127 can
    // be where char is signed.
    for (char& c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Starts the links in served records and also the keys of photos_ and pictures_, so a photo's key
// is its own request path: "/v1.0/catalogs/c1/assets/p1".
const char kCatalogsPath[] = "/v1.0/catalogs";

// The query's name and value pairs, decoded.
std::vector<std::pair<std::string, std::string>> queryPairs(const std::string& query)
{
    // Pairs keep their order and repeats. "limit=2&name_after=b%20c" gives ("limit", "2") and
    // ("name_after", "b c"); a name without "=" gets an empty value, and text that cannot be
    // decoded is kept as sent.
    std::vector<std::pair<std::string, std::string>> pairs;
    std::size_t start = 0;
    while (start <= query.size() && !query.empty()) {
        // find() gives npos after the last "&", and min() turns that into the end of the text.
        // start then becomes size + 1, which ends the loop.
        const std::size_t end = std::min(query.find('&', start), query.size());
        const std::string pair = query.substr(start, end - start);
        const std::size_t eq = pair.find('=');
        const std::string name = pair.substr(0, eq), value = eq == std::string::npos ? "" : pair.substr(eq + 1);
        pairs.emplace_back(ns::percentDecode(name).value_or(name), ns::percentDecode(value).value_or(value));
        start = end + 1;
    }
    return pairs;
}

} // namespace

// The name must be given in lower case, because the handler stores the keys that way. A header
// that was sent empty gives an empty text, a missing one gives nullopt.
std::optional<std::string> PhotoRequest::header(const std::string& lowerCaseName) const
{
    auto it = headers.find(lowerCaseName);
    return it == headers.end() ? std::nullopt : std::optional<std::string>(it->second);
}

// Makes the upload folder, builds the shared handler and registers it for GET, PUT, POST and
// DELETE. The server starts last, when its routes are complete.
PhotoServiceServer::PhotoServiceServer() : server_(std::make_unique<TestServer>())
{
    // mkdtemp() writes the chosen name over the X's in this buffer, hence a string of its own. On
    // failure it returns null and storeDir_ is not set.
    std::string pattern = (std::filesystem::temp_directory_path() / "pelloc-photo-server-XXXXXX").string();
    if (const char* made = ::mkdtemp(pattern.data()))
        storeDir_ = made;
    auto handler = [this](const httplib::Request& req, httplib::Response& res) {
        PhotoRequest recorded;
        recorded.method = req.method;
        // The target is split by hand to keep the path and query as sent. Scripted answers are
        // looked up by this path, so they match whatever the query is.
        const auto q = req.target.find('?');
        recorded.path = req.target.substr(0, q);
        if (q != std::string::npos)
            recorded.rawQuery = req.target.substr(q + 1);
        // Keys are lowered for header(), while headerNames keeps the spelling sent. A repeated
        // header appears in headerNames each time, but its last value wins in the map.
        for (const auto& [name, value] : req.headers) {
            recorded.headers[lower(name)] = value;
            recorded.headerNames.push_back(name);
        }
        recorded.body = req.body;
        // The streaming PUT handler below passes the upload's file path in this header. It is
        // moved to storedBody and taken out of both header records, so a test sees just what the
        // client sent.
        if (req.has_header("X-Stored-Body")) {
            recorded.storedBody = req.get_header_value("X-Stored-Body");
            recorded.headers.erase("x-stored-body");
            recorded.headerNames.erase(
                std::remove(recorded.headerNames.begin(), recorded.headerNames.end(), "X-Stored-Body"),
                recorded.headerNames.end());
        }
        // The part is kept before serve() runs, because createFromPart() reads it back through
        // lastCreatedPart() to make the new photo.
        if (req.is_multipart_form_data() && req.has_file("master")) {
            const httplib::MultipartFormData part = req.get_file_value("master");
            std::lock_guard lock(mutex_);
            created_ = CreatedPart{part.name, part.filename, part.content_type, part.content};
        }
        std::optional<PhotoAnswer> scripted;
        bool guarded = true;
        {
            // Recording and reading the script share one lock, and recording comes before any
            // hold, so a test can inspect a request whose answer is still held.
            std::lock_guard lock(mutex_);
            requests_.push_back(recorded);
            if (auto it = answers_.find(recorded.path); it != answers_.end())
                scripted = it->second;
            guarded = guarded_;
            changed_.notify_all();
        }
        PhotoAnswer answer = scripted.value_or(PhotoAnswer{});
        // serve() runs even when an answer is scripted, so a request answered with a failing
        // status or a dropped connection has still changed the stored state. It must run without
        // the lock, which it takes itself.
        Served served = serve(recorded);
        // The status is replaced for scripted answers alone; otherwise a default PhotoAnswer would
        // overwrite the 201 or 404 that serve() chose.
        if (scripted)
            served.status = answer.status;
        switch (answer.body) {
        case PhotoAnswer::Body::Served:
            break;
        case PhotoAnswer::Body::Absent:
            served.body.clear();
            break;
        case PhotoAnswer::Body::JSONArray:
            served.body = R"([{"name": "in an array"}])";
            break;
        case PhotoAnswer::Body::NonJSON:
            served.body = "<html>photos</html>";
            served.contentType = "text/html";
            break;
        case PhotoAnswer::Body::Text:
            served.body = answer.text;
            break;
        case PhotoAnswer::Body::CutShort:
            // The cut is made before the guard is put in front, so the guard stays whole and just
            // the JSON is broken: 100 bytes become the first 50.
            served.body.resize(served.body.size() / 2);
            break;
        }
        // The guard goes in front of JSON bodies alone, scripted ones included. Pictures, the HTML
        // answer and empty bodies stay as they are.
        if (guarded && !served.body.empty() && served.contentType == "application/json")
            served.body = std::string(kGuard) + served.body;
        // held_ goes up before the wait and is announced, which wakes waitUntilHeld(). The wait
        // has no timeout and lets go of the mutex meanwhile, so other requests are still served.
        // Once release() has been called, a held answer is counted but passes straight through.
        if (answer.held) {
            std::unique_lock lock(mutex_);
            ++held_;
            changed_.notify_all();
            changed_.wait(lock, [this] { return released_; });
        }
        res.status = served.status;
        if (answer.dropped) {
            // A length the body never reaches: the provider's refusal after the first part closes the socket.
            res.set_content_provider(served.body.size() + 1024, served.contentType,
                                     [body = served.body](size_t offset, size_t, httplib::DataSink& sink) {
                                         if (offset == 0 && !body.empty()) {
                                             sink.write(body.data(), body.size());
                                             return true;
                                         }
                                         return false;
                                     });
            return;
        }
        if (!served.body.empty())
            res.set_content(served.body, served.contentType);
    };
    // Master and rendition uploads stream into a file of their own: a large upload never sits in memory.
    server_->server.Put(
        R"(/.*/revisions/[^/]+/(master|renditions/[^/]+))",
        [this, handler](const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& reader) {
            // Handler threads can upload at the same time, so the number is taken under the lock
            // to give each upload its own file name: "/upload-1", "/upload-2" and so on.
            std::string stored;
            {
                std::lock_guard lock(mutex_);
                stored = storeDir_ + "/upload-" + std::to_string(++stored_);
            }
            std::ofstream out(stored, std::ios::binary);
            // Returning false on a failed write stops the reading of the body.
            reader([&](const char* data, size_t length) {
                out.write(data, std::streamsize(length));
                return bool(out);
            });
            // Closing flushes the file before the request is recorded, so a test that follows
            // storedBody finds the upload written out. The recorded body stays empty on this
            // route.
            out.close();
            httplib::Request copy = req;
            copy.set_header("X-Stored-Body", stored);
            handler(copy, res);
        });
    server_->server.Get(R"(/.*)", handler);
    server_->server.Put(R"(/.*)", handler);
    server_->server.Post(R"(/.*)", handler);
    server_->server.Delete(R"(/.*)", handler);
    server_->start();
}

// Handlers waiting on a held answer have no timeout and use this object's mutex, so they are
// released before the server stops. The folder goes last, after the server that writes into it.
PhotoServiceServer::~PhotoServiceServer()
{
    release();
    server_->stop();
    std::error_code ignored; // a folder left behind in /tmp harms no later run
    if (!storeDir_.empty())
        std::filesystem::remove_all(storeDir_, ignored);
}

std::string PhotoServiceServer::url(const std::string& path) const
{
    return server_->url(path);
}

// Takes effect for requests recorded from now on; a request already being held has read its value.
void PhotoServiceServer::setGuard(bool guarded)
{
    std::lock_guard lock(mutex_);
    guarded_ = guarded;
}

// The path is without a query and the answer applies to any method. A second call for the same
// path replaces the first, and the answer stays until clearAnswers().
void PhotoServiceServer::setAnswer(const std::string& path, PhotoAnswer answer)
{
    std::lock_guard lock(mutex_);
    answers_[path] = std::move(answer);
}

void PhotoServiceServer::clearAnswers()
{
    std::lock_guard lock(mutex_);
    answers_.clear();
}

// The flag is never set back, so after one call this server holds no further answer.
void PhotoServiceServer::release()
{
    std::lock_guard lock(mutex_);
    released_ = true;
    changed_.notify_all();
}

// Counts the answers held since the start; the count does not go down when they are released.
int PhotoServiceServer::heldCount() const
{
    std::lock_guard lock(mutex_);
    return held_;
}

// Returns false when the count is not reached within a minute, so a client that sends no request
// cannot hang the test. As the count is cumulative, a second wait must ask for a higher number: 2
// after 1.
bool PhotoServiceServer::waitUntilHeld(int count)
{
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::minutes(1), [&] { return held_ >= count; });
}

// No check for a guid already present: catalogJSON() would go on answering with the first entry.
void PhotoServiceServer::addCatalog(const std::string& guid, const std::string& name, const std::string& subtype)
{
    std::lock_guard lock(mutex_);
    catalogs_.push_back({guid, {name, subtype}});
}

// Adding the same guid again replaces the name and picture. Neither the catalog nor an album has
// to exist, and the photo joins no album until addToAlbum() is called.
void PhotoServiceServer::addPhoto(const std::string& catalogGuid, const std::string& guid, const std::string& name,
                                  PhotoPicture picture)
{
    std::lock_guard lock(mutex_);
    const std::string path = std::string(kCatalogsPath) + "/" + catalogGuid + "/assets/" + guid;
    photos_[path] = name;
    pictures_[path] = picture;
}

// Draws the photo as one flat colour at its stored size, so a test can compare a downloaded
// picture with this result. An unknown photo gets the default PhotoPicture. The lock covers the
// lookup alone, not the encoding.
std::string PhotoServiceServer::picturePNG(const std::string& catalogGuid, const std::string& guid) const
{
    PhotoPicture picture;
    {
        std::lock_guard lock(mutex_);
        auto it = pictures_.find(std::string(kCatalogsPath) + "/" + catalogGuid + "/assets/" + guid);
        if (it != pictures_.end())
            picture = it->second;
    }
    // Three bytes per pixel, as RGB8 needs: 444 by 444 makes 591,408 bytes. Widening the width
    // first keeps the product out of int arithmetic.
    std::vector<std::uint8_t> pixels(std::size_t(picture.width) * picture.height * 3);
    for (std::size_t i = 0; i < pixels.size(); i += 3) {
        pixels[i] = picture.red;
        pixels[i + 1] = picture.green;
        pixels[i + 2] = picture.blue;
    }
    const std::vector<std::uint8_t> png = cg::encodeImage(
        cg::Image::create(picture.width, picture.height, cg::PixelFormat::RGB8, std::move(pixels)), cg::ImageType::PNG);
    return std::string(png.begin(), png.end());
}

// The "master" part of the latest multipart request that had one; it outlives clearRequests().
std::optional<CreatedPart> PhotoServiceServer::lastCreatedPart() const
{
    std::lock_guard lock(mutex_);
    return created_;
}

// Fills a catalog with fixed content for an album browser: 30 small albums with names in several
// scripts, one large album and one empty one. Nothing is random, so repeated runs look the same.
void PhotoServiceServer::seedBrowserCatalog(const std::string& catalogGuid)
{
    const std::vector<std::string> names = {"Été à Montréal", "Sommerferien in München", "東京の夜景",
                                            "Ночная Москва",  "Αθήνα το καλοκαίρι",      "القاهرة القديمة",
                                            "서울의 봄",      "שקיעה בתל אביב"};
    for (int i = 0; i < 30; ++i) {
        // The eight names repeat and the number keeps them apart: album 9 starts with the first
        // name again. Every third name is made long, beginning with the first.
        std::string name = names[std::size_t(i) % names.size()] + " " + std::to_string(i + 1);
        if (i % 3 == 0)
            name += ": a very long album name that runs well past the width of any cover in the grid";
        // 28 fixed characters and four digits make a guid of 32 characters; the 33rd place is for
        // the terminating null.
        char guid[33], photo[33];
        std::snprintf(guid, sizeof guid, "a1b2c3d4e5f60718293a4b5c6d7e%04d", i);
        std::snprintf(photo, sizeof photo, "c0c0c0c0c0c0c0c0c0c0c0c0c0c0%04d", i);
        // The album must exist before photos or a cover are given to it, since addToAlbum() and
        // setAlbumCover() do nothing for an unknown album.
        addAlbum(catalogGuid, guid, name);
        PhotoPicture cover;
        cover.width = 444;
        cover.height = 444;
        // The remainders keep red and green between 40 and 219, within a byte, while the
        // multipliers spread neighbouring albums apart. For i = 5, red is 40 + 185 % 180 = 45 and
        // green is 60 + 355 % 160 = 95.
        cover.red = std::uint8_t(40 + (i * 37) % 180);
        cover.green = std::uint8_t(60 + (i * 71) % 160);
        cover.blue = 230;
        // Makes photoJSON() put the width and height into the record.
        cover.sized = true;
        addPhoto(catalogGuid, photo, "cover-" + std::to_string(i + 1) + ".jpg", cover);
        addToAlbum(catalogGuid, guid, {photo});
        // Every fourth album names no cover: the browser finds its first photo.
        if (i % 4 != 1)
            setAlbumCover(catalogGuid, guid, photo);
    }
    // With 150 photos this album is larger than the default page of 100 in serveMembers(), so a
    // client has to follow the "next" link to see the rest.
    const std::string everything = "e0e0e0e0e0e0e0e0e0e0e0e0e0e0e150";
    addAlbum(catalogGuid, everything, "Everything");
    std::vector<std::string> members;
    for (int i = 0; i < 150; ++i) {
        char guid[33];
        std::snprintf(guid, sizeof guid, "f0f0f0f0f0f0f0f0f0f0f0f0f0f0%04d", i);
        // Landscape, portrait, square and panorama photos, each in its own colour.
        static const int sizes[][2] = {{400, 300}, {300, 450}, {320, 320}, {480, 160}, {240, 400}};
        PhotoPicture picture;
        // Shape and colour both follow from the index: photo i = 7 takes sizes[2], 320 by 320,
        // with red 371 % 256 = 115.
        picture.width = sizes[i % 5][0];
        picture.height = sizes[i % 5][1];
        picture.red = std::uint8_t((i * 53) % 256);
        picture.green = std::uint8_t((i * 97) % 256);
        picture.blue = std::uint8_t((i * 31) % 256);
        picture.sized = true;
        addPhoto(catalogGuid, guid, "photo-" + std::to_string(i + 1) + ".jpg", picture);
        members.push_back(guid);
    }
    addToAlbum(catalogGuid, everything, members);
    setAlbumCover(catalogGuid, everything, members.front());
    // Has neither members nor a cover, for the empty case.
    addAlbum(catalogGuid, "e0e0e0e0e0e0e0e0e0e0e0e0e0e0e000", "Nothing");
}

// The photo need not be a member or even exist: albumJSON() looks it up when the album is served
// and leaves the cover out if it is unknown.
void PhotoServiceServer::setAlbumCover(const std::string& catalogGuid, const std::string& albumGuid,
                                       const std::string& photoGuid)
{
    std::lock_guard lock(mutex_);
    for (Album& album : albums_[catalogGuid])
        if (album.guid == albumGuid)
            album.cover = photoGuid;
}

// Albums keep the order in which they were added; serveAlbums() sorts a copy by name when it lists
// them.
void PhotoServiceServer::addAlbum(const std::string& catalogGuid, const std::string& guid, const std::string& name)
{
    std::lock_guard lock(mutex_);
    albums_[catalogGuid].push_back({guid, name, {}});
}

// Appends in the order given and without looking for duplicates, unlike a PUT or POST to the
// album, which adds a photo once.
void PhotoServiceServer::addToAlbum(const std::string& catalogGuid, const std::string& albumGuid,
                                    const std::vector<std::string>& photos)
{
    std::lock_guard lock(mutex_);
    for (Album& album : albums_[catalogGuid])
        if (album.guid == albumGuid)
            album.members.insert(album.members.end(), photos.begin(), photos.end());
}

// Looks the catalog up with find(), as operator[] would add an entry and cannot be used in a const
// method. An unknown album and an empty one both give an empty list.
std::vector<std::string> PhotoServiceServer::albumMembers(const std::string& catalogGuid,
                                                          const std::string& albumGuid) const
{
    std::lock_guard lock(mutex_);
    if (auto it = albums_.find(catalogGuid); it != albums_.end())
        for (const Album& album : it->second)
            if (album.guid == albumGuid)
                return album.members;
    return {};
}

// Answers what lies below one album: "/assets/count" and "/assets", where photos are added,
// uploaded, removed or read by page. Must be called without the lock.
PhotoServiceServer::Served PhotoServiceServer::serveMembers(const PhotoRequest& request, const std::string& catalog,
                                                            const std::string& album, const std::string& rest)
{
    Served served;
    const std::string albumPath = std::string(kCatalogsPath) + "/" + catalog + "/albums/" + album;
    // Turns a place in the album into an order value whose text sorts like the number: place 7 is
    // "o007" and place 99 is "o099". Three digits keep that true up to place 999.
    const auto orderOf = [](std::size_t place) {
        char text[32];
        std::snprintf(text, sizeof text, "o%03zu", place);
        return std::string(text);
    };
    std::unique_lock lock(mutex_);
    std::vector<Album>& albums = albums_[catalog];
    auto found = std::find_if(albums.begin(), albums.end(), [&](const Album& a) { return a.guid == album; });
    if (found == albums.end()) {
        served.status = 404;
        served.body = json{{"reason", "not_found"}}.dump();
        return served;
    }
    if (rest == "/assets/count") {
        served.body = json{{"total_count", found->members.size()}}.dump();
        return served;
    }
    if (rest != "/assets") {
        served.status = 404;
        return served;
    }
    if (request.method == "POST" && request.header("content-type").value_or("").rfind("multipart/form-data", 0) == 0) {
        // createFromPart() takes the mutex several times, so it has to be free here. The iterator
        // into the album must not be used after this.
        lock.unlock();
        return createFromPart(catalog, album);
    }
    if (request.method == "PUT" || request.method == "POST") {
        // Takes the photos of the catalog it knows, once each.
        const json body = json::parse(request.body, nullptr, false);
        json taken = json::array();
        if (body.is_object() && body.contains("assets") && body["assets"].is_array())
            for (const json& entry : body["assets"]) {
                if (!entry.is_object() || !entry.contains("_id") || !entry["_id"].is_string())
                    continue;
                const std::string id = entry["_id"].get<std::string>();
                if (!photos_.count(std::string(kCatalogsPath) + "/" + catalog + "/assets/" + id))
                    continue;
                // A photo that is already a member is not added twice, but it is still listed
                // among those taken, so repeating a request gives the same answer.
                if (std::find(found->members.begin(), found->members.end(), id) == found->members.end())
                    found->members.push_back(id);
                taken.push_back(json{{"_id", id}});
            }
        served.status = 201;
        served.body = json{{"assets", taken}}.dump();
        return served;
    }
    std::map<std::string, std::string> query;
    for (const auto& [name, value] : queryPairs(request.rawQuery))
        query[name] = value;
    // The ids come as one value separated by ";", already decoded by queryPairs(): "a%3Bb" removes
    // a and b. Ids that are not members are passed over, and the photos themselves stay in the
    // catalog.
    if (request.method == "DELETE") {
        std::string ids = query["asset_ids"];
        std::size_t start = 0;
        while (start <= ids.size()) {
            const std::size_t end = std::min(ids.find(';', start), ids.size());
            const std::string id = ids.substr(start, end - start);
            found->members.erase(std::remove(found->members.begin(), found->members.end(), id), found->members.end());
            start = end + 1;
        }
        served.status = 204;
        return served;
    }
    // A page of the album in album order, after the order value given ("-": from the start).
    const std::size_t limit = query.count("limit") ? std::size_t(std::stoul(query["limit"])) : 100;
    std::size_t first = 0;
    // Skips the places up to and including the given one: after "o099", first stops at 100.
    if (auto after = query.find("order_after"); after != query.end() && after->second != "-")
        while (first < found->members.size() && orderOf(first) <= after->second)
            ++first;
    // photoJSON() takes the mutex, so the page is built from a copy of the members with the lock
    // released.
    const std::vector<std::string> members = found->members;
    lock.unlock();
    json assets = json::array();
    for (std::size_t i = first; i < members.size() && i < first + limit; ++i) {
        const std::string text = photoJSON(catalog, members[i]);
        // A member whose photo has been deleted has no record and is left out. The others keep the
        // order value of their place, so the links still fit.
        if (text.empty())
            continue;
        json photo = json::parse(text);
        photo["order"] = orderOf(i);
        assets.push_back(photo);
    }
    json links = json::object();
    const std::string base = albumPath + "/assets?limit=" + std::to_string(limit);
    // Traced with 150 members and a limit of 100: the first page covers places 0 to 99 and its
    // "next" link says "order_after=o099"; the second starts at 100, ends at 149 and has a "prev"
    // link but no "next".
    if (first > 0)
        links["prev"] = json{{"href", base + "&order_before=" + orderOf(first)}};
    if (first + limit < members.size())
        links["next"] = json{{"href", base + "&order_after=" + orderOf(first + limit - 1)}};
    served.body = json{{"assets", assets}, {"links", links}}.dump();
    return served;
}

// Guid and name of the catalog's albums, in the order they were added.
std::vector<std::pair<std::string, std::string>> PhotoServiceServer::albums(const std::string& catalogGuid) const
{
    std::lock_guard lock(mutex_);
    std::vector<std::pair<std::string, std::string>> list;
    if (auto it = albums_.find(catalogGuid); it != albums_.end())
        for (const Album& album : it->second)
            list.emplace_back(album.guid, album.name);
    return list;
}

// Builds the album's record and puts the whole record of its cover photo inside. Returns an empty
// text for an unknown album; an album whose cover is unset or unknown has no "cover" member, which
// leaves a client to look at the photos.
std::string PhotoServiceServer::albumJSON(const std::string& catalogGuid, const std::string& guid) const
{
    // Name and cover are copied out under the lock, because photoJSON() below takes it again.
    std::string name, cover;
    {
        std::lock_guard lock(mutex_);
        auto it = albums_.find(catalogGuid);
        if (it == albums_.end())
            return {};
        bool found = false;
        for (const Album& album : it->second)
            if (album.guid == guid) {
                name = album.name;
                cover = album.cover;
                found = true;
            }
        if (!found)
            return {};
    }
    json album = json::parse(albumRecordJSON(catalogGuid, guid, name));
    if (const std::string photo = cover.empty() ? std::string() : photoJSON(catalogGuid, cover); !photo.empty())
        album["cover"] = json::parse(photo);
    return album.dump();
}

std::string PhotoServiceServer::albumRecordJSON(const std::string& catalogGuid, const std::string& guid,
                                                const std::string& name)
{
    // In these initialiser lists a pair with a text first is a member, and a list of such pairs is
    // an object; the doubled braces around "href" are what make it an object and not an array.
    return json{{"id", "internal-" + guid},
                {"_id", guid},
                {"name", name},
                {"created", "2015-03-02T10:11:12.000Z"},
                {"updated", "2015-03-03T10:11:12.000Z"},
                {"links", {{"self", {{"href", std::string(kCatalogsPath) + "/" + catalogGuid + "/albums/" + guid}}}}}}
        .dump();
}

// Serves the catalog's counts, its album list and single albums, and passes deeper paths to
// serveMembers(). For a created or read album it returns a marker body that serve() replaces with
// the record.
PhotoServiceServer::Served PhotoServiceServer::serveAlbums(const PhotoRequest& request, const std::string& catalog,
                                                           const std::string& rest)
{
    Served served;
    if (rest == "/albums/count" || rest == "/assets/count") {
        std::size_t count = 0;
        {
            std::lock_guard lock(mutex_);
            if (rest == "/albums/count") {
                auto it = albums_.find(catalog);
                count = it == albums_.end() ? 0 : it->second.size();
            } else {
                // The keys of photos_ are full paths, so a catalog's photos are those that begin
                // with its asset path. The closing "/" keeps catalog "c1" from counting the photos
                // of "c10".
                const std::string prefix = std::string(kCatalogsPath) + "/" + catalog + "/assets/";
                for (const auto& [path, name] : photos_)
                    count += path.rfind(prefix, 0) == 0 ? 1 : 0;
            }
        }
        served.body = json{{"total_count", count}}.dump();
        return served;
    }
    if (rest == "/albums" && request.method == "GET") {
        // The client has to send a limit: without one it stays 0 and the list is empty.
        std::size_t limit = 0;
        std::optional<std::string> after;
        for (const auto& [name, value] : queryPairs(request.rawQuery)) {
            if (name == "limit")
                limit = std::size_t(std::stoul(value));
            else if (name == "name_after")
                after = value;
        }
        std::vector<Album> sorted;
        {
            std::lock_guard lock(mutex_);
            if (auto it = albums_.find(catalog); it != albums_.end())
                sorted = it->second;
        }
        // Sorting a copy leaves the stored order alone. Names compare byte by byte, the same
        // comparison that "name_after" uses, so paging by the last name seen goes on where the
        // page ended; that name itself is excluded.
        std::stable_sort(sorted.begin(), sorted.end(), [](const Album& a, const Album& b) { return a.name < b.name; });
        json list = json::array();
        for (const Album& album : sorted)
            if ((!after || album.name > *after) && list.size() < limit)
                list.push_back(json::parse(albumJSON(catalog, album.guid)));
        served.body = json{{"albums", list}}.dump();
        return served;
    }
    std::string guid = rest.substr(std::string("/albums/").size());
    // "/albums/a1/assets" splits into the album "a1" and the rest "/assets". This comes before the
    // lock below, since serveMembers() takes it.
    if (const auto slash = guid.find('/'); slash != std::string::npos)
        return serveMembers(request, catalog, guid.substr(0, slash), guid.substr(slash));
    const json body = json::parse(request.body, nullptr, false);
    // Nothing when the body is not JSON, not an object, or has no text as its name.
    const auto bodyName = [&]() -> std::optional<std::string> {
        if (body.is_object() && body.contains("name") && body["name"].is_string())
            return body["name"].get<std::string>();
        return std::nullopt;
    };
    std::lock_guard lock(mutex_);
    std::vector<Album>& albums = albums_[catalog];
    auto found = std::find_if(albums.begin(), albums.end(), [&](const Album& a) { return a.guid == guid; });
    if (request.method == "PUT") {
        // The client chooses the guid, so a second PUT for it is a conflict and leaves the
        // existing album as it was.
        if (found != albums.end()) {
            served.status = 409;
            return served;
        }
        albums.push_back({guid, bodyName().value_or(""), {}});
        served.status = 201;
        served.body = "created"; // filled below, outside the lock
        return served;
    }
    if (found == albums.end()) {
        served.status = 404;
        served.body = json{{"reason", "not_found"}}.dump();
        return served;
    }
    if (request.method == "POST") {
        // A body without a usable name changes nothing but is answered with 204 all the same.
        if (auto name = bodyName())
            found->name = *name;
        served.status = 204;
        return served;
    }
    if (request.method == "DELETE") {
        // Just the album goes; its photos remain in the catalog.
        albums.erase(found);
        served.status = 204;
        return served;
    }
    // A marker, as with "created": albumJSON() needs the mutex that is still held here, so serve()
    // builds the record after this method has returned.
    served.body = "read";
    return served;
}

// A copy, so a test can go through it while further requests arrive.
std::vector<PhotoRequest> PhotoServiceServer::requests() const
{
    std::lock_guard lock(mutex_);
    return requests_;
}

std::optional<PhotoRequest> PhotoServiceServer::lastRequest() const
{
    std::lock_guard lock(mutex_);
    return requests_.empty() ? std::nullopt : std::optional<PhotoRequest>(requests_.back());
}

// The latest request for the path, given without its query, found by searching from the end.
std::optional<PhotoRequest> PhotoServiceServer::lastRequest(const std::string& path) const
{
    std::lock_guard lock(mutex_);
    for (auto it = requests_.rbegin(); it != requests_.rend(); ++it)
        if (it->path == path)
            return *it;
    return std::nullopt;
}

// Forgets the recorded requests alone; scripted answers, stored content and the held count stay.
void PhotoServiceServer::clearRequests()
{
    std::lock_guard lock(mutex_);
    requests_.clear();
}

// Returns an empty text for an unknown guid, which serve() turns into a 404.
std::string PhotoServiceServer::catalogJSON(const std::string& guid) const
{
    std::lock_guard lock(mutex_);
    for (const auto& [id, entry] : catalogs_)
        if (id == guid)
            return json{{"id", "internal-" + id},
                        {"_id", id},
                        {"name", entry.first},
                        {"subtype", entry.second},
                        {"created", "2015-03-02T10:11:12.000Z"},
                        {"updated", "2015-03-03T10:11:12.000Z"},
                        {"links", {{"self", {{"href", std::string(kCatalogsPath) + "/" + id}}}}}}
                .dump();
    return {};
}

// Lists the catalogs in the order they were added, filtered by subtype.
std::string PhotoServiceServer::catalogsJSON(const std::string& subtypeQuery) const
{
    // The guids are gathered first and the records built after the lock is released, because
    // catalogJSON() takes it for each one.
    std::vector<std::string> ids;
    {
        std::lock_guard lock(mutex_);
        for (const auto& [id, entry] : catalogs_)
            if (subtypeQuery == "all" || subtypeQuery.find(entry.second) != std::string::npos)
                ids.push_back(id);
    }
    json list = json::array();
    for (const std::string& id : ids)
        list.push_back(json::parse(catalogJSON(id)));
    return json{{"catalogs", list}}.dump();
}

// The record of a stored photo, or an empty text when there is none; callers use the empty text as
// their test for a known photo.
std::string PhotoServiceServer::photoJSON(const std::string& catalogGuid, const std::string& guid) const
{
    const std::string path = std::string(kCatalogsPath) + "/" + catalogGuid + "/assets/" + guid;
    std::string name;
    std::optional<std::pair<int, int>> size;
    {
        std::lock_guard lock(mutex_);
        auto it = photos_.find(path);
        if (it == photos_.end())
            return {};
        name = it->second;
        // The size is given just for pictures marked as sized; the others have a record without
        // width and height.
        if (auto picture = pictures_.find(path); picture != pictures_.end() && picture->second.sized)
            size = {picture->second.width, picture->second.height};
    }
    std::string text = photoObjectJSON(catalogGuid, guid, name);
    if (!size)
        return text;
    json photo = json::parse(text);
    photo["payload"]["width"] = size->first;
    photo["payload"]["height"] = size->second;
    return photo.dump();
}

// Builds a record from its arguments alone, without looking at stored photos, with fixed dates and
// file size. The links lead back to this server: serveData() answers the revision, master, proxy
// and rendition paths with the record or the picture.
std::string PhotoServiceServer::photoObjectJSON(const std::string& catalogGuid, const std::string& guid,
                                                const std::string& name)
{
    const std::string path = std::string(kCatalogsPath) + "/" + catalogGuid + "/assets/" + guid;
    const auto link = [&](const std::string& tail) { return json{{"href", path + tail}}; };
    const std::string revision = path + "/revisions/rev" + guid;
    const auto rendition = [&](const std::string& type) { return json{{"href", revision + "/renditions/" + type}}; };
    return json{{"id", "internal-" + guid},
                {"_id", guid},
                {"subtype", "jpeg"},
                {"created", "2015-03-02T10:11:12.000Z"},
                {"updated", "2015-03-03T10:11:12.000Z"},
                {"payload",
                 {{"importSource", {{"fileName", name}, {"contentType", "image/jpeg"}, {"fileSize", 1024}}},
                  {"userCreated", "2015-03-01T09:00:00.000Z"}}},
                {"links",
                 {{"self", link("")},
                  {"/rels/latest_revision", json{{"href", revision}}},
                  {"/rels/master", json{{"href", revision + "/master"}, {"content_type", "image/jpeg"}}},
                  {"/rels/proxy_type/2560", json{{"href", revision + "/proxy/2560"}}},
                  {"/rels/rendition_type/144h", rendition("144h")},
                  {"/rels/rendition_type/thumbnail2x", rendition("thumbnail2x")},
                  {"/rels/rendition_type/2048", rendition("2048")},
                  {"/rels/rendition_type/1024", rendition("1024")},
                  {"/rels/rendition_type/fullsize", rendition("fullsize")},
                  {"/rels/rendition_type/favorite", rendition("favorite")},
                  {"/rels/rendition_type/preview", rendition("preview")}}},
                {"link_templates", {{"/rels/child_revision", json{{"href", path + "/revisions/{revision_id}"}}}}}}
        .dump();
}

// Routes by the shape of the path, and the order of the tests matters, as a later one can also
// match a path meant for an earlier one. Must be called without the lock.
PhotoServiceServer::Served PhotoServiceServer::serve(const PhotoRequest& request)
{
    Served served;
    const std::string prefix = std::string(kCatalogsPath) + "/";
    if (request.path == kCatalogsPath && request.method == "GET") {
        std::string subtype = "all";
        // "subtype=a%3Bb&limit=5" is cut at "&" to "a%3Bb" and then read as "a;b". Without a
        // subtype, the catalogs are listed whatever theirs is.
        if (auto at = request.rawQuery.find("subtype="); at != std::string::npos) {
            subtype = request.rawQuery.substr(at + 8);
            subtype = subtype.substr(0, subtype.find('&'));
            if (subtype.find("%3B") != std::string::npos)
                subtype.replace(subtype.find("%3B"), 3, ";");
        }
        served.body = catalogsJSON(subtype);
        return served;
    }
    // "/albums" has to follow the catalog's guid directly. In "/v1.0/catalogs/c1/albums/a1" the
    // prefix is 15 characters long, and the next "/" and "/albums" are both at 17, which gives the
    // catalog "c1" and the rest "/albums/a1". This test precedes the next, which would also match
    // an album's "/assets/count".
    if (const auto albums = request.path.find("/albums"); request.path.rfind(prefix, 0) == 0 &&
                                                          albums != std::string::npos &&
                                                          request.path.find('/', prefix.size()) == albums) {
        const std::string catalog = request.path.substr(prefix.size(), albums - prefix.size());
        const std::string rest = request.path.substr(albums);
        served = serveAlbums(request, catalog, rest);
        // The lock is free again here, so the markers left by serveAlbums() can be replaced with
        // the album's record.
        if (served.body == "created" || served.body == "read")
            served.body = albumJSON(catalog, rest.substr(std::string("/albums/").size()));
        return served;
    }
    // Tested before the single photo below, where "count" would be taken for a guid.
    if (request.path.find("/assets/count") != std::string::npos && request.path.rfind(prefix, 0) == 0) {
        const auto end = request.path.find("/assets/count");
        return serveAlbums(request, request.path.substr(prefix.size(), end - prefix.size()), "/assets/count");
    }
    // No further "/" after the guid means the catalog itself. A PUT creates it with 201 and its
    // record, or renames it with 204 and no body; the subtype counts on creation alone.
    if (request.path.rfind(prefix, 0) == 0 && request.path.find('/', prefix.size()) == std::string::npos) {
        const std::string guid = request.path.substr(prefix.size());
        if (request.method == "PUT") {
            const json body = json::parse(request.body, nullptr, false);
            const std::string name = body.is_object() && body.contains("name") && body["name"].is_string()
                                         ? body["name"].get<std::string>()
                                         : std::string();
            const std::string subtype = body.is_object() && body.contains("subtype") && body["subtype"].is_string()
                                            ? body["subtype"].get<std::string>()
                                            : std::string("lumaro");
            // The inner scope ends the lock before catalogJSON() takes it.
            bool known = false;
            {
                std::lock_guard lock(mutex_);
                for (auto& [id, entry] : catalogs_)
                    if (id == guid) {
                        entry.first = name;
                        known = true;
                    }
                if (!known)
                    catalogs_.push_back({guid, {name, subtype}});
            }
            served.status = known ? 204 : 201;
            if (!known)
                served.body = catalogJSON(guid);
            return served;
        }
        served.body = catalogJSON(guid);
        if (served.body.empty())
            served.status = 404;
        return served;
    }
    // An upload to the catalog, outside any album. The first comparison ensures the path is longer
    // than 15 characters, so taking off the 7 of "/assets" cannot go below zero. In
    // "/v1.0/catalogs/c1/assets", 24 long, the "/" after the guid is at 17 = 24 - 7.
    if (request.method == "POST" && request.path.size() > prefix.size() &&
        request.path.compare(request.path.size() - 7, 7, "/assets") == 0 &&
        request.path.find('/', prefix.size()) == request.path.size() - 7)
        return createFromPart(request.path.substr(prefix.size(), request.path.size() - 7 - prefix.size()), "");
    if (const auto assets = request.path.find("/assets/"); assets != std::string::npos &&
                                                           request.path.rfind(prefix, 0) == 0 &&
                                                           request.path.find('/', prefix.size()) == assets) {
        const std::string catalog = request.path.substr(prefix.size(), assets - prefix.size());
        // Splits what follows "/assets/": "p1/revisions/r1" becomes the guid "p1" and the rest
        // "/revisions/r1", while "p1" alone leaves the rest empty.
        std::string guid = request.path.substr(assets + 8), rest;
        if (const auto slash = guid.find('/'); slash != std::string::npos) {
            rest = guid.substr(slash);
            guid = guid.substr(0, slash);
        }
        return serveData(request, catalog, guid, rest);
    }
    served.body = photoJSON("", "");
    if (const auto assets = request.path.find("/assets/");
        assets != std::string::npos && request.path.rfind(prefix, 0) == 0) {
        const std::string catalog = request.path.substr(prefix.size(), assets - prefix.size());
        const std::string guid = request.path.substr(assets + 8);
        served.body = photoJSON(catalog, guid);
    }
    // Paths that no record answers end here, with the path named in the message.
    if (served.body.empty()) {
        served.status = 404;
        served.body = json{{"reason", "not_found"}, {"message", request.path + " is not here."}}.dump();
    }
    return served;
}

} // namespace voruza::testing

namespace voruza::testing {

// Makes a photo from the uploaded "master" part, named after its file name, and adds it to the
// album unless that is empty. The handler has stored the part before this runs; with none stored
// the answer is 400.
PhotoServiceServer::Served PhotoServiceServer::createFromPart(const std::string& catalog, const std::string& album)
{
    Served served;
    std::optional<CreatedPart> part = lastCreatedPart();
    if (!part) {
        served.status = 400;
        served.body = json{{"reason", "no_master_part"}}.dump();
        return served;
    }
    char guid[33];
    {
        std::lock_guard lock(mutex_);
        // 27 fixed characters and five digits make the 32 of a guid. With three photos stored, the
        // new one ends in "00003". The lock ends with this scope, as addPhoto() takes it.
        std::snprintf(guid, sizeof guid, "c0ffee00c0ffee00c0ffee00c0f%05zu", photos_.size());
    }
    addPhoto(catalog, guid, part->filename);
    if (!album.empty())
        addToAlbum(catalog, album, {guid});
    served.status = 202;
    // The import is still running: the answer has no import source or dates yet, which are the client's to know.
    json record = json::parse(photoJSON(catalog, guid));
    // The members are removed from this answer alone: a later GET of the photo has them, as if the
    // import had finished.
    record["payload"].erase("importSource");
    record.erase("created");
    record.erase("updated");
    served.body = record.dump();
    return served;
}

// Answers for one photo and what lies below it. The rest is empty for the photo itself or begins
// with "/". An unknown photo is a 404 whatever the rest says.
PhotoServiceServer::Served PhotoServiceServer::serveData(const PhotoRequest& request, const std::string& catalog,
                                                         const std::string& guid, const std::string& rest)
{
    Served served;
    const std::string path = std::string(kCatalogsPath) + "/" + catalog + "/assets/" + guid;
    const std::string record = photoJSON(catalog, guid);
    if (record.empty()) {
        served.status = 404;
        served.body = json{{"reason", "not_found"}, {"message", request.path + " is not here."}}.dump();
        return served;
    }
    const std::string revisions = "/revisions/";
    const bool underRevision = rest.rfind(revisions, 0) == 0;
    // "/revisions/r1/renditions/2048" gives the revision "r1" and the tail "/renditions/2048". The
    // revision is not compared with the one in the photo's links, so a revision id the client has
    // made up is answered too.
    std::string revision, tail;
    if (underRevision) {
        revision = rest.substr(revisions.size());
        if (const auto slash = revision.find('/'); slash != std::string::npos) {
            tail = revision.substr(slash);
            revision = revision.substr(0, slash);
        }
    }
    const auto picture = [&] {
        served.body = picturePNG(catalog, guid);
        served.contentType = "image/png";
    };
    if (rest.empty()) {
        if (request.method == "DELETE") {
            std::lock_guard lock(mutex_);
            // Albums keep the guid in their member lists, and serveMembers() leaves it out of a
            // page once the record is gone.
            photos_.erase(path);
            served.status = 204;
            return served;
        }
        served.body = record;
        return served;
    }
    if (underRevision && tail.empty()) {
        // A child revision is taken; a revision is read as the photo.
        if (request.method == "PUT")
            served.status = 201;
        else
            served.body = record;
        return served;
    }
    // The bytes are already in a file by now, written by the streaming PUT handler. They do not
    // become the photo's picture: later downloads still give the flat colour.
    if (underRevision && (tail == "/master" || tail.rfind("/renditions/", 0) == 0) && request.method == "PUT") {
        served.status = 201;
        return served;
    }
    if (underRevision && tail == "/renditions" && request.method == "POST") {
        // Generation: the links of the types asked for ("all" or none: every type).
        std::vector<std::string> types;
        const std::string asked = request.header("x-generate-renditions").value_or("all");
        // "2048,1024" gives two links, in that order and without trimming spaces. As the rest ends
        // in "/renditions", each link is a path that the GET branch below answers.
        if (asked == "all")
            types = {"144h", "thumbnail2x", "2048", "1024", "fullsize", "favorite", "preview"};
        else
            for (std::size_t start = 0; start <= asked.size();) {
                const std::size_t end = std::min(asked.find(',', start), asked.size());
                types.push_back(asked.substr(start, end - start));
                start = end + 1;
            }
        json links = json::object();
        for (const std::string& type : types)
            links["/rels/rendition_type/" + type] = json{{"href", path + rest + "/" + type}};
        served.status = 202;
        served.body = json{{"links", links}}.dump();
        return served;
    }
    // The same PNG at the photo's stored size is sent for the master, the proxy and any rendition
    // name. Its content type keeps the JSON guard off it.
    if (underRevision && request.method == "GET" &&
        (tail == "/master" || tail == "/proxy/2560" || tail.rfind("/renditions/", 0) == 0)) {
        picture();
        return served;
    }
    // Known photo, but a path or method that none of the branches takes.
    served.status = 404;
    served.body = json{{"reason", "not_found"}}.dump();
    return served;
}

} // namespace voruza::testing
