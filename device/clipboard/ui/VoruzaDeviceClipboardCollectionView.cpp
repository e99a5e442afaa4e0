/*
 * Creates the collection view and hands on the touches that end on it.
 */
#include "device/clipboard/ui/VoruzaDeviceClipboardCollectionView.h"

std::shared_ptr<VoruzaDeviceClipboardCollectionView>
VoruzaDeviceClipboardCollectionView::create(const ui::Rect& frame, std::shared_ptr<ui::CollectionViewLayout> layout)
{
    auto view = make<VoruzaDeviceClipboardCollectionView>();
    view->setUp();
    view->setFrame(frame);
    view->setCollectionViewLayout(std::move(layout), false);
    return view;
}

void VoruzaDeviceClipboardCollectionView::touchesEnded(const ui::TouchSet& touches, ui::Event* event)
{
    ui::CollectionView::touchesEnded(touches, event);
    // Locking keeps the delegate alive for the length of the call; one that has gone is skipped.
    if (auto d = touchDelegate())
        d->forwardTouches(touches, event);
}
