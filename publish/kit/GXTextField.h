#pragma once

#include "platform/ui/controls/TextField.h"

// A text field whose text keeps its distance from the edges: `leftInset` from both sides, `topInset` from top
// and bottom, while editing and while not.
class GXTextField : public ui::TextField {
public:
    static std::shared_ptr<GXTextField> create(const ui::Rect& frame = {});
    const char* className() const override { return "GXTextField"; }

    double leftInset() const { return leftInset_; }
    void setLeftInset(double inset);
    double topInset() const { return topInset_; }
    void setTopInset(double inset);

    ui::Rect textRectForBounds(const ui::Rect& bounds) const override;
    ui::Rect editingRectForBounds(const ui::Rect& bounds) const override;

protected:
    friend class ui::View;
    GXTextField() = default;

private:
    double leftInset_ = 0;
    double topInset_ = 0;
};
