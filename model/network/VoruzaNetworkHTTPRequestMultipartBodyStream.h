#pragma once

#include "platform/foundation/files/Stream.h"
#include "platform/foundation/objects/Value.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The pieces of a multipart body (boundary lines, part headers, part contents) read as one stream, so
// the URL-loading system can send the body without it ever being assembled in memory. At most one part
// is open at a time, and one read never joins bytes of two parts.
class VoruzaNetworkHTTPRequestMultipartBodyStream
    : public ns::InputStream,
      public ns::StreamDelegate,
      public std::enable_shared_from_this<VoruzaNetworkHTTPRequestMultipartBodyStream> {
public:
    using Parts = std::vector<std::shared_ptr<ns::InputStream>>;

    static std::shared_ptr<VoruzaNetworkHTTPRequestMultipartBodyStream>
    multipartbodyStreamWithInputStreams(Parts inputStreams);
    // initWithInputStreams:
    explicit VoruzaNetworkHTTPRequestMultipartBodyStream(Parts inputStreams);
    ~VoruzaNetworkHTTPRequestMultipartBodyStream() override;

    void open() override;
    void close() override;
    long read(std::uint8_t* buffer, std::size_t maxLength) override;
    bool hasBytesAvailable() const override;
    bool getBuffer(std::uint8_t**, std::size_t*) const { return false; }
    std::optional<ns::Value> propertyForKey(const std::string&) const { return std::nullopt; }
    bool setProperty(const ns::Value&, const std::string&) { return false; }

    // The stream itself unless another was set; an empty pointer sets the stream itself again.
    std::shared_ptr<ns::StreamDelegate> delegate() const;
    void setDelegate(std::weak_ptr<ns::StreamDelegate> delegate);

    void scheduleInCFRunLoop(ns::RunLoop& runLoop, ns::RunLoopMode mode) override;
    void unscheduleFromCFRunLoop(ns::RunLoop& runLoop, ns::RunLoopMode mode) override;
    // A context of any version but 0 is refused and the earlier registration kept.
    bool setCFClientFlags(unsigned long flags, ns::ReadStreamClientCallBack callback,
                          const ns::StreamClientContext* context) override;

    // To the delegate, then to the client when the event is in its mask.
    void notifyEvent(ns::StreamEvent event);

    const Parts& inputStreams() const { return inputStreams_; }
    long currentReadStreamIdx() const { return currentReadStreamIdx_; }
    unsigned long clientFlags() const { return clientFlags_; }

private:
    // Moves past exhausted parts until one has bytes; the body of hasBytesAvailable.
    bool findBytesAvailable();
    void releaseClientContext();

    Parts inputStreams_;
    long currentReadStreamIdx_ = -1;
    ns::ReadStreamClientCallBack clientCallback_ = nullptr;
    std::optional<ns::StreamClientContext> clientContext_;
    unsigned long clientFlags_ = 0;
    std::weak_ptr<ns::StreamDelegate> delegate_;
    bool delegateIsSelf_ = true;
};
