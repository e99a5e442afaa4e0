#pragma once

namespace base {

// The engine's access to the platform's thread pool and main thread.
class Thread {
public:
    // Runs function(argument) on the default-priority global queue; returns at once.
    void run(void (*function)(void*), void* argument);
    // Runs function(argument) on the main queue; returns at once.
    static void invoke_async_main_thread(void (*function)(void*), void* argument);
};

// Per-thread platform set-up around a worker's loop; nothing is needed on this platform.
class platform_thread_environment {
public:
    platform_thread_environment() = default;
    platform_thread_environment(const platform_thread_environment&) = delete;
    platform_thread_environment& operator=(const platform_thread_environment&) = delete;
};

} // namespace base
