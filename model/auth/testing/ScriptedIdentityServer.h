#pragma once

#include "platform/net/testing/TestServer.h"

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace voruza::testing {

// The identity service on the loopback address, scripted for sign-in tests: its authorize page answers 302 to
// the request's redirect_uri with a code and the request's state; the token and logout endpoints record their
// forms and answer what the test set. Served under "/ims" (the client's host is url("/ims")).
class ScriptedIdentityServer {
public:
    struct Form {
        std::string path;
        std::map<std::string, std::string> fields;
    };

    ScriptedIdentityServer();
    ~ScriptedIdentityServer();
    std::string url(const std::string& path) const { return server_.url(path); }
    int port() const { return server_.port; }

    void setCode(std::string code);
    void setTokenAnswer(int status, std::string body);
    void setLogoutStatus(int status);
    // Token requests from now on get no answer until the server stops; heldTokenRequests() counts those waiting.
    void holdTokenAnswers() { holdTokens_ = true; }
    int heldTokenRequests() const { return heldTokens_; }
    // The authorize requests' queries, and the forms the token and logout endpoints got, in order.
    std::vector<std::map<std::string, std::string>> authorizeQueries();
    std::vector<Form> forms();

    // A grant answer with these tokens and account id.
    static std::string grantAnswer(const std::string& accessToken, const std::string& voruzaID);

private:
    TestServer server_;
    std::atomic<bool> holdTokens_{false};
    std::atomic<int> heldTokens_{0};
    std::mutex mutex_; // guards everything below
    std::string code_ = "code-0123456789";
    int tokenStatus_ = 200;
    std::string tokenBody_ = grantAnswer("access-0123456789abcdef", "U1@VoruzaID");
    int logoutStatus_ = 200;
    std::vector<std::map<std::string, std::string>> authorizeQueries_;
    std::vector<Form> forms_;
};

// A browser for tests: fetches an address on a thread of its own and follows redirects, as the system
// browser would; the page it ended on is kept.
class TestBrowser {
public:
    ~TestBrowser();
    // Returns at once; the fetch runs until its last redirect is answered.
    void open(const std::string& address);
    // Waits for the fetches begun so far.
    void finish();
    struct Visit {
        std::string address;
        int status = 0;
        std::string body;
    };
    std::vector<Visit> visits();

private:
    std::mutex mutex_; // guards visits_ and threads_
    std::vector<Visit> visits_;
    std::vector<std::thread> threads_;
};

} // namespace voruza::testing
