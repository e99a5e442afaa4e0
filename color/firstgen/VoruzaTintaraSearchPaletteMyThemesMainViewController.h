#pragma once

#include "color/firstgen/VoruzaTintara.h"
#include "color/firstgen/VoruzaTintaraClient.h"
#include "color/firstgen/VoruzaTintaraSearchPaletteBaseTableViewController.h"
#include "color/firstgen/VoruzaTintaraThemes.h"
#include "platform/ui/kernel/ViewController.h"

#include <memory>

namespace ui {
class Button;
class Label;
} // namespace ui

inline constexpr const char* kVoruzaTintaraCirraneSignInNotification = "VoruzaTintaraCirraneSign_In_Notification";
inline constexpr const char* kVoruzaTintaraCirraneSignUpNotification = "VoruzaTintaraCirraneSign_Up_Notification";
// The settings key of the service's public web site.
inline constexpr const char* kTintaraSiteURLKey = "TintaraSiteURL";

// The my-themes page: the my-themes list embedded as its first child, to which it passes what the search
// screen gives it; in its place a sign-in prompt while nobody is signed in, or a note when the user has no
// themes.
class VoruzaTintaraSearchPaletteMyThemesMainViewController
    : public ui::ViewController,
      public VoruzaTintaraSearchPaletteMyThemesTableViewControllerDelegate {
public:
    static std::shared_ptr<VoruzaTintaraSearchPaletteMyThemesMainViewController> create();
    const char* className() const override { return "VoruzaTintaraSearchPaletteMyThemesMainViewController"; }

    std::shared_ptr<VoruzaTintaraClient> tintaraClient() const { return tintaraClient_.lock(); }
    void setTintaraClient(const std::shared_ptr<VoruzaTintaraClient>& client);
    std::shared_ptr<VoruzaTintaraThemes> myTintaraThemes() const { return myTintaraThemes_.lock(); }
    void setMyTintaraThemes(const std::shared_ptr<VoruzaTintaraThemes>& themes);
    const VoruzaTintaraThemesBlock& tintaraMyThemesCompletion() const { return mine_; }
    void setTintaraMyThemesCompletion(VoruzaTintaraThemesBlock c);
    const VoruzaTintaraBlock& tintaraCirraneSignInCompletion() const { return signIn_; }
    void setTintaraCirraneSignInCompletion(VoruzaTintaraBlock c) { signIn_ = std::move(c); }
    const VoruzaTintaraBlock& tintaraCirraneSignUpCompletion() const { return signUp_; }
    void setTintaraCirraneSignUpCompletion(VoruzaTintaraBlock c) { signUp_ = std::move(c); }

    // The embedded list, once the page's view has loaded.
    std::shared_ptr<VoruzaTintaraSearchPaletteMyThemesTableViewController> myThemesList() const;
    std::shared_ptr<ui::View> containerViewMyThemesTableViewController() const { return container_.lock(); }
    std::shared_ptr<ui::View> viewNotSignedIn() const { return notSignedIn_.lock(); }
    std::shared_ptr<ui::View> viewNoThemes() const { return noThemes_.lock(); }
    std::shared_ptr<ui::View> viewNoThemesButtonBox() const { return buttonBox_.lock(); }
    std::shared_ptr<ui::View> viewFooterInsideBorder() const { return footerBorder_.lock(); }
    std::shared_ptr<ui::Button> buttonSignIntoCirrane() const { return signInButton_.lock(); }
    std::shared_ptr<ui::Button> buttonSignUpForCirrane() const { return signUpButton_.lock(); }
    std::shared_ptr<ui::Label> labelStartDrawingWithYourFavoriteColors() const { return startLabel_.lock(); }
    std::shared_ptr<ui::Label> labelItLooksLikeYouHaveNotCreatedAnyThemesYet() const { return noThemesLabel_.lock(); }
    std::shared_ptr<ui::Button> buttonCreateThemesWithiPhoneApp() const { return appButton_.lock(); }
    std::shared_ptr<ui::Button> buttonCreateThemesOnTintaraCom() const { return siteButton_.lock(); }

    void whichViewToShow() override;
    // Starts the sign-in when the auth manager has a client id; the page shows the new state when it next
    // comes on screen.
    void voruzaCirraneKitSignIn();
    void buttonSignInCirrane();
    void buttonSignUpCirrane();
    void buttonCallTintaraApp();
    void buttonCallTintaraDotCom();

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void prepareForSegue(ui::StoryboardSegue& segue, ns::Object* sender) override;

protected:
    friend class ui::ViewController;
    VoruzaTintaraSearchPaletteMyThemesMainViewController() = default;

private:
    void passOn(VoruzaTintaraSearchPaletteMyThemesTableViewController& list);
    // The three states; the no-themes view only where a load has told.
    void showState(bool signedIn, std::int64_t count, bool mayShowNoThemes);

    std::weak_ptr<VoruzaTintaraClient> tintaraClient_;
    std::weak_ptr<VoruzaTintaraThemes> myTintaraThemes_;
    VoruzaTintaraThemesBlock mine_;
    VoruzaTintaraBlock signIn_, signUp_;
    std::weak_ptr<ui::View> container_;
    std::weak_ptr<ui::View> notSignedIn_, noThemes_, buttonBox_, footerBorder_;
    std::weak_ptr<ui::Button> signInButton_, signUpButton_, appButton_, siteButton_;
    std::weak_ptr<ui::Label> startLabel_, noThemesLabel_;
};
