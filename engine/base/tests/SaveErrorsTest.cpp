/*
 * Saves a tiled and a plain picture while the process may write only small files, and checks what
 * the failure leaves behind. The thrown fault must lead to the system's own error code, directly
 * or through one underlying error, and the directory must end up empty. The limit is held by a
 * scoped object, so it is lifted before the results are examined.
 */
#include "TestSupport.h"
#include "engine/base/Fault.h"
#include "engine/base/images/ImageDataProvider.h"
#include "engine/base/images/TiledImageDataProvider.h"
#include "platform/foundation/objects/Error.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace {

// Files may not grow past a few kilobytes while it lives: writes fail with EFBIG, as a full disk fails them
// with ENOSPC, and the signal that would end the process is ignored.
class FileSizeLimit {
public:
    // The signal is ignored before the limit takes effect. Only the soft limit is lowered; the
    // hard one stays, so the destructor may raise the soft limit again without privileges.
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        previous_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    // Undone in reverse order, so the signal is still ignored for as long as the low limit holds.
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previous_);
    }

private:
    rlimit saved_{};
    void (*previous_)(int) = nullptr;
};

} // namespace

TEST(SaveErrors, AFailedWriteKeepsItsCauseAndLeavesNoTemporary)
{
    std::vector<unsigned char> pixels(512 * 512 * 4);
    // Multiplying by a large odd number scatters the byte values; a flat picture could compress to
    // less than the 16 KiB limit and save without error.
    for (std::size_t k = 0; k < pixels.size(); ++k)
        pixels[k] = static_cast<unsigned char>(k * 2654435761u >> 13);
    auto rgba = base::ImageDataProvider::create(512, 512, 4, 4, 512 * 4, 8, false, pixels.data());
    // Shares the same buffer: three components in pixels of four bytes, with the fourth byte left
    // out of the picture.
    auto rgb = base::ImageDataProvider::create(512, 512, 3, 4, 512 * 4, 8, false, pixels.data());
    const struct {
        const char* name;
        std::shared_ptr<base::ImageDataProvider> image;
    } cases[] = {
        {"picture.zimg", base::TiledImageDataProviderAdapter::adapt(rgba, 64, 64)},
        {"picture.tiff", rgb},
    };
    for (const auto& c : cases) {
        base::testing::TemporaryDirectory dir;
        try {
            // Declared inside the try block, so unwinding restores the limit and the signal before
            // the handler runs.
            FileSizeLimit limit(16 * 1024);
            base::ImageDataProvider::save(dir.file(c.name), c.image);
            ADD_FAILURE() << c.name << " saved past the limit";
        } catch (const base::Fault& fault) {
            ASSERT_TRUE(fault.error()) << c.name << ": " << fault.what();
            // The POSIX error itself, or the file error that names it as its cause.
            ns::ErrorPtr cause = fault.error();
            if (cause->domain() != ns::kPOSIXErrorDomain)
                cause = cause->userInfo()->objectForKey(ns::kUnderlyingErrorKey).error();
            ASSERT_TRUE(cause) << c.name;
            EXPECT_EQ(cause->domain(), ns::kPOSIXErrorDomain) << c.name;
            EXPECT_EQ(cause->code(), EFBIG) << c.name;
            EXPECT_NE(base::NSErrorWithException(fault)->localizedDescription(), "Platform Error") << c.name;
        }
        EXPECT_TRUE(std::filesystem::is_empty(dir.path())) << c.name;
    }
}
