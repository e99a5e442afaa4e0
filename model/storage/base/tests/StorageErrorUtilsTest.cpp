/*
 * Pins the error translation and the builders to exact domains, codes and user information. Most
 * platform errors are made in memory, but a refused connection and a full device are provoked for
 * real, so the tests need a loopback network and /dev/full. Expected codes are mostly written as
 * plain numbers, so renumbering a kit enum shows up here as a failure.
 */
#include "model/network/base/VoruzaNetworkError.h"
#include "model/network/base/VoruzaNetworkHTTPResponse.h"
#include "model/storage/base/VoruzaDCXError.h"
#include "model/storage/base/VoruzaStorageErrorUtils.h"
#include "platform/foundation/files/FileManager.h"
#include "platform/net/URLError.h"

#include "model/network/testing/KitTestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>

using Utils = VoruzaStorageErrorUtils;

namespace {

// Must parse, since the tests dereference it without checking.
const std::optional<ns::URL> kURL = ns::URL::URLWithString("https://storage.example.com/files/a.png");

// The error a real connect() gets from a loopback port nobody listens on.
ns::ErrorPtr refusedConnection()
{
    // Zero means the attempt gave no error number; the null returned then stops the test at its
    // ASSERT_NE.
    int e = kittest::refusedConnectionErrno();
    return e ? ns::Error::posix(e) : nullptr;
}

// Varies only the platform error. The default, asset code 2, equals the table's answer for
// unexpected responses, so a result of asset 2 does not tell a table row from the fallback.
ns::ErrorPtr translate(const ns::ErrorPtr& error)
{
    return Utils::ErrorFromOSNetworkError(error, 2, VoruzaAssetErrorDomain, kURL, std::nullopt, 0, nullptr,
                                          std::nullopt, std::nullopt);
}

} // namespace

TEST(StorageErrorUtilsTest, TranslatesPlatformErrorsByTheTable)
{
    const auto offline = ns::URLErrorWithCode(ns::kURLErrorNotConnectedToInternet, "https://x");
    auto e = translate(offline);
    EXPECT_EQ(e->domain(), VoruzaNetworkErrorDomain);
    EXPECT_EQ(e->code(), 3);
    // The platform error is wrapped, not lost: callers can still reach its original domain and
    // code as the cause.
    EXPECT_EQ(e->underlyingError(), offline);
    EXPECT_TRUE(VoruzaNetworkError::isNetworkOfflineError(e));

    auto refused = refusedConnection();
    // Has to be an ASSERT, because the next line reads the code through the pointer.
    ASSERT_NE(refused, nullptr);
    ASSERT_EQ(refused->code(), ECONNREFUSED);
    e = translate(refused);
    EXPECT_EQ(e->domain(), VoruzaAssetErrorDomain);
    EXPECT_EQ(e->code(), 2);
    EXPECT_EQ(e->underlyingError(), refused);

    // A real write to a full device, as the file manager reports it.
    ns::ErrorPtr full;
    // On Linux /dev/full can be opened but every write to it fails with ENOSPC, so one byte is
    // enough. The file manager reports that as a file error, which the table turns into write
    // failure 9.
    ASSERT_FALSE(ns::FileManager::defaultManager()->writeData(ns::Data::fromString("x"), "/dev/full", false, &full));
    ASSERT_EQ(full->code(), ns::kFileWriteOutOfSpaceError);
    e = translate(full);
    EXPECT_EQ(e->domain(), VoruzaAssetErrorDomain);
    EXPECT_EQ(e->code(), 9);

    // Each case names the expected kit domain and code. One domain splits by code: ETIMEDOUT gives
    // network 1, ENETUNREACH network 3, ENAMETOOLONG network 0. A missing file depends on the
    // reporter: network 7 from URL loading, asset 8 from a Cocoa read. An error from a domain
    // outside the table gets the default.
    struct Case {
        ns::ErrorPtr error;
        const char* domain;
        long code;
    } cases[] = {
        {ns::URLErrorWithCode(-1206, ""), VoruzaAssetErrorDomain, 2},
        {ns::Error::posix(EADDRNOTAVAIL), VoruzaAssetErrorDomain, 2},
        {ns::Error::create("SomeOtherDomain", -1009), VoruzaAssetErrorDomain, 2},
        {ns::URLErrorWithCode(ns::kURLErrorFileDoesNotExist, ""), VoruzaNetworkErrorDomain, 7},
        {ns::URLErrorWithCode(ns::kURLErrorCancelled, ""), VoruzaNetworkErrorDomain, 4},
        {ns::URLErrorWithCode(ns::kURLErrorUserAuthenticationRequired, ""), VoruzaNetworkErrorDomain, 5},
        {ns::URLErrorWithCode(ns::kURLErrorDataLengthExceedsMaximum, ""), VoruzaNetworkErrorDomain, 0},
        {ns::Error::posix(ETIMEDOUT), VoruzaNetworkErrorDomain, 1},
        {ns::Error::posix(ENETUNREACH), VoruzaNetworkErrorDomain, 3},
        {ns::Error::posix(ENAMETOOLONG), VoruzaNetworkErrorDomain, 0},
        {ns::Error::create(ns::kCocoaErrorDomain, ns::kFileReadNoSuchFileError), VoruzaAssetErrorDomain, 8},
        {ns::Error::create(ns::kCocoaErrorDomain, 642), VoruzaAssetErrorDomain, 9},
    };
    for (const auto& c : cases) {
        e = translate(c.error);
        // The loop continues after a failed EXPECT, so the description is printed to tell which
        // case it was.
        EXPECT_EQ(e->domain(), c.domain) << c.error->description();
        EXPECT_EQ(e->code(), c.code) << c.error->description();
        EXPECT_EQ(e->underlyingError(), c.error);
    }

    const auto& mapping = Utils::httpErrorMapping();
    // The sizes catch rows lost from a table or added to it. Rows are keyed by code, so a code
    // entered twice counts once. A deliberate change to the shared rows has to be matched here.
    EXPECT_EQ(mapping.size(), 3u);
    EXPECT_EQ(mapping.at(ns::kURLErrorDomain).size(), 39u);
    EXPECT_EQ(mapping.at(ns::kPOSIXErrorDomain).size(), 16u);
    EXPECT_EQ(mapping.at(ns::kCocoaErrorDomain).size(), 19u);
}

TEST(StorageErrorUtilsTest, TranslationAddsTheRequestDetails)
{
    auto headers = ns::Dictionary::create({{"etag", "\"1\""}});
    auto e = Utils::ErrorFromOSNetworkError(nullptr, 12, VoruzaAssetErrorDomain, kURL, ns::Data::fromString("body"),
                                            415, headers, "/tmp/a.png", "details");
    EXPECT_EQ(e->domain(), VoruzaAssetErrorDomain);
    EXPECT_EQ(e->code(), 12);
    // Comparing whole dictionaries also rules out extra keys: with no platform error there must be
    // no underlying-error entry.
    EXPECT_EQ(*e->userInfo(), *ns::Dictionary::create({{VoruzaNetworkRequestURLStringKey, kURL->absoluteString()},
                                                       {VoruzaNetworkHTTPStatusKey, 415},
                                                       {VoruzaNetworkResponseDataKey, "body"},
                                                       {VoruzaNetworkResponseHeadersKey, headers},
                                                       {VoruzaErrorDetailsStringKey, "details"},
                                                       {VoruzaErrorPathKey, "/tmp/a.png"}}));

    e = Utils::ErrorFromOSNetworkError(nullptr, 2, VoruzaAssetErrorDomain, std::nullopt, std::nullopt, 0, nullptr,
                                       std::nullopt, std::nullopt);
    // Absent URL, headers, path and details leave no key, but status and body are written
    // regardless, as 0 and "[no data]".
    EXPECT_EQ(*e->userInfo(),
              *ns::Dictionary::create({{VoruzaNetworkHTTPStatusKey, 0}, {VoruzaNetworkResponseDataKey, "[no data]"}}));

    // Already in the default domain: its own code and details stay, the new keys are added or replaced.
    auto inner = ns::Error::create("Inner", 1);
    // Its code 7 differs from the default 2 passed below, so the result shows which of them was
    // kept.
    auto own = ns::Error::create(
        VoruzaAssetErrorDomain, 7,
        ns::Dictionary::create(
            {{"Mine", "kept"}, {VoruzaErrorDetailsStringKey, "old"}, {ns::kUnderlyingErrorKey, inner}}));
    e = Utils::ErrorFromOSNetworkError(own, 2, VoruzaAssetErrorDomain, std::nullopt, std::nullopt, 412, nullptr,
                                       std::nullopt, "new");
    EXPECT_EQ(e->code(), 7);
    EXPECT_EQ(e->userInfo()->objectForKey("Mine"), ns::Value("kept"));
    EXPECT_EQ(e->userInfo()->objectForKey(VoruzaErrorDetailsStringKey), ns::Value("new"));
    EXPECT_EQ(e->userInfo()->objectForKey(VoruzaNetworkHTTPStatusKey), ns::Value(412));
    // The cause is still `inner`, not `own`: an error already in the default domain is extended,
    // not wrapped in another one.
    EXPECT_EQ(e->underlyingError(), inner);

    // A body that is not UTF-8: no text from the translation, the raw bytes from the full builder.
    const ns::Data binary = ns::Data("\xff\xfe\x00", 3);
    e = Utils::ErrorFromOSNetworkError(nullptr, 2, VoruzaAssetErrorDomain, std::nullopt, binary, 500, nullptr,
                                       std::nullopt, std::nullopt);
    // The byte 0xFF never occurs in UTF-8, so there is no text to store. The key is then left out,
    // and "[no data]" stays reserved for a missing body.
    EXPECT_FALSE(e->userInfo()->containsKey(VoruzaNetworkResponseDataKey));
    e = Utils::ErrorWithCode(2, VoruzaAssetErrorDomain, std::nullopt, binary, 500, nullptr, nullptr, std::nullopt);
    EXPECT_EQ(e->userInfo()->objectForKey(VoruzaNetworkResponseDataKey), ns::Value(binary));
}

TEST(StorageErrorUtilsTest, BuildersCarryOnlyWhatTheyAreGiven)
{
    EXPECT_TRUE(Utils::ErrorWithCode(2, VoruzaAssetErrorDomain, std::nullopt)->userInfo()->empty());
    auto e = Utils::ErrorWithCode(2, VoruzaAssetErrorDomain, "why");
    EXPECT_EQ(*e->userInfo(), *ns::Dictionary::create({{VoruzaErrorDetailsStringKey, "why"}}));

    auto cause = ns::Error::posix(EIO);
    // The null cause has a type because a bare nullptr would fit the overload that takes a
    // response as well.
    EXPECT_TRUE(Utils::ErrorWithCode(2, VoruzaAssetErrorDomain, ns::ErrorPtr(), std::nullopt)->userInfo()->empty());
    e = Utils::ErrorWithCode(8, VoruzaAssetErrorDomain, cause, "/a", "why");
    EXPECT_EQ(e->underlyingError(), cause);
    EXPECT_EQ(e->userInfo()->objectForKey(VoruzaErrorPathKey), ns::Value("/a"));
    // Cause, path and details, with no status or body key from this builder.
    EXPECT_EQ(e->userInfo()->count(), 3u);

    // Reusing the dictionary carries the cause, path and details over, while only domain and code
    // change.
    auto moved = Utils::ErrorWithCode(7, VoruzaDCXErrorDomain, e->userInfo());
    EXPECT_EQ(moved->domain(), VoruzaDCXErrorDomain);
    EXPECT_EQ(*moved->userInfo(), *e->userInfo());

    // The full builder and its response-fed forms.
    e = Utils::ErrorWithCode(2, VoruzaAssetErrorDomain, std::nullopt, std::nullopt, 0, nullptr, nullptr, std::nullopt);
    // Unlike the short builders, this one never leaves the user information empty.
    EXPECT_EQ(*e->userInfo(),
              *ns::Dictionary::create({{VoruzaNetworkHTTPStatusKey, 0}, {VoruzaNetworkResponseDataKey, "[no data]"}}));
    auto response = VoruzaNetworkHTTPResponse::create();
    response->setStatusCode(409);
    response->setURL(kURL);
    response->setData(ns::Data::fromString("{}"));
    response->setHeaders(ns::Dictionary::create({{"a", "b"}}));
    response->setError(cause);
    e = Utils::ErrorWithCode(std::int32_t(18), VoruzaDCXErrorDomain, response, "conflict");
    EXPECT_EQ(e->code(), 18);
    EXPECT_EQ(e->underlyingError(), cause);
    EXPECT_EQ(e->userInfo()->objectForKey(VoruzaNetworkHTTPStatusKey), ns::Value(409));
    EXPECT_EQ(e->userInfo()->objectForKey(VoruzaNetworkResponseDataKey), ns::Value(ns::Data::fromString("{}")));
    EXPECT_EQ(e->userInfo()->objectForKey(VoruzaNetworkRequestURLStringKey), ns::Value(kURL->absoluteString()));
    auto other = ns::Error::create("Other", 1);
    // A cause given explicitly wins over the response's own transport error, which is still set to
    // `cause` here.
    EXPECT_EQ(
        Utils::ErrorWithCode(std::int32_t(18), VoruzaDCXErrorDomain, response, other, std::nullopt)->underlyingError(),
        other);

    // The translation fed from a response takes its transport error.
    response->setError(ns::URLErrorWithCode(ns::kURLErrorTimedOut, ""));
    e = Utils::ErrorFromResponse(response, "/p", 2, VoruzaAssetErrorDomain, std::nullopt);
    // The status is still 409, yet the timeout decides the outcome: network 1 instead of the
    // default asset 2.
    EXPECT_EQ(e->domain(), VoruzaNetworkErrorDomain);
    EXPECT_EQ(e->code(), 1);
    EXPECT_EQ(e->userInfo()->objectForKey(VoruzaErrorPathKey), ns::Value("/p"));
    // The same body that the full builder kept as data arrives here as text.
    EXPECT_EQ(e->userInfo()->objectForKey(VoruzaNetworkResponseDataKey), ns::Value("{}"));
}

TEST(StorageErrorUtilsTest, KnowsTheKitsOwnDomains)
{
    for (const char* domain : {VoruzaAssetErrorDomain, VoruzaDCXErrorDomain, VoruzaNetworkErrorDomain})
        EXPECT_TRUE(Utils::IsVoruzaError(ns::Error::create(domain, 1))) << domain;
    // Platform domains are not the kit's own until translated. The three other names that begin
    // with "Voruza" show that the whole domain is compared, not just its prefix.
    for (const char* domain :
         {ns::kURLErrorDomain, ns::kPOSIXErrorDomain, ns::kCocoaErrorDomain, "VoruzaCloudErrorDomain",
          "VoruzaCommonCacheErrorDomain", "VoruzaEntitlementErrorDomain"})
        EXPECT_FALSE(Utils::IsVoruzaError(ns::Error::create(domain, 1))) << domain;
    EXPECT_FALSE(Utils::IsVoruzaError(nullptr));
}
