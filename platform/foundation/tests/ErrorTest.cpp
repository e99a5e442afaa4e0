/*
 * Checks where an Error gets its text: from the user information or a subclass when they give one,
 * otherwise from a sentence built out of the domain and code.
 */
#include "platform/foundation/objects/Error.h"

#include <gtest/gtest.h>

#include <cerrno>

using namespace ns;

namespace {
// Gives its text through the virtual method alone, with nothing in the user information.
class CustomError : public Error {
public:
    CustomError() : Error("Custom", 7) {}
    std::string localizedDescription() const override { return "custom text"; }
};
} // namespace

TEST(Error, DescriptionUnderlyingErrorAndSubclasses)
{
    auto underlying = Error::posix(ENOENT);
    EXPECT_EQ(underlying->domain(), "NSPOSIXErrorDomain");
    EXPECT_EQ(underlying->code(), ENOENT);
    EXPECT_EQ(underlying->localizedDescription(),
              "The operation couldn\u2019t be completed. No such file or directory");
    EXPECT_EQ(Error::posix(EIO, "Disk gone")->localizedDescription(), "Disk gone");

    auto info = Dictionary::create({{kLocalizedDescriptionKey, "Top"}, {kUnderlyingErrorKey, Value(underlying)}});
    auto top = Error::create(kCocoaErrorDomain, 4, info);
    EXPECT_EQ(top->localizedDescription(), "Top");
    // Compares pointers, so the very object put into the dictionary has to come back, not an equal
    // one.
    EXPECT_EQ(top->underlyingError(), underlying);

    // The error keeps its own copy of the user information.
    info->setObject("Changed", kLocalizedDescriptionKey);
    EXPECT_EQ(top->localizedDescription(), "Top");

    auto plain = Error::create("Other", 3);
    EXPECT_TRUE(plain->userInfo()->empty());
    EXPECT_EQ(plain->localizedDescription(), "The operation couldn\u2019t be completed. (Other error 3.)");
    EXPECT_EQ(plain->underlyingError(), nullptr);

    ErrorPtr custom = std::make_shared<CustomError>();
    EXPECT_EQ(custom->localizedDescription(), "custom text");
    // The quoted text comes from the override although the value was made from a base class
    // pointer.
    EXPECT_EQ(Value(custom).description(), "Error Domain=Custom Code=7 \"custom text\"");
}
