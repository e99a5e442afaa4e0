#pragma once

#include "platform/foundation/runloop/Clock.h"
#include "platform/foundation/text/Data.h"
#include "platform/foundation/objects/Error.h"
#include "platform/foundation/files/Stream.h"
#include "platform/net/URLRequest.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ns {

// The body of a multipart/form-data request: parts from data, files and form fields, between a random
// boundary. The bytes are read as a stream, so a file part is read from its file as it goes out.
class MultipartFormData {
public:
    explicit MultipartFormData(std::string boundary);
    // "Boundary+" and 16 random hexadecimal digits.
    static std::string randomBoundary();

    const std::string& boundary() const { return boundary_; }

    void appendPartWithFileData(const Data& data, const std::string& name, const std::string& fileName,
                                const std::string& mimeType);
    // The file's bytes, read when the body is sent. False (with `error`) when there is no readable file.
    [[nodiscard]] bool appendPartWithFileURL(const std::string& path, const std::string& name,
                                             const std::string& fileName, const std::string& mimeType,
                                             ErrorPtr* error = nullptr);
    void appendPartWithFormData(const Data& data, const std::string& name);
    void appendPartWithHeaders(const HTTPHeaderFields& headers, const Data& body);
    // At most `packetSize` bytes per read of the body, and `delay` seconds on the process clock between two
    // reads, so a slow link is not flooded. A packet size of 0 leaves the body unthrottled.
    void throttleBandwidthWithPacketSize(std::size_t packetSize, double delay);

    std::int64_t contentLength() const;
    // A fresh stream over the whole body, from its start.
    std::shared_ptr<InputStream> bodyStream() const;
    // The request carrying this body: its stream, "Content-Type" with the boundary and "Content-Length".
    void applyToRequest(URLRequest& request) const;

    struct Segment {
        Data bytes;
        std::string filePath; // read from this file instead, `length` bytes
        std::int64_t length = 0;
    };

private:
    void appendPart(const std::string& headers, Segment body);

    std::string boundary_;
    std::vector<Segment> segments_;
    std::size_t packetSize_ = 0;
    Clock::Duration delay_{0};
};

} // namespace ns
