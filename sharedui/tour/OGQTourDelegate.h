#pragma once

#include "platform/ui/kernel/Geometry.h"

#include <memory>
#include <vector>

class OGQTourPageViewController;

// What the first-run tour asks of its host, on the main thread.
class OGQTourDelegate {
public:
    virtual ~OGQTourDelegate() = default;
    // Asked once, as the tour is made; the order is the pages' order.
    virtual std::vector<std::shared_ptr<OGQTourPageViewController>> tourViewControllerPages() = 0;
    virtual ui::Color accentColor() = 0;
    virtual void signIn() = 0;
    virtual void createVoruzaID() = 0;
    // Whether the sign-in bar's spinner should go on turning.
    virtual bool isAuthenticationInProgress() = 0;
    // The user left the tour by "Continue without signing in"; by default nothing is kept.
    virtual void tourContinuedWithoutSigningIn() {}
};
