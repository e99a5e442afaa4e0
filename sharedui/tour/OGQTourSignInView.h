#pragma once

#include "platform/ui/kernel/View.h"

#include <memory>
#include <string>

namespace ui {
class Button;
}
class OGQActivityIndicatorView;

// What the tour's sign-in bar asks and tells its owner.
class OGQTourSignInViewDelegate {
public:
    virtual ~OGQTourSignInViewDelegate() = default;
    // Asked while the bar is made, for the sign-up button; not asked again.
    virtual ui::Color accentColor() = 0;
    virtual void signIn() = 0;
    virtual void createVoruzaID() = 0;
    virtual bool isAuthenticationInProgress() = 0;
};

// The bar at the foot of the first-run tour: create a Voruza ID, or sign in with one. A tapped button shows
// its in-progress title while a network is there, and its spinner while the owner says a sign-in runs.
class OGQTourSignInView : public ui::View {
public:
    static std::shared_ptr<OGQTourSignInView> initWithFrame(const ui::Rect& frame,
                                                            std::weak_ptr<OGQTourSignInViewDelegate> delegate);
    const char* className() const override { return "OGQTourSignInView"; }

    static ui::Color signInButtonColor();
    static ui::Color darkerSignInButtonColor();

    // Starts the pressed button's spinner while a sign-in runs, and puts the button back when none does.
    void authenticationStateChanged();
    void signInButtonUp();
    void signUpButtonUp();

    const std::shared_ptr<ui::Button>& signUpButton() const { return signUpButton_; }
    const std::shared_ptr<ui::Button>& signInButton() const { return signInButton_; }
    const std::shared_ptr<OGQActivityIndicatorView>& signUpActivityIndicator() const { return signUpSpinner_; }
    const std::shared_ptr<OGQActivityIndicatorView>& signInActivityIndicator() const { return signInSpinner_; }

protected:
    friend class ui::View;
    OGQTourSignInView() = default;

private:
    void createSignUpButtonWithFrame(const ui::Rect& frame);
    void createSignInButtonWithFrame(const ui::Rect& frame);
    std::shared_ptr<ui::Button> tourButton(const ui::Rect& frame, const std::string& unselectedText,
                                           const std::string& selectedText, const ui::Color& unselectedColor,
                                           const ui::Color& selectedColor, const ui::Color& titleColor,
                                           const std::shared_ptr<OGQActivityIndicatorView>& spinner);

    bool isPad_ = false;
    std::weak_ptr<OGQTourSignInViewDelegate> delegate_;
    std::shared_ptr<ui::Button> signUpButton_;
    std::shared_ptr<ui::Button> signInButton_;
    std::shared_ptr<OGQActivityIndicatorView> signUpSpinner_;
    std::shared_ptr<OGQActivityIndicatorView> signInSpinner_;
};
