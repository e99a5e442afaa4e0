/*
 * Supplies the screens and rows that kit tests drive. KitListScreen fills its items in load, hands
 * out reused KitRowCell objects and, when a row is chosen, records the path and pushes a
 * KitDetailScreen. The detail screen shows its empty hint as soon as its view loads and records
 * the links tapped in it. Tests read the public members selected, lastDetail and answered to see
 * what happened.
 */
#pragma once

// A kit list of sixty rows in four sections, with long, Japanese and Arabic titles, whose rows push a second kit
// screen with an empty hint and a link the screen answers itself: the screens the pictures and the window test show.
#include "platform/ui/controls/Label.h"
#include "platform/ui/lists/TextView.h"
#include "publish/kit/GXNavigationController.h"
#include "publish/kit/GXTableViewCell.h"
#include "publish/kit/GXTableViewController.h"

#include <string>
#include <vector>

namespace kit_testing {

class KitRow : public GXTableItem {
public:
    explicit KitRow(std::string title) : title(std::move(title)) {}
    std::string title;
};

class KitRowCell : public GXTableViewCell {
public:
    static constexpr double kHeight = 44;
    static std::shared_ptr<KitRowCell> create(const std::string& identifier)
    {
        auto cell = make<KitRowCell>();
        cell->setUpKitCell(ui::TableViewCellStyle::Default, identifier);
        cell->setSelectionStyle(ui::TableViewCellSelectionStyle::Gray);
        return cell;
    }
    // Every row has the same height whatever its title, so a long title is cut and does not make
    // its row grow.
    static double tableViewRowHeightForObject(ui::TableView&, const GXRowObject&) { return kHeight; }

protected:
    friend class ui::View;
    KitRowCell() = default;
    // Runs for reused cells too. The text is set even when the item is missing or is not a KitRow,
    // because the cell would otherwise keep the title of the row it showed before.
    void itemDidChange() override
    {
        auto row = std::dynamic_pointer_cast<KitRow>(item());
        textLabel()->setText(row ? row->title : std::string());
        textLabel()->setFont(cg::Font::systemFont(16));
    }
};

// The screen a row pushes: an empty hint whose link it answers.
class KitDetailScreen : public GXViewController {
public:
    static std::shared_ptr<KitDetailScreen> create() { return make<KitDetailScreen>(); }
    void viewDidLoad() override
    {
        GXViewController::viewDidLoad();
        view()->setBackgroundColor(cg::Color{1, 1, 1, 1});
        // Comes after the base class has loaded the view, so the hint is up from the start without
        // a test asking for it.
        showEmpty(true);
    }
    std::shared_ptr<GXContentHintViewConfiguration> hintConfigurationForEmpty() override
    {
        auto c = std::make_shared<GXContentHintViewConfiguration>();
        c->title = "Nothing here yet";
        c->body = "Projects you appreciate show up here.";
        c->linkText = "Discover projects";
        c->linkURL = "folivo://discover";
        return c;
    }
    // Returning false tells the text view that the screen has dealt with the link, so the platform
    // does not open it.
    bool textViewShouldInteractWithURL(ui::TextView&, const std::string& url, cg::TextRange) override
    {
        answered.push_back(url);
        return false;
    }
    std::vector<std::string> answered;

protected:
    friend class ui::ViewController;
    KitDetailScreen() = default;
};

class KitListScreen : public GXTableViewController {
public:
    static std::shared_ptr<KitListScreen> create() { return make<KitListScreen>(); }
    void viewDidLoad() override
    {
        GXTableViewController::viewDidLoad();
        view()->setBackgroundColor(cg::Color{1, 1, 1, 1});
    }
    // Builds headings and table sections in step, one of each per pass, because they are matched
    // by position. The title index shifts with the section, so each section opens with a different
    // title. For s = 1 and r = 0 the row takes title 1 and number 1 * 15 + 0 + 1 = 16, and the
    // last row is number 60.
    void load() override
    {
        GXTableViewController::load();
        const std::vector<std::string> titles = {
            "Sketches",
            "A very long title of a collection that goes on and on past the edge of the row so that it is cut",
            "日本の風景とスケッチ",
            "رسومات المدينة القديمة",
        };
        std::vector<ns::Value> sections;
        for (int s = 0; s < 4; ++s) {
            sections.emplace_back("Section " + std::to_string(s + 1));
            std::vector<GXRowObject> rows;
            for (int r = 0; r < 15; ++r) {
                rows.push_back(
                    std::make_shared<KitRow>(titles[std::size_t((s + r) % 4)] + " " + std::to_string(s * 15 + r + 1)));
            }
            items().push_back(GXTableSection::create(std::move(rows)));
        }
        setSections(std::move(sections));
    }
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& table,
                                                                      const ns::IndexPath& path) override
    {
        auto cell = std::dynamic_pointer_cast<KitRowCell>(table.dequeueReusableCellWithIdentifier("KitRowCell"));
        if (!cell) {
            cell = KitRowCell::create("KitRowCell");
        }
        // Needed for new and reused cells alike, since a dequeued cell still holds its former row.
        cell->setObject(objectAtIndexPath(path));
        return cell;
    }
    std::optional<double> tableViewHeightForRowAtIndexPath(ui::TableView& table, const ns::IndexPath& path) override
    {
        return KitRowCell::tableViewRowHeightForObject(table, objectAtIndexPath(path));
    }
    void tableViewDidSelectRowAtIndexPath(ui::TableView&, const ns::IndexPath& path) override
    {
        // Recorded before the navigation is looked up, so a selection counts even when the list
        // stands outside a navigation controller.
        selected.push_back(path);
        auto detail = KitDetailScreen::create();
        // Gives the same running number as the row's title: section 2, row 3 becomes "Row 34".
        detail->setTitle("Row " + std::to_string(path.section * 15 + path.row() + 1));
        lastDetail = detail;
        if (auto* navigation = navigationController()) {
            navigation->pushViewController(detail, true);
        }
    }
    std::vector<ns::IndexPath> selected;
    // Weak, so that the list does not keep a detail screen alive once it has been popped.
    std::weak_ptr<KitDetailScreen> lastDetail;

protected:
    friend class ui::ViewController;
    KitListScreen() = default;
};

} // namespace kit_testing
