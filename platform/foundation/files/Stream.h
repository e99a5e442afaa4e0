#pragma once

#include "platform/foundation/text/Data.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace ns {

class RunLoop;
enum class RunLoopMode;
class Stream;
class InputStream;

enum class StreamStatus { NotOpen, Opening, Open, Reading, Writing, AtEnd, Closed, Error };

// The stream event bits (NSStreamEvent), also the client callback's event mask.
enum StreamEvent : unsigned long {
    StreamEventNone = 0,
    StreamEventOpenCompleted = 1,
    StreamEventHasBytesAvailable = 2,
    StreamEventHasSpaceAvailable = 4,
    StreamEventErrorOccurred = 8,
    StreamEventEndEncountered = 16,
};

// NSStreamDelegate: a delegate that does not implement the event message says so.
class StreamDelegate {
public:
    virtual ~StreamDelegate() = default;
    virtual bool implementsStreamHandleEvent() const { return false; }
    virtual void streamHandleEvent(Stream&, StreamEvent) {}
};

// The read-stream client of the platform's URL-loading system: a callback with an event mask and a
// context whose information pointer the stream retains while it holds it.
using ReadStreamClientCallBack = void (*)(InputStream& stream, StreamEvent event, void* info);
struct StreamClientContext {
    long version = 0;
    void* info = nullptr;
    const void* (*retain)(const void* info) = nullptr;
    void (*release)(const void* info) = nullptr;
    std::string (*copyDescription)(const void* info) = nullptr;
};

// A stream of bytes (NSStream), used synchronously: open, read or write until done, close. Subclasses
// (body streams, test streams) override the operations and report through setStatus/setError.
class Stream {
public:
    virtual ~Stream() = default;

    virtual void open() = 0;
    virtual void close() = 0;
    virtual StreamStatus streamStatus() const { return status_; }
    // The failure that put the stream into the error state; nullptr otherwise.
    virtual ErrorPtr streamError() const { return error_; }

protected:
    void setStatus(StreamStatus status) { status_ = status; }
    // Puts the stream into the error state with `error`.
    void setError(ErrorPtr error);

private:
    StreamStatus status_ = StreamStatus::NotOpen;
    ErrorPtr error_;
};

// Bytes read from a file or a buffer (NSInputStream).
class InputStream : public Stream {
public:
    // Reads a copy of `data`.
    static std::shared_ptr<InputStream> inputStreamWithData(Data data);
    // The file is opened by open(); a missing or unreadable file puts the stream into the error state then.
    static std::shared_ptr<InputStream> inputStreamWithFileAtPath(const std::string& path);

    // Up to `maxLength` bytes into `buffer`: the count read, 0 at the end, -1 on failure (see streamError)
    // or when the stream is not open.
    virtual long read(std::uint8_t* buffer, std::size_t maxLength) = 0;
    virtual bool hasBytesAvailable() const;

    // Streams here are read synchronously, so plain streams ignore scheduling and refuse clients;
    // composite body streams pass them on to their parts.
    virtual void scheduleInRunLoop(RunLoop& runLoop, RunLoopMode mode) { scheduleInCFRunLoop(runLoop, mode); }
    virtual void removeFromRunLoop(RunLoop& runLoop, RunLoopMode mode) { unscheduleFromCFRunLoop(runLoop, mode); }
    // The hooks through which the URL-loading system drives a custom body stream.
    virtual void scheduleInCFRunLoop(RunLoop&, RunLoopMode) {}
    virtual void unscheduleFromCFRunLoop(RunLoop&, RunLoopMode) {}
    // A missing callback unregisters the client; the context (when given) is copied.
    virtual bool setCFClientFlags(unsigned long, ReadStreamClientCallBack, const StreamClientContext*) { return false; }
};

// Bytes written to memory or a file (NSOutputStream).
class OutputStream : public Stream {
public:
    static std::shared_ptr<OutputStream> outputStreamToMemory();
    // The file is created (or truncated, unless `append`) by open().
    static std::shared_ptr<OutputStream> outputStreamToFileAtPath(const std::string& path, bool append);

    // Writes up to `length` bytes: the count written, -1 on failure or when the stream is not open.
    virtual long write(const std::uint8_t* buffer, std::size_t length) = 0;
    virtual bool hasSpaceAvailable() const;
    // What a memory stream holds so far (NSStreamDataWrittenToMemoryStreamKey); nullopt for other streams.
    virtual std::optional<Data> dataWrittenToMemory() const { return std::nullopt; }
};

} // namespace ns
