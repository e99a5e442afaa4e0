/*
 * Runs the colour panel: a title bar, a row of up to three tabs and a content area that shows one
 * child controller at a time. commonInit makes the children before it applies options, because
 * several options are kept in the picker controller and not in the panel. Setters for the view
 * options, the starting tab and the picker types mark the configuration as changed, and
 * viewWillAppear applies it; viewDidAppear then sizes the header and opens the starting tab.
 * Colours arrive through the designer callbacks: a tablet commits and reports them at once, while
 * a phone only previews them until OK.
 */
#include "color/ui/VoruzaColorViewController.h"

#include "color/model/VoruzaColor.h"
#include "color/model/VoruzaColorAppModel.h"
#include "color/service/VoruzaColorClientInfo.h"
#include "color/service/VoruzaColorDesignLibrary.h"
#include "color/service/VoruzaColorSyncManager.h"
#include "color/ui/VoruzaColorConstants.h"
#include "color/ui/VoruzaColorDesignerMainViewController.h"
#include "color/ui/VoruzaColorHeaderButton.h"
#include "color/ui/VoruzaColorSceneLayout.h"
#include "color/ui/VoruzaColorStoryboard.h"
#include "color/ui/VoruzaColorViewConstants.h"
#include "model/auth/base/VoruzaAuthIdentityManagementService.h"
#include "model/auth/base/VoruzaUXAuthManager.h"
#include "model/storage/library/VoruzaColorTheme.h"
#include "model/storage/library/VoruzaLibraryComposite.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/runloop/Dispatch.h"
#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/ui/kernel/Application.h"
#include "platform/ui/kernel/Nib.h"

#include <algorithm>
#include <cmath>

namespace {

using ui::LayoutAttribute;
using voruzacolor::pin;
using voruzacolor::pinSize;

constexpr double kPanelWidth = 320;
constexpr double kPanelHeight = 600;
constexpr double kHeaderRowHeight = 45;
constexpr double kTitleBarHeight = 44;
// Headless there is no status bar; a phone leaves the room its own would take.
constexpr double kPhoneStatusBarHeight = 20;
// Seconds that the content of a newly chosen tab takes to fade in.
constexpr double kTabFade = 0.4;
constexpr const char* kOrientationNotification = "UIDeviceOrientationDidChangeNotification";

bool isTablet()
{
    return VoruzaColorConstants::isiPad();
}

std::shared_ptr<VoruzaColorDesignLibrary> bridge()
{
    return VoruzaColorDesignLibrary::sharedInstance();
}

std::optional<ui::Color> uiColorOf(const std::shared_ptr<VoruzaColor>& color)
{
    // A missing colour becomes nullopt, so the delegate can tell it from black.
    if (!color) {
        return std::nullopt;
    }
    return color->uicolor();
}

// The panel's views and the constraints it changes later, as the layout made them.
struct PanelLayout {
    std::shared_ptr<ui::View> root, top, swatch, header, placeholder;
    std::shared_ptr<ui::Label> label;
    std::shared_ptr<ui::Button> exit, ok;
    // Indexed by tag: 0 is the colour wheel, 1 my themes and 2 explore. viewControlAction picks
    // the child by the same numbers.
    std::shared_ptr<ui::Button> tabs[3];
    ui::LayoutConstraintPtr topConstraint, topHeight, labelCentre, subHeight;
};

// The title bar across the top of the root: exit, the title, the current colour and OK.
void buildTitleBar(PanelLayout& layout)
{
    const auto& root = layout.root;
    auto top = layout.top = ui::View::create();
    // Here and below a view joins its parent before it is pinned, because a constraint can be
    // activated only when its two views share an ancestor.
    root->addSubview(top);
    layout.topConstraint = pin(top, LayoutAttribute::Top, root, LayoutAttribute::Top);
    pin(top, LayoutAttribute::Leading, root, LayoutAttribute::Leading);
    pin(top, LayoutAttribute::Trailing, root, LayoutAttribute::Trailing);
    layout.topHeight = pinSize(top, LayoutAttribute::Height, kTitleBarHeight);
    // With clipping, a height of 0 hides the bar and all it holds, which is how
    // viewDidLayoutSubviews removes it on a tablet.
    top->setClipsToBounds(true);

    auto label = layout.label = ui::Label::create();
    label->setText(VoruzaColorAppModel::localizedString("COLOR"));
    label->setTextAlignment(cg::TextAlignment::Center);
    top->addSubview(label);
    layout.labelCentre = pin(label, LayoutAttribute::CenterX, top, LayoutAttribute::CenterX);
    pin(label, LayoutAttribute::CenterY, top, LayoutAttribute::CenterY);
    pinSize(label, LayoutAttribute::Width, 160);
    pinSize(label, LayoutAttribute::Height, 30);

    auto exit = layout.exit = ui::Button::buttonWithType(ui::ButtonType::System);
    exit->setTitle(VoruzaColorAppModel::localizedString("PANEL_EXIT"), ui::ControlStateNormal);
    exit->setAccessibilityLabel(std::string("exitColorPanel"));
    top->addSubview(exit);
    pin(exit, LayoutAttribute::Leading, top, LayoutAttribute::Leading, 8);
    pin(exit, LayoutAttribute::CenterY, top, LayoutAttribute::CenterY);
    pinSize(exit, LayoutAttribute::Width, 64);
    pinSize(exit, LayoutAttribute::Height, 44);

    auto ok = layout.ok = ui::Button::buttonWithType(ui::ButtonType::System);
    ok->setTitle(VoruzaColorAppModel::localizedString("PANEL_OK"), ui::ControlStateNormal);
    ok->setAccessibilityLabel(std::string("okColorPanel"));
    top->addSubview(ok);
    // Trailing offsets are negative to move inwards. In a bar 320 wide, OK ends at 312 and starts
    // at 268; the swatch, 4 to its left, spans 236 to 264.
    pin(ok, LayoutAttribute::Trailing, top, LayoutAttribute::Trailing, -8);
    pin(ok, LayoutAttribute::CenterY, top, LayoutAttribute::CenterY);
    pinSize(ok, LayoutAttribute::Width, 44);
    pinSize(ok, LayoutAttribute::Height, 44);

    // The frame is given as well as the constraints, because viewDidLoad halves its width for the
    // corner radius before a layout pass has to have run.
    auto swatch = layout.swatch = ui::View::create({0, 0, 28, 28});
    swatch->setAccessibilityLabel(std::string("currentColorView"));
    top->addSubview(swatch);
    pin(swatch, LayoutAttribute::Trailing, ok, LayoutAttribute::Leading, -4);
    pin(swatch, LayoutAttribute::CenterY, top, LayoutAttribute::CenterY);
    pinSize(swatch, LayoutAttribute::Width, 28);
    pinSize(swatch, LayoutAttribute::Height, 28);
}

// The tab row under the title bar, its three tabs, and the content area that fills the rest.
void buildTabRowAndContent(PanelLayout& layout)
{
    const auto& root = layout.root;
    auto header = layout.header = ui::View::create();
    root->addSubview(header);
    pin(header, LayoutAttribute::Top, layout.top, LayoutAttribute::Bottom);
    pin(header, LayoutAttribute::Leading, root, LayoutAttribute::Leading);
    pin(header, LayoutAttribute::Trailing, root, LayoutAttribute::Trailing);
    // Kept as an outlet because the row collapses to 0 when the host offers a single page; the
    // clipping below then hides its contents.
    layout.subHeight = pinSize(header, LayoutAttribute::Height, kHeaderRowHeight);
    header->setClipsToBounds(true);

    auto placeholder = layout.placeholder = ui::View::create();
    placeholder->setClipsToBounds(true);
    root->addSubview(placeholder);
    // Hung from the bottom of the tab row, so the content area takes over the row's space when its
    // height becomes 0.
    pin(placeholder, LayoutAttribute::Top, header, LayoutAttribute::Bottom);
    pin(placeholder, LayoutAttribute::Leading, root, LayoutAttribute::Leading);
    pin(placeholder, LayoutAttribute::Trailing, root, LayoutAttribute::Trailing);
    pin(placeholder, LayoutAttribute::Bottom, root, LayoutAttribute::Bottom);

    const char* names[3] = {"colorWheelTab", "myThemesTab", "exploreTab"};
    for (long tag = 0; tag < 3; ++tag) {
        auto tab = VoruzaColorHeaderButton::create();
        // No nib loads this button, so the call that a nib loader would make is made here.
        tab->awakeFromNib();
        tab->setTag(tag);
        tab->setAccessibilityLabel(std::string(names[tag]));
        // The tabs get no constraints. updateButtonsFrame sets their frames later, since their
        // widths depend on the titles.
        header->addSubview(tab);
        layout.tabs[tag] = tab;
    }
}

// The panel hears its tabs and the title bar's buttons, and takes the layout's views and constraints as outlets.
void connectPanel(VoruzaColorViewController& panel, const PanelLayout& layout)
{
    // The panel's own view tree stores these handlers, so a strong pointer here would form a cycle
    // and the panel would never be freed.
    std::weak_ptr<VoruzaColorViewController> weakPanel =
        std::static_pointer_cast<VoruzaColorViewController>(panel.shared_from_this());
    for (const auto& tab : layout.tabs) {
        // The tab stores this handler itself, so it is held weakly too. The handler passes it on
        // because viewControlAction reads its tag.
        std::weak_ptr<ui::Button> weakTab = tab;
        tab->addTarget(ns::Selector(&panel, "viewControlAction:",
                                    [weakPanel, weakTab] {
                                        auto self = weakPanel.lock();
                                        auto button = weakTab.lock();
                                        if (self && button) {
                                            self->viewControlAction(*button);
                                        }
                                    }),
                       ui::ControlEventTouchUpInside);
    }
    layout.ok->addTarget(ns::Selector(&panel, "pickerColorChanged:",
                                      [weakPanel] {
                                          if (auto self = weakPanel.lock()) {
                                              self->pickerColorChanged();
                                          }
                                      }),
                         ui::ControlEventTouchUpInside);
    layout.exit->addTarget(ns::Selector(&panel, "exitView:",
                                        [weakPanel] {
                                            if (auto self = weakPanel.lock()) {
                                                self->exitView();
                                            }
                                        }),
                           ui::ControlEventTouchUpInside);
    // Until these assignments the outlets are null, which is why methods that can run before the
    // view loads, such as paintCurrentColor, test them first.
    panel.placeholderView = layout.placeholder;
    panel.headerView = layout.header;
    panel.topHeaderView = layout.top;
    panel.colorWheelButton = layout.tabs[0];
    panel.myThemesButton = layout.tabs[1];
    panel.exploreButton = layout.tabs[2];
    panel.currentColorView = layout.swatch;
    panel.colorLabel = layout.label;
    panel.exitButton = layout.exit;
    panel.okButton = layout.ok;
    panel.topToolbarTopConstraint = layout.topConstraint;
    panel.subHeaderHeightConstraint = layout.subHeight;
    panel.topHeaderViewHeightConstraint = layout.topHeight;
    panel.colorLabelCenterXConstraint = layout.labelCentre;
}

// The layout resource: title bar (exit, title, current colour, OK), the tab row and the content area.
std::vector<std::shared_ptr<ns::Object>> loadLayout(ns::Object* owner)
{
    PanelLayout layout;
    layout.root = ui::View::create({0, 0, kPanelWidth, kPanelHeight});
    layout.root->setBackgroundColor(ui::Color{1, 1, 1, 1});
    buildTitleBar(layout);
    buildTabRowAndContent(layout);
    // Handlers and outlets are set only for an owner that is this kind of panel; with another
    // owner, or none, the result is the bare view tree.
    if (auto* panel = dynamic_cast<VoruzaColorViewController*>(owner)) {
        connectPanel(*panel, layout);
    }
    return {layout.root};
}

} // namespace

void VoruzaColorViewController::registerLayout()
{
    // The initialiser of a local static runs once per process, so opening further panels does not
    // register the layout again.
    static const bool registered = [] {
        ui::Nib::registerNib(kLayoutName, loadLayout, VoruzaColorAppModel::getFrameworkBundle());
        return true;
    }();
    static_cast<void>(registered);
}

// --- Creation ---------------------------------------------------------------------------------------------

std::shared_ptr<VoruzaColorViewController> VoruzaColorViewController::create()
{
    auto panel = make<VoruzaColorViewController>();
    // commonInit calls shared_from_this, which needs a shared_ptr that already owns the panel, so
    // this work cannot be done in the constructor.
    panel->commonInit();
    return panel;
}

std::shared_ptr<VoruzaColorViewController>
VoruzaColorViewController::initWithUXConfiguration(const std::shared_ptr<VoruzaColorUXConfiguration>& configuration)
{
    // The palette goes into the shared constants, so it is not private to this panel, and a null
    // configuration leaves the present one in force. It must be set before create(), because on a
    // tablet commonInit already loads the view, and viewDidLoad reads the colours.
    if (configuration) {
        VoruzaColorConstants::sharedConstants()->setUxColors(configuration->copy());
    }
    return create();
}

VoruzaColorViewController::~VoruzaColorViewController()
{
    // The observers were registered under this pointer. Their blocks hold the panel weakly and
    // would do nothing after its death, but without this call the entries would stay in the
    // centre.
    ns::NotificationCenter::defaultCenter().removeObserver(this);
}

void VoruzaColorViewController::commonInit()
{
    appThemes_.clear();
    VoruzaColorSyncManager::sharedManager().initializeLocalStorage();
    VoruzaColorAppModel::sharedModel().fetchExploreThemes([](bool) {});
    // The picker does not exist yet, so this sets only the panel's own initial and current colour
    // to black; there is no swatch to paint either.
    setInitialColor(ui::Color{0, 0, 0, 1});
    setVoruzaColorClientInfo();
    currentVC_.reset();
    // A scene of an unexpected type leaves the pointer null. Many methods below therefore test
    // colorPickerVC_ and then do nothing or return a default.
    colorPickerVC_ = std::dynamic_pointer_cast<VoruzaColorDesignerMainViewController>(
        VoruzaColorStoryboard::instantiateViewControllerWithIdentifier(
            VoruzaColorDesignerMainViewController::kStoryboardID));
    exploreVC_ = std::dynamic_pointer_cast<VoruzaColorExploreViewController>(
        VoruzaColorStoryboard::instantiateViewControllerWithIdentifier(
            VoruzaColorExploreViewController::kStoryboardID));
    myThemesVC_ = std::dynamic_pointer_cast<VoruzaColorMyThemesViewController>(
        VoruzaColorStoryboard::instantiateViewControllerWithIdentifier(
            VoruzaColorMyThemesViewController::kStoryboardID));
    pickerNavVC_ = ui::NavigationController::create(colorPickerVC_);
    pickerNavVC_->setNavigationBarHidden(true);
    currentSelectedVC_.reset();
    // This setter and the next pass their value to colorPickerVC_ and drop it when that is null,
    // so they have to follow its creation.
    setInitialPickerType(0);
    setColorPickerTypes(7);
    setDismissWhenColorChosen(false);
    showHeaderOnIpad_ = true;
    if (isTablet()) {
        // The view loads here, before the host has set any option.
        view()->setFrame({0, 0, kPanelWidth, kPanelHeight});
        setPreferredContentSize({kPanelWidth, kPanelHeight});
    }
    std::weak_ptr<VoruzaColorViewController> weakSelf =
        std::static_pointer_cast<VoruzaColorViewController>(shared_from_this());
    // Either notification leads to the library tab being retitled with the current library's name.
    for (const char* name : {"InitialSyncDone", VoruzaColorDesignCurrentLibraryChangedNotification}) {
        ns::NotificationCenter::defaultCenter().addObserver(this, name, nullptr, [weakSelf](const ns::Notification&) {
            if (auto self = weakSelf.lock()) {
                self->handleLibraryNameChange();
            }
        });
    }
}

void VoruzaColorViewController::setVoruzaColorClientInfo()
{
    auto info = VoruzaColorClientInfo::sharedInstance();
    auto identity = VoruzaAuthIdentityManagementService::sharedService();
    // The key is filled in before the shared client info goes to the sync manager. A missing
    // identity service and a missing client id are treated alike.
    info->setVoruzaColorRESTApiKey(identity ? identity->clientID().value_or("") : "");
    VoruzaColorSyncManager::sharedManager().setVoruzaColorClientInfo(info);
}

// --- The view ---------------------------------------------------------------------------------------------

void VoruzaColorViewController::loadView()
{
    // The base class runs first, and the root from the layout then replaces its view. When the
    // layout yields no view, the base one stays.
    ui::ViewController::loadView();
    registerLayout();
    auto objects = ui::Nib::loadNibNamed(kLayoutName, this, VoruzaColorAppModel::getFrameworkBundle());
    if (auto root = objects.empty() ? nullptr : std::dynamic_pointer_cast<ui::View>(objects.front())) {
        setView(root);
    }
    // The constraint is an outlet, so it is set only once the layout has been loaded above. On a
    // tablet the offset stays at 0.
    if (!isTablet() && topToolbarTopConstraint) {
        voruzacolor::setConstant(topToolbarTopConstraint, kPhoneStatusBarHeight);
    }
}

void VoruzaColorViewController::viewDidLoad()
{
    ui::ViewController::viewDidLoad();
    const auto& o = colorPickerViewOptions_;
    // One page needs no tab row. The values 1, 2 and 4 have a single bit set, while 3, 5, 6 and 7
    // offer a choice between pages.
    disableHeader_ = o == 1 || o == 2 || o == 4;
    // A tablet reports colours as they change and finishes in viewWillDisappear, so it does
    // without OK, the preview swatch and exit.
    if (isTablet()) {
        okButton->setHidden(true);
        currentColorView->setHidden(true);
        exitButton->setHidden(true);
    }
    auto self = std::static_pointer_cast<VoruzaColorViewController>(shared_from_this());
    if (colorPickerVC_) {
        colorPickerVC_->setDelegate(self);
    }
    exploreVC_->setDelegate(self);
    myThemesVC_->setDelegate(self);
    // All three children are attached now and stay attached; switching tabs later only swaps their
    // views in the content area.
    for (const std::shared_ptr<ui::ViewController>& child :
         {std::static_pointer_cast<ui::ViewController>(pickerNavVC_),
          std::static_pointer_cast<ui::ViewController>(exploreVC_),
          std::static_pointer_cast<ui::ViewController>(myThemesVC_)}) {
        addChildViewController(child);
        child->didMoveToParentViewController(this);
    }
    // No bits set counts as all three pages. disableHeader_ needs no second look here, because it
    // is false for 0 just as it is for 7.
    if (colorPickerViewOptions_ == 0) {
        setColorPickerViewOptions(7);
    }
    myThemesVC_->setColorPickerOptions(colorPickerViewOptions_);
    exploreVC_->setColorPickerOptions(colorPickerViewOptions_);
    // Has to follow the default above, since it tests the options bit by bit and would otherwise
    // find no page to offer.
    initializeButtonsBasedOnViewOptions();

    // Half the width turns the square swatch into a circle: 28 / 2 gives a radius of 14.
    currentColorView->layer()->setCornerRadius(currentColorView->frame().width() / 2);
    currentColorView->setClipsToBounds(true);
    paintCurrentColor(initialVoruzaColor_);

    const auto colors = VoruzaColorConstants::sharedConstants()->uxColors();
    // Both dividers start with a width of 0. viewDidAppear stretches them to the view's width once
    // that is settled.
    headerViewDividerMid_ = ui::View::create({0, topToolbarTopConstraint->constant() + 44 - 1, 0, 1});
    headerViewDividerBottom_ = ui::View::create({0, 45, 0, 1});
    headerViewDividerMid_->setBackgroundColor(colors->superLightNeutralTone);
    headerViewDividerBottom_->setBackgroundColor(colors->superLightNeutralTone);
    topHeaderView->addSubview(headerViewDividerMid_);
    if (!disableHeader_) {
        headerView->addSubview(headerViewDividerBottom_);
        voruzacolor::setConstant(subHeaderHeightConstraint, kHeaderRowHeight);
    } else {
        voruzacolor::setConstant(subHeaderHeightConstraint, 0);
    }
    // The picker holds the harmony settings. They are read back from it and handed to the other
    // two pages, so all three work with the same rules.
    if (colorPickerViewOptions_ & 1) {
        colorPickerVC_->setHarmonyOptions(harmonyRuleOptions());
        myThemesVC_->setHarmonyOptions(harmonyRuleOptions());
        exploreVC_->setHarmonyOptions(harmonyRuleOptions());
        colorPickerVC_->setDefaultHarmonyRule(initialHarmonyRule());
    }
    std::weak_ptr<VoruzaColorViewController> weakSelf = self;
    ns::NotificationCenter::defaultCenter().addObserver(this, kOrientationNotification, nullptr,
                                                        [weakSelf](const ns::Notification&) {
                                                            if (auto panel = weakSelf.lock()) {
                                                                panel->deviceOrientationDidChange();
                                                            }
                                                        });
    isDeviceOrientationChanged_ = false;
    // If the user picks nothing, this is the colour that exitView, or a tablet panel that closes,
    // carries over to the next opening.
    currentVoruzaColor_ = initialVoruzaColor_;
    colorLabel->setFont(VoruzaColorViewConstants::uiLightFontWithSize(20));
    colorLabel->setTextColor(colors->darkNeutralTone);
    topHeaderView->setBackgroundColor(colors->offWhite);
    headerView->setBackgroundColor(colors->offWhite);
    // Cleared at the end, because setting default options and correcting the starting tab above
    // both raise this flag, although the header has just been built from those values.
    configurationOptionsChanged_ = false;
}

// --- Header -----------------------------------------------------------------------------------------------

void VoruzaColorViewController::initializeButtonsBasedOnViewOptions()
{
    // The buttons are null until the view has loaded. viewDidLoad makes this call itself, so
    // nothing is lost by returning.
    if (!isViewLoaded()) {
        return;
    }
    // Bit 1 is the wheel, 2 my themes and 4 explore. The blocks below also move the starting tab
    // off a page that is not offered, and they depend on their order. With options 1 the first
    // block sets 1 and the last changes it to 0, the wheel. With options 6 a start of 0 becomes 1,
    // and with options 3 a start of 2 becomes 0.
    const std::uint64_t o = colorPickerViewOptions_;
    for (const auto& button : {colorWheelButton, exploreButton, myThemesButton}) {
        button->setHidden(true);
        button->setSelected(false);
    }
    headerButtons_.clear();
    if (o & 1) {
        // A lone page gets no visible tab and no entry in headerButtons_, here and in the two
        // blocks below, so updateButtonsFrame then has nothing to place.
        if (o == 1) {
            setInitialColorPickerView(1);
        } else {
            colorWheelButton->setAccessibilityLabel(std::string("OpenColorWheel"));
            colorWheelButton->setTitle(VoruzaColorAppModel::localizedString("MENU_ITEM_PICKER"),
                                       ui::ControlStateNormal);
            colorWheelButton->setHidden(false);
            headerButtons_.push_back(colorWheelButton);
        }
    } else if (initialColorPickerView_ == 0) {
        setInitialColorPickerView(1);
    }
    if (o & 4) {
        if (o == 4) {
            setInitialColorPickerView(2);
        } else {
            exploreButton->setAccessibilityLabel(std::string("OpenExplore"));
            exploreButton->setTitle(VoruzaColorAppModel::localizedString("MENU_ITEM_THEMES"), ui::ControlStateNormal);
            exploreButton->setHidden(false);
            headerButtons_.push_back(exploreButton);
        }
    } else if (initialColorPickerView_ == 2) {
        setInitialColorPickerView(0);
    }
    if (o & 2) {
        if (o == 2) {
            setInitialColorPickerView(1);
        } else {
            myThemesButton->setAccessibilityLabel(std::string("OpenMyThemes"));
            auto library = bridge()->currentLibrary();
            // A signed-out user may have no library, and a library may have no name or an empty
            // one; in these cases the tab shows the general localised title.
            const auto name = library ? library->name() : std::nullopt;
            myThemesButton->setTitle(
                name && !name->empty() ? *name : VoruzaColorAppModel::localizedString("MENU_ITEM_MYLIBRARY"),
                ui::ControlStateNormal);
            myThemesButton->setHidden(false);
            headerButtons_.push_back(myThemesButton);
        }
    } else if (initialColorPickerView_ == 1) {
        setInitialColorPickerView(0);
    }
}

void VoruzaColorViewController::updateButtonsFrame()
{
    if (!isViewLoaded()) {
        return;
    }
    const cg::Font font = VoruzaColorViewConstants::uiLightFontWithSize(14);
    auto widthOf = [&font](const std::string& text) { return cg::measureText(text, cg::TextStyle{font}).width; };
    // Whole units: the running sum is cut to an integer after each tab, so fractions of a text
    // width do not build up.
    long total = 0;
    std::vector<double> widths;
    std::vector<bool> shortened;
    for (const auto& button : headerButtons_) {
        button->titleLabel()->setFont(font);
        double w = widthOf(button->currentTitle().value_or(""));
        bool isShort = false;
        // Long library names would push the row out of the panel. Above 100 the tab is measured as
        // if it read "My Themes" and later gets a fixed width of 100, while its real title stays.
        if (button->accessibilityLabel() == std::optional<std::string>("OpenMyThemes") && w > 100) {
            w = widthOf("My Themes");
            isShort = true;
        }
        total = static_cast<long>(static_cast<double>(total) + w + 10);
        widths.push_back(w);
        shortened.push_back(isShort);
    }
    // Centres the row; 52 is two gaps of 26, as three tabs have. With text widths 50, 60 and 66,
    // total is 60 + 70 + 76 = 206, so in a header 320 wide x starts at (320 - 258) / 2 = 31. A row
    // wider than the header starts at 0.
    double x = std::max(0.0, std::trunc((headerView->frame().width() - (static_cast<double>(total) + 52)) * 0.5));
    for (std::size_t i = 0; i < headerButtons_.size(); ++i) {
        const double w = widths[i];
        // Unlike the pinned views, a tab is placed by its frame, so autoresizing has to be on for
        // the frame to hold.
        headerButtons_[i]->setTranslatesAutoresizingMaskIntoConstraints(true);
        headerButtons_[i]->setFrame({x, 0, shortened[i] ? 100.0 : w + 10, kHeaderRowHeight});
        // Continuing the example, the tabs start at 31, 117 and 213. The step uses the measured
        // width even for a shortened tab, which does not disturb another one because the library
        // tab is last in headerButtons_.
        x = std::trunc(x + w + 10 + 26);
    }
}

void VoruzaColorViewController::configureLayoutBasedOnLaunchOptions()
{
    // Comes before the early return, because the user may have signed in or out since the last
    // appearance without an option having changed.
    static_cast<void>(enableDesignLibrariesBasedOnCloud());
    if (!configurationOptionsChanged_) {
        return;
    }
    initializeButtonsBasedOnViewOptions();
    updateButtonsFrame();
    if (colorPickerVC_) {
        colorPickerVC_->setColorPickerTypes(colorPickerVC_->colorPickerTypes());
    }
    // Lowered after initializeButtonsBasedOnViewOptions, which may raise it again when it corrects
    // the starting tab.
    configurationOptionsChanged_ = false;
    bridge()->refreshAccessTokenwithSync(VoruzaColorLibrarySync::Skip);
    // The current library is refreshed before its name is read for the tab title in the next call.
    bridge()->refreshCurrentLibrary();
    handleLibraryNameChange();
}

// --- Appearing --------------------------------------------------------------------------------------------

void VoruzaColorViewController::viewWillAppear(bool animated)
{
    ui::ViewController::viewWillAppear(animated);
    configureLayoutBasedOnLaunchOptions();
    // Kept invisible until viewDidAppear has sized the header and chosen a tab, so the unfinished
    // layout does not show.
    view()->setAlpha(0);
    rebuildAppThemes();
}

void VoruzaColorViewController::rebuildAppThemes()
{
    auto& collection = *VoruzaColorAppModel::sharedModel().appThemeCollection;
    // The collection belongs to the shared model and outlives this appearance; without clearing
    // it, each opening would add the same themes again.
    collection.removeAllObjects();
    for (const auto& entry : appThemes_) {
        std::vector<cg::Color> colors;
        std::string name;
        std::string author;
        // Entries may be of either of two types. any_cast on a pointer gives null for a wrong type
        // instead of throwing, so an unknown entry or an empty pointer falls through to continue
        // and is left out.
        if (const auto* theme = std::any_cast<std::shared_ptr<VoruzaColorTheme>>(&entry); theme && *theme) {
            colors = (*theme)->colors();
            name = (*theme)->name();
            author = (*theme)->author();
        } else if (const auto* app = std::any_cast<std::shared_ptr<VoruzaColorAppTheme>>(&entry); app && *app) {
            colors = (*app)->swatchColors;
            name = (*app)->title;
            author = (*app)->authorName;
        } else {
            continue;
        }
        auto model = VoruzaColorThemeModel::create();
        model->generateRandomColors();
        const auto& slots = *model->colors();
        std::size_t i = 0;
        // At most five colours are taken over. A theme with seven loses its last two; one with
        // three fills slots 0 to 2, and the second loop makes slots 3 and 4 black in place of the
        // generated colours.
        for (; i < 5 && i < colors.size() && i < slots.size(); ++i) {
            slots[i]->setRawR(colors[i].red, colors[i].green, colors[i].blue);
        }
        for (; i < 5 && i < slots.size(); ++i) {
            slots[i]->setRawR(0, 0, 0);
        }
        // The number is the theme's place in the collection, not a count of unnamed ones: after
        // two accepted themes, an unnamed third gets 3. Skipped entries do not count.
        model->setLabel(name.empty() ? VoruzaColorAppModel::localizedString("App Theme ") +
                                           std::to_string(collection.count() + 1)
                                     : name);
        if (!author.empty()) {
            model->setAuthorName(author);
        }
        collection.addObject(model);
    }
}

void VoruzaColorViewController::viewDidAppear(bool animated)
{
    ui::ViewController::viewDidAppear(animated);
    // Worked out again, because the host may have changed the options after viewDidLoad, which on
    // a tablet has run by the time create() returns.
    const auto o = colorPickerViewOptions_;
    disableHeader_ = o == 1 || o == 2 || o == 4;
    const double width = view()->frame().width();
    const ui::Rect mid = headerViewDividerMid_->frame();
    headerViewDividerMid_->setFrame({mid.minX(), mid.minY(), width, mid.height()});
    if (disableHeader_) {
        headerViewDividerBottom_->removeFromSuperview();
        voruzacolor::setConstant(subHeaderHeightConstraint, 0);
    } else {
        const ui::Rect bottom = headerViewDividerBottom_->frame();
        headerViewDividerBottom_->setFrame({bottom.minX(), 45, width, bottom.height()});
        voruzacolor::setConstant(subHeaderHeightConstraint, kHeaderRowHeight);
        // updateButtonsFrame centres the tabs within headerView's present width, so pending
        // constraints must be resolved first.
        view()->layoutIfNeeded();
        updateButtonsFrame();
        headerView->addSubview(headerViewDividerBottom_);
    }
    if (isTablet()) {
        voruzacolor::setConstant(colorLabelCenterXConstraint, 0);
    }
    view()->layoutIfNeeded();
    // The starting tab is opened as if it had been pressed. This works for a hidden button too,
    // because viewControlAction uses only its tag; a value other than 1 or 2 opens the wheel.
    viewControlAction(initialColorPickerView_ == 2   ? *exploreButton
                      : initialColorPickerView_ == 1 ? *myThemesButton
                                                     : *colorWheelButton);
    view()->setAlpha(1);
}

void VoruzaColorViewController::viewWillDisappear(bool animated)
{
    ui::ViewController::viewWillDisappear(animated);
    // A tablet panel has no visible exit or OK, so its disappearance is the end of the choice: the
    // last colour becomes the starting colour, and the delegate is told.
    if (isTablet()) {
        setInitialVoruzaColor(currentVoruzaColor_);
        tellDismiss();
    }
}

void VoruzaColorViewController::viewDidLayoutSubviews()
{
    if (isTablet()) {
        // The frame is written only when it differs, since setting it on every pass could ask for
        // another layout and never settle.
        if (view()->frame() != ui::Rect{0, 0, kPanelWidth, kPanelHeight}) {
            view()->setFrame({0, 0, kPanelWidth, kPanelHeight});
        }
        setPreferredContentSize({kPanelWidth, kPanelHeight});
        voruzacolor::setConstant(topToolbarTopConstraint, 0);
        // Checked at each layout pass, so a change of showHeaderOnIpad_ takes effect without
        // rebuilding the title bar.
        voruzacolor::setConstant(topHeaderViewHeightConstraint, showHeaderOnIpad_ ? kTitleBarHeight : 0);
    }
    // The picker adapts here, after the panel's own size has been set, and clearing the flag keeps
    // later layout passes from repeating the work.
    if (isDeviceOrientationChanged_) {
        if (colorPickerVC_) {
            colorPickerVC_->updateFrameOnOrientationChange();
        }
        isDeviceOrientationChanged_ = false;
    }
    ui::ViewController::viewDidLayoutSubviews();
}

unsigned long VoruzaColorViewController::supportedInterfaceOrientations() const
{
    // A bit mask: the tablet's 30 is 2 + 4 + 8 + 16, so it includes the phone's single 2.
    return isTablet() ? 30 : 2;
}

// --- Tabs -------------------------------------------------------------------------------------------------

void VoruzaColorViewController::viewControlAction(ui::Button& sender)
{
    // Whatever was pushed on top of the picker is dropped at each tab press, so coming back to the
    // wheel shows the designer itself.
    static_cast<void>(pickerNavVC_->popToRootViewControllerAnimated(false));
    // With fewer than two tabs the row is collapsed and the divider is not needed in it.
    if (headerButtons_.size() > 1) {
        headerView->bringSubviewToFront(headerViewDividerBottom_.get());
    }
    // Written directly and not through the setter, so a tab press does not count as a
    // configuration change. The panel will open on this tab the next time it appears.
    initialColorPickerView_ = static_cast<std::uint64_t>(sender.tag());
    std::shared_ptr<ui::ViewController> target;
    if (sender.tag() == 2) {
        target = exploreVC_;
    } else if (sender.tag() == 1) {
        target = myThemesVC_;
    } else {
        target = pickerNavVC_;
    }
    colorWheelButton->setSelected(target == pickerNavVC_);
    exploreButton->setSelected(target == exploreVC_);
    myThemesButton->setSelected(target == myThemesVC_);
    auto previous = currentSelectedVC_;
    currentSelectedVC_ = target;
    // The page is already on show, for instance when the panel reappears, so it is only fitted to
    // the content area and no fade or appearance calls are made.
    if (target == currentVC_) {
        const ui::Rect frame = target->view()->frame();
        target->view()->setFrame(
            {frame.minX(), frame.minY(), placeholderView->frame().width(), placeholderView->frame().height()});
    } else {
        currentVC_ = target;
        addChild(target, previous);
    }
}

void VoruzaColorViewController::addChild(const std::shared_ptr<ui::ViewController>& child,
                                         const std::shared_ptr<ui::ViewController>& withChildToRemove)
{
    // Asking for the view loads it if this page has not been shown before. Its origin is kept, and
    // only the size follows the content area.
    auto childView = child->view();
    const ui::Rect frame = childView->frame();
    childView->setFrame(
        {frame.minX(), frame.minY(), placeholderView->frame().width(), placeholderView->frame().height()});
    childView->setAlpha(0);
    // The child hears of its appearance by hand: begin comes before its view enters the tree, and
    // the matching end comes in the completion block, after the fade.
    child->beginAppearanceTransition(true, true);
    placeholderView->addSubview(childView);
    // The block outlives this call, so it holds both controllers weakly and copes with either
    // being gone when the fade ends.
    std::weak_ptr<ui::ViewController> weakOld = withChildToRemove;
    std::weak_ptr<ui::ViewController> weakNew = child;
    ui::View::animateWithDuration(
        kTabFade, [childView] { childView->setAlpha(1); },
        [weakOld, weakNew](bool) {
            if (auto added = weakNew.lock()) {
                added->endAppearanceTransition();
            }
            auto old = weakOld.lock();
            // The first tab opened has no predecessor, so there is nothing to take out. The old
            // page otherwise stays beneath the new one until the fade is over, which avoids a
            // blank content area.
            if (!old || old == weakNew.lock() || !old->isViewLoaded()) {
                return;
            }
            old->beginAppearanceTransition(false, false);
            old->view()->removeFromSuperview();
            old->endAppearanceTransition();
        });
}

// --- Host options -----------------------------------------------------------------------------------------

void VoruzaColorViewController::setColorPickerViewOptions(std::uint64_t options)
{
    // The options are only stored here. The header changes when viewDidLoad or the next
    // viewWillAppear builds it from them.
    colorPickerViewOptions_ = options;
    configurationOptionsChanged_ = true;
}

void VoruzaColorViewController::setInitialColorPickerView(std::uint64_t view)
{
    initialColorPickerView_ = view;
    configurationOptionsChanged_ = true;
}

std::uint64_t VoruzaColorViewController::colorPickerTypes() const
{
    // Without a picker the getter reports 7, the same value that commonInit sets.
    return colorPickerVC_ ? colorPickerVC_->colorPickerTypes() : 7;
}

void VoruzaColorViewController::setColorPickerTypes(std::uint64_t types)
{
    if (colorPickerVC_) {
        colorPickerVC_->setColorPickerTypes(types);
    }
    // Raised even without a picker, so the next appearance goes through the whole configuration
    // again.
    configurationOptionsChanged_ = true;
}

std::uint64_t VoruzaColorViewController::initialPickerType() const
{
    return colorPickerVC_ ? colorPickerVC_->initialPickerType() : 0;
}

void VoruzaColorViewController::setInitialPickerType(std::uint64_t type)
{
    if (colorPickerVC_) {
        colorPickerVC_->setInitialPickerType(type);
    }
}

std::uint64_t VoruzaColorViewController::harmonyRuleOptions() const
{
    // The harmony settings have no copy in the panel; 3 is reported when there is no picker to
    // ask.
    return colorPickerVC_ ? colorPickerVC_->harmonyOptions() : 3;
}

void VoruzaColorViewController::setHarmonyRuleOptions(std::uint64_t options)
{
    if (colorPickerVC_) {
        colorPickerVC_->setHarmonyOptions(options);
    }
}

std::uint64_t VoruzaColorViewController::initialHarmonyRule() const
{
    return colorPickerVC_ ? colorPickerVC_->defaultHarmonyRule() : 0;
}

void VoruzaColorViewController::setInitialHarmonyRule(std::uint64_t rule)
{
    if (colorPickerVC_) {
        colorPickerVC_->setDefaultHarmonyRule(rule);
    }
}

ui::Color VoruzaColorViewController::initialColor() const
{
    return initialVoruzaColor_ ? initialVoruzaColor_->uicolor() : ui::Color{0, 0, 0, 1};
}

void VoruzaColorViewController::setInitialColor(const ui::Color& color)
{
    // Wraps the platform colour and takes the same path as a colour object, so the fields, swatch
    // and picker are updated together.
    setInitialVoruzaColor(VoruzaColor::initWithColor(color));
}

void VoruzaColorViewController::setInitialVoruzaColor(const std::shared_ptr<VoruzaColor>& color)
{
    // OK before any colour was set commits none; the panel still opens next time on the colour last committed.
    if (!color) {
        return;
    }
    // Initial colour, current colour, swatch and the picker's starting colour change together. If
    // one were left out, the preview or the next opening would show a different colour from the
    // one the panel reports.
    initialVoruzaColor_ = color;
    currentVoruzaColor_ = color;
    paintCurrentColor(color);
    if (colorPickerVC_) {
        colorPickerVC_->setInitialColor(color);
    }
}

std::optional<ui::Color> VoruzaColorViewController::currentColor() const
{
    return uiColorOf(currentVoruzaColor_);
}

std::shared_ptr<VoruzaCloud> VoruzaColorViewController::cloud() const
{
    return bridge()->cloud();
}

void VoruzaColorViewController::setCloud(std::shared_ptr<VoruzaCloud> cloud)
{
    bridge()->setCloud(std::move(cloud));
    // Repeats the sign-in check and the retitling, since another cloud may come with another
    // library.
    static_cast<void>(enableDesignLibrariesBasedOnCloud());
}

void VoruzaColorViewController::setColorHistory(const std::vector<ui::Color>& colors)
{
    // An empty list is ignored, so a host cannot use this call to clear the history.
    if (colorPickerVC_ && !colors.empty()) {
        colorPickerVC_->setColorHistory(colors);
    }
}

void VoruzaColorViewController::appendToColorHistory(const std::vector<ui::Color>& colors)
{
    if (colorPickerVC_ && !colors.empty()) {
        colorPickerVC_->appendToColorHistory(colors);
    }
}

std::optional<std::vector<ui::Color>> VoruzaColorViewController::colorHistory() const
{
    // nullopt means that there is no picker to ask, which differs from a history with no colours
    // in it.
    if (!colorPickerVC_) {
        return std::nullopt;
    }
    return colorPickerVC_->colorHistory();
}

void VoruzaColorViewController::paintCurrentColor(const std::shared_ptr<VoruzaColor>& color)
{
    // A null colour leaves the swatch as it is. The first test covers calls made before the view
    // has loaded, such as the one from commonInit.
    if (currentColorView && color) {
        currentColorView->setBackgroundColor(color->uicolor());
    }
}

// --- Colour flow ------------------------------------------------------------------------------------------

void VoruzaColorViewController::tellColorChanged()
{
    // The delegate is held weakly, so once the host is gone the news is dropped. The colour passed
    // may be nullopt.
    if (auto delegate = delegate_.lock()) {
        delegate->colorPickerControllerColorChanged(uiColorOf(currentVoruzaColor_));
    }
}

void VoruzaColorViewController::tellColorSet()
{
    if (auto delegate = delegate_.lock()) {
        delegate->colorPickerControllerColorSet(uiColorOf(currentVoruzaColor_));
    }
}

void VoruzaColorViewController::tellDismiss()
{
    if (auto delegate = delegate_.lock()) {
        delegate->dismissColorPickerController(*this);
    }
}

void VoruzaColorViewController::paintCurrentColorSoon(const std::shared_ptr<VoruzaColor>& color)
{
    std::weak_ptr<VoruzaColorViewController> weakSelf =
        std::static_pointer_cast<VoruzaColorViewController>(shared_from_this());
    // Views may be touched only on the main thread, and a designer callback need not come from
    // there. The colour is captured, so each queued block paints the one it was queued for.
    ns::dispatch::async(ns::dispatch::mainQueue(), [weakSelf, color] {
        if (auto self = weakSelf.lock()) {
            self->paintCurrentColor(color);
        }
    });
}

void VoruzaColorViewController::designerColorChanged(const std::shared_ptr<VoruzaColor>& color)
{
    paintCurrentColorSoon(color);
    // On a phone the colour stops at the swatch: current colour and delegate stay untouched until
    // OK, so exit can still go back.
    if (isTablet()) {
        currentVoruzaColor_ = color;
        tellColorChanged();
    }
}

void VoruzaColorViewController::designerColorSet(const std::shared_ptr<VoruzaColor>& color)
{
    // Remembered for OK. pickerColorChanged commits this colour and not one that came only through
    // designerColorChanged.
    selectedVoruzaColor_ = color;
    paintCurrentColorSoon(color);
    if (isTablet()) {
        currentVoruzaColor_ = color;
        // Set is reported before changed here, while pickerColorChanged reports them the other way
        // round; a delegate should not count on one order.
        tellColorSet();
        tellColorChanged();
    }
}

void VoruzaColorViewController::designerClearColorHistory()
{
    if (auto delegate = delegate_.lock()) {
        delegate->colorPickerColorHistoryCleared();
    }
}

void VoruzaColorViewController::pickerColorChanged()
{
    // Must come first, because both reports below read currentVoruzaColor_. If the designer has
    // set no colour yet, it becomes null and the delegate receives nullopt.
    currentVoruzaColor_ = selectedVoruzaColor_ ? selectedVoruzaColor_->copy() : nullptr;
    tellColorChanged();
    tellColorSet();
    auto library = bridge()->currentLibrary();
    // Notes which library was current when the panel closed; without a library the id is emptied
    // rather than kept from last time.
    defaultLibraryId_ = library ? std::optional<std::string>(library->libraryId()) : std::nullopt;
    dismissViewControllerAnimated(true);
    tellDismiss();
    if (currentVoruzaColor_) {
        setInitialVoruzaColor(currentVoruzaColor_);
    } else {
        // Nothing was committed: the panel keeps the colour committed last for its next opening.
        currentVoruzaColor_ = initialVoruzaColor_;
    }
}

void VoruzaColorViewController::colorChosen()
{
    // Choosing a colour closes the panel only if the host has asked for that.
    if (!internalDismissWhenColorChosen_) {
        return;
    }
    // A phone still has to commit the selected colour, as OK would. A tablet has done so in
    // designerColorSet.
    if (!isTablet()) {
        pickerColorChanged();
    }
    dismissViewControllerAnimated(true);
    tellDismiss();
}

void VoruzaColorViewController::exitView()
{
    // Previews on a phone never reach currentVoruzaColor_, so this puts the swatch and the picker
    // back to the colour last committed.
    setInitialVoruzaColor(currentVoruzaColor_);
    std::weak_ptr<VoruzaColorViewController> weakSelf =
        std::static_pointer_cast<VoruzaColorViewController>(shared_from_this());
    // A preview queued by paintCurrentColorSoon can still run after the line above. Painting again
    // when the dismissal ends restores the committed colour.
    dismissViewControllerAnimated(true, [weakSelf] {
        if (auto self = weakSelf.lock()) {
            self->paintCurrentColor(self->currentVoruzaColor_);
        }
    });
    auto library = bridge()->currentLibrary();
    defaultLibraryId_ = library ? std::optional<std::string>(library->libraryId()) : std::nullopt;
    tellDismiss();
}

// --- Listed themes ----------------------------------------------------------------------------------------

void VoruzaColorViewController::editTheme(const VoruzaColorThemeModelPtr& theme)
{
    if (!theme || !colorPickerVC_) {
        return;
    }
    // The designers are reset before the theme's colour and the theme itself go in, so the new
    // values are not wiped.
    colorPickerVC_->resetDesigners();
    const auto& colors = *theme->colors();
    // The selected index may lie outside the list, for example in a theme without colours; the
    // picker then keeps its current colour.
    if (theme->selectedIndex() < colors.size()) {
        colorPickerVC_->setCurrentColor(colors[theme->selectedIndex()]);
    }
    // The picker edits a copy, so the listed theme stays as it is. The element and library ids are
    // set explicitly, which ties the copy to the same library entry.
    auto copy = theme->copy();
    copy->setElementId(theme->elementId());
    copy->setLibraryId(theme->libraryId());
    colorPickerVC_->setTheme(copy);
    if (colorWheelButton) {
        // Goes to the wheel as if its tab had been pressed. Before the view loads there is no
        // button, and the theme simply waits in the picker.
        viewControlAction(*colorWheelButton);
    }
}

void VoruzaColorViewController::setColorTheme(const VoruzaColorThemeModelPtr& theme)
{
    if (!theme || !colorPickerVC_) {
        return;
    }
    const auto& colors = *theme->colors();
    if (theme->selectedIndex() < colors.size()) {
        colorPickerVC_->setCurrentColor(colors[theme->selectedIndex()]);
    }
    // Unlike editTheme, this neither resets the designers nor sets the ids itself, and the panel
    // stays on the tab it shows.
    colorPickerVC_->setTheme(theme->copy());
}

void VoruzaColorViewController::setColorSwatch(const std::shared_ptr<VoruzaColorSwatch>& swatch)
{
    if (!swatch || !colorPickerVC_ || swatch->colors->empty()) {
        return;
    }
    // A swatch is represented by its first colour; the check for an empty list above makes front()
    // valid.
    colorPickerVC_->setCurrentColor(swatch->colors->front());
    colorPickerVC_->setSelectedColor(swatch);
}

// --- Libraries --------------------------------------------------------------------------------------------

bool VoruzaColorViewController::enableDesignLibrariesBasedOnCloud()
{
    auto auth = VoruzaUXAuthManager::sharedManager();
    // Without an auth manager the user counts as signed out.
    const bool enabled = auth && auth->isAuthenticated();
    // setCloud can bring this call before the view has loaded, when there is no tab yet.
    if (myThemesButton) {
        myThemesButton->setEnabled(enabled);
    }
    if (colorPickerVC_) {
        // Two separate questions: the host's options decide whether libraries are shown in the
        // picker, and the sign-in decides whether they can be used.
        colorPickerVC_->setColorPickerLibrariesVisible((colorPickerViewOptions_ & 2) != 0);
        colorPickerVC_->setColorPickerLibrariesSupported(enabled);
    }
    if (exploreVC_) {
        exploreVC_->setCloudFeaturesEnabled(enabled);
    }
    handleLibraryNameChange();
    return enabled;
}

void VoruzaColorViewController::handleLibraryNameChange()
{
    auto library = bridge()->currentLibrary();
    const auto name = library ? library->name() : std::nullopt;
    // Uses the same fallback title as initializeButtonsBasedOnViewOptions, so the tab reads alike
    // whichever of the two set it last.
    libraryChanged(name && !name->empty() ? *name : VoruzaColorAppModel::localizedString("MENU_ITEM_MYLIBRARY"));
}

void VoruzaColorViewController::libraryChanged(const std::string& name)
{
    std::weak_ptr<VoruzaColorViewController> weakSelf =
        std::static_pointer_cast<VoruzaColorViewController>(shared_from_this());
    ns::dispatch::async(ns::dispatch::mainQueue(), [weakSelf, name] {
        auto self = weakSelf.lock();
        // The comparison is made when the block runs, not when it is queued. Several requests for
        // the same name therefore retitle the tab once, and the rest end here.
        if (!self || !self->myThemesButton || self->myThemesButton->titleLabel()->text() == name) {
            return;
        }
        // Retitled, the tab keeps the sign-in rule: without a signed-in user it stays disabled.
        auto auth = VoruzaUXAuthManager::sharedManager();
        self->myThemesButton->setEnabled(false);
        self->myThemesButton->setTitle(name, ui::ControlStateNormal);
        self->myThemesButton->setEnabled(auth && auth->isAuthenticated());
        // A new title has a new width, and the whole row is centred on the sum of the widths, so
        // the other tabs move as well.
        self->updateButtonsFrame();
    });
}
