#pragma once

#include "platform/net/testing/TestServer.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <vector>

// A loopback server for the client's other services: the acquisition service ("/<appid>", answering
// "stuff" cookie entries), the audience service ("/event", answering "uuid", "stuff" and "dests") and the
// partner paths an audience answer lists. Every GET is recorded as it arrives; each path answers as
// scripted (a status and a body, a dropped connection, or held until the test releases it), else 404.
class ServiceTestServer {
public:
    struct Request {
        std::string target; // path and query as sent
        std::string path;
        std::string userAgent;
        std::string cookie; // the Cookie header, empty when none came
    };
    struct Answer {
        int status = 200;
        std::string body;
        bool drop = false; // closes the connection after a few bytes of the body
        bool hold = false; // waits for release() first
    };

    ServiceTestServer();
    ~ServiceTestServer();
    ServiceTestServer(const ServiceTestServer&) = delete;
    ServiceTestServer& operator=(const ServiceTestServer&) = delete;

    // "127.0.0.1:<port>".
    std::string host() const;
    // "http://127.0.0.1:<port><path>".
    std::string url(const std::string& path) const;

    // The answer of every later request for `path`.
    void answer(const std::string& path, Answer answer);
    // The answer of the next request for `path` only; later ones get the standing answer.
    void answerNext(const std::string& path, Answer answer);

    std::vector<Request> requests() const;
    std::vector<Request> requestsFor(const std::string& path) const;

    // Waits (real time, bounded) for that many requests in all, or held answers.
    bool waitForRequests(std::size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(20)) const;
    bool waitUntilHeld(int count = 1, std::chrono::milliseconds timeout = std::chrono::seconds(20)) const;
    void release();

private:
    void hold();

    TestServer server_;
    mutable std::mutex mutex_; // guards everything below
    mutable std::condition_variable changed_;
    std::vector<Request> requests_;
    std::map<std::string, Answer> standing_;
    std::map<std::string, std::deque<Answer>> next_;
    int held_ = 0;
    unsigned long releases_ = 0;
    bool stopping_ = false;
};
