#pragma once

#include "platform/graphics/Image.h"

#include <any>
#include <functional>
#include <string>
#include <vector>

namespace ui {

// A service of the share sheet: it says which items it takes, is prepared with them and performed, and
// reports when it is done.
class Activity {
public:
    virtual ~Activity() = default;
    virtual std::string activityType() const = 0;
    virtual std::string activityTitle() const = 0;
    virtual cg::Image activityImage() const = 0;
    virtual bool canPerformWithActivityItems(const std::vector<std::any>& items) const = 0;
    virtual void prepareWithActivityItems(const std::vector<std::any>& items) = 0;
    virtual void performActivity() = 0;

    // Ends the activity; the sheet that runs it hears it once.
    void activityDidFinish(bool completed)
    {
        finished_ = true;
        completed_ = completed;
        // Taken first: the listener may drop the sheet that holds this activity.
        if (auto heard = std::move(onFinish_))
            heard(completed);
    }
    bool isFinished() const { return finished_; }
    bool completed() const { return completed_; }

    // The sheet's: set when it performs the activity.
    void setFinishListener(std::function<void(bool completed)> listener) { onFinish_ = std::move(listener); }

private:
    bool finished_ = false;
    bool completed_ = false;
    std::function<void(bool)> onFinish_;
};

} // namespace ui
