#pragma once

#include "platform/ui/kernel/Geometry.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace ns {
class URL;
}
namespace ui {
class ScrollView;
class View;
} // namespace ui
class VoruzaPublishWIPViewDelegate;
class VoruzaPublishWorkInProgress;

// What the work-in-progress screens ask of the host that shapes them; every operation optional. An operation
// that gives nothing (none, or a `implements…` of NO) leaves the viewer to its own answer.
class VoruzaPublishWIPViewCustomizationDelegate {
public:
    virtual ~VoruzaPublishWIPViewCustomizationDelegate() = default;
    // The margin above the content; without it the viewer keeps its own colours.
    virtual bool implementsComponentVerticalMargin() const { return false; }
    virtual double componentVerticalMargin() { return 0; }
    // The floating header and the details' footer; none without them.
    virtual std::shared_ptr<ui::View> wipHeaderView(const std::shared_ptr<VoruzaPublishWorkInProgress>& /*wip*/,
                                                    const std::shared_ptr<VoruzaPublishWIPViewDelegate>& /*delegate*/)
    {
        return nullptr;
    }
    virtual std::shared_ptr<ui::View> wipFooterView() { return nullptr; }
    // The table's footer (which may be none); without it a clear strip.
    virtual bool implementsWIPTableFooterView() const { return false; }
    virtual std::shared_ptr<ui::View> wipTableFooterView() { return nullptr; }
    virtual std::optional<double> minimumComponentHeight() { return std::nullopt; }
    // Each revision image's size; without it a square of the viewer's width.
    virtual std::optional<ui::Size> wipImageSizeWithMultipleRevisions(bool /*multiple*/) { return std::nullopt; }
    virtual std::optional<double> wipRevisionImageSpacing() { return std::nullopt; }
    virtual void wipViewAddedForImage(const std::shared_ptr<ui::View>& /*imageView*/) {}
    virtual void wipDidFinishLayout() {}
    virtual bool wipShouldShowComments() { return true; }
    virtual bool wipShouldAllowCommenting() { return true; }
    // The table's scroll events, forwarded.
    virtual void scrollViewDidScroll(ui::ScrollView&) {}
    virtual void scrollViewWillBeginDragging(ui::ScrollView&) {}
    virtual void scrollViewWillEndDragging(ui::ScrollView&, ui::Point /*velocity*/, ui::Point& /*targetOffset*/) {}
    virtual void scrollViewDidEndDecelerating(ui::ScrollView&) {}
    // The info panel's report link shows only for a delegate that reports.
    virtual bool implementsReportWIP() const { return false; }
    virtual void reportWIP(const std::shared_ptr<VoruzaPublishWorkInProgress>& /*wip*/) {}
    virtual void viewLongPressedOnLinkWithURL(ui::View& /*view*/, const ns::URL& /*url*/, ui::Rect /*frame*/) {}
    // The info panel links its tags only for a delegate that searches them.
    virtual bool implementsOpenWIPsWithTag() const { return false; }
    virtual void openWIPsWithTag(const std::string& /*tag*/) {}
    virtual void openGalleryWithKey(const std::string& /*key*/) {}
    virtual bool implementsRequestLoginWithCompletion() const { return false; }
    virtual void requestLoginWithCompletion(std::function<void()> /*completion*/) {}
};
