#pragma once

#include "platform/ui/kernel/View.h"

#include <memory>

namespace ui {
class Button;
class ImageView;
class Label;
} // namespace ui
class VoruzaPublishWIPViewCustomizationDelegate;
class VoruzaPublishWIPViewDelegate;
class VoruzaPublishWorkInProgress;

// The head of a work in progress in its viewer: a close button in portrait, the title on one line cut at its
// end, and the views, revisions and comments counts with their icons below it. Its parts are made on first use.
class VoruzaPublishWIPDisplayHeaderView : public ui::View {
public:
    static constexpr double kTitleTop = 18;
    static constexpr double kCloseSide = 44;
    static constexpr double kLandscapeTitleX = 25;
    static constexpr double kTitleAllowance = 25;

    static std::shared_ptr<VoruzaPublishWIPDisplayHeaderView> create(const ui::Rect& frame = {});
    const char* className() const override { return "VoruzaPublishWIPDisplayHeaderView"; }

    // Stored only: the header sends them nothing.
    std::shared_ptr<VoruzaPublishWIPViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<VoruzaPublishWIPViewDelegate> delegate) { delegate_ = std::move(delegate); }
    std::shared_ptr<VoruzaPublishWIPViewCustomizationDelegate> customizationDelegate() const
    {
        return customizationDelegate_.lock();
    }
    void setCustomizationDelegate(std::weak_ptr<VoruzaPublishWIPViewCustomizationDelegate> delegate)
    {
        customizationDelegate_ = std::move(delegate);
    }

    const std::shared_ptr<ui::Label>& titleLabel();
    const std::shared_ptr<ui::ImageView>& viewsIcon();
    const std::shared_ptr<ui::ImageView>& revisionsIcon();
    const std::shared_ptr<ui::ImageView>& commentsIcon();
    const std::shared_ptr<ui::Label>& viewsLabel();
    const std::shared_ptr<ui::Label>& revisionsLabel();
    const std::shared_ptr<ui::Label>& commentsLabel();
    const std::shared_ptr<ui::Button>& closeButton();

    // The title and the counts (grouped in the current locale); nothing more for none.
    void setWIP(std::shared_ptr<VoruzaPublishWorkInProgress> wip);
    // The three counts as plain decimals.
    void updateViews(long views, long revisions, long comments);
    // The title's one-line size in its font, no wider than the width less 25; zero before the label exists.
    [[nodiscard]] ui::Size titleSizeForWidth(double width) const;
    [[nodiscard]] double viewHeightForWidth(double width) const;
    ui::Size sizeThatFits(ui::Size size) const override;
    void layoutSubviews() override;
    void layoutSubviewsPad();
    // Closes the viewer the kit presented.
    void goClose();

protected:
    friend class ui::View;
    VoruzaPublishWIPDisplayHeaderView() = default;

private:
    void layoutHeader();
    const std::shared_ptr<ui::Label>& countLabel(std::shared_ptr<ui::Label>& label);
    const std::shared_ptr<ui::ImageView>& icon(std::shared_ptr<ui::ImageView>& icon, const char* name);

    std::shared_ptr<VoruzaPublishWorkInProgress> wip_;
    std::weak_ptr<VoruzaPublishWIPViewDelegate> delegate_;
    std::shared_ptr<ui::Label> titleLabel_;
    std::shared_ptr<ui::ImageView> viewsIcon_, revisionsIcon_, commentsIcon_;
    std::shared_ptr<ui::Label> viewsLabel_, revisionsLabel_, commentsLabel_;
    std::weak_ptr<VoruzaPublishWIPViewCustomizationDelegate> customizationDelegate_;
    std::shared_ptr<ui::Button> closeButton_;
};
