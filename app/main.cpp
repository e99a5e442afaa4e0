#include "platform/foundation/RunLoop.h"

int main(int, char**)
{
    // Nothing is scheduled yet: one pass of the main loop, then a clean exit.
    ns::RunLoop::main().runUntilIdle();
    return 0;
}
