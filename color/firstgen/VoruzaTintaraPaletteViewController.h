#pragma once

#include "color/firstgen/VoruzaTintara.h"
#include "color/firstgen/VoruzaTintaraClient.h"
#include "color/firstgen/VoruzaTintaraThemes.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

#include <cstdint>
#include <memory>

namespace ui {
class BarButtonItem;
}

// The palette screen's table side: its client, the displayed list and the rows.
class VoruzaTintaraPaletteTableViewBaseViewController : public ui::ViewController,
                                                        public ui::TableViewDataSource,
                                                        public ui::TableViewDelegate {
public:
    const std::shared_ptr<VoruzaTintaraClient>& tintaraClient() const { return tintaraClient_; }
    void setTintaraClient(std::shared_ptr<VoruzaTintaraClient> client) { tintaraClient_ = std::move(client); }
    const std::shared_ptr<VoruzaTintaraThemes>& tintaraThemes() const { return tintaraThemes_; }
    void setTintaraThemes(std::shared_ptr<VoruzaTintaraThemes> themes) { tintaraThemes_ = std::move(themes); }
    bool isDeleteButtonHidden() const { return isDeleteButtonHidden_; }
    void setIsDeleteButtonHidden(bool hidden) { isDeleteButtonHidden_ = hidden; }
    std::shared_ptr<ui::TableView> tableView() const { return tableView_; }

    long numberOfSectionsInTableView(ui::TableView&) override { return 1; }
    long tableViewNumberOfRowsInSection(ui::TableView&, long) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView&, const ns::IndexPath&) override;
    std::optional<double> tableViewHeightForRowAtIndexPath(ui::TableView&, const ns::IndexPath&) override { return 91; }

protected:
    VoruzaTintaraPaletteTableViewBaseViewController();
    std::shared_ptr<ui::TableView> tableView_;

private:
    std::shared_ptr<VoruzaTintaraClient> tintaraClient_;
    std::shared_ptr<VoruzaTintaraThemes> tintaraThemes_;
    bool isDeleteButtonHidden_ = false;
};

// The browser's root screen: the user's themes, the add button to the search screen, and the place every
// exit segue comes back to.
class VoruzaTintaraPaletteViewController : public VoruzaTintaraPaletteTableViewBaseViewController {
public:
    static std::shared_ptr<VoruzaTintaraPaletteViewController> create();
    const char* className() const override { return "VoruzaTintaraPaletteViewController"; }

    // Host settings.
    void setTintaraClientInfo(const VoruzaTintaraClientInfoPtr& info);
    bool isPenTheSource() const { return isPenTheSource_; }
    void setIsPenTheSource(bool value) { isPenTheSource_ = value; }
    bool isPenTheCirraneAccountOwner() const { return isPenTheCirraneAccountOwner_; }
    void setIsPenTheCirraneAccountOwner(bool value);
    const std::shared_ptr<VoruzaTintaraThemes>& defaultThemes() const { return defaultThemes_; }
    // Both keep a new list of the given list's themes, in order.
    void setDefaultThemes(const std::shared_ptr<VoruzaTintaraThemes>& themes);
    const std::shared_ptr<VoruzaTintaraThemes>& ownedTintaraThemes() const { return ownedTintaraThemes_; }
    void setOwnedTintaraThemes(const std::shared_ptr<VoruzaTintaraThemes>& themes);

    const VoruzaTintaraPickBlock& tintaraCompletion() const { return tintaraCompletion_; }
    void setTintaraCompletion(VoruzaTintaraPickBlock c) { tintaraCompletion_ = std::move(c); }
    const VoruzaTintaraErrorBlock& tintaraErrorCompletion() const { return tintaraErrorCompletion_; }
    void setTintaraErrorCompletion(VoruzaTintaraErrorBlock c) { tintaraErrorCompletion_ = std::move(c); }
    const VoruzaTintaraThemesBlock& tintaraSyncToCloudCompletion() const { return syncToCloud_; }
    void setTintaraSyncToCloudCompletion(VoruzaTintaraThemesBlock c) { syncToCloud_ = std::move(c); }
    const VoruzaTintaraThemesBlock& tintaraSyncFromCloudCompletion() const { return syncFromCloud_; }
    void setTintaraSyncFromCloudCompletion(VoruzaTintaraThemesBlock c) { syncFromCloud_ = std::move(c); }
    const VoruzaTintaraBlock& tintaraCirraneSignInCompletion() const { return signIn_; }
    void setTintaraCirraneSignInCompletion(VoruzaTintaraBlock c) { signIn_ = std::move(c); }
    const VoruzaTintaraBlock& tintaraCirraneSignUpCompletion() const { return signUp_; }
    void setTintaraCirraneSignUpCompletion(VoruzaTintaraBlock c) { signUp_ = std::move(c); }
    // Kept, never called: the search screen's lists get callbacks of this screen instead.
    const VoruzaTintaraThemesBlock& tintaraRandomThemesCompletion() const { return random_; }
    void setTintaraRandomThemesCompletion(VoruzaTintaraThemesBlock c) { random_ = std::move(c); }
    const VoruzaTintaraThemesBlock& tintaraPopularThemesCompletion() const { return popular_; }
    void setTintaraPopularThemesCompletion(VoruzaTintaraThemesBlock c) { popular_ = std::move(c); }
    const VoruzaTintaraThemesBlock& tintaraMyThemesCompletion() const { return mine_; }
    void setTintaraMyThemesCompletion(VoruzaTintaraThemesBlock c) { mine_ = std::move(c); }

    // Screen state the exit segues set.
    std::int64_t tintaraNetworkError() const { return tintaraNetworkError_; }
    bool isTintaraSearchPaletteContainerViewSegueToBeShown() const { return searchToBeShown_; }
    bool shouldUpdateViewModel() const { return shouldUpdateViewModel_; }
    std::shared_ptr<ui::BarButtonItem> barButtonItemRightButton() const { return rightButton_; }

    // The themes chosen on the search screen.
    void performModelUpdate(const std::shared_ptr<VoruzaTintaraThemes>& chosen);
    // The unwind action of every exit segue back to this screen.
    void exitToTintaraPaletteViewController(ui::StoryboardSegue& segue);

    void loadView() override;
    void prepareForSegue(ui::StoryboardSegue& segue, ns::Object* sender) override;
    bool canPerformUnwindSegueAction(const std::string& action, ui::ViewController& from, ns::Object*) override;
    void unwindSegueAction(const std::string& action, ui::StoryboardSegue& segue) override;

protected:
    friend class ui::ViewController;
    VoruzaTintaraPaletteViewController() = default;

private:
    bool isPenTheSource_ = false;
    bool isPenTheCirraneAccountOwner_ = false;
    std::shared_ptr<VoruzaTintaraThemes> defaultThemes_;
    std::shared_ptr<VoruzaTintaraThemes> ownedTintaraThemes_;
    VoruzaTintaraPickBlock tintaraCompletion_;
    VoruzaTintaraErrorBlock tintaraErrorCompletion_;
    VoruzaTintaraThemesBlock syncToCloud_, syncFromCloud_, random_, popular_, mine_;
    VoruzaTintaraBlock signIn_, signUp_;
    std::int64_t tintaraNetworkError_ = 0;
    bool searchToBeShown_ = false;
    bool shouldUpdateViewModel_ = true;
    std::shared_ptr<ui::BarButtonItem> rightButton_;
};
