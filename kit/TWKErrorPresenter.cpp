#include "kit/TWKErrorPresenter.h"

#include "kit/Localization.h"
#include "kit/TWKCommandError.h"
#include "platform/foundation/objects/Error.h"
#include "platform/ui/containers/AlertView.h"

namespace {

std::shared_ptr<ITWKErrorPresenter>& currentPresenter()
{
    static std::shared_ptr<ITWKErrorPresenter> presenter;
    return presenter;
}

} // namespace

std::shared_ptr<ITWKErrorPresenter> TWKErrorPresenter::instance()
{
    return currentPresenter();
}

void TWKErrorPresenter::setInstance(std::shared_ptr<ITWKErrorPresenter> presenter)
{
    currentPresenter() = std::move(presenter);
}

std::shared_ptr<ITWKErrorPresenter> TWKErrorPresenter::alertPresenter()
{
    return std::make_shared<TWKAlertErrorPresenter>();
}

std::shared_ptr<ITWKErrorPresenter> TWKErrorPresenter::nullPresenter()
{
    return std::make_shared<TWKNullErrorPresenter>();
}

void TWKAlertErrorPresenter::presentError(const ns::ErrorPtr& error)
{
    if (!error) {
        return;
    }
    std::string title =
        twk::NSErrorLocalizedTitle(error).value_or(TWKAlertPresenterStrings::alertPresenterDefaultTitle());
    auto alert = ui::AlertView::create(title, error->localizedDescription(), {},
                                       TWKAlertPresenterStrings::alertPresenterOkButton(), {});
    alert->show();
}

std::string TWKAlertPresenterStrings::alertPresenterDefaultTitle()
{
    return twk::LocalizeZString("$$$/BucketLibrary/ErrorDialog/Title=Error");
}

std::string TWKAlertPresenterStrings::alertPresenterOkButton()
{
    return twk::LocalizeZString("$$$/BucketLibrary/ErrorDialog/OK=OK");
}

std::string TWKAlertPresenterStrings::alertPresenterCancelButton()
{
    return twk::LocalizeZString("$$$/BucketLibrary/ErrorDialog/Cancel=Cancel");
}

std::string TWKAlertPresenterStrings::alertPresenterYesButton()
{
    return twk::LocalizeZString("$$$/BucketLibrary/ErrorDialog/Yes=Yes");
}

std::string TWKAlertPresenterStrings::alertPresenterNoButton()
{
    return twk::LocalizeZString("$$$/BucketLibrary/ErrorDialog/No=No");
}
