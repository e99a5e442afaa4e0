#include "model/network/VoruzaSearchInptStreamUtil.h"

#include "platform/foundation/files/Stream.h"

#include <cstring>
#include <new>

namespace {

// A short write is retried until everything is out or the stream fails.
bool writeAll(ns::OutputStream& stream, const std::uint8_t* bytes, std::size_t length)
{
    while (length > 0) {
        long n = stream.write(bytes, length);
        if (n <= 0) {
            return false;
        }
        bytes += n;
        length -= std::size_t(n);
    }
    return true;
}

} // namespace

std::shared_ptr<VoruzaSearchInptStreamUtil>
VoruzaSearchInptStreamUtil::createWithInputStream(std::shared_ptr<ns::InputStream> inputStream,
                                                  std::size_t withBufferLength)
{
    std::unique_ptr<std::uint8_t[]> buffer(new (std::nothrow) std::uint8_t[withBufferLength]);
    if (!buffer || !inputStream) {
        return nullptr;
    }
    return std::make_shared<VoruzaSearchInptStreamUtil>(std::move(inputStream), std::move(buffer), withBufferLength);
}

VoruzaSearchInptStreamUtil::VoruzaSearchInptStreamUtil(std::shared_ptr<ns::InputStream> inputStream,
                                                       std::unique_ptr<std::uint8_t[]> buffer, std::size_t capacity)
    : inputStream_(std::move(inputStream)), buffer_(std::move(buffer)), bufferCapacity_(capacity)
{
    inputStream_->open();
    dataLen_ = refill(0);
}

VoruzaSearchInptStreamUtil::~VoruzaSearchInptStreamUtil() = default;

std::size_t VoruzaSearchInptStreamUtil::refill(std::size_t kept)
{
    if (inputEnded_ || kept >= bufferCapacity_) {
        return 0;
    }
    long n = inputStream_->read(buffer_.get() + kept, bufferCapacity_ - kept);
    return n > 0 ? std::size_t(n) : 0;
}

bool VoruzaSearchInptStreamUtil::copyInputIntoStream(ns::OutputStream* intoStream,
                                                     std::span<const std::uint8_t> untilMatchData)
{
    const std::size_t patternLength = untilMatchData.size();
    // An empty pattern would be found forever without consuming anything.
    if (patternLength == 0 || patternLength >= bufferCapacity_) {
        return false;
    }
    std::uint8_t* buffer = buffer_.get();
    for (;;) {
        const std::uint8_t* start = buffer + dataCursor_;
        if (const void* found = ::memmem(start, dataLen_, untilMatchData.data(), patternLength)) {
            const std::size_t before = std::size_t(static_cast<const std::uint8_t*>(found) - start);
            if (intoStream && before > 0 && !writeAll(*intoStream, start, before)) {
                return false;
            }
            dataLen_ -= before + patternLength;
            dataCursor_ += before + patternLength;
            return true;
        }
        std::size_t kept;
        if (dataLen_ < patternLength) {
            kept = dataLen_;
        } else {
            // The last P bytes stay, so an occurrence straddling the end of the buffered bytes is found
            // after the refill.
            if (intoStream && dataLen_ > patternLength && !writeAll(*intoStream, start, dataLen_ - patternLength)) {
                return false;
            }
            start += dataLen_ - patternLength;
            kept = patternLength;
        }
        std::memmove(buffer, start, kept);
        dataCursor_ = 0;
        dataLen_ = kept;
        const std::size_t got = refill(kept);
        if (got == 0) {
            // The end (or a read error, taken as the end): what is left goes out, and the result is false
            // whether or not that write succeeds.
            if (intoStream && dataLen_ > 0) {
                writeAll(*intoStream, buffer, dataLen_);
            }
            dataLen_ = 0;
            if (!inputEnded_) {
                inputEnded_ = true;
                inputStream_->close();
            }
            return false;
        }
        dataLen_ += got;
    }
}
