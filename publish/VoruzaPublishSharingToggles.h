#pragma once

#include "platform/ui/kernel/Geometry.h"
#include "platform/ui/system/Accounts.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ui {
class Button;
class PopoverPresentationControllerDelegate;
class View;
class ViewController;
} // namespace ui
class VoruzaPublishSharingSpecs;

// The sharing row of the publishing forms: the two network buttons, their toggles against the account store
// and the chooser among several accounts of a type. One implementation for the work-in-progress form and the
// project form; each gives its specs and its chooser's texts, and keeps the buttons it made here.
class VoruzaPublishSharingToggles : public std::enable_shared_from_this<VoruzaPublishSharingToggles> {
public:
    using AccountChoice = std::function<void(const ui::AccountPtr& account)>;
    using SpecsSource = std::function<std::shared_ptr<VoruzaPublishSharingSpecs>()>;
    // The chooser's title (a format with the network's name) and its Cancel, by key with their English texts.
    struct Texts {
        const char* chooserTitleKey;
        const char* cancelKey;
    };

    static std::shared_ptr<VoruzaPublishSharingToggles> create(SpecsSource specs, Texts texts);
    VoruzaPublishSharingToggles(SpecsSource specs, Texts texts);

    // The form that shows the row: it presents the alerts and the chooser, and follows the chooser's popover.
    void attach(const std::shared_ptr<ui::ViewController>& screen,
                const std::shared_ptr<ui::PopoverPresentationControllerDelegate>& popoverDelegate);
    // A network's button in the row: no dimming, its label, the off and on images, selected as given.
    static std::shared_ptr<ui::Button> makeButton(ui::View& into, const char* label, const char* offImage,
                                                  const char* onImage, bool selected);
    void setButtons(std::shared_ptr<ui::Button> twitter, std::shared_ptr<ui::Button> facebook);

    // Off; or on with the remembered account, the only one, or the one the user picks from several.
    void toggle(ui::Button& button, const std::string& typeIdentifier);
    // "@" and each user name, then Cancel (no account), as a sheet anchored at the network's button.
    void askUserToChooseFromMultipleAccounts(const std::vector<ui::AccountPtr>& accounts,
                                             const std::string& typeIdentifier, AccountChoice completion);
    // The chooser's popover follows its button.
    void repositionPopover(ui::Rect& rect, std::shared_ptr<ui::View>& in) const;
    const std::vector<ui::AccountPtr>& allAccountsForLastRequest() const { return allAccountsForLastRequest_; }

private:
    void turnOn(ui::Button& button, const std::string& typeIdentifier, const ui::AccountPtr& account);

    SpecsSource specs_;
    Texts texts_;
    std::weak_ptr<ui::ViewController> screen_;
    std::weak_ptr<ui::PopoverPresentationControllerDelegate> popoverDelegate_;
    std::weak_ptr<ui::Button> twitterButton_, facebookButton_;
    std::vector<ui::AccountPtr> allAccountsForLastRequest_;
    // The chooser's pending answer, and the button its popover points at.
    AccountChoice chooseFromMultipleCompletion_;
    std::weak_ptr<ui::View> popoverFromView_;
};
