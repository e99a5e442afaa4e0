#pragma once

#include "platform/ui/View.h"

#include <memory>

class ShareMenuDelegate;

// The drawing tool bar. Until its tools are built it is an empty bar holding its share menu's delegate.
class PellocToolsView : public ui::View {
public:
    static std::shared_ptr<PellocToolsView> initWithFrame(const ui::Rect& frame,
                                                          std::shared_ptr<ShareMenuDelegate> shareMenuDelegate);
    const char* className() const override { return "PellocToolsView"; }
    const std::shared_ptr<ShareMenuDelegate>& shareMenuDelegate() const { return shareMenuDelegate_; }
    // The drawing screen has come in; the header bar follows with the bar's tools.
    void enterPellocMode() {}
    // It lies over the whole drawing screen: a touch that meets none of its controls reaches the page below.
    std::shared_ptr<ui::View> hitTest(ui::Point point, ui::Event* event) override;

protected:
    friend class ui::View;
    PellocToolsView() = default;

private:
    std::shared_ptr<ShareMenuDelegate> shareMenuDelegate_;
};
