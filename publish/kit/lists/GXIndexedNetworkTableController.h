#pragma once

#include "platform/graphics/Text.h"
#include "publish/kit/lists/GXNetworkTableController.h"

#include <memory>
#include <string>
#include <vector>

// The alphabetical pick list: a paged list whose table shows a star and the letters A to Z down its right
// edge, one section per initial letter, in the kit's or the network's colours; a tap marks its row. The
// subclass fetches the list and fills `sections` (header titles beginning with their letter, in order) and
// `items` (one GXTableSection per section).
class GXIndexedNetworkTableController : public GXNetworkTableController {
public:
    static constexpr double kFooterPadding = 10;
    static std::shared_ptr<GXIndexedNetworkTableController> create();
    const char* className() const override { return "GXIndexedNetworkTableController"; }

    const std::vector<std::string>& sectionTitles() const { return sectionTitles_; }
    bool shouldAddFooterPadding() const { return footerPadding_; }
    void setShouldAddFooterPadding(bool padding) { footerPadding_ = padding; }
    // A view of the subclass's, shown after every load.
    const std::shared_ptr<ui::View>& backgroundView() const { return backgroundView_; }
    void setBackgroundView(std::shared_ptr<ui::View> view) { backgroundView_ = std::move(view); }

    void viewDidLoad() override;
    void didLoad() override;
    // The entry's section: the first whose title begins with the letter, else the first after it, else the
    // last; the star, and any entry of an empty list, go to the first.
    [[nodiscard]] long sectionForSectionIndexTitle(ui::TableView& table, long index);

    [[nodiscard]] cg::Color cellTextColor() const;
    [[nodiscard]] cg::Color cellSelectedTextColor() const;
    [[nodiscard]] cg::Font cellFont() const;
    [[nodiscard]] cg::Font cellSelectedFont() const;

    std::optional<std::vector<std::string>> sectionIndexTitlesForTableView(ui::TableView&) override
    {
        return sectionTitles_;
    }
    long tableViewSectionForSectionIndexTitle(ui::TableView& table, const std::string&, long index) override
    {
        return sectionForSectionIndexTitle(table, index);
    }
    // The chosen colour and a check mark on the tapped row; earlier marks stay (clearing them is the subclass's).
    void tableViewDidSelectRowAtIndexPath(ui::TableView& table, const ns::IndexPath& path) override;

protected:
    friend class ui::ViewController;
    GXIndexedNetworkTableController() : GXNetworkTableController(GXListMode::Table) {}

private:
    std::vector<std::string> sectionTitles_;
    bool footerPadding_ = false;
    std::shared_ptr<ui::View> backgroundView_;
};
