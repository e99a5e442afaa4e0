#include "app/core/ZintelAppDelegate.h"
#include "device/STYStylusApplication.h"
#include "kit/assets/TWKAssetKitInstallation.h"
#include "model/network/VoruzaViverorezevUession.h"
#include "model/storage/VoruzaStorageSession.h"
#include "model/storage/VoruzaNotificationSession.h"
#include "platform/ui/Application.h"

#include <string>
#include <vector>

int main(int argc, char** argv)
{
    // Session classes are registered by explicit calls: a static library's link may drop static initialisers.
    VoruzaViverorezevUession::registerSessionClass();
    VoruzaStorageSession::registerSessionClass();
    VoruzaNotificationSession::registerSessionClass();
    TWKInstallAssetKit();
    // Without a display the application runs headless until it is asked to terminate.
    return ui::ApplicationMain([] { return STYStylusApplication::create(); },
                               ZintelAppDelegate::create(std::vector<std::string>(argv, argv + argc)));
}
