/*
 * Turns the values of a location reply into entries, sorts them into lettered sections and dresses
 * the rows that show them. fromValue reads one place, GXLocationSectionsFromPlaces runs it over
 * the whole list, and GXLocationCell fills a new or reused row. None of them keeps state between
 * calls.
 */
#include "publish/profile/GXLocationEntry.h"

#include "platform/ui/controls/Label.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/lists/TableViewCell.h"
#include "publish/kit/GXTableViewCell.h"
#include "publish/kit/base/FolivoColor.h"

std::shared_ptr<GXLocationEntry> GXLocationEntry::fromValue(const ns::Value& place)
{
    auto dict = place.dictionary();
    if (!dict)
        return nullptr;
    const ns::Value n = dict->objectForKey("n");
    const ns::Value id = dict->objectForKey("id");
    // A name or code that is not text becomes nullopt, so an entry may lack either; null is
    // returned just for a place that is no dictionary.
    return create(n.string() ? std::optional<std::string>(*n.string()) : std::nullopt,
                  id.string() ? std::optional<std::string>(*id.string()) : std::nullopt);
}

GXLocationSections GXLocationSectionsFromPlaces(const ns::Value& places)
{
    // 26 letters and the further "#".
    std::vector<std::vector<GXRowObject>> buckets(27);
    if (auto list = places.array())
        for (const auto& place : *list) {
            auto entry = GXLocationEntry::fromValue(place);
            if (!entry || !entry->name || entry->name->empty())
                continue;
            // Only the first byte counts: "bern" gives 'b' - 'a' = 1, while "Å" starts with 0xC3
            // in UTF-8, outside both ranges, and stays in bucket 26.
            const unsigned char first = static_cast<unsigned char>(entry->name->front());
            std::size_t bucket = 26;
            if (first >= 'a' && first <= 'z')
                bucket = first - 'a';
            else if (first >= 'A' && first <= 'Z')
                bucket = first - 'A';
            buckets[bucket].push_back(entry);
        }
    GXLocationSections out;
    for (std::size_t b = 0; b < buckets.size(); ++b) {
        if (buckets[b].empty())
            continue;
        // Title and section are added together and empty buckets add neither, so titles[i] belongs
        // to sections[i].
        out.titles.emplace_back(b < 26 ? std::string(1, char('A' + b)) : std::string("#"));
        out.sections.push_back(GXTableSection::create(std::move(buckets[b])));
    }
    return out;
}

std::shared_ptr<ui::TableViewCell> GXLocationCell(ui::TableView& table, const std::string& text,
                                                  const GXLocationCellLook& look, bool checked)
{
    auto cell = table.dequeueReusableCellWithIdentifier("GXTableViewCell");
    if (!cell) {
        cell = GXTableViewCell::create(ui::TableViewCellStyle::Default, "GXTableViewCell");
        auto highlight = ui::View::create();
        highlight->setBackgroundColor(FolivoColor::folivoContentHighlightedBackgroundColor());
        cell->setSelectedBackgroundView(highlight);
    }
    // Set on every call, as a reused cell still carries the look and check mark of its earlier
    // row.
    cell->setBackgroundColor(look.background);
    cell->textLabel()->setText(text);
    cell->textLabel()->setFont(look.font);
    cell->textLabel()->setTextColor(look.textColor);
    cell->setAccessoryType(checked ? ui::TableViewCellAccessoryType::Checkmark : ui::TableViewCellAccessoryType::None);
    return cell;
}
