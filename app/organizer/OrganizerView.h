#pragma once

#include "app/organizer/OrganizerViewDelegate.h"
#include "platform/ui/View.h"

#include <functional>
#include <memory>

// The organizer, the home screen with the project list. Until it is built the root view controller makes
// whatever the installed maker gives (a desktop stand-in), else this empty view, which counts what it is told.
class OrganizerView : public ui::View, public OrganizerViewDelegate {
public:
    using Maker = std::function<std::shared_ptr<OrganizerView>(const ui::Rect& frame)>;
    static std::shared_ptr<OrganizerView> initWithFrame(const ui::Rect& frame);
    // Null puts the empty view back.
    static void setMaker(Maker maker);
    const char* className() const override { return "OrganizerView"; }

    void projectsLoaded() override { ++projectsLoadedCount_; }
    int projectsLoadedCount() const { return projectsLoadedCount_; }

protected:
    friend class ui::View;
    OrganizerView() = default;

private:
    int projectsLoadedCount_ = 0;
};
