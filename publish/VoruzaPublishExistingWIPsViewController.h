#pragma once

#include "platform/foundation/text/CharacterSet.h"
#include "platform/foundation/objects/Value.h"
#include "platform/ui/controls/TextField.h"
#include "publish/kit/GXTableItem.h"
#include "publish/kit/GXTableViewCell.h"
#include "publish/kit/lists/GXNetworkTableController.h"

#include <memory>
#include <string>

class GXImageView;
class VoruzaPublishWorkInProgress;

// What the picker of works in progress reports: the one chosen for the new revision, or a new title.
class VoruzaPublishExistingWIPsViewControllerDelegate {
public:
    virtual ~VoruzaPublishExistingWIPsViewControllerDelegate() = default;
    virtual void wipChosen(const std::shared_ptr<VoruzaPublishWorkInProgress>& wip) = 0;
    virtual void wipWithTitle(const std::string& title) = 0;
};

// One row's work in progress, as the kit's lists hold their rows.
class VoruzaPublishExistingWIPRow : public GXTableItem {
public:
    explicit VoruzaPublishExistingWIPRow(std::shared_ptr<VoruzaPublishWorkInProgress> wip) : wip(std::move(wip)) {}
    std::shared_ptr<VoruzaPublishWorkInProgress> wip;
};

// A row of the picker: the latest revision's thumbnail and the title.
class VoruzaPublishExistingWIPTableViewCell : public GXTableViewCell {
public:
    static std::shared_ptr<VoruzaPublishExistingWIPTableViewCell> create(const std::string& reuseIdentifier);
    const char* className() const override { return "VoruzaPublishExistingWIPTableViewCell"; }
    static double tableViewRowHeightForObject(ui::TableView&, const GXRowObject&) { return 44; }

    // Made on first use.
    const std::shared_ptr<GXImageView>& wipImageView();
    void layoutSubviews() override;

protected:
    friend class ui::View;
    VoruzaPublishExistingWIPTableViewCell() = default;
    void itemDidChange() override;

private:
    std::shared_ptr<GXImageView> wipImageView_;
};

// The signed-in user's works in progress, most recently published first, twelve a page: a tap picks the one a
// new revision extends, the plus button starts a new one under a typed title. Either is reported once and the
// picker pops itself; the back button reports nothing.
class VoruzaPublishExistingWIPsViewController : public GXNetworkTableController, public ui::TextFieldDelegate {
public:
    static constexpr unsigned long kPageSize = 12;

    static std::shared_ptr<VoruzaPublishExistingWIPsViewController> create();
    const char* className() const override { return "VoruzaPublishExistingWIPsViewController"; }

    std::shared_ptr<VoruzaPublishExistingWIPsViewControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<VoruzaPublishExistingWIPsViewControllerDelegate> d) { delegate_ = std::move(d); }
    const ns::Value& chosenWIPId() const { return chosenWIPId_; }
    void setChosenWIPId(ns::Value id) { chosenWIPId_ = std::move(id); }

    void loadView() override;
    void viewDidLoad() override;
    void fetchWithCompletion(VoruzaPublishCompletion completion) override;
    std::shared_ptr<ui::View> footerView() override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& table,
                                                                      const ns::IndexPath& path) override;
    std::optional<double> tableViewHeightForRowAtIndexPath(ui::TableView& table, const ns::IndexPath& path) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& table, const ns::IndexPath& path) override;
    // The plus button: the new-title prompt.
    void goAdd();
    bool textFieldShouldChangeCharactersInRange(ui::TextField& field, cg::TextRange range,
                                                const std::string& replacement) override;

    // The prompt's field while it shows.
    const std::shared_ptr<ui::TextField>& titleField() const { return titleField_; }

protected:
    friend class ui::ViewController;
    VoruzaPublishExistingWIPsViewController();

private:
    void configure(VoruzaPublishExistingWIPTableViewCell& cell, const VoruzaPublishWorkInProgress& wip) const;
    void confirmTitle();

    std::weak_ptr<VoruzaPublishExistingWIPsViewControllerDelegate> delegate_;
    ns::Value chosenWIPId_;
    ns::CharacterSet invalidTitleCharacterSet_;
    std::shared_ptr<ui::TextField> titleField_;
};
