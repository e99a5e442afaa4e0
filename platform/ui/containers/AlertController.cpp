/*
 * Turns a list of actions into an AlertView or an ActionSheet and turns the chosen button back
 * into its action. showOwnWindow() builds the view or sheet together with buttonToAction_, the map
 * between the two numberings. A tap comes back through the Chooser to chosen(), which ends the
 * presentation and runs the handler; chooseAction() goes through the map the other way and then
 * takes the same path. hideOwnWindow() covers a dismissal in which no action was chosen.
 */
#include "platform/ui/containers/AlertController.h"

#include "platform/foundation/Device.h"
#include "platform/ui/containers/ActionSheet.h"
#include "platform/ui/containers/AlertView.h"
#include "platform/ui/controls/TextField.h"

#include <algorithm>

namespace ui {

std::shared_ptr<AlertAction> AlertAction::create(std::string title, AlertActionStyle style, Handler handler)
{
    std::shared_ptr<AlertAction> action(new AlertAction());
    action->title_ = std::move(title);
    action->style_ = style;
    action->handler_ = std::move(handler);
    return action;
}

// The alert view's and the sheet's delegate: a chosen button becomes its action.
class AlertController::Chooser : public AlertViewDelegate, public ActionSheetDelegate {
public:
    // A plain reference is enough: the controller owns the chooser through chooser_, and the alert
    // view and sheet hold it weakly as their delegate. A strong reference back would make a cycle.
    explicit Chooser(AlertController& owner) : owner_(owner) {}
    void alertViewClickedButtonAtIndex(AlertView&, long index) override { owner_.chosen(index); }
    void actionSheetClickedButtonAtIndex(ActionSheet&, long index) override { owner_.chosen(index); }

private:
    AlertController& owner_;
};

std::shared_ptr<AlertController> AlertController::create(std::string title, std::string message,
                                                         AlertControllerStyle preferredStyle)
{
    auto alert = make<AlertController>();
    alert->setTitle(std::move(title));
    alert->message_ = std::move(message);
    alert->style_ = preferredStyle;
    // Made after the controller exists, since the chooser needs a reference to it.
    alert->chooser_ = std::make_shared<Chooser>(*alert);
    // A sheet shows as a popover where the device has room for one: its source says where it points.
    if (preferredStyle == AlertControllerStyle::ActionSheet)
        alert->setModalPresentationStyle(ModalPresentationStyle::Popover);
    return alert;
}

void AlertController::addAction(const std::shared_ptr<AlertAction>& action)
{
    // A null action is dropped here, so the loops over actions_ can use each entry without a
    // check.
    if (action) {
        actions_.push_back(action);
    }
}

void AlertController::addTextFieldWithConfigurationHandler(const std::function<void(TextField&)>& configurationHandler)
{
    auto field = TextField::create({10, 0, 250, 24});
    field->setBorderStyle(TextBorderStyle::RoundedRect);
    // Added before the handler runs, so textFields() already includes the field while it is being
    // configured.
    textFields_.push_back(field);
    if (configurationHandler) {
        configurationHandler(*field);
    }
}

void AlertController::showOwnWindow(bool animated)
{
    // Each showing maps afresh, as actions may have been added since the last one.
    buttonToAction_.clear();
    if (style_ == AlertControllerStyle::Alert) {
        long cancel = -1;
        std::vector<std::string> others;
        std::vector<long> otherIndices;
        for (long i = 0; i < long(actions_.size()); ++i) {
            // The first cancel action takes the cancel place; a further one is treated as an
            // ordinary button and keeps its own entry in the map.
            if (actions_[std::size_t(i)]->style() == AlertActionStyle::Cancel && cancel < 0) {
                cancel = i;
            } else {
                others.push_back(actions_[std::size_t(i)]->title());
                otherIndices.push_back(i);
            }
        }
        // The alert view puts a cancel button at index 0.
        if (cancel >= 0) {
            // Must follow the order in which AlertView::create() numbers its buttons. With actions
            // Delete, Keep, Cancel, the cancel action is 2 and the map becomes {2, 0, 1}, so
            // button 0 leads to action 2.
            buttonToAction_.push_back(cancel);
        }
        buttonToAction_.insert(buttonToAction_.end(), otherIndices.begin(), otherIndices.end());
        alertView_ =
            AlertView::create(title(), message_, chooser_,
                              cancel >= 0 ? actions_[std::size_t(cancel)]->title() : std::string(), std::move(others));
        // Handed over before show(), which lays the fields out. They are the same objects that
        // textFields() returns, so an action's handler can read what was typed.
        for (const auto& field : textFields_) {
            alertView_->addTextField(field);
        }
        alertView_->show();
        return;
    }
    // The sheet numbers its buttons destructive first, then the others, then cancel.
    long destructive = -1, cancel = -1;
    std::vector<std::string> others;
    std::vector<long> otherIndices;
    for (long i = 0; i < long(actions_.size()); ++i) {
        const auto style = actions_[std::size_t(i)]->style();
        // Again the first of each special style gets the special place and later ones join the
        // others. With actions Cancel, Copy, Delete, the map becomes {2, 1, 0}: the sheet's button
        // 0 is Delete.
        if (style == AlertActionStyle::Destructive && destructive < 0) {
            destructive = i;
        } else if (style == AlertActionStyle::Cancel && cancel < 0) {
            cancel = i;
        } else {
            others.push_back(actions_[std::size_t(i)]->title());
            otherIndices.push_back(i);
        }
    }
    if (destructive >= 0) {
        buttonToAction_.push_back(destructive);
    }
    buttonToAction_.insert(buttonToAction_.end(), otherIndices.begin(), otherIndices.end());
    if (cancel >= 0) {
        buttonToAction_.push_back(cancel);
    }
    sheet_ =
        ActionSheet::create(title(), chooser_, cancel >= 0 ? actions_[std::size_t(cancel)]->title() : "",
                            destructive >= 0 ? actions_[std::size_t(destructive)]->title() : "", std::move(others));
    ViewController* presenter = presentingViewController();
    PopoverPresentationController* popover = popoverPresentationController();
    auto source = popover ? popover->sourceView() : nullptr;
    // The sheet points at its source on a Pad that has a source view; otherwise it is centred in
    // the presenter's view. With neither, the sheet is made but not shown.
    if (source && ns::Device::userInterfaceIdiom() == ns::Device::Idiom::Pad) {
        // The controller owns the sheet and the sheet owns this function, so a strong capture
        // would keep both alive.
        std::weak_ptr<AlertController> weak = std::static_pointer_cast<AlertController>(shared_from_this());
        sheet_->willReposition = [weak](Rect& rect, std::shared_ptr<View>& view) {
            auto self = weak.lock();
            auto* shown = self ? self->popoverPresentationController() : nullptr;
            if (auto delegate = shown ? shown->delegate() : nullptr)
                delegate->popoverPresentationControllerWillRepositionPopoverToRect(*shown, rect, view);
        };
        sheet_->showFromRect(popover->sourceRect(), source, animated);
    } else if (presenter && presenter->isViewLoaded()) {
        sheet_->showInView(presenter->view());
    }
}

void AlertController::hideOwnWindow(bool animated)
{
    // A dismissal from outside (not a chosen button) takes the window away too; the delegate is off first so
    // that it chooses nothing.
    if (alertView_) {
        // Moving empties the member first, so a nested call finds nothing to dismiss. The cancel
        // index may stand for no button, which does not matter once the delegate is gone.
        auto view = std::move(alertView_);
        view->setDelegate({});
        if (view->isVisible()) {
            view->dismissWithClickedButtonIndex(view->cancelButtonIndex(), animated);
        }
    }
    if (sheet_) {
        auto sheet = std::move(sheet_);
        sheet->setDelegate({});
        if (sheet->isVisible()) {
            sheet->dismissWithClickedButtonIndex(sheet->cancelButtonIndex(), animated);
        }
    }
}

long AlertController::indexOfAction(const AlertAction& action) const
{
    // Compared by address, so two actions with the same title remain distinct.
    for (long i = 0; i < long(actions_.size()); ++i) {
        if (actions_[std::size_t(i)].get() == &action) {
            return i;
        }
    }
    return -1;
}

void AlertController::chooseAction(const AlertAction& action)
{
    const long index = indexOfAction(action);
    // Searches the map backwards: with {2, 0, 1}, action 0 is found at place 1, so button 1 is
    // pressed. Before any showing the map is empty and the call does nothing.
    const auto at = std::find(buttonToAction_.begin(), buttonToAction_.end(), index);
    if (index < 0 || at == buttonToAction_.end()) {
        return;
    }
    const long button = long(at - buttonToAction_.begin());
    if (alertView_) {
        // This leads back into chosen(), which clears alertView_ during the call; the alert view
        // survives because its method holds a reference to itself. The sheet does the same.
        alertView_->dismissWithClickedButtonIndex(button, false);
    } else if (sheet_) {
        sheet_->dismissWithClickedButtonIndex(button, false);
    }
}

void AlertController::chosen(long button)
{
    if (button < 0 || button >= long(buttonToAction_.size())) {
        return;
    }
    // The controller and the action are held locally, because the dismissal below or the handler
    // may release the last other reference.
    auto self = std::static_pointer_cast<AlertController>(shared_from_this());
    auto action = actions_[std::size_t(buttonToAction_[std::size_t(button)])];
    // The view or sheet is already going; only the presentation is left to end.
    if (alertView_) {
        alertView_->setDelegate({});
    }
    if (sheet_) {
        sheet_->setDelegate({});
    }
    // A sheet still counts as visible while it reports the click. Left set, sheet_ would let
    // hideOwnWindow() dismiss it a second time.
    alertView_ = nullptr;
    sheet_ = nullptr;
    dismissViewControllerAnimated(true);
    if (action->handler()) {
        action->handler()(*action);
    }
}

} // namespace ui
