#include "model/network/VoruzaNetworkReachability.h"

#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/foundation/objects/Value.h"
#include "platform/net/Reachability.h"

#include <cctype>

namespace {

// The internet rule for host names, without a lookup: labels of letters, digits and hyphens.
bool isWellFormedHostName(const std::string& name)
{
    if (name.empty() || name.size() > 253 || name.front() == '.' || name.back() == '.')
        return false;
    std::size_t label = 0;
    for (std::size_t i = 0; i < name.size(); ++i) {
        char c = name[i];
        if (c == '.') {
            if (label == 0 || name[i - 1] == '-')
                return false;
            label = 0;
            continue;
        }
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-')
            return false;
        if (c == '-' && label == 0)
            return false;
        if (++label > 63)
            return false;
    }
    return name.back() != '-';
}

} // namespace

std::shared_ptr<VoruzaNetworkReachability> VoruzaNetworkReachability::sharedNetworkReachability()
{
    static std::shared_ptr<VoruzaNetworkReachability> shared = [] {
        auto monitor = reachabilityForInternetConnection();
        monitor->online_ = monitor->currentReachabilityStatus() != VoruzaNetworkStatusNone;
        return monitor;
    }();
    return shared;
}

std::shared_ptr<VoruzaNetworkReachability>
VoruzaNetworkReachability::reachabilityWithHostName(const std::string& hostName)
{
    if (!isWellFormedHostName(hostName))
        return nullptr;
    auto monitor = std::make_shared<VoruzaNetworkReachability>();
    monitor->host_ = hostName;
    return monitor;
}

std::shared_ptr<VoruzaNetworkReachability> VoruzaNetworkReachability::reachabilityForInternetConnection()
{
    return std::make_shared<VoruzaNetworkReachability>();
}

std::shared_ptr<VoruzaNetworkReachability> VoruzaNetworkReachability::reachabilityForLocalWiFi()
{
    auto monitor = std::make_shared<VoruzaNetworkReachability>();
    monitor->localWiFiRef_ = true;
    return monitor;
}

VoruzaNetworkReachability::~VoruzaNetworkReachability()
{
    if (handlerHandle_)
        ns::removeReachabilityChangeHandler(handlerHandle_);
}

std::uint32_t VoruzaNetworkReachability::flags() const
{
    return ns::reachabilityProvider()->flagsForHost(host_);
}

VoruzaNetworkStatus VoruzaNetworkReachability::networkStatusForFlags(std::uint32_t flags)
{
    if (!(flags & 2))
        return VoruzaNetworkStatusNone;
    if (flags & 0x40000)
        return VoruzaNetworkStatusCellular;
    if ((flags & (8 | 32)) && !(flags & 16))
        return VoruzaNetworkStatusWiFi;
    if (flags & 4)
        return VoruzaNetworkStatusNone;
    return VoruzaNetworkStatusWiFi;
}

VoruzaNetworkStatus VoruzaNetworkReachability::localWiFiStatusForFlags(std::uint32_t flags)
{
    return (flags & 2) && (flags & 0x20000) ? VoruzaNetworkStatusWiFi : VoruzaNetworkStatusNone;
}

VoruzaNetworkStatus VoruzaNetworkReachability::currentReachabilityStatus() const
{
    std::uint32_t current = flags();
    return localWiFiRef_ ? localWiFiStatusForFlags(current) : networkStatusForFlags(current);
}

bool VoruzaNetworkReachability::connectionRequired() const
{
    return flags() & 4;
}

bool VoruzaNetworkReachability::startNotifier()
{
    std::lock_guard lock(notifierMutex_);
    if (pollingStarted_)
        return true;
    selfHold_ = shared_from_this();
    queue_ = ns::dispatch::createSerialQueue("com.voruza.network.reachability");
    std::weak_ptr<VoruzaNetworkReachability> weakSelf = weak_from_this();
    ns::dispatch::QueuePtr queue = queue_;
    const std::uint64_t run = ++notifierRun_;
    handlerHandle_ = ns::addReachabilityChangeHandler([weakSelf, queue, run] {
        queue->async([weakSelf, run] {
            if (auto self = weakSelf.lock())
                self->tellChange(run);
        });
    });
    pollingStarted_ = true;
    online_ = currentReachabilityStatus() != VoruzaNetworkStatusNone;
    return true;
}

void VoruzaNetworkReachability::stopNotifier()
{
    std::lock_guard lock(notifierMutex_);
    pollingStarted_ = false;
    ++notifierRun_;
    if (handlerHandle_)
        ns::removeReachabilityChangeHandler(handlerHandle_);
    handlerHandle_ = 0;
    queue_.reset();
    selfHold_.reset();
}

void VoruzaNetworkReachability::handleNetworkChange(std::uint32_t)
{
    std::uint64_t run;
    {
        std::lock_guard lock(notifierMutex_);
        run = notifierRun_;
    }
    tellChange(run);
}

void VoruzaNetworkReachability::tellChange(std::uint64_t run)
{
    VoruzaNetworkStatus status = VoruzaNetworkStatusNone;
    {
        std::lock_guard lock(statusMutex_);
        status = currentReachabilityStatus();
        if (status == VoruzaNetworkStatusWiFi || status == VoruzaNetworkStatusCellular)
            online_ = true;
        else if (status == VoruzaNetworkStatusNone)
            online_ = false;
    }
    std::weak_ptr<VoruzaNetworkReachability> weak = weak_from_this();
    // A change heard before the notifier stopped is not told after it, nor once it has started again.
    const auto notifying = [weak, run]() -> std::shared_ptr<VoruzaNetworkReachability> {
        auto self = weak.lock();
        if (!self)
            return nullptr;
        std::lock_guard lock(self->notifierMutex_);
        return self->pollingStarted_ && self->notifierRun_ == run ? self : nullptr;
    };
    if (status == VoruzaNetworkStatusWiFi || status == VoruzaNetworkStatusCellular) {
        auto info = ns::Dictionary::create({{VoruzaNetworkReachabilityStatusKey, ns::Value(std::int64_t(status))}});
        ns::dispatch::async(ns::dispatch::mainQueue(), [notifying, info] {
            if (notifying())
                ns::NotificationCenter::defaultCenter().postNotificationName(
                    VoruzaNetworkReachabilityOnlineNotification, nullptr, info);
        });
    } else if (status == VoruzaNetworkStatusNone) {
        ns::dispatch::async(ns::dispatch::mainQueue(), [notifying] {
            if (notifying())
                ns::NotificationCenter::defaultCenter().postNotificationName(
                    VoruzaNetworkReachabilityOfflineNotification);
        });
    }
    ns::dispatch::async(ns::dispatch::mainQueue(), [notifying] {
        if (auto self = notifying())
            ns::NotificationCenter::defaultCenter().postNotificationName(VoruzaNetworkReachabilityChangedNotification,
                                                                         self.get());
    });
}
