#include "platform/ui/ActionSheet.h"

#include "platform/ui/View.h"

#include <algorithm>

namespace ui {

namespace {
std::vector<std::shared_ptr<ActionSheet>>& shown()
{
    static std::vector<std::shared_ptr<ActionSheet>> sheets;
    return sheets;
}
} // namespace

std::shared_ptr<ActionSheet> ActionSheet::create(std::string title, std::weak_ptr<ActionSheetDelegate> delegate,
                                                 std::string cancelButtonTitle, std::string destructiveButtonTitle,
                                                 std::vector<std::string> otherButtonTitles)
{
    auto sheet = std::shared_ptr<ActionSheet>(new ActionSheet());
    sheet->title_ = std::move(title);
    sheet->delegate_ = std::move(delegate);
    if (!destructiveButtonTitle.empty()) {
        sheet->destructiveButtonIndex_ = sheet->addButtonWithTitle(std::move(destructiveButtonTitle));
    }
    for (auto& t : otherButtonTitles) {
        sheet->addButtonWithTitle(std::move(t));
    }
    if (!cancelButtonTitle.empty()) {
        sheet->cancelButtonIndex_ = sheet->addButtonWithTitle(std::move(cancelButtonTitle));
    }
    return sheet;
}

std::string ActionSheet::buttonTitleAtIndex(long index) const
{
    return index >= 0 && index < numberOfButtons() ? buttonTitles_[static_cast<std::size_t>(index)] : std::string();
}

long ActionSheet::addButtonWithTitle(std::string title)
{
    buttonTitles_.push_back(std::move(title));
    return numberOfButtons() - 1;
}

void ActionSheet::show()
{
    if (visible_) {
        return;
    }
    visible_ = true;
    shown().push_back(shared_from_this());
}

void ActionSheet::showInView(const std::shared_ptr<View>& view)
{
    view_ = view;
    rect_ = view ? view->bounds() : Rect();
    show();
}

void ActionSheet::showFromRect(const Rect& rect, const std::shared_ptr<View>& view, bool)
{
    view_ = view;
    rect_ = rect;
    show();
}

void ActionSheet::dismissWithClickedButtonIndex(long index, bool)
{
    if (!visible_) {
        return;
    }
    auto self = shared_from_this();
    if (auto d = delegate()) {
        d->actionSheetClickedButtonAtIndex(*this, index);
    }
    if (auto d = delegate()) {
        d->actionSheetWillDismissWithButtonIndex(*this, index);
    }
    visible_ = false;
    auto& list = shown();
    list.erase(std::remove(list.begin(), list.end(), self), list.end());
    if (auto d = delegate()) {
        d->actionSheetDidDismissWithButtonIndex(*this, index);
    }
}

std::vector<std::shared_ptr<ActionSheet>> ActionSheet::visibleActionSheets()
{
    return shown();
}

} // namespace ui
