#pragma once

#include "platform/net/testing/TestServer.h"

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <vector>

// One request as the theme server got it.
struct VoruzaColorThemeServerHit {
    std::string method;
    std::string path;
    std::string target;                            // the request line's target, escapes as sent
    std::multimap<std::string, std::string> query; // decoded
    std::map<std::string, std::string> headers;
    std::string body;
    std::string header(const std::string& name) const
    {
        auto found = headers.find(name);
        return found == headers.end() ? std::string() : found->second;
    }
};

// The colour-theme service on the loopback address (either generation): GET and POST of <root>/api/v2/themes
// answer from a script of answers (the last one repeats) and record every request.
class VoruzaColorThemeServer {
public:
    // Endless sends the body over and over, for as long as the client takes it.
    enum class Kind { Answer, Hold, Drop, Endless };
    struct Answer {
        int status = 200;
        std::string body;
        Kind kind = Kind::Answer;
        bool hasBody = true;
    };

    using Connections = TestServer::Connections;

    explicit VoruzaColorThemeServer(Connections connections = Connections::ClosedAfterEachAnswer);
    ~VoruzaColorThemeServer();

    void start();
    void stop();
    // The base URL that the client info takes as its host; ends in "/api/v2/".
    std::string host() const;
    // A GET here is answered at once and not recorded: queued behind a client's requests, it tells when they
    // have ended.
    std::string barrierURL() const;

    // Replaces the script.
    void setAnswers(std::vector<Answer> answers);
    void setAnswer(Answer answer) { setAnswers({std::move(answer)}); }

    std::vector<VoruzaColorThemeServerHit> hits();
    std::size_t hitCount();
    bool waitForHits(std::size_t count, int milliseconds = 20000);

    // Held answers wait here until release().
    void waitUntilHeld(int count = 1) { server_.waitUntilHeld(count); }
    void release() { server_.release(); }

    // An answer of `count` themes with ids 1 to count, view counts 1000 down, five swatches each.
    static std::string themesAnswer(std::size_t count);
    // Three themes with every field the reader knows: red and white, a private one, a nameless one.
    static std::string threeThemesAnswer();

private:
    TestServer server_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Answer> script_;
    std::vector<VoruzaColorThemeServerHit> hits_;
};
