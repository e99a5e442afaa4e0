#pragma once

#include "platform/foundation/urls/URL.h"
#include "platform/ui/kernel/ViewController.h"

#include <memory>
#include <optional>

namespace ui {

class Button;
class MoviePlayerController;

// A full-screen movie player to present: its player's view fills a black screen under a Done button, and it
// presents itself with a cross-dissolve. Done is the person leaving the player (the player's userExited); the
// presenter decides whether that dismisses it. The desktop decodes nothing, so the screen stays black.
class MoviePlayerViewController : public ViewController {
public:
    static std::shared_ptr<MoviePlayerViewController> create(std::optional<ns::URL> contentURL);
    const char* className() const override { return "MoviePlayerViewController"; }

    const std::shared_ptr<MoviePlayerController>& moviePlayer() const { return player_; }
    const std::shared_ptr<Button>& doneButton() const { return done_; }

    void loadView() override;
    void viewDidLayoutSubviews() override;

protected:
    friend class ViewController;
    MoviePlayerViewController() = default;

private:
    std::shared_ptr<MoviePlayerController> player_;
    std::shared_ptr<Button> done_;
};

} // namespace ui
