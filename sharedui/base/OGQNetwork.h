#pragma once

#include "platform/foundation/objects/Object.h"

#include <cstdint>
#include <memory>

class VoruzaNetworkReachability;

// The process's network state, observable by key path, also on the class: "instance.networkState" observed on
// ns::ClassObject::named("OGQNetwork") makes the instance when there is none yet. Main thread.
class OGQNetwork : public ns::Object {
public:
    enum State : std::int64_t { None = 0, WiFi = 1, Cellular = 2 };

    static std::shared_ptr<OGQNetwork> instance();
    ~OGQNetwork() override;

    std::int64_t networkState() const { return networkState_; }
    // Tells observers on every set, also when the state is unchanged.
    void setNetworkState(std::int64_t state) { setObservedValue("networkState", networkState_, state); }
    // The monitor of the general internet route whose reports set the state.
    const std::shared_ptr<VoruzaNetworkReachability>& internetReach() const { return internetReach_; }

    OGQNetwork() = default;

private:
    void start();
    void updateWithReachability(const VoruzaNetworkReachability& reachability);

    std::shared_ptr<VoruzaNetworkReachability> internetReach_;
    std::int64_t networkState_ = None;
};
