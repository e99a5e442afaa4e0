/*
 * Two view controllers wrap the same library picker: a small popover that sizes itself to the
 * library count, and a first-use dialog with Continue and Cancel. Each builds its views in
 * viewDidLoad, embeds the picker as a child controller and shows a spinner until the shared design
 * library reports its libraries loaded. The popover hands its own delegate to the picker, so
 * choices go past it. The dialog is itself the picker's delegate: it keeps the last reported
 * library in selected_, and passes that on when Continue is pressed or the return key ends a typed
 * name.
 */
#include "ui/market/browser/VoruzaMarketDesignLibraryDialogs.h"

#include "model/storage/library/VoruzaMarketDesignLibrary.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/ui/controls/ActivityIndicatorView.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/lists/TableView.h"
#include "ui/assets/VoruzaAssetBrowser.h"
#include "ui/market/browser/VoruzaUXMarketAssetBrowserImpl.h"

#include <algorithm>
#include <cmath>

namespace {

using Chooser = VoruzaMarketDesignLibraryPopoverViewController;
using FirstUse = VoruzaMarketDesignLibraryFirstUseViewController;

// The colours are written as byte values over 255, since cg::Color takes its components from 0 to
// 1.
const cg::Color kDialogText{63 / 255.0, 76 / 255.0, 86 / 255.0, 1};
const cg::Color kDialogQuiet{146 / 255.0, 156 / 255.0, 165 / 255.0, 1};
const cg::Color kDialogHeader{163 / 255.0, 174 / 255.0, 183 / 255.0, 1};
const cg::Color kDialogSeparator{0xd7 / 255.0, 0xdd / 255.0, 0xe0 / 255.0, 1};
const cg::Color kDialogAccent{32 / 255.0, 152 / 255.0, 245 / 255.0, 1};
constexpr double kChooserHeader = 38;
// Added once to the rows' height in resetPopoverSize, whatever the number of rows.
constexpr double kChooserChrome = 45;

// Falls back to the system font at the same size when the named face cannot be had, so callers get
// a font either way.
cg::Font dialogFont(const char* face, double size)
{
    return cg::Font::fontWithName(face, size).value_or(cg::Font::systemFont(size));
}

bool dialogOnPad()
{
    return ns::Device::userInterfaceIdiom() == ns::Device::Idiom::Pad;
}

std::string dialogMarketText(const char* key)
{
    return VoruzaUXMarketAssetBrowserImpl::localizedString(key);
}

// Without the framework bundle the key itself becomes the text, so the Cancel button still has a
// title.
std::string dialogBrowserText(const char* key)
{
    auto bundle = VoruzaUXAssetBrowserImpl::frameworkBundle();
    return bundle ? bundle->localizedString(key) : std::string(key);
}

std::shared_ptr<ui::ActivityIndicatorView> dialogSpinner()
{
    auto spinner = ui::ActivityIndicatorView::create(ui::ActivityIndicatorViewStyle::Gray);
    spinner->setHidesWhenStopped(true);
    return spinner;
}

// Spins until the facade has its libraries.
void showLibrariesLoading(ui::ActivityIndicatorView& spinner)
{
    // Asked afresh at each appearance, because the libraries may have finished loading while the
    // view was off screen.
    if (VoruzaMarketDesignLibrary::sharedDesignLibrary()->librariesLoaded()) {
        spinner.stopAnimating();
        spinner.setHidden(true);
    } else {
        spinner.setHidden(false);
        spinner.startAnimating();
    }
}

std::shared_ptr<ui::Label> dialogLabel(const cg::Font& face, cg::Color colour, const std::string& text)
{
    auto made = ui::Label::create();
    made->setFont(face);
    made->setTextColor(colour);
    made->setText(text);
    // Zero lets the text wrap over as many lines as it needs; the popover's header sets this back
    // to one line.
    made->setNumberOfLines(0);
    return made;
}

} // namespace

// The chooser.

std::shared_ptr<Chooser> VoruzaMarketDesignLibraryPopoverViewController::create()
{
    return make<Chooser>();
}

// Works before and after the view has loaded. Without a picker yet, the delegate is just kept, and
// embedPicker passes it on later.
void VoruzaMarketDesignLibraryPopoverViewController::setDelegate(
    std::weak_ptr<VoruzaMarketDesignLibraryPickerDelegate> delegate)
{
    delegate_ = delegate;
    if (picker_)
        picker_->setDelegate(delegate_);
}

void VoruzaMarketDesignLibraryPopoverViewController::embedPicker()
{
    picker_ = VoruzaMarketDesignLibraryViewController::create();
    // The delegate goes in before the picker's view is first asked for, so the picker can report
    // from the start.
    picker_->setDelegate(delegate_);
    picker_->setFontSize(14);
    addChildViewController(picker_);
    view()->addSubview(picker_->view());
    // The last step of embedding a child controller: adopt the child, add its view, then tell it
    // that it has moved.
    picker_->didMoveToParentViewController(this);
    resetPopoverSize();
}

void VoruzaMarketDesignLibraryPopoverViewController::viewDidLoad()
{
    ui::ViewController::viewDidLoad();
    view()->setBackgroundColor(cg::Color{1, 1, 1, 1});
    popoverLabel = dialogLabel(dialogFont("VoruzaClean-Regular", 10), kDialogHeader,
                               dialogMarketText("MARKET_ASSET_DESIGN_LIB_ADD_TO_LIB_HEADER"));
    popoverLabel->setNumberOfLines(1);
    view()->addSubview(popoverLabel);
    separator = ui::View::create();
    // One pixel of the table's separator colour.
    separatorHeight_ = 1 / ui::Screen::mainScreen()->scale();
    separator->setBackgroundColor(kDialogSeparator);
    view()->addSubview(separator);
    embedPicker();
    // Created after the picker so that it lies above the picker's table.
    spinner = dialogSpinner();
    view()->addSubview(spinner);
}

// Stacks header, separator and picker. At the 250 point width the label is 250 - 30 = 220 wide; on
// a screen of scale 2 the separator is 0.5 high, so the picker starts at 38.5 and takes the
// remaining height. The max calls keep sizes from going negative while the bounds are still small.
void VoruzaMarketDesignLibraryPopoverViewController::viewDidLayoutSubviews()
{
    ui::ViewController::viewDidLayoutSubviews();
    const ui::Rect bounds = view()->bounds();
    popoverLabel->setFrame({15, 14, std::max(0.0, bounds.size.width - 30), 16});
    separator->setFrame({0, kChooserHeader, bounds.size.width, separatorHeight_});
    const double top = kChooserHeader + separatorHeight_;
    if (picker_)
        picker_->view()->setFrame({0, top, bounds.size.width, std::max(0.0, bounds.size.height - top)});
    const double side = ui::ActivityIndicatorView::sizeForStyle(ui::ActivityIndicatorViewStyle::Gray);
    spinner->setFrame({(bounds.size.width - side) / 2, top + 20, side, side});
}

void VoruzaMarketDesignLibraryPopoverViewController::viewWillAppear(bool animated)
{
    ui::ViewController::viewWillAppear(animated);
    showLibrariesLoading(*spinner);
    // The controller owns the connection, so the callback holds it weakly; a strong pointer here
    // would let the two keep each other alive.
    std::weak_ptr<Chooser> weak = std::static_pointer_cast<Chooser>(shared_from_this());
    syncNotice_ = ns::NotificationCenter::defaultCenter().addObserver(VoruzaMarketDesignLibrarySyncFinishedNotification,
                                                                      nullptr, [weak](const ns::Notification&) {
                                                                          if (auto me = weak.lock())
                                                                              me->syncFinished();
                                                                      });
}

void VoruzaMarketDesignLibraryPopoverViewController::viewWillDisappear(bool animated)
{
    ui::ViewController::viewWillDisappear(animated);
    // Replacing the connection with an empty one ends the observation until the next
    // viewWillAppear makes a new one.
    syncNotice_ = {};
}

// The library count may have changed with the sync, so the height is worked out again once the
// spinner is gone.
void VoruzaMarketDesignLibraryPopoverViewController::syncFinished()
{
    spinner->stopAnimating();
    resetPopoverSize();
}

// With rows of 44, no libraries give 2 * 44 + 45 = 133, three give 177, and nine are held at 5 *
// 44 + 45 = 265, beyond which the table scrolls. Before the picker is embedded there is no row
// height to read, so the call does nothing.
void VoruzaMarketDesignLibraryPopoverViewController::resetPopoverSize()
{
    if (!picker_)
        return;
    auto table = picker_->tableView();
    // Fractions of a row height are dropped before multiplying, so 44.5 counts as 44 and the total
    // stays a whole number.
    const double h = std::trunc(table->rowHeight());
    const double n = double(VoruzaMarketDesignLibrary::sharedDesignLibrary()->libraries().size());
    const double height = std::min(5 * h + kChooserChrome, std::max(n, 2.0) * h + kChooserChrome);
    // An unchanged height is not set again, which spares the popover a needless resize. The insets
    // below are applied either way.
    if (height != preferredContentSize().height)
        setPreferredContentSize({kWidth, height});
    table->setContentInset({0, 0, 6, 0});
    table->setScrollIndicatorInsets({-3, 0, 6, 0});
}

// The first-use dialog.

std::shared_ptr<FirstUse> VoruzaMarketDesignLibraryFirstUseViewController::create()
{
    auto made = make<FirstUse>();
    made->setPreferredContentSize({495, 350});
    made->setModalPresentationStyle(ui::ModalPresentationStyle::FormSheet);
    return made;
}

// Builds the labels, then the buttons, then the picker, all inside the dialog view. Continue
// starts disabled because nothing is chosen until the picker reports a library or the default row.
void VoruzaMarketDesignLibraryFirstUseViewController::viewDidLoad()
{
    ui::ViewController::viewDidLoad();
    const bool pad = dialogOnPad();
    dialog = ui::View::create();
    dialog->setBackgroundColor(cg::Color{1, 1, 1, 1});
    dialog->layer()->setCornerRadius(2);
    view()->addSubview(dialog);
    dialogHeader = dialogLabel(dialogFont("VoruzaClean-Light", pad ? 28 : 20), kDialogText,
                               dialogMarketText("MARKET_ASSET_FIRST_USE_HEADER"));
    const cg::Font small = pad ? dialogFont("VoruzaClean-Regular", 14) : dialogFont("VoruzaClean-Light", 12);
    dialogSubheader = dialogLabel(small, kDialogQuiet, dialogMarketText("MARKET_ASSET_FIRST_USE_SUBHEADER"));
    dialogFooter = dialogLabel(small, kDialogQuiet, dialogMarketText("MARKET_ASSET_FIRST_USE_FOOTER"));
    for (const auto& text : {dialogHeader, dialogSubheader, dialogFooter})
        dialog->addSubview(text);
    // Makes a text button that calls the given member function with itself as sender. That
    // non-null sender is how handleContinue tells a tap from the return key.
    auto button = [&](const std::string& title, void (FirstUse::*action)(ui::Button*)) {
        auto made = ui::Button::buttonWithType(ui::ButtonType::Custom);
        made->setTitle(title, ui::ControlStateNormal);
        made->setTitleColor(kDialogAccent, ui::ControlStateNormal);
        made->setTitleColor(kDialogQuiet, ui::ControlStateDisabled);
        if (auto titleLabel = made->titleLabel())
            titleLabel->setFont(dialogFont("VoruzaClean-Light", pad ? 18 : 15));
        // The controller owns the buttons, so their actions refer back to it weakly. The button is
        // captured as a plain pointer because its own action must not keep it alive.
        std::weak_ptr<FirstUse> weak = std::static_pointer_cast<FirstUse>(shared_from_this());
        ui::Button* raw = made.get();
        made->addTarget(ns::Selector(made.get(), "buttonTapped",
                                     [weak, action, raw] {
                                         if (auto me = weak.lock())
                                             ((*me).*action)(raw);
                                     }),
                        ui::ControlEventTouchUpInside);
        dialog->addSubview(made);
        return made;
    };
    dialogCancelButton = button(dialogBrowserText("IDS_CAPTION_CANCEL"), &FirstUse::handleCancel);
    dialogContinueButton = button(dialogMarketText("MARKET_ASSET_CONTINUE_BUTTON"), &FirstUse::handleContinue);
    dialogContinueButton->setEnabled(false);
    picker_ = VoruzaMarketDesignLibraryViewController::create();
    picker_->setDelegate(std::static_pointer_cast<VoruzaMarketDesignLibraryPickerDelegate>(
        std::static_pointer_cast<FirstUse>(shared_from_this())));
    // Set before a row can be chosen. Row 0 is selected for the user as soon as the libraries are
    // there, and with MadeWhenChosen that alone would create a library for a user who has none.
    picker_->setDefaultLibrary(VoruzaMarketDefaultLibrary::MadeOnRequest);
    addChildViewController(picker_);
    dialog->addSubview(picker_->view());
    picker_->didMoveToParentViewController(this);
    picker_->view()->layer()->setBorderWidth(1);
    picker_->view()->layer()->setBorderColor(kDialogSeparator);
    // Over the empty picker while the libraries load.
    spinner = dialogSpinner();
    dialog->addSubview(spinner);
}

// At 495 by 350 on a pad: the margin is 24 and the width 447, the header sits at 20, the subheader
// at 60, the picker at 104, the footer at 272 and the buttons at 306. The picker gets what lies
// between, 272 - 104 - 6 = 162, and never less than zero.
void VoruzaMarketDesignLibraryFirstUseViewController::viewDidLayoutSubviews()
{
    ui::ViewController::viewDidLayoutSubviews();
    const ui::Rect bounds = view()->bounds();
    dialog->setFrame(bounds);
    const double pad = dialogOnPad() ? 24 : 14;
    const double width = std::max(0.0, bounds.size.width - 2 * pad);
    const double headerHeight = dialogOnPad() ? 36 : 26;
    dialogHeader->setFrame({pad, pad - 4, width, headerHeight});
    dialogSubheader->setFrame({pad, pad + headerHeight, width, 40});
    const double buttons = 44;
    const double footerTop = bounds.size.height - buttons - 34;
    dialogFooter->setFrame({pad, footerTop, width, 30});
    const double tableTop = pad + headerHeight + 44;
    if (picker_)
        picker_->view()->setFrame({pad, tableTop, width, std::max(0.0, footerTop - tableTop - 6)});
    dialogCancelButton->setFrame({pad, bounds.size.height - buttons, width / 2, buttons});
    dialogContinueButton->setFrame({pad + width / 2, bounds.size.height - buttons, width / 2, buttons});
    const double side = ui::ActivityIndicatorView::sizeForStyle(ui::ActivityIndicatorViewStyle::Gray);
    spinner->setFrame({(bounds.size.width - side) / 2, tableTop + 20, side, side});
}

void VoruzaMarketDesignLibraryFirstUseViewController::viewWillAppear(bool animated)
{
    ui::ViewController::viewWillAppear(animated);
    // The view that holds this one is made clear, so that it does not paint behind the dialog's
    // rounded corners.
    if (auto holder = view()->superview())
        holder->setBackgroundColor(cg::Color{0, 0, 0, 0});
    showLibrariesLoading(*spinner);
    continueWithNewLibName_ = false;
}

// Covers libraries that were loaded before the dialog came up, for which the picker sends no
// librariesDidFinishLoading. Otherwise the table still has no rows, and the first one is selected
// in that callback instead.
void VoruzaMarketDesignLibraryFirstUseViewController::viewDidAppear(bool animated)
{
    ui::ViewController::viewDidAppear(animated);
    if (VoruzaMarketDesignLibrary::sharedDesignLibrary()->librariesLoaded())
        picker_->selectItem(0, false, ui::TableViewScrollPosition::Top);
}

// Reached from a tap, from selectItem and from a library just created, in each case before the
// picker's call returns. handleContinue relies on that when it reads selected_ right after ending
// the edit.
void VoruzaMarketDesignLibraryFirstUseViewController::compositeSelected(
    const std::shared_ptr<VoruzaLibraryComposite>& library)
{
    selected_ = library;
    dialogContinueButton->setEnabled(library != nullptr);
}

void VoruzaMarketDesignLibraryFirstUseViewController::defaultLibraryChosen()
{
    // No library exists for this row yet, so an earlier choice must go; otherwise Continue would
    // hand over the old library instead of creating the default one.
    selected_.reset();
    dialogContinueButton->setEnabled(true);
}

// The picker calls this after it has reloaded its table, so row 0 exists. That row is the oldest
// library, or the default one when there are none.
void VoruzaMarketDesignLibraryFirstUseViewController::librariesDidFinishLoading()
{
    spinner->stopAnimating();
    picker_->selectItem(0, false, ui::TableViewScrollPosition::None);
}

void VoruzaMarketDesignLibraryFirstUseViewController::newLibraryTextFieldDidChange(ui::TextField& field)
{
    // Also called with an empty field when the new library's row is selected, which turns Continue
    // off until something is typed.
    dialogContinueButton->setEnabled(!field.text().empty());
}

void VoruzaMarketDesignLibraryFirstUseViewController::newLibraryTextFieldDidEnd(ui::TextField& field,
                                                                                bool endedWithKeyboard)
{
    // The typed text no longer decides the button's state; it goes back to whether a library or
    // the default row is chosen.
    dialogContinueButton->setEnabled(selected_ != nullptr || picker_->defaultLibraryChosen());
    // Two ways of ending the edit meet here. After a Continue tap the name is still only text, so
    // the library is created now and handleContinue carries on when this returns. After the return
    // key the picker has already dealt with the name, so handleContinue is called from here, with
    // a null sender.
    if (continueWithNewLibName_ && !field.text().empty())
        picker_->createCompositeForName(field.text());
    else if (!field.text().empty() && endedWithKeyboard)
        handleContinue(nullptr);
    continueWithNewLibName_ = false;
}

// For a tap with "Chairs" typed: the flag is set, endEditing leads to newLibraryTextFieldDidEnd,
// the picker creates or finds the library, compositeSelected fills selected_, and the delegate
// receives it below.
void VoruzaMarketDesignLibraryFirstUseViewController::handleContinue(ui::Button* sender)
{
    // Must be set before the edit ends, because newLibraryTextFieldDidEnd reads it during the
    // endEditing call.
    continueWithNewLibName_ = sender != nullptr;
    // Ending the edit makes or reuses a typed library first.
    (void)view()->endEditing(true); // whether a field was editing does not matter here
    // With nothing selected the default row may be the choice. The picker creates that library now
    // and reports it through compositeSelected, which is why selected_ is tested again.
    if (!selected_)
        picker_->createChosenDefaultLibrary();
    if (!selected_)
        return;
    if (auto delegate = this->delegate())
        delegate->firstUseDialogAccepted(selected_);
    // The dialog dismisses itself on a pad only, and after the delegate has been told.
    if (dialogOnPad())
        dismissViewControllerAnimated(true);
}

void VoruzaMarketDesignLibraryFirstUseViewController::handleCancel(ui::Button*)
{
    if (auto delegate = this->delegate())
        delegate->firstUseDialogCancelled();
    if (dialogOnPad())
        dismissViewControllerAnimated(true);
}
