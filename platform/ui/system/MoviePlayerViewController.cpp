/*
 * Builds the screen around a MoviePlayerController: create makes the player first, loadView puts
 * its view under a Done button on a black root, and viewDidLayoutSubviews places the button.
 * loadView uses player_ without a check, so an instance has to come from create. A tap on Done
 * goes to the player's userExited, and nothing here dismisses the screen.
 */
#include "platform/ui/system/MoviePlayerViewController.h"

#include "platform/foundation/objects/Selector.h"
#include "platform/graphics/Text.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/system/MoviePlayerController.h"

namespace ui {

namespace {
constexpr double kDoneMargin = 10;
const Size kDoneSize{72, 32};
} // namespace

std::shared_ptr<MoviePlayerViewController> MoviePlayerViewController::create(std::optional<ns::URL> contentURL)
{
    auto controller = make<MoviePlayerViewController>();
    controller->player_ = MoviePlayerController::create();
    controller->player_->setControlStyle(MovieControlStyle::Fullscreen);
    controller->player_->setContentURL(std::move(contentURL));
    controller->setModalTransitionStyle(ModalTransitionStyle::CrossDissolve);
    return controller;
}

void MoviePlayerViewController::loadView()
{
    auto root = View::create(Screen::mainScreen()->bounds());
    root->setBackgroundColor(Color{0, 0, 0, 1});
    const auto& movie = player_->view();
    movie->setFrame(root->bounds());
    // The movie follows the root through this mask, so the screen's bounds above are only a
    // starting size. The button has no mask and is placed at each layout pass.
    movie->setAutoresizingMask(ViewAutoresizingFlexibleWidth | ViewAutoresizingFlexibleHeight);
    player_->backgroundView()->setFrame(movie->bounds());
    player_->backgroundView()->setBackgroundColor(Color{0, 0, 0, 1});
    root->addSubview(movie);
    done_ = Button::buttonWithType(ButtonType::Custom);
    done_->setTitle(std::string("Done"), ControlStateNormal);
    done_->setTitleColor(Color{1, 1, 1, 1}, ControlStateNormal);
    done_->titleLabel()->setFont(cg::Font::boldSystemFont(15));
    done_->setBackgroundColor(Color{1, 1, 1, 0.15});
    done_->layer()->setCornerRadius(6);
    done_->setAccessibilityLabel(std::string("Done"));
    // The button's action holds the player weakly, so it does not lengthen the player's life, and
    // a tap after the player is gone does nothing.
    std::weak_ptr<MoviePlayerController> weak = player_;
    done_->addTarget(ns::Selector(done_.get(), "doneTapped:",
                                  [weak] {
                                      if (auto player = weak.lock())
                                          player->userExited();
                                  }),
                     ControlEventTouchUpInside);
    // Added after the movie, so the button lies above it and can receive the taps.
    root->addSubview(done_);
    setView(root);
}

void MoviePlayerViewController::viewDidLayoutSubviews()
{
    ViewController::viewDidLayoutSubviews();
    // done_ is null until loadView has run. The top margin is 10 more than the left one: the frame
    // is x 10, y 20, 72 wide and 32 high.
    if (done_)
        done_->setFrame({kDoneMargin, kDoneMargin + 10, kDoneSize.width, kDoneSize.height});
}

} // namespace ui
