/*
 * Runs the settings panel: it owns the menus and the columns that show them, and slides the
 * columns between closed, main menu and submenu positions. A pad sets a submenu beside the main
 * menu and uses a spare third column to change submenus; a phone shows one column at a time.
 * Opening, closing and back taps end in showMode, which moves the columns by transforms and tells
 * them whether they appear. The type of the current submenu is shared state: it turns a second
 * request for the same menu into a close and lets a finished slide notice that it was overtaken.
 * Closing the panel and account changes are left to the host's delegate.
 */
#include "sharedui/settings/OGQSettingsPanel.h"

#include "platform/ui/system/LinkAlert.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Control.h"
#include "platform/ui/gestures/TapGestureRecognizer.h"
#include "sharedui/menus/OGQAboutMenuCollection.h"
#include "sharedui/menus/OGQAccountMenuCollection.h"
#include "sharedui/settings/OGQSettingsData.h"
#include "sharedui/settings/OGQSettingsDelegate.h"
#include "sharedui/base/OGQResources.h"
#include "sharedui/base/OGQUIUtilities.h"
#include "sharedui/base/OGQViewConstants.h"

#include <cmath>

std::shared_ptr<OGQSettingsPanel> OGQSettingsPanel::initWithFrame(const ui::Rect& frame,
                                                                  std::weak_ptr<OGQSettingsDelegate> settingsDelegate,
                                                                  std::weak_ptr<OGQSettingsData> settingsData)
{
    // The panel must be owned by a shared_ptr before the steps below, since the tap catcher and
    // the columns take pointers to it through shared_from_this.
    auto panel = make<OGQSettingsPanel>();
    panel->setFrame(frame);
    panel->settingsDelegate_ = std::move(settingsDelegate);
    panel->settingsData_ = std::move(settingsData);

    auto main = OGQMainMenuCollection::init();
    panel->menus_[OGQSettingsMenuTypeAccount] = OGQAccountMenuCollection::init();
    panel->menus_[OGQSettingsMenuTypeAbout] = OGQAboutMenuCollection::init();
    panel->menus_[OGQSettingsMenuTypeMain] = main;
    main->setSubpanelDelegate(std::static_pointer_cast<OGQSettingsPanel>(panel));
    // The three built-in menus get delegate, data and view before the columns are created, because
    // giving the main menu to its column already reloads rows. Menus fetched from the host later
    // do not pass through this loop.
    for (const auto& [type, menu] : panel->menus_) {
        menu->setSettingsDelegate(panel->settingsDelegate_);
        menu->setSettingsData(panel->settingsData_);
        menu->setSettingsView(panel);
    }

    // Subviews are placed in the panel's own coordinates, so the origin is dropped here; the
    // frame's x is passed on separately for the off-screen distance.
    const ui::Rect bounds{0, 0, frame.width(), frame.height()};
    if (OGQUIDeviceCurrentDeviceIsPad()) {
        panel->panelWidth_ = OGQSettingsConstants::panelWidth();
        // Added before the columns so that it lies beneath them and catches just the taps that
        // land beside them.
        panel->createBackgroundTapCatcher(bounds);
    } else {
        panel->panelWidth_ = frame.width();
    }
    panel->createSettingsMenuCollectionViews(bounds, frame.minX());
    // The panel starts with its columns off-screen; showOpenMode brings them in.
    panel->showCloseMode();
    panel->reloadAccountData();
    panel->ui::View::setAccessibilityLabel("OGQSettingsPanel");
    panel->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight);
    return panel;
}

// This height is taken from the main menu's column: in a panel 568 high, a short phone leaves 568
// - 77 = 491 for the menu.
double OGQSettingsPanel::socialFooterHeight()
{
    return OGQUIDeviceCurrentDeviceIsShortPhone() ? 77 : 112;
}

void OGQSettingsPanel::createBackgroundTapCatcher(const ui::Rect& frame)
{
    backgroundTapCatcher_ = ui::View::create(frame);
    backgroundTapCatcher_->setBackgroundColor(ui::Color{0, 0, 0, 0});
    backgroundTapCatcher_->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight);
    auto tap = ui::TapGestureRecognizer::create();
    // The recognizer belongs to a view the panel owns, so its action holds the panel weakly to
    // avoid a cycle.
    std::weak_ptr<OGQSettingsPanel> weak = std::static_pointer_cast<OGQSettingsPanel>(shared_from_this());
    tap->addTarget(this, "backgroundUp:", [weak](ui::GestureRecognizer&) {
        if (auto self = weak.lock())
            self->backgroundUp();
    });
    backgroundTapCatcher_->addGestureRecognizer(tap);
    addSubview(backgroundTapCatcher_);
}

// The panel becomes the column's delegate, which is how back taps reach backButtonTappedInView.
// The width stays fixed while the height follows the panel.
std::shared_ptr<OGQSettingsMenuView> OGQSettingsPanel::makeMenuView(const ui::Rect& frame)
{
    auto view = OGQSettingsMenuView::initWithFrame(
        frame, std::static_pointer_cast<OGQSettingsPanel>(shared_from_this()), settingsData_);
    view->setAutoresizingMask(ui::ViewAutoresizingFlexibleHeight);
    return view;
}

// Works out the two resting offsets, then stacks the columns. The order of adding decides what
// covers what: on a pad the main menu goes on top, so that submenus slide out from beneath it.
void OGQSettingsPanel::createSettingsMenuCollectionViews(const ui::Rect& frame, double xOffset)
{
    const double w = panelWidth_;
    const bool pad = OGQUIDeviceCurrentDeviceIsPad();
    // A pad's columns leave to the left, a phone's to the right. With a width of 320 and a panel
    // starting at x = 60, the pad's shift is -380: the column's right edge lands at -60 in the
    // panel, which is 0 in its parent, so nothing remains visible.
    offscreenPosition_ = ui::AffineTransform::translation(pad ? -(w + xOffset) : w + xOffset, 0);
    // One column width to the right, directly beside the main menu; used on a pad.
    secondaryPosition_ = ui::AffineTransform::translation(w, 0);

    secondaryView_ = makeMenuView({0, 0, w, frame.height()});
    addSubview(secondaryView_);
    if (pad) {
        transitioningView_ = makeMenuView({0, 0, w, frame.height()});
        addSubview(transitioningView_);
    }
    labelSubmenuViews();
    createPrimaryViewContainer({0, 0, w, frame.height()});
}

// Names the columns by their present role, so it has to run again after the two are swapped.
void OGQSettingsPanel::labelSubmenuViews()
{
    secondaryView_->setAccessibilityLabel("OGQSettingsPanelSecondaryView");
    if (transitioningView_)
        transitioningView_->setAccessibilityLabel("OGQSettingsPanelTransitioningView");
}

void OGQSettingsPanel::createPrimaryViewContainer(const ui::Rect& frame)
{
    const double height = frame.height();
    const double footer = socialFooterHeight();
    primaryViewContainer_ = ui::View::create(frame);
    primaryViewContainer_->setAutoresizingMask(ui::ViewAutoresizingFlexibleHeight);
    // On a phone the submenu column lies above the main menu; on a pad it is the other way round.
    if (OGQUIDeviceCurrentDeviceIsPad())
        addSubview(primaryViewContainer_);
    else
        insertSubviewBelow(primaryViewContainer_, secondaryView_.get());

    primaryView_ = makeMenuView({0, 0, frame.width(), height - footer});
    primaryView_->setMenuCollection(menuCollectionForMenuType(OGQSettingsMenuTypeMain));
    primaryView_->setAccessibilityLabel("OGQSettingsPanelMainMenu");
    primaryViewContainer_->addSubview(primaryView_);
    createSocialFooter(frame.width(), height, footer);
}

// Places the follow buttons under the main menu, one for each link the host supplies, centred as a
// row. The footer sticks to the bottom when the panel's height changes.
void OGQSettingsPanel::createSocialFooter(double width, double height, double footerHeight)
{
    socialFooter_ = ui::View::create({0, height - footerHeight, width, footerHeight});
    socialFooter_->setBackgroundColor(OGQSettingsConstants::backgroundColor());
    socialFooter_->setAutoresizingMask(ui::ViewAutoresizingFlexibleTopMargin);
    primaryViewContainer_->addSubview(socialFooter_);
    const double line = OGQViewConstants::dividerSize();
    // Carries the column's right divider on through the footer, which the column itself does not
    // reach.
    auto edge = ui::View::create({width - line, 0, line, footerHeight});
    edge->setBackgroundColor(OGQViewConstants::dividerColor());
    socialFooter_->addSubview(edge);

    auto data = settingsData_.lock();
    struct Link {
        std::string url;
        const char* image;
        const char* label;
        void (OGQSettingsPanel::*open)();
        const char* selector;
    };
    std::vector<Link> links;
    if (data) {
        const Link all[] = {
            {data->folivoGoURL(), "settings_follow_folivo.png", "followFolivoButton", &OGQSettingsPanel::openFolivo,
             "openFolivo"},
            {data->twitterGoURL(), "settings_follow_twitter.png", "followTwitterButton", &OGQSettingsPanel::openTwitter,
             "openTwitter"},
            {data->facebookGoURL(), "settings_follow_facebook.png", "followFacebookButton",
             &OGQSettingsPanel::openFacebook, "openFacebook"},
        };
        // A link with an empty address gets no button, and the remaining ones close up. With no
        // links the footer stays as a plain strip of the same height.
        for (const Link& link : all)
            if (!link.url.empty())
                links.push_back(link);
    }
    if (links.empty())
        return;

    const cg::Color grey = OGQViewConstants::headerFooterColor();
    // Takes the header's colour channels but forces full opacity.
    socialFooter_->setBackgroundColor(ui::Color{grey.red, grey.green, grey.blue, 1});
    auto top = ui::View::create({0, 0, width, line});
    top->setBackgroundColor(OGQViewConstants::dividerColor());
    socialFooter_->addSubview(top);

    const cg::Size image = OGQResources::imageNamed("settings_follow_folivo.png").size();
    const auto n = float(links.size());
    // In single precision, as the column's other metrics.
    float x = std::floor((float(width) - n * float(image.width) - (n - 1) * float(kFollowButtonSpacing)) / 2);
    const float y = std::floor((float(footerHeight) - float(image.height)) / 2);
    std::weak_ptr<OGQSettingsPanel> weak = std::static_pointer_cast<OGQSettingsPanel>(shared_from_this());
    for (const Link& link : links) {
        const cg::Image picture = OGQResources::imageNamed(link.image);
        auto button = ui::Button::buttonWithType(ui::ButtonType::Custom);
        button->setFrame({x, y, picture.size().width, picture.size().height});
        button->setImage(picture, ui::ControlStateNormal);
        button->ui::View::setAccessibilityLabel(std::string(link.label));
        // The method pointer is copied into the action because the list of links is gone once this
        // method returns.
        button->addTarget(ns::Selector(this, link.selector,
                                       [weak, open = link.open] {
                                           if (auto self = weak.lock())
                                               ((*self).*open)();
                                       }),
                          ui::ControlEventTouchUpInside);
        socialFooter_->addSubview(button);
        followButtons_.push_back(button);
        x += float(picture.size().width) + float(kFollowButtonSpacing);
    }
}

// Puts the columns where the mode wants them and tells each whether it appears. It does not
// animate by itself: callers wrap it in an animation block or call it directly for an immediate
// change. It leaves the current submenu type alone, which callers must keep in step. Values
// outside the range of modes are ignored.
void OGQSettingsPanel::showMode(std::int32_t mode)
{
    if (mode < OGQSettingsPanelModeClosed || mode > OGQSettingsPanelModeTransition)
        return;
    // The spare column is created on a pad alone, so its presence identifies one.
    const bool pad = transitioningView_ != nullptr;
    const auto identity = ui::AffineTransform::identity();
    if (backgroundTapCatcher_) {
        // The area beside the columns is tinted while the panel is open and clear when it is
        // closed.
        const bool dim = mode != OGQSettingsPanelModeClosed;
        const ui::Color colour = dim ? OGQViewConstants::translucentBackgroundColor() : ui::Color{0, 0, 0, 0};
        const double alpha = dim ? OGQViewConstants::translucentBackgroundAlpha() : 1;
        if (backgroundTapCatcher_->backgroundColor() != colour || backgroundTapCatcher_->alpha() != alpha) {
            backgroundTapCatcher_->setBackgroundColor(colour);
            backgroundTapCatcher_->setAlpha(alpha);
        }
    }
    // Identity means a column's own frame at the left edge, so on a pad a submenu at identity is
    // hidden beneath the main menu. The cases below name just the departures from these defaults.
    ui::AffineTransform primary = identity, secondary = identity, transitioning = identity;
    bool primaryAppears = true, secondaryAppears = false, transitioningAppears = false;
    switch (mode) {
    case OGQSettingsPanelModeClosed:
        primary = secondary = transitioning = offscreenPosition_;
        primaryAppears = false;
        break;
    case OGQSettingsPanelModePrimary:
        secondary = pad ? identity : offscreenPosition_;
        break;
    case OGQSettingsPanelModeSecondary:
        // On a phone both columns move left together: with an offset of 320, the main menu goes
        // from 0 to -320 while the submenu comes from 320 to 0. On a pad the main menu stays and
        // the submenu moves out beside it.
        primary = pad ? identity : offscreenPosition_.inverted();
        secondary = pad ? secondaryPosition_ : identity;
        secondaryAppears = true;
        break;
    case OGQSettingsPanelModeTransition:
        // The spare column slides out while the old submenu returns to identity. Once the two swap
        // roles, this is the same arrangement as the secondary mode.
        transitioning = secondaryPosition_;
        transitioningAppears = true;
        break;
    }
    // Only what moves is set: a view animated to where it already is would take no touches during the slide,
    // and the main menu must take the next tap while a submenu slides in.
    auto place = [](ui::View* view, const ui::AffineTransform& to) {
        if (view && !(view->transform() == to))
            view->setTransform(to);
    };
    place(primaryViewContainer_.get(), primary);
    place(secondaryView_.get(), secondary);
    place(transitioningView_.get(), transitioning);
    auto tell = [](OGQSettingsMenuView* view, bool appears) {
        if (!view)
            return;
        if (appears)
            view->viewWillAppear();
        else
            view->viewWillDisappear();
    };
    tell(primaryView_.get(), primaryAppears);
    tell(secondaryView_.get(), secondaryAppears);
    tell(transitioningView_.get(), transitioningAppears);
}

// Shows the panel's starting state: the main menu with a first submenu beside it on a pad, the
// main menu alone on a phone. It does not animate unless called within an animation block, as the
// back button does.
void OGQSettingsPanel::showOpenMode()
{
    if (transitioningView_) {
        // Signed out there is no account to show beside the main menu: the about menu opens in its place.
        auto data = settingsData_.lock();
        // The condition reads as (no data or signed in), so without data the account menu is
        // chosen.
        const long first = !data || data->isSignedIn() ? OGQSettingsMenuTypeAccount : OGQSettingsMenuTypeAbout;
        static_cast<void>(openSecondarySubmenuOfType(first, false));
        currentSecondaryMenuType_ = first;
    } else {
        showMode(OGQSettingsPanelModePrimary);
        // With the main menu's type recorded here, a request for a submenu differs from it and
        // opens.
        currentSecondaryMenuType_ = OGQSettingsMenuTypeMain;
    }
    primaryView_->reloadData();
}

// Clearing the type matters for the next opening: if it stayed, asking for the same submenu would
// count as a second tap and close it.
void OGQSettingsPanel::showCloseMode()
{
    showMode(OGQSettingsPanelModeClosed);
    currentSecondaryMenuType_ = OGQSettingsMenuTypeNone;
}

// Opens the submenu and returns true, or goes back to the main menu alone and returns false when
// the type is already open or has no collection. On a pad, a first request for the account menu
// slides it out; a second finds the type unchanged, slides it back and resets the type to none.
bool OGQSettingsPanel::openSecondarySubmenuOfType(long type, bool withAnimation)
{
    auto collection = menuCollectionForMenuType(type);
    std::weak_ptr<OGQSettingsPanel> weak = std::static_pointer_cast<OGQSettingsPanel>(shared_from_this());
    if (type != currentSecondaryMenuType_ && collection) {
        // Recorded before the slide starts, so that the completion below can compare against it.
        currentSecondaryMenuType_ = type;
        if (withAnimation && transitioningView_) {
            // The new menu is loaded into the spare column, which leaves the old submenu's rows
            // intact while it slides away.
            transitioningView_->setMenuCollection(collection);
            ui::View::animateWithDuration(
                kAnimationDuration,
                [weak] {
                    if (auto self = weak.lock())
                        self->showMode(OGQSettingsPanelModeTransition);
                },
                [weak, type](bool) {
                    // A later open or close during the slide wins: the swap would undo it.
                    auto self = weak.lock();
                    // If the panel is closed during the slide, the type is none by now and no
                    // longer matches, so the columns keep their roles.
                    if (!self || self->currentSecondaryMenuType_ != type)
                        return;
                    // The column just shown becomes the secondary one; the old one becomes the
                    // spare, already at rest beneath the main menu for the next change.
                    std::swap(self->secondaryView_, self->transitioningView_);
                    self->labelSubmenuViews();
                });
        } else if (withAnimation) {
            // A phone has no spare column, so its one submenu column is filled first and then slid
            // in.
            secondaryView_->setMenuCollection(collection);
            ui::View::animateWithDuration(kAnimationDuration, [weak] {
                if (auto self = weak.lock())
                    self->showMode(OGQSettingsPanelModeSecondary);
            });
        } else {
            secondaryView_->setMenuCollection(collection);
            showMode(OGQSettingsPanelModeSecondary);
        }
        return true;
    }
    if (withAnimation) {
        ui::View::animateWithDuration(kAnimationDuration, [weak] {
            if (auto self = weak.lock())
                self->showMode(OGQSettingsPanelModePrimary);
        });
    } else {
        showMode(OGQSettingsPanelModePrimary);
    }
    // This also makes the completion of a slide still under way skip its swap.
    currentSecondaryMenuType_ = OGQSettingsMenuTypeNone;
    return false;
}

// From the main menu, back means leaving the settings, which the host carries out; from a submenu
// it slides back to the panel's starting state.
void OGQSettingsPanel::backButtonTappedInView(OGQSettingsMenuView& view)
{
    if (view.menuCollection() && view.menuCollection()->menuType() == OGQSettingsMenuTypeMain) {
        if (auto delegate = settingsDelegate_.lock())
            delegate->closeSettings();
        return;
    }
    std::weak_ptr<OGQSettingsPanel> weak = std::static_pointer_cast<OGQSettingsPanel>(shared_from_this());
    ui::View::animateWithDuration(kAnimationDuration, [weak] {
        if (auto self = weak.lock())
            self->showOpenMode();
    });
}

// Finds a menu by type, asking the host just for custom types not seen before. A menu the host
// returns is kept and reused, so it retains its state between openings; a null answer is not
// stored, so the host is asked again next time. An unknown type below the custom range gives null.
std::shared_ptr<OGQSettingsMenuCollectionProtocol> OGQSettingsPanel::menuCollectionForMenuType(long type)
{
    if (auto found = menus_.find(type); found != menus_.end())
        return found->second;
    if (type < OGQSettingsMenuTypeFirstCustom)
        return nullptr;
    auto data = settingsData_.lock();
    auto collection = data ? data->menuCollectionForMenuType(type) : nullptr;
    if (collection)
        menus_[type] = collection;
    return collection;
}

void OGQSettingsPanel::registerCustomCellClass(ui::CollectionView::CellMaker maker, const std::string& identifier)
{
    // A custom menu may be shown in either submenu column, as they swap roles, so the class goes
    // to each column there is; on a phone the third is null.
    for (const auto& view : {primaryView_, secondaryView_, transitioningView_})
        if (view)
            view->collectionView()->registerClass(maker, identifier);
}

void OGQSettingsPanel::reloadAccountData()
{
    reloadMainMenuCollection();
    reloadAccountMenuCollection();
}

void OGQSettingsPanel::reloadMainMenuCollection()
{
    // The map holds menus by their common protocol, so the cast recovers the type that has
    // reloadAccountData.
    if (auto main =
            std::dynamic_pointer_cast<OGQMainMenuCollection>(menuCollectionForMenuType(OGQSettingsMenuTypeMain)))
        main->reloadAccountData();
}

void OGQSettingsPanel::reloadAccountMenuCollection()
{
    if (auto account =
            std::dynamic_pointer_cast<OGQAccountMenuCollection>(menuCollectionForMenuType(OGQSettingsMenuTypeAccount)))
        account->reloadAccountData();
}

// For a host whose main menu rows have changed. The listing is cleared before the reload, which
// then asks the collection for its rows again.
void OGQSettingsPanel::reloadMainMenuListing()
{
    if (auto main =
            std::dynamic_pointer_cast<OGQMainMenuCollection>(menuCollectionForMenuType(OGQSettingsMenuTypeMain)))
        main->clearMainMenuListing();
    primaryView_->reloadData();
}

void OGQSettingsPanel::open(const std::string& url) const
{
    if (url.empty())
        return;
    // Where no browser starts, the person is offered the address to copy.
    (void)ui::openURLOrOfferToCopy(url);
}

// The address is read from the host at the time of the tap, not kept from when the button was
// made; if it has become empty, open does nothing.
void OGQSettingsPanel::openFolivo()
{
    if (auto data = settingsData_.lock())
        open(data->folivoGoURL());
}

void OGQSettingsPanel::openTwitter()
{
    if (auto data = settingsData_.lock())
        open(data->twitterGoURL());
}

void OGQSettingsPanel::openFacebook()
{
    if (auto data = settingsData_.lock())
        open(data->facebookGoURL());
}

// A tap beside the columns asks the host to close, just as the main menu's back button does; the
// panel does not hide itself here.
void OGQSettingsPanel::backgroundUp()
{
    if (auto delegate = settingsDelegate_.lock())
        delegate->closeSettings();
}
