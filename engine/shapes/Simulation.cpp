/*
 * Keeps the drying state behind a shared pointer. The setters call aboutToTouch before they write,
 * so other holders of the data keep their old values. Having no data reads as offset 0 and not
 * finished.
 */
#include "engine/shapes/Simulation.h"

namespace shapes {

Simulation::Simulation(float timeOffset, bool finished)
{
    if (timeOffset != 0 || finished) {
        impl_ = std::make_shared<Impl>(Impl{timeOffset, finished});
    }
}

bool Simulation::empty() const
{
    return !impl_ || (impl_->timeOffset == 0 && !impl_->finished);
}

void Simulation::aboutToTouch()
{
    if (!impl_) {
        impl_ = std::make_shared<Impl>();
    } else if (impl_.use_count() > 1) {
        impl_ = std::make_shared<Impl>(*impl_);
    }
}

void Simulation::addTimeOffset(float seconds)
{
    aboutToTouch();
    impl_->timeOffset += seconds;
}

void Simulation::setFinished(bool finished)
{
    aboutToTouch();
    impl_->finished = finished;
}

void Simulation::tail(Simulation& out, float offset) const
{
    // With 5 seconds given, an offset of 2 leaves 3 in fresh data.
    if (offset != 0 && impl_) {
        out.impl_ = std::make_shared<Impl>(Impl{impl_->timeOffset - offset, impl_->finished});
    } else {
        out.impl_ = impl_;
    }
}

} // namespace shapes
