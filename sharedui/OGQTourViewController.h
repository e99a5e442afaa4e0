#pragma once

#include "platform/ui/ViewController.h"

// The tour's delegate, supplied by the organizer.
class OGQTourViewController;

class OGQTourDelegate {
public:
    virtual ~OGQTourDelegate() = default;
    // The sign-in bar was tapped.
    virtual void tourDidAskToSignIn(OGQTourViewController&) {}
};

namespace ui {
class Button;
}

// The first-run tour with its sign-in page. Until the tour is built it is two buttons: "Sign in", which
// asks the delegate to sign in, and one that continues without signing in: it pops the tour, with
// animation, back to the screen below.
class OGQTourViewController : public ui::ViewController {
public:
    static std::shared_ptr<OGQTourViewController> createWithDelegate(const std::shared_ptr<OGQTourDelegate>& delegate);
    const char* className() const override { return "OGQTourViewController"; }

    std::shared_ptr<OGQTourDelegate> delegate() const { return delegate_.lock(); }
    // Told when the sign-in state changes.
    virtual void authenticationStateChanged() { ++authenticationStateChanges_; }
    int authenticationStateChanges() const { return authenticationStateChanges_; }

    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;
    const std::shared_ptr<ui::Button>& continueButton() const { return continueButton_; }
    const std::shared_ptr<ui::Button>& signInButton() const { return signInButton_; }
    void continueWithoutSigningIn();
    void signIn();

protected:
    friend class ui::ViewController;
    OGQTourViewController() = default;

private:
    std::weak_ptr<OGQTourDelegate> delegate_;
    int authenticationStateChanges_ = 0;
    std::shared_ptr<ui::Button> continueButton_;
    std::shared_ptr<ui::Button> signInButton_;
};
