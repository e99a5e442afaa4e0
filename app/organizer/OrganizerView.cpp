#include "app/organizer/OrganizerView.h"

namespace {
OrganizerView::Maker& maker()
{
    static OrganizerView::Maker installed;
    return installed;
}
} // namespace

std::shared_ptr<OrganizerView> OrganizerView::initWithFrame(const ui::Rect& frame)
{
    std::shared_ptr<OrganizerView> view = maker() ? maker()(frame) : nullptr;
    if (!view) {
        view = make<OrganizerView>();
        view->setFrame(frame);
    }
    return view;
}

void OrganizerView::setMaker(Maker made)
{
    maker() = std::move(made);
}
