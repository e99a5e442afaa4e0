#pragma once

#include "platform/foundation/urls/URL.h"
#include "platform/ui/kernel/Geometry.h"
#include "publish/VoruzaPublish.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace ui {
class ScrollView;
class View;
} // namespace ui
class VoruzaPublishProject;

// Shapes the project viewer; every operation optional, its default body what the viewer assumes without it.
class VoruzaPublishProjectViewCustomizationDelegate {
public:
    virtual ~VoruzaPublishProjectViewCustomizationDelegate() = default;
    // The inset of the component from the top and the bottom; without it the viewer keeps its own colours.
    virtual bool implementsComponentVerticalMargin() const { return false; }
    virtual double componentVerticalMargin() { return 0; }
    virtual ui::EdgeInsets additionalContentInsets() { return {}; }
    virtual std::shared_ptr<ui::View>
    projectHeaderView(const std::shared_ptr<VoruzaPublishProject>& /*project*/,
                      const std::shared_ptr<VoruzaPublishProjectViewDelegate>& /*delegate*/)
    {
        return nullptr;
    }
    virtual std::shared_ptr<ui::View> projectFooterView() { return nullptr; }
    virtual bool implementsProjectTableFooterView() const { return false; }
    virtual std::shared_ptr<ui::View> projectTableFooterView() { return nullptr; }
    // A lower bound of the project's height; none without one.
    virtual std::optional<double> minimumComponentHeight() { return std::nullopt; }
    virtual void projectViewAddedForImage(const std::shared_ptr<ui::View>& /*imageView*/) {}
    virtual void projectDidFinishLayout(const std::shared_ptr<VoruzaPublishProject>& /*project*/) {}
    virtual bool projectShouldShowComments() { return true; }
    virtual bool projectShouldAllowCommenting() { return true; }
    virtual bool projectShouldShowAppreciationButton() { return true; }
    // The table's scroll events, forwarded.
    virtual void scrollViewDidScroll(ui::ScrollView&) {}
    virtual void scrollViewWillBeginDragging(ui::ScrollView&) {}
    virtual void scrollViewWillEndDragging(ui::ScrollView&, ui::Point /*velocity*/, ui::Point& /*targetOffset*/) {}
    virtual void scrollViewDidEndDragging(ui::ScrollView&, bool /*decelerate*/) {}
    virtual void scrollViewWillBeginDecelerating(ui::ScrollView&) {}
    virtual void scrollViewDidEndDecelerating(ui::ScrollView&) {}
    virtual void scrollViewDidEndScrollingAnimation(ui::ScrollView&) {}
    virtual bool scrollViewShouldScrollToTop(ui::ScrollView&) { return true; }
    virtual void scrollViewDidScrollToTop(ui::ScrollView&) {}
    virtual void projectMultipleOwnersWasTapped(const std::shared_ptr<VoruzaPublishProject>& /*project*/,
                                                const std::shared_ptr<ui::View>& /*sender*/,
                                                const std::shared_ptr<VoruzaPublishProjectViewDelegate>& /*delegate*/)
    {
    }
    // The info screen's report link shows only for a delegate that reports.
    virtual bool implementsReportProject() const { return false; }
    virtual void reportProject(const std::shared_ptr<VoruzaPublishProject>& /*project*/) {}
    virtual void viewLongPressedOnLinkWithURL(ui::View& /*view*/, const ns::URL& /*url*/, ui::Rect /*frame*/) {}
    // The info screen links its tags only for a delegate that searches them.
    virtual bool implementsOpenProjectsWithTag() const { return false; }
    virtual void openProjectsWithTag(const std::string& /*tag*/) {}
    virtual void openGalleryWithKey(const std::string& /*key*/) {}
    virtual bool implementsRequestLoginWithCompletion() const { return false; }
    virtual void requestLoginWithCompletion(std::function<void()> /*completion*/) {}
};
