#pragma once

#include "platform/foundation/Device.h"

#include <functional>
#include <vector>

namespace ui {

// How the interface is turned (UIInterfaceOrientation), with the platform's values: the interface's landscape
// right is the device's landscape left.
enum class InterfaceOrientation : long {
    Unknown = 0,
    Portrait = 1,
    PortraitUpsideDown = 2,
    LandscapeLeft = 4,
    LandscapeRight = 3,
};

inline bool interfaceOrientationIsLandscape(InterfaceOrientation o)
{
    return o == InterfaceOrientation::LandscapeLeft || o == InterfaceOrientation::LandscapeRight;
}
// The orientation's bit in an InterfaceOrientationMask.
inline unsigned long interfaceOrientationMaskOf(InterfaceOrientation o)
{
    return o == InterfaceOrientation::Unknown ? 0 : 1ul << static_cast<long>(o);
}
// Unknown for a device lying flat or not known.
InterfaceOrientation interfaceOrientationForDeviceOrientation(ns::Device::Orientation orientation);

extern const char* const ApplicationWillChangeStatusBarOrientationNotification;
extern const char* const ApplicationDidChangeStatusBarOrientationNotification;
// The orientation to come (will) or the one left (did), as a signed number.
extern const char* const ApplicationStatusBarOrientationUserInfoKey;

// What a controller is told of a size change under way: its duration, and a way to animate with it and to
// hear when it ends.
class ViewControllerTransitionCoordinator {
public:
    using Block = std::function<void(ViewControllerTransitionCoordinator&)>;
    explicit ViewControllerTransitionCoordinator(double duration) : duration_(duration) {}
    double transitionDuration() const { return duration_; }
    bool isAnimated() const { return duration_ > 0; }
    // The animation runs inside the transition's own, the completion once it has ended.
    void animateAlongsideTransition(Block animation, Block completion)
    {
        if (animation) {
            animations_.push_back(std::move(animation));
        }
        if (completion) {
            completions_.push_back(std::move(completion));
        }
    }
    void runAnimations();
    void runCompletions();

private:
    double duration_;
    std::vector<Block> animations_;
    std::vector<Block> completions_;
};

} // namespace ui
