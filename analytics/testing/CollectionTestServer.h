#pragma once

#include "platform/net/testing/TestServer.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

// The collection service on the loopback address: answers hits on "/b/ss/<rsids>/0/OIP-4.1.2/s<n>" and
// visitor identifiers on "/id", records every request as it arrives, and answers each hit as scripted
// (a status, a dropped connection, or held until the test releases it).
class CollectionTestServer {
public:
    struct Hit {
        std::string target; // the request target as sent: path and query
        std::string reportSuites;
        std::string hitText; // the target after the base path: "s<n>?AQB=1&..."
        std::string userAgent;
    };
    struct Answer {
        int status = 200;
        bool drop = false; // closes the connection after a few bytes of the body
        bool hold = false; // waits for release() first
    };

    CollectionTestServer();
    ~CollectionTestServer();
    CollectionTestServer(const CollectionTestServer&) = delete;
    CollectionTestServer& operator=(const CollectionTestServer&) = delete;

    // "127.0.0.1:<port>", the tracking server of a configuration.
    std::string host() const;

    // How the next hits are answered, in order; after the script, 200.
    void answerNext(Answer answer);
    // The "/id" answer's body; held answers wait for release().
    void setIdAnswer(std::string body, bool hold = false);

    std::vector<Hit> hits() const;
    std::size_t hitCount() const;
    int idRequests() const;
    // The most hit requests that were being answered at once.
    int maxInFlight() const;

    // Waits (real time, bounded) for the requests to arrive or be held.
    bool waitForHits(std::size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(20)) const;
    bool waitUntilHeld(int count = 1, std::chrono::milliseconds timeout = std::chrono::seconds(20)) const;
    // Lets every held answer go, and those held later until the next hold.
    void release();

private:
    void hold();

    TestServer server_;
    mutable std::mutex mutex_; // guards everything below
    mutable std::condition_variable changed_;
    std::vector<Hit> hits_;
    std::deque<Answer> script_;
    std::string idBody_ = "{}";
    bool holdId_ = false;
    int idRequests_ = 0;
    int inFlight_ = 0, maxInFlight_ = 0;
    int held_ = 0;
    unsigned long releases_ = 0;
    bool stopping_ = false;
};
