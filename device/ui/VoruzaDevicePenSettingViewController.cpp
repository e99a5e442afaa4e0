/*
 * Shows the pen settings popover's first page and turns its touches into calls on the pen manager,
 * the ruler and the hub. The controller listens for connection changes and hands the status to the
 * view through setCurrentState, which restyles the rows; layoutSubviews then decides which
 * optional rows show and where. The same row conditions feed invalidatePopoverSize, so the two
 * sets of numbers must change together. The view and the controller both need a shared owner
 * before setUp runs, because their callbacks hold weak pointers to them.
 */
#include "device/ui/VoruzaDevicePenSettingViewController.h"

#include "device/kit/core/VoruzaDeviceBundleManager.h"
#include "device/kit/core/VoruzaDeviceColor.h"
#include "device/kit/core/VoruzaDeviceFont.h"
#include "device/kit/core/VoruzaDeviceHub.h"
#include "device/pen/VoruzaDevicePen.h"
#include "device/pen/VoruzaDevicePenManager.h"
#include "device/ruler/VoruzaDeviceStraven.h"
#include "device/ui/VoruzaDevicePenConnectionCenterView.h"
#include "device/ui/VoruzaDevicePenSettingButton.h"
#include "device/ui/VoruzaDevicePenSettingNavigationController.h"
#include "device/ui/VoruzaDevicePenSettingWritingStyleViewController.h"
#include "platform/foundation/runloop/Dispatch.h"
#include "platform/foundation/text/Format.h"
#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/foundation/runloop/Timer.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Control.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/containers/NavigationController.h"
#include "platform/ui/controls/Switch.h"
#include "platform/ui/gestures/TapGestureRecognizer.h"

namespace {

// How long a revealed disconnect button stays.
constexpr double kDisconnectShownSeconds = 3.5;

// References, not copies: the colours are defined further down, so a copy made here could be taken
// before they hold their values.
const ui::Color& kBand = VoruzaDevicePenSettingPageStyle::kBand;
const ui::Color& kRule = VoruzaDevicePenSettingPageStyle::kRule;
const ui::Color& kText = VoruzaDevicePenSettingPageStyle::kText;

cg::Color disabledGrey()
{
    // The fallback is the same grey to two places: 0xbd is 189, and 189 / 255 is about 0.74.
    return VoruzaDeviceColor::colorWithHexString(std::string("0xbdbdbd")).value_or(cg::Color{0.74, 0.74, 0.74, 1});
}

// Null when no hub is installed, so callers test the result before use.
std::shared_ptr<VoruzaDevicePenManager> penSettingViewControllerPenManager()
{
    auto* hub = VoruzaDeviceHub::installed();
    return hub ? hub->penManager() : nullptr;
}

std::shared_ptr<VoruzaDevicePenSettingButton> settingButton()
{
    auto* hub = VoruzaDeviceHub::installed();
    return hub ? hub->penSettingButton() : nullptr;
}

// Without a settings button the writing-style row shows and the ruler row does not, which matches
// the button's own starting values.
bool showPalm()
{
    auto button = settingButton();
    return button ? button->showPalmPreferencesInMenu() : true;
}

bool showRuler()
{
    auto button = settingButton();
    return button && button->showStravenToggleInMenu();
}

// A connected pen that is cloud-capable, for the setup row.
std::shared_ptr<VoruzaDevicePen> cloudPen(std::int64_t status)
{
    // The status comes from the caller: the view passes the state it displays, the controller the
    // manager's present one. Any status but connected gives null, even while the manager still
    // holds a pen.
    auto manager = penSettingViewControllerPenManager();
    auto pen = manager ? manager->connectedPen() : nullptr;
    return status == VoruzaDevicePenConnectionStatusConnected && pen && pen->isCirraneSupported() ? pen : nullptr;
}

// A template image drops its own colours and is drawn in the tint of the view that holds it, which
// is how updateAccentColor recolours these icons.
cg::Image penSettingViewControllerTemplateImage(const char* name)
{
    return VoruzaDeviceBundleManager::getImage(name).imageWithRenderingMode(cg::ImageRenderingMode::AlwaysTemplate);
}

std::string formatted(const char* key, const std::string& argument)
{
    return ns::formatLocalized(VoruzaDeviceBundleManager::localizedString(key), "%@", {argument});
}

} // namespace

const ui::Color VoruzaDevicePenSettingPageStyle::kBand{241 / 255.0, 241 / 255.0, 241 / 255.0, 1};
const ui::Color VoruzaDevicePenSettingPageStyle::kRule{214 / 255.0, 214 / 255.0, 214 / 255.0, 1};
const ui::Color VoruzaDevicePenSettingPageStyle::kText{0.2, 0.2, 0.2, 1};

// Builds the parts without frames; for this page layoutSubviews places them. The line is a child
// of the bar, so its frame is measured from the bar's corner. The title keeps the label's own font
// when the kit has no large one.
VoruzaDevicePenSettingPageStyle::TitleBar VoruzaDevicePenSettingPageStyle::addTitleBar(ui::View& page,
                                                                                       const char* titleKey)
{
    TitleBar parts{ui::View::create(), ui::View::create(), ui::Label::create()};
    parts.bar->setBackgroundColor(kBand);
    page.addSubview(parts.bar);
    parts.line->setBackgroundColor(kRule);
    parts.bar->addSubview(parts.line);
    parts.title->setText(VoruzaDeviceBundleManager::localizedString(titleKey));
    if (auto font = VoruzaDeviceFont::standardFontLarge())
        parts.title->setFont(*font);
    parts.title->setTextColor(kText);
    parts.title->setTextAlignment(cg::TextAlignment::Center);
    parts.bar->addSubview(parts.title);
    return parts;
}

// The page view.

std::shared_ptr<VoruzaDevicePenSettingView> VoruzaDevicePenSettingView::create()
{
    // setUp calls shared_from_this, which needs an owning shared pointer, so it cannot run from
    // the constructor.
    auto view = make<VoruzaDevicePenSettingView>();
    view->setUp();
    return view;
}

// The observers are registered under this raw pointer, so they must be gone before its address can
// be reused. The button and the ruler are held weakly: if one has already died, there is nothing
// left to unregister from.
VoruzaDevicePenSettingView::~VoruzaDevicePenSettingView()
{
    if (disconnectTimer_)
        disconnectTimer_->invalidate();
    ns::NotificationCenter::defaultCenter().removeObserver(this);
    if (auto button = observedButton_.lock())
        button->removeObserver(this);
    if (auto straven = observedStraven_.lock())
        straven->removeObserver(this);
}

std::shared_ptr<ui::Label> VoruzaDevicePenSettingView::rowLabel(const char* key)
{
    auto label = ui::Label::create();
    label->setText(VoruzaDeviceBundleManager::localizedString(key));
    if (auto font = VoruzaDeviceFont::standardFontMedium())
        label->setFont(*font);
    label->setTextColor(kText);
    // Interaction starts switched on; enableContent later turns it off and on for the
    // writing-style label, to block its taps while no pen is connected.
    label->setUserInteractionEnabled(true);
    return label;
}

void VoruzaDevicePenSettingView::setUp()
{
    setBackgroundColor(ui::Color{1, 1, 1, 1});
    // The last grey band runs past the page's foot.
    setClipsToBounds(true);
    auto bar = VoruzaDevicePenSettingPageStyle::addTitleBar(*this, "IDS_NIBBET_SETTING_PEN_TITLE");
    navigationBar_ = bar.bar;
    navigationBarLine_ = bar.line;
    titleLabel_ = bar.title;

    center_ = VoruzaDevicePenConnectionCenterView::create();
    addSubview(center_);

    // The callbacks get this weak pointer, so they neither keep the view alive nor run on a dead
    // one.
    std::weak_ptr<VoruzaDevicePenSettingView> weak =
        std::static_pointer_cast<VoruzaDevicePenSettingView>(shared_from_this());
    buildPenRow(weak);
    buildWritingStyleAndStravenRows(weak);
    addRulesAndBands();
    setupButton_ = ui::Button::buttonWithType(ui::ButtonType::System);
    setupButton_->setTitleColor(kRule, ui::ControlStateDisabled);
    addSubview(setupButton_);

    observeSettingsStravenAndBattery(weak);
    // These two come last: updateAccentColor touches the icons, the switch and both buttons made
    // above, and the ruler's observer is there for changes, so the switch's first value is read by
    // hand.
    updateAccentColor();
    updateStravenToggleSwitch();
}

// The connected pen's row: its picture, name, battery and the disconnect button, scrolled aside as one.
void VoruzaDevicePenSettingView::buildPenRow(const std::weak_ptr<VoruzaDevicePenSettingView>& weak)
{
    penRow_ = ui::ScrollView::create();
    penRow_->setShowsHorizontalScrollIndicator(false);
    penRow_->setShowsVerticalScrollIndicator(false);
    // Being the row's delegate brings the drag and scroll callbacks further down to this view. The
    // lock succeeds because create() still holds the owner.
    penRow_->setDelegate(std::static_pointer_cast<ui::ScrollViewDelegate>(weak.lock()));
    addSubview(penRow_);
    penIcon_ = ui::ImageView::create();
    penRow_->addSubview(penIcon_);
    penLabel_ = rowLabel("IDS_NIBBET_SETTING_PEN_DISCONNECTED");
    penRow_->addSubview(penLabel_);
    batteryIcon_ = ui::ImageView::create();
    batteryIcon_->setAccessibilityIdentifier(std::string("batteryLifeIconView"));
    penRow_->addSubview(batteryIcon_);
    disconnectButton_ = ui::Button::buttonWithType(ui::ButtonType::System);
    disconnectButton_->setTitle(VoruzaDeviceBundleManager::localizedString("IDS_NIBBET_SETTING_DISCONNECT_BTN"),
                                ui::ControlStateNormal);
    disconnectButton_->setTitleColor(ui::Color{1, 1, 1, 1}, ui::ControlStateNormal);
    disconnectButton_->setTitleColor(disabledGrey(), ui::ControlStateDisabled);
    if (auto font = VoruzaDeviceFont::standardFontMedium())
        disconnectButton_->titleLabel()->setFont(*font);
    disconnectButton_->setContentHorizontalAlignment(ui::ControlContentHorizontalAlignment::Right);
    // sizeToFit counts these side insets, so they widen both the button and the distance the row
    // slides to reveal it.
    disconnectButton_->setContentEdgeInsets({0, 21, 0, 21});
    // Added before the controller's disconnect, so the row is on its way back first.
    disconnectButton_->addTarget(ns::Selector(this, "disconnectCancelHandler",
                                              [weak] {
                                                  if (auto s = weak.lock())
                                                      s->disconnectCancelHandler();
                                              }),
                                 ui::ControlEventTouchUpInside);
    penRow_->addSubview(disconnectButton_);
}

// The writing style's row, and the ruler's with its switch.
void VoruzaDevicePenSettingView::buildWritingStyleAndStravenRows(const std::weak_ptr<VoruzaDevicePenSettingView>& weak)
{
    writingStyleIcon_ = ui::ImageView::create();
    addSubview(writingStyleIcon_);
    writingStyleLabel_ = rowLabel("IDS_NIBBET_SETTING_WRITING_STYLE");
    addSubview(writingStyleLabel_);
    writingStyleArrow_ = ui::ImageView::create(VoruzaDeviceBundleManager::getImage("NextArrow"));
    addSubview(writingStyleArrow_);

    stravenIcon_ = ui::ImageView::create(penSettingViewControllerTemplateImage("stravenIcon"));
    addSubview(stravenIcon_);
    stravenLabel_ = rowLabel("IDS_NIBBET_SETTING_ENABLE_STRAVEN");
    addSubview(stravenLabel_);
    stravenSwitch_ = ui::Switch::create();
    stravenSwitch_->setAccessibilityLabel(
        VoruzaDeviceBundleManager::localizedString("IDS_NIBBET_SETTING_ENABLE_STRAVEN"));
    stravenSwitch_->addTarget(ns::Selector(this, "stravenToggleSwitchChanged:",
                                           [weak] {
                                               if (auto s = weak.lock())
                                                   s->stravenToggleSwitchChanged();
                                           }),
                              ui::ControlEventValueChanged);
    addSubview(stravenSwitch_);
}

// The rules between the rows and the grey bands between the groups, placed by the layout.
void VoruzaDevicePenSettingView::addRulesAndBands()
{
    // layoutSubviews uses seven rules and three bands by index, so the counts here and there must
    // agree.
    for (int i = 0; i < 7; ++i) {
        auto rule = ca::Layer::create();
        rule->setBackgroundColor(kRule);
        layer()->addSublayer(rule);
        rules_.push_back(rule);
    }
    for (int i = 0; i < 3; ++i) {
        auto band = ca::Layer::create();
        band->setBackgroundColor(kBand);
        layer()->addSublayer(band);
        bands_.push_back(band);
    }
}

// The settings button's switches, the ruler's state and the pen's battery, each followed as it changes.
void VoruzaDevicePenSettingView::observeSettingsStravenAndBattery(const std::weak_ptr<VoruzaDevicePenSettingView>& weak)
{
    // The rows follow the settings button's two switches at once.
    if (auto button = settingButton()) {
        // Kept so that the destructor unregisters from this same button, even if the hub has
        // another by then.
        observedButton_ = button;
        for (const char* key : {"showStravenToggleInMenu", "showPalmPreferencesInMenu"})
            button->addObserver(this, key, [weak](const std::string&, ns::Object&) {
                if (auto s = weak.lock()) {
                    // Marking and laying out in one go moves the rows now, not at the next pass.
                    // layoutSubviews reads both switches afresh, so the handler can ignore its
                    // arguments.
                    s->setNeedsLayout();
                    s->layoutIfNeeded();
                }
            });
    }
    // The switch follows the ruler when it is turned on or off elsewhere.
    if (auto* hub = VoruzaDeviceHub::installed(); auto straven = hub ? hub->straven() : nullptr) {
        observedStraven_ = straven;
        straven->addObserver(this, "stravenOn", [weak](const std::string&, ns::Object&) {
            if (auto s = weak.lock())
                s->updateStravenToggleSwitch();
        });
    }
    // The null object means the notification is accepted from any sender.
    ns::NotificationCenter::defaultCenter().addObserver(this, VoruzaDevicePenBatteryLevelDidChangeNotification, nullptr,
                                                        [weak](const ns::Notification&) {
                                                            if (auto s = weak.lock())
                                                                s->penBatteryDidChange();
                                                        });
}

void VoruzaDevicePenSettingView::setCurrentState(std::int64_t state)
{
    // Stored first, because invalidateCurrentState and the layout both read it.
    currentState_ = state;
    center_->setCurrentState(state);
    invalidateCurrentState();
}

// An icon is named after the lower end of its range: 9 gives batteryLevelIcon0, 45 gives
// batteryLevelIcon40, and 100 or more gives batteryLevelIcon100. Zero is set apart and gets the
// inactive picture. The tests run upwards and the first match wins, so their order matters.
cg::Image VoruzaDevicePenSettingView::getBatteryLevelIconForPen(const VoruzaDevicePen& pen)
{
    const unsigned long level = pen.batteryLevel();
    const char* name = level == 0    ? "batteryLevelIconInactive"
                       : level < 10  ? "batteryLevelIcon0"
                       : level < 20  ? "batteryLevelIcon10"
                       : level < 40  ? "batteryLevelIcon20"
                       : level < 60  ? "batteryLevelIcon40"
                       : level < 80  ? "batteryLevelIcon60"
                       : level < 100 ? "batteryLevelIcon80"
                                     : "batteryLevelIcon100";
    return VoruzaDeviceBundleManager::getImage(name);
}

// Changes the battery picture alone; without a connected pen the present picture stays.
void VoruzaDevicePenSettingView::penBatteryDidChange()
{
    auto manager = penSettingViewControllerPenManager();
    if (auto pen = manager ? manager->connectedPen() : nullptr)
        batteryIcon_->setImage(getBatteryLevelIconForPen(*pen));
}

// Restyles the rows for currentState_. A status outside the three cases returns before a layout is
// requested and leaves the page as it was.
void VoruzaDevicePenSettingView::invalidateCurrentState()
{
    auto manager = penSettingViewControllerPenManager();
    auto pen = manager ? manager->connectedPen() : nullptr;
    switch (currentState_) {
    case VoruzaDevicePenConnectionStatusConnected: {
        penRow_->setScrollEnabled(true);
        // Must run before the steps below: it enables the setup button, which the hub may then
        // disable, and it leaves the battery picture for the pen to decide.
        enableContent(true);
        // The status can say connected with no pen to hand; the name and battery then keep what
        // they last showed.
        if (pen) {
            penLabel_->setText(pen->identityNameOrVendorModelName().value_or(""));
            batteryIcon_->setImage(getBatteryLevelIconForPen(*pen));
        }
        auto cloud = cloudPen(currentState_);
        setupButton_->setHidden(!cloud);
        if (cloud) {
            const char* key = cloud->isFactoryFresh() ? "IDS_NIBBET_SETTING_SETUP_BTN" : "IDS_NIBBET_SETTING_EDIT_BTN";
            setupButton_->setTitle(formatted(key, cloud->vendorModelShortName()), ui::ControlStateNormal);
            auto* hub = VoruzaDeviceHub::installed();
            // Without a hub the button ends up disabled, overriding what enableContent set.
            setupButton_->setEnabled(hub && hub->cloudSupportsClipboard());
        }
        break;
    }
    // The last pen name stays, greyed, during a scan. The setup button needs no hiding here:
    // cloudPen gives null for this status, so the layout hides it.
    case VoruzaDevicePenConnectionStatusScanning:
        penRow_->setScrollEnabled(false);
        enableContent(false);
        break;
    case VoruzaDevicePenConnectionStatusNotConnected:
        enableContent(false);
        penLabel_->setText(VoruzaDeviceBundleManager::localizedString("IDS_NIBBET_SETTING_PEN_DISCONNECTED"));
        setupButton_->setHidden(true);
        penRow_->setScrollEnabled(false);
        break;
    default:
        return;
    }
    setNeedsLayout();
}

// Switches the rows between their tinted and grey looks. Disabling resets the battery to its
// inactive picture, but enabling does not restore it, since that takes a pen;
// invalidateCurrentState does so afterwards.
void VoruzaDevicePenSettingView::enableContent(bool enable)
{
    if (enable) {
        penIcon_->setImage(penSettingViewControllerTemplateImage("penIconActive"));
        writingStyleIcon_->setImage(penSettingViewControllerTemplateImage("writingstyleicon"));
        penLabel_->setTextColor(kText);
        writingStyleLabel_->setTextColor(kText);
        writingStyleLabel_->setUserInteractionEnabled(true);
        writingStyleArrow_->setAlpha(1);
        setupButton_->setEnabled(true);
        if (auto* hub = VoruzaDeviceHub::installed())
            setupButton_->setTitleColor(hub->lightAccentColor(), ui::ControlStateNormal);
    } else {
        penIcon_->setImage(VoruzaDeviceBundleManager::getImage("penIconInactive"));
        batteryIcon_->setImage(VoruzaDeviceBundleManager::getImage("batteryLevelIconInactive"));
        writingStyleIcon_->setImage(VoruzaDeviceBundleManager::getImage("writingstyleiconInactive"));
        penLabel_->setTextColor(disabledGrey());
        writingStyleLabel_->setTextColor(disabledGrey());
        setupButton_->setEnabled(false);
        setupButton_->setTitleColor(disabledGrey(), ui::ControlStateNormal);
        writingStyleLabel_->setUserInteractionEnabled(false);
        writingStyleArrow_->setAlpha(0.5);
    }
}

// A missing hub or ruler shows as off.
void VoruzaDevicePenSettingView::updateStravenToggleSwitch()
{
    auto* hub = VoruzaDeviceHub::installed();
    auto straven = hub ? hub->straven() : nullptr;
    stravenSwitch_->setOn(straven && straven->stravenOn());
}

void VoruzaDevicePenSettingView::stravenToggleSwitchChanged()
{
    auto* hub = VoruzaDeviceHub::installed();
    auto straven = hub ? hub->straven() : nullptr;
    // Writing only on a difference leaves alone a ruler that already agrees. A change made here
    // comes back through the stravenOn observer, which sets the switch to the value it already
    // has.
    if (straven && stravenSwitch_->isOn() != straven->stravenOn())
        straven->setStravenOn(stravenSwitch_->isOn());
}

void VoruzaDevicePenSettingView::updateAccentColor()
{
    center_->updateAccentColor();
    auto* hub = VoruzaDeviceHub::installed();
    // The centre view has been told by now; the rest needs the hub's colour and keeps its present
    // one without a hub.
    if (!hub)
        return;
    for (auto& icon : {penIcon_, writingStyleIcon_, stravenIcon_})
        icon->setTintColor(hub->accentColor());
    stravenSwitch_->setOnTintColor(hub->accentColor());
    setupButton_->setTitleColor(hub->accentColor(), ui::ControlStateNormal);
    disconnectButton_->setBackgroundColor(hub->accentColor());
}

// Ends the reveal, whether the countdown ran out or the button was tapped: the timer is dropped
// and the row slides back.
void VoruzaDevicePenSettingView::disconnectCancelHandler()
{
    if (disconnectTimer_)
        disconnectTimer_->invalidate();
    disconnectTimer_ = nullptr;
    penRow_->setContentOffset({0, 0}, true);
}

void VoruzaDevicePenSettingView::scrollViewDidScroll(ui::ScrollView& scrollView)
{
    ui::Point offset = scrollView.contentOffset();
    // The row never moves right of where it rests.
    if (offset.x < 0) {
        offset.x = 0;
        // If setting the offset calls this method again, x is then 0 and the test fails, so it
        // goes no deeper.
        scrollView.setContentOffset(offset);
    }
    // The button lies in content coordinates, just past the row's right edge. Take a row 333 wide
    // and a button 100 wide: at offset 100 it sits at 333 and is seen at 233. At offset 120 it
    // moves to 353 and is still seen at 233.
    const double buttonWidth = disconnectButton_->frame().width();
    // Dragged beyond the button, it keeps to the row's right edge.
    disconnectButton_->setFrame(
        {scrollView.bounds().width() + std::max(0.0, offset.x - buttonWidth), 0, catchWidth_, 44});
}

void VoruzaDevicePenSettingView::scrollViewWillBeginDragging(ui::ScrollView&)
{
    // A new drag cancels the countdown, so the row is not pulled back under the finger.
    if (disconnectTimer_)
        disconnectTimer_->invalidate();
    disconnectTimer_ = nullptr;
}

// Lets the row rest either closed or fully open. Its content is wider than the row by catchWidth_,
// so with a button 100 wide, a release heading for 60 goes back to 0 and one heading for 100 stays
// there.
void VoruzaDevicePenSettingView::scrollViewWillEndDragging(ui::ScrollView& scrollView, ui::Point,
                                                           ui::Point* targetContentOffset)
{
    if (targetContentOffset->x >= catchWidth_) {
        // The button rests fully shown.
        targetContentOffset->x = catchWidth_;
        // Locked while it settles; handleScrollViewStopping unlocks it once it has stopped.
        scrollView.setScrollEnabled(false);
        return;
    }
    *targetContentOffset = {0, 0};
    // The animated return is queued on the main queue, so it starts after this callback instead of
    // inside it. The row is held weakly in case it has gone by then.
    std::weak_ptr<ui::View> weak = std::static_pointer_cast<ui::View>(scrollView.shared_from_this());
    ns::dispatch::async(ns::dispatch::mainQueue(), [weak] {
        if (auto row = std::static_pointer_cast<ui::ScrollView>(weak.lock()))
            row->setContentOffset({0, 0}, true);
    });
}

void VoruzaDevicePenSettingView::scrollViewDidEndDragging(ui::ScrollView& scrollView, bool decelerate)
{
    // Without deceleration there is no later callback to mark the stop, so it is handled here;
    // otherwise scrollViewDidEndDecelerating does it.
    if (!decelerate)
        handleScrollViewStopping(scrollView);
}

void VoruzaDevicePenSettingView::scrollViewDidEndDecelerating(ui::ScrollView& scrollView)
{
    handleScrollViewStopping(scrollView);
}

void VoruzaDevicePenSettingView::handleScrollViewStopping(ui::ScrollView& scrollView)
{
    scrollView.setScrollEnabled(true);
    // A closed row needs no countdown.
    if (scrollView.contentOffset().x <= 0)
        return;
    // One countdown at a time: an older timer left running would close the row too early.
    if (disconnectTimer_)
        disconnectTimer_->invalidate();
    std::weak_ptr<VoruzaDevicePenSettingView> weak =
        std::static_pointer_cast<VoruzaDevicePenSettingView>(shared_from_this());
    disconnectTimer_ = ns::Timer::scheduledTimer(
        std::chrono::duration_cast<ns::Clock::Duration>(std::chrono::duration<double>(kDisconnectShownSeconds)), false,
        [weak](ns::Timer&) {
            if (auto s = weak.lock())
                s->disconnectCancelHandler();
        });
}

// Stacks the page from the top down; a hidden optional row takes no room. The centre ends at 54 +
// 176 = 230, the pen row spans 240 to 284 and the writing-style row 284 to 328. From there y is
// the top of the setup row and z the top of the ruler row.
void VoruzaDevicePenSettingView::layoutSubviews()
{
    ui::View::layoutSubviews();
    const double w = bounds().size.width;
    // Measured first, because the row's content width and the reveal distance below both depend on
    // it.
    disconnectButton_->sizeToFit();
    catchWidth_ = disconnectButton_->frame().width();
    const bool palm = showPalm(), ruler = showRuler(), cloud = cloudPen(currentState_) != nullptr;
    std::size_t rule = 0;
    // Takes the next rule on each call, shown or hidden, so the seven calls meet the same seven
    // rules in every pass. An eighth call would run past the end of rules_.
    auto ruleAt = [&](double y, bool shown = true) {
        auto& layer = rules_[rule++];
        layer->setFrame({0, y, w, 0.5});
        layer->setHidden(!shown);
    };
    navigationBar_->setFrame({0, 0, w, 44});
    navigationBarLine_->setFrame({0, 44 - 0.5, w, 0.5});
    titleLabel_->setFrame({5, 0, w - 10, 44});

    center_->setFrame({5, 44 + 10, w - 10, 176});
    const double centerBottom = center_->frame().maxY();
    ruleAt(centerBottom + 10);

    penRow_->setFrame({0, centerBottom + 10, w, 44});
    // The extra width is what lets the row scroll, by exactly the button's width.
    penRow_->setContentSize({w + catchWidth_, 44});
    penIcon_->setFrame({6, 10, 25, 25});
    // At a width of 333 the name runs from 40 to 295, clear of the battery at 300 to 325.
    penLabel_->setFrame({40, 0, w - 78, 44});
    batteryIcon_->setFrame({w - 33, 8, 25, 25});
    const double rowBottom = penRow_->frame().maxY();
    ruleAt(rowBottom);

    writingStyleIcon_->setFrame({6, rowBottom + 13, 23, 19});
    writingStyleLabel_->setFrame({40, rowBottom, w - 40, 44});
    writingStyleArrow_->setFrame({w - 20, rowBottom + 14, 9, 16});
    for (ui::View* v :
         std::initializer_list<ui::View*>{writingStyleIcon_.get(), writingStyleLabel_.get(), writingStyleArrow_.get()})
        v->setHidden(!palm);
    ruleAt(rowBottom + 44, palm);

    // With the writing-style row y is 284 + 54 = 338, without it 294. The last ten points are a
    // gap, which the first band fills when the setup row shows.
    const double y = rowBottom + (palm ? 54 : 10);
    bands_[0]->setFrame({0, y - 10, w, 10});
    bands_[0]->setHidden(!cloud);
    ruleAt(y, cloud);
    setupButton_->setFrame({0, y, w, 44});
    // Decided again here, so the button agrees with the space, rules and bands laid out for it.
    setupButton_->setHidden(!cloud);
    ruleAt(y + 44, cloud);
    bands_[1]->setFrame({0, y + 44, w, 10});
    bands_[1]->setHidden(!cloud);

    // The setup row and the band under it take 44 + 10.
    const double z = y + (cloud ? 54 : 0);
    stravenIcon_->setFrame({7, z + 10, 24, 24});
    stravenLabel_->setFrame({40, z, w - 40, 44});
    stravenSwitch_->setFrame({w - 65, z + 7, 60, 30});
    for (ui::View* v : std::initializer_list<ui::View*>{stravenIcon_.get(), stravenLabel_.get(), stravenSwitch_.get()})
        v->setHidden(!ruler);
    ruleAt(z, ruler);
    ruleAt(z + 44, ruler);
    // With neither the setup nor the ruler row, but with writing style, this starts at 338 + 44 =
    // 382 on a page 339 high, so it is out of sight.
    bands_[2]->setFrame({0, z + 44, w, 300});
    // Back to its place just past the right edge, the same spot scrollViewDidScroll gives it for
    // offsets up to its own width.
    disconnectButton_->setFrame({w, 0, catchWidth_, 44});
}

// The page controller.

std::shared_ptr<VoruzaDevicePenSettingViewController> VoruzaDevicePenSettingViewController::create()
{
    auto controller = make<VoruzaDevicePenSettingViewController>();
    controller->setUp();
    return controller;
}

void VoruzaDevicePenSettingViewController::setUp()
{
    // The size must be set this early, because the navigation controller copies
    // preferredContentSize() soon after create() returns.
    invalidatePopoverSize();
    std::weak_ptr<VoruzaDevicePenSettingViewController> weak =
        std::static_pointer_cast<VoruzaDevicePenSettingViewController>(shared_from_this());
    ns::NotificationCenter::defaultCenter().addObserver(this, VoruzaDevicePenDidChangeConnectionStatus, nullptr,
                                                        [weak](const ns::Notification&) {
                                                            if (auto s = weak.lock())
                                                                s->penConnectionStateChanged();
                                                        });
    setTitle(VoruzaDeviceBundleManager::localizedString("IDS_NIBBET_SETTING_PEN_TITLE"));
}

VoruzaDevicePenSettingViewController::~VoruzaDevicePenSettingViewController()
{
    ns::NotificationCenter::defaultCenter().removeObserver(this);
}

void VoruzaDevicePenSettingViewController::loadView()
{
    view_ = VoruzaDevicePenSettingView::create();
    std::weak_ptr<VoruzaDevicePenSettingViewController> weak =
        std::static_pointer_cast<VoruzaDevicePenSettingViewController>(shared_from_this());
    // Here this serves as the target's identity, while the call itself goes through the weak
    // pointer, so an action arriving after the controller has gone does nothing.
    auto action = [this, weak](const char* name, void (VoruzaDevicePenSettingViewController::*handler)()) {
        return ns::Selector(this, name, [weak, handler] {
            if (auto s = weak.lock())
                ((*s).*handler)();
        });
    };
    const auto& target = view_->connectionCenterView()->penTargetControl();
    target->addTarget(action("penTargetControlDown:", &VoruzaDevicePenSettingViewController::penTargetControlDown),
                      ui::ControlEventTouchDown);
    // Dragging off the control counts as letting go, so discovery stops then without waiting for
    // the finger to lift.
    target->addTarget(action("penTargetControlUp:", &VoruzaDevicePenSettingViewController::penTargetControlUp),
                      ui::ControlEventTouchUpInside | ui::ControlEventTouchUpOutside |
                          ui::ControlEventTouchDragOutside);
    auto rowTap = ui::TapGestureRecognizer::create();
    rowTap->addTarget(this, "palmRejectionSwitchChanged", [weak](ui::GestureRecognizer&) {
        if (auto s = weak.lock())
            s->palmRejectionSwitchChanged();
    });
    view_->writingStyleButton()->addGestureRecognizer(rowTap);
    view_->setupNibbetButton()->addTarget(
        action("setupNibbetButtonHandler", &VoruzaDevicePenSettingViewController::setupNibbetButtonHandler),
        ui::ControlEventTouchUpInside);
    view_->disconnectPenButton()->addTarget(
        action("disconnectPenHandler", &VoruzaDevicePenSettingViewController::disconnectPenHandler),
        ui::ControlEventTouchUpInside);
    setView(view_);
}

void VoruzaDevicePenSettingViewController::viewWillAppear(bool)
{
    auto manager = penSettingViewControllerPenManager();
    // Brings a newly built view up to the present status, since the notification reports only
    // later changes.
    view_->setCurrentState(manager ? manager->connectionStatus() : VoruzaDevicePenConnectionStatusNotConnected);
    invalidatePopoverSize();
}

// Leaving the page stops discovery and clears the centre's mark of a new connection. The view is
// tested because it does not exist until loadView has run.
void VoruzaDevicePenSettingViewController::viewWillDisappear(bool)
{
    if (view_)
        view_->connectionCenterView()->setConnectedToPenDuringCurrentScanning(false);
    if (auto manager = penSettingViewControllerPenManager())
        manager->stopPenDiscovery();
}

void VoruzaDevicePenSettingViewController::penTargetControlDown()
{
    auto manager = penSettingViewControllerPenManager();
    // Remembers the pen connected before the scan, so penConnectionStateChanged can tell a newly
    // found pen from the old one. It is stored before discovery starts because a status change may
    // follow at once.
    currentlyConnectedPen_ = manager ? manager->connectedPen() : nullptr;
    view_->connectionCenterView()->setConnectedToPenDuringCurrentScanning(false);
    if (manager)
        manager->startPenDiscovery();
}

void VoruzaDevicePenSettingViewController::disconnectPenHandler()
{
    if (auto manager = penSettingViewControllerPenManager())
        manager->forcePenDisconnect();
}

// Runs on a tap on the writing-style row. Under another kind of navigation controller, or none,
// the cast gives null and nothing happens.
void VoruzaDevicePenSettingViewController::palmRejectionSwitchChanged()
{
    if (auto* navigation = dynamic_cast<VoruzaDevicePenSettingNavigationController*>(navigationController()))
        navigation->pushWritingStyleViewController();
}

void VoruzaDevicePenSettingViewController::penTargetControlUp()
{
    if (auto manager = penSettingViewControllerPenManager())
        manager->stopPenDiscovery();
}

void VoruzaDevicePenSettingViewController::setupNibbetButtonHandler()
{
    if (auto* hub = VoruzaDeviceHub::installed())
        hub->presentNibbetSetup();
    if (dismiss_)
        dismiss_();
    // Refreshed after the dismissal, because the icon's highlight form depends on whether the
    // popover shows.
    if (auto button = settingButton())
        button->invalidateIcon();
}

void VoruzaDevicePenSettingViewController::penConnectionStateChanged()
{
    auto manager = penSettingViewControllerPenManager();
    const long status = manager ? manager->connectionStatus() : VoruzaDevicePenConnectionStatusNotConnected;
    // A change can arrive before loadView; viewWillAppear reads the status itself later, so
    // nothing is lost.
    if (!view_)
        return;
    // The manager needs no test of its own here, since the status can be connected only when there
    // is one. If pen A was connected at touch-down and the scan ends with A, the mark is left
    // alone; if it ends with pen B, the mark is set.
    if (status == VoruzaDevicePenConnectionStatusConnected && manager->connectedPen() != currentlyConnectedPen_)
        view_->connectionCenterView()->setConnectedToPenDuringCurrentScanning(true);
    view_->setCurrentState(status);
    // The writing-style page keeps its own size while it shows.
    auto* navigation = dynamic_cast<VoruzaDevicePenSettingNavigationController*>(navigationController());
    // The navigation controller keeps its writing-style page after it has been left, so a non-null
    // pointer is not enough; it must also be the visible page.
    if (!navigation || !navigation->writingStyleViewController() ||
        navigation->visibleViewController() != navigation->writingStyleViewController())
        invalidatePopoverSize();
}

// Adds up the height that layoutSubviews needs and publishes it. The base of 339 is the 338 where
// the writing-style group ends, plus 1; without that row it is 294 + 1 = 295. The ruler and setup
// rows add 54 each, a 44 point row and a 10 point band, so a page with everything is 447 high. It
// asks the manager for the status, not the view, so it also works before the view is loaded.
ui::Size VoruzaDevicePenSettingViewController::invalidatePopoverSize()
{
    auto manager = penSettingViewControllerPenManager();
    const long status = manager ? manager->connectionStatus() : VoruzaDevicePenConnectionStatusNotConnected;
    double height = showPalm() ? 339 : 295;
    if (showRuler())
        height += 54;
    if (cloudPen(status))
        height += 54;
    const ui::Size size{333, height};
    setPreferredContentSize(size);
    return size;
}

void VoruzaDevicePenSettingViewController::updateAccentColor()
{
    // Before the view is loaded there is nothing to recolour, and a new view applies the accent
    // colour in its own setUp.
    if (view_)
        view_->updateAccentColor();
}
