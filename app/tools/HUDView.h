#pragma once

#include "platform/ui/kernel/View.h"

#include <memory>
#include <string>

class PellocToolsView;

// The heads-up display over the whole window: undo, redo and pan signs and the check-mark and tooltips
// boxes, each faded in, held and faded out on its own; it never takes a touch.
class HUDView : public ui::View {
public:
    static std::shared_ptr<HUDView> initWithFrame(const ui::Rect& frame);
    const char* className() const override { return "HUDView"; }

    static constexpr double kFadeDuration = 0.25;
    static constexpr double kCheckMarkBoxSize = 156;
    static constexpr double kToolTipsBoxSize = 164;
    static constexpr double kSignMargin = 12;

    // The tool bar whose header bar moves the undo and redo signs down; held weakly.
    void setPellocToolsView(const std::shared_ptr<PellocToolsView>& tools) { pellocToolsView_ = tools; }

    void showUndoHUD();
    void showRedoHUD();
    void showPanHUDCenteredAt(ui::Point point);
    void showSaveToQJFinishedHUD();
    void showSendToDesktopFinishedHUD();
    void showCheckMarkHUDWithText(const std::string& text);
    void showToolTipsResetHUD();

    void animateInAndOutView(const std::shared_ptr<ui::View>& view, double withDelayBetweenInAndOut);
    void animateInView(const std::shared_ptr<ui::View>& view);
    void animateOutView(const std::shared_ptr<ui::View>& view);

protected:
    friend class ui::View;
    HUDView() = default;

private:
    void showHistorySign(const std::string& background, const std::string& foreground);
    // A background image tinted and a foreground drawn over it, in a box of the background's size.
    std::shared_ptr<ui::View> signView(const std::string& background, bool backgroundTemplate,
                                       const std::string& foreground, bool foregroundTemplate) const;
    // The box's origin, centred in the frame given at creation.
    ui::Point centredOrigin(double width, double height) const;

    ui::Rect subviewFrame_;
    std::weak_ptr<PellocToolsView> pellocToolsView_;
};
