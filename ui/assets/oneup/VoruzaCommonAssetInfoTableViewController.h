#pragma once

#include "platform/foundation/dates/DateFormatter.h"
#include "platform/foundation/text/NumberFormatter.h"
#include "platform/ui/containers/TableViewController.h"

#include <cstdint>
#include <memory>
#include <string>

class VoruzaAssetFile;

// The details of a cloud file in the one-up viewer's info popover: upload and modification dates, file size,
// width and height in pixels, one row each, and the popover size (its preferred content size) of a 320-point
// table of those rows. The
// viewer makes it once and sets the file and the preview's size before each showing. Main thread.
class VoruzaCommonAssetInfoTableViewController : public ui::TableViewController {
public:
    static constexpr const char* kStoryboardIdentifier = "VoruzaCommonAssetInfoTableViewController";
    static constexpr const char* kCellIdentifier = "InfoCellReuseIdentifier";
    static constexpr double kPopoverWidth = 320;
    static constexpr long kRows = 5;

    static std::shared_ptr<VoruzaCommonAssetInfoTableViewController> create();
    static void registerScene();
    const char* className() const override { return "VoruzaCommonAssetInfoTableViewController"; }

    const std::shared_ptr<VoruzaAssetFile>& file() const { return file_; }
    void setFile(std::shared_ptr<VoruzaAssetFile> file) { file_ = std::move(file); }
    ui::Size renditionSize() const { return renditionSize_; }
    void setRenditionSize(ui::Size size) { renditionSize_ = size; }
    ui::Size calculatedPopoverSize() const { return calculatedPopoverSize_; }
    const ns::DateFormatter& dateFormatter() const { return *dateFormatter_; }
    // Lays the table out and answers its content's height.
    double tableViewHeight();

    // The texts of the rows, as the cells show them.
    [[nodiscard]] std::string sizeText() const;
    [[nodiscard]] std::string widthText() const;
    [[nodiscard]] std::string heightText() const;
    // The pixel count a side shows: the preview's, cut to a whole number, else the metadata's, at least 1.
    [[nodiscard]] static std::int64_t pixels(double previewSide, const std::optional<std::int64_t>& metadata,
                                             bool previewAtLeastOne);

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void dismiss();

    long tableViewNumberOfRowsInSection(ui::TableView&, long) override { return kRows; }
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& table,
                                                                      const ns::IndexPath& path) override;
    void tableViewWillDisplayCell(ui::TableView&, ui::TableViewCell& cell, const ns::IndexPath& path) override;

protected:
    friend class ui::TableViewController;
    VoruzaCommonAssetInfoTableViewController();

private:
    std::shared_ptr<VoruzaAssetFile> file_;
    ui::Size renditionSize_;
    ui::Size calculatedPopoverSize_;
    std::unique_ptr<ns::DateFormatter> dateFormatter_;
    ns::NumberFormatter sizeFormatter_;
    ns::NumberFormatter pixelFormatter_;
};
