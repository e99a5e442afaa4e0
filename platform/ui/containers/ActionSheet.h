#pragma once

#include "platform/ui/kernel/Geometry.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ui {

class ActionSheet;
class PopoverShell;
class View;

class ActionSheetDelegate {
public:
    virtual ~ActionSheetDelegate() = default;
    virtual void actionSheetClickedButtonAtIndex(ActionSheet&, long) {}
    virtual void actionSheetWillDismissWithButtonIndex(ActionSheet&, long) {}
    virtual void actionSheetDidDismissWithButtonIndex(ActionSheet&, long) {}
    virtual void actionSheetCancel(ActionSheet&) {}
};

// A choice of buttons shown from a view. Buttons are numbered in the order given: the destructive one
// first, then the others, then the cancel button. Shown, it is a popover of rows (the destructive one red; the
// cancel button is not drawn, a tap outside stands for it): from a rectangle it points at it, in a view it is
// centred. A tap on a row tells the delegate clicked, will- and did-dismiss; a tap outside tells it
// actionSheetCancel, then will- and did-dismiss with the cancel index. Shown sheets are also listed, like
// alerts, for tests and code.
class ActionSheet : public std::enable_shared_from_this<ActionSheet> {
public:
    static std::shared_ptr<ActionSheet> create(std::string title, std::weak_ptr<ActionSheetDelegate> delegate,
                                               std::string cancelButtonTitle, std::string destructiveButtonTitle,
                                               std::vector<std::string> otherButtonTitles);

    const std::string& title() const { return title_; }
    std::shared_ptr<ActionSheetDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<ActionSheetDelegate> delegate) { delegate_ = std::move(delegate); }

    long numberOfButtons() const { return static_cast<long>(buttonTitles_.size()); }
    long cancelButtonIndex() const { return cancelButtonIndex_; } // -1 without one
    long destructiveButtonIndex() const { return destructiveButtonIndex_; }
    std::string buttonTitleAtIndex(long index) const;
    long addButtonWithTitle(std::string title);

    bool isVisible() const { return visible_; }
    void showInView(const std::shared_ptr<View>& view);
    void showFromRect(const Rect& rect, const std::shared_ptr<View>& view, bool animated);
    std::shared_ptr<View> shownInView() const { return view_.lock(); }
    Rect shownFromRect() const { return rect_; }
    // Tells the delegate clicked, will-dismiss and did-dismiss, in that order, and hides the sheet.
    void dismissWithClickedButtonIndex(long index, bool animated);

    static std::vector<std::shared_ptr<ActionSheet>> visibleActionSheets();

    // Asked when the window's bounds change while the sheet shows from a rectangle: it may move the rectangle.
    std::function<void(Rect& rect, std::shared_ptr<View>& view)> willReposition;

    // While shown: the popover it shows in and a row's frame in the window.
    const PopoverShell* popover() const { return popover_.get(); }
    Rect buttonFrameAtIndex(long index) const;

    ~ActionSheet();

private:
    ActionSheet() = default;
    void show(const Rect& rect, const std::shared_ptr<View>& view, unsigned long directions, bool animated);
    void cancelledByTapOutside();
    void hide(bool animated);

    std::string title_;
    std::weak_ptr<ActionSheetDelegate> delegate_;
    std::vector<std::string> buttonTitles_;
    long cancelButtonIndex_ = -1;
    long destructiveButtonIndex_ = -1;
    bool visible_ = false;
    std::weak_ptr<View> view_;
    Rect rect_;
    std::unique_ptr<PopoverShell> popover_;
    std::unique_ptr<PopoverShell> retired_;
    std::vector<std::shared_ptr<View>> rows_; // by index; none for the cancel button
};

} // namespace ui
