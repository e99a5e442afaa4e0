#pragma once

#include "platform/ui/kernel/GestureRecognizer.h"
#include "platform/ui/kernel/View.h"

#include <vector>

// The wheel picker's side of the strip: a tap or long press on a swatch selects that colour.
class ThemeViewDelegate {
public:
    virtual ~ThemeViewDelegate() = default;
    virtual void setSelectedMarker(unsigned long index) = 0;
};

// The strip of the theme's five colours under the wheel. It keeps no model: the picker pushes colours,
// the selection and the frame into it.
class VoruzaColorThemeView : public ui::View {
public:
    // The strip as a storyboard makes it: built by awakeFromNib.
    static std::shared_ptr<VoruzaColorThemeView> create(const ui::Rect& frame = {});
    // Built at once.
    static std::shared_ptr<VoruzaColorThemeView> initWithFrame(const ui::Rect& frame);
    // The plain init: built as by initWithFrame: with a zero frame, then five further swatches, labelled
    // "Swatch0" to "Swatch4", take the first five's place on top.
    static std::shared_ptr<VoruzaColorThemeView> init();
    const char* className() const override { return "VoruzaColorThemeView"; }

    void awakeFromNib() override;

    std::shared_ptr<ThemeViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<ThemeViewDelegate> delegate) { delegate_ = std::move(delegate); }
    const std::vector<std::shared_ptr<ui::View>>& mSwatchs() const { return swatches_; }
    const std::shared_ptr<ui::View>& swatchContainer() const { return swatchContainer_; }
    const std::shared_ptr<ui::View>& themeBorder() const { return themeBorder_; }

    // Height 84 on a screen 375 points wide or more, else the rectangle's.
    void updateThemeFrame(const ui::Rect& rect);
    void updateSwatchFrame();
    // The white border on a selected swatch, which comes to the front.
    void setSelected(bool selected, unsigned long index);
    void updateSwatchAtIndex(unsigned long index, const ui::Color& color);
    void addGestureRecognizerToSwatch(const std::shared_ptr<ui::View>& swatch);

protected:
    friend class ui::View;
    VoruzaColorThemeView() = default;

private:
    void build();
    void handleSwatchGesture(ui::GestureRecognizer& recognizer);

    std::vector<std::shared_ptr<ui::View>> swatches_;
    std::weak_ptr<ThemeViewDelegate> delegate_;
    std::shared_ptr<ui::View> swatchContainer_;
    std::shared_ptr<ui::View> themeBorder_;
};
