/*
 * Checks how exceptions turn into platform errors and how base::require reports a broken
 * condition. A fault that has just a code converts to an error in one fixed domain, with code -1
 * and a text chosen by the fault's code. A fault built around an existing error hands that error
 * back, and standard exceptions convert by their type. The tests go through
 * base::NSErrorWithException and look at the domain, code and userInfo of the result.
 */
#include "engine/base/Fault.h"
#include "engine/base/zip/ZipArchiver.h"

#include "platform/foundation/objects/Error.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <new>
#include <stdexcept>

namespace {

std::string descriptionOf(const ns::ErrorPtr& error)
{
    const std::string* text = error->userInfo()->objectForKey(ns::kLocalizedDescriptionKey).string();
    return text ? *text : std::string("<none>");
}

TEST(Fault, CodesConvertToFixedPellocErrors)
{
    struct Case {
        BaseFault::Code code;
        const char* description;
    } cases[] = {
        {BaseFault::XMLParseError, "XML Parse Error"},
        {BaseFault::BadImageFile, "Bad Image File"},
        {BaseFault::PlatformError, "Platform Error"},
        {BaseFault::NSErrorAttached, "Platform Error"},
    };
    for (const auto& c : cases) {
        base::Fault fault(c.code);
        EXPECT_EQ(fault.code(), c.code);
        EXPECT_STREQ(fault.what(), "");
        auto error = base::NSErrorWithException(fault);
        EXPECT_EQ(error->domain(), "PellocError");
        EXPECT_EQ(error->code(), -1);
        EXPECT_EQ(descriptionOf(error), c.description) << c.code;
    }
    // ZipFault has no description of its own after conversion: it reads the same as PlatformError.
    auto zip = base::NSErrorWithException(base::ZipFault());
    EXPECT_EQ(descriptionOf(zip), "Platform Error");
}

TEST(Fault, AttachedErrorIsReturnedItself)
{
    auto platform = ns::Error::create("SomeDomain", 7);
    base::Fault fault(platform);
    EXPECT_EQ(fault.code(), BaseFault::NSErrorAttached);
    // Compares addresses, so an equal copy of the attached error would fail here.
    EXPECT_EQ(base::NSErrorWithException(fault).get(), platform.get());

    base::Fault fromErrno = base::Fault::fromErrno(ENOSPC, "/some/file");
    EXPECT_EQ(fromErrno.error()->domain(), ns::kPOSIXErrorDomain);
    EXPECT_EQ(fromErrno.error()->code(), ENOSPC);
    const std::string* path = fromErrno.error()->userInfo()->objectForKey(ns::kFilePathErrorKey).string();
    // A fatal assertion, because the next line dereferences the pointer.
    ASSERT_TRUE(path);
    EXPECT_EQ(*path, "/some/file");
}

TEST(Fault, StandardExceptionsConvert)
{
    auto memory = base::NSErrorWithException(std::bad_alloc());
    EXPECT_EQ(memory->domain(), ns::kPOSIXErrorDomain);
    EXPECT_EQ(memory->code(), 12);
    // An out-of-memory error carries no userInfo entries, so it has no description either.
    EXPECT_EQ(memory->userInfo()->count(), 0u);

    auto text = base::NSErrorWithException(std::invalid_argument("Expected {"));
    EXPECT_EQ(text->domain(), "PellocError");
    EXPECT_EQ(text->code(), -1);
    EXPECT_EQ(descriptionOf(text), "Expected {");
}

TEST(Fault, RequireFormatsAndCutsItsMessage)
{
    EXPECT_NO_THROW(base::require(true, "never %d", 1));
    try {
        base::require(false, "bad index %d", 5);
        // FAIL returns from the test, so a require that does not throw cannot pass unnoticed.
        FAIL();
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "bad index 5");
    }
    std::string longText(3000, 'x');
    try {
        base::require(false, "%s", longText.c_str());
        FAIL();
    } catch (const std::logic_error& e) {
        // Of the 3000 characters the first 1023 survive: an overlong message is cut, not refused.
        EXPECT_EQ(std::string(e.what()), std::string(1023, 'x'));
    }
}

} // namespace
