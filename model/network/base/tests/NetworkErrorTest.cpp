/*
 * Covers two ways of making sense of a failed request: sorting error objects into kinds such as
 * cancelled, offline or file not found, and pulling the useful fields out of an error body. Small
 * helpers build the inputs, nesting one error in another or attaching an HTTP status, and wrapping
 * a body in a response. The parsers keep their last result between calls, so the order of the
 * bodies within a test matters.
 */
#include "model/network/base/VoruzaNetworkError.h"
#include "model/network/base/VoruzaNetworkErrorResponse.h"
#include "model/network/base/VoruzaNetworkHTTPResponse.h"

#include <gtest/gtest.h>

namespace {

// Without `info` the error carries neither an underlying error nor a status, so only its own
// domain and code can classify it.
ns::ErrorPtr error(const std::string& domain, long code, ns::DictionaryPtr info = nullptr)
{
    return ns::Error::create(domain, code, std::move(info));
}

ns::DictionaryPtr status(long httpStatus)
{
    return ns::Dictionary::create({{VoruzaNetworkHTTPStatusKey, httpStatus}});
}

// Nests `e` the way a higher layer wraps a network error in one of its own.
ns::DictionaryPtr underlying(const ns::ErrorPtr& e)
{
    return ns::Dictionary::create({{ns::kUnderlyingErrorKey, e}});
}

} // namespace

TEST(NetworkErrorTest, ClassifiesByCodeUnderlyingErrorOrNotFoundStatus)
{
    const auto cancelled = error(VoruzaNetworkErrorDomain, 4);
    // A code counts only together with the network domain, whether on the error itself or on the
    // one beneath it. Code 4 in another domain is therefore no match, even when the wrapped error
    // also has code 4. Failing that, a 404 status stands for code 7 and for no other code.
    struct Case {
        const char* what;
        ns::ErrorPtr error;
        long code;
        bool expected;
    } cases[] = {
        {"no error", nullptr, 4, false},
        {"same domain and code", cancelled, 4, true},
        {"same domain, other code", cancelled, 3, false},
        {"other domain, same code", error("VoruzaAssetErrorDomain", 4), 4, false},
        {"wrapped network error", error("VoruzaAssetErrorDomain", 2, underlying(cancelled)), 4, true},
        {"wrapped error of another domain", error("VoruzaAssetErrorDomain", 4, underlying(error("X", 4))), 4, false},
        {"404 status is file not found", error("VoruzaAssetErrorDomain", 2, status(404)), 7, true},
        {"403 status is not", error("VoruzaAssetErrorDomain", 2, status(403)), 7, false},
        {"404 status is only file not found", error("VoruzaAssetErrorDomain", 2, status(404)), 3, false},
        {"the underlying error decides before the status",
         [] {
             // This error holds both a 404 and an underlying error from domain X. The status alone
             // would match code 7, but the underlying error is consulted first and its answer is
             // final, so the result is false.
             auto info = status(404);
             info->setObject(error("X", 1), ns::kUnderlyingErrorKey);
             return error("VoruzaAssetErrorDomain", 2, info);
         }(),
         7, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VoruzaNetworkError::isNetworkError(c.error, c.code), c.expected) << c.what;

    // The outer domain and code 9 do not matter here; the wrapped code 4 makes it a cancellation.
    EXPECT_TRUE(VoruzaNetworkError::isCancelError(error("Other", 9, underlying(cancelled))));
    EXPECT_TRUE(VoruzaNetworkError::isFileNotFoundError(error(VoruzaNetworkErrorDomain, 7)));
    EXPECT_TRUE(VoruzaNetworkError::isDisconnectedServiceError(error(VoruzaNetworkErrorDomain, 6)));
    // Two codes, 3 and 1, count as offline; 2 lies between them and does not, so the check is no
    // range.
    EXPECT_TRUE(VoruzaNetworkError::isNetworkOfflineError(error(VoruzaNetworkErrorDomain, 3)));
    EXPECT_TRUE(VoruzaNetworkError::isNetworkOfflineError(error(VoruzaNetworkErrorDomain, 1)));
    EXPECT_FALSE(VoruzaNetworkError::isNetworkOfflineError(error(VoruzaNetworkErrorDomain, 2)));
    EXPECT_FALSE(VoruzaNetworkError::isNetworkOfflineError(nullptr));
}

namespace {

// Keeps a response without data (nullopt) apart from one whose data is empty. The status is the
// same for all bodies, so differences in the results come from the body alone.
VoruzaNetworkHTTPResponse withBody(std::optional<std::string> body)
{
    VoruzaNetworkHTTPResponse response;
    response.setStatusCode(400);
    if (body)
        response.setData(ns::Data::fromString(*body));
    return response;
}

} // namespace

TEST(ErrorBodyTest, PlainParserKeepsReasonAndMessage)
{
    auto parser = VoruzaNetworkErrorResponse::create();
    parser->parseResponse(withBody(std::nullopt));
    EXPECT_EQ(parser->erdDict(), nullptr);
    parser->parseResponse(withBody(""));
    EXPECT_EQ(parser->erdDict(), nullptr) << "an empty 404 body leaves nothing";
    parser->parseResponse(withBody("<html>not json</html>"));
    EXPECT_EQ(parser->erdDict(), nullptr);

    // Only the two known fields survive; "code" is dropped.
    parser->parseResponse(withBody(R"({"reason":"quota_exceeded","message":"Full","code":5})"));
    ASSERT_NE(parser->erdDict(), nullptr);
    EXPECT_EQ(*parser->erdDict(), *ns::Dictionary::create({{"reason", "quota_exceeded"}, {"message", "Full"}}));

    // Bad bodies leave the last good one in place.
    parser->parseResponse(withBody("{broken"));
    EXPECT_EQ(parser->erdDict()->count(), 2u);

    // Unlike the broken body before it, 42 is valid JSON, so it does replace the earlier result;
    // not being an object, it has no fields to keep.
    parser->parseResponse(withBody("42"));
    ASSERT_NE(parser->erdDict(), nullptr);
    EXPECT_TRUE(parser->erdDict()->empty()) << "a number body gives an empty dictionary";

    // Changing the source after the call must not show through in the parser.
    auto source = ns::Dictionary::create({{"reason", "x"}});
    parser->setErdDict(source);
    source->setObject("y", "reason");
    EXPECT_EQ(parser->erdDict()->objectForKey("reason"), ns::Value("x")) << "set keeps a copy";
}

TEST(ErrorBodyTest, PhotoParserDropsTheScriptGuard)
{
    auto parser = VoruzaNetworkErrorResponsePhoto::create();
    // The text before the first JSON brace keeps the body from being valid JSON, so it has to be
    // cut off before parsing. Of the fields, "other" is dropped.
    parser->parseResponse(withBody(R"(while (1) {}{"code":17,"errors":["bad"],"other":true})"));
    ASSERT_NE(parser->erdDict(), nullptr);
    EXPECT_EQ(*parser->erdDict(), *ns::Dictionary::create({{"code", 17}, {"errors", ns::Array::create({"bad"})}}));

    auto all = VoruzaNetworkErrorResponsePhoto::create();
    // This parser keeps a different set of fields from the plain one: "reason" is left out here.
    // The keys are expected in alphabetical order, not in the order of the body.
    all->parseResponse(withBody(R"({"description":"d","errors":[],"links":{},"code":"c","reason":"r"})"));
    EXPECT_EQ(all->erdDict()->allKeys(), (std::vector<std::string>{"code", "description", "errors", "links"}));

    // One parser takes all three bodies. The first two fail, so the dictionary stays null: the
    // first keeps its guard, and the second starts with a byte that is not valid UTF-8.
    auto unchanged = VoruzaNetworkErrorResponsePhoto::create();
    unchanged->parseResponse(withBody("while(1){}{\"code\":1}"));
    EXPECT_EQ(unchanged->erdDict(), nullptr) << "a guard without its spaces is not removed";
    unchanged->parseResponse(withBody("\xff{\"code\":1}"));
    EXPECT_EQ(unchanged->erdDict(), nullptr);
    // An array is valid JSON but has no named fields, so the result is an empty dictionary and not
    // null.
    unchanged->parseResponse(withBody("[1]"));
    ASSERT_NE(unchanged->erdDict(), nullptr);
    EXPECT_TRUE(unchanged->erdDict()->empty());
}
