/*
 * Declares the colour page as a view, its controller and the delegate interface between them. The
 * view reports picks and pen touches through a weak delegate link; the controller, which owns the
 * view, keeps its own copy of the picked colour for others to read. Nothing here writes that
 * colour to the pen.
 */
#pragma once

#include "device/setup/VoruzaDevicePenColorChooserView.h"
#include "device/setup/VoruzaDevicePenSetupStepViewController.h"

#include <memory>
#include <optional>

namespace ui {
class Label;
}

// The bodies are empty, so an implementer overrides just the events it needs.
class VoruzaDevicePenSetupColorViewDelegate {
public:
    virtual ~VoruzaDevicePenSetupColorViewDelegate() = default;
    virtual void newColorSelected(const cg::Color&) {}
    virtual void penTouchBegan() {}
    virtual void penTouchEnded() {}
};

// The colour page: an introduction over the 320 x 320 wheel, with a hint in its middle.
class VoruzaDevicePenSetupColorView : public ui::View, public VoruzaDevicePenColorChooserViewDelegate {
public:
    static std::shared_ptr<VoruzaDevicePenSetupColorView> create(const ui::Rect& frame = {});
    const char* className() const override { return "VoruzaDevicePenSetupColorView"; }

    void setDelegate(std::weak_ptr<VoruzaDevicePenSetupColorViewDelegate> d) { delegate_ = std::move(d); }
    const std::optional<cg::Color>& selectedColor() const { return selectedColor_; }
    // Records the value without moving the mark on the wheel; setColor() does the opposite.
    void setSelectedColor(const std::optional<cg::Color>& colour) { selectedColor_ = colour; }
    // Marks the colour on the wheel.
    void setColor(const std::optional<cg::Color>& colour);
    const std::shared_ptr<VoruzaDevicePenColorChooserView>& colorChooser() const { return chooser_; }
    const std::shared_ptr<ui::Label>& introLabel() const { return intro_; }
    const std::shared_ptr<ui::Label>& selectAColorLabel() const { return select_; }

    void penTouchBegan() override;
    void penTouchEnded() override;
    void layoutSubviews() override;

protected:
    friend class ui::View;
    VoruzaDevicePenSetupColorView() = default;

private:
    void setUp();

    // Weak because the controller holds the view strongly through view_; two strong links would
    // keep both alive.
    std::weak_ptr<VoruzaDevicePenSetupColorViewDelegate> delegate_;
    // Empty until a colour is picked or set, or when the pen reported none.
    std::optional<cg::Color> selectedColor_;
    std::shared_ptr<VoruzaDevicePenColorChooserView> chooser_;
    std::shared_ptr<ui::Label> intro_, select_;
};

class VoruzaDevicePenSetupColorViewController : public VoruzaDevicePenSetupStepViewController,
                                                public VoruzaDevicePenSetupColorViewDelegate {
public:
    static std::shared_ptr<VoruzaDevicePenSetupColorViewController> create();
    const char* className() const override { return "VoruzaDevicePenSetupColorViewController"; }

    void loadView() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    // Reads the pen's colour and marks it on the wheel.
    void setupPenColor();

    const std::optional<cg::Color>& selectedColor() const { return selectedColor_; }
    // A pick always overwrites the colour that setupPenColor() read from the pen.
    void newColorSelected(const cg::Color& colour) override { selectedColor_ = colour; }
    // Pen touches on the wheel are passed on to the step controller base class.
    void penTouchBegan() override { penTouchesBegan(); }
    void penTouchEnded() override { penTouchesEnded(); }
    std::shared_ptr<VoruzaDevicePenSetupColorView> colorView() const { return view_; }

protected:
    friend class ui::ViewController;
    VoruzaDevicePenSetupColorViewController() = default;

private:
    std::optional<cg::Color> selectedColor_;
    // Null until loadView() has run, and colorView() then returns null as well.
    std::shared_ptr<VoruzaDevicePenSetupColorView> view_;
    // Palm rejection setting found when the page appeared; meaningful only between
    // viewWillAppear() and viewWillDisappear().
    bool savedPalmRejection_ = false;
};
