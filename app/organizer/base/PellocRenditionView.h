#pragma once

#include "platform/ui/View.h"

#include <memory>

class PageRendition;

// Shows a page's rendition. Until the organizer's gallery lands it only keeps the rendition it is given.
class PellocRenditionView : public ui::View {
public:
    static std::shared_ptr<PellocRenditionView> initWithFrame(const ui::Rect& frame);
    const char* className() const override { return "PellocRenditionView"; }

    const std::shared_ptr<PageRendition>& rendition() const { return rendition_; }
    void setRendition(std::shared_ptr<PageRendition> rendition) { rendition_ = std::move(rendition); }

protected:
    friend class ui::View;
    PellocRenditionView() = default;

private:
    std::shared_ptr<PageRendition> rendition_;
};
