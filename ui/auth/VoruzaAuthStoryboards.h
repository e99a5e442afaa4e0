#pragma once

#include "model/auth/base/VoruzaUXAuthPresenter.h"

// The auth storyboards "Auth_iPad" and "Auth_iPhone" in the auth bundle, as code: the sign-in shell with the
// sign-in screen first, and the linking shell with the linking screen first.
class VoruzaAuthStoryboards : public VoruzaUXAuthPresenter {
public:
    // Registers the storyboards, the common scenes of the auth and account screens, and installs the
    // storyboards as the authentication manager's. On the main thread, at start-up.
    static void install();
    std::shared_ptr<ui::ViewController> instantiateViewControllerWithIdentifier(const std::string& storyboard,
                                                                                const std::string& identifier) override;
};
