/*
 * Joins a list of input streams end to end and serves them to a reader as a single stream. The
 * index currentReadStreamIdx_ names the part in use: open() starts the first, read() and
 * findBytesAvailable() close an exhausted part and open its successor, and close() shuts the
 * current one. The stream status decides which of these steps may run, so the index is used for
 * reading only while the status is Open. Events go through notifyEvent() to a delegate, which is
 * the stream itself by default, and to an optional registered callback.
 */
#include "model/network/VoruzaNetworkHTTPRequestMultipartBodyStream.h"

std::shared_ptr<VoruzaNetworkHTTPRequestMultipartBodyStream>
VoruzaNetworkHTTPRequestMultipartBodyStream::multipartbodyStreamWithInputStreams(Parts inputStreams)
{
    return std::make_shared<VoruzaNetworkHTTPRequestMultipartBodyStream>(std::move(inputStreams));
}

VoruzaNetworkHTTPRequestMultipartBodyStream::VoruzaNetworkHTTPRequestMultipartBodyStream(Parts inputStreams)
    : inputStreams_(std::move(inputStreams))
{
}

VoruzaNetworkHTTPRequestMultipartBodyStream::~VoruzaNetworkHTTPRequestMultipartBodyStream()
{
    releaseClientContext();
}

void VoruzaNetworkHTTPRequestMultipartBodyStream::open()
{
    if (streamStatus() == ns::StreamStatus::Open) {
        return;
    }
    currentReadStreamIdx_ = 0;
    if (inputStreams_.empty()) {
        // Nothing to send: opened and at its end at once.
        notifyEvent(ns::StreamEventOpenCompleted);
        setStatus(ns::StreamStatus::AtEnd);
        return;
    }
    inputStreams_.front()->open();
    notifyEvent(ns::StreamEventOpenCompleted);
    setStatus(ns::StreamStatus::Open);
}

void VoruzaNetworkHTTPRequestMultipartBodyStream::close()
{
    // Parts already passed were closed while reading; later ones were never opened.
    if (streamStatus() == ns::StreamStatus::Open && currentReadStreamIdx_ >= 0 &&
        std::size_t(currentReadStreamIdx_) < inputStreams_.size()) {
        inputStreams_[currentReadStreamIdx_]->close();
    }
    currentReadStreamIdx_ = -1;
    setStatus(ns::StreamStatus::Closed);
}

long VoruzaNetworkHTTPRequestMultipartBodyStream::read(std::uint8_t* buffer, std::size_t maxLength)
{
    // The end gives 0 and a stream that is not open gives -1, so a reader can tell a finished body
    // from one it may not read.
    if (streamStatus() == ns::StreamStatus::AtEnd) {
        return 0;
    }
    if (streamStatus() != ns::StreamStatus::Open) {
        return -1;
    }
    ns::InputStream* part = inputStreams_[currentReadStreamIdx_].get();
    long count = part->read(buffer, maxLength);
    ns::StreamStatus partStatus = part->streamStatus();
    // A count of 0 or less without an error status means the part is exhausted. With parts of 10,
    // 0 and 5 bytes and a large buffer, the first read returns 10, the second passes the empty
    // part and returns 5, and the third runs out of parts and returns 0.
    while (count <= 0 && partStatus != ns::StreamStatus::Error) {
        part->close();
        // After the last part the index equals the part count, which is why close() checks the
        // range before it uses the index.
        if (std::size_t(++currentReadStreamIdx_) >= inputStreams_.size()) {
            break;
        }
        part = inputStreams_[currentReadStreamIdx_].get();
        part->open();
        count = part->read(buffer, maxLength);
        partStatus = part->streamStatus();
    }
    if (partStatus == ns::StreamStatus::Error) {
        setError(part->streamError());
        notifyEvent(ns::StreamEventErrorOccurred);
    } else if (count <= 0) {
        setStatus(ns::StreamStatus::AtEnd);
        notifyEvent(ns::StreamEventEndEncountered);
    } else {
        notifyEvent(ns::StreamEventHasBytesAvailable);
    }
    return count;
}

bool VoruzaNetworkHTTPRequestMultipartBodyStream::hasBytesAvailable() const
{
    // The platform's query moves past exhausted parts; every body stream is made non-const through
    // its factory, so the cast only undoes the base class's signature.
    return const_cast<VoruzaNetworkHTTPRequestMultipartBodyStream*>(this)->findBytesAvailable();
}

// Takes the same walk as read() but asks for availability instead of taking bytes. The query can
// therefore close parts, open others and move the whole stream to its end.
bool VoruzaNetworkHTTPRequestMultipartBodyStream::findBytesAvailable()
{
    if (streamStatus() != ns::StreamStatus::Open) {
        return false;
    }
    ns::InputStream* part = inputStreams_[currentReadStreamIdx_].get();
    bool available = part->hasBytesAvailable();
    ns::StreamStatus partStatus = part->streamStatus();
    while (!available && partStatus != ns::StreamStatus::Error) {
        part->close();
        if (std::size_t(++currentReadStreamIdx_) >= inputStreams_.size()) {
            break;
        }
        part = inputStreams_[currentReadStreamIdx_].get();
        part->open();
        available = part->hasBytesAvailable();
        partStatus = part->streamStatus();
    }
    if (partStatus == ns::StreamStatus::Error) {
        setError(part->streamError());
        notifyEvent(ns::StreamEventErrorOccurred);
        return false;
    }
    if (available) {
        return true;
    }
    setStatus(ns::StreamStatus::AtEnd);
    notifyEvent(ns::StreamEventEndEncountered);
    return false;
}

std::shared_ptr<ns::StreamDelegate> VoruzaNetworkHTTPRequestMultipartBodyStream::delegate() const
{
    // The default is worked out on each call because weak_from_this() yields nothing while the
    // constructor runs. During destruction the lock gives null, and notifyEvent() then skips the
    // delegate.
    if (delegateIsSelf_) {
        return std::const_pointer_cast<VoruzaNetworkHTTPRequestMultipartBodyStream>(weak_from_this().lock());
    }
    return delegate_.lock();
}

void VoruzaNetworkHTTPRequestMultipartBodyStream::setDelegate(std::weak_ptr<ns::StreamDelegate> delegate)
{
    // An empty pointer and one whose object is already gone both select the stream itself. A
    // delegate that dies later does not: delegate() then returns null.
    delegateIsSelf_ = delegate.expired();
    delegate_ = delegateIsSelf_ ? std::weak_ptr<ns::StreamDelegate>() : std::move(delegate);
}

void VoruzaNetworkHTTPRequestMultipartBodyStream::scheduleInCFRunLoop(ns::RunLoop& runLoop, ns::RunLoopMode mode)
{
    // Parts not yet opened are scheduled too, since nothing schedules them when reading reaches
    // them.
    for (const auto& part : inputStreams_) {
        part->scheduleInCFRunLoop(runLoop, mode);
    }
}

void VoruzaNetworkHTTPRequestMultipartBodyStream::unscheduleFromCFRunLoop(ns::RunLoop& runLoop, ns::RunLoopMode mode)
{
    for (const auto& part : inputStreams_) {
        part->unscheduleFromCFRunLoop(runLoop, mode);
    }
}

void VoruzaNetworkHTTPRequestMultipartBodyStream::releaseClientContext()
{
    // The reset makes a second call do nothing, so one retain is matched by one release, whether a
    // new registration or the destructor comes first.
    if (clientContext_ && clientContext_->release) {
        clientContext_->release(clientContext_->info);
    }
    clientContext_.reset();
}

bool VoruzaNetworkHTTPRequestMultipartBodyStream::setCFClientFlags(unsigned long flags,
                                                                   ns::ReadStreamClientCallBack callback,
                                                                   const ns::StreamClientContext* context)
{
    // Tested before anything is released, as a refusal must leave the earlier context and callback
    // usable.
    if (context && context->version != 0) {
        return false;
    }
    releaseClientContext();
    if (context) {
        clientContext_ = *context;
        if (clientContext_->retain) {
            clientContext_->retain(clientContext_->info);
        }
    }
    clientFlags_ = flags;
    clientCallback_ = callback;
    return true;
}

void VoruzaNetworkHTTPRequestMultipartBodyStream::notifyEvent(ns::StreamEvent event)
{
    if (auto delegate = this->delegate(); delegate && delegate->implementsStreamHandleEvent()) {
        delegate->streamHandleEvent(*this, event);
    }
    if (clientCallback_ && (clientFlags_ & event) != 0) {
        clientCallback_(*this, event, clientContext_ ? clientContext_->info : nullptr);
    }
}
