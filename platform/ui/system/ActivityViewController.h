#pragma once

#include "platform/ui/kernel/ViewController.h"

#include <any>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {

class Activity;
class Button;
class PopoverController;

// The system activities the desktop offers, by type.
inline constexpr const char kActivityTypeSaveToCameraRoll[] = "ui.activity.SaveToCameraRoll";
inline constexpr const char kActivityTypeOpenIn[] = "ui.activity.OpenIn";
inline constexpr const char kActivityTypeCopyToPasteboard[] = "ui.activity.CopyToPasteboard";

// The share sheet: one row per activity that takes the items, the application's own first, then the desktop's
// (Save to Pictures, Open In..., Copy, Mail) less the excluded types. A chosen row closes the sheet, then the
// activity runs; the completion hears its type and outcome once it finishes, or no type and false when the
// sheet is closed without a choice. Items are values (images, file URLs, strings) or activity item sources.
// Main thread.
class ActivityViewController : public ViewController {
public:
    using CompletionHandler = std::function<void(const std::optional<std::string>& activityType, bool completed)>;

    static std::shared_ptr<ActivityViewController> create(std::vector<std::any> activityItems,
                                                          std::vector<std::shared_ptr<Activity>> applicationActivities);
    const char* className() const override { return "ActivityViewController"; }

    const std::vector<std::string>& excludedActivityTypes() const { return excluded_; }
    void setExcludedActivityTypes(std::vector<std::string> types) { excluded_ = std::move(types); }
    void setCompletionHandler(CompletionHandler handler) { completion_ = std::move(handler); }

    // The activities in the rows' order: those that take the items and are not excluded.
    std::vector<std::shared_ptr<Activity>> activities() const;
    // Shown in a popover pointing at the rectangle of the view; the rows are read when it opens.
    void presentFromRect(Rect rect, const std::shared_ptr<View>& inView, unsigned long permittedArrowDirections);
    bool isShown() const;
    // What a click on an activity's row does.
    void chooseActivity(const std::shared_ptr<Activity>& activity);
    // Closes the sheet without a choice.
    void cancel();
    // The rows while shown, in the activities' order.
    std::vector<std::shared_ptr<Button>> rows() const;

    void loadView() override;

private:
    class PopoverWatch;
    friend class ViewController;
    ActivityViewController() = default;
    std::vector<std::any> itemsFor(const std::string& activityType) const;
    void finish(const std::optional<std::string>& type, bool completed);

    std::vector<std::any> items_;
    std::vector<std::shared_ptr<Activity>> applicationActivities_;
    std::vector<std::shared_ptr<Activity>> systemActivities_;
    std::vector<std::string> excluded_;
    CompletionHandler completion_;
    std::shared_ptr<PopoverController> popover_;
    std::shared_ptr<PopoverWatch> watch_;
    std::shared_ptr<Activity> running_;
    bool finished_ = false;
};

} // namespace ui
