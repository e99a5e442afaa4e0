#pragma once

#include "platform/foundation/objects/Connection.h"
#include "platform/graphics/AttributedString.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/kernel/View.h"

#include <vector>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

class MarkingTool;
class MYRPopupMenu;

namespace ui {
class Button;
class GestureRecognizer;
} // namespace ui

// What the tool buttons ask of their host, the drawing tool bar.
class PellocMarkingToolViewDelegate {
public:
    virtual ~PellocMarkingToolViewDelegate() = default;
    virtual void markingToolReselected(std::int32_t markingType) = 0;
    virtual void startEditingMarkingTool(std::int32_t markingType, bool animate) = 0;
    virtual void endEditingMarkingToolAnimate(bool animate) = 0;
};

class BrushMenuDelegate {
public:
    virtual ~BrushMenuDelegate() = default;
    virtual void openBrushMenuFromView(const std::shared_ptr<ui::View>& view) = 0;
    virtual void closeBrushMenu() = 0;
};

class ColorPanelDelegate {
public:
    virtual ~ColorPanelDelegate() = default;
    virtual void openColorPanelFromView(const std::shared_ptr<ui::View>& view) = 0;
};

// The options panel's metrics and the blend modes' names.
class PellocMarkingToolUtils {
public:
    static ui::Size blendModeButtonSize() { return {44, 44}; }
    static ui::Size blendModeButtonHitSize() { return {44, 44}; }
    static ui::EdgeInsets blendModeTableViewCellInsets() { return {0, 3, 0, 10}; }
    static ui::Color labelTextColor() { return {0x67 / 255.0, 0x67 / 255.0, 0x67 / 255.0, 1}; }
    static cg::Font labelTextFont();
    static cg::Font doneButtonTitleFont();
    static std::string normalBlendMode();
    static std::string pigmentBlendMode();
    static std::string minMulBlendMode();
    static std::string modeToName(std::int32_t mode);
    // In the label font, at most 215 wide, rounded up to a whole point.
    static double findWidth(const std::string& text);
    // One of the widest of the three names; normal wins a tie for the widest that it is in.
    static std::string findLongestString();
};

// One tool's button: its icon, and on the brush button the brush's own picture. A tap selects the tool (or
// reselects it), a 0.25 s press opens the tool's options.
class PellocMarkingToolView : public ui::View {
public:
    static std::shared_ptr<PellocMarkingToolView>
    initWithFrame(const ui::Rect& frame, std::shared_ptr<MarkingTool> tool, const std::string& imageName,
                  const std::string& label, std::weak_ptr<BrushMenuDelegate> brushMenuDelegate,
                  std::weak_ptr<PellocMarkingToolViewDelegate> markingToolDelegate);
    ~PellocMarkingToolView() override;
    const char* className() const override { return "PellocMarkingToolView"; }
    static constexpr double kPressDuration = 0.25;

    const std::shared_ptr<MarkingTool>& markingTool() const { return markingTool_; }
    std::int32_t type() const;
    const std::string& label() const { return label_; }
    const cg::Image& image() const { return image_; }
    const std::shared_ptr<ui::ImageView>& iconView() const { return iconView_; }
    const std::shared_ptr<ui::ImageView>& brushView() const { return brushView_; }
    const std::optional<std::string>& brushGuid() const { return brushGuid_; }

    void handleTap();
    void handlePress();
    void updateBrushTool();

protected:
    friend class ui::View;
    PellocMarkingToolView() = default;

private:
    std::shared_ptr<MarkingTool> markingTool_;
    cg::Image image_;
    std::string label_;
    std::weak_ptr<BrushMenuDelegate> brushMenuDelegate_;
    std::weak_ptr<PellocMarkingToolViewDelegate> markingToolDelegate_;
    std::shared_ptr<ui::ImageView> iconView_;
    std::shared_ptr<ui::ImageView> brushView_;
    std::optional<std::string> brushGuid_;
    ns::Connection toolObserver_; // the brush tool's brush
};

// The swatch of the current tool's colour: a tap opens the colour panel, a 0.4 s press drives the eyedropper.
class PellocMarkingToolColorButtonView : public ui::View {
public:
    static std::shared_ptr<PellocMarkingToolColorButtonView> initWithFrame(const ui::Rect& frame,
                                                                           std::weak_ptr<ColorPanelDelegate> delegate);
    ~PellocMarkingToolColorButtonView() override;
    const char* className() const override { return "PellocMarkingToolColorButtonView"; }
    static constexpr double kPressDuration = 0.4;

    const std::shared_ptr<ui::ImageView>& outlineView() const { return outlineView_; }
    const std::shared_ptr<ui::Button>& automationButton() const { return automationButton_; }
    void colorChanged();
    void handleTap();
    void handlePress(ui::GestureRecognizer& press);

protected:
    friend class ui::View;
    PellocMarkingToolColorButtonView() = default;

private:
    std::weak_ptr<ColorPanelDelegate> delegate_;
    std::shared_ptr<ui::ImageView> outlineView_;
    std::shared_ptr<ui::Button> automationButton_;
    ns::Connection colorObserver_; // the model's colour
};

// The row of tool buttons with the selection bar under the current tool and the colour button.
class PellocMarkingToolMenu : public ui::View {
public:
    static std::shared_ptr<PellocMarkingToolMenu>
    initWithFrame(const ui::Rect& frame, std::weak_ptr<ColorPanelDelegate> colorPanelDelegate,
                  std::weak_ptr<BrushMenuDelegate> brushMenuDelegate,
                  std::weak_ptr<PellocMarkingToolViewDelegate> markingToolDelegate);
    ~PellocMarkingToolMenu() override;
    const char* className() const override { return "PellocMarkingToolMenu"; }
    static constexpr double kColorButtonX = 343;

    void cycleToolSlot(std::int32_t markingType);
    void showEyedropperToolTip();
    void showToolSizeToolTip();
    void showBrushToolTip();
    bool isSelectionBarHidden() const { return selectionBarHidden_; }
    void setIsSelectionBarHidden(bool hidden);
    ui::Rect pencilMarkerFrame() const { return {0, 0, 40, bounds().height()}; }
    ui::Rect brushMarkerFrame() const { return {204, 0, 40, bounds().height()}; }
    ui::Rect colorMarkerFrame() const { return {kColorButtonX, 0, 40, bounds().height()}; }

    const std::shared_ptr<ui::View>& selectionIndicatorBar() const { return selectionIndicatorBar_; }
    const std::map<std::int32_t, std::shared_ptr<PellocMarkingToolView>>& markingButtons() const
    {
        return markingButtons_;
    }
    const std::shared_ptr<PellocMarkingToolColorButtonView>& colorButton() const { return colorButton_; }

    // The process-wide tooltip slots, filled while each is shown.
    enum class Tooltip { ToolSize, NewBrushes, Eyedropper };
    static std::shared_ptr<MYRPopupMenu> tooltip(Tooltip kind);
    // The tooltip's one attributed text: title, body and acknowledgement in their fonts.
    static cg::AttributedString tooltipText(const std::string& title, const std::string& body, const std::string& ok);

    void toolChanged(bool animated);
    // The tool-size tooltip once the tutorials were seen and it was not, while the menu is on screen: in the
    // organizer the tool bar stays hidden, and a tooltip there would point at nothing.
    void videoTutorialFlagChanged();
    // As the tool bar comes on screen: the tooltip that came due while it was away.
    void showDueTooltips();
    // As the tool bar goes: the tooltips shown are taken away unanswered, not marked seen, to come again with it.
    void withdrawTooltips();
    // In a window with neither the menu nor a view above it hidden.
    bool isOnScreen() const;

protected:
    friend class ui::View;
    PellocMarkingToolMenu() = default;

private:
    void build(std::weak_ptr<ColorPanelDelegate> colorPanelDelegate, std::weak_ptr<BrushMenuDelegate> brushMenuDelegate,
               std::weak_ptr<PellocMarkingToolViewDelegate> markingToolDelegate);
    void showTooltip(Tooltip kind, const ui::Rect& from);

    bool selectionBarHidden_ = false;
    // The tool-size tooltip went while the menu was away: the new-brushes one follows when it is back.
    bool brushTipDue_ = false;
    // While the tooltips are being withdrawn: their dismissals are no answers.
    bool withdrawing_ = false;
    std::shared_ptr<ui::View> selectionIndicatorBar_;
    std::map<std::int32_t, std::shared_ptr<PellocMarkingToolView>> markingButtons_;
    std::shared_ptr<PellocMarkingToolColorButtonView> colorButton_;
    std::vector<ns::Connection> observers_; // the model's current tool and tutorial flag
};
