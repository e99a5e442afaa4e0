#pragma once

#include <cstddef>

namespace cg::testing {

// Counts the picture decodes of this test program by the thread they ran on. The codecs' entry points
// (cg::decodeImage, decodeImageFile and decodeImageFrames) are wrapped at link time, so the product carries nothing
// for it: a test program records them once its CMakeLists.txt calls pelloc_record_decode_threads(<program>).
class DecodeThreads {
public:
    // Counts from zero for its lifetime.
    DecodeThreads();
    ~DecodeThreads();
    DecodeThreads(const DecodeThreads&) = delete;
    DecodeThreads& operator=(const DecodeThreads&) = delete;

    // Decodes begun on the main thread (ns::RunLoop::isMainThread) and on any other, since made or reset.
    [[nodiscard]] std::size_t onMainThread() const;
    [[nodiscard]] std::size_t offMainThread() const;
    void reset();
};

} // namespace cg::testing
