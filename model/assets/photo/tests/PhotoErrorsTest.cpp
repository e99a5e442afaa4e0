/*
 * Checks how platform failures and HTTP answers are turned into errors of two domains, network and
 * photo. The first two tests hand made-up errors straight to the static builders and need no
 * server. The last one sends real requests through the shared session to the loopback server and
 * passes each response to errorFromResponse. Throughout, the tests look at both the resulting code
 * and what the new error carries: request URL, status, body, path, details and the underlying
 * error it was made from.
 */
#include "PhotoTestSupport.h"

#include "model/assets/photo/VoruzaPhotoErrorUtils.h"
#include "model/network/base/VoruzaNetworkError.h"
#include "model/network/base/VoruzaNetworkHTTPResponse.h"
#include "platform/net/URLError.h"

#include <cerrno>

using namespace phototest;
using Utils = VoruzaPhotoErrorUtils;

namespace {

// Held as std::string so that the comparisons with an error's domain go by content, and so that
// they can fill the rows of the tables below.
const std::string kNet = VoruzaNetworkErrorDomain;
const std::string kPhoto = VoruzaPhotoErrorDomain;

} // namespace

// Each group of the table, at its edges, and the rows' total.
TEST(PhotoErrorTable, TranslatesPlatformErrors)
{
    struct Case {
        std::string domain;
        long code;
        std::string toDomain;
        long toCode;
    };
    const std::string url = ns::kURLErrorDomain, posix = ns::kPOSIXErrorDomain, cocoa = ns::kCocoaErrorDomain;
    // Neighbouring codes need not share a target, so a range cannot stand in for the single rows:
    // -1011, -1012 and -1013 come out as photo 2, network 4 and network 5.
    const std::vector<Case> cases = {
        {url, -1000, kNet, 0},
        {url, -1100, kNet, 0},
        {url, -3005, kNet, 0},
        {url, -1, kNet, 1},
        {url, -1001, kNet, 1},
        {url, -2000, kNet, 1},
        {url, -1005, kNet, 3},
        {url, -1009, kNet, 3},
        {url, -999, kNet, 4},
        {url, -1012, kNet, 4},
        {url, -1013, kNet, 5},
        {url, -1011, kPhoto, 2},
        {url, -3007, kPhoto, 2},
        {posix, ENETDOWN, kNet, 3},
        {posix, ENETRESET, kNet, 3},
        {posix, ETIMEDOUT, kNet, 1},
        {posix, ENAMETOOLONG, kNet, 0},
        {posix, ECONNRESET, kPhoto, 2},
        {posix, ECONNREFUSED, kPhoto, 2},
        {cocoa, 4, kPhoto, 8},
        {cocoa, 260, kPhoto, 8},
        {cocoa, 264, kPhoto, 8},
        {cocoa, 512, kPhoto, 9},
        {cocoa, 640, kPhoto, 9},
        {cocoa, 642, kPhoto, 9},
        // Not in the table: the defaults.
        {url, -1234, kPhoto, 2},
        {cocoa, 515, kPhoto, 2},
        {kNet, 3, kPhoto, 2},
    };
    for (const Case& c : cases) {
        // The checks are shared by all rows, so the trace is what tells which row failed.
        SCOPED_TRACE(c.domain + " " + std::to_string(c.code));
        auto source = ns::Error::create(c.domain, c.code);
        // The 2 and kPhoto are the fallback for a code without a row: -1234 finds none and comes
        // out as photo 2. A row whose own target is photo 2, such as -1011, would therefore look
        // the same here if it were gone from the table; only the row count below notices that.
        auto error = Utils::ErrorFromOSNetworkError(source, 2, kPhoto, std::nullopt, std::nullopt, 0, nullptr,
                                                    std::nullopt, std::nullopt);
        EXPECT_EQ(error->domain(), c.toDomain);
        EXPECT_EQ(error->code(), c.toCode);
        // This compares pointers: the source object itself must hang under the translation, not an
        // equal error.
        EXPECT_EQ(underlyingOf(error), source);
    }
    // The mapping is nested, domain first and then code, so the rows are summed over the domains.
    // Adding or removing a row means changing the expected total too.
    std::size_t rows = 0;
    for (const auto& [domain, codes] : Utils::httpErrorMapping())
        rows += codes.size();
    EXPECT_EQ(rows, 74u);
}

TEST(PhotoErrorTable, ConstructorsKeepWhatTheyAreGiven)
{
    const auto url = ns::URL::URLWithString("https://photos.invalid/v1.0/catalogs");
    auto headers = ns::Dictionary::create({{"X-Request-Id", ns::Value("r1")}});

    // An error already in the photo domain keeps its code and details, and gains the answer's.
    auto own = ns::Error::create(kPhoto, 11, ns::Dictionary::create({{"VoruzaErrorDetailsStringKey", ns::Value("d")}}));
    // The source is in the photo domain already, so its code 11 wins over the default 2. It is not
    // wrapped either: its details are merged with the request's, which is why the underlying error
    // is null further down.
    auto kept = Utils::ErrorFromOSNetworkError(own, 2, kPhoto, url, ns::Data::fromString("body"), 409, headers,
                                               std::string("v1.0/x"), std::nullopt);
    EXPECT_EQ(kept->code(), 11);
    EXPECT_EQ(infoOf(kept, "VoruzaErrorDetailsStringKey").stringOr(), "d");
    EXPECT_EQ(infoOf(kept, "VoruzaNetworkRequestURLStringKey").stringOr(), "https://photos.invalid/v1.0/catalogs");
    EXPECT_EQ(infoOf(kept, "VoruzaNetworkHTTPStatus").integerValue(), 409);
    EXPECT_EQ(infoOf(kept, "VoruzaNetworkResponseData").stringOr(), "body");
    EXPECT_EQ(infoOf(kept, "VoruzaErrorPathKey").stringOr(), "v1.0/x");
    EXPECT_EQ(underlyingOf(kept), nullptr);

    // No body reads "[no data]", in the translation and in the full builder alike.
    auto empty = Utils::ErrorFromOSNetworkError(nullptr, 2, kPhoto, std::nullopt, std::nullopt, 0, nullptr,
                                                std::nullopt, std::nullopt);
    EXPECT_EQ(infoOf(empty, "VoruzaNetworkResponseData").stringOr(), "[no data]");
    // A null source is accepted and still yields an error; status 0 is what the caller passed in.
    EXPECT_EQ(infoOf(empty, "VoruzaNetworkHTTPStatus").integerValue(), 0);
    // Here the code is the caller's: 7 is given next to status 412 and not worked out from it.
    auto built = Utils::ErrorWithCode(7, kPhoto, url, std::nullopt, 412, headers, nullptr, std::nullopt);
    EXPECT_EQ(infoOf(built, "VoruzaNetworkResponseData").stringOr(), "[no data]");
    // The full builder keeps the body as data.
    auto withData =
        Utils::ErrorWithCode(7, kPhoto, url, ns::Data::fromString("x"), 412, nullptr, nullptr, std::nullopt);
    // The same key holds different kinds of value. The translation above gave its body as the text
    // "body", this builder gives data, and without a body both give the text "[no data]". A reader
    // of the key has to be ready for either.
    const ns::Value body = infoOf(withData, "VoruzaNetworkResponseData");
    ASSERT_TRUE(body.data());

    // The short form adds nothing, so even the URL and status keys are absent.
    EXPECT_EQ(Utils::ErrorWithCode(10, kPhoto, std::nullopt)->userInfo()->count(), 0u);
    // The answer goes by the domain alone, and only for these two domains. A name that merely
    // begins the same way, like VoruzaAssetErrorDomain, is refused, and a null error gives false.
    EXPECT_TRUE(Utils::IsVoruzaError(ns::Error::create(kPhoto, 2)));
    EXPECT_TRUE(Utils::IsVoruzaError(ns::Error::create(kNet, 3)));
    EXPECT_FALSE(Utils::IsVoruzaError(ns::Error::create(ns::kURLErrorDomain, -1009)));
    EXPECT_FALSE(Utils::IsVoruzaError(ns::Error::create("VoruzaAssetErrorDomain", 2)));
    EXPECT_FALSE(Utils::IsVoruzaError(nullptr));
}

// The status rules, over real answers of the loopback server.
TEST_F(PhotoTest, FailedAnswersBecomePhotoErrors)
{
    auto session = VoruzaPhotoSession::sharedSession();
    // Switched off before any request is made; the 412 body is later compared whole with the text
    // set here.
    server.setGuard(false);
    server.setAnswer("/p412", voruza::testing::PhotoAnswer::of(412, voruza::testing::PhotoAnswer::Body::Text,
                                                               R"({"reason":"etag"})"));
    server.setAnswer("/p507", voruza::testing::PhotoAnswer::of(507, voruza::testing::PhotoAnswer::Body::Text, "{}"));
    server.setAnswer("/p415", voruza::testing::PhotoAnswer::of(415, voruza::testing::PhotoAnswer::Body::Text, "{}"));

    auto response = get(*session, "/p412");
    // The third argument is the details text. A 412 drops it, as the null details check shows,
    // while the 507 further down uses it.
    auto error = VoruzaPhotoSession::errorFromResponse(response, std::nullopt, std::string("ignored"));
    EXPECT_EQ(error->domain(), kPhoto);
    EXPECT_EQ(error->code(), 7);
    EXPECT_EQ(infoOf(error, "VoruzaNetworkRequestURLStringKey").stringOr(), server.url("/p412"));
    EXPECT_EQ(infoOf(error, "VoruzaNetworkHTTPStatus").integerValue(), 412);
    const ns::Value body = infoOf(error, "VoruzaNetworkResponseData");
    ASSERT_TRUE(body.data());
    EXPECT_EQ(body.data()->toString(), R"({"reason":"etag"})");
    EXPECT_TRUE(infoOf(error, "VoruzaNetworkResponseHeaders").dictionary());
    // Whatever error the response holds is handed on as it is, so this also holds when there is
    // none.
    EXPECT_EQ(underlyingOf(error), response->error());
    EXPECT_TRUE(infoOf(error, "VoruzaErrorDetailsStringKey").isNull());

    error = VoruzaPhotoSession::errorFromResponse(get(*session, "/p507"), std::nullopt, std::string("full"));
    EXPECT_EQ(error->code(), 10);
    // A 507 keeps the details and nothing else: with a count of 1 there is no room for the URL,
    // status, headers or body that the 412 carries.
    EXPECT_EQ(error->userInfo()->count(), 1u);
    EXPECT_EQ(infoOf(error, "VoruzaErrorDetailsStringKey").stringOr(), "full");

    error = VoruzaPhotoSession::errorFromResponse(get(*session, "/p415"), std::nullopt, std::nullopt);
    EXPECT_EQ(error->code(), 12);
    EXPECT_EQ(infoOf(error, "VoruzaNetworkHTTPStatus").integerValue(), 415);

    // 404 has no photo code of its own and ends as the general code 2, so the status and the path
    // in the user info are what tell it from other failures.
    response = get(*session, "/v1.0/catalogs/missing");
    EXPECT_EQ(response->statusCode(), 404);
    error = VoruzaPhotoSession::errorFromResponse(response, std::string("v1.0/catalogs/missing"), std::nullopt);
    EXPECT_EQ(error->domain(), kPhoto);
    EXPECT_EQ(error->code(), 2);
    EXPECT_EQ(infoOf(error, "VoruzaNetworkHTTPStatus").integerValue(), 404);
    EXPECT_EQ(infoOf(error, "VoruzaErrorPathKey").stringOr(), "v1.0/catalogs/missing");
    // An answer with a bad status is still an answer. The transport reports no error, so there is
    // nothing to put under the photo error.
    if (response->error())
        ADD_FAILURE() << "a 404 carries " << response->error()->description();
    EXPECT_EQ(underlyingOf(error), nullptr);

    // Offline, the HTTP service refuses with "not connected" (-1009), which the table makes network code 3, as
    // it does a lost connection (-1005). Online, the HTTP service reports a dropped connection as its own "lost
    // while online" (network 10), which the table does not list: photo code 2 over it.
    auto dropped = voruza::testing::PhotoAnswer::of(200, voruza::testing::PhotoAnswer::Body::Text, R"({"a":1})");
    // The status stays 200, so the failure can only come from the broken connection.
    dropped.dropped = true;
    server.setAnswer("/dropped", dropped);
    // The transport pair is what the response itself carries; domain and code are what
    // errorFromResponse makes of it.
    struct Case {
        std::uint32_t flags;
        std::string transportDomain;
        long transportCode;
        std::string domain;
        long code;
    };
    for (const Case& c :
         {Case{0, ns::kURLErrorDomain, ns::kURLErrorNotConnectedToInternet, kNet, 3},
          Case{ns::kReachabilityFlagsReachable, kNet, VoruzaNetworkErrorNetworkErrorWhileOnline, kPhoto, 2}}) {
        // The flags are set before the change is fired, so that whoever is told of it reads the
        // new state, and both come before the request. The offline row runs first, which leaves
        // the network reachable when the loop ends.
        reachability->setFlags(c.flags);
        reachability->fireChange();
        response = get(*session, "/dropped");
        ASSERT_TRUE(response->error());
        SCOPED_TRACE(response->error()->description());
        EXPECT_EQ(response->error()->domain(), c.transportDomain);
        EXPECT_EQ(response->error()->code(), c.transportCode);
        error = VoruzaPhotoSession::errorFromResponse(response, std::nullopt, std::nullopt);
        EXPECT_EQ(error->domain(), c.domain);
        EXPECT_EQ(error->code(), c.code);
        EXPECT_EQ(underlyingOf(error), response->error());
    }
}
