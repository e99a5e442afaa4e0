#include "engine/base/Thread.h"

#include <thread>

namespace base {

namespace {

// The one place that decides where workers run.
void startOnGlobalQueue(void (*function)(void*), void* argument)
{
    std::thread([function, argument] { function(argument); }).detach();
}

} // namespace

void Thread::run(void (*function)(void*), void* argument)
{
    startOnGlobalQueue(function, argument);
}

void Thread::invoke_async_main_thread(void (*function)(void*), void* argument)
{
    (void)function;
    (void)argument;
}

} // namespace base
