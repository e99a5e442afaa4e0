/*
 * Keeps one process-wide flag in an atomic, so concurrent reads and writes never race.
 */
#include "platform/ui/controls/NetworkActivityIndicator.h"

#include <atomic>

namespace ui {

namespace {
std::atomic<bool> visible{false};
}

bool isNetworkActivityIndicatorVisible()
{
    return visible.load();
}

void setNetworkActivityIndicatorVisible(bool value)
{
    visible.store(value);
}

} // namespace ui
