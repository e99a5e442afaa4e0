/*
 * Answers a sign-in client over HTTP from scripted values and fetches pages as a browser would, so
 * a whole redirect sign-in can run inside a test. The handlers run on server threads while the
 * test calls the setters and getters, so the script and the recorded requests are shared under
 * mutex_. A TestBrowser fetch has its own thread, which stores its visit and then wakes the main
 * loop.
 */
#include "model/auth/testing/ScriptedIdentityServer.h"

#include "platform/foundation/testing/MainLoopWait.h"

namespace voruza::testing {

namespace {

// Each assignment overwrites the one before, so a key that was sent twice ends up with a single
// value.
std::map<std::string, std::string> fieldsOf(const httplib::Params& params)
{
    std::map<std::string, std::string> out;
    for (const auto& [key, value] : params)
        out[key] = value;
    return out;
}

} // namespace

ScriptedIdentityServer::ScriptedIdentityServer()
{
    server_.server.Get("/ims/authorize/v1", [this](const httplib::Request& request, httplib::Response& response) {
        std::string code;
        {
            // Records the query and copies the code under one lock; the response is then built
            // from the copy without holding it.
            std::lock_guard lock(mutex_);
            authorizeQueries_.push_back(fieldsOf(request.params));
            code = code_;
        }
        const std::string redirect = request.get_param_value("redirect_uri");
        const std::string state = request.get_param_value("state");
        response.status = 302;
        response.set_header("Location", redirect + (redirect.find('?') == std::string::npos ? "?" : "&") +
                                            "code=" + httplib::detail::encode_query_param(code) +
                                            "&state=" + httplib::detail::encode_query_param(state));
    });
    const auto recordForm = [this](const httplib::Request& request, httplib::Response& response, bool token) {
        // Held for the whole answer, so the status and body come from the same setTokenAnswer
        // call.
        std::lock_guard lock(mutex_);
        httplib::Params params;
        // Parsed from the body alone, so parameters in the URL do not mix with the recorded form.
        httplib::detail::parse_query_text(request.body, params);
        forms_.push_back({request.path, fieldsOf(params)});
        response.status = token ? tokenStatus_ : logoutStatus_;
        if (token)
            response.set_content(tokenBody_, "application/json");
    };
    server_.server.Post("/ims/token/v1",
                        [this, recordForm](const httplib::Request& request, httplib::Response& response) {
                            recordForm(request, response, true);
                            if (!holdTokens_)
                                return;
                            // recordForm has released mutex_ by now, so the test can still call
                            // forms() while requests are held. The count rises before the wake, so
                            // a main loop waiting on it sees the new value.
                            ++heldTokens_;
                            ns::testing::wakeMain();
                            server_.hold();
                        });
    server_.server.Post("/ims/logout/v1", [recordForm](const httplib::Request& request, httplib::Response& response) {
        recordForm(request, response, false);
    });
    server_.server.Get("/ims/validate_token/v1", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("{\"expires_at\": 4102444800000}", "application/json");
    });
    server_.start();
}

ScriptedIdentityServer::~ScriptedIdentityServer()
{
    // server_ is declared first and so destroyed last. Without this stop, a handler could still
    // use mutex_ or the recordings after they are gone.
    server_.stop();
}

void ScriptedIdentityServer::setCode(std::string code)
{
    std::lock_guard lock(mutex_);
    code_ = std::move(code);
}

void ScriptedIdentityServer::setTokenAnswer(int status, std::string body)
{
    std::lock_guard lock(mutex_);
    tokenStatus_ = status;
    tokenBody_ = std::move(body);
}

void ScriptedIdentityServer::setLogoutStatus(int status)
{
    std::lock_guard lock(mutex_);
    logoutStatus_ = status;
}

std::vector<std::map<std::string, std::string>> ScriptedIdentityServer::authorizeQueries()
{
    std::lock_guard lock(mutex_);
    return authorizeQueries_;
}

std::vector<ScriptedIdentityServer::Form> ScriptedIdentityServer::forms()
{
    std::lock_guard lock(mutex_);
    return forms_;
}

std::string ScriptedIdentityServer::grantAnswer(const std::string& accessToken, const std::string& voruzaID)
{
    // The arguments go in unescaped, so they must not contain quotes or backslashes.
    return R"({"access_token":")" + accessToken + R"(","refresh_token":"refresh-0123456789abcdef","userId":")" +
           voruzaID + R"("})";
}

TestBrowser::~TestBrowser()
{
    finish();
}

void TestBrowser::open(const std::string& address)
{
    std::lock_guard lock(mutex_);
    threads_.emplace_back([this, address] {
        Visit visit{address, 0, {}};
        std::string current = address;
        // Makes at most five fetches, so a redirect loop ends too.
        for (int hop = 0; hop < 5; ++hop) {
            const auto scheme = current.find("://");
            const auto slash = current.find('/', scheme == std::string::npos ? 0 : scheme + 3);
            // The scheme must be exactly "http". A redirect to an app's own scheme ends the visit,
            // which keeps the 302 that led there.
            if (scheme == std::string::npos || current.compare(0, scheme, "http") != 0)
                break;
            httplib::Client client(current.substr(0, slash));
            client.set_connection_timeout(10);
            auto answer = client.Get(slash == std::string::npos ? "/" : current.substr(slash));
            if (!answer)
                break;
            // Set only after an answer arrives: a failed first fetch leaves status 0, and a later
            // failure leaves the previous hop's page.
            visit.address = current;
            visit.status = answer->status;
            visit.body = answer->body;
            if (answer->status != 302 || !answer->has_header("Location"))
                break;
            current = answer->get_header_value("Location");
        }
        {
            std::lock_guard lock(mutex_);
            visits_.push_back(visit);
        }
        ns::testing::wakeMain();
    });
}

void TestBrowser::finish()
{
    std::vector<std::thread> threads;
    {
        std::lock_guard lock(mutex_);
        // The threads are joined outside the lock, because each one needs mutex_ to store its
        // visit and joining under it would deadlock.
        threads.swap(threads_);
    }
    for (auto& thread : threads)
        thread.join();
}

std::vector<TestBrowser::Visit> TestBrowser::visits()
{
    std::lock_guard lock(mutex_);
    return visits_;
}

} // namespace voruza::testing
