#pragma once

#include "platform/ui/lists/QVReorderableCollectionViewFlowLayout.h"

#include <memory>
#include <optional>

// What the reordering layout asks of the screen that shows its collection view.
class GXReorderableCollectionController {
public:
    virtual ~GXReorderableCollectionController() = default;
    virtual bool isEditing() const = 0;
    // Whether a finger is down on a project cell right now; none where the screen does not say.
    virtual std::optional<bool> isTapDownOnProjectCell() const { return std::nullopt; }
};

// A reordering flow layout whose items move only while its screen edits: a drag is ignored otherwise, a
// long press needs items to lift, and with no item lifted a pan starts only purely sideways.
class GXReorderableCollectionViewFlowLayout : public ui::QVReorderableCollectionViewFlowLayout {
public:
    static std::shared_ptr<GXReorderableCollectionViewFlowLayout> create(DragStart start = DragStart::LongPress);

    void handlePanGesture(ui::GestureRecognizer& recognizer) override;
    bool gestureRecognizerShouldBegin(ui::GestureRecognizer& recognizer) override;

protected:
    explicit GXReorderableCollectionViewFlowLayout(DragStart start) : QVReorderableCollectionViewFlowLayout(start) {}

private:
    GXReorderableCollectionController* controller() const;
};
