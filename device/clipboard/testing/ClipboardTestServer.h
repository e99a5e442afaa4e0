#pragma once

#include "platform/net/testing/TestServer.h"

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace clipboard_testing {

// The cloud clipboard on the loopback address. It answers the client's paths:
// - "clipboard?_=N" (registration, match, rename): the pen of `x-device-id` gets an owner link, answered in
//   `x-device-link`; a match (";create=false") of an unknown pen answers no link;
// - PUT "clipboard/<name>.png": keeps the bytes, answers 201 with a new device link;
// - GET "device-links/<link>" (an item by its device link, or the favourites listing of an owner link with
//   "type=" in the query), "device-links/<owner>/<name>", and either with "/:rendition;size=N" as a PNG N wide;
// - DELETE "clipboard/<name>": 204, or 404 for an unknown item.
// Every request is logged with its decoded path and headers; faults are scripted per request.
class ClipboardTestServer {
public:
    struct Logged {
        std::string method;
        std::string path; // as it came, percent escapes kept
        std::string query;
        std::map<std::string, std::string> headers; // lower-cased names
        std::size_t headerCount = 0;
        std::size_t bodyLength = 0;
        std::string header(const std::string& name) const;
    };
    struct Item {
        std::string name;
        std::string contentType;
        std::string bytes;
        bool pinned = false;
        std::string deviceLink;
    };
    enum class Fault { None, Unauthorized, ServerError, Drop, Hold };

    ClipboardTestServer();
    ~ClipboardTestServer();

    void start();
    void stop();
    // The base URL the client is pointed at ("http://127.0.0.1:port" followed by `path`).
    std::string url(const std::string& path = "/") const { return server_.url(path); }
    TestServer& server() { return server_; }

    // The next requests meet these faults, one each, in order.
    void queueFaults(std::vector<Fault> faults);
    // Held requests answer once released.
    void waitUntilHeld(int count = 1) { server_.waitUntilHeld(count); }
    void release() { server_.release(); }

    std::vector<Logged> log() const;
    void clearLog();

    // Favourites answered for any owner link, in order: the raw body when set, else a "children" listing of
    // the pinned items.
    std::optional<std::string> favouritesBody;
    // Answers 200 with no `x-device-link` to registrations and matches.
    bool answerWithoutLink = false;
    // Answers to ":rendition" are served from this when set, whatever the item.
    std::optional<std::string> renditionOverride;

    // Owner links by pen serial; items by name.
    std::map<std::string, std::string> owners;
    std::vector<Item> items() const;
    void addItem(Item item);
    const Item* itemWithLink(const std::string& link) const;

private:
    void route();
    bool takeFault(httplib::Response& res);
    Logged record(const httplib::Request& req);

    TestServer server_;
    mutable std::mutex mutex_; // guards log_, faults_, items_ and owners (handlers run on server threads)
    std::vector<Logged> log_;
    std::vector<Fault> faults_;
    std::vector<Item> items_;
    int nextLink_ = 1;
};

} // namespace clipboard_testing
