/*
 * Filters the gestures of the base reordering layout by asking the view controller that shows the
 * collection view. gestureRecognizerShouldBegin decides first whether a pan or long press may
 * start, and handlePanGesture then passes on or drops the pan's later states. Both look the screen
 * up anew through controller(), so no pointer to it is kept between calls.
 */
#include "publish/project/GXReorderableCollectionViewFlowLayout.h"

#include "platform/ui/gestures/LongPressGestureRecognizer.h"
#include "platform/ui/gestures/PanGestureRecognizer.h"
#include "platform/ui/kernel/ViewController.h"
#include "platform/ui/lists/CollectionView.h"
#include "publish/kit/base/GXViewUtilities.h"

std::shared_ptr<GXReorderableCollectionViewFlowLayout> GXReorderableCollectionViewFlowLayout::create(DragStart start)
{
    auto layout =
        std::shared_ptr<GXReorderableCollectionViewFlowLayout>(new GXReorderableCollectionViewFlowLayout(start));
    layout->setUpReordering();
    return layout;
}

GXReorderableCollectionController* GXReorderableCollectionViewFlowLayout::controller() const
{
    ui::CollectionView* view = collectionView();
    if (!view)
        return nullptr;
    // Held for the call only: the screen owns its collection view, never the other way round.
    auto screen = GXViewUtilities::viewControllerForView(*view);
    // A view controller that does not implement the interface gives null here: drags are then
    // ignored, while long presses are still let through.
    return dynamic_cast<GXReorderableCollectionController*>(screen.get());
}

void GXReorderableCollectionViewFlowLayout::handlePanGesture(ui::GestureRecognizer& recognizer)
{
    auto* screen = controller();
    if (!screen || !screen->isEditing())
        return;
    // A lifted item follows the finger only while the drag's recogniser moves or lets go.
    if (selectedItemIndexPath() && recognizer.state() != ui::GestureRecognizerState::Changed &&
        recognizer.state() != ui::GestureRecognizerState::Ended &&
        recognizer.state() != ui::GestureRecognizerState::Cancelled)
        return;
    QVReorderableCollectionViewFlowLayout::handlePanGesture(recognizer);
}

bool GXReorderableCollectionViewFlowLayout::gestureRecognizerShouldBegin(ui::GestureRecognizer& recognizer)
{
    if (auto* pan = dynamic_cast<ui::PanGestureRecognizer*>(&recognizer)) {
        if (selectedItemIndexPath())
            return true;
        const ui::Point t = pan->translationInView(collectionView());
        // The pan has to be exactly level: (6, 0) begins, while (6, 1) and (0, 0) are refused.
        return t.x != 0 && t.y == 0;
    }
    if (dynamic_cast<ui::LongPressGestureRecognizer*>(&recognizer)) {
        ui::CollectionView* view = collectionView();
        if (!view || view->numberOfSections() == 0 || view->numberOfItemsInSection(0) == 0)
            return false;
        auto* screen = controller();
        // No screen, or one that gives no answer, counts as no finger on a project cell, so the
        // long press may begin.
        return !(screen && screen->isTapDownOnProjectCell().value_or(false));
    }
    return true;
}
