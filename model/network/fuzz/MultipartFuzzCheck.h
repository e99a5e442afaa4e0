#pragma once

#include "model/network/VoruzaNetworkHTTPRequestMultipartBodyStream.h"
#include "model/network/VoruzaSearchInptStreamUtil.h"
#include "platform/foundation/text/Data.h"
#include "platform/foundation/files/Stream.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

// Shared by the fuzz target and the test suite's run over mutated inputs: a multipart body read through
// the boundary reader as the image service's reader does, the boundary taken from the body's first line.
// The pieces must be what a plain split by the boundary gives, and the same pieces sent back through a
// body stream must join to the body. Nothing may crash; a broken invariant aborts.
namespace multipartfuzz {

inline void require(bool condition)
{
    if (!condition)
        std::abort();
}

inline std::vector<std::string> plainSplit(std::string_view text, std::string_view separator)
{
    std::vector<std::string> pieces;
    std::size_t start = 0;
    for (std::size_t at; (at = text.find(separator, start)) != std::string_view::npos; start = at + separator.size())
        pieces.emplace_back(text.substr(start, at - start));
    pieces.emplace_back(text.substr(start));
    return pieces;
}

// The first byte picks the buffer length (255: the image service's 32 KiB); the rest is the body.
inline void checkInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return;
    const std::size_t bufferLength = data[0] == 255 ? 32768 : 1 + data[0];
    const std::string body(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::size_t firstLine = std::min(body.find("\r\n"), std::min<std::size_t>(body.size(), 100));
    const std::string boundary = "\r\n" + body.substr(0, firstLine);
    const std::span<const std::uint8_t> pattern(reinterpret_cast<const std::uint8_t*>(boundary.data()),
                                                boundary.size());

    auto reader = VoruzaSearchInptStreamUtil::createWithInputStream(
        ns::InputStream::inputStreamWithData(ns::Data::fromString(body)), bufferLength);
    require(reader != nullptr);
    std::vector<std::string> pieces;
    for (;;) {
        require(reader->dataCursor() + reader->dataLen() <= reader->bufferCapacity());
        auto out = ns::OutputStream::outputStreamToMemory();
        out->open();
        const bool found = reader->copyInputIntoStream(out.get(), pattern);
        pieces.push_back(out->dataWrittenToMemory()->toString());
        if (!found)
            break;
        require(pieces.size() <= body.size() + 1);
    }
    if (boundary.size() >= bufferLength) {
        require(pieces == std::vector<std::string>{std::string()});
        return;
    }
    require(pieces == plainSplit(body, boundary));

    // The pieces as the parts of a body stream, read with buffers of a changing length.
    VoruzaNetworkHTTPRequestMultipartBodyStream::Parts parts;
    std::string joined;
    for (const auto& piece : pieces) {
        parts.push_back(ns::InputStream::inputStreamWithData(ns::Data::fromString(piece)));
        joined += piece;
    }
    auto stream = VoruzaNetworkHTTPRequestMultipartBodyStream::multipartbodyStreamWithInputStreams(std::move(parts));
    stream->open();
    std::string read;
    std::vector<std::uint8_t> buffer(bufferLength);
    for (std::size_t turn = 0;; ++turn) {
        const std::size_t length = 1 + (turn * 7919 + bufferLength) % bufferLength;
        const long n = stream->read(buffer.data(), length);
        require(n <= long(length));
        if (n <= 0)
            break;
        read.append(reinterpret_cast<const char*>(buffer.data()), std::size_t(n));
    }
    require(stream->streamStatus() == ns::StreamStatus::AtEnd);
    require(read == joined);
    stream->close();
}

} // namespace multipartfuzz
