/*
 * Supplies a ready-made controller and its data for tests that need a long sectioned list without
 * a network. A test turns a flat list of names into title and names pairs, assigns them to the
 * controller's public groups, and lets a fetch run. The fetch answers at once from those groups,
 * turning each pair into a section title and a section of row objects. The cell method later reads
 * the same row objects back by index path, so groups must be filled before the fetch.
 */
#pragma once

// An indexed pick list of names grouped by their first letter, all in one reply, drawn in plain cells in the
// list's own colours and fonts; and 250 country names for it, Greek and Japanese among them.
#include "platform/ui/controls/Label.h"
#include "publish/kit/lists/GXIndexedNetworkTableController.h"

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace lists_testing {

// The row object behind each cell. The cell method casts to it unchecked, so no other row type may
// enter this list.
class Name : public GXTableItem {
public:
    explicit Name(std::string text) : text(std::move(text)) {}
    std::string text;
};

// Names grouped by their first letter, all in one reply, shown in plain cells.
class Picker : public GXIndexedNetworkTableController {
public:
    static std::shared_ptr<Picker> create() { return make<Picker>(); }
    std::vector<std::pair<std::string, std::vector<std::string>>> groups;

    void fetchWithCompletion(VoruzaPublishCompletion completion) override
    {
        // Success is reported first and synchronously, before the sections exist, so a completion
        // that reads the list sees its earlier contents.
        completion(VoruzaPublishNetworkResponse::responseWithSuccess(true, {}, nullptr, {}, nullptr));
        std::vector<ns::Value> titles;
        std::vector<GXRowObject> sections;
        for (const auto& [title, names] : groups) {
            titles.emplace_back(title);
            std::vector<GXRowObject> rows;
            for (const auto& n : names) {
                rows.push_back(std::make_shared<Name>(n));
            }
            sections.push_back(GXTableSection::create(std::move(rows)));
        }
        // Titles and sections are matched by position. Both vectors grow once per pass of the loop
        // above, which keeps title i beside section i even for a group with no names.
        setSections(std::move(titles));
        setItems(std::move(sections));
        // The one reply holds everything, so the last page is marked as reached before didLoad
        // announces the data.
        setHitLastPage(true);
        didLoad();
    }
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& table,
                                                                      const ns::IndexPath& path) override
    {
        auto cell = table.dequeueReusableCellWithIdentifier("Name");
        if (!cell) {
            cell = ui::TableViewCell::create(ui::TableViewCellStyle::Default, "Name");
        }
        // A dequeued cell still carries its former row's text, so text, colour and font are set on
        // every call and not just on creation.
        cell->textLabel()->setText(static_cast<Name&>(*objectAtIndexPath(path)).text);
        cell->textLabel()->setTextColor(cellTextColor());
        cell->textLabel()->setFont(cellFont());
        return cell;
    }

protected:
    friend class ui::ViewController;
    Picker() = default;
};

// Names by the letter of their Latin initial; names in other scripts go after Z under their own initial.
inline std::vector<std::pair<std::string, std::vector<std::string>>> grouped(const std::vector<std::string>& names)
{
    // The map sorts initials by their bytes, and UTF-8 byte order follows code points: A to Z,
    // then the Greek initials, then the Japanese ones.
    std::map<std::string, std::vector<std::string>> byInitial;
    for (const auto& name : names) {
        // Where plain char is signed, a lead byte such as 0xCE would turn negative, pass the test
        // for below 0x80 and be cut to one byte.
        const unsigned char c = static_cast<unsigned char>(name[0]);
        // The lead byte gives the length of the first character: 0x41 (A) takes 1 byte, 0xCE
        // (Greek) 2 and 0xE6 (the third name in the other list below) 3. An empty name reads a
        // zero byte and lands under an empty initial.
        const std::size_t len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        byInitial[name.substr(0, len)].push_back(name);
    }
    for (auto& [initial, group] : byInitial) {
        std::sort(group.begin(), group.end());
    }
    return {byInitial.begin(), byInitial.end()};
}

// 250 names: countries with a number where one list runs out, plus Greek and Japanese ones.
inline std::vector<std::string> countryNames()
{
    const std::vector<std::string> base = {
        "Albania",   "Algeria",     "Argentina", "Armenia",   "Australia", "Austria",    "Bahamas",    "Belgium",
        "Belize",    "Bolivia",     "Brazil",    "Bulgaria",  "Cambodia",  "Canada",     "Chile",      "Colombia",
        "Croatia",   "Cuba",        "Cyprus",    "Denmark",   "Djibouti",  "Dominica",   "Ecuador",    "Egypt",
        "Estonia",   "Ethiopia",    "Fiji",      "Finland",   "France",    "Gabon",      "Georgia",    "Germany",
        "Ghana",     "Greece",      "Guatemala", "Haiti",     "Honduras",  "Hungary",    "Iceland",    "India",
        "Indonesia", "Ireland",     "Italy",     "Jamaica",   "Japan",     "Jordan",     "Kenya",      "Kiribati",
        "Kuwait",    "Laos",        "Latvia",    "Lebanon",   "Lithuania", "Luxembourg", "Madagascar", "Malawi",
        "Malaysia",  "Mali",        "Malta",     "Mexico",    "Monaco",    "Mongolia",   "Morocco",    "Namibia",
        "Nepal",     "Netherlands", "Nicaragua", "Norway",    "Oman",      "Pakistan",   "Panama",     "Peru",
        "Poland",    "Portugal",    "Qatar",     "Romania",   "Rwanda",    "Samoa",      "Senegal",    "Serbia",
        "Singapore", "Spain",       "Sweden",    "Tanzania",  "Thailand",  "Togo",       "Tunisia",    "Uganda",
        "Ukraine",   "Uruguay",     "Vanuatu",   "Venezuela", "Vietnam",   "Wales",      "Yemen",      "Zambia",
        "Zimbabwe"};
    const std::vector<std::string> other = {"\u0395\u03bb\u03bb\u03ac\u03b4\u03b1",
                                            "\u039a\u03cd\u03c0\u03c1\u03bf\u03c2", "\u65e5\u672c", "\u97d3\u56fd",
                                            "\u4e2d\u56fd"};
    // The five names in other scripts go in first, so the limit of 250 cannot cut them off.
    std::vector<std::string> names = other;
    for (int round = 0; names.size() < 250; ++round) {
        for (const auto& name : base) {
            // The outer condition is tested only between rounds. The 5 other names and two rounds
            // of 97 make 199, so the third round must stop after 51 names, at "Latvia 3"; without
            // this check the list would reach 296.
            if (names.size() == 250) {
                break;
            }
            names.push_back(round == 0 ? name : name + " " + std::to_string(round + 1));
        }
    }
    return names;
}

} // namespace lists_testing
