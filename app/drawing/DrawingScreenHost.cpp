/*
 * Keeps one weak, process-wide reference to the host, so current() returns null before
 * installation and after the host is destroyed.
 */
#include "app/drawing/DrawingScreenHost.h"

namespace {
std::weak_ptr<DrawingScreenHost>& slot()
{
    static std::weak_ptr<DrawingScreenHost> host;
    return host;
}
} // namespace

std::shared_ptr<DrawingScreenHost> DrawingScreenHost::current()
{
    return slot().lock();
}

void DrawingScreenHost::setCurrent(std::weak_ptr<DrawingScreenHost> host)
{
    slot() = std::move(host);
}
