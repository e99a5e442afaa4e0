/*
 * Checks how entitlement errors are built and translated from system, URL and HTTP failures, and
 * how JSON behind a guard prefix is parsed. The helpers supply a genuine refused-connection error
 * and call the translator with a fixed fallback domain and code, so the cases differ only in
 * source error and body. The tests share no state and can run in any order.
 */
#include "model/network/VoruzaEntitlementErrorUtils.h"
#include "model/network/VoruzaEntitlementUtils.h"
#include "model/network/base/VoruzaNetworkError.h"
#include "model/network/base/VoruzaNetworkHTTPResponse.h"
#include "model/storage/base/VoruzaDCXError.h"
#include "model/storage/base/VoruzaStorageErrorUtils.h"
#include "platform/net/URLError.h"

#include "model/network/testing/KitTestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>

using Utils = VoruzaEntitlementErrorUtils;

namespace {

// The error a real connect() gets from a loopback port nobody listens on.
ns::ErrorPtr refusedConnection()
{
    // A result of 0 means no refusal was obtained. It becomes null, which the caller's ASSERT_NE
    // stops on before the error is dereferenced.
    int e = kittest::refusedConnectionErrno();
    return e ? ns::Error::posix(e) : nullptr;
}

// Code 2 in the entitlement domain is the fallback. A source error the translator maps comes back
// in the network domain instead, and the status of 0 passed here shows up in userInfo.
ns::ErrorPtr translate(const ns::ErrorPtr& error, std::optional<ns::Data> body = std::nullopt)
{
    return Utils::errorFromOSNetworkError(error, 2, VoruzaEntitlementErrorDomain, std::nullopt, std::move(body), 0,
                                          nullptr, std::nullopt, std::nullopt);
}

} // namespace

TEST(EntitlementErrorTest, TranslatesIntoTheProfileAndNetworkDomains)
{
    auto refused = refusedConnection();
    ASSERT_NE(refused, nullptr);
    ASSERT_EQ(refused->code(), ECONNREFUSED);
    auto e = translate(refused);
    EXPECT_EQ(e->domain(), VoruzaEntitlementErrorDomain);
    EXPECT_EQ(e->code(), 2);
    // Translation wraps the source error: the original object stays reachable as the underlying
    // error.
    EXPECT_EQ(e->underlyingError(), refused);

    // The domain tells a mapped error from an unmapped one. ENETDOWN becomes network code 3, while
    // EADDRNOTAVAIL keeps the fallback domain and code 2. Code 0 for a missing file is a mapped
    // result too, not a failed lookup.
    struct Case {
        ns::ErrorPtr error;
        const char* domain;
        long code;
    } cases[] = {
        {ns::URLErrorWithCode(ns::kURLErrorNotConnectedToInternet, ""), VoruzaNetworkErrorDomain, 3},
        {ns::URLErrorWithCode(ns::kURLErrorFileDoesNotExist, ""), VoruzaNetworkErrorDomain, 0},
        {ns::URLErrorWithCode(ns::kURLErrorCannotParseResponse, ""), VoruzaEntitlementErrorDomain, 2},
        {ns::URLErrorWithCode(-1206, ""), VoruzaEntitlementErrorDomain, 2},
        {ns::Error::posix(EADDRNOTAVAIL), VoruzaEntitlementErrorDomain, 2},
        {ns::Error::posix(ENETDOWN), VoruzaNetworkErrorDomain, 3},
        {ns::Error::create(ns::kCocoaErrorDomain, ns::kFileWriteOutOfSpaceError), VoruzaEntitlementErrorDomain, 2},
    };
    for (const auto& c : cases) {
        e = translate(c.error);
        EXPECT_EQ(e->domain(), c.domain) << c.error->description();
        EXPECT_EQ(e->code(), c.code) << c.error->description();
    }
    // These counts pin the size of the mapping tables: two source domains with 39 and 16 entries.
    // Adding or dropping an entry has to be matched here.
    EXPECT_EQ(Utils::httpErrorMapping().size(), 2u);
    EXPECT_EQ(Utils::httpErrorMapping().at(ns::kURLErrorDomain).size(), 39u);
    EXPECT_EQ(Utils::httpErrorMapping().at(ns::kPOSIXErrorDomain).size(), 16u);

    // Bodies: "[no data]" from both builders; text only when it is UTF-8.
    e = translate(nullptr);
    EXPECT_EQ(*e->userInfo(),
              *ns::Dictionary::create({{VoruzaNetworkHTTPStatusKey, 0}, {VoruzaNetworkResponseDataKey, "[no data]"}}));
    // 0xC3 opens a two-byte UTF-8 sequence, but 0x28 is no continuation byte, so these bytes are
    // not valid text. The translator then leaves the response data key out.
    const ns::Data binary("\xc3\x28", 2);
    EXPECT_FALSE(translate(nullptr, binary)->userInfo()->containsKey(VoruzaNetworkResponseDataKey));
    EXPECT_EQ(translate(nullptr, ns::Data::fromString("ok"))->userInfo()->objectForKey(VoruzaNetworkResponseDataKey),
              ns::Value("ok"));
    // Unlike the translator, this builder keeps a body that is not text, storing the raw data
    // under the same key.
    auto full = Utils::errorWithCode(2, VoruzaEntitlementErrorDomain, std::nullopt, binary, 500, nullptr, nullptr,
                                     std::nullopt);
    EXPECT_EQ(full->userInfo()->objectForKey(VoruzaNetworkResponseDataKey), ns::Value(binary));
    full = Utils::errorWithCode(2, VoruzaEntitlementErrorDomain, std::nullopt, std::nullopt, 500, nullptr, nullptr,
                                std::nullopt);
    EXPECT_EQ(full->userInfo()->objectForKey(VoruzaNetworkResponseDataKey), ns::Value("[no data]"));

    // A failed profile answer, as the session reports it.
    auto response = VoruzaNetworkHTTPResponse::create();
    response->setStatusCode(503);
    response->setURL(ns::URL::URLWithString("https://profile.example.com/api/v2/profile"));
    e = Utils::errorFromResponse(response, std::nullopt, 2, VoruzaEntitlementErrorDomain,
                                 "Query for user profile returned an unexpected response.");
    EXPECT_EQ(e->code(), 2);
    EXPECT_EQ(e->userInfo()->objectForKey(VoruzaNetworkHTTPStatusKey), ns::Value(503));
    EXPECT_EQ(e->userInfo()->objectForKey(VoruzaNetworkRequestURLStringKey),
              ns::Value("https://profile.example.com/api/v2/profile"));
    EXPECT_EQ(e->userInfo()->objectForKey(VoruzaErrorDetailsStringKey),
              ns::Value("Query for user profile returned an unexpected response."));
    // The response carried no error of its own, so no underlying error is recorded.
    EXPECT_FALSE(e->userInfo()->containsKey(ns::kUnderlyingErrorKey));
}

TEST(EntitlementErrorTest, BuildersAndTheDomainTest)
{
    EXPECT_TRUE(Utils::errorWithCode(12, VoruzaEntitlementErrorDomain, std::nullopt)->userInfo()->empty());
    EXPECT_EQ(Utils::errorWithCode(12, VoruzaEntitlementErrorDomain, "No clouds are available for this user.")
                  ->userInfo()
                  ->objectForKey(VoruzaErrorDetailsStringKey),
              ns::Value("No clouds are available for this user."));
    auto cause = ns::Error::posix(EIO);
    // The cause and "/p" account for the two userInfo entries; the absent last argument adds none.
    auto e = Utils::errorWithCode(2, VoruzaEntitlementErrorDomain, cause, "/p", std::nullopt);
    EXPECT_EQ(e->underlyingError(), cause);
    EXPECT_EQ(e->userInfo()->count(), 2u);

    EXPECT_TRUE(Utils::isVoruzaError(ns::Error::create(VoruzaEntitlementErrorDomain, 2)));
    EXPECT_TRUE(Utils::isVoruzaError(ns::Error::create(VoruzaNetworkErrorDomain, 1)));
    // The last two names start with "Voruza" and are still refused, so a shared prefix is not
    // enough to pass.
    for (const char* domain : {ns::kURLErrorDomain, ns::kPOSIXErrorDomain, VoruzaAssetErrorDomain, VoruzaDCXErrorDomain,
                               "VoruzaCommonCacheErrorDomain", "VoruzaCloudErrorDomain"})
        EXPECT_FALSE(Utils::isVoruzaError(ns::Error::create(domain, 2))) << domain;
    EXPECT_FALSE(Utils::isVoruzaError(nullptr));
}

TEST(GuardedJSONTest, RemovesTheGuardThenParses)
{
    using Reader = VoruzaEntitlementUtils;
    // `error` defaults to null, so the calls without it also cover parsing when the caller wants
    // no error back.
    auto read = [](const std::string& text, ns::ErrorPtr* error = nullptr) {
        return Reader::JSONObjectWithData(ns::Data::fromString(text), error);
    };
    EXPECT_EQ(read("while (1) {}{\"userId\":\"u1\"}"), ns::Value(ns::Dictionary::create({{"userId", "u1"}})));
    EXPECT_EQ(read("{\"userId\":\"u1\"}"), ns::Value(ns::Dictionary::create({{"userId", "u1"}})));
    EXPECT_EQ(read("{\"a\":\"xwhile (1) {}y\"}"), ns::Value(ns::Dictionary::create({{"a", "xy"}})))
        << "a guard inside a string goes too";
    // Removal does not stop at the first guard: both copies go, and "[1]" is left to parse.
    EXPECT_EQ(read("while (1) {}while (1) {}[1]"), ns::Value(ns::Array::create({1})));

    ns::ErrorPtr error;
    EXPECT_FALSE(read("while(1){}{\"a\":1}", &error)) << "a guard without its spaces stays and fails the parse";
    EXPECT_NE(error, nullptr);

    // Cleared before reuse, so the non-null check proves that the next call set it.
    error = nullptr;
    // Absent data has an error of its own, code 11 with empty userInfo, and a null error pointer
    // must be tolerated on that path as well.
    EXPECT_FALSE(Reader::JSONObjectWithData(std::nullopt, &error));
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->domain(), VoruzaEntitlementErrorDomain);
    EXPECT_EQ(error->code(), 11);
    EXPECT_TRUE(error->userInfo()->empty());
    EXPECT_FALSE(Reader::JSONObjectWithData(std::nullopt, nullptr));

    error = nullptr;
    EXPECT_FALSE(read("{\"a\":\"\xff\"}", &error)) << "bytes that are not UTF-8";
    ASSERT_NE(error, nullptr);
    EXPECT_FALSE(read("\xff", nullptr));
}
