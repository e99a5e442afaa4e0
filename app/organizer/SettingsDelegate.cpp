#include "app/organizer/SettingsDelegate.h"

#include "app/sync/SyncCommands.h"

void SettingsDelegate::settingsDidAskToSignOut()
{
    SyncCommands::signOut();
}
