#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace ns {
class InputStream;
class OutputStream;
} // namespace ns

// Reads an input stream through one fixed buffer and copies it into an output stream up to the next
// occurrence of a byte pattern (a multipart boundary), consuming the pattern. Across calls every byte of
// the input comes out once, in order, minus the occurrences found.
class VoruzaSearchInptStreamUtil {
public:
    // Opens the stream and reads the first buffer; nullptr when the buffer cannot be allocated.
    static std::shared_ptr<VoruzaSearchInptStreamUtil>
    createWithInputStream(std::shared_ptr<ns::InputStream> inputStream, std::size_t withBufferLength);

    // True when the pattern was found and consumed (the bytes before it written to `intoStream`, or skipped
    // without one); false when the input ended first (what was left is written, the input closed), when a
    // write fails, or when the pattern is empty or not shorter than the buffer (then nothing is consumed).
    bool copyInputIntoStream(ns::OutputStream* intoStream, std::span<const std::uint8_t> untilMatchData);

    std::size_t dataCursor() const { return dataCursor_; }
    std::size_t dataLen() const { return dataLen_; }
    std::size_t bufferCapacity() const { return bufferCapacity_; }

    VoruzaSearchInptStreamUtil(std::shared_ptr<ns::InputStream> inputStream, std::unique_ptr<std::uint8_t[]> buffer,
                               std::size_t capacity);
    ~VoruzaSearchInptStreamUtil();

private:
    // Reads into the buffer after its first `kept` bytes; 0 at the end of the input or on a read error.
    std::size_t refill(std::size_t kept);

    std::shared_ptr<ns::InputStream> inputStream_;
    std::unique_ptr<std::uint8_t[]> buffer_;
    std::size_t dataCursor_ = 0;
    std::size_t dataLen_ = 0;
    std::size_t bufferCapacity_ = 0;
    bool inputEnded_ = false;
};
