#include "platform/ui/kernel/Appearance.h"

#include "platform/ui/kernel/View.h"

#include <algorithm>

namespace ui {

namespace {

int gApplying = 0;

// Each container in turn is found further out: a view on the way up, or the controller that owns it.
bool containedIn(const View* place, const std::vector<AppearanceClass>& containers)
{
    std::size_t next = 0;
    for (const View* v = place; v && next < containers.size(); v = v->superview()) {
        if (containers[next](*v) || (v->viewDelegate() && containers[next](*v->viewDelegate()))) {
            ++next;
        }
    }
    return next == containers.size();
}

} // namespace

AppearanceRecorder& AppearanceRecorder::shared()
{
    // Views ask the one recorder as they enter windows from its first use on: before it, nothing was recorded.
    static AppearanceRecorder recorder;
    static const bool observing = (View::setWindowEntryObserver(&recorder), true);
    (void)observing; // only its first initialisation matters
    return recorder;
}

bool AppearanceRecorder::isApplying()
{
    return gApplying > 0;
}

void AppearanceRecorder::record(Record record)
{
    // The latest value per key and containment, in the place of its latest setting.
    records_.erase(std::remove_if(records_.begin(), records_.end(),
                                  [&](const Record& r) {
                                      return r.key == record.key && r.target == record.target &&
                                             r.containers == record.containers;
                                  }),
                   records_.end());
    records_.push_back(std::move(record));
}

void AppearanceRecorder::applyTo(ns::Object& object, const View* place)
{
    if (records_.empty()) {
        return;
    }
    auto* target = dynamic_cast<AppearanceTarget*>(&object);
    if (!target) {
        return;
    }
    // Copied: a setter applied may record again.
    const auto records = records_;
    ++gApplying;
    for (bool contained : {false, true}) {
        for (const auto& r : records) {
            if (r.containers.empty() == contained || !r.target(object) || target->hasOwnValue(r.key)) {
                continue;
            }
            if (contained && !containedIn(place, r.containers)) {
                continue;
            }
            r.apply(object);
        }
    }
    --gApplying;
}

} // namespace ui
