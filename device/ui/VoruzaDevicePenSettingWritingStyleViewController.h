#pragma once

#include "device/ui/VoruzaDevicePenSettingViewController.h"
#include "platform/ca/Layer.h"
#include "platform/ui/kernel/View.h"
#include "platform/ui/kernel/ViewController.h"

#include <memory>
#include <vector>

namespace ui {
class Button;
class ImageView;
class Label;
class Switch;
} // namespace ui

class VoruzaDevicePenSettingWritingStyleViewDelegate {
public:
    virtual ~VoruzaDevicePenSettingWritingStyleViewDelegate() = default;
    virtual void newWritingStyleSpecified(unsigned long writingStyle) = 0;
};

// The second pen settings page: up to six pictures of how the pen is held and the palm-rejection switch. The
// number of pictures is fixed by the pen connected when the view is made: two for a pen of only the horizontal
// styles, six for any other, none without one.
class VoruzaDevicePenSettingWritingStyleView : public ui::View {
public:
    static std::shared_ptr<VoruzaDevicePenSettingWritingStyleView> create();
    const char* className() const override { return "VoruzaDevicePenSettingWritingStyleView"; }

    unsigned long writingStyle() const { return writingStyle_; }
    // 0 shows right-hand horizontal; a value that is not one style selects nothing.
    void setWritingStyle(unsigned long style);
    void enablePalmRejection(bool enable);
    void updateAccentColor();
    std::shared_ptr<VoruzaDevicePenSettingWritingStyleViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<VoruzaDevicePenSettingWritingStyleViewDelegate> d) { delegate_ = std::move(d); }

    const std::shared_ptr<ui::Button>& backButton() const { return backButton_; }
    const std::shared_ptr<ui::Switch>& palmRejectionSwitch() const { return palmSwitch_; }
    const std::vector<std::shared_ptr<ui::Button>>& writingStyleButtons() const { return buttons_; }
    // The style a picture stands for.
    unsigned long styleOfButton(const ui::Button& button) const;

    void layoutSubviews() override;

protected:
    friend class ui::View;
    VoruzaDevicePenSettingWritingStyleView() = default;

private:
    void setUp();
    void writingStyleButtonPressed(ui::Button& button);
    void updateButtons();

    std::shared_ptr<ui::View> navBar_, navBarLine_;
    std::shared_ptr<ui::Label> title_, palmLabel_;
    std::shared_ptr<ui::Button> backButton_;
    std::shared_ptr<ui::ImageView> palmIcon_;
    std::shared_ptr<ui::Switch> palmSwitch_;
    ca::LayerPtr separator_, separator2_, line_, line2_, line3_, topDivider_, bottomDivider_, centerDivider_;
    std::vector<std::shared_ptr<ui::Button>> buttons_;
    std::vector<unsigned long> styles_;
    unsigned long writingStyle_ = 0;
    std::weak_ptr<VoruzaDevicePenSettingWritingStyleViewDelegate> delegate_;
};

class VoruzaDevicePenSettingWritingStyleViewController : public ui::ViewController,
                                                         public VoruzaDevicePenSettingPage,
                                                         public VoruzaDevicePenSettingWritingStyleViewDelegate {
public:
    static std::shared_ptr<VoruzaDevicePenSettingWritingStyleViewController> create();
    const char* className() const override { return "VoruzaDevicePenSettingWritingStyleViewController"; }

    void loadView() override;
    void viewWillAppear(bool animated) override;
    // 333 wide; 262 for the two horizontal styles, 542 for any other set, 100 without styles.
    ui::Size invalidatePopoverSize() override;
    // Sets the style on the pen and keeps it as its preferred one; a refusal is not reported.
    void newWritingStyleSpecified(unsigned long writingStyle) override;

    const std::shared_ptr<VoruzaDevicePenSettingWritingStyleView>& concreteView() const { return view_; }

protected:
    friend class ui::ViewController;
    VoruzaDevicePenSettingWritingStyleViewController() = default;

private:
    void backButtonTapHandler();
    void palmRejectionSwitchChanged();

    std::shared_ptr<VoruzaDevicePenSettingWritingStyleView> view_;
};
