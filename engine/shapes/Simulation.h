#pragma once

#include <memory>

namespace shapes {

// The drying state of a watercolour stroke: simulated seconds given so far and whether drying is done.
// Copy-on-write: copies share the data until one of them changes.
class Simulation {
public:
    Simulation() = default;
    // Empty unless the offset is not 0 or finished is set.
    Simulation(float timeOffset, bool finished);

    bool empty() const;
    float timeOffset() const { return impl_ ? impl_->timeOffset : 0; }
    bool finished() const { return impl_ ? impl_->finished : false; }
    void addTimeOffset(float seconds);
    void setFinished(bool finished);
    // Out shares this data, or gets its own copy moved back by offset when offset is not 0.
    void tail(Simulation& out, float offset) const;

    // For tests and diagnostics: whether two simulations share their data.
    bool sharesDataWith(const Simulation& other) const { return impl_ == other.impl_; }

private:
    struct Impl {
        float timeOffset = 0;
        bool finished = false;
    };

    void aboutToTouch();

    std::shared_ptr<Impl> impl_;
};

} // namespace shapes
