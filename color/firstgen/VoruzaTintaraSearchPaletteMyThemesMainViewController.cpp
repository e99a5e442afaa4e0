/*
 * Builds the my-themes page as three full-size layers on one root view: the container for the
 * list, a sign-in prompt and a no-themes note. showState leaves at most one of them visible.
 * viewWillAppear decides from what is known so far; whichViewToShow, the page's answer as the
 * list's delegate, decides again with the right to show the note. The client, the themes and the
 * completion may arrive before or after the list is embedded: the setters store and forward them,
 * and passOn hands over what was stored. Client and themes are held weakly, so something else must
 * keep them alive.
 */
#include "color/firstgen/VoruzaTintaraSearchPaletteMyThemesMainViewController.h"

#include "color/firstgen/VoruzaTintaraViewConstants.h"
#include "model/auth/base/VoruzaUXAuthManager.h"
#include "platform/foundation/AppConfiguration.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/ca/Layer.h"
#include "platform/ui/kernel/Application.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/containers/Storyboard.h"

namespace {

const cg::Color kSearchPaletteMyThemesMainViewControllerWhite{1, 1, 1, 1};
const cg::Color kSearchPaletteMyThemesMainViewControllerText{0.24, 0.24, 0.26, 1};
const cg::Color kSearchPaletteMyThemesMainViewControllerAccent{0.15, 0.47, 0.8, 1};
// The system red.
const cg::Color kRed{1, 0.231, 0.188, 1};
const cg::Color kBorderGrey{246 / 255.0, 246 / 255.0, 246 / 255.0, 1};

// The caller stores the result in a weak pointer, so it is the parent's hold on the label that
// keeps it alive; it has to be added before the function returns. Zero lines means the text wraps
// to as many as it needs.
std::shared_ptr<ui::Label> makeLabel(ui::View& parent, const ui::Rect& frame, double size)
{
    auto label = ui::Label::create(frame);
    label->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth);
    label->setNumberOfLines(0);
    label->setTextAlignment(cg::TextAlignment::Center);
    label->setFont(VoruzaTintaraViewConstants::uiLightFontWithSize(size));
    label->setTextColor(kSearchPaletteMyThemesMainViewControllerText);
    parent.addSubview(label);
    return label;
}

// Like makeLabel, it relies on the parent to keep the button alive. The selector is moved into the
// button, so each button needs one of its own.
std::shared_ptr<ui::Button> makeButton(ui::View& parent, const ui::Rect& frame, ns::Selector action)
{
    auto button = ui::Button::buttonWithType(ui::ButtonType::Custom);
    button->setFrame(frame);
    button->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth);
    button->titleLabel()->setFont(VoruzaTintaraViewConstants::uiRegularFontWithSize(15));
    button->setTitleColor(kSearchPaletteMyThemesMainViewControllerAccent, ui::ControlStateNormal);
    button->addTarget(std::move(action), ui::ControlEventTouchUpInside);
    parent.addSubview(button);
    return button;
}

void openLink(const std::string& url)
{
    // An empty address is logged and dropped before it reaches the application. Neither this nor a
    // failed open is shown to the user.
    if (url.empty()) {
        ns::logError("tintara: no address to open");
        return;
    }
    if (!ui::Application::sharedApplication()->openURL(url))
        ns::logError("tintara: could not open " + url);
}

} // namespace

std::shared_ptr<VoruzaTintaraSearchPaletteMyThemesMainViewController>
VoruzaTintaraSearchPaletteMyThemesMainViewController::create()
{
    // The controller has to be owned by a shared_ptr before its view loads, because loadView,
    // passOn and the sign-in call shared_from_this.
    return make<VoruzaTintaraSearchPaletteMyThemesMainViewController>();
}

void VoruzaTintaraSearchPaletteMyThemesMainViewController::loadView()
{
    auto root = ui::View::create(ui::Screen::mainScreen()->bounds());
    root->setBackgroundColor(kSearchPaletteMyThemesMainViewControllerWhite);
    const ui::Rect b = root->bounds();
    const double w = b.size.width;
    const auto flexible = ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight;
    // The button handlers hold the page weakly. A strong pointer would close a ring from page to
    // view to button to handler and back, and the page would not be freed.
    std::weak_ptr<VoruzaTintaraSearchPaletteMyThemesMainViewController> weak =
        std::static_pointer_cast<VoruzaTintaraSearchPaletteMyThemesMainViewController>(shared_from_this());
    auto action = [&](const char* name, void (VoruzaTintaraSearchPaletteMyThemesMainViewController::*method)()) {
        // The handler copies weak and method, since loadView's locals are gone by the time a
        // button is pressed. A press after the page has died does nothing.
        return ns::Selector(this, name, [weak, method] {
            if (auto self = weak.lock())
                ((*self).*method)();
        });
    };

    // The three layers share the same bounds and later ones lie on top, so the order of the
    // addSubview calls matters whenever more than one is visible.
    auto container = ui::View::create(b);
    container->setAutoresizingMask(flexible);
    root->addSubview(container);
    container_ = container;

    // Nobody signed in: the prompt in a bordered box, sign in and sign up.
    auto notSignedIn = ui::View::create(b);
    notSignedIn->setAutoresizingMask(flexible);
    notSignedIn->setBackgroundColor(kSearchPaletteMyThemesMainViewControllerWhite);
    // Widths follow from the insets: on a 320 point screen the box is 320 - 32 = 288 wide, and its
    // contents, 12 in from both sides, are 288 - 24 = 264, which is w - 56. Flexible widths keep
    // these margins when the view is resized.
    auto border = ui::View::create({16, 40, w - 32, 190});
    border->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth);
    notSignedIn->addSubview(border);
    footerBorder_ = border;
    startLabel_ = makeLabel(*border, {12, 16, w - 56, 60}, 16);
    signInButton_ = makeButton(
        *border, {12, 88, w - 56, 40},
        action("buttonSignInCirrane:", &VoruzaTintaraSearchPaletteMyThemesMainViewController::buttonSignInCirrane));
    signUpButton_ = makeButton(
        *border, {12, 136, w - 56, 40},
        action("buttonSignUpCirrane:", &VoruzaTintaraSearchPaletteMyThemesMainViewController::buttonSignUpCirrane));
    root->addSubview(notSignedIn);
    notSignedIn_ = notSignedIn;

    // Signed in without themes: the note and where to make some.
    auto noThemes = ui::View::create(b);
    noThemes->setAutoresizingMask(flexible);
    noThemes->setBackgroundColor(kSearchPaletteMyThemesMainViewControllerWhite);
    noThemesLabel_ = makeLabel(*noThemes, {20, 40, w - 40, 60}, 16);
    auto box = ui::View::create({16, 116, w - 32, 112});
    box->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth);
    noThemes->addSubview(box);
    buttonBox_ = box;
    // The buttons sit 8 in from the box, so they are w - 32 - 16 = w - 48 wide. Two of 44 with
    // three gaps of 8 make up the box's height of 112.
    appButton_ = makeButton(
        *box, {8, 8, w - 48, 44},
        action("buttonCallTintaraApp:", &VoruzaTintaraSearchPaletteMyThemesMainViewController::buttonCallTintaraApp));
    siteButton_ = makeButton(*box, {8, 60, w - 48, 44},
                             action("buttonCallTintaraDotCom:",
                                    &VoruzaTintaraSearchPaletteMyThemesMainViewController::buttonCallTintaraDotCom));
    // Hidden from the start, because until a load has reported nothing is known about the number
    // of themes.
    noThemes->setHidden(true);
    root->addSubview(noThemes);
    noThemes_ = noThemes;
    setView(root);
}

void VoruzaTintaraSearchPaletteMyThemesMainViewController::viewDidLoad()
{
    setTitle(tintara::localizedString("IDS_CAPTION_NAVIGATIONBAR_TEXT"));
    if (auto label = labelStartDrawingWithYourFavoriteColors())
        label->setText(tintara::localizedString("IDS_CAPTION_TEXTUNDER_SIGN_INTO_CIRRANE"));
    // With animations off the new titles appear at once instead of fading in. The switch is global
    // to all views, so nothing between here and the line that turns it back on may return early.
    ui::View::setAnimationsEnabled(false);
    if (auto button = buttonSignIntoCirrane())
        button->setTitle(tintara::localizedString("IDS_BUTTON_SIGN_INTO_CIRRANE"), ui::ControlStateNormal);
    if (auto button = buttonSignUpForCirrane())
        button->setTitle(tintara::localizedString("IDS_BUTTON_SIGN_UP_FOR_CIRRANE"), ui::ControlStateNormal);
    if (auto button = buttonCreateThemesWithiPhoneApp())
        button->setTitle(tintara::localizedString("IDS_BUTTON_MYTINTARA_CREATE_THEMES_ON_IPHONE_APP"),
                         ui::ControlStateNormal);
    if (auto button = buttonCreateThemesOnTintaraCom())
        button->setTitle(tintara::localizedString("IDS_BUTTON_MYTINTARA_CREATE_THEMES_ON_TINTARA_COM"),
                         ui::ControlStateNormal);
    ui::View::setAnimationsEnabled(true);
    if (auto label = labelItLooksLikeYouHaveNotCreatedAnyThemesYet())
        label->setText(tintara::localizedString("IDS_CAPTION_NO_THEMES_CREATED_YET"));
    // Covers a list that was embedded before the view loaded; one that arrives later gets the same
    // values through prepareForSegue.
    if (auto list = myThemesList())
        passOn(*list);
    if (auto box = viewNoThemesButtonBox()) {
        box->layer()->setCornerRadius(8);
        box->layer()->setBorderColor(kRed);
        box->layer()->setBorderWidth(1);
        box->layer()->setMasksToBounds(true);
    }
    if (auto border = viewFooterInsideBorder()) {
        border->layer()->setCornerRadius(7);
        border->layer()->setBorderColor(kBorderGrey);
        border->layer()->setBorderWidth(1);
    }
}

void VoruzaTintaraSearchPaletteMyThemesMainViewController::viewWillAppear(bool)
{
    auto client = tintaraClient();
    auto list = myThemesList();
    // No list, or a list without themes yet, counts as 0. That zero may only mean that nothing has
    // been loaded, hence the false passed to showState.
    const std::int64_t count = list && list->tintaraThemes() ? list->tintaraThemes()->totalCount() : 0;
    showState(client && client->isSignedIn(), count, false);
}

void VoruzaTintaraSearchPaletteMyThemesMainViewController::whichViewToShow()
{
    // This asks the list for its client, where viewWillAppear asks the page. Without a list or a
    // client the user counts as signed out and the prompt is shown.
    auto list = myThemesList();
    auto client = list ? list->tintaraClient() : nullptr;
    const std::int64_t count = list && list->tintaraThemes() ? list->tintaraThemes()->totalCount() : 0;
    showState(client && client->isSignedIn(), count, true);
}

// Signed out gives the prompt whatever the count is. Signed in with 5 themes gives the list.
// Signed in with 0 gives the note if mayShowNoThemes is true; otherwise all three are hidden and
// the white root shows until whichViewToShow is called.
void VoruzaTintaraSearchPaletteMyThemesMainViewController::showState(bool signedIn, std::int64_t count,
                                                                     bool mayShowNoThemes)
{
    if (auto container = containerViewMyThemesTableViewController())
        container->setHidden(!signedIn || count == 0);
    if (auto noThemes = viewNoThemes())
        noThemes->setHidden(!mayShowNoThemes || !signedIn || count != 0);
    if (auto notSignedIn = viewNotSignedIn())
        notSignedIn->setHidden(signedIn);
}

void VoruzaTintaraSearchPaletteMyThemesMainViewController::voruzaCirraneKitSignIn()
{
    auto manager = VoruzaUXAuthManager::sharedManager();
    // Without a client id no login is started, and the caller is not told.
    if (!manager || manager->clientID().empty())
        return;
    auto self = std::static_pointer_cast<ui::ViewController>(shared_from_this());
    // Both callbacks ignore their arguments, so the outcome of the login does not change this page
    // from here.
    manager->login(
        self, [](const auto&...) {}, [](const auto&...) {});
}

void VoruzaTintaraSearchPaletteMyThemesMainViewController::buttonSignInCirrane()
{
    // The completion and then the notification follow whether or not a login was started, so
    // receivers must not take either as proof that the user is signed in.
    voruzaCirraneKitSignIn();
    if (signIn_)
        signIn_();
    ns::NotificationCenter::defaultCenter().postNotificationName(kVoruzaTintaraCirraneSignInNotification, this);
}

void VoruzaTintaraSearchPaletteMyThemesMainViewController::buttonSignUpCirrane()
{
    // Signing up starts the same login as signing in; the two differ in the completion called and
    // the notification posted.
    voruzaCirraneKitSignIn();
    if (signUp_)
        signUp_();
    ns::NotificationCenter::defaultCenter().postNotificationName(kVoruzaTintaraCirraneSignUpNotification, this);
}

void VoruzaTintaraSearchPaletteMyThemesMainViewController::buttonCallTintaraApp()
{
    openLink(tintara::localizedString("IDS_URL_TINTARA_APP"));
}

void VoruzaTintaraSearchPaletteMyThemesMainViewController::buttonCallTintaraDotCom()
{
    openLink(ns::AppConfiguration::stringForKey(kTintaraSiteURLKey));
}

std::shared_ptr<VoruzaTintaraSearchPaletteMyThemesTableViewController>
VoruzaTintaraSearchPaletteMyThemesMainViewController::myThemesList() const
{
    // The list is recognised by being the first child. A child of another type in that place gives
    // null, so anything else must be added after the list.
    const auto& children = childViewControllers();
    return children.empty()
               ? nullptr
               : std::dynamic_pointer_cast<VoruzaTintaraSearchPaletteMyThemesTableViewController>(children.front());
}

void VoruzaTintaraSearchPaletteMyThemesMainViewController::passOn(
    VoruzaTintaraSearchPaletteMyThemesTableViewController& list)
{
    // The client and themes are locked from weak pointers, so the list is given null if their
    // owner has let go. The delegate is set here and not in the setters; without it the list could
    // not call whichViewToShow.
    list.setTintaraClient(tintaraClient());
    list.setMyTintaraThemes(myTintaraThemes());
    list.setTintaraMyThemesCompletion(mine_);
    list.setDelegate(
        std::static_pointer_cast<VoruzaTintaraSearchPaletteMyThemesMainViewController>(shared_from_this()));
}

void VoruzaTintaraSearchPaletteMyThemesMainViewController::prepareForSegue(ui::StoryboardSegue& segue, ns::Object*)
{
    // Acts on the segue that embeds the list; a destination of another type is left alone.
    if (auto list = std::dynamic_pointer_cast<VoruzaTintaraSearchPaletteMyThemesTableViewController>(
            segue.destinationViewController()))
        passOn(*list);
}

void VoruzaTintaraSearchPaletteMyThemesMainViewController::setTintaraClient(
    const std::shared_ptr<VoruzaTintaraClient>& client)
{
    // Stored first, so that a call made before the list exists still reaches it later through
    // passOn.
    tintaraClient_ = client;
    if (auto list = myThemesList())
        list->setTintaraClient(client);
}

void VoruzaTintaraSearchPaletteMyThemesMainViewController::setMyTintaraThemes(
    const std::shared_ptr<VoruzaTintaraThemes>& themes)
{
    myTintaraThemes_ = themes;
    if (auto list = myThemesList())
        list->setMyTintaraThemes(themes);
}

void VoruzaTintaraSearchPaletteMyThemesMainViewController::setTintaraMyThemesCompletion(VoruzaTintaraThemesBlock c)
{
    // The list is given a copy of mine_, because c has been moved from by then.
    mine_ = std::move(c);
    if (auto list = myThemesList())
        list->setTintaraMyThemesCompletion(mine_);
}
