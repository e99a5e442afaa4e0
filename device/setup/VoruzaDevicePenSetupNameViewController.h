#pragma once

#include "device/setup/VoruzaDevicePenSetupStepViewController.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/kernel/View.h"

#include <array>
#include <memory>
#include <string>

namespace ui {
class ImageView;
class Label;
} // namespace ui

class VoruzaDevicePenSetupNameViewDelegate {
public:
    virtual ~VoruzaDevicePenSetupNameViewDelegate() = default;
    virtual void newNameSpecified(const std::string&) {}
};

// The name page: an introduction, the name field and a dotted arrow from the user to the pen.
class VoruzaDevicePenSetupNameView : public ui::View, public ui::TextFieldDelegate {
public:
    // The pen keeps at most this many bytes of UTF-8.
    static constexpr std::size_t kMaximumNameBytes = 32;

    static std::shared_ptr<VoruzaDevicePenSetupNameView> create(const ui::Rect& frame = {});
    ~VoruzaDevicePenSetupNameView() override;
    const char* className() const override { return "VoruzaDevicePenSetupNameView"; }

    void setDelegate(std::weak_ptr<VoruzaDevicePenSetupNameViewDelegate> d) { delegate_ = std::move(d); }
    const std::string& penName() const { return penName_; }
    void setPenName(const std::string& name);
    // Cuts the name to the pen's limit, whole characters from the end, shows it and hands it on.
    void updateName(const std::string& name);
    void onKeyboardHide();
    void resetView();

    bool textFieldShouldChangeCharactersInRange(ui::TextField& field, cg::TextRange range,
                                                const std::string& replacement) override;
    bool textFieldShouldReturn(ui::TextField& field) override;

    const std::shared_ptr<ui::TextField>& nameText() const { return nameText_; }
    const std::shared_ptr<ui::Label>& introLabel() const { return intro_; }
    const std::array<std::shared_ptr<ui::ImageView>, 7>& arrow() const { return arrow_; }
    int arrowRuns() const { return runs_; }

    void layoutSubviews() override;

protected:
    friend class ui::View;
    VoruzaDevicePenSetupNameView() = default;

private:
    void setUp();
    void addArrowKeyframes();
    void runArrow();

    std::weak_ptr<VoruzaDevicePenSetupNameViewDelegate> delegate_;
    std::string penName_;
    std::shared_ptr<ui::Label> intro_;
    std::shared_ptr<ui::TextField> nameText_;
    std::shared_ptr<ui::ImageView> connectUser_, connectPen_;
    std::array<std::shared_ptr<ui::ImageView>, 7> arrow_;
    // Runs of the arrow since the last reset; the third is the last. A new reset starts a new generation.
    int runs_ = 0;
    unsigned generation_ = 0;
};

class VoruzaDevicePenSetupNameViewController : public VoruzaDevicePenSetupStepViewController,
                                               public VoruzaDevicePenSetupNameViewDelegate {
public:
    static std::shared_ptr<VoruzaDevicePenSetupNameViewController> create();
    const char* className() const override { return "VoruzaDevicePenSetupNameViewController"; }
    void loadView() override;
    void resetView();
    void newNameSpecified(const std::string& name) override { selectedName_ = name; }
    const std::string& selectedName() const { return selectedName_; }
    std::shared_ptr<VoruzaDevicePenSetupNameView> nameView() const { return view_; }

protected:
    friend class ui::ViewController;
    VoruzaDevicePenSetupNameViewController() = default;

private:
    std::string selectedName_;
    std::shared_ptr<VoruzaDevicePenSetupNameView> view_;
};
