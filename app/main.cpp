#include "app/core/ZintelAppDelegate.h"
#include "device/STYStylusApplication.h"
#include "platform/ui/Application.h"

#include <string>
#include <vector>

int main(int argc, char** argv)
{
    // Without a display the application runs headless until it is asked to terminate.
    return ui::ApplicationMain([] { return STYStylusApplication::create(); },
                               ZintelAppDelegate::create(std::vector<std::string>(argv, argv + argc)));
}
