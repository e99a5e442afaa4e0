#include "publish/viewers/wip/VoruzaPublishWIPDisplayViewDefaultDelegate.h"

#include "publish/viewers/VoruzaPublishWIPDisplayHeaderView.h"
#include "publish/viewers/wip/VoruzaPublishWIPDisplayViewController.h"

std::shared_ptr<VoruzaPublishWIPDisplayViewDefaultDelegate>
VoruzaPublishWIPDisplayViewDefaultDelegate::create(const std::shared_ptr<VoruzaPublishWIPDisplayViewController>& viewer)
{
    auto made = std::make_shared<VoruzaPublishWIPDisplayViewDefaultDelegate>();
    made->viewer_ = viewer;
    return made;
}

std::shared_ptr<ui::View>
VoruzaPublishWIPDisplayViewDefaultDelegate::wipHeaderView(const std::shared_ptr<VoruzaPublishWorkInProgress>& wip,
                                                          const std::shared_ptr<VoruzaPublishWIPViewDelegate>& delegate)
{
    auto header = VoruzaPublishWIPDisplayHeaderView::create();
    header->setDelegate(delegate);
    header->setCustomizationDelegate(
        std::static_pointer_cast<VoruzaPublishWIPViewCustomizationDelegate>(shared_from_this()));
    header->setWIP(wip);
    return header;
}

std::shared_ptr<ui::View> VoruzaPublishWIPDisplayViewDefaultDelegate::wipFooterView()
{
    auto footer = VoruzaPublishWIPDisplayFooterView::create();
    footer->setDelegate(std::static_pointer_cast<VoruzaPublishWIPDisplayFooterViewDelegate>(shared_from_this()));
    return footer;
}

void VoruzaPublishWIPDisplayViewDefaultDelegate::goViewWIPInfo(const std::shared_ptr<ui::View>& sender)
{
    if (auto viewer = viewer_.lock())
        viewer->goViewWIPInfo(sender);
}

void VoruzaPublishWIPDisplayViewDefaultDelegate::goShareWIP(const std::shared_ptr<ui::View>& sender)
{
    if (auto viewer = viewer_.lock())
        viewer->goShareWIP(sender);
}
