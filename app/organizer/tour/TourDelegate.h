#pragma once

#include "sharedui/tour/OGQTourDelegate.h"

#include <memory>

class OGQTourPageViewController;

// The organizer's host of the first-run tour: its four pages, and sign-in and account creation through the
// sync commands.
class TourDelegate : public OGQTourDelegate {
public:
    static std::shared_ptr<TourDelegate> create() { return std::make_shared<TourDelegate>(); }
    // New controllers on each call, in the tour's order.
    std::vector<std::shared_ptr<OGQTourPageViewController>> tourViewControllerPages() override;
    ui::Color accentColor() override;
    void signIn() override;
    void createVoruzaID() override;
    // While the account model is between signed out and signed in.
    bool isAuthenticationInProgress() override;
    // Remembered, so the next launches open the organizer; a sign-out forgets it.
    void tourContinuedWithoutSigningIn() override;
    static bool hasContinuedWithoutSigningIn();
    static void forgetContinuedWithoutSigningIn();

    // Starts reading the pages' pictures on worker threads, ahead of a tour about to show.
    static void prefetchTourImages();
    static std::shared_ptr<OGQTourPageViewController> tourInspirationPageViewController();
    static std::shared_ptr<OGQTourPageViewController> tourPellocPageViewController();
    static std::shared_ptr<OGQTourPageViewController> tourCloudPageViewController();
    static std::shared_ptr<OGQTourPageViewController> tourFeedbackPageViewController();
};
