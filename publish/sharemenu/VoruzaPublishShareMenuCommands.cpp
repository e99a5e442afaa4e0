#include "publish/sharemenu/VoruzaPublishShareMenuCommands.h"

#include "platform/foundation/objects/Value.h"
#include "platform/ui/containers/AlertController.h"
#include "publish/VoruzaPublish.h"
#include "publish/kit/base/GXLocalization.h"
#include "publish/sharemenu/VoruzaPublishShareMenu.h"

#include "publish/sharemenu/VoruzaPublishShareMenuSupport.h"

using voruzapublishsharemenu::kitText;
using voruzapublishsharemenu::reportsPadIdiom;

namespace {

ns::DictionaryPtr underlyingInfo(const ns::ErrorPtr& underlying)
{
    if (!underlying)
        return ns::Dictionary::create();
    return ns::Dictionary::create({{ns::kUnderlyingErrorKey, ns::Value(underlying)}});
}

// Made on the main thread only.
std::shared_ptr<IVoruzaPublishShareMenuErrorPresenter>& heldPresenter()
{
    static std::shared_ptr<IVoruzaPublishShareMenuErrorPresenter> presenter;
    return presenter;
}

} // namespace

VoruzaPublishShareMenuResponderPtr
VoruzaPublishShareMenuCommandResponder::chain(VoruzaPublishShareMenuResponderPtr first,
                                              VoruzaPublishShareMenuResponderPtr second)
{
    return std::make_shared<VoruzaPublishShareMenuChainingCommandResponder>(std::move(first), std::move(second));
}

void VoruzaPublishShareMenuForwardingCommandResponder::result(const std::any& object)
{
    if (result_)
        (void)result_(object); // a released target ignores the outcome
}

void VoruzaPublishShareMenuForwardingCommandResponder::fault(const ns::ErrorPtr& error)
{
    if (fault_)
        (void)fault_(error); // a released target ignores the outcome
}

void VoruzaPublishShareMenuChainingCommandResponder::result(const std::any& object)
{
    if (first_)
        first_->result(object);
    if (second_)
        second_->result(object);
}

void VoruzaPublishShareMenuChainingCommandResponder::fault(const ns::ErrorPtr& error)
{
    if (first_)
        first_->fault(error);
    if (second_)
        second_->fault(error);
}

const std::shared_ptr<VoruzaPublishShareMenuErrorCommandResponder>&
VoruzaPublishShareMenuErrorCommandResponder::errorCommandResponder()
{
    static const auto responder = std::make_shared<VoruzaPublishShareMenuErrorCommandResponder>();
    return responder;
}

void VoruzaPublishShareMenuErrorCommandResponder::fault(const ns::ErrorPtr& error)
{
    VoruzaPublishShareMenuAnyCommand::presentError(error);
}

VoruzaPublishShareMenuCommandError::VoruzaPublishShareMenuCommandError(std::string message, std::string messageComment,
                                                                       std::string title, std::string titleComment,
                                                                       const ns::ErrorPtr& underlying)
    : ns::Error(voruzapublishsharemenu::kCommandErrorDomain, 1, underlyingInfo(underlying)), title_(std::move(title)),
      titleComment_(std::move(titleComment)), message_(std::move(message)), messageComment_(std::move(messageComment))
{
}

std::optional<std::string> VoruzaPublishShareMenuCommandError::localizedTitle() const
{
    if (title_.empty())
        return std::nullopt;
    return kitText(title_, titleComment_);
}

std::string VoruzaPublishShareMenuCommandError::localizedDescription() const
{
    // No message key reads as the empty text.
    const std::string message = message_.empty() ? std::string() : kitText(message_, messageComment_);
    if (auto underlying = underlyingError())
        return message + "\n" + underlying->localizedDescription();
    return message;
}

namespace voruzapublishsharemenu {

ns::ErrorPtr NSCommandFailed(const std::string& message, const std::string& messageComment, const ns::ErrorPtr& error)
{
    return std::make_shared<VoruzaPublishShareMenuCommandError>(message, messageComment, std::string(), std::string(),
                                                                error);
}

ns::ErrorPtr NSCommandFailed(const std::string& message, const std::string& messageComment, const std::string& title,
                             const std::string& titleComment, const ns::ErrorPtr& error)
{
    return std::make_shared<VoruzaPublishShareMenuCommandError>(message, messageComment, title, titleComment, error);
}

std::optional<std::string> NSErrorLocalizedTitle(const ns::ErrorPtr& error)
{
    if (auto command = std::dynamic_pointer_cast<const VoruzaPublishShareMenuCommandError>(error))
        return command->localizedTitle();
    return std::nullopt;
}

} // namespace voruzapublishsharemenu

std::shared_ptr<IVoruzaPublishShareMenuErrorPresenter> VoruzaPublishShareMenuErrorPresenter::instance()
{
    return heldPresenter();
}

void VoruzaPublishShareMenuErrorPresenter::setInstance(std::shared_ptr<IVoruzaPublishShareMenuErrorPresenter> presenter)
{
    if (presenter != heldPresenter())
        heldPresenter() = std::move(presenter);
}

std::shared_ptr<IVoruzaPublishShareMenuErrorPresenter> VoruzaPublishShareMenuErrorPresenter::alertPresenter()
{
    return std::make_shared<VoruzaPublishShareMenuAlertErrorPresenter>();
}

std::shared_ptr<IVoruzaPublishShareMenuErrorPresenter> VoruzaPublishShareMenuErrorPresenter::nullPresenter()
{
    return std::make_shared<VoruzaPublishShareMenuNullErrorPresenter>();
}

void VoruzaPublishShareMenuAlertErrorPresenter::presentError(const ns::ErrorPtr& error)
{
    if (!error)
        return;
    const std::string title = voruzapublishsharemenu::NSErrorLocalizedTitle(error).value_or(
        VoruzaPublishShareMenuAlertPresenterStrings::alertPresenterDefaultTitle());
    // Nothing to show it on before the menu was ever made.
    if (!VoruzaPublishShareMenu::exists())
        return;
    auto presenter = VoruzaPublishShareMenu::sharedInstance()->presentingViewController();
    if (!presenter)
        return;
    auto alert = ui::AlertController::create(title, error->localizedDescription(), ui::AlertControllerStyle::Alert);
    alert->addAction(ui::AlertAction::create(VoruzaPublishShareMenuAlertPresenterStrings::alertPresenterOkButton(),
                                             ui::AlertActionStyle::Cancel));
    presenter->presentViewController(alert, true);
}

std::string VoruzaPublishShareMenuAlertPresenterStrings::alertPresenterDefaultTitle()
{
    return kitText("IDS_SHARE_MENU_ERROR_TITLE", "Error");
}

std::string VoruzaPublishShareMenuAlertPresenterStrings::alertPresenterOkButton()
{
    return kitText("IDS_SHARE_MENU_OK_BTN", "OK");
}

std::string VoruzaPublishShareMenuAlertPresenterStrings::alertPresenterCancelButton()
{
    return kitText("IDS_SHARE_MENU_CANCEL_BTN", "Cancel");
}

std::string VoruzaPublishShareMenuAlertPresenterStrings::alertPresenterYesButton()
{
    return kitText("IDS_SHARE_MENU_YES_BTN", "Yes");
}

std::string VoruzaPublishShareMenuAlertPresenterStrings::alertPresenterNoButton()
{
    return kitText("IDS_SHARE_MENU_NO_BTN", "No");
}

void VoruzaPublishShareMenuAnyCommand::presentError(const ns::ErrorPtr& error)
{
    if (auto presenter = VoruzaPublishShareMenuErrorPresenter::instance())
        presenter->presentError(error);
}

VoruzaPublishShareMenuResponderPtr
VoruzaPublishShareMenuAnyCommand::errorResponder(VoruzaPublishShareMenuResponderPtr responder)
{
    return VoruzaPublishShareMenuCommandResponder::chain(
        std::move(responder), VoruzaPublishShareMenuErrorCommandResponder::errorCommandResponder());
}
