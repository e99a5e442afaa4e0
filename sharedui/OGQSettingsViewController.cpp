/*
 * Shows the settings panel over a dimmed background and turns taps on its rows into delegate
 * calls. loadView creates the views, fills the rows from the data object and leaves the panel
 * closed; the show methods then slide it in or out through move and place. Rows are rebuilt as a
 * whole on an account reload and are found again by their localized title. Signing out may have to
 * wait for uploads, in which case a repeating timer and the signOutPending_ flag carry the request
 * until it completes or is cancelled.
 */
#include "sharedui/OGQSettingsViewController.h"

#include "platform/foundation/Timer.h"
#include "platform/ui/Button.h"
#include "platform/ui/Control.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/View.h"
#include "sharedui/OGQFolivoUser.h"
#include "sharedui/OGQSettingsMenuDescriptionCell.h"
#include "sharedui/base/OGQResources.h"
#include "sharedui/base/OGQSettingsConstants.h"
#include "sharedui/base/OGQUIUtilities.h"
#include "sharedui/base/OGQViewConstants.h"

#include <chrono>
#include <cmath>
#include <cstdio>

namespace {

constexpr double kInset = 15;

std::string text(const char* keyed)
{
    return OGQLocalizeZString(keyed);
}

// Storage in GiB, as the storage rows take it: with one decimal.
std::string storageText(double gib)
{
    // The trailing space separates number and unit: 1.5 becomes "1.5 " with the localized unit
    // after it.
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.1f ", gib);
    return buffer + text("$$$/OGQSettings/QJStorageCell/CirraneStorageGB=GB");
}

} // namespace

std::shared_ptr<OGQSettingsViewController>
OGQSettingsViewController::initWithSettingsDelegate(std::shared_ptr<OGQSettingsDelegate> delegate,
                                                    std::shared_ptr<OGQSettingsData> settingsData)
{
    auto controller = make<OGQSettingsViewController>();
    controller->delegate_ = std::move(delegate);
    controller->data_ = std::move(settingsData);
    return controller;
}

OGQSettingsViewController::~OGQSettingsViewController()
{
    // The timer's block holds the controller weakly, so the controller can be destroyed during a
    // wait; the repeating timer is ended here.
    stopPendingUploadsTimer();
}

void OGQSettingsViewController::loadView()
{
    const ui::Rect frame = OGQViewConstants::appFrame();
    auto root = ui::View::create(frame);
    // Weak, because the recognizer belongs to the view tree this controller owns; a strong
    // reference in its block would form a cycle.
    std::weak_ptr<OGQSettingsViewController> weak =
        std::static_pointer_cast<OGQSettingsViewController>(shared_from_this());

    // Added before the panel, so it lies beneath it and spans the rest of the screen; a tap there
    // asks the delegate to close the settings.
    backgroundTapCatcher_ = ui::View::create({0, 0, frame.size.width, frame.size.height});
    auto tap = ui::TapGestureRecognizer::create();
    tap->addTarget(this, "backgroundUp:", [weak](ui::GestureRecognizer&) {
        if (auto self = weak.lock(); self && self->delegate_)
            self->delegate_->closeSettings();
    });
    backgroundTapCatcher_->addGestureRecognizer(tap);
    root->addSubview(backgroundTapCatcher_);

    // Without a data object the panel stands at the left edge, and buildRows leaves it empty.
    const double x = data_ ? data_->xOffset() : 0;
    const double width = OGQSettingsConstants::panelWidth();
    panelView_ = ui::View::create({x, 0, width, frame.size.height});
    panelView_->setBackgroundColor(OGQSettingsConstants::backgroundColor());
    panelView_->setAccessibilityLabel("OGQSettingsPanel");
    auto divider = ui::View::create(
        {width - OGQViewConstants::dividerSize(), 0, OGQViewConstants::dividerSize(), frame.size.height});
    divider->setBackgroundColor(OGQViewConstants::dividerColor());
    // Narrower than the panel by the divider, so the rows do not run under the line at the right
    // edge.
    rowsView_ = ui::ScrollView::create({0, 0, width - OGQViewConstants::dividerSize(), frame.size.height});
    panelView_->addSubview(rowsView_);
    panelView_->addSubview(divider);
    root->addSubview(panelView_);
    setView(root);
    // Needs rowsView_, just as place needs the panel and the tap catcher, so both calls come after
    // the views are made.
    buildRows();
    place(false);
}

void OGQSettingsViewController::reloadAccountData()
{
    // Counted even when the view is not loaded yet; in that case loadView later builds the rows
    // from the data as it stands then.
    ++accountDataReloads_;
    if (isViewLoaded())
        buildRows();
}

void OGQSettingsViewController::buildRows()
{
    // Walks a copy of the list, since removing a subview changes the list it is taken from.
    for (const auto& subview : std::vector<std::shared_ptr<ui::View>>(rowsView_->subviews()))
        subview->removeFromSuperview();
    rows_.clear();
    rowTexts_.clear();
    if (!data_)
        return;
    std::weak_ptr<OGQSettingsViewController> weak =
        std::static_pointer_cast<OGQSettingsViewController>(shared_from_this());
    const double width = rowsView_->bounds().size.width;
    const ui::Color accent = data_->accentColor();
    // The y position of the next row. The helpers below place their row here and then add its
    // height, so the order of the calls is the order on screen.
    double top = 0;

    auto addLabel = [&](const std::string& title, const cg::Font& font, ui::Color colour, double minimumHeight) {
        const double textWidth = width - 2 * kInset;
        const cg::Size size = OGQSizeForMultilineString(title, {textWidth, 10000}, font);
        // Text that measures 20.3 high becomes 21 plus 6 above and below, so 33; a minimum of 40
        // would win over that, and a minimum of 0 never does.
        const double height = std::max(minimumHeight, std::ceil(size.height) + 2 * 6);
        auto label = ui::Label::create({kInset, top, textWidth, height});
        label->setText(title);
        label->setFont(font);
        label->setTextColor(colour);
        label->setNumberOfLines(0);
        rowsView_->addSubview(label);
        // The displayed title is the lookup key for rowTitled, so callers search by localized text
        // and not by the resource key.
        rows_.emplace(title, label);
        rowTexts_.push_back(title);
        top += height;
        return label;
    };
    auto header = [&](const std::string& title) {
        addLabel(title, OGQViewConstants::uiBoldFontWithSize(OGQSettingsConstants::labelFontSizeSubtitle()),
                 OGQSettingsConstants::textColorLight(), OGQSettingsConstants::headerHeight());
    };
    auto line = [&](const std::string& title) {
        addLabel(title, OGQViewConstants::uiNormalFontWithSize(OGQSettingsConstants::labelFontSizeSubtitle()),
                 OGQSettingsConstants::textColor(), 0);
    };
    auto action = [&](const std::string& title, std::function<void(OGQSettingsViewController&)> run) {
        auto button = ui::Button::buttonWithType(ui::ButtonType::System);
        button->setTitle(title, ui::ControlStateNormal);
        button->setTitleColor(OGQSettingsConstants::textColor(), ui::ControlStateNormal);
        button->titleLabel()->setFont(OGQViewConstants::uiNormalFontWithSize(OGQSettingsConstants::labelFontSize()));
        button->setFrame({0, top, width, OGQSettingsConstants::labelCellHeight()});
        // The title also serves as the action's name, which tells the rows' actions apart although
        // they share one target.
        button->addTarget(ns::Selector(this, title,
                                       [weak, run] {
                                           if (auto self = weak.lock())
                                               run(*self);
                                       }),
                          ui::ControlEventTouchUpInside);
        rowsView_->addSubview(button);
        rows_.emplace(title, button);
        rowTexts_.push_back(title);
        top += OGQSettingsConstants::labelCellHeight();
    };
    auto toggle = [&](const std::string& title, bool on, std::function<void(OGQSettingsDelegate&, bool)> set) {
        const double height = OGQSettingsConstants::labelCellHeight();
        // Three insets are taken off: left of the label, between label and switch, and right of
        // the switch. In a list 300 wide with a switch 50 wide, the label runs from 15 to 220 and
        // the switch from 235 to 285.
        auto label = ui::Label::create({kInset, top, width - 3 * kInset - ui::Switch::kWidth, height});
        label->setText(title);
        label->setFont(OGQViewConstants::uiNormalFontWithSize(OGQSettingsConstants::labelFontSize()));
        label->setTextColor(OGQSettingsConstants::textColor());
        rowsView_->addSubview(label);
        auto control = ui::Switch::create({width - kInset - ui::Switch::kWidth,
                                           top + std::round((height - ui::Switch::kHeight) / 2), ui::Switch::kWidth,
                                           ui::Switch::kHeight});
        control->setOn(on);
        control->setOnTintColor(accent);
        // The switch holds this action, so a strong reference to itself inside it would keep it
        // alive for good.
        std::weak_ptr<ui::Switch> weakSwitch = control;
        control->addTarget(ns::Selector(this, title,
                                        [weak, weakSwitch, set] {
                                            auto self = weak.lock();
                                            auto sw = weakSwitch.lock();
                                            // The state is read when the event arrives, so the
                                            // delegate gets the new position and not the one the
                                            // row was built with.
                                            if (self && sw && self->delegate_)
                                                set(*self->delegate_, sw->isOn());
                                        }),
                           ui::ControlEventValueChanged);
        rowsView_->addSubview(control);
        rows_.emplace(title, control);
        rowTexts_.push_back(title);
        top += height;
    };
    // The main menu's actions.
    header(text("$$$/OGQSettings/MainMenuCollection/Title=Settings"));
    action(text("$$$/OGQSettings/AccountMenuCollection/Title=My Account"),
           [](OGQSettingsViewController& self) { self.showAccount(); });
    // Pairs a title with a delegate method, so that rows which merely forward a tap can share one
    // loop.
    struct DelegateAction {
        const char* title;
        void (OGQSettingsDelegate::*run)();
    };
    for (const DelegateAction& entry : {
             DelegateAction{"$$$/OGQSettings/MainMenuCollection/ViewTutorialsLabel=View Tutorials",
                            &OGQSettingsDelegate::showTutorials},
             DelegateAction{"$$$/OGQSettings/MainMenuCollection/ResetTooltipsLabel=Reset Tooltips",
                            &OGQSettingsDelegate::resetTooltips},
             DelegateAction{"$$$/OGQSettings/MainMenuCollection/FeedbackLabel=Give Us Feedback",
                            &OGQSettingsDelegate::provideFeedback},
             DelegateAction{"$$$/OGQSettings/MainMenuCollection/DownloadAppsLabel=Download More Apps",
                            &OGQSettingsDelegate::downloadApps},
         }) {
        // Copies the method pointer, because the entry belongs to the loop's temporary list and is
        // gone by the time of a tap.
        action(text(entry.title), [run = entry.run](OGQSettingsViewController& self) {
            if (self.delegate_)
                ((*self.delegate_).*run)();
        });
    }

    // The account: profile, storage, where projects sync, and leaving.
    header(text("$$$/OGQSettings/AccountMenuCollection/FolivoHeaderTitle=Profile"));
    // A missing user or an empty name adds no row, so the header can stand alone; the email is
    // treated alike.
    if (auto user = data_->folivoUser(); user && !user->displayName.empty())
        line(user->displayName);
    if (const std::string email = data_->profileEmail(); !email.empty())
        line(email);
    header(text("$$$/OGQSettings/AccountMenuCollection/CirraneHeaderTitle=Storage"));
    // Enterprise accounts get a fixed label in place of the used and quota figures.
    if (data_->isEnterpriseUser())
        line(text("$$$/OGQSettings/QJStorageCell/EnterpriseLabel=Cirrane for Enterprise"));
    else
        line(storageText(data_->storageUsed()) + " / " + storageText(data_->storageQuota()));
    header(text("$$$/OGQSettings/AccountMenuCollection/SyncLocationHeaderTitle=Sync Location"));
    if (auto cloud = data_->defaultCloud(); cloud && cloud->name())
        line(*cloud->name());
    // The data answers the opposite question: when mobile networks are allowed the switch is off,
    // and turning it on reports true for WiFi only.
    toggle(text("$$$/OGQSettings/AccountMenuCollection/OnlyBackupOnWiFi=Only Backup on WiFi"),
           !data_->minimumNetworkStateForSynchronizingIsMobile(),
           [](OGQSettingsDelegate& d, bool on) { d.setMinimumNetworkStateForSynchronizingIsWifi(on); });
    action(text("$$$/OGQSettings/AccountMenuCollection/SignOut=Sign Out"),
           [](OGQSettingsViewController& self) { self.signOut(); });

    // About: title, version, what's new and the usage information.
    header(data_->aboutMenuTitle());
    line(data_->appDescriptionTitle());
    header(data_->appDescriptionHeader());
    if (auto sections = data_->appDescription()) {
        for (const ns::Value& entry : *sections) {
            const ns::DictionaryPtr section = entry.dictionary();
            // Entries that are not dictionaries are passed over, and the sub-header and body are
            // independent, so a section may add two rows, one or none.
            if (!section)
                continue;
            if (const std::string* sub = section->objectForKey(kOGQSettingsMenuDescriptionSubHeader).string())
                header(*sub);
            if (const std::string* body = section->objectForKey(kOGQSettingsMenuDescriptionBody).string())
                line(*body);
        }
    }
    header(text("$$$/OGQSettings/AboutMenuCollection/UsageInfoHeader=Usage Info"));
    toggle(text("$$$/OGQSettings/AboutMenuCollection/SendUsageReportsLabel=Send Usage Info"), data_->analyticsOptIn(),
           [](OGQSettingsDelegate& d, bool on) { d.setAnalyticsOptIn(on); });
    line(data_->appUsageLearnMoreText());
    // top is now the sum of the row heights, which lets the list scroll exactly to its last row.
    rowsView_->setContentSize({width, top});
}

// Returns null for an unknown title, and for any title before the rows have been built.
std::shared_ptr<ui::View> OGQSettingsViewController::rowTitled(const std::string& title) const
{
    auto it = rows_.find(title);
    return it == rows_.end() ? nullptr : it->second;
}

std::vector<std::string> OGQSettingsViewController::rowTexts() const
{
    return rowTexts_;
}

std::shared_ptr<ui::View> OGQSettingsViewController::signOutRow() const
{
    // The key has to match the one used in buildRows; if they differ, the lookup finds nothing.
    return rowTitled(text("$$$/OGQSettings/AccountMenuCollection/SignOut=Sign Out"));
}

std::shared_ptr<ui::View> OGQSettingsViewController::accountRow() const
{
    return rowTitled(text("$$$/OGQSettings/AccountMenuCollection/Title=My Account"));
}

void OGQSettingsViewController::showAccount()
{
    // The delegate receives the row's view along with the controller, so without a row the request
    // is not passed on.
    if (auto row = accountRow(); row && delegate_)
        delegate_->settingsDidAskForAccount(*this, *row);
}

void OGQSettingsViewController::signOut()
{
    if (!delegate_ || !data_)
        return;
    // With nothing left to upload the sign-out goes straight through, with no timer and no waiting
    // view.
    if (!data_->hasPendingUploads()) {
        delegate_->signOut();
        return;
    }
    // The uploads finish first; the poll signs out once they are done, unless the user cancels.
    signOutPending_ = true;
    // Asking again during a wait keeps the running timer, so a second one is not started beside
    // it.
    if (!pendingUploadsTimer_) {
        std::weak_ptr<OGQSettingsViewController> weak =
            std::static_pointer_cast<OGQSettingsViewController>(shared_from_this());
        pendingUploadsTimer_ = ns::Timer::scheduledTimer(
            std::chrono::duration_cast<ns::Clock::Duration>(std::chrono::duration<double>(kPendingUploadsPollInterval)),
            true, [weak](ns::Timer&) {
                if (auto self = weak.lock())
                    self->pendingUploadsTimerFired();
            });
    }
    std::weak_ptr<OGQSettingsViewController> weak =
        std::static_pointer_cast<OGQSettingsViewController>(shared_from_this());
    // Cancelling clears the flag and stops the timer, so the uploads may finish without a
    // sign-out. The block is weak because the delegate may hold it longer than the controller
    // lives.
    delegate_->showBackingUpViewWithCancelAction([weak] {
        if (auto self = weak.lock()) {
            self->signOutPending_ = false;
            self->stopPendingUploadsTimer();
        }
    });
}

void OGQSettingsViewController::pendingUploadsTimerFired()
{
    // A tick with no request pending, or without delegate or data, ends the polling.
    if (!signOutPending_ || !delegate_ || !data_) {
        stopPendingUploadsTimer();
        return;
    }
    if (data_->hasPendingUploads()) {
        // While uploads remain, a tick asks the delegate to update the sync and leaves the timer
        // running for the next look.
        delegate_->updateSyncAssets();
        return;
    }
    // The flag and the timer are cleared before the delegate is called, so a later tick cannot
    // sign out a second time.
    signOutPending_ = false;
    stopPendingUploadsTimer();
    delegate_->signOut();
}

void OGQSettingsViewController::stopPendingUploadsTimer()
{
    if (pendingUploadsTimer_)
        pendingUploadsTimer_->invalidate();
    // Dropping the pointer matters as well as invalidating: signOut starts a new timer only when
    // this is empty.
    pendingUploadsTimer_.reset();
}

void OGQSettingsViewController::showOpenModeAnimated(bool animated, std::function<void()> completion)
{
    move(true, animated, std::move(completion));
}

void OGQSettingsViewController::showCloseModeAnimated(bool animated, std::function<void()> completion)
{
    move(false, animated, std::move(completion));
}

void OGQSettingsViewController::place(bool open)
{
    const double x = panelView_->frame().origin.x;
    const double width = panelView_->bounds().size.width;
    // Closing shifts the panel by its width plus its left offset: one at 20 with a width of 320
    // moves by -340, which puts its right edge at 0, just off screen.
    panelView_->setTransform(open ? ui::AffineTransform::identity()
                                  : ui::AffineTransform::translation(-(width + x), 0));
    backgroundTapCatcher_->setBackgroundColor(open ? ui::Color{0, 0, 0, OGQViewConstants::translucentBackgroundAlpha()}
                                                   : ui::Color{0, 0, 0, 0});
}

void OGQSettingsViewController::move(bool open, bool animated, std::function<void()> completion)
{
    open_ = open;
    // Asking for the view loads it when needed; place would otherwise meet panels that do not
    // exist yet. A first opening thus starts from the closed position set in loadView.
    static_cast<void>(view());
    std::weak_ptr<OGQSettingsViewController> weak =
        std::static_pointer_cast<OGQSettingsViewController>(shared_from_this());
    auto apply = [weak, open] {
        if (auto self = weak.lock())
            self->place(open);
    };
    // Without animation the completion runs before this method returns, so a caller must be ready
    // for it at once.
    if (!animated) {
        apply();
        if (completion)
            completion();
        return;
    }
    // The completion ignores whether the animation finished and does not depend on the controller
    // still being alive; only the placing does.
    ui::View::animateWithDuration(kAnimationDuration, apply, [completion = std::move(completion)](bool) {
        if (completion)
            completion();
    });
}
