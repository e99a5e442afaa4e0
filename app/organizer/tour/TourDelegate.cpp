#include "app/organizer/tour/TourDelegate.h"

#include "app/model/ViewConstants.h"
#include "app/sync/SyncCommands.h"
#include "kit/account/TWKAccountModel.h"
#include "platform/foundation/Log.h"

namespace {
constexpr long kSigningIn = 1;
}

ui::Color TourDelegate::accentColor()
{
    return ViewConstants::accentColor();
}

void TourDelegate::signIn()
{
    ns::logInfo("Tour: sign in");
    SyncCommands::signIn();
}

void TourDelegate::createVoruzaID()
{
    ns::logInfo("Tour: create a Voruza ID");
    SyncCommands::createVoruzaID();
}

bool TourDelegate::isAuthenticationInProgress()
{
    auto account = TWKAccountModel::instance();
    return account && account->authenticationState() == kSigningIn;
}
