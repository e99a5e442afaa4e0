#pragma once

#include "platform/graphics/AttributedString.h"
#include "platform/ui/kernel/View.h"
#include "platform/ui/lists/TextView.h"
#include "publish/viewers/GXInfoText.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ns {
class Date;
}
namespace ui {
class Label;
class ScrollView;
} // namespace ui
class VoruzaPublishProject;
class VoruzaPublishProjectViewDelegate;
class VoruzaPublishProjectViewCustomizationDelegate;
class VoruzaPublishURLDelegate;

// What the project and the work-in-progress info panels share: their fonts, text views, dividers, link forms
// and the searches that place links and bold runs.
namespace viewer_info {
inline constexpr double kLeft = 16;
inline constexpr double kWidthLess = 40;
inline constexpr double kTitleTop = 20;
inline constexpr double kDividerGap = 7;
inline constexpr double kTextGap = 12;
inline constexpr double kSectionGap = 25;
inline constexpr double kReportHeight = 18;
inline constexpr double kBottomGap = 16;

// The section title: bold 12 in the detail grey.
[[nodiscard]] std::shared_ptr<ui::Label> makeSectionLabel(const std::string& text);
[[nodiscard]] double sectionLabelHeight();
// A read-only, unscrolled text view of 13-point grey text with no inset or padding, the panel its delegate.
[[nodiscard]] std::shared_ptr<ui::TextView> makeTextView(const std::weak_ptr<ui::TextViewDelegate>& delegate);
// A 1-point line of (195, 200, 209) at the frame's origin and width, in the view and the list.
void insertDivider(const ui::Rect& frame, ui::View& in, std::vector<std::shared_ptr<ui::View>>& dividers);
// The kit's short date, no time, in the current locale; empty for none.
[[nodiscard]] std::string shortDate(const std::optional<ns::Date>& date);
// Whether the host delegate opens links.
[[nodiscard]] bool opensLinks(const std::shared_ptr<VoruzaPublishURLDelegate>& delegate);
} // namespace viewer_info

// The scrolling column of a project's secondary facts: dates, description, tags (links to a tag search), tools
// (links to their pages), the licence and, for a host that reports by mail on a device that can send it, the
// "Report" link. Built once from the project; a layout only moves and resizes.
class GXProjectInfoView : public ui::View, public ui::TextViewDelegate {
public:
    static std::shared_ptr<GXProjectInfoView>
    create(const ui::Rect& frame, std::shared_ptr<VoruzaPublishProject> project,
           std::weak_ptr<VoruzaPublishProjectViewDelegate> delegate,
           std::weak_ptr<VoruzaPublishProjectViewCustomizationDelegate> customizationDelegate);
    const char* className() const override { return "GXProjectInfoView"; }

    // The licence's text: the code by its ending, else the free description; none for neither.
    [[nodiscard]] static std::optional<std::string> licenseText(const VoruzaPublishProject& project);

    const std::shared_ptr<VoruzaPublishProject>& project() const { return project_; }
    std::shared_ptr<VoruzaPublishProjectViewDelegate> delegate() const { return delegate_.lock(); }
    std::shared_ptr<VoruzaPublishProjectViewCustomizationDelegate> customizationDelegate() const
    {
        return customizationDelegate_.lock();
    }
    const std::vector<std::shared_ptr<ui::View>>& dividers() const { return dividers_; }
    const std::shared_ptr<ui::Label>& projInfoLabel() const { return projInfoLabel_; }
    const std::shared_ptr<ui::ScrollView>& scrollView() const { return scrollView_; }
    const std::shared_ptr<ui::TextView>& projInfoText() const { return projInfoText_; }
    const std::shared_ptr<ui::Label>& copyrightLabel() const { return copyrightLabel_; }
    const std::shared_ptr<ui::TextView>& copyrightText() const { return copyrightText_; }
    const std::shared_ptr<ui::TextView>& reportLink() const { return reportLink_; }

    void insertDividerWithFrame(const ui::Rect& frame, ui::View& in);
    void layoutSubviews() override;
    bool textViewShouldInteractWithURL(ui::TextView& view, const std::string& url, cg::TextRange range) override;

protected:
    friend class ui::View;
    GXProjectInfoView() = default;

private:
    void buildProjectInfoView();

    std::shared_ptr<VoruzaPublishProject> project_;
    std::vector<std::shared_ptr<ui::View>> dividers_;
    std::weak_ptr<VoruzaPublishProjectViewDelegate> delegate_;
    std::weak_ptr<VoruzaPublishProjectViewCustomizationDelegate> customizationDelegate_;
    std::shared_ptr<ui::Label> projInfoLabel_;
    std::shared_ptr<ui::ScrollView> scrollView_;
    std::shared_ptr<ui::TextView> projInfoText_;
    std::shared_ptr<ui::Label> copyrightLabel_;
    std::shared_ptr<ui::TextView> copyrightText_;
    std::shared_ptr<ui::TextView> reportLink_;
};
