#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace publish_testing {

// The portfolio network on the loopback address (platform/net/testing's server) for the client's tests and the
// desktop program: the project search by "vetrin" and "page", the user path, covers as PNGs, per-request holds,
// statuses and reply codes, and a log of what was asked.
class PortfolioServer {
public:
    PortfolioServer();
    ~PortfolioServer();
    PortfolioServer(const PortfolioServer&) = delete;
    PortfolioServer& operator=(const PortfolioServer&) = delete;

    // "http://127.0.0.1:<port>", the gateway address for the settings.
    std::string baseURL() const;
    int port() const;
    // A settings file (the main bundle's, with both gateways pointed here) in a folder of the server's own,
    // removed with it; its path, empty when it could not be written.
    std::string writeSettings();

    struct Reply {
        int status = 200;
        std::string body;
    };
    // The standing answer for a page of the search; a page without one answers {"projects":[]}.
    void setProjectsPage(long page, Reply reply);
    // `count` records with ids from `firstId`, each with covers of 202 and 404 pixels served here, likes of
    // 10 x id and one owner "owner<id>".
    void setProjectsPage(long page, long firstId, int count);
    // The next searches answer these, once each, whatever page they ask.
    void failNextSearches(Reply reply, int times = 1);
    // What the user path of `username` answers; an unknown name gets a 404.
    void setUser(const std::string& username, const std::string& displayName);
    // A held request waits in the server until released (a slow answer without a clock).
    void holdPath(const std::string& path);
    void releasePath(const std::string& path);
    // Requests of a held path that are waiting now.
    int waitingAt(const std::string& path) const;

    struct Request {
        std::string path;
        std::map<std::string, std::string> query;
    };
    std::vector<Request> requests() const;
    std::vector<Request> requestsTo(const std::string& path) const;
    std::string coverURL(long id, int width) const;
    // Cover requests answered so far.
    int coversServed() const;

    // One record as the search writes it.
    static std::string projectRecord(long id, const std::string& coverBase);

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace publish_testing
