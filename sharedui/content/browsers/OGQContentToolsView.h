#pragma once

#include "platform/ui/kernel/View.h"

#include <memory>
#include <optional>

class MYRPopupMenu;
namespace ui {
class Button;
class GestureRecognizer;
class Label;
class PageControl;
} // namespace ui

// What the tool bar asks of and reports to its owner, the content view controller; all required.
class OGQContentToolsViewDelegate {
public:
    virtual ~OGQContentToolsViewDelegate() = default;
    virtual std::optional<ui::Color> accentColor() = 0;
    virtual void settingsButtonTapped() = 0;
    virtual void addProjectButtonTapped() = 0;
    virtual void projectsLayoutButtonTapped() = 0;
    virtual void pageControlChangedToIndex(unsigned long index) = 0;
    virtual bool shouldShowAddProjectTooltip() = 0;
    virtual void didDismissAddProjectTooltip() = 0;
};

// The browser's tool bar: on a pad a white 63-point column (settings, add project, the layout switch, a divider);
// on a phone a band in the accent colour (settings, a title over a two-page control, add project). It shows the
// add-project tooltip, a one-entry popup menu at the add button, 0.3 s after it is asked and only while the owner
// wants it. It only reports taps. Main thread.
class OGQContentToolsView : public ui::View {
public:
    static std::shared_ptr<OGQContentToolsView> initWithFrame(const ui::Rect& frame,
                                                              std::weak_ptr<OGQContentToolsViewDelegate> delegate);
    ~OGQContentToolsView() override;
    const char* className() const override { return "OGQContentToolsView"; }

    void isShowingProjectsCollection();
    void isShowingCommunityCollection();
    void isShowingProjectsLayoutSingleView();
    void isShowingProjectsLayoutGridView();
    bool shouldShowAddProjectTooltip() const;
    // Replaces any pending one: at most one tooltip is waiting.
    void showAddProjectTooltip();
    void showAddProjectTooltipMenu();
    // The tooltip shown now, in its process-wide slot, until it is dismissed.
    static std::shared_ptr<MYRPopupMenu> addProjectToolTipMenu();

    const std::shared_ptr<ui::Button>& settingsButton() const { return settingsButton_; }
    const std::shared_ptr<ui::Button>& addProjectButton() const { return addProjectButton_; }
    // The pad's.
    const std::shared_ptr<ui::Button>& projectsLayoutButton() const { return projectsLayoutButton_; }
    const std::shared_ptr<ui::View>& divider() const { return divider_; }
    // The phone's.
    const std::shared_ptr<ui::Label>& titleLabel() const { return titleLabel_; }
    const std::shared_ptr<ui::PageControl>& pageControl() const { return pageControl_; }
    // A tap on the page control at x of its own coordinates.
    void pageControlTappedAt(double x);

protected:
    friend class ui::View;
    OGQContentToolsView() = default;

private:
    void build();
    void settingsTapped();
    void addProjectTapped();
    void layoutTapped();
    void pageControlTapped(ui::GestureRecognizer& recognizer);
    std::optional<ui::Color> accent() const;

    std::weak_ptr<OGQContentToolsViewDelegate> delegate_;
    std::shared_ptr<ui::Button> settingsButton_;
    std::shared_ptr<ui::Button> addProjectButton_;
    std::shared_ptr<ui::Button> projectsLayoutButton_;
    cg::Image gridImage_;
    cg::Image singleImage_;
    std::shared_ptr<ui::View> divider_;
    std::shared_ptr<ui::Label> titleLabel_;
    std::shared_ptr<ui::PageControl> pageControl_;
};
