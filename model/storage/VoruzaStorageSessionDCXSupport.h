#pragma once

// Shared by the composite and component requests of the storage session; not for other libraries.

#include "model/storage/VoruzaStorageSession.h"

#include <condition_variable>
#include <mutex>
#include <thread>

namespace voruza::dcxrequests {

using ResponsePtr = VoruzaStorageSession::ResponsePtr;
using RequestPtr = VoruzaStorageSession::RequestPtr;

// A response header by its lower-case name; nil when absent or not text.
std::optional<std::string> header(const ResponsePtr& response, const char* lowerCaseName);
// Asset error 2 built from the response, with details.
ns::ErrorPtr unexpectedResponse(const ResponsePtr& response, const std::string& details);
// Asset error 2 for a request that has nowhere to go; nothing was sent.
ns::ErrorPtr noHrefError(const char* what);
// The same user information under another domain and code.
ns::ErrorPtr rebrand(const ns::ErrorPtr& error, long code, const char* domain);
[[nodiscard]] bool isError(const ns::ErrorPtr& error, const char* domain, long code);

// The response judged as the answer to a component upload; the copy it gives back, or nil and the error.
VoruzaDCXTransferSessionProtocol::ComponentPtr componentFromUploadResponse(const ResponsePtr& response,
                                                                           const VoruzaDCXAbstractComponent& component,
                                                                           bool localComponentAssetsAreImmutable,
                                                                           const std::optional<std::string>& fromPath,
                                                                           ns::ErrorPtr* error);
// The final answer to a server copy into a component.
VoruzaDCXTransferSessionProtocol::ComponentPtr
componentFromServerCopyResponse(const ResponsePtr& response, const VoruzaDCXAbstractComponent& component,
                                ns::ErrorPtr* error);

// The handle of a request whose response may arrive before the call that sent it has returned. A handler
// that runs inside that call, on the sending thread, sees no handle rather than waiting for itself.
class HandleSlot {
public:
    void sending()
    {
        std::lock_guard lock(mutex_);
        sender_ = std::this_thread::get_id();
    }
    void set(RequestPtr handle)
    {
        std::lock_guard lock(mutex_);
        handle_ = std::move(handle);
        set_ = true;
        changed_.notify_all();
    }
    RequestPtr get()
    {
        std::unique_lock lock(mutex_);
        if (!set_ && sender_ == std::this_thread::get_id()) {
            return nullptr;
        }
        changed_.wait(lock, [this] { return set_; });
        return handle_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::thread::id sender_;
    bool set_ = false;
    RequestPtr handle_;
};

// Blocks the caller of a synchronous form until the asynchronous form's completion has run.
template <typename T> class Waiter {
public:
    std::function<void(const T&, const ns::ErrorPtr&)> handler()
    {
        return [this](const T& value, const ns::ErrorPtr& error) {
            std::lock_guard lock(mutex_);
            value_ = value;
            error_ = error;
            done_ = true;
            condition_.notify_all();
        };
    }
    T wait(ns::ErrorPtr* withError)
    {
        std::unique_lock lock(mutex_);
        condition_.wait(lock, [this] { return done_; });
        if (error_ && withError) {
            *withError = error_;
        }
        return value_;
    }
    bool failed() const { return error_ != nullptr; }

private:
    std::mutex mutex_;
    std::condition_variable condition_;
    bool done_ = false;
    T value_{};
    ns::ErrorPtr error_;
};

} // namespace voruza::dcxrequests
