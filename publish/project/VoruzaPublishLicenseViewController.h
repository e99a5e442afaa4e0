#pragma once

#include "publish/kit/GXTableViewController.h"
#include "publish/kit/lists/GXSelectableItems.h"

#include <memory>
#include <optional>
#include <string>

// Told the chosen licence code each time the picker leaves the screen.
class VoruzaPublishLicenseViewControllerDelegate {
public:
    virtual ~VoruzaPublishLicenseViewControllerDelegate() = default;
    virtual void licenseChosen(const std::string& code) = 0;
};

// The project's licence: the six Creative Commons codes, then no use without permission. A tap marks a row and
// goes back; leaving, however it happens, reports the chosen code.
class VoruzaPublishLicenseViewController : public GXTableViewController {
public:
    static constexpr double kRowHeight = 44;
    static constexpr const char* kDefaultLicense = "by-nc";
    static std::shared_ptr<VoruzaPublishLicenseViewController> create();
    const char* className() const override { return "VoruzaPublishLicenseViewController"; }

    std::shared_ptr<VoruzaPublishLicenseViewControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<VoruzaPublishLicenseViewControllerDelegate> delegate)
    {
        delegate_ = std::move(delegate);
    }
    // "by-nc" once the list is built when none was given.
    const std::optional<std::string>& chosenLicense() const { return chosenLicense_; }
    void setChosenLicense(std::optional<std::string> code) { chosenLicense_ = std::move(code); }

    void viewDidLoad() override;
    void load() override;
    void viewWillDisappear(bool animated) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& table,
                                                                      const ns::IndexPath& path) override;
    std::optional<double> tableViewHeightForRowAtIndexPath(ui::TableView&, const ns::IndexPath&) override
    {
        return kRowHeight;
    }
    void tableViewDidSelectRowAtIndexPath(ui::TableView& table, const ns::IndexPath& path) override;

protected:
    friend class ui::ViewController;
    VoruzaPublishLicenseViewController();

private:
    std::weak_ptr<VoruzaPublishLicenseViewControllerDelegate> delegate_;
    std::optional<std::string> chosenLicense_;
};

// Told the chosen row each time the picker leaves the screen, when it answers.
class VoruzaPublishVisibilityViewControllerDelegate {
public:
    virtual ~VoruzaPublishVisibilityViewControllerDelegate() = default;
    virtual void visibilityChosen(const std::shared_ptr<GXSearchParameterTableItem>& /*visibility*/) {}
};

// Who may see a publication: Everyone ("public") or, keyed "teams", Teams Only (Draft for a project). A tap
// marks a row and goes back; leaving reports the chosen row.
class VoruzaPublishVisibilityViewController : public GXTableViewController {
public:
    static constexpr double kRowHeight = 44;
    static std::shared_ptr<VoruzaPublishVisibilityViewController> create();
    const char* className() const override { return "VoruzaPublishVisibilityViewController"; }

    std::shared_ptr<VoruzaPublishVisibilityViewControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<VoruzaPublishVisibilityViewControllerDelegate> delegate)
    {
        delegate_ = std::move(delegate);
    }
    const std::shared_ptr<GXSearchParameterTableItem>& chosenVisibility() const { return chosenVisibility_; }
    void setChosenVisibility(std::shared_ptr<GXSearchParameterTableItem> row) { chosenVisibility_ = std::move(row); }
    bool isProject() const { return project_; }
    void setProject(bool project) { project_ = project; }

    void viewDidLoad() override;
    void load() override;
    void viewWillDisappear(bool animated) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& table,
                                                                      const ns::IndexPath& path) override;
    std::optional<double> tableViewHeightForRowAtIndexPath(ui::TableView&, const ns::IndexPath&) override
    {
        return kRowHeight;
    }
    void tableViewDidSelectRowAtIndexPath(ui::TableView& table, const ns::IndexPath& path) override;

protected:
    friend class ui::ViewController;
    VoruzaPublishVisibilityViewController();

private:
    std::weak_ptr<VoruzaPublishVisibilityViewControllerDelegate> delegate_;
    std::shared_ptr<GXSearchParameterTableItem> chosenVisibility_;
    bool project_ = false;
};
