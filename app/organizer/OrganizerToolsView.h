#pragma once

#include "platform/foundation/objects/Connection.h"
#include "platform/ui/kernel/View.h"

#include <vector>
#include <memory>

class MYRPopupMenu;

namespace ui {
class Button;
}

// The white strip at the home screen's left edge: the settings button on top, the add-project button below it,
// and the one-time "Add a Project" tooltip pointing at that button. Main thread.
class OrganizerToolsView : public ui::View {
public:
    static std::shared_ptr<OrganizerToolsView> initWithFrame(const ui::Rect& frame);
    ~OrganizerToolsView() override;
    const char* className() const override { return "OrganizerToolsView"; }

    void settingsButtonUp();
    void plusButtonUp();
    void appModeChanged();
    void projectsScrollingChanged();
    // Shows the tooltip 0.3 s later when it is due; a second call within that time still gives one.
    void showToolTip();
    bool shouldShowToolTip() const;
    void showToolTipMenu();

    const std::shared_ptr<ui::Button>& settingsButton() const { return voruzaSettingsButton_; }
    const std::shared_ptr<ui::Button>& plusButton() const { return plusButton_; }
    // The tooltip while it is on screen: one for the whole process.
    static std::shared_ptr<MYRPopupMenu> toolTipMenu();

protected:
    friend class ui::View;
    OrganizerToolsView() = default;

private:
    void createButtons(const ui::Rect& frame);
    void createVoruzaSettingsButton(const ui::Rect& frame);
    void createPlusButton(const ui::Rect& frame);
    void createDivider(const ui::Rect& frame);
    void addObservers();

    std::shared_ptr<ui::Button> voruzaSettingsButton_;
    std::shared_ptr<ui::Button> plusButton_;
    std::vector<ns::Connection> observers_; // the model's mode, scrolling and tooltip flag
};
