/*
 * Keeps the current host in one weak slot, so registering a host does not keep it alive.
 */
#include "app/core/base/RootViewHost.h"

namespace {
std::weak_ptr<RootViewHost>& slot()
{
    static std::weak_ptr<RootViewHost> host;
    return host;
}
} // namespace

std::shared_ptr<RootViewHost> RootViewHost::current()
{
    // Null before a host is set and after it is destroyed.
    return slot().lock();
}

void RootViewHost::setCurrent(std::weak_ptr<RootViewHost> host)
{
    slot() = std::move(host);
}
