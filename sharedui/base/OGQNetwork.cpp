/*
 * Turns the reports of one reachability monitor into the observable network state. The first
 * request for the shared object creates and starts it; from then on, the first reading and later
 * notifications go through the same mapping.
 */
#include "sharedui/base/OGQNetwork.h"

#include "model/network/VoruzaNetworkReachability.h"
#include "platform/foundation/objects/NotificationCenter.h"

namespace {

ns::ClassKeyRegistration gInstanceKey("OGQNetwork", "instance", [] { return OGQNetwork::instance(); });

} // namespace

std::shared_ptr<OGQNetwork> OGQNetwork::instance()
{
    // Made on the main thread and kept, still listening, until the process ends.
    static std::shared_ptr<OGQNetwork> shared = [] {
        auto network = std::make_shared<OGQNetwork>();
        // Start is a separate step because it calls shared_from_this, which works only once a
        // shared_ptr owns the object.
        network->start();
        return network;
    }();
    return shared;
}

OGQNetwork::~OGQNetwork()
{
    ns::NotificationCenter::defaultCenter().removeObserver(this);
}

void OGQNetwork::start()
{
    // The notification block holds the object weakly, so the subscription alone does not keep it
    // alive.
    std::weak_ptr<OGQNetwork> weak = std::static_pointer_cast<OGQNetwork>(shared_from_this());
    ns::NotificationCenter::defaultCenter().addObserver(
        this, VoruzaNetworkReachabilityChangedNotification, nullptr, [weak](const ns::Notification& notification) {
            auto self = weak.lock();
            // Other monitors' reports are not about the internet route.
            if (self && self->internetReach_ && notification.object == self->internetReach_.get())
                self->updateWithReachability(*self->internetReach_);
        });
    internetReach_ = VoruzaNetworkReachability::reachabilityForInternetConnection();
    internetReach_->startNotifier();
    // The state begins as None and would stay so until the first report, so the current status is
    // read once here.
    updateWithReachability(*internetReach_);
}

void OGQNetwork::updateWithReachability(const VoruzaNetworkReachability& reachability)
{
    // A status outside these three cases leaves the state as it was.
    switch (reachability.currentReachabilityStatus()) {
    case VoruzaNetworkStatusNone:
        setNetworkState(None);
        break;
    case VoruzaNetworkStatusWiFi:
        setNetworkState(WiFi);
        break;
    case VoruzaNetworkStatusCellular:
        setNetworkState(Cellular);
        break;
    }
}
