/*
 * Supplies stylus recognisers with pressure, palm rejection state and change notices from the
 * stylus manager. Questions go to the current singleton each time, while notices come through its
 * class object and are recorded so they can be removed together.
 */
#include "device/STYUIStylusGestureRecognizer.h"

#include "device/STYStylus.h"
#include "device/STYStylusManager.h"
#include "platform/ui/kernel/Touch.h"

namespace {
constexpr const char* kManagerClass = "STYStylusManager";
}

// Position comes from the stylus, time from the touch; only the values are kept.
SSGRTouchInfo::SSGRTouchInfo(const ui::Touch& touch, const STYStylus& stylus, const ui::View* inView)
    : point_(stylus.location(touch, inView)), timestamp_(touch.timestamp())
{
}

double STYUIStylusGestureRecognizer::getFilteredPressure(ui::Point point, bool isNewStroke, bool useFilter)
{
    auto stylus = activeStylus();
    // With no active stylus the pressure is a constant 1.0, whatever the arguments.
    return stylus ? stylus->getFilteredPressure(point, isNewStroke, useFilter) : 1.0;
}

double STYUIStylusGestureRecognizer::getFilteredPressure(ui::Point point, double timestamp, bool isNewStroke,
                                                         bool useFilter)
{
    auto stylus = activeStylus();
    return stylus ? stylus->getFilteredPressure(point, timestamp, isNewStroke, useFilter) : 1.0;
}

void STYUIStylusGestureRecognizer::attachTarget(const void* target, std::string actionName, Action action)
{
    // An empty action is skipped, so no target is registered that could not be called.
    if (action)
        addTarget(target, std::move(actionName), std::move(action));
}

std::shared_ptr<STYStylusManager> STYUIStylusGestureRecognizer::manager()
{
    return STYStylusManager::instance();
}

std::shared_ptr<STYStylus> STYUIStylusGestureRecognizer::activeStylus()
{
    return STYStylusManager::instance()->activeStylus();
}

bool STYUIStylusGestureRecognizer::palmRejectionInForce()
{
    return STYStylusManager::instance()->palmRejectionEnabled();
}

void STYUIStylusGestureRecognizer::observeManager(const char* keyPath)
{
    // The callback reaches this object only while it is registered; the destructor removes it first.
    ns::ClassObject::named(kManagerClass)->addObserver(this, keyPath, [this](const std::string& path, ns::Object&) {
        // Only the path is passed on; a subclass fetches the new value itself.
        observedValueChanged(path);
    });
    // Stores the pointer, not the text, so the key path must outlive the observation, as the
    // class's constants do.
    observed_.push_back(keyPath);
}

void STYUIStylusGestureRecognizer::stopObservingManager()
{
    auto cls = ns::ClassObject::named(kManagerClass);
    for (const char* keyPath : observed_)
        cls->removeObserver(this, keyPath);
    // Emptying the list makes a second call remove nothing.
    observed_.clear();
}
