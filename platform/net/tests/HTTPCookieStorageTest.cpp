/*
 * Runs the shared cookie storage against a local server and follows a few cookies from the answer
 * that sets them to their deletion. One handled request fills the storage; lookups by URL and an
 * echo route then show which cookies apply where. The echo route answers with the Cookie header it
 * got, so a response body is exactly what the client sent. The storage outlives the test's own
 * objects, which is why the last step deletes what is left for the host.
 */
#include "platform/net/HTTPCookieStorage.h"

#include "platform/foundation/testing/ManualClockScope.h"
#include "platform/net/SynchronousRequest.h"
#include "platform/net/testing/TestServer.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Sorted "name=value" strings, so the expectations depend on neither the order of storage nor the
// order of the headers.
std::vector<std::string> names(const std::vector<ns::HTTPCookie>& cookies)
{
    std::vector<std::string> all;
    for (const auto& cookie : cookies)
        all.push_back(cookie.name + "=" + cookie.value);
    std::sort(all.begin(), all.end());
    return all;
}

TEST(HTTPCookieStorageTest, AnswersSetCookiesThatLaterRequestsCarryUntilDeleted)
{
    ns::testing::ManualClockScope clock;
    TestServer server;
    server.server.Get("/set", [](const httplib::Request&, httplib::Response& response) {
        // httplib adds a header with each call and replaces none, so this answer carries five
        // Set-Cookie lines.
        response.set_header("Set-Cookie", "plain=1");
        response.set_header("Set-Cookie", "deep=2; Path=/sub");
        response.set_header("Set-Cookie", "secret=3; Secure");
        // An age of zero expires the cookie on arrival: "gone" is in none of the lists expected
        // below.
        response.set_header("Set-Cookie", "gone=4; Max-Age=0");
        response.set_header("Set-Cookie", "script=5; HttpOnly");
        response.set_content("ok", "text/plain");
    });
    server.server.Get("/ignored", [](const httplib::Request&, httplib::Response& response) {
        response.set_header("Set-Cookie", "unwanted=6");
        response.set_content("ok", "text/plain");
    });
    // The pattern covers both /echo and /sub/echo; the second is needed to see the cookie limited
    // to /sub being sent.
    server.server.Get(R"(/.*echo)", [](const httplib::Request& request, httplib::Response& response) {
        response.set_content(request.get_header_value("Cookie"), "text/plain");
    });
    server.start();
    auto url = [&](const std::string& path) { return *ns::URL::URLWithString(server.url(path)); };
    auto get = [&](const std::string& path, ns::HTTPCookieHandling handling) {
        ns::URLRequest request(url(path));
        request.setCookieHandling(handling);
        return ns::sendSynchronousRequest(request).body.toString();
    };
    ns::HTTPCookieStorage& storage = ns::HTTPCookieStorage::sharedHTTPCookieStorage();

    (void)get("/set", ns::HTTPCookieHandling::Handle);
    (void)get("/ignored", ns::HTTPCookieHandling::Ignore);
    // Loopback counts as a secure place, as in the engine; another host gets nothing of these.
    const std::vector<std::string> top{"plain=1", "script=5", "secret=3"};
    EXPECT_EQ(names(storage.cookiesForURL(url("/"))), top);
    EXPECT_EQ(names(storage.cookiesForURL(url("/sub/page"))),
              (std::vector<std::string>{"deep=2", "plain=1", "script=5", "secret=3"}));
    // A cookie path matches whole segments: /subway begins with the letters of /sub but is not
    // below it, so deep=2 stays out.
    EXPECT_EQ(names(storage.cookiesForURL(url("/subway"))), top);
    auto https = *ns::URL::URLWithString("https://127.0.0.1/");
    EXPECT_EQ(names(storage.cookiesForURL(https)), top);
    EXPECT_TRUE(storage.cookiesForURL(*ns::URL::URLWithString("http://localhost/")).empty());

    std::string sent = get("/sub/echo", ns::HTTPCookieHandling::Handle);
    for (const char* cookie : {"plain=1", "deep=2", "secret=3", "script=5"})
        EXPECT_NE(sent.find(cookie), std::string::npos) << sent;
    EXPECT_EQ(sent.find("unwanted"), std::string::npos) << sent;
    // Ignoring works in both directions: cookies of the answer are not stored, and stored ones are
    // not sent.
    EXPECT_EQ(get("/echo", ns::HTTPCookieHandling::Ignore), "");

    // Looked up below /sub because a lookup at the root would miss deep=2 and leave it stored.
    for (const ns::HTTPCookie& cookie : storage.cookiesForURL(url("/sub/page")))
        if (cookie.name != "script")
            storage.deleteCookie(cookie);
    EXPECT_EQ(names(storage.cookiesForURL(url("/sub/page"))), (std::vector<std::string>{"script=5"}));
    EXPECT_EQ(get("/sub/echo", ns::HTTPCookieHandling::Handle), "script=5");

    for (const ns::HTTPCookie& cookie : storage.cookiesForURL(https))
        storage.deleteCookie(cookie);
    EXPECT_TRUE(storage.cookiesForURL(https).empty());
}

} // namespace
