/*
 * Declares a collection view that adds one thing to its base: it reports ended touches to a
 * delegate, which it does not own.
 */
#pragma once

#include "platform/ui/lists/CollectionView.h"

#include <memory>

// Told of the touches that end on the browser's collection view, after the view has handled them.
class VoruzaDeviceClipboardCollectionViewTouchDelegate {
public:
    virtual ~VoruzaDeviceClipboardCollectionViewTouchDelegate() = default;
    // Does nothing by default, so a delegate need not override it.
    virtual void forwardTouches(const ui::TouchSet& /*touches*/, ui::Event* /*withEvent*/) {}
};

class VoruzaDeviceClipboardCollectionView : public ui::CollectionView {
public:
    static std::shared_ptr<VoruzaDeviceClipboardCollectionView>
    create(const ui::Rect& frame, std::shared_ptr<ui::CollectionViewLayout> layout);
    const char* className() const override { return "VoruzaDeviceClipboardCollectionView"; }

    // Null when no delegate was set or when it has since been destroyed, so test the result before
    // use.
    std::shared_ptr<VoruzaDeviceClipboardCollectionViewTouchDelegate> touchDelegate() const
    {
        return touchDelegate_.lock();
    }
    void setTouchDelegate(std::weak_ptr<VoruzaDeviceClipboardCollectionViewTouchDelegate> delegate)
    {
        touchDelegate_ = std::move(delegate);
    }

    void touchesEnded(const ui::TouchSet& touches, ui::Event* event) override;

protected:
    friend class ui::View;
    // Protected, so that outside code goes through create(), which also does the set-up.
    VoruzaDeviceClipboardCollectionView() = default;

private:
    std::weak_ptr<VoruzaDeviceClipboardCollectionViewTouchDelegate> touchDelegate_;
};
