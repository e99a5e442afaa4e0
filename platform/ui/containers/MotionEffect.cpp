/*
 * Keeps a view's list of motion effects, in which null and an effect already listed are skipped,
 * and removal goes by object identity and does nothing for an effect not listed.
 */
#include "platform/ui/containers/MotionEffect.h"

#include "platform/ui/kernel/View.h"

#include <algorithm>

namespace ui {

void View::addMotionEffect(const std::shared_ptr<MotionEffect>& effect)
{
    if (effect && std::find(motionEffects_.begin(), motionEffects_.end(), effect) == motionEffects_.end()) {
        motionEffects_.push_back(effect);
    }
}

void View::removeMotionEffect(const MotionEffect* effect)
{
    motionEffects_.erase(
        std::remove_if(motionEffects_.begin(), motionEffects_.end(), [&](const auto& e) { return e.get() == effect; }),
        motionEffects_.end());
}

} // namespace ui
