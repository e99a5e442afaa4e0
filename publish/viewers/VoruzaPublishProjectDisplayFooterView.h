#pragma once

#include "platform/ui/kernel/View.h"
#include "publish/viewers/VoruzaPublishProjectDisplayViewController.h"

#include <memory>
#include <string>
#include <vector>

namespace ui {
class Button;
class Label;
class ScrollView;
class GestureRecognizer;
} // namespace ui
class GXButton;
class GXImageView;
class GXImageViewDelegate;
class VoruzaPublishProject;

// The comment band under both project footers (and the work-in-progress ones): the count on the content
// background, 46 high.
namespace viewer_footer {
inline constexpr double kCommentBandHeight = 46;
inline constexpr double kButtonRowHeight = 54;
inline constexpr double kButtonGap = 60;
// The light/dark threshold of a background's brightness (0 to 255).
inline constexpr double kLightBrightness = 130;
// (299 R + 587 G + 114 B) / 1000 on the 0 to 255 scale.
[[nodiscard]] double brightness(const ui::Color& color);
// The count band's text: "Comments (%lu)" filled with the count.
[[nodiscard]] std::string commentCountText(long count);
// The band label's look: clear, system 13, grey 136.
[[nodiscard]] std::shared_ptr<ui::Label> makeCommentLabel();
// The "View Info" and "Share" pair on a background of the given brightness, and their row's layout, as both
// button footers make them.
[[nodiscard]] std::shared_ptr<ui::Button> makeFooterButton(const char* image, const char* key, const char* english,
                                                           bool light);
void layoutButtonRow(ui::Button& info, ui::Button& share, double width);
// Sized to fit its title and image, then 12 wider for the title's inset.
void widenToFit(ui::Button& button);
// The background of the button footers: the host's accent, else the light hairline grey.
[[nodiscard]] ui::Color footerBackground();
} // namespace viewer_footer

// The footer the default delegate gives the project viewer: "View Info" and "Share" on the accent (their icons
// and titles dark or light by its brightness, taken once), above the comment band. Its actions go to its delegate.
class VoruzaPublishProjectDisplayFooterView : public ui::View, public VoruzaPublishProjectDisplayFooterViewProtocol {
public:
    static constexpr double kHeight = viewer_footer::kButtonRowHeight + viewer_footer::kCommentBandHeight;

    static std::shared_ptr<VoruzaPublishProjectDisplayFooterView> create(const ui::Rect& frame = {});
    const char* className() const override { return "VoruzaPublishProjectDisplayFooterView"; }

    const std::shared_ptr<ui::Button>& viewInfoButton() const { return viewInfoButton_; }
    const std::shared_ptr<ui::Button>& shareButton() const { return shareButton_; }
    const std::shared_ptr<ui::Label>& commentsHeaderLabel() const { return commentsHeaderLabel_; }
    const std::shared_ptr<ui::View>& commentsHeaderView() const { return commentsHeaderView_; }
    std::shared_ptr<VoruzaPublishProjectDisplayFooterViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<VoruzaPublishProjectDisplayFooterViewDelegate> delegate)
    {
        delegate_ = std::move(delegate);
    }
    double commentHMargin() const { return commentHMargin_; }

    void setCommentHMargin(double margin) override;
    void setCommentCount(long count) override;
    void goViewProjectInfo();
    void goShareProject();

    // Keeps the width: 100 high.
    ui::Size sizeThatFits(ui::Size size) const override;
    void layoutSubviews() override;

protected:
    friend class ui::View;
    VoruzaPublishProjectDisplayFooterView() = default;

private:
    void build();

    std::shared_ptr<ui::Button> viewInfoButton_;
    std::shared_ptr<ui::Button> shareButton_;
    std::shared_ptr<ui::Label> commentsHeaderLabel_;
    std::shared_ptr<ui::View> commentsHeaderView_;
    std::weak_ptr<VoruzaPublishProjectDisplayFooterViewDelegate> delegate_;
    double commentHMargin_ = 0;
};

// What the view-all footer's host answers: the button's action (required) and a cover's tap.
class VoruzaPublishProjectDisplayViewAllFooterViewDelegate {
public:
    virtual ~VoruzaPublishProjectDisplayViewAllFooterViewDelegate() = default;
    virtual void viewAllProjects() = 0;
    virtual bool implementsOpenProject() const { return false; }
    virtual void openProject(const std::shared_ptr<VoruzaPublishProject>& /*project*/) {}
};

// A footer for hosts that show other projects: a dark band with a strip of their covers and "View All Projects"
// (while `showViewAll` is on) above the comment band. No screen of this application fills it.
class VoruzaPublishProjectDisplayViewAllFooterView : public ui::View,
                                                     public VoruzaPublishProjectDisplayFooterViewProtocol {
public:
    static constexpr double kPadCoverGap = 11;
    static constexpr double kPhoneCoverGap = 8;
    static constexpr double kStripInset = 12;

    static std::shared_ptr<VoruzaPublishProjectDisplayViewAllFooterView> create(const ui::Rect& frame = {});
    const char* className() const override { return "VoruzaPublishProjectDisplayViewAllFooterView"; }

    std::shared_ptr<VoruzaPublishProjectDisplayViewAllFooterViewDelegate> delegate() const { return delegate_.lock(); }
    // The delegate also becomes a target of the button; a later one does not take an earlier one's place there.
    void setDelegate(const std::shared_ptr<VoruzaPublishProjectDisplayViewAllFooterViewDelegate>& delegate);
    const std::vector<std::shared_ptr<VoruzaPublishProject>>& projects() const { return projects_; }
    const std::shared_ptr<ui::ScrollView>& projectsScrollView() const { return projectsScrollView_; }
    const std::shared_ptr<ui::View>& topDiv() const { return topDiv_; }
    const std::shared_ptr<ui::View>& bottomDiv() const { return bottomDiv_; }
    const std::shared_ptr<GXButton>& viewAllProjectsButton() const { return viewAllProjectsButton_; }
    const std::shared_ptr<ui::Label>& commentsHeaderLabel() const { return commentsHeaderLabel_; }
    const std::shared_ptr<ui::View>& commentsHeaderView() const { return commentsHeaderView_; }
    const std::vector<std::shared_ptr<GXImageView>>& projectCovers() const { return projectCovers_; }
    bool showViewAll() const { return showViewAll_; }
    void setShowViewAll(bool show) { showViewAll_ = show; }
    ui::Size coverSize() const { return coverSize_; }
    void setCoverSize(ui::Size size) { coverSize_ = size; }
    double commentHMargin() const { return commentHMargin_; }

    // Covers of the public projects other than the one on screen (`projectId`, none for any), in order.
    void setOtherProjects(const std::vector<std::shared_ptr<VoruzaPublishProject>>& projects,
                          const ns::Value& projectId, const std::weak_ptr<GXImageViewDelegate>& imageDelegate);
    void setCommentHMargin(double margin) override;
    void setCommentCount(long count) override;
    void openProject(ui::GestureRecognizer& recognizer);

    ui::Size sizeThatFits(ui::Size size) const override;
    void layoutSubviews() override;

protected:
    friend class ui::View;
    VoruzaPublishProjectDisplayViewAllFooterView() = default;

private:
    void build();

    std::weak_ptr<VoruzaPublishProjectDisplayViewAllFooterViewDelegate> delegate_;
    std::vector<std::shared_ptr<VoruzaPublishProject>> projects_;
    std::shared_ptr<ui::ScrollView> projectsScrollView_;
    std::shared_ptr<ui::View> topDiv_;
    std::shared_ptr<ui::View> bottomDiv_;
    std::shared_ptr<GXButton> viewAllProjectsButton_;
    std::shared_ptr<ui::Label> commentsHeaderLabel_;
    std::shared_ptr<ui::View> commentsHeaderView_;
    std::vector<std::shared_ptr<GXImageView>> projectCovers_;
    bool showViewAll_ = false;
    double commentHMargin_ = 0;
    ui::Size coverSize_;
};
