#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class TestServer;

namespace publish_testing {

// The two social networks' web services on the loopback address: the status update and the Graph feed answer
// their scripted status (200 with a small reply by default) and record each post as sent, headers included. A
// redirect path sends the client on to another address, for the tests of where a token may go.
class SocialPostServer {
public:
    SocialPostServer();
    ~SocialPostServer();
    SocialPostServer(const SocialPostServer&) = delete;
    SocialPostServer& operator=(const SocialPostServer&) = delete;

    // "http://127.0.0.1:<port>".
    std::string baseURL() const;
    // Points both networks' hosts of the settings file at `path` here (another base when given); false when the
    // file could not be read or written.
    bool pointSettingsAt(const std::string& path, const std::string& twitterBase = {},
                         const std::string& facebookBase = {}) const;

    struct Answer {
        int status = 200;
        std::string body;
        // A "Location" to send the client to with a 307 instead.
        std::string redirectTo;
    };
    // What the path answers from now on.
    void script(const std::string& path, Answer answer);

    struct Post {
        std::string method;
        std::string path;
        std::map<std::string, std::string> headers;
        // The form as sent, undecoded.
        std::string body;
    };
    std::vector<Post> posts() const;
    std::vector<Post> postsTo(const std::string& path) const;

    static constexpr const char* kTwitterPath = "/1.1/statuses/update.json";
    static constexpr const char* kFacebookPath = "/v2.2/me/feed";
    // Real-shaped Graph error replies: an expired token, a duplicate post, a refused permission and a rate limit.
    static std::vector<std::string> graphErrorReplies();

private:
    std::unique_ptr<TestServer> server_;
    // Guards answers_ and posts_: the server's threads write them, the test reads them.
    mutable std::mutex mutex_;
    std::map<std::string, Answer> answers_;
    std::vector<Post> posts_;
};

// The form's fields as python3's urllib.parse reads them, "name=value" a line, in sent order.
std::string formByPython(const std::string& body, const std::string& folder);

} // namespace publish_testing
