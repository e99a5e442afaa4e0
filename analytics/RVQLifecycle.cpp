#include "analytics/RVQLifecycle.h"

#include "analytics/RVQMobileCore.h"

// Sessions are not measured yet: starting and stopping record nothing.
void RVQLifecycle::start() {}

void RVQLifecycle::stop() {}

void RVQLifecycle::ensureNotificationHandler()
{
    std::call_once(handlerOnce_, [] {});
}
