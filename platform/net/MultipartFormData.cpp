/*
 * Builds a multipart body as a flat list of segments, each either bytes in memory or a length of a
 * file, and hands it out as a stream. Every appended part goes through appendPart, which adds
 * three segments: boundary and headers, body, line break. The closing boundary is never stored;
 * contentLength counts it and bodyStream adds it, so the two must change together. A stream works
 * on its own copy of the list, so parts or throttling added later do not reach it.
 */
#include "platform/net/MultipartFormData.h"

#include "platform/foundation/objects/UUID.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

namespace ns {

namespace {

// Reads the segments one after another; with a packet size it hands out at most that much per read and
// waits `delay` on the process clock before every read but the first.
class MultipartBodyStream : public InputStream {
public:
    MultipartBodyStream(std::vector<MultipartFormData::Segment> segments, std::size_t packetSize, Clock::Duration delay)
        : segments_(std::move(segments)), packetSize_(packetSize), delay_(delay)
    {
    }
    ~MultipartBodyStream() override { closeFile(); }

    void open() override
    {
        // Only a stream never opened starts, so opening it again after close() or at the end does
        // not rewind it.
        if (streamStatus() == StreamStatus::NotOpen)
            setStatus(StreamStatus::Open);
    }
    void close() override
    {
        closeFile();
        setStatus(StreamStatus::Closed);
    }
    bool hasBytesAvailable() const override { return streamStatus() == StreamStatus::Open; }

    long read(std::uint8_t* buffer, std::size_t maxLength) override
    {
        if (streamStatus() == StreamStatus::AtEnd)
            return 0;
        if (streamStatus() != StreamStatus::Open)
            return -1;
        std::size_t room = maxLength;
        if (packetSize_ > 0) {
            room = std::min(room, packetSize_);
            // The count goes up on every throttled read, including the one that finds the end, so
            // that read waits too. With a packet size of 0 the delay is never used.
            if (packetsRead_++ > 0 && delay_.count() > 0)
                Clock::current()->sleepFor(delay_);
        }
        std::size_t got = 0;
        // One read may span several segments: short boundary and header pieces are gathered with
        // body bytes until the room is filled or the list ends.
        while (got < room && index_ < segments_.size()) {
            const long n = readSegment(buffer + got, room - got);
            if (n < 0)
                return -1;
            // Zero means the segment is used up, not that the body is. The file is closed and the
            // offset reset before the next segment, which would otherwise start at the wrong place
            // or read from the old file.
            if (n == 0) {
                closeFile();
                ++index_;
                offset_ = 0;
                continue;
            }
            got += std::size_t(n);
        }
        if (got == 0)
            setStatus(StreamStatus::AtEnd);
        return long(got);
    }

private:
    // Copies the next bytes of the current segment and advances offset_. Returns 0 once the
    // segment is spent and -1 after setting an error.
    long readSegment(std::uint8_t* buffer, std::size_t room)
    {
        const auto& segment = segments_[index_];
        if (segment.filePath.empty()) {
            const std::size_t n = std::min(room, segment.bytes.length() - offset_);
            if (n > 0) // an empty part has no bytes to point to
                std::memcpy(buffer, segment.bytes.bytes() + offset_, n);
            offset_ += n;
            return long(n);
        }
        // Opened on the first read that reaches the segment, so at most one file is open at a
        // time, however many file parts there are.
        if (!file_) {
            file_ = std::fopen(segment.filePath.c_str(), "rb");
            if (!file_) {
                setError(Error::create(kPOSIXErrorDomain, errno));
                return -1;
            }
        }
        // The length announced is what is sent, even when the file changed since.
        const std::size_t want = std::size_t(std::min<std::int64_t>(std::int64_t(room), segment.length - offset_));
        // At the announced length `want` is 0 and nothing is read, so bytes added to the file
        // later are left out. A file that shrank gives fewer than `want` and fails with EIO, since
        // the body could no longer match its Content-Length.
        const std::size_t n = want ? std::fread(buffer, 1, want, file_) : 0;
        if (n < want) {
            setError(Error::create(kPOSIXErrorDomain, EIO));
            return -1;
        }
        offset_ += n;
        return long(n);
    }
    // Clearing the pointer lets read(), close() and the destructor all call this without closing a
    // file twice.
    void closeFile()
    {
        if (file_)
            std::fclose(file_);
        file_ = nullptr;
    }

    const std::vector<MultipartFormData::Segment> segments_;
    const std::size_t packetSize_;
    const Clock::Duration delay_;
    std::size_t index_ = 0;
    // Bytes already taken from the segment at index_, not from the whole body.
    std::size_t offset_ = 0;
    std::size_t packetsRead_ = 0;
    FILE* file_ = nullptr;
};

// Quotes a header parameter, so a name with a quote or a line break stays one parameter.
std::string quoted(const std::string& text)
{
    std::string out = "\"";
    for (char c : text) {
        // The name a"b comes out as "a\"b".
        if (c == '"' || c == '\\')
            out += '\\';
        if (c == '\r' || c == '\n')
            continue;
        out += c;
    }
    return out + "\"";
}

} // namespace

MultipartFormData::MultipartFormData(std::string boundary) : boundary_(std::move(boundary)) {}

std::string MultipartFormData::randomBoundary()
{
    std::string hex;
    // Without its dashes a UUID's text is 32 hexadecimal digits, of which the first 16 are kept.
    for (char c : UUID::create().UUIDString())
        if (c != '-')
            hex += c;
    return "Boundary+" + hex.substr(0, 16);
}

void MultipartFormData::appendPart(const std::string& headers, Segment body)
{
    // Each header line brings its own line break, so the extra one here makes the empty line that
    // separates headers from body.
    segments_.push_back({Data::fromString("--" + boundary_ + "\r\n" + headers + "\r\n"), {}, 0});
    if (body.filePath.empty())
        body.length = std::int64_t(body.bytes.length());
    segments_.push_back(std::move(body));
    // This line break belongs to the delimiter that follows, not to the part's content.
    segments_.push_back({Data::fromString("\r\n"), {}, 0});
}

void MultipartFormData::appendPartWithFileData(const Data& data, const std::string& name, const std::string& fileName,
                                               const std::string& mimeType)
{
    appendPart("Content-Disposition: form-data; name=" + quoted(name) + "; filename=" + quoted(fileName) +
                   "\r\nContent-Type: " + mimeType + "\r\n",
               {data, {}, 0});
}

bool MultipartFormData::appendPartWithFileURL(const std::string& path, const std::string& name,
                                              const std::string& fileName, const std::string& mimeType, ErrorPtr* error)
{
    // The size found here becomes the segment's length, and so fixes what contentLength announces
    // and the stream sends. The file itself is not opened yet.
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        if (error)
            *error = Error::create(kPOSIXErrorDomain, errno ? errno : EISDIR);
        return false;
    }
    appendPart("Content-Disposition: form-data; name=" + quoted(name) + "; filename=" + quoted(fileName) +
                   "\r\nContent-Type: " + mimeType + "\r\n",
               {{}, path, std::int64_t(info.st_size)});
    return true;
}

void MultipartFormData::appendPartWithFormData(const Data& data, const std::string& name)
{
    appendPart("Content-Disposition: form-data; name=" + quoted(name) + "\r\n", {data, {}, 0});
}

void MultipartFormData::appendPartWithHeaders(const HTTPHeaderFields& headers, const Data& body)
{
    std::string text;
    for (const auto& [field, value] : headers)
        text += field + ": " + value + "\r\n";
    appendPart(text, {body, {}, 0});
}

void MultipartFormData::throttleBandwidthWithPacketSize(std::size_t packetSize, double delay)
{
    packetSize_ = packetSize;
    // A negative delay counts as none.
    delay_ = std::chrono::duration_cast<Clock::Duration>(std::chrono::duration<double>(std::max(0.0, delay)));
}

std::int64_t MultipartFormData::contentLength() const
{
    // With boundary B the closing line is 7 bytes. A form field "a" holding "hi" adds 49 for
    // boundary and headers, 2 for the body and 2 for the line break: 60 in all.
    std::int64_t total = std::int64_t(("--" + boundary_ + "--\r\n").size());
    for (const auto& segment : segments_)
        total += segment.filePath.empty() ? std::int64_t(segment.bytes.length()) : segment.length;
    return total;
}

std::shared_ptr<InputStream> MultipartFormData::bodyStream() const
{
    auto segments = segments_;
    segments.push_back({Data::fromString("--" + boundary_ + "--\r\n"), {}, 0});
    return std::make_shared<MultipartBodyStream>(std::move(segments), packetSize_, delay_);
}

void MultipartFormData::applyToRequest(URLRequest& request) const
{
    request.setHTTPBody(std::nullopt);
    request.setHTTPBodyStream(bodyStream());
    request.setValue("multipart/form-data; boundary=" + boundary_, "Content-Type");
    request.setValue(std::to_string(contentLength()), "Content-Length");
}

} // namespace ns
