#pragma once

#include "app/organizer/OrganizerViewDelegate.h"
#include "platform/ui/View.h"

#include <functional>
#include <memory>
#include <string>

class TWKAnyProjectAsset;

namespace ui {
class Button;
}

// The home screen. Until the organizer is built it is the least a new user needs: once the projects are
// loaded, the focused project as one button that opens the project's first page.
class OrganizerView : public ui::View, public OrganizerViewDelegate {
public:
    static std::shared_ptr<OrganizerView> initWithFrame(const ui::Rect& frame);
    const char* className() const override { return "OrganizerView"; }

    // Focuses the first project of the store, or a new one when the store is empty, and shows it.
    void projectsLoaded() override;

    // Opens a page of the focused project by its GUID and shows the drawing screen; the page commands and
    // the drawing area sit above this library, so the root view controller gives it.
    using PageOpener = std::function<void(const std::string& pageGuid)>;
    void setPageOpener(PageOpener opener) { pageOpener_ = std::move(opener); }

    const std::shared_ptr<ui::Button>& projectButton() const { return projectButton_; }
    void openFocusedProject();

    void layoutSubviews() override;

protected:
    friend class ui::View;
    OrganizerView() = default;

private:
    std::shared_ptr<TWKAnyProjectAsset> focusProject();

    PageOpener pageOpener_;
    std::shared_ptr<ui::Button> projectButton_;
};
