/*
 * Registers the scripted plug-in's entry before it creates the manager, and runs the main loop
 * until idle after each report, so queued work is done on return.
 */
#include "device/pen/testing/ConnectedPen.h"

#include "platform/foundation/runloop/RunLoop.h"

namespace device_testing {

ConnectedPen::ConnectedPen() : entry_("createPenPlugin_connectedpen", plugin)
{
    manager = VoruzaDevicePenManager::create();
}

void ConnectedPen::connect()
{
    plugin->reportConnected();
    ns::RunLoop::main().runUntilIdle();
}

void ConnectedPen::disconnect()
{
    plugin->reportDisconnected();
    ns::RunLoop::main().runUntilIdle();
}

} // namespace device_testing
