#pragma once

#include "platform/foundation/objects/Value.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/lists/CollectionViewFlowLayout.h"
#include "platform/ui/lists/TableView.h"
#include "publish/kit/GXTableItem.h"
#include "publish/kit/GXViewController.h"

#include <memory>
#include <optional>
#include <vector>

// A data source that serves a kit list in place of its controller, in either mode.
class GXListDataSource : public ui::TableViewDataSource, public ui::CollectionViewDataSource {};

enum class GXListMode { Table, Collection };

// The kit's list screen: a plain table (or a collection view with a flow layout) over `items`, optionally in
// `sections`, hidden behind the loading state and kept from scrolling under any state.
class GXTableViewController : public GXViewController,
                              public ui::TableViewDataSource,
                              public ui::TableViewDelegate,
                              public ui::CollectionViewDataSource,
                              public ui::CollectionViewDelegateFlowLayout {
public:
    static constexpr double kPlainHeaderHeight = 22;
    static constexpr double kGroupedHeaderHeight = 36;
    static constexpr double kFooterGap = 14;
    static std::shared_ptr<GXTableViewController> create(GXListMode mode = GXListMode::Table);
    const char* className() const override { return "GXTableViewController"; }
    // The lists outlive their controller in a window being torn down; they must not call a dead delegate.
    ~GXTableViewController() override;

    const std::shared_ptr<ui::TableView>& tableView() const { return tableView_; }
    const std::shared_ptr<ui::CollectionView>& collectionView() const { return collectionView_; }
    // Without sections the rows; with sections one GXTableSection per section.
    std::vector<GXRowObject>& items() { return items_; }
    void setItems(std::vector<GXRowObject> items) { items_ = std::move(items); }
    // An entry that is text is its section's header title; any other entry is a section without one.
    const std::optional<std::vector<ns::Value>>& sections() const { return sections_; }
    void setSections(std::optional<std::vector<ns::Value>> sections) { sections_ = std::move(sections); }
    bool isAutoloading() const { return autoloading_; }
    void setAutoloading(bool autoloading) { autoloading_ = autoloading; }
    bool useCollectionView() const { return mode_ == GXListMode::Collection; }
    const std::shared_ptr<GXListDataSource>& customDataSource() const { return customDataSource_; }
    void setCustomDataSource(std::shared_ptr<GXListDataSource> source);

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidLayoutSubviews() override;
    virtual void createTableView();
    virtual void createCollectionView();
    // The base empties the rows.
    virtual void load();
    virtual void reload();
    [[nodiscard]] virtual bool isEmpty() const { return items_.empty(); }
    // Run after the hints change; a subclass may decide for itself.
    virtual void setViewHidden(bool hidden);
    virtual void setScrollingEnabled(bool enabled);
    [[nodiscard]] long numberOfSections() const;
    [[nodiscard]] long numberOfRowsInSection(long section) const;
    // The row object at a path, none past the rows.
    [[nodiscard]] GXRowObject objectAtIndexPath(const ns::IndexPath& path) const;
    // Clear, the view's width, tab height + 14 high.
    virtual std::shared_ptr<ui::View> footerView();

    void showLoading(bool show) override;
    void showEmpty(bool show) override;
    void showError(bool show, const ns::ErrorPtr& error) override;

    // Table answers.
    long numberOfSectionsInTableView(ui::TableView&) override { return numberOfSections(); }
    long tableViewNumberOfRowsInSection(ui::TableView&, long section) override
    {
        return numberOfRowsInSection(section);
    }
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView&, const ns::IndexPath&) override
    {
        return nullptr;
    }
    std::optional<std::string> tableViewTitleForHeaderInSection(ui::TableView&, long section) override;
    std::optional<double> tableViewHeightForHeaderInSection(ui::TableView& table, long section) override;
    std::shared_ptr<ui::View> tableViewViewForHeaderInSection(ui::TableView& table, long section) override;
    // Collection answers.
    long numberOfSectionsInCollectionView(ui::CollectionView&) override { return numberOfSections(); }
    long collectionViewNumberOfItemsInSection(ui::CollectionView&, long section) override
    {
        return numberOfRowsInSection(section);
    }
    std::shared_ptr<ui::CollectionViewCell> collectionViewCellForItemAtIndexPath(ui::CollectionView&,
                                                                                 const ns::IndexPath&) override
    {
        return nullptr;
    }
    void scrollViewDidScroll(ui::ScrollView&) override {}

protected:
    friend class ui::ViewController;
    GXTableViewController() = default;
    explicit GXTableViewController(GXListMode mode) : mode_(mode) {}

private:
    void followOverlay(bool hideWithSeparatorsOnly);

    GXListMode mode_ = GXListMode::Table;
    std::shared_ptr<ui::TableView> tableView_;
    std::shared_ptr<ui::CollectionView> collectionView_;
    std::vector<GXRowObject> items_;
    std::optional<std::vector<ns::Value>> sections_;
    bool autoloading_ = true;
    std::shared_ptr<GXListDataSource> customDataSource_;
};
