#pragma once

#include "platform/net/testing/TestServer.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

// The client's services on the loopback address, one server for all of them: collection hits on
// "/b/ss/<rsids>/0/OIP-4.1.2/s<n>" and visitor identifiers on "/id"; the acquisition service ("/<appid>",
// answering "stuff" cookie entries), the audience service ("/event", answering "uuid", "stuff" and "dests")
// with the partner paths it lists, and the personalisation service ("/m2/<client>/ubox/raw", setting its
// cookies). Every GET is recorded as it arrives and answered as scripted: a status, headers and a body, a
// dropped connection, or held until the test releases it. Hits answer 200 unless scripted, "/id" answers
// "{}", other paths 404.
class AnalyticsTestServer {
public:
    struct Hit {
        std::string target; // the request target as sent: path and query
        std::string reportSuites;
        std::string hitText; // the target after the base path: "s<n>?AQB=1&..."
        std::string userAgent;
    };
    struct Request {
        std::string target; // path and query as sent
        std::string path;
        std::string userAgent;
        std::string cookie; // the Cookie header, empty when none came
    };
    struct Answer {
        int status = 200;
        std::string body{};
        std::vector<std::pair<std::string, std::string>> headers{}; // Set-Cookie may come more than once
        std::string contentType = "application/json";
        bool drop = false; // closes the connection after a few bytes of the body
        bool hold = false; // waits for release() first
    };

    // The personalisation service's answer: the content as text, and its visitor and session cookies.
    static Answer personalisationAnswer(std::string content, const std::string& visitor, const std::string& session);

    AnalyticsTestServer();
    ~AnalyticsTestServer();
    AnalyticsTestServer(const AnalyticsTestServer&) = delete;
    AnalyticsTestServer& operator=(const AnalyticsTestServer&) = delete;

    // "127.0.0.1:<port>", the host of a configuration.
    std::string host() const;
    // "http://127.0.0.1:<port><path>".
    std::string url(const std::string& path) const;

    // Collection: how the next hits are answered, in order; after the script, 200.
    void answerNextHit(Answer answer);
    // The "/id" answer's body; held answers wait for release().
    void setIdAnswer(std::string body, bool hold = false);
    std::vector<Hit> hits() const;
    std::size_t hitCount() const;
    int idRequests() const;
    // The most hit requests that were being answered at once.
    int maxInFlight() const;

    // Other paths: the answer of every later request for `path`, or of the next one only.
    void answer(const std::string& path, Answer answer);
    void answerNext(const std::string& path, Answer answer);
    // Requests other than hits and "/id".
    std::vector<Request> requests() const;
    std::vector<Request> requestsFor(const std::string& path) const;

    // Wait (real time, bounded) for hits, other requests, or held answers.
    bool waitForHits(std::size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(20)) const;
    bool waitForRequests(std::size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(20)) const;
    bool waitUntilHeld(int count = 1, std::chrono::milliseconds timeout = std::chrono::seconds(20)) const;
    // Lets every held answer go, and those held later until the next hold.
    void release();

private:
    void handle(const httplib::Request& request, httplib::Response& response);
    void hold();

    TestServer server_;
    mutable std::mutex mutex_; // guards everything below
    mutable std::condition_variable changed_;
    std::vector<Hit> hits_;
    std::deque<Answer> hitScript_;
    std::vector<Request> requests_;
    std::map<std::string, Answer> standing_;
    std::map<std::string, std::deque<Answer>> next_;
    std::string idBody_ = "{}";
    bool holdId_ = false;
    int idRequests_ = 0;
    int inFlight_ = 0, maxInFlight_ = 0;
    int held_ = 0;
    unsigned long releases_ = 0;
    bool stopping_ = false;
};
