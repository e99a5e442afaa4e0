#pragma once

#include "platform/graphics/Text.h"
#include "platform/ui/kernel/Geometry.h"
#include "publish/kit/lists/GXNetworkTableController.h"
#include "publish/kit/lists/GXSelectableItems.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using VoruzaPublishCreativeFieldRows = std::vector<std::shared_ptr<GXSearchParameterTableItem>>;

// Told the chosen fields each time the picker leaves the screen: each field once, popular ones first.
class VoruzaPublishProjectCreativeFieldViewControllerDelegate {
public:
    virtual ~VoruzaPublishProjectCreativeFieldViewControllerDelegate() = default;
    virtual void creativeFieldsChosen(const VoruzaPublishCreativeFieldRows& fields) = 0;
};

// The network's creative fields: POPULAR first, then one section per initial letter that has fields and a last
// "#" for the titles that begin with no letter A to Z, with the side index. Marks up to the maximum, leaves by
// itself when the mark that fills the choice is made, and reports the choice whenever it goes away.
class VoruzaPublishProjectCreativeFieldViewController : public GXNetworkTableController {
public:
    static constexpr double kRowHeight = 44;
    // The section past Z.
    static constexpr const char* kOtherSectionTitle = "#";
    static std::shared_ptr<VoruzaPublishProjectCreativeFieldViewController> create();
    const char* className() const override { return "VoruzaPublishProjectCreativeFieldViewController"; }

    std::shared_ptr<VoruzaPublishProjectCreativeFieldViewControllerDelegate> delegate() const
    {
        return delegate_.lock();
    }
    void setDelegate(std::weak_ptr<VoruzaPublishProjectCreativeFieldViewControllerDelegate> delegate)
    {
        delegate_ = std::move(delegate);
    }
    // Compared with each field's title in lower case.
    const std::optional<std::vector<std::string>>& selectedCreativeFieldParamNames() const { return selectedNames_; }
    void setSelectedCreativeFieldParamNames(std::optional<std::vector<std::string>> names)
    {
        selectedNames_ = std::move(names);
    }
    std::uint64_t maxNumberOfFields() const { return maxNumberOfFields_; }
    void setMaxNumberOfFields(std::uint64_t max) { maxNumberOfFields_ = max; }
    bool isShowingAllOption() const { return showAllOption_; }
    void setShowAllOption(bool show) { showAllOption_ = show; }
    bool isInPopover() const { return inPopover_; }
    void setInPopover(bool inPopover) { inPopover_ = inPopover; }
    // "★" then "A" to "Z".
    const std::vector<std::string>& sectionTitles() const { return sectionTitles_; }

    // The marked rows, each title once, in list order.
    [[nodiscard]] VoruzaPublishCreativeFieldRows chosenFields() const;
    static cg::Font cellFont();
    static ui::Color cellTextColor();
    static ui::Color cellSelectedTextColor();

    void viewDidLoad() override;
    void viewWillDisappear(bool animated) override;
    void fetchWithCompletion(VoruzaPublishCompletion completion) override;
    void didLoad() override;

    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& table,
                                                                      const ns::IndexPath& path) override;
    std::optional<double> tableViewHeightForRowAtIndexPath(ui::TableView&, const ns::IndexPath&) override
    {
        return kRowHeight;
    }
    void tableViewDidSelectRowAtIndexPath(ui::TableView& table, const ns::IndexPath& path) override;
    std::optional<std::vector<std::string>> sectionIndexTitlesForTableView(ui::TableView&) override;
    long tableViewSectionForSectionIndexTitle(ui::TableView& table, const std::string& title, long index) override;

protected:
    friend class ui::ViewController;
    VoruzaPublishProjectCreativeFieldViewController();

private:
    // The row at the path; none outside the lists.
    [[nodiscard]] std::shared_ptr<GXSearchParameterTableItem> rowAt(const ns::IndexPath& path) const;
    [[nodiscard]] std::vector<std::shared_ptr<GXSearchParameterTableItem>> sectionRows(std::size_t section) const;
    void refreshVisibleCells();

    std::weak_ptr<VoruzaPublishProjectCreativeFieldViewControllerDelegate> delegate_;
    std::optional<std::vector<std::string>> selectedNames_;
    std::uint64_t maxNumberOfFields_ = 3;
    bool showAllOption_ = false;
    bool inPopover_ = false;
    std::vector<std::string> sectionTitles_;
};
