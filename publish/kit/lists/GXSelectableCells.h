#pragma once

#include "publish/kit/GXTableViewCell.h"

#include <memory>
#include <optional>
#include <string>

namespace ui {
class ImageView;
class Switch;
} // namespace ui

// A pick-list row whose check mark and text colour follow the cell's selection. An owner that changes the
// selection calls setSelected(bool) on the cell; the two-argument form does not restyle it.
class GXCheckSelectableCell : public GXTableViewCell {
public:
    static constexpr double kRowHeight = 46;
    static std::shared_ptr<GXCheckSelectableCell> create(const std::string& reuseIdentifier);
    const char* className() const override { return "GXCheckSelectableCell"; }

    // This class's height, whatever a subclass's rowHeightForObject answers.
    static double rowHeightForObject(const GXRowObject&) { return kRowHeight; }
    static double tableViewRowHeightForObject(ui::TableView&, const GXRowObject& object)
    {
        return GXCheckSelectableCell::rowHeightForObject(object);
    }

    // Made on first use, below every other view of the content; no picture of its own.
    std::shared_ptr<ui::ImageView> bgView();
    const std::optional<cg::Color>& textColor() const { return textColor_; }
    void setTextColor(std::optional<cg::Color> color) { textColor_ = std::move(color); }
    const std::optional<cg::Color>& selectedTextColor() const { return selectedTextColor_; }
    void setSelectedTextColor(std::optional<cg::Color> color) { selectedTextColor_ = std::move(color); }

    void setSelected(bool selected);
    using GXTableViewCell::setSelected;
    void updateSelectedState();
    void layoutSubviews() override;

protected:
    friend class ui::View;
    GXCheckSelectableCell() = default;
    void itemDidChange() override;

private:
    std::shared_ptr<ui::ImageView> bgView_;
    std::optional<cg::Color> textColor_;
    std::optional<cg::Color> selectedTextColor_;
};

// A sharing service's row: its icon, its name and a switch the owner reads or watches.
class GXServiceShareCell : public GXTableViewCell {
public:
    static constexpr double kRowHeight = 46;
    static std::shared_ptr<GXServiceShareCell> create(const std::string& reuseIdentifier);
    const char* className() const override { return "GXServiceShareCell"; }

    static double rowHeightForObject(const GXRowObject&) { return kRowHeight; }
    static double tableViewRowHeightForObject(ui::TableView&, const GXRowObject& object)
    {
        return GXServiceShareCell::rowHeightForObject(object);
    }

    std::shared_ptr<ui::ImageView> bgView();
    std::shared_ptr<ui::Switch> selectedSwitch();
    void layoutSubviews() override;

protected:
    friend class ui::View;
    GXServiceShareCell() = default;
    void itemDidChange() override;

private:
    std::shared_ptr<ui::ImageView> bgView_;
    std::shared_ptr<ui::Switch> switch_;
};
