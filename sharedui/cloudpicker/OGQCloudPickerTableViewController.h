/*
 * Declares the picker's cloud list: a cell for one cloud and the table controller that supplies
 * the rows. The controller overrides the table's questions about sections, rows, heights, header
 * and cells, and the callback for a chosen row. What it lists is held in one optional vector,
 * which outside code can only read through clouds(). The delegate and the default-marking flag
 * arrive through the factory and have no setters here.
 */
#pragma once

#include "platform/foundation/urls/URL.h"
#include "platform/ui/lists/TableViewCell.h"
#include "platform/ui/containers/TableViewController.h"

#include <memory>
#include <optional>
#include <vector>

// Forward declarations are enough here because this header only names these types inside weak and
// shared pointers.
class OGQCloudPickerDelegate;
class VoruzaCloud;

// One cloud of the picker: the default icon for its kind beside its name. The logo address is kept, not
// fetched.
class OGQCloudPickerCloudCell : public ui::TableViewCell {
public:
    static std::shared_ptr<OGQCloudPickerCloudCell> initWithStyle(ui::TableViewCellStyle style,
                                                                  const std::string& reuseIdentifier);
    const char* className() const override { return "OGQCloudPickerCloudCell"; }
    // One fixed string for the class: a table matches a dequeue to a registration by this text, so
    // both must use it.
    static std::string cellIdentifier() { return "OGQCloudPickerCloudCell"; }

    double leftSeparatorInset() const { return leftSeparatorInset_; }
    void setLeftSeparatorInset(double inset);
    const std::optional<ns::URL>& logoURL() const { return logoURL_; }
    void setLogoURL(std::optional<ns::URL> url);
    bool isPrivateCloud() const { return isPrivateCloud_; }
    void setIsPrivateCloud(bool isPrivate);
    void layoutSubviews() override;
    void prepareForReuse() override;

protected:
    friend class ui::View;
    OGQCloudPickerCloudCell() = default;

private:
    void updateFrames();
    void setDefaultImage();

    double leftSeparatorInset_ = 0;
    // Empty until an address is set, so readers must test it before use.
    std::optional<ns::URL> logoURL_;
    bool isPrivateCloud_ = false;
};

// The picker's list of the user's clouds, the public one first, then the private ones by name. With the
// default marked, the list is also refreshed from the service while it shows.
class OGQCloudPickerTableViewController : public ui::TableViewController {
public:
    static std::shared_ptr<OGQCloudPickerTableViewController>
    initWithStyle(ui::TableViewStyle style, std::weak_ptr<OGQCloudPickerDelegate> delegate, bool indicateDefaultCloud);
    const char* className() const override { return "OGQCloudPickerTableViewController"; }
    static ui::Color dividerColor();
    // Takes the vector by value, so a caller that passes a copy keeps its own order. The clouds
    // themselves are shared, not duplicated.
    static std::vector<std::shared_ptr<VoruzaCloud>> sortClouds(std::vector<std::shared_ptr<VoruzaCloud>> clouds);

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    // Nil while the list is not on screen.
    const std::optional<std::vector<std::shared_ptr<VoruzaCloud>>>& clouds() const { return clouds_; }

    long numberOfSectionsInTableView(ui::TableView&) override;
    long tableViewNumberOfRowsInSection(ui::TableView&, long section) override;
    // Heights are constants whatever the section or row: one section with three clouds takes 60 +
    // 3 * 50 = 210 points.
    std::optional<double> tableViewHeightForHeaderInSection(ui::TableView&, long) override { return 60; }
    std::optional<double> tableViewHeightForRowAtIndexPath(ui::TableView&, const ns::IndexPath&) override { return 50; }
    std::shared_ptr<ui::View> tableViewViewForHeaderInSection(ui::TableView& table, long section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& table,
                                                                      const ns::IndexPath& path) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& table, const ns::IndexPath& path) override;

protected:
    friend class ui::TableViewController;
    explicit OGQCloudPickerTableViewController(ui::TableViewStyle style) : ui::TableViewController(style) {}

private:
    void showClouds();

    // Weak, so the list doesn't keep its listener alive; it has to be locked and tested at each
    // use.
    std::weak_ptr<OGQCloudPickerDelegate> delegate_;
    // An empty optional and an empty vector differ: the first means there is no list at present,
    // the second a list without clouds. Test the optional before dereferencing it.
    std::optional<std::vector<std::shared_ptr<VoruzaCloud>>> clouds_;
    bool indicateDefaultCloud_ = false;
};
