#pragma once

#include "platform/ui/kernel/View.h"

#include <memory>

namespace ui {
class Button;
class Label;
} // namespace ui

// The horizontal margin of a work in progress's details on a pad.
inline constexpr double kVoruzaPublishWIPViewDetailsWrapperHMargin = 12.0;

// The footer's actions, each with the tapped button.
class VoruzaPublishWIPDisplayFooterViewDelegate {
public:
    virtual ~VoruzaPublishWIPDisplayFooterViewDelegate() = default;
    virtual void goViewWIPInfo(const std::shared_ptr<ui::View>& sender) = 0;
    virtual void goShareWIP(const std::shared_ptr<ui::View>& sender) = 0;
};

// What the work-in-progress viewer asks of its footer after each comment load.
class VoruzaPublishWIPDisplayFooterViewProtocol {
public:
    virtual ~VoruzaPublishWIPDisplayFooterViewProtocol() = default;
    virtual void setCommentCount(unsigned long count) = 0;
};

// The twin of the project footer under a work in progress: "View Info" and "Share" on the accent above the
// comment band, whose label keeps 12 points at the left (and at the right on a pad).
class VoruzaPublishWIPDisplayFooterView : public ui::View, public VoruzaPublishWIPDisplayFooterViewProtocol {
public:
    static std::shared_ptr<VoruzaPublishWIPDisplayFooterView> create(const ui::Rect& frame = {});
    const char* className() const override { return "VoruzaPublishWIPDisplayFooterView"; }

    const std::shared_ptr<ui::Button>& viewInfoButton() const { return viewInfoButton_; }
    const std::shared_ptr<ui::Button>& shareButton() const { return shareButton_; }
    const std::shared_ptr<ui::View>& commentsHeaderView() const { return commentsHeaderView_; }
    const std::shared_ptr<ui::Label>& commentsHeaderLabel() const { return commentsHeaderLabel_; }
    std::shared_ptr<VoruzaPublishWIPDisplayFooterViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<VoruzaPublishWIPDisplayFooterViewDelegate> delegate)
    {
        delegate_ = std::move(delegate);
    }

    void setCommentCount(unsigned long count) override;
    void goViewWIPInfo();
    void goShareWIP();
    // Keeps the width: 100 high.
    ui::Size sizeThatFits(ui::Size size) const override;
    void layoutSubviews() override;

protected:
    friend class ui::View;
    VoruzaPublishWIPDisplayFooterView() = default;

private:
    void build();

    std::shared_ptr<ui::Button> viewInfoButton_;
    std::shared_ptr<ui::Button> shareButton_;
    std::shared_ptr<ui::View> commentsHeaderView_;
    std::shared_ptr<ui::Label> commentsHeaderLabel_;
    std::weak_ptr<VoruzaPublishWIPDisplayFooterViewDelegate> delegate_;
};

// The footer's comment band alone, for a host that shows the count without the buttons.
class VoruzaPublishWIPDisplayFooterViewCommentHeaderView : public ui::View,
                                                           public VoruzaPublishWIPDisplayFooterViewProtocol {
public:
    static std::shared_ptr<VoruzaPublishWIPDisplayFooterViewCommentHeaderView> create(const ui::Rect& frame = {});
    const char* className() const override { return "VoruzaPublishWIPDisplayFooterViewCommentHeaderView"; }

    const std::shared_ptr<ui::Label>& commentsHeaderLabel() const { return commentsHeaderLabel_; }
    void setCommentCount(unsigned long count) override;
    // Keeps the width: 46 high.
    ui::Size sizeThatFits(ui::Size size) const override;
    void layoutSubviews() override;

protected:
    friend class ui::View;
    VoruzaPublishWIPDisplayFooterViewCommentHeaderView() = default;

private:
    std::shared_ptr<ui::Label> commentsHeaderLabel_;
};
