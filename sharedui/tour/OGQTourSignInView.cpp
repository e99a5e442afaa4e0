#include "sharedui/tour/OGQTourSignInView.h"

#include "platform/foundation/objects/Selector.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "sharedui/base/OGQActivityIndicatorView.h"
#include "sharedui/base/OGQNetwork.h"
#include "sharedui/base/OGQResources.h"
#include "sharedui/base/OGQUIUtilities.h"
#include "sharedui/base/OGQViewConstants.h"

#include <cmath>

std::shared_ptr<OGQTourSignInView> OGQTourSignInView::initWithFrame(const ui::Rect& frame,
                                                                    std::weak_ptr<OGQTourSignInViewDelegate> delegate)
{
    auto view = make<OGQTourSignInView>();
    view->setFrame(frame);
    view->setBackgroundColor(ui::Color{1, 1, 1, 1});
    view->delegate_ = std::move(delegate);
    view->isPad_ = OGQUIDeviceCurrentDeviceIsPad();
    const ui::Rect inside{0, 0, frame.width(), frame.height()};
    view->createSignUpButtonWithFrame(inside);
    view->createSignInButtonWithFrame(inside);
    return view;
}

ui::Color OGQTourSignInView::signInButtonColor()
{
    return OGQUIDeviceCurrentDeviceIsPad() ? ui::Color{1, 1, 1, 1} : OGQUIColorWithHexGray(0x40, 1);
}

ui::Color OGQTourSignInView::darkerSignInButtonColor()
{
    return OGQUIColorWithHexGray(OGQUIDeviceCurrentDeviceIsPad() ? 0xD0 : 0x10, 1);
}

void OGQTourSignInView::createSignUpButtonWithFrame(const ui::Rect& frame)
{
    const double w = frame.width();
    const ui::Rect place =
        isPad_ ? ui::Rect{std::floor(w / 2 - 264 - 4.5), 10, 264, 62} : ui::Rect{0, 0, std::ceil(w / 2), 50};
    auto delegate = delegate_.lock();
    const ui::Color accent = delegate ? delegate->accentColor() : ui::Color{0, 0, 0, 1};
    const ui::Color pressed = OGQUIColorDarkerColor(delegate ? delegate->accentColor() : accent, 0.3);
    signUpSpinner_ = OGQActivityIndicatorView::init();
    signUpButton_ = tourButton(place,
                               OGQLocalizeZString(isPad_ ? "$$$/OGQTour/CreateIdButtonText=Get a free Voruza ID"
                                                         : "$$$/OGQTour/CreateIdButtonTextPhone=Sign up for free"),
                               OGQLocalizeZString("$$$/OGQTour/SignUpButtonActiveText=Signing up"), accent, pressed,
                               OGQUIColorWithHexGray(0xFF, 1), signUpSpinner_);
    signUpButton_->setAccessibilityLabel("CreateIdButton");
    signUpButton_->addTarget(ns::Selector::weak(std::static_pointer_cast<OGQTourSignInView>(shared_from_this()),
                                                "signUpButtonUp:", &OGQTourSignInView::signUpButtonUp),
                             ui::ControlEventTouchUpInside);
}

void OGQTourSignInView::createSignInButtonWithFrame(const ui::Rect& frame)
{
    const double w = frame.width();
    const ui::Rect place =
        isPad_ ? ui::Rect{std::floor(w / 2 + 4.5), 10, 264, 62} : ui::Rect{std::ceil(w / 2), 0, std::floor(w / 2), 50};
    signInSpinner_ = OGQActivityIndicatorView::init();
    signInButton_ =
        tourButton(place,
                   OGQLocalizeZString(isPad_ ? "$$$/OGQTour/SignInButtonText=Sign in with Voruza ID"
                                             : "$$$/OGQTour/SignInButtonTextPhone=Sign in"),
                   OGQLocalizeZString("$$$/OGQTour/SignInButtonActiveText=Signing in"), signInButtonColor(),
                   darkerSignInButtonColor(), isPad_ ? OGQUIColorWithHexGray(0x33, 1) : OGQUIColorWithHexGray(0xFF, 1),
                   signInSpinner_);
    signInButton_->setAccessibilityLabel("SignInButton");
    if (isPad_) {
        signInButton_->layer()->setBorderColor(OGQUIColorWithHexGray(0x66, 1));
        signInButton_->layer()->setBorderWidth(OGQViewConstants::dividerSize());
    }
    signInButton_->addTarget(ns::Selector::weak(std::static_pointer_cast<OGQTourSignInView>(shared_from_this()),
                                                "signInButtonUp:", &OGQTourSignInView::signInButtonUp),
                             ui::ControlEventTouchUpInside);
}

std::shared_ptr<ui::Button> OGQTourSignInView::tourButton(const ui::Rect& frame, const std::string& unselectedText,
                                                          const std::string& selectedText,
                                                          const ui::Color& unselectedColor,
                                                          const ui::Color& selectedColor, const ui::Color& titleColor,
                                                          const std::shared_ptr<OGQActivityIndicatorView>& spinner)
{
    auto container = ui::View::create(frame);
    addSubview(container);
    auto button = ui::Button::buttonWithType(ui::ButtonType::Custom);
    button->setFrame({0, 0, frame.width(), frame.height()});
    button->setTitle(unselectedText, ui::ControlStateNormal);
    button->setTitle(selectedText, ui::ControlStateSelected);
    button->titleLabel()->setFont(OGQViewConstants::uiLightFontWithSize(15));
    button->setTitleColor(titleColor, ui::ControlStateNormal);
    button->setBackgroundImage(OGQUIImageCreateColorPalette({1, 1}, {unselectedColor}), ui::ControlStateNormal);
    button->setBackgroundImage(OGQUIImageCreateColorPalette({1, 1}, {selectedColor}), ui::ControlStateHighlighted);
    button->layer()->setCornerRadius(isPad_ ? 4 : 0);
    button->layer()->setMasksToBounds(true);
    container->addSubview(button);

    const ui::Size size = spinner->frame().size;
    const double x = isPad_ ? size.width : (frame.width() - size.width) / 2;
    spinner->setFrame({x, std::floor((frame.height() - size.height) / 2), size.width, size.height});
    spinner->setAccentColor(isPad_ ? OGQUIColorWithHexGray(0x66, 1) : OGQUIColorWithHexGray(0xFF, 1));
    spinner->setAlpha(isPad_ ? 1.0 : 0.5);
    container->addSubview(spinner);
    return button;
}

void OGQTourSignInView::signInButtonUp()
{
    if (OGQNetwork::instance()->networkState() != OGQNetwork::None)
        signInButton_->setSelected(true);
    if (auto delegate = delegate_.lock())
        delegate->signIn();
}

void OGQTourSignInView::signUpButtonUp()
{
    if (OGQNetwork::instance()->networkState() != OGQNetwork::None)
        signUpButton_->setSelected(true);
    if (auto delegate = delegate_.lock())
        delegate->createVoruzaID();
}

void OGQTourSignInView::authenticationStateChanged()
{
    std::shared_ptr<ui::Button> button;
    std::shared_ptr<OGQActivityIndicatorView> spinner;
    if (signInSpinner_ && signInButton_->isSelected()) {
        button = signInButton_;
        spinner = signInSpinner_;
    } else if (signUpSpinner_ && signUpButton_->isSelected()) {
        button = signUpButton_;
        spinner = signUpSpinner_;
    } else {
        return;
    }
    auto delegate = delegate_.lock();
    if (delegate && delegate->isAuthenticationInProgress()) {
        spinner->startAnimating();
    } else {
        spinner->stopAnimating();
        button->setSelected(false);
    }
}
