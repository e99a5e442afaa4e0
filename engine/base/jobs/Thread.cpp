/*
 * Hands a function and its argument to a dispatch queue. Only the pointer is captured, so what it
 * points to must outlive the call.
 */
#include "engine/base/jobs/Thread.h"

#include "platform/foundation/runloop/Dispatch.h"

namespace base {

void Thread::run(void (*function)(void*), void* argument)
{
    ns::dispatch::async(ns::dispatch::globalQueue(), [function, argument] { function(argument); });
}

void Thread::invoke_async_main_thread(void (*function)(void*), void* argument)
{
    ns::dispatch::async(ns::dispatch::mainQueue(), [function, argument] { function(argument); });
}

} // namespace base
