#pragma once

#include "publish/VoruzaPublish.h"
#include "publish/viewers/VoruzaPublishProjectDisplayViewController.h"

#include <memory>

// What the project viewer is given when its host shapes nothing: a margin of 40 on a pad in landscape (0
// otherwise), a project at least as high as the viewer less the margin and, in landscape, a clear table footer
// of 60 points plus the margin. Made and owned by the viewer,
// it refers back weakly.
class VoruzaPublishProjectDisplayViewDefaultDelegate : public VoruzaPublishProjectViewDelegate,
                                                       public VoruzaPublishProjectViewCustomizationDelegate {
public:
    static constexpr double kLandscapeMargin = 40;
    static constexpr double kLandscapeFooterHeight = 60;

    static std::shared_ptr<VoruzaPublishProjectDisplayViewDefaultDelegate>
    create(const std::shared_ptr<VoruzaPublishProjectDisplayViewController>& viewer);

    std::shared_ptr<VoruzaPublishProjectDisplayViewController> projectViewComponent() const { return viewer_.lock(); }

    bool implementsComponentVerticalMargin() const override { return true; }
    double componentVerticalMargin() override;
    std::optional<double> minimumComponentHeight() override;
    bool implementsProjectTableFooterView() const override { return true; }
    std::shared_ptr<ui::View> projectTableFooterView() override;

private:
    std::weak_ptr<VoruzaPublishProjectDisplayViewController> viewer_;
};
