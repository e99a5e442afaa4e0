#pragma once

#include "platform/ui/kernel/View.h"
#include "platform/ui/lists/TextView.h"
#include "publish/kit/GXViewController.h"

#include <memory>
#include <vector>

namespace ui {
class Label;
class ScrollView;
} // namespace ui
class VoruzaPublishWIPViewCustomizationDelegate;
class VoruzaPublishWIPViewDelegate;
class VoruzaPublishWorkInProgress;

// A work in progress's info panel: "WORK IN PROGRESS INFO" over its creation date and its tags (links to a tag
// search), and the "Report" link for a host that reports on a device with mail. Built once; a layout only moves
// and resizes.
class GXWIPInfoView : public ui::View, public ui::TextViewDelegate {
public:
    static std::shared_ptr<GXWIPInfoView>
    create(const ui::Rect& frame, std::shared_ptr<VoruzaPublishWorkInProgress> wip,
           std::weak_ptr<VoruzaPublishWIPViewDelegate> delegate,
           std::weak_ptr<VoruzaPublishWIPViewCustomizationDelegate> customization);
    const char* className() const override { return "GXWIPInfoView"; }

    const std::shared_ptr<VoruzaPublishWorkInProgress>& wip() const { return wip_; }
    std::shared_ptr<VoruzaPublishWIPViewDelegate> delegate() const { return delegate_.lock(); }
    std::shared_ptr<VoruzaPublishWIPViewCustomizationDelegate> customizationDelegate() const
    {
        return customizationDelegate_.lock();
    }
    const std::shared_ptr<ui::ScrollView>& scrollView() const { return scrollView_; }
    const std::vector<std::shared_ptr<ui::View>>& dividers() const { return dividers_; }
    const std::shared_ptr<ui::Label>& wipInfoLabel() const { return wipInfoLabel_; }
    const std::shared_ptr<ui::TextView>& wipInfoText() const { return wipInfoText_; }
    const std::shared_ptr<ui::TextView>& reportLink() const { return reportLink_; }

    void insertDividerWithFrame(const ui::Rect& frame, ui::View& in);
    void layoutSubviews() override;
    bool textViewShouldInteractWithURL(ui::TextView& view, const std::string& url, cg::TextRange range) override;

protected:
    friend class ui::View;
    GXWIPInfoView() = default;

private:
    void buildWIPInfoView();

    std::shared_ptr<ui::ScrollView> scrollView_;
    std::vector<std::shared_ptr<ui::View>> dividers_;
    std::shared_ptr<ui::Label> wipInfoLabel_;
    std::shared_ptr<ui::TextView> wipInfoText_;
    std::shared_ptr<ui::TextView> reportLink_;
    std::shared_ptr<VoruzaPublishWorkInProgress> wip_;
    std::weak_ptr<VoruzaPublishWIPViewDelegate> delegate_;
    std::weak_ptr<VoruzaPublishWIPViewCustomizationDelegate> customizationDelegate_;
};

// The info screen of a work in progress, opened from its footer's "View Info": the panel over the whole view.
class VoruzaPublishWIPInfoController : public GXViewController {
public:
    static std::shared_ptr<VoruzaPublishWIPInfoController>
    create(std::shared_ptr<VoruzaPublishWorkInProgress> wip, std::weak_ptr<VoruzaPublishWIPViewDelegate> delegate,
           std::weak_ptr<VoruzaPublishWIPViewCustomizationDelegate> customizationDelegate);
    const char* className() const override { return "VoruzaPublishWIPInfoController"; }

    const std::shared_ptr<VoruzaPublishWorkInProgress>& wip() const { return wip_; }
    const std::shared_ptr<GXWIPInfoView>& infoView() const { return infoView_; }
    void viewDidLoad() override;

protected:
    friend class ui::ViewController;
    VoruzaPublishWIPInfoController() = default;

private:
    std::shared_ptr<VoruzaPublishWorkInProgress> wip_;
    std::weak_ptr<VoruzaPublishWIPViewDelegate> delegate_;
    std::weak_ptr<VoruzaPublishWIPViewCustomizationDelegate> customizationDelegate_;
    std::shared_ptr<GXWIPInfoView> infoView_;
};
