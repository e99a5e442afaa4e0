#pragma once

#include "platform/graphics/Geometry.h"

#include <memory>

class VoruzaColor;

// What the pickers report to the designer, and the designer to the panel's root.
class VoruzaColorDesignerDelegate {
public:
    virtual ~VoruzaColorDesignerDelegate() = default;
    // Continuously, while a slider or marker is dragged.
    virtual void designerColorChanged(const std::shared_ptr<VoruzaColor>& color) = 0;
    // Once the colour is settled.
    virtual void designerColorSet(const std::shared_ptr<VoruzaColor>& color) = 0;
    virtual void designerClearColorHistory() = 0;
    virtual void colorChosen() = 0;
    // Optional.
    virtual void designerContentResized(cg::Size /*size*/) {}
    // Optional; senders ask implementsDesignerSaveSwatch() first.
    virtual bool implementsDesignerSaveSwatch() const { return false; }
    virtual void designerSaveSwatch(const std::shared_ptr<VoruzaColor>& /*color*/) {}
};

// The designer's handle on the picker on screen (wheel, RGB or CMYK).
class VoruzaColorPickerColorDesigning {
public:
    virtual ~VoruzaColorPickerColorDesigning() = default;
    virtual cg::Size contentSize() = 0;
    // The save button is enabled only while this and the dirty mark are both set.
    virtual void setSaveThemeEnabled(bool enabled) = 0;
    virtual void setSaveThemeHidden(bool hidden) = 0;
    virtual void setSwatchIsDirty(bool dirty) = 0;
    // Shows a colour without changing the initial colour.
    virtual void setCurrentColor(const std::shared_ptr<VoruzaColor>& color) = 0;
    virtual std::shared_ptr<VoruzaColor> initialColor() const = 0;
    // Also makes it the current colour.
    virtual void setInitialColor(const std::shared_ptr<VoruzaColor>& color) = 0;
    virtual std::shared_ptr<VoruzaColorDesignerDelegate> delegate() const = 0;
    virtual void setDelegate(std::weak_ptr<VoruzaColorDesignerDelegate> delegate) = 0;
};
