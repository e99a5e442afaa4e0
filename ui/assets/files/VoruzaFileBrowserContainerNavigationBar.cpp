// The folder screen's navigation bar: its buttons and title, search in the bar, the more menu and the account view.
#include "ui/assets/files/VoruzaFileBrowserContainerViewController.h"

#include "model/auth/base/VoruzaUXAuthManager.h"
#include "model/network/base/VoruzaCommonLearnedSettings.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/runloop/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/ui/containers/BarButtonItem.h"
#include "platform/ui/containers/NavigationBar.h"
#include "platform/ui/containers/NavigationController.h"
#include "platform/ui/containers/NavigationItem.h"
#include "platform/ui/containers/Toolbar.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/gestures/TapGestureRecognizer.h"
#include "platform/ui/kernel/Window.h"
#include "ui/assets/VoruzaAssetBrowser.h"
#include "ui/assets/VoruzaAssetBrowserNavigationController.h"
#include "ui/assets/common/VoruzaUXCommon.h"
#include "ui/assets/files/VoruzaBrowserScreenTexts.h"
#include "ui/assets/files/VoruzaUXFileBrowser.h"

#include <cmath>

namespace {

using voruza::browser::browserText;
using voruza::browser::lightFont;

// The bar's text grey: the cancel title, the typed text and the Done button over the phone's
// keyboard share it.
const ui::Color kBarText{63 / 255.0, 76 / 255.0, 86 / 255.0, 1};
const ui::Color kSearchTint{0x27 / 255.0, 0x95 / 255.0, 0xf5 / 255.0, 1};
const ui::Color kSearchDimming{0x1e / 255.0, 0x21 / 255.0, 0x23 / 255.0, 1};
// Both dimmings fade to this opacity: the one over the folder while the search field is empty, and
// the black one behind the more menu.
constexpr double kSearchDimmingAlpha = 0.25;
constexpr double kSearchDimmingFade = 0.25;
constexpr double kPhoneFieldHeight = 35;
constexpr double kKeyboardToolbarHeight = 44;
constexpr const char kBarAccountMenuScene[] = "VoruzaCommonAccountViewController";

// Phones, and devices that cannot tell, show the phone's bar.
bool showsPhoneBar()
{
    return ns::Device::userInterfaceIdiom() != ns::Device::Idiom::Pad;
}

// A picture that is not found becomes an empty cg::Image, so callers can build a view or read a
// size without testing for it.
cg::Image barImage(const std::string& name)
{
    return VoruzaUXCommon::imageNamed(name).value_or(cg::Image());
}

// Makes a bar button whose tap calls handler on the controller. The controller keeps such items in
// its members, so the action holds a weak pointer; a strong one would make the two keep each other
// alive. The accessibility key matters because the button shows a picture and has no text of its
// own.
template <class Me>
std::shared_ptr<ui::BarButtonItem> barImageItem(const std::shared_ptr<Me>& me, const char* image, const char* action,
                                                void (Me::*handler)(), const char* accessibilityKey)
{
    std::weak_ptr<Me> weak = me;
    auto item = ui::BarButtonItem::createWithImage(barImage(image), ui::BarButtonItemStyle::Plain,
                                                   ns::Selector(me.get(), action, [weak, handler] {
                                                       if (auto strong = weak.lock())
                                                           (strong.get()->*handler)();
                                                   }));
    item->setAccessibilityLabel(browserText(accessibilityKey));
    return item;
}

} // namespace

// Picks the navigation item to fill. The root folder's screen uses the item of the browser's
// container; a pushed folder, or a root without a browser or container, uses its own. The answer
// depends on rootCollection_, which viewDidLoad works out, so calls belong after that.
std::shared_ptr<ui::NavigationItem> VoruzaFileBrowserContainerViewController::navItem()
{
    if (rootCollection_)
        if (auto browser = assetBrowserDelegate())
            if (auto container = browser->containerViewController())
                return container->navigationItem();
    return navigationItem();
}

// Builds the bar as it looks outside search: left button, title, then the buttons on the right. It
// also drops the search field, but leaves the filter alone; resetNavigationBar calls
// exitedSearchMode for that.
void VoruzaFileBrowserContainerViewController::setupNavigationBar()
{
    auto item = navItem();
    auto browser = assetBrowserDelegate();
    if (rootCollection_) {
        // The close button goes in only where the left side is empty, so a button already there
        // stays. resetNavigationBar relies on this test and clears the left side first.
        if (browser && browser->navigationBarCloseBarButtonItem() && !item->leftBarButtonItem())
            item->setLeftBarButtonItem(browser->navigationBarCloseBarButtonItem());
        item->setTitleView(titleView_ ? titleView_ : (browser ? browser->navigationBarTitleView() : nullptr));
        if (browser)
            if (auto container = browser->containerViewController())
                container->setTitle("");
    } else {
        // targetFolder_ is not null here: viewDidLoad treats a missing or nameless folder as the
        // root, which takes the branch above.
        setTitle(targetFolder_->name());
        item->setTitle(targetFolder_->name());
        navigationItem()->setLeftBarButtonItem(nullptr);
    }
    auto me = self();
    // Both members are emptied first, so when the settings hide these buttons no old item is left
    // for the tests below, or for showMoreMenu to hang its popover on.
    accountItem_.reset();
    moreItem_.reset();
    if (!VoruzaCommonLearnedSettings::shouldHideAllNavigationBarButtonsInAssetBrowser()) {
        if (VoruzaUXAuthManager::sharedManager()->accountSwitchability() == 0)
            accountItem_ = barImageItem(me, "navbar-account", "accountToolbarButtonHandler:",
                                        &VoruzaFileBrowserContainerViewController::accountToolbarButtonHandler,
                                        "IDS_CAPTION_NAVIGATION_BAR_ACCOUNT_BUTTON_ACCESSIBILITY_LABEL");
        moreItem_ = barImageItem(me, "navbar-more", "moreToolbarButtonHandler:",
                                 &VoruzaFileBrowserContainerViewController::moreToolbarButtonHandler,
                                 "IDS_CAPTION_NAVIGATION_BAR_MORE_BUTTON_ACCESSIBILITY_LABEL");
    }
    // Search is made outside the settings test, so it stays on the bar even when the other buttons
    // are hidden.
    searchItem_ = barImageItem(me, "navbar-search", "searchToolbarButtonHandler",
                               &VoruzaFileBrowserContainerViewController::searchToolbarButtonHandler,
                               "IDS_CAPTION_NAVIGATION_BAR_SEARCH_BUTTON_ACCESSIBILITY_LABEL");
    std::vector<std::shared_ptr<ui::BarButtonItem>> right;
    // With all three items made, a Pad gets account, search, more and a phone gets search, more.
    // The phone's account item is kept in its member but not put on the bar.
    if (accountItem_ && !showsPhoneBar())
        right.push_back(accountItem_);
    right.push_back(searchItem_);
    if (moreItem_)
        right.push_back(moreItem_);
    item->setRightBarButtonItems(right);
    // Resigning comes before the reset: if the field is being edited, textFieldShouldEndEditing
    // runs and fades out the dimming over the folder.
    if (searchField_) {
        (void)searchField_->resignFirstResponder(); // the field goes either way; its answer changes nothing
        searchField_.reset();
    }
}

// Leaves search and restores the normal bar; the cancel button calls it. The old items go first,
// then setupNavigationBar builds the new ones and lets go of the field, and last the filter and
// the dimming are taken away.
void VoruzaFileBrowserContainerViewController::resetNavigationBar()
{
    auto item = navItem();
    auto browser = assetBrowserDelegate();
    if (rootCollection_) {
        auto close = browser ? browser->navigationBarCloseBarButtonItem() : nullptr;
        // During search on a phone the left side holds the field and the cancel button, so it
        // differs from the close button and is replaced. When the close button is already there it
        // is left untouched. Without a browser the left side ends up empty.
        if (item->leftBarButtonItem() != close) {
            item->setLeftBarButtonItems({});
            if (close)
                item->setLeftBarButtonItem(close);
        }
    } else {
        item->setLeftBarButtonItems({});
    }
    item->setRightBarButtonItems({});
    setupNavigationBar();
    exitedSearchMode();
    showTranslucentBackgroundView(false, false);
}

// Swaps the bar's contents for a search field and a cancel button. On a Pad the field has the size
// of its background picture and sits among spaces on the right side; on a phone it takes the width
// that cancel leaves and gets a bar above the keyboard.
void VoruzaFileBrowserContainerViewController::searchToolbarButtonHandler()
{
    const bool phone = showsPhoneBar();
    const bool pad = ns::Device::userInterfaceIdiom() == ns::Device::Idiom::Pad;
    auto navigation = navigationController();
    // Without a navigation bar to measure, a 320 by 44 bar is assumed, so the sizes below still
    // come out usable.
    const ui::Rect bar =
        navigation && navigation->navigationBar() ? navigation->navigationBar()->frame() : ui::Rect{0, 0, 320, 44};
    auto me = self();
    std::weak_ptr<VoruzaFileBrowserContainerViewController> weak = me;

    const std::string cancelTitle = browserText("IDS_CAPTION_NAVIGATION_BAR_CANCEL_BUTTON");
    const cg::Font cancelFont = lightFont(18);
    cg::TextStyle cancelStyle;
    cancelStyle.font = cancelFont;
    // Rounded up to a whole point so the title is not cut: 50.2 becomes 51. Going through float
    // first drops tiny measuring noise, so 51.0000000001 stays 51 instead of becoming 52.
    const double cancelWidth = double(std::ceil(float(cg::measureText(cancelTitle, cancelStyle).width)));
    auto cancel = ui::Button::buttonWithType(ui::ButtonType::Custom);
    cancel->titleLabel()->setFont(cancelFont);
    // The title may shrink to half its size, from 18 down to 9 points, before it is cut off.
    cancel->titleLabel()->setMinimumScaleFactor(0.5);
    cancel->titleLabel()->setAdjustsFontSizeToFitWidth(true);
    cancel->setFrame({0, 0, cancelWidth, bar.height()});
    cancel->setTitle(cancelTitle, ui::ControlStateNormal);
    cancel->setTitleColor(kBarText, ui::ControlStateNormal);
    // The button ends up in the controller's own bar, so its action holds the controller weakly to
    // avoid a cycle.
    cancel->addTarget(ns::Selector(me.get(), "resetNavigationBar",
                                   [weak] {
                                       if (auto strong = weak.lock())
                                           strong->resetNavigationBar();
                                   }),
                      ui::ControlEventTouchUpInside);
    auto cancelItem = ui::BarButtonItem::createWithCustomView(cancel);

    std::shared_ptr<ui::ImageView> background;
    if (pad) {
        const cg::Image image = barImage("navbar-search-background");
        background = ui::ImageView::create(image);
        background->setFrame({0, 0, image.size().width, image.size().height});
    } else if (phone) {
        // The 3-point caps keep the picture's edges unstretched while its middle grows to the
        // field's width.
        background = ui::ImageView::create(
            barImage("navbar-search-background-stretchable").resizableImageWithCapInsets({3, 3, 3, 3}));
        // On a 320-point bar with a 51-point cancel title the field is 320 - 51 - 35 = 234 points
        // wide.
        background->setFrame({0, 0, bar.width() - cancelWidth - 35, kPhoneFieldHeight});
    } else {
        background = ui::ImageView::create();
    }
    // The text field is a subview of this image view, and touches reach a subview only when its
    // parent accepts them. Without this the field could not be tapped.
    background->setUserInteractionEnabled(true);
    const double backgroundHeight = background->frame().height();

    auto loupe = ui::ImageView::create(barImage("navbar-search-loupe"));
    const ui::Size loupeSize = loupe->image().size();
    // The loupe starts 10 points in and its holder is 15 points wider than the picture, which
    // leaves 5 points before the text. It is centred upright: a 15-point loupe in a 35-point field
    // starts at (35 - 15) / 2 = 10.
    auto left = ui::View::create({0, 0, loupeSize.width + 15, backgroundHeight});
    loupe->setFrame({10, (backgroundHeight - loupeSize.height) / 2, loupeSize.width, loupeSize.height});
    left->addSubview(loupe);

    searchField_ = ui::TextField::create({0, 0, background->frame().width(), backgroundHeight});
    searchField_->setPlaceholder(browserText("IDS_CAPTION_SEARCH_PLACEHOLDER"));
    searchField_->setFont(lightFont(15));
    searchField_->setTextColor(kBarText);
    searchField_->setClearButtonMode(ui::TextFieldViewMode::Always);
    searchField_->setLeftView(left);
    searchField_->setLeftViewMode(ui::TextFieldViewMode::Always);
    searchField_->setAutocapitalizationType(ui::TextAutocapitalizationType::None);
    searchField_->setReturnKeyType(ui::ReturnKeyType::Search);
    // As delegate the controller hears of typing, clearing and the end of editing; the filter and
    // the dimming over the folder are driven from those calls.
    searchField_->setDelegate(me);
    // The appearance proxy sets the tint for text fields in general, not just for this one; the
    // next line sets the field's own.
    ui::TextField::appearance().setTintColor(kSearchTint);
    searchField_->setTintColor(kSearchTint);
    background->addSubview(searchField_);
    auto searchItem = ui::BarButtonItem::createWithCustomView(background);

    auto item = navItem();
    // The title makes room for the field. setupNavigationBar puts it back when search ends, as a
    // title view for the root and as the folder's name for a pushed folder.
    item->setTitleView(nullptr);
    item->setTitle("");
    if (pad) {
        auto leading = ui::BarButtonItem::createWithBarButtonSystemItem(ui::BarButtonSystemItem::FixedSpace, {});
        leading->setWidth(1);
        auto trailing = ui::BarButtonItem::createWithBarButtonSystemItem(ui::BarButtonSystemItem::FixedSpace, {});
        // This space is as wide as the cancel button on the other side, so with flexible space on
        // both sides of the field it stands close to the middle of the row.
        trailing->setWidth(cancelWidth);
        const auto flexible = [] {
            return ui::BarButtonItem::createWithBarButtonSystemItem(ui::BarButtonSystemItem::FlexibleSpace, {});
        };
        item->setRightBarButtonItems({leading, cancelItem, flexible(), searchItem, flexible(), trailing});
        // The root's close button goes too while searching; resetNavigationBar brings it back.
        item->setLeftBarButtonItems({});
    } else if (phone) {
        item->setRightBarButtonItems({});
        item->setLeftBarButtonItems({searchItem, cancelItem});
        // The bar above the phone's keyboard has a Done button that puts the keyboard away but
        // keeps the search, unlike cancel, which ends it.
        auto keyboardBar = ui::Toolbar::create({0, 0, view()->bounds().width(), kKeyboardToolbarHeight});
        keyboardBar->setBackgroundColor(ui::Color{1, 1, 1, 1});
        keyboardBar->setTintColor(kBarText);
        keyboardBar->setTranslucent(false);
        keyboardBar->setItems(
            {ui::BarButtonItem::createWithBarButtonSystemItem(ui::BarButtonSystemItem::FlexibleSpace, {}),
             ui::BarButtonItem::createWithBarButtonSystemItem(ui::BarButtonSystemItem::Done,
                                                              ns::Selector(me.get(), "dismissKeyboardHandler", [weak] {
                                                                  if (auto strong = weak.lock())
                                                                      strong->dismissKeyboardHandler();
                                                              }))});
        searchField_->setInputAccessoryView(keyboardBar);
    }
    (void)searchField_->becomeFirstResponder(); // a field outside any window stays idle until it is shown
    // The presentation is told last, when the field is in the bar and has been asked to take the
    // keyboard.
    enteredSearchMode();
}

// Ends editing and nothing more: the field, its text and the filter stay, so the found files can
// be looked through without the keyboard.
void VoruzaFileBrowserContainerViewController::dismissKeyboardHandler()
{
    if (searchField_)
        (void)searchField_->resignFirstResponder(); // the delegate always lets it end
}

void VoruzaFileBrowserContainerViewController::enteredSearchMode()
{
    searching_ = true;
    if (auto current = currentEmbeddedViewController())
        current->enteredSearchMode();
}

// Sets the filter from the search text. Null means no search and an empty string means a search
// with nothing typed; the data source is told which, while the presentation gets an empty string
// for both. The source is filtered before the presentation is told.
void VoruzaFileBrowserContainerViewController::applySearch(const std::optional<std::string>& text)
{
    searchText_ = text;
    if (dataSource_)
        dataSource_->filterWithSearchString(text);
    if (auto current = currentEmbeddedViewController())
        current->updatedSearch(text.value_or(std::string()));
}

// Undoes enteredSearchMode and applySearch together: the flag, the kept text and the filter go,
// then the presentation is told. The data source is made in viewDidLoad, hence the test.
void VoruzaFileBrowserContainerViewController::exitedSearchMode()
{
    searching_ = false;
    searchText_.reset();
    if (dataSource_)
        dataSource_->filterWithSearchString(std::nullopt);
    if (auto current = currentEmbeddedViewController())
        current->exitedSearchMode();
}

// The dimming covers the folder only while nothing has been typed. It is forced, so coming back to
// a field that holds text fades it out again.
void VoruzaFileBrowserContainerViewController::textFieldDidBeginEditing(ui::TextField& field)
{
    updateTranslucentSearchViewToShow(field.text().empty(), true);
}

// Runs whenever editing is about to end, be it by Done, Return or the field's removal, so the
// dimming goes in each of these cases. Returning true is what lets the callers ignore the answer
// of resignFirstResponder.
bool VoruzaFileBrowserContainerViewController::textFieldShouldEndEditing(ui::TextField&)
{
    updateTranslucentSearchViewToShow(false, true);
    return true;
}

// Return just puts the keyboard away, since the filter has already followed each change of the
// text.
bool VoruzaFileBrowserContainerViewController::textFieldShouldReturn(ui::TextField& field)
{
    (void)field.resignFirstResponder(); // the search stays in force either way
    return true;
}

// The field asks before it changes, so its text is still the old one and the new text is put
// together here. With "report", range {2, 3} and replacement "s", start is 2 and end is 5, which
// gives "re" + "s" + "t" = "rest".
bool VoruzaFileBrowserContainerViewController::textFieldShouldChangeCharactersInRange(ui::TextField& field,
                                                                                      cg::TextRange range,
                                                                                      const std::string& replacement)
{
    // The range counts UTF-16 units, as the field does.
    const cg::AttributedString old(field.text());
    // Both ends are held within the text: a location of 9 in a 6-unit text becomes 6, so the
    // replacement is added at the end and no substring runs past it.
    const std::size_t start = std::min(range.location, old.length());
    const std::size_t end = std::min(range.location + range.length, old.length());
    std::string text = old.attributedSubstringFromRange({0, start}).string() + replacement +
                       old.attributedSubstringFromRange({end, old.length() - end}).string();
    // Not forced, so typing a second letter, which leaves the dimming as it is, starts no new
    // fade.
    updateTranslucentSearchViewToShow(text.empty(), false);
    applySearch(text);
    return true;
}

// The field's clear button drops the filter altogether by passing null, and the dimming returns
// because the field is empty again.
bool VoruzaFileBrowserContainerViewController::textFieldShouldClear(ui::TextField&)
{
    applySearch(std::nullopt);
    updateTranslucentSearchViewToShow(true, false);
    return true;
}

// Fades the dimming over the folder in or out. Without force a call that matches the present state
// does nothing; with force the fade runs anyway. It does nothing before loadView has made the
// view.
void VoruzaFileBrowserContainerViewController::updateTranslucentSearchViewToShow(bool show, bool force)
{
    auto dimming = translucentSearchView_;
    if (!dimming)
        return;
    if (show) {
        if (!force && !dimming->isHidden())
            return;
        // The view must be unhidden and fully clear before the fade, or it would appear at once
        // instead of growing darker.
        dimming->setHidden(false);
        dimming->setBackgroundColor(kSearchDimming);
        dimming->setAlpha(0);
        ui::View::animateWithDuration(kSearchDimmingFade, [dimming] { dimming->setAlpha(kSearchDimmingAlpha); });
        return;
    }
    if (dimming->isHidden() && !force)
        return;
    ui::View::animateWithDuration(
        kSearchDimmingFade, [dimming] { dimming->setAlpha(0); },
        [dimming](bool) {
            // If the dimming was asked for again during the fade, its alpha is no longer 0 and it
            // must stay visible.
            if (dimming->alpha() == 0)
                dimming->setHidden(true);
        });
}

// Makes the dimming a square with the longer side of the window, so it still covers everything
// after a turn: 768 by 1024 gives 1024 by 1024. The caller creates the view beforehand.
void VoruzaFileBrowserContainerViewController::layoutTranslucentBackgroundView()
{
    auto window = view()->window();
    const ui::Rect frame = window ? window->frame() : view()->bounds();
    const double side = std::max(frame.width(), frame.height());
    translucentBackgroundView_->setFrame({frame.origin.x, frame.origin.y, side, side});
}

// Shows or removes the black dimming. The browser is told first so its own follows; then this
// controller handles the one it lays over the navigation controller's view.
void VoruzaFileBrowserContainerViewController::showTranslucentBackgroundView(bool show, bool animated)
{
    if (auto browser = assetBrowserDelegate())
        browser->showTranslucentBackgroundView(show, animated);
    const double duration = animated ? kSearchDimmingFade : 0;
    if (show) {
        auto navigation = navigationController();
        // Created on first use and then kept: hiding takes it off its superview but leaves it in
        // the member. Its frame is worked out anew at each showing.
        if (!translucentBackgroundView_)
            translucentBackgroundView_ = ui::View::create();
        layoutTranslucentBackgroundView();
        auto dimming = translucentBackgroundView_;
        dimming->setBackgroundColor(ui::Color{0, 0, 0, 1});
        dimming->setAlpha(0);
        if (navigation)
            navigation->view()->addSubview(dimming);
        ui::View::animateWithDuration(duration, [dimming] { dimming->setAlpha(kSearchDimmingAlpha); });
        return;
    }
    auto dimming = translucentBackgroundView_;
    if (!dimming)
        return;
    ui::View::animateWithDuration(
        duration, [dimming] { dimming->setAlpha(0); },
        [dimming](bool) {
            // Taken off only if still clear, so a dimming shown again during the fade stays.
            if (dimming->alpha() == 0)
                dimming->removeFromSuperview();
        });
}

// Opens or closes the more menu. A Pad hangs it from the more button in a popover controller;
// other devices show it in a popover view near the middle of the content. Asking to show it again
// closes it on a Pad and does nothing elsewhere.
void VoruzaFileBrowserContainerViewController::showMoreMenu(bool show)
{
    const auto idiom = ns::Device::userInterfaceIdiom();
    auto me = self();
    // Fills moreMenu_ and tells whether that worked; a scene of another type leaves it null. It
    // stands last in the conditions, so a menu is made only when it is about to be shown.
    const auto makeMenu = [&] {
        moreMenu_ = std::dynamic_pointer_cast<VoruzaFileBrowserMoreToolbarButtonViewController>(
            VoruzaUXFileBrowser::instantiateViewControllerWithIdentifier(VoruzaUXFileBrowser::kMoreMenuScene));
        if (moreMenu_)
            moreMenu_->setDelegate(std::static_pointer_cast<VoruzaFileBrowserMoreToolbarButtonDelegate>(me));
        return moreMenu_ != nullptr;
    };
    if (idiom == ns::Device::Idiom::Pad) {
        if (show && !(toolbarPopoverController_ && toolbarPopoverController_->isPopoverVisible()) && moreItem_ &&
            makeMenu()) {
            (void)moreMenu_->view(); // its size is worked out as its view loads
            toolbarPopoverController_ = ui::PopoverController::create(moreMenu_);
            toolbarPopoverController_->setBackgroundColor(ui::Color{1, 1, 1, 1});
            toolbarPopoverController_->setPopoverContentSize(moreMenu_->preferredContentSize());
            toolbarPopoverController_->setDelegate(std::static_pointer_cast<ui::PopoverControllerDelegate>(me));
            // The bar's buttons are off while the popover is up; showMoreMenu(false) and
            // dismissAccountPopover turn them on again.
            enableNavigationItems(false);
            toolbarPopoverController_->presentPopoverFromBarButtonItem(*moreItem_, ui::PopoverArrowDirectionUp, true);
            if (!toolbarPopoverController_->isPopoverVisible())
                enableNavigationItems(true); // nothing shown: the bar stays usable
            return;
        }
        if (toolbarPopoverController_)
            toolbarPopoverController_->dismissPopoverAnimated(true);
        enableNavigationItems(true);
        moreMenu_.reset();
        return;
    }
    const bool visible = toolbarButtonPopover_ && toolbarButtonPopover_->isVisible();
    if (!show) {
        if (visible) {
            // The menu's view stays on screen through the fade: its controller is kept until the popover is gone.
            closing_.emplace_back(toolbarButtonPopover_, moreMenu_);
            toolbarButtonPopover_->dismiss(true);
            // Emptied at once, so a new menu can open while the old one still fades.
            // popoverViewDidDismiss then finds the old one in closing_.
            toolbarButtonPopover_.reset();
            moreMenu_.reset();
        }
        return;
    }
    if (visible || !makeMenu())
        return;
    auto content = moreMenu_->view();
    content->sizeToFit();
    if (rootCollection_) {
        if (auto browser = assetBrowserDelegate())
            browser->showTranslucentBackgroundView(true, true);
    } else {
        // This also tells the browser, so a pushed folder dims both; the root asks the browser
        // alone.
        showTranslucentBackgroundView(true, true);
    }
    const ui::Size size = moreMenu_->preferredContentSize();
    content->setFrame({content->frame().origin.x, content->frame().origin.y, size.width, size.height});
    toolbarButtonPopover_ = ui::PopoverView::create();
    toolbarButtonPopover_->setFrame(content->frame());
    toolbarButtonPopover_->setDelegate(std::static_pointer_cast<ui::PopoverViewDelegate>(me));
    toolbarButtonPopover_->setTipColor(ui::Color{0, 0, 0, 0});
    auto browser = assetBrowserDelegate();
    auto contentArea = browser && browser->containerView() ? browser->containerView() : mainViewContainer_;
    // Shown in the navigation controller's view, over the dimming it holds; the folder area's own would put the
    // menu under it.
    auto navigation = navigationController();
    auto host = navigation ? navigation->view() : mainViewContainer_;
    const ui::Rect area = contentArea->bounds();
    // The middle of the content, put into the host's coordinates and raised by half the menu's
    // height. With the middle at y 284 and a 200-point menu, the point is at 184, so a menu
    // hanging from it is centred.
    const ui::Point centre = contentArea->convertPointToView(
        {area.origin.x + area.width() / 2, area.origin.y + area.height() / 2}, host.get());
    toolbarButtonPopover_->showAtPoint({centre.x, centre.y - content->frame().height() / 2}, host, content);
}

void VoruzaFileBrowserContainerViewController::willRotateToInterfaceOrientation(ui::InterfaceOrientation orientation,
                                                                                double duration)
{
    ui::ViewController::willRotateToInterfaceOrientation(orientation, duration);
    // The menu's place was worked out once, for the old size of the content, so it closes on a
    // turn.
    if (toolbarButtonPopover_ && toolbarButtonPopover_->isVisible())
        showMoreMenu(false);
}

// Cleans up after a popover in two cases: one that is still the current menu, and one that
// showMoreMenu or didSelectMyAccount closed and moved to closing_.
void VoruzaFileBrowserContainerViewController::popoverViewDidDismiss(ui::PopoverView& popover)
{
    accountMenu_.reset();
    // Compared by address, so the end of an old menu's fade does not drop a newer one.
    if (toolbarButtonPopover_.get() == &popover) {
        moreMenu_.reset();
        toolbarButtonPopover_.reset();
    }
    // Let go of a closed menu on the next turn: the popover is still telling of its dismissal.
    std::vector<std::pair<std::shared_ptr<ui::PopoverView>, std::shared_ptr<ui::ViewController>>> done;
    for (auto it = closing_.begin(); it != closing_.end();)
        if (it->first.get() == &popover) {
            done.push_back(*it);
            it = closing_.erase(it);
        } else {
            ++it;
        }
    if (!done.empty())
        ns::dispatch::async(ns::dispatch::mainQueue(), [done] {});
}

// Makes the account screen and, if it has the account menu's interface, gives it the cloud and
// this controller as delegate. A screen of another type is returned without them. Null means there
// is nothing to show, and the callers stop.
std::shared_ptr<ui::ViewController> VoruzaFileBrowserContainerViewController::makeAccountMenu()
{
    std::shared_ptr<ui::ViewController> menu;
    try {
        menu = VoruzaUXCommon::instantiateViewControllerWithIdentifier(kBarAccountMenuScene);
    } catch (const std::exception& error) {
        // A program without the account screens shows no account view; the button then does nothing.
        ns::log(ns::LogLevel::Warning, std::string("file browser: no account view: ") + error.what());
        return nullptr;
    }
    if (auto face = std::dynamic_pointer_cast<VoruzaCommonAccountMenu>(menu)) {
        face->setCloud(cloud_);
        face->setDelegate(std::static_pointer_cast<VoruzaCommonAccountViewControllerDelegate>(self()));
    }
    return menu;
}

void VoruzaFileBrowserContainerViewController::accountToolbarButtonHandler()
{
    const auto idiom = ns::Device::userInterfaceIdiom();
    if (idiom == ns::Device::Idiom::Pad) {
        auto menu = makeAccountMenu();
        // The popover needs the account button as its anchor, and that button is missing when the
        // settings hide it or accounts cannot be switched to it.
        if (!menu || !accountItem_)
            return;
        accountMenu_ = menu;
        toolbarPopoverController_ = ui::PopoverController::create(menu);
        toolbarPopoverController_->setBackgroundColor(ui::Color{1, 1, 1, 1});
        toolbarPopoverController_->setPopoverContentSize(menu->preferredContentSize());
        toolbarPopoverController_->setDelegate(std::static_pointer_cast<ui::PopoverControllerDelegate>(self()));
        enableNavigationItems(false);
        toolbarPopoverController_->presentPopoverFromBarButtonItem(*accountItem_, ui::PopoverArrowDirectionUp, true);
        if (!toolbarPopoverController_->isPopoverVisible())
            enableNavigationItems(true); // nothing shown: the bar stays usable
    } else if (auto navigation = navigationController()) {
        if (auto menu = makeAccountMenu())
            navigation->pushViewController(menu, true);
    }
}

// Closes the more menu and pushes the account screen. The popover and its menu go to closing_
// first, since both members are emptied while the popover may still be fading.
void VoruzaFileBrowserContainerViewController::didSelectMyAccount()
{
    if (toolbarButtonPopover_) {
        closing_.emplace_back(toolbarButtonPopover_, moreMenu_);
        toolbarButtonPopover_->dismiss(true);
    }
    toolbarButtonPopover_.reset();
    moreMenu_.reset();
    if (auto navigation = navigationController())
        if (auto menu = makeAccountMenu())
            navigation->pushViewController(menu, true);
}

// The popover is dismissed here only on systems before 8.0; the bar's buttons are enabled again in
// either case.
void VoruzaFileBrowserContainerViewController::dismissAccountPopover()
{
    if (toolbarPopoverController_ && ns::Device::compareVersions(ns::Device::systemVersion(), "8.0") < 0)
        toolbarPopoverController_->dismissPopoverAnimated(true);
    enableNavigationItems(true);
}

// Works through navItem, so for the root it switches the buttons on the browser container's bar,
// the close button included.
void VoruzaFileBrowserContainerViewController::enableNavigationItems(bool enable)
{
    auto item = navItem();
    for (const auto& list : {item->leftBarButtonItems(), item->rightBarButtonItems()})
        for (const auto& barItem : list)
            barItem->setEnabled(enable);
}
