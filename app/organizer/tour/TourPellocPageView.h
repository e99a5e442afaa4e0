#pragma once

#include "color/ui/VoruzaColorViewController.h"
#include "sharedui/tour/OGQTourPageView.h"
#include "ui/assets/VoruzaCommonPopoverController.h"

#include <memory>

namespace artwork {
class Artwork;
class Layer;
} // namespace artwork
namespace ui {
class Button;
class GestureRecognizer;
class ImageView;
} // namespace ui
class PellocDrawingView;
class STYUIStylusStrokeGestureRecognizer;
struct StrokeData;

// The tour's drawing page: a small scratch drawing under the marking-tool menu and a colour chip, on which a
// person tries the tools. Its strokes go into a drawing of their own that is never saved; as the page scrolls
// away the drawing rolls back through its history, and scrolling back replays it.
class TourPellocPageView : public OGQTourPageView,
                           public VoruzaColorPickerControllerDelegate,
                           public VoruzaCommonPopoverControllerDelegate {
public:
    static std::shared_ptr<TourPellocPageView> initWithFrame(const ui::Rect& frame);
    ~TourPellocPageView() override;
    const char* className() const override { return "TourPellocPageView"; }

    // The drawing area, the page's content, the drawing view and the drawing's extent.
    static ui::Size drawingSize() { return {1024, 444}; }
    static std::string clearText();
    static std::string tryItText();
    static cg::Font clearButtonFont();

    void layoutSubviews() override;
    void toolColorChanged();
    // Nothing once a drawing view exists, also after a failed load.
    void loadDrawingView();
    void unloadDrawingView();
    void enableClearButton(bool enabled);
    // Scrubs the history for the page's position, fades and slides the tools; a scroll cancels a stroke.
    void updateViewForScrollPosition(double position);
    void clearButtonTapped();
    void handleColorChipTap();
    void handleStrokeGesture(ui::GestureRecognizer& gesture);

    // The colour panel and its popover.
    void colorPickerControllerColorChanged(const std::optional<ui::Color>& color) override;
    void popoverControllerDidDismissPopover(VoruzaCommonPopoverController& popover) override;

    // The parts, for the page's controller, screens and tests.
    artwork::Artwork* artwork() const { return artwork_.get(); }
    artwork::Layer* drawingLayer() const { return drawingLayer_; }
    const std::shared_ptr<PellocDrawingView>& drawingView() const { return drawingView_; }
    const std::shared_ptr<ui::Button>& clearButton() const { return clearButton_; }
    bool isClearButtonEnabled() const { return clearButtonEnabled_; }
    const std::shared_ptr<ui::View>& toolsView() const { return toolsView_; }
    const std::shared_ptr<ui::View>& colorChipView() const { return colorChipView_; }
    const std::shared_ptr<ui::ImageView>& colorChipOutlineView() const { return colorChipOutlineView_; }
    const std::shared_ptr<VoruzaCommonPopoverController>& colorWheelPopover() const { return colorWheelPopover_; }
    const std::shared_ptr<VoruzaColorViewController>& colorPanel() const { return colorPanel_; }
    const std::shared_ptr<STYUIStylusStrokeGestureRecognizer>& strokeGesture() const { return strokeGesture_; }
    bool isGestureInProgress() const { return gestureInProgress_; }

protected:
    friend class ui::View;
    TourPellocPageView();

private:
    void createToolsView(const ui::Rect& rect);
    void createClearButton();
    void addObservers();
    void removeObservers();
    // A new scratch drawing for the drawing view; on an engine failure none, and the error is presented.
    void makeArtwork();
    void dropArtwork();
    void beginStroke(ui::GestureRecognizer& sender);
    void continueStroke(ui::GestureRecognizer& sender);
    void endStroke(ui::GestureRecognizer& sender);
    void cancelStroke();
    StrokeData strokeDataAndStylusUpdate(ui::Point point, double timestamp, bool isNewStroke,
                                         ui::GestureRecognizer& gesture);

    std::unique_ptr<artwork::Artwork> artwork_;
    artwork::Layer* drawingLayer_ = nullptr;
    std::shared_ptr<PellocDrawingView> drawingView_;
    std::shared_ptr<ui::Button> clearButton_;
    bool clearButtonEnabled_ = false;
    std::shared_ptr<ui::View> toolsView_;
    // How far the bar shows, from the last position: its slide is kept across layouts.
    double toolsAlpha_ = 0;
    std::shared_ptr<ui::View> colorChipView_;
    std::shared_ptr<ui::ImageView> colorChipOutlineView_;
    std::shared_ptr<VoruzaCommonPopoverController> colorWheelPopover_;
    std::shared_ptr<VoruzaColorViewController> colorPanel_;
    std::shared_ptr<STYUIStylusStrokeGestureRecognizer> strokeGesture_;
    bool gestureInProgress_ = false;
};
