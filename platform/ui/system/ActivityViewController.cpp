#include "platform/ui/system/ActivityViewController.h"

#include "platform/ui/containers/PopoverController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/kernel/View.h"
#include "platform/ui/system/Activity.h"
#include "platform/ui/system/ActivityItemSource.h"
#include "platform/ui/system/DesktopActivities.h"

#include <algorithm>

namespace ui {

namespace {
constexpr double kRowWidth = 260;
constexpr double kRowHeight = 44;
} // namespace

// Hears the popover closed by a click beside it: the sheet ends without a choice.
class ActivityViewController::PopoverWatch : public PopoverControllerDelegate {
public:
    explicit PopoverWatch(std::weak_ptr<ActivityViewController> sheet) : sheet_(std::move(sheet)) {}
    void popoverControllerDidDismissPopover(PopoverController&) override
    {
        if (auto sheet = sheet_.lock()) {
            sheet->popover_.reset();
            sheet->finish(std::nullopt, false);
        }
    }

private:
    std::weak_ptr<ActivityViewController> sheet_;
};

std::shared_ptr<ActivityViewController>
ActivityViewController::create(std::vector<std::any> activityItems,
                               std::vector<std::shared_ptr<Activity>> applicationActivities)
{
    auto sheet = make<ActivityViewController>();
    sheet->items_ = std::move(activityItems);
    sheet->applicationActivities_ = std::move(applicationActivities);
    sheet->systemActivities_ = desktopActivities();
    return sheet;
}

std::vector<std::any> ActivityViewController::itemsFor(const std::string& activityType) const
{
    std::vector<std::any> out;
    auto* self = const_cast<ActivityViewController*>(this);
    for (const std::any& item : items_) {
        if (auto source = std::any_cast<std::shared_ptr<ActivityItemSource>>(&item)) {
            if (*source) {
                std::any given = activityType.empty()
                                     ? (*source)->activityViewControllerPlaceholderItem(self)
                                     : (*source)->activityViewControllerItemForActivityType(self, activityType);
                if (given.has_value())
                    out.push_back(std::move(given));
            }
        } else {
            out.push_back(item);
        }
    }
    return out;
}

std::vector<std::shared_ptr<Activity>> ActivityViewController::activities() const
{
    std::vector<std::shared_ptr<Activity>> out;
    const auto placeholders = itemsFor({});
    auto offer = [&](const std::shared_ptr<Activity>& activity) {
        if (!activity || std::count(excluded_.begin(), excluded_.end(), activity->activityType()))
            return;
        // An application's activity of the same title stands in for the desktop's.
        for (const auto& taken : out)
            if (taken->activityTitle() == activity->activityTitle())
                return;
        if (activity->canPerformWithActivityItems(placeholders))
            out.push_back(activity);
    };
    for (const auto& activity : applicationActivities_)
        offer(activity);
    for (const auto& activity : systemActivities_)
        offer(activity);
    return out;
}

void ActivityViewController::loadView()
{
    ViewController::loadView();
    view()->setBackgroundColor(Color{1, 1, 1, 1});
}

void ActivityViewController::presentFromRect(Rect rect, const std::shared_ptr<View>& inView,
                                             unsigned long permittedArrowDirections)
{
    if (!inView || isShown())
        return;
    finished_ = false;
    auto content = view();
    for (const auto& old : content->subviews())
        old->removeFromSuperview();
    std::weak_ptr<ActivityViewController> weak = std::static_pointer_cast<ActivityViewController>(shared_from_this());
    double y = 0;
    for (const auto& activity : activities()) {
        auto row = Button::buttonWithType(ButtonType::Custom);
        row->setFrame({0, y, kRowWidth, kRowHeight});
        row->setTitle(activity->activityTitle(), ControlStateNormal);
        row->setTitleColor(Color{0, 0.48, 1, 1}, ControlStateNormal);
        row->setAccessibilityLabel(activity->activityType());
        std::weak_ptr<Activity> chosen = activity;
        row->addTarget(ns::Selector(row.get(), "activityTapped:",
                                    [weak, chosen] {
                                        auto sheet = weak.lock();
                                        auto activity = chosen.lock();
                                        if (sheet && activity)
                                            sheet->chooseActivity(activity);
                                    }),
                       ControlEventTouchUpInside);
        content->addSubview(row);
        y += kRowHeight;
    }
    content->setFrame({0, 0, kRowWidth, y});
    setPreferredContentSize({kRowWidth, y});
    watch_ = std::make_shared<PopoverWatch>(weak);
    popover_ = PopoverController::create(std::static_pointer_cast<ViewController>(shared_from_this()));
    popover_->setDelegate(watch_);
    popover_->presentPopoverFromRect(rect, inView, permittedArrowDirections, true);
}

bool ActivityViewController::isShown() const
{
    return popover_ && popover_->isPopoverVisible();
}

std::vector<std::shared_ptr<Button>> ActivityViewController::rows() const
{
    std::vector<std::shared_ptr<Button>> out;
    if (!isShown())
        return out;
    for (const auto& view : viewIfLoaded()->subviews())
        if (auto row = std::dynamic_pointer_cast<Button>(view))
            out.push_back(row);
    return out;
}

void ActivityViewController::chooseActivity(const std::shared_ptr<Activity>& activity)
{
    if (!activity || running_ || finished_)
        return;
    // The sheet goes first; the activity's own questions and messages come after it.
    if (popover_)
        popover_->dismissPopoverAnimated(true);
    popover_.reset();
    running_ = activity;
    const std::string type = activity->activityType();
    auto keep = std::static_pointer_cast<ActivityViewController>(shared_from_this());
    activity->setFinishListener([keep, type](bool completed) {
        keep->running_.reset();
        keep->finish(type, completed);
    });
    activity->prepareWithActivityItems(itemsFor(type));
    activity->performActivity();
}

void ActivityViewController::cancel()
{
    if (running_ || finished_)
        return;
    if (popover_)
        popover_->dismissPopoverAnimated(true);
    popover_.reset();
    finish(std::nullopt, false);
}

void ActivityViewController::finish(const std::optional<std::string>& type, bool completed)
{
    if (finished_)
        return;
    finished_ = true;
    if (auto heard = std::move(completion_))
        heard(type, completed);
}

} // namespace ui
