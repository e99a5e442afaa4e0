#pragma once

#include "platform/foundation/objects/Value.h"

#include <memory>
#include <optional>
#include <string>

class VoruzaDeviceCommandBase;

namespace ns {
class OperationQueue;
}

// The kit's command runner: one per process.
class VoruzaDeviceRequestManager {
public:
    static constexpr const char* kQueueName = "VoruzaDevice Request Queue";

    // Made once, safely from any thread.
    static std::shared_ptr<VoruzaDeviceRequestManager> sharedInstance();
    VoruzaDeviceRequestManager();

    // Executes the command at once on the caller's thread; the queue gets no work.
    void queueCommand(const std::shared_ptr<VoruzaDeviceCommandBase>& command);

    const std::optional<std::string>& voruzaIdAccessToken() const { return voruzaIdAccessToken_; }
    void setVoruzaIdAccessToken(std::optional<std::string> token) { voruzaIdAccessToken_ = std::move(token); }
    // Never set.
    ns::DictionaryPtr pasteboardClientInfo() const { return nullptr; }
    const std::shared_ptr<ns::OperationQueue>& queue() const { return queue_; }

private:
    std::shared_ptr<ns::OperationQueue> queue_;
    std::optional<std::string> voruzaIdAccessToken_;
};
