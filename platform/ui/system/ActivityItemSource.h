#pragma once

#include <any>
#include <string>

namespace ui {

class ActivityViewController;

// The share sheet's activity types that items answer apart: the mail composer's and the short-message post's.
inline constexpr const char kActivityTypeMail[] = "ui.activity.Mail";
inline constexpr const char kActivityTypePostToTwitter[] = "ui.activity.PostToTwitter";

// What a share sheet asks an item for: a stand-in while it lays out its activities, the item an activity
// performs with, and the subject line (mail). The sheet passes itself, or none when asked outside one.
class ActivityItemSource {
public:
    virtual ~ActivityItemSource() = default;
    virtual std::any activityViewControllerPlaceholderItem(ActivityViewController* sheet) const = 0;
    virtual std::any activityViewControllerItemForActivityType(ActivityViewController* sheet,
                                                               const std::string& activityType) const = 0;
    // No subject by default.
    virtual std::string activityViewControllerSubjectForActivityType(ActivityViewController*, const std::string&) const
    {
        return {};
    }
};

} // namespace ui
