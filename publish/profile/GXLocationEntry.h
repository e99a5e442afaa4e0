#pragma once

#include "platform/foundation/objects/Object.h"
#include "platform/foundation/objects/Value.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/Text.h"
#include "publish/kit/GXTableItem.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {
class TableView;
class TableViewCell;
} // namespace ui

// One place of a location reply, or a row identifier of the parent list: its name ("n") and code ("id").
class GXLocationEntry : public ns::Object {
public:
    GXLocationEntry(std::optional<std::string> name, std::optional<std::string> code)
        : name(std::move(name)), code(std::move(code))
    {
    }
    static std::shared_ptr<GXLocationEntry> create(std::optional<std::string> name, std::optional<std::string> code)
    {
        return std::make_shared<GXLocationEntry>(std::move(name), std::move(code));
    }
    // From a reply's dictionary: a text "n" and "id", none for any other value.
    static std::shared_ptr<GXLocationEntry> fromValue(const ns::Value& place);
    std::optional<std::string> name;
    std::optional<std::string> code;
};

// The indexed lists' sections: one per initial letter A to Z (case folded), in order, then "#" for names that
// begin otherwise (another script, a digit, "Å"), so no place is lost; places without a name are left out.
// Each section keeps the reply's order.
struct GXLocationSections {
    std::vector<ns::Value> titles;
    std::vector<GXRowObject> sections;
};
[[nodiscard]] GXLocationSections GXLocationSectionsFromPlaces(const ns::Value& places);

// What every location row looks like, inside the kit or not.
struct GXLocationCellLook {
    cg::Font font;
    cg::Color textColor;
    cg::Color background;
};
// A cell of reuse identifier "GXTableViewCell" with that look, the shared highlight, and a check mark when
// `checked`.
[[nodiscard]] std::shared_ptr<ui::TableViewCell> GXLocationCell(ui::TableView& table, const std::string& text,
                                                                const GXLocationCellLook& look, bool checked);
inline constexpr double kGXLocationRowHeight = 45;
