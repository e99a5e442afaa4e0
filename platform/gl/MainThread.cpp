#include "platform/gl/MainThread.h"

#include <atomic>
#include <thread>

namespace gles {
namespace {

// Initialised during static start-up, which runs on the thread that enters main().
std::atomic<std::thread::id> gMainThread{std::this_thread::get_id()};

} // namespace

void recordMainThread()
{
    gMainThread.store(std::this_thread::get_id());
}

bool isMainThread()
{
    return gMainThread.load() == std::this_thread::get_id();
}

} // namespace gles
