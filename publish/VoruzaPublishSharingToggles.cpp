#include "publish/VoruzaPublishSharingToggles.h"

#include "platform/foundation/text/Format.h"
#include "platform/ui/containers/AlertController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageNamed.h"
#include "platform/ui/kernel/ViewController.h"
#include "publish/VoruzaPublish.h"
#include "publish/VoruzaPublishAccountStore.h"
#include "publish/VoruzaPublishSpecs.h"
#include "publish/kit/base/GXAlertUtilities.h"
#include "publish/kit/base/GXKitConstants.h"
#include "publish/kit/base/GXLocalization.h"

std::shared_ptr<VoruzaPublishSharingToggles> VoruzaPublishSharingToggles::create(SpecsSource specs, Texts texts)
{
    return std::make_shared<VoruzaPublishSharingToggles>(std::move(specs), texts);
}

VoruzaPublishSharingToggles::VoruzaPublishSharingToggles(SpecsSource specs, Texts texts)
    : specs_(std::move(specs)), texts_(texts)
{
}

void VoruzaPublishSharingToggles::attach(
    const std::shared_ptr<ui::ViewController>& screen,
    const std::shared_ptr<ui::PopoverPresentationControllerDelegate>& popoverDelegate)
{
    screen_ = screen;
    popoverDelegate_ = popoverDelegate;
}

std::shared_ptr<ui::Button> VoruzaPublishSharingToggles::makeButton(ui::View& into, const char* label,
                                                                    const char* offImage, const char* onImage,
                                                                    bool selected)
{
    auto button = ui::Button::buttonWithType(ui::ButtonType::Custom);
    button->setAdjustsImageWhenHighlighted(false);
    button->setAccessibilityLabel(std::string(label));
    button->setImage(ui::imageNamed(offImage, GXKitBundle::bundle()), ui::ControlStateNormal);
    button->setImage(ui::imageNamed(onImage, GXKitBundle::bundle()), ui::ControlStateSelected);
    button->setSelected(selected);
    into.addSubview(button);
    return button;
}

void VoruzaPublishSharingToggles::setButtons(std::shared_ptr<ui::Button> twitter, std::shared_ptr<ui::Button> facebook)
{
    twitterButton_ = twitter;
    facebookButton_ = facebook;
}

void VoruzaPublishSharingToggles::turnOn(ui::Button& button, const std::string& typeIdentifier,
                                         const ui::AccountPtr& account)
{
    auto specs = specs_();
    button.setSelected(true);
    if (!specs)
        return;
    if (typeIdentifier == VoruzaPublishAccountTypeIdentifierTwitter) {
        specs->setSharingOnTwitter(true);
        specs->setTwitterAccount(account);
    } else {
        specs->setSharingOnFacebook(true);
        specs->setFacebookAccount(account);
    }
}

void VoruzaPublishSharingToggles::toggle(ui::Button& button, const std::string& typeIdentifier)
{
    auto specs = specs_();
    const bool twitter = typeIdentifier == VoruzaPublishAccountTypeIdentifierTwitter;
    if (button.isSelected()) {
        // Off; the account stays for the next time on.
        button.setSelected(false);
        if (specs && twitter)
            specs->setSharingOnTwitter(false);
        else if (specs)
            specs->setSharingOnFacebook(false);
        return;
    }
    auto& store = VoruzaPublishAccountStore::sharedAccountStore();
    if (auto preferred = store.preferredAccountWithTypeIdentifier(typeIdentifier)) {
        turnOn(button, typeIdentifier, preferred);
        return;
    }
    // The form, these toggles and the button stay until the answer has been handled.
    auto screen = screen_.lock();
    auto me = shared_from_this();
    auto tapped = std::static_pointer_cast<ui::Button>(button.shared_from_this());
    store.requestAccountsWithType(typeIdentifier, [screen, me, tapped, typeIdentifier](
                                                      const std::optional<VoruzaPublishAccountStore::Accounts>& found,
                                                      const ns::ErrorPtr& error) {
        if (error) {
            auto info = error->userInfo();
            auto alert = GXAlertUtilities::okButtonAlertControllerWithTitle(
                info ? info->objectForKey(VoruzaPublishErrorTitleKey).stringOr() : std::string(),
                info ? info->objectForKey(VoruzaPublishErrorMessageKey).stringOr() : std::string(),
                ui::AlertControllerStyle::Alert);
            if (screen)
                screen->presentViewController(alert, true);
            return;
        }
        if (!found || found->empty())
            return;
        if (found->size() == 1) {
            me->turnOn(*tapped, typeIdentifier, found->front());
            return;
        }
        std::weak_ptr<VoruzaPublishSharingToggles> weak = me;
        me->askUserToChooseFromMultipleAccounts(
            *found, typeIdentifier, [weak, tapped, typeIdentifier](const ui::AccountPtr& account) {
                auto self = weak.lock();
                if (!self || !account)
                    return;
                if (VoruzaPublishAccountStore::sharedAccountStore().storePreferredAccount(account))
                    self->turnOn(*tapped, typeIdentifier, account);
            });
    });
}

void VoruzaPublishSharingToggles::askUserToChooseFromMultipleAccounts(const std::vector<ui::AccountPtr>& accounts,
                                                                      const std::string& typeIdentifier,
                                                                      AccountChoice completion)
{
    auto screen = screen_.lock();
    if (!screen)
        return;
    chooseFromMultipleCompletion_ = std::move(completion);
    allAccountsForLastRequest_ = accounts;
    const std::string name = VoruzaPublishAccountStore::nameForAccountTypeIdentifier(typeIdentifier).value_or("");
    const char* english = "Choose a %@ account to use:";
    auto sheet = ui::AlertController::create(
        ns::formatLocalized(GXLocalizedStringFromBundle(texts_.chooserTitleKey, english, VoruzaPublish::bundle()),
                            english, {name}),
        std::string(), ui::AlertControllerStyle::ActionSheet);
    auto anchor =
        (typeIdentifier == VoruzaPublishAccountTypeIdentifierTwitter ? twitterButton_ : facebookButton_).lock();
    if (auto* popover = sheet->popoverPresentationController(); popover && anchor) {
        popover->setSourceView(screen->view());
        popover->setSourceRect(anchor->superview()
                                   ? anchor->superview()->convertRectToView(anchor->frame(), screen->view().get())
                                   : anchor->frame());
        popover->setDelegate(popoverDelegate_.lock());
    }
    popoverFromView_ = anchor;
    std::weak_ptr<VoruzaPublishSharingToggles> weak = shared_from_this();
    const auto answer = [weak](const ui::AccountPtr& account) {
        auto self = weak.lock();
        if (!self || !self->chooseFromMultipleCompletion_)
            return;
        auto pending = std::move(self->chooseFromMultipleCompletion_);
        self->chooseFromMultipleCompletion_ = nullptr;
        pending(account);
    };
    for (const ui::AccountPtr& account : accounts)
        sheet->addAction(ui::AlertAction::create(ns::format("@%@", {account ? account->username() : std::string()}),
                                                 ui::AlertActionStyle::Default,
                                                 [answer, account](ui::AlertAction&) { answer(account); }));
    sheet->addAction(
        ui::AlertAction::create(GXLocalizedStringFromBundle(texts_.cancelKey, "Cancel", VoruzaPublish::bundle()),
                                ui::AlertActionStyle::Cancel, [answer](ui::AlertAction&) { answer(nullptr); }));
    screen->presentViewController(sheet, true);
}

void VoruzaPublishSharingToggles::repositionPopover(ui::Rect& rect, std::shared_ptr<ui::View>& in) const
{
    auto anchor = popoverFromView_.lock();
    auto screen = screen_.lock();
    if (!anchor || !anchor->superview() || !screen)
        return;
    rect = anchor->superview()->convertRectToView(anchor->frame(), screen->view().get());
    in = screen->view();
}
