#pragma once

#include "publish/VoruzaPublish.h"
#include "publish/viewers/VoruzaPublishWIPDisplayFooterView.h"
#include "publish/viewers/VoruzaPublishWIPViewCustomizationDelegate.h"

#include <memory>

class VoruzaPublishWIPDisplayViewController;

// What the work-in-progress viewer is shaped by when its host gives nothing: the kit's header and footer, whose
// buttons it passes back to the viewer. Its sizes are the viewer's own (squares of the width, no spacing).
class VoruzaPublishWIPDisplayViewDefaultDelegate
    : public VoruzaPublishWIPViewDelegate,
      public VoruzaPublishWIPViewCustomizationDelegate,
      public VoruzaPublishWIPDisplayFooterViewDelegate,
      public std::enable_shared_from_this<VoruzaPublishWIPDisplayViewDefaultDelegate> {
public:
    static std::shared_ptr<VoruzaPublishWIPDisplayViewDefaultDelegate>
    create(const std::shared_ptr<VoruzaPublishWIPDisplayViewController>& viewer);

    std::shared_ptr<VoruzaPublishWIPDisplayViewController> wipViewComponent() const { return viewer_.lock(); }

    std::shared_ptr<ui::View> wipHeaderView(const std::shared_ptr<VoruzaPublishWorkInProgress>& wip,
                                            const std::shared_ptr<VoruzaPublishWIPViewDelegate>& delegate) override;
    std::shared_ptr<ui::View> wipFooterView() override;
    void goViewWIPInfo(const std::shared_ptr<ui::View>& sender) override;
    void goShareWIP(const std::shared_ptr<ui::View>& sender) override;

private:
    std::weak_ptr<VoruzaPublishWIPDisplayViewController> viewer_;
};
