/*
 * Passes the tour's sign-in request straight on to the sync commands.
 */
#include "app/organizer/TourDelegate.h"

#include "app/sync/SyncCommands.h"

void TourDelegate::tourDidAskToSignIn(OGQTourViewController&)
{
    SyncCommands::signIn();
}
