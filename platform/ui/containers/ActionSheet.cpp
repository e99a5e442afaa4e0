/*
 * Keeps a numbered list of button titles, shows it as a popover of tappable rows and reports the
 * outcome to a weakly held delegate. Both public ways of showing end in show(), which lists the
 * sheet and builds the rows. A row's tap and a caller's dismissal meet in
 * dismissWithClickedButtonIndex(), while a tap outside comes through the popover's didDismiss to
 * cancelledByTapOutside(); both paths then use hide(). The visible_ flag guards the two paths, so
 * a sheet that is not shown ignores them.
 */
#include "platform/ui/containers/ActionSheet.h"

#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/kernel/PopoverShell.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/kernel/View.h"
#include "platform/ui/kernel/ViewController.h"

#include <algorithm>

namespace ui {

namespace {
// The strong references here keep a shown sheet alive after its caller drops it, until hide()
// takes it out.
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
    // An empty title means no such button, and its index stays -1. With destructive "Delete",
    // others "Copy" and "Move" and cancel "Cancel", the indices are 0, 1, 2 and 3.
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

ActionSheet::~ActionSheet() = default;

namespace {
constexpr double kRowWidth = 272;
constexpr double kRowHeight = 44;
} // namespace

void ActionSheet::show(const Rect& rect, const std::shared_ptr<View>& view, unsigned long directions, bool animated)
{
    // Stored before the visible_ check: a second call on a shown sheet changes what shownInView()
    // and shownFromRect() report, but builds no new popover.
    view_ = view;
    rect_ = rect;
    if (visible_) {
        return;
    }
    visible_ = true;
    shown().push_back(shared_from_this());
    // Without a window no rows are built, yet the sheet is already visible and listed, so code can
    // still dismiss it and the delegate is told.
    if (!view || !view->window()) {
        return;
    }
    auto content = ViewController::create();
    auto list = content->view();
    list->setBackgroundColor(Color{1, 1, 1, 1});
    double y = 0;
    if (!title_.empty()) {
        auto label = Label::create({16, 0, kRowWidth - 32, kRowHeight});
        label->setText(title_);
        label->setFont(cg::Font::systemFont(13));
        label->setTextColor(Color{0.56, 0.56, 0.58, 1});
        label->setTextAlignment(cg::TextAlignment::Center);
        list->addSubview(label);
        y += kRowHeight;
    }
    // Sized for all the titles so that a row's place equals its button index; the skipped cancel
    // button leaves a null, which buttonFrameAtIndex() checks for.
    rows_.assign(buttonTitles_.size(), nullptr);
    std::weak_ptr<ActionSheet> weak = shared_from_this();
    for (long i = 0; i < numberOfButtons(); ++i) {
        if (i == cancelButtonIndex_) {
            continue;
        }
        // Whatever comes first gets no line above it. The line is one pixel thick: at a scale of
        // 2, half a point.
        if (y > 0) {
            auto line = View::create({0, y, kRowWidth, 1 / Screen::mainScreen()->scale()});
            line->setBackgroundColor(Color{0, 0, 0, 0.2});
            list->addSubview(line);
        }
        auto row = Button::buttonWithType(ButtonType::Custom);
        row->setFrame({0, y, kRowWidth, kRowHeight});
        row->setTitle(buttonTitles_[std::size_t(i)], ControlStateNormal);
        row->setTitleColor(i == destructiveButtonIndex_ ? Color{1, 0.23, 0.19, 1} : Color{0, 0.478, 1, 1},
                           ControlStateNormal);
        row->titleLabel()->setFont(cg::Font::systemFont(20));
        // The sheet owns the row through rows_, so the handler holds the sheet weakly; a strong
        // capture would make a cycle.
        row->addTarget(ns::Selector(row.get(), "actionSheetRowTapped",
                                    [weak, i] {
                                        if (auto self = weak.lock()) {
                                            self->dismissWithClickedButtonIndex(i, true);
                                        }
                                    }),
                       ControlEventTouchUpInside);
        list->addSubview(row);
        rows_[std::size_t(i)] = row;
        y += kRowHeight;
    }
    content->setPreferredContentSize({kRowWidth, y});
    retired_.reset();
    popover_ = std::make_unique<PopoverShell>();
    popover_->didDismiss = [weak] {
        if (auto self = weak.lock()) {
            self->cancelledByTapOutside();
        }
    };
    // The willReposition member is looked up at each call, so it may be set after showing. Its
    // answer is copied back so that shownInView() and shownFromRect() follow the move.
    popover_->willReposition = [weak](Rect& moved, std::shared_ptr<View>& in) {
        auto self = weak.lock();
        if (!self || !self->willReposition)
            return;
        self->willReposition(moved, in);
        self->rect_ = moved;
        self->view_ = in;
    };
    PopoverShell::Settings settings;
    settings.rect = rect;
    settings.view = view;
    settings.permittedArrowDirections = directions;
    settings.contentSize = {kRowWidth, y};
    if (!popover_->show(content, settings, animated)) {
        popover_.reset();
    }
}

void ActionSheet::showInView(const std::shared_ptr<View>& view)
{
    // Centred in the view, without an arrow.
    show(view ? view->bounds() : Rect(), view, 0, true);
}

void ActionSheet::showFromRect(const Rect& rect, const std::shared_ptr<View>& view, bool animated)
{
    show(rect, view, PopoverArrowDirectionAny, animated);
}

Rect ActionSheet::buttonFrameAtIndex(long index) const
{
    if (!popover_ || index < 0 || index >= long(rows_.size()) || !rows_[std::size_t(index)]) {
        return {};
    }
    const auto& row = rows_[std::size_t(index)];
    return row->convertRectToView(row->bounds(), nullptr);
}

void ActionSheet::hide(bool animated)
{
    visible_ = false;
    // Erasing from the list may drop the last other reference; this one keeps the sheet alive to
    // the end of the method.
    auto self = shared_from_this();
    auto& list = shown();
    list.erase(std::remove(list.begin(), list.end(), self), list.end());
    if (popover_) {
        // Cleared before dismissing, so that a dismissal made by code does not come back as a tap
        // outside.
        popover_->didDismiss = nullptr;
        popover_->dismiss(animated);
        popover_.reset();
    }
    rows_.clear();
}

void ActionSheet::cancelledByTapOutside()
{
    if (!visible_) {
        return;
    }
    auto self = shared_from_this();
    if (auto d = delegate()) {
        d->actionSheetCancel(*this);
    }
    // The delegate is fetched anew for each call, because the previous one may have cleared or
    // replaced it.
    if (auto d = delegate()) {
        d->actionSheetWillDismissWithButtonIndex(*this, cancelButtonIndex_);
    }
    // The popover is already going; its shell is still answering the tap, so it is kept until the next show.
    retired_ = std::move(popover_);
    // The move above left popover_ empty, so hide() neither dismisses nor destroys the shell whose
    // callback is still running.
    hide(false);
    if (auto d = delegate()) {
        d->actionSheetDidDismissWithButtonIndex(*this, cancelButtonIndex_);
    }
}

// The index is passed on unchecked: -1 reaches the delegate as it is. The sheet still counts as
// visible during the clicked and will-dismiss calls, and is hidden before did-dismiss.
void ActionSheet::dismissWithClickedButtonIndex(long index, bool animated)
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
    hide(animated);
    if (auto d = delegate()) {
        d->actionSheetDidDismissWithButtonIndex(*this, index);
    }
}

std::vector<std::shared_ptr<ActionSheet>> ActionSheet::visibleActionSheets()
{
    // Returned as a copy, so a caller may dismiss sheets while walking it although hide() erases
    // from the list.
    return shown();
}

} // namespace ui
