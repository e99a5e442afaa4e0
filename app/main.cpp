#include "app/core/ZintelAppDelegate.h"
#include "device/STYStylusApplication.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Application.h"

#include <string>
#include <vector>

int main(int argc, char** argv)
{
    std::vector<std::string> arguments(argv, argv + argc);
    STYStylusApplication stylusApplication(ui::Application::sharedApplication());
    auto& application = *stylusApplication.application();
    application.setDelegate(ZintelAppDelegate::create(arguments));
    application.launch();

    // No display is attached: run what the launch scheduled until nothing is left to do, then end the
    // way the platform ends an application asked to terminate.
    ns::RunLoop::main().runUntilIdle();
    application.terminate();
    ns::RunLoop::main().runUntilIdle();
    // The delegate's window goes while the application object still exists to hear of it.
    application.setDelegate(nullptr);
    return 0;
}
