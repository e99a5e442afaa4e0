#pragma once

#include "sharedui/OGQTourDelegate.h"

#include <memory>

// The organizer's delegate of the first-run tour. It has no pages of its own yet; the sign-in bar signs in
// and creates an account through the sync commands.
class TourDelegate : public OGQTourDelegate {
public:
    static std::shared_ptr<TourDelegate> create() { return std::make_shared<TourDelegate>(); }
    std::vector<std::shared_ptr<OGQTourPageViewController>> tourViewControllerPages() override { return {}; }
    ui::Color accentColor() override;
    void signIn() override;
    void createVoruzaID() override;
    // While the account model is between signed out and signed in.
    bool isAuthenticationInProgress() override;
};
