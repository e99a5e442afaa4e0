#pragma once

#include "color/firstgen/VoruzaTintara.h"
#include "color/firstgen/VoruzaTintaraClient.h"
#include "color/firstgen/VoruzaTintaraThemes.h"
#include "platform/ui/TableViewController.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

// The common base of the search screen's three lists: the shown themes, the ticked ones by row, and what
// the last load ended in (0 fine, 1 not connected, 2 any other failure).
class VoruzaTintaraSearchPaletteBaseTableViewController : public ui::TableViewController {
public:
    using Picks = std::map<std::int64_t, VoruzaTintaraThemePtr>;

    std::int64_t tintaraNetworkError() const { return tintaraNetworkError_; }
    void setTintaraNetworkError(std::int64_t error) { tintaraNetworkError_ = error; }
    std::shared_ptr<VoruzaTintaraClient> tintaraClient() const { return tintaraClient_.lock(); }
    void setTintaraClient(const std::shared_ptr<VoruzaTintaraClient>& client) { tintaraClient_ = client; }
    const std::shared_ptr<VoruzaTintaraThemes>& tintaraThemes() const { return tintaraThemes_; }
    void setTintaraThemes(std::shared_ptr<VoruzaTintaraThemes> themes) { tintaraThemes_ = std::move(themes); }
    const std::shared_ptr<VoruzaTintaraThemes>& selectedTintaraThemes() const { return selectedTintaraThemes_; }
    void setSelectedTintaraThemes(std::shared_ptr<VoruzaTintaraThemes> t) { selectedTintaraThemes_ = std::move(t); }
    const Picks& selectingTintaraThemes() const { return selectingTintaraThemes_; }
    Picks& selectingTintaraThemes() { return selectingTintaraThemes_; }
    const VoruzaTintaraErrorBlock& tintaraErrorCompletion() const { return errorCompletion_; }
    void setTintaraErrorCompletion(VoruzaTintaraErrorBlock c) { errorCompletion_ = std::move(c); }
    const std::string& cellIdentifier() const { return cellIdentifier_; }

    // The completion the search screen hands the ticked themes to; each list names its own.
    virtual const VoruzaTintaraThemesBlock& themesCompletion() const = 0;

    void viewDidLoad() override;
    long tableViewNumberOfRowsInSection(ui::TableView&, long) override;
    std::optional<double> tableViewHeightForRowAtIndexPath(ui::TableView&, const ns::IndexPath&) override { return 91; }

protected:
    explicit VoruzaTintaraSearchPaletteBaseTableViewController(std::string cellIdentifier);

private:
    std::int64_t tintaraNetworkError_ = 0;
    std::weak_ptr<VoruzaTintaraClient> tintaraClient_;
    std::shared_ptr<VoruzaTintaraThemes> tintaraThemes_;
    std::shared_ptr<VoruzaTintaraThemes> selectedTintaraThemes_;
    Picks selectingTintaraThemes_;
    VoruzaTintaraErrorBlock errorCompletion_;
    std::string cellIdentifier_;
};

// Random themes of the service.
class VoruzaTintaraSearchPaletteAllTableViewController : public VoruzaTintaraSearchPaletteBaseTableViewController {
public:
    static std::shared_ptr<VoruzaTintaraSearchPaletteAllTableViewController> create();
    const char* className() const override { return "VoruzaTintaraSearchPaletteAllTableViewController"; }
    const VoruzaTintaraThemesBlock& tintaraRandomThemesCompletion() const { return completion_; }
    void setTintaraRandomThemesCompletion(VoruzaTintaraThemesBlock c) { completion_ = std::move(c); }
    const VoruzaTintaraThemesBlock& themesCompletion() const override { return completion_; }

protected:
    friend class ui::TableViewController;
    VoruzaTintaraSearchPaletteAllTableViewController()
        : VoruzaTintaraSearchPaletteBaseTableViewController("allThemesTableViewCell")
    {
    }

private:
    VoruzaTintaraThemesBlock completion_;
};

// Themes sorted by likes.
class VoruzaTintaraSearchPalettePopularTableViewController : public VoruzaTintaraSearchPaletteBaseTableViewController {
public:
    static std::shared_ptr<VoruzaTintaraSearchPalettePopularTableViewController> create();
    const char* className() const override { return "VoruzaTintaraSearchPalettePopularTableViewController"; }
    const VoruzaTintaraThemesBlock& tintaraPopularThemesCompletion() const { return completion_; }
    void setTintaraPopularThemesCompletion(VoruzaTintaraThemesBlock c) { completion_ = std::move(c); }
    const VoruzaTintaraThemesBlock& themesCompletion() const override { return completion_; }

protected:
    friend class ui::TableViewController;
    VoruzaTintaraSearchPalettePopularTableViewController()
        : VoruzaTintaraSearchPaletteBaseTableViewController("popularThemesTableViewCell")
    {
    }

private:
    VoruzaTintaraThemesBlock completion_;
};

// The signed-in user's own themes, inside the my-themes page.
class VoruzaTintaraSearchPaletteMyThemesTableViewController : public VoruzaTintaraSearchPaletteBaseTableViewController {
public:
    static std::shared_ptr<VoruzaTintaraSearchPaletteMyThemesTableViewController> create();
    const char* className() const override { return "VoruzaTintaraSearchPaletteMyThemesTableViewController"; }
    const VoruzaTintaraThemesBlock& tintaraMyThemesCompletion() const { return completion_; }
    void setTintaraMyThemesCompletion(VoruzaTintaraThemesBlock c) { completion_ = std::move(c); }
    const VoruzaTintaraThemesBlock& themesCompletion() const override { return completion_; }
    std::shared_ptr<VoruzaTintaraThemes> myTintaraThemes() const { return myTintaraThemes_.lock(); }
    void setMyTintaraThemes(const std::shared_ptr<VoruzaTintaraThemes>& themes) { myTintaraThemes_ = themes; }

protected:
    friend class ui::TableViewController;
    VoruzaTintaraSearchPaletteMyThemesTableViewController()
        : VoruzaTintaraSearchPaletteBaseTableViewController("myThemesTableViewCell")
    {
    }

private:
    VoruzaTintaraThemesBlock completion_;
    std::weak_ptr<VoruzaTintaraThemes> myTintaraThemes_;
};
