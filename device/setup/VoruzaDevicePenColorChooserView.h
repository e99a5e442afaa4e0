#pragma once

#include "platform/graphics/BitmapContext.h"
#include "platform/ui/kernel/View.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace ns {
class Timer;
}

// The ring that marks the chosen colour: a disc of the colour in a white ring, nothing for the clear colour.
class VoruzaDevicePenColorSelectionView : public ui::View {
public:
    static std::shared_ptr<VoruzaDevicePenColorSelectionView> create(const ui::Rect& frame = {});
    const char* className() const override { return "VoruzaDevicePenColorSelectionView"; }
    const cg::Color& selectedColor() const { return selectedColor_; }
    void showWithColor(const cg::Color& colour);
    void hide();
    bool implementsDrawRect() const override { return true; }
    void drawRect(const ui::Rect&) override;

protected:
    friend class ui::View;
    VoruzaDevicePenColorSelectionView() = default;

private:
    cg::Color selectedColor_{0, 0, 0, 0};
};

class VoruzaDevicePenColorChooserViewDelegate {
public:
    virtual ~VoruzaDevicePenColorChooserViewDelegate() = default;
    virtual void penTouchBegan() = 0;
    virtual void penTouchEnded() = 0;
};

// The colour wheel. A touch picks the colour under it; a given colour is found on the wheel and marked. At most
// every 0.2 s the latest change lights the pen and goes to the page.
class VoruzaDevicePenColorChooserView : public ui::View {
public:
    static constexpr double kTimerSeconds = 0.2;
    static constexpr int kSearchStep = 8;

    // The wheel as drawn without its ring, one RGBA pixel per point: what the search reads off the main thread.
    struct Snapshot {
        int width = 0, height = 0;
        std::vector<std::uint8_t> rgba;
    };

    static std::shared_ptr<VoruzaDevicePenColorChooserView> create(const ui::Rect& frame = {});
    ~VoruzaDevicePenColorChooserView() override;
    const char* className() const override { return "VoruzaDevicePenColorChooserView"; }

    void setDelegate(std::weak_ptr<VoruzaDevicePenColorChooserViewDelegate> d) { delegate_ = std::move(d); }
    void onColorChange(std::function<void(const cg::Color&)> block) { colorChangedBlock_ = std::move(block); }

    // Finds the colour on the wheel off the main thread and moves the ring there; absent, black and transparent
    // colours change nothing.
    void selectColor(const std::optional<cg::Color>& colour);
    // The first grid point, column by column, whose colour matches to the tenth; (0, 0) for none.
    ui::Point pointOfColor(const cg::Color& colour);
    // The wheel's opaque colour at the point, else the clear colour.
    cg::Color colorOfPoint(ui::Point point);
    static double round(double v);

    // The wheel drawn once without its ring (main thread), and the search over it (any thread).
    Snapshot snapshotWithoutRing();
    static ui::Point pointOfColorInSnapshot(const Snapshot& snapshot, const cg::Color& colour);

    void setCurrentColorAndLocation(ui::Point point);
    void updateSelectionView();
    void timerTick();

    const cg::Color& currentColor() const { return currentColor_; }
    ui::Point currentPoint() const { return currentPoint_; }
    bool colorChanged() const { return colorChanged_; }
    const std::shared_ptr<VoruzaDevicePenColorSelectionView>& selectionView() const { return selectionView_; }

    void layoutSubviews() override;
    bool implementsDrawRect() const override { return true; }
    void drawRect(const ui::Rect&) override;
    void touchesBegan(const ui::TouchSet& touches, ui::Event* event) override;
    void touchesMoved(const ui::TouchSet& touches, ui::Event* event) override;
    void touchesEnded(const ui::TouchSet& touches, ui::Event* event) override;
    void touchesCancelled(const ui::TouchSet&, ui::Event*) override {}

protected:
    friend class ui::View;
    VoruzaDevicePenColorChooserView() = default;

private:
    void setUp();
    ui::Point touchLocation(const ui::TouchSet& touches) const;

    std::weak_ptr<VoruzaDevicePenColorChooserViewDelegate> delegate_;
    bool colorChanged_ = false;
    std::function<void(const cg::Color&)> colorChangedBlock_;
    cg::Color currentColor_{0, 0, 0, 0};
    ui::Point currentPoint_{0, 0};
    std::shared_ptr<VoruzaDevicePenColorSelectionView> selectionView_;
    std::shared_ptr<ns::Timer> timer_;
};
