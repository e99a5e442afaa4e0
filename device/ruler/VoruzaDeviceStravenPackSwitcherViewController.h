/*
 * Declares the pack list's data source and the panel controller that owns it. The data source
 * answers the table's questions from its pack manager and carries out a switch when a row is
 * tapped. The controller owns the views, connects the table to the data source and slides a host's
 * settings controller in and out. Packs are added through either class, but the table shows them
 * only after a reload, by reloadTableView or when the panel next appears.
 */
#pragma once

#include "device/kit/core/VoruzaDevicePenContentViewControllerDelegate.h"
#include "device/ruler/VoruzaDeviceStraven.h"
#include "device/ruler/VoruzaDeviceStravenPack.h"
#include "platform/foundation/objects/IndexPath.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/kernel/ViewController.h"

#include <memory>
#include <optional>

namespace ui {
class Button;
}

// The pack list's answers and the switch itself: a trace and a stamp section, the current pack checked.
class VoruzaDeviceStravenPackSwitcherDataSource : public ui::TableViewDataSource, public ui::TableViewDelegate {
public:
    // Holds the basic pack from the start, checked.
    VoruzaDeviceStravenPackSwitcherDataSource();

    // Gives direct, changeable access to the packs; the table isn't told of changes made this way
    // and needs a reload afterwards.
    VoruzaDeviceStravenPackManager& stravenPackManager() { return manager_; }
    void addStravenPack(const std::shared_ptr<VoruzaDeviceStravenPack>& pack) { manager_.addStravenPack(pack); }
    // The reference follows later switches, so copy the path if the old position is still needed
    // after one.
    const ns::IndexPath& currentStravenPackIndexPath() const { return current_; }
    const std::shared_ptr<VoruzaDeviceStravenPack>& currentStravenPack() const { return currentPack_; }

    using Animated = VoruzaDeviceStraven::Animated;
    void switchToStravenPackWithID(const ns::UUID& packID, const std::optional<ns::UUID>& shapeID, Animated animated);
    // A row tap comes through here with no shape and with animation. The path becomes the checked
    // row only if a pack is found at it.
    void switchToStravenPackAtIndexPath(const ns::IndexPath& path, const std::optional<ns::UUID>& shapeID,
                                        Animated animated);
    void switchToLineTool();

    long numberOfSectionsInTableView(ui::TableView&) override;
    long tableViewNumberOfRowsInSection(ui::TableView&, long section) override;
    std::optional<std::string> tableViewTitleForHeaderInSection(ui::TableView&, long section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& table,
                                                                      const ns::IndexPath& path) override;
    bool tableViewCanEditRowAtIndexPath(ui::TableView&, const ns::IndexPath&) override { return false; }
    // Rows and headers have fixed heights. The 23 below has to match the height that
    // tableViewViewForHeaderInSection gives its view, or the title and lines no longer fit the
    // bar.
    std::optional<double> tableViewHeightForRowAtIndexPath(ui::TableView&, const ns::IndexPath&) override { return 48; }
    std::optional<double> tableViewHeightForHeaderInSection(ui::TableView&, long) override { return 23; }
    std::shared_ptr<ui::View> tableViewViewForHeaderInSection(ui::TableView& table, long section) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView&, const ns::IndexPath& path) override;

private:
    // The operation is only text for the warning that is logged when there is no pack.
    void switchTo(const std::shared_ptr<VoruzaDeviceStravenPack>& pack, const std::optional<ns::UUID>& shapeID,
                  Animated animated, const char* operation);

    VoruzaDeviceStravenPackManager manager_;
    // Position of the checked row. Both switch methods set it before the ruler is asked to change,
    // and the panel scrolls to it on appearing.
    ns::IndexPath current_;
    std::shared_ptr<VoruzaDeviceStravenPack> currentPack_;
};

// The panel in which the ruler's pack is picked, made to be a pen-menu node's content; a host's settings panel
// can move in from the right.
class VoruzaDeviceStravenPackSwitcherViewController : public ui::ViewController,
                                                      public VoruzaDevicePenContentViewControllerDelegate {
public:
    // The height is the 44-point title bar plus the 360-point table, so a change to one of them
    // has to be carried through to the others.
    static constexpr ui::Size kSize{338, 404};

    static std::shared_ptr<VoruzaDeviceStravenPackSwitcherViewController> create();
    const char* className() const override { return "VoruzaDeviceStravenPackSwitcherViewController"; }

    const std::shared_ptr<VoruzaDeviceStravenPackSwitcherDataSource>& dataSource() const { return dataSource_; }
    const std::shared_ptr<ui::TableView>& tableView() const { return table_; }
    void addStravenPack(const std::shared_ptr<VoruzaDeviceStravenPack>& pack) { dataSource_->addStravenPack(pack); }
    // Needs a loaded view, since it uses the table directly; a controller from create() has one.
    void reloadTableView();

    const std::shared_ptr<ui::ViewController>& stravenSettingsController() const { return settings_; }
    // Null is allowed and takes the settings button away; openSettingsMenu then returns without
    // doing anything.
    void setStravenSettingsController(std::shared_ptr<ui::ViewController> settings);
    const std::shared_ptr<ui::Button>& settingsButton() const { return settingsButton_; }
    const std::shared_ptr<ui::View>& settingsControllerContainerView() const { return settingsContainer_; }
    const std::shared_ptr<ui::View>& mainControllerContainerView() const { return mainContainer_; }
    void openSettingsMenu();
    // The back arrow's way out, with the slide; viewDidDisappear uses the form without it.
    void closeSettingsMenu() { closeSettingsMenuAnimated(true); }
    void closeSettingsMenuAnimated(bool animated);

    // The pen menu's questions.
    std::shared_ptr<VoruzaDeviceNodeAppearance> nodeAppearance() const override;
    unsigned long popoverArrowDirection() const override { return 4; }
    std::shared_ptr<VoruzaDevicePenMenuPopoverDelegate> popoverDelegate() const override
    {
        return popoverDelegate_.lock();
    }
    void setPopoverDelegate(std::weak_ptr<VoruzaDevicePenMenuPopoverDelegate> delegate) override
    {
        popoverDelegate_ = std::move(delegate);
    }
    bool hasPopoverContent() const override { return true; }

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    void viewDidLayoutSubviews() override;

protected:
    // The constructor is protected, which leads outside code to create() and so to a controller
    // whose view is already loaded; the base class is let in to construct it.
    friend class ui::ViewController;
    VoruzaDeviceStravenPackSwitcherViewController() = default;

private:
    // Made together with the controller, so the basic pack is there before loadView connects the
    // table and reloads it.
    std::shared_ptr<VoruzaDeviceStravenPackSwitcherDataSource> dataSource_ =
        std::make_shared<VoruzaDeviceStravenPackSwitcherDataSource>();
    // This and the next three members are empty until loadView fills them.
    std::shared_ptr<ui::TableView> table_;
    std::shared_ptr<ui::View> mainContainer_;
    std::shared_ptr<ui::View> settingsContainer_;
    std::shared_ptr<ui::Button> settingsButton_;
    std::shared_ptr<ui::ViewController> settings_;
    // Not owned: once the delegate is gone, lock() gives null, and callers of popoverDelegate()
    // have to expect that.
    std::weak_ptr<VoruzaDevicePenMenuPopoverDelegate> popoverDelegate_;
    // The size the panel returns to after the settings close, and the distance the settings
    // container travels when it slides.
    ui::Size mainControllerContentSize_ = kSize;
};
