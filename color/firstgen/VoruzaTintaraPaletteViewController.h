#pragma once

#include "color/firstgen/VoruzaTintara.h"
#include "color/firstgen/VoruzaTintaraClient.h"
#include "color/firstgen/VoruzaTintaraPaletteTableViewCell.h"
#include "color/firstgen/VoruzaTintaraThemes.h"
#include "platform/ui/kernel/GestureRecognizer.h"
#include "platform/ui/lists/ReorderableTableView.h"
#include "platform/ui/kernel/ViewController.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace ns {
class Timer;
}
namespace ui {
class ActivityIndicatorView;
class PanGestureRecognizer;
class TapGestureRecognizer;
class BarButtonItem;
class Button;
class GestureRecognizer;
class Label;
class TextField;
} // namespace ui

// The palette screen's table side: its client, the displayed list and the rows.
class VoruzaTintaraPaletteTableViewBaseViewController : public ui::ViewController,
                                                        public ui::TableViewDataSource,
                                                        public ui::TableViewDelegate,
                                                        public VoruzaTintaraPaletteTableViewCellDelegate {
public:
    static constexpr const char* kCellIdentifier = "tintaraPaletteTableViewCell";

    const std::shared_ptr<VoruzaTintaraClient>& tintaraClient() const { return tintaraClient_; }
    void setTintaraClient(std::shared_ptr<VoruzaTintaraClient> client) { tintaraClient_ = std::move(client); }
    const std::shared_ptr<VoruzaTintaraThemes>& tintaraThemes() const { return tintaraThemes_; }
    // A list set or emptied for a rebuild holds no placeholder: a drag under way ends without a drop. The lifted
    // theme never left the saved file, so the rebuilt list brings it back.
    void setTintaraThemes(std::shared_ptr<VoruzaTintaraThemes> themes);
    void emptyTintaraThemes();
    bool isDeleteButtonHidden() const { return isDeleteButtonHidden_; }
    void setIsDeleteButtonHidden(bool hidden) { isDeleteButtonHidden_ = hidden; }
    // The reordering table.
    std::shared_ptr<ui::ReorderableTableView> tableView() const { return tableView_; }

    long numberOfSectionsInTableView(ui::TableView&) override { return 1; }
    long tableViewNumberOfRowsInSection(ui::TableView&, long) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView&, const ns::IndexPath&) override;
    std::optional<double> tableViewHeightForRowAtIndexPath(ui::TableView&, const ns::IndexPath&) override { return 91; }
    bool tableViewCanEditRowAtIndexPath(ui::TableView&, const ns::IndexPath&) override { return true; }
    ui::TableViewCellEditingStyle tableViewEditingStyleForRowAtIndexPath(ui::TableView&, const ns::IndexPath&) override;
    void tableViewCommitEditingStyle(ui::TableView&, ui::TableViewCellEditingStyle, const ns::IndexPath&) override {}

protected:
    VoruzaTintaraPaletteTableViewBaseViewController();
    std::shared_ptr<ui::ReorderableTableView> tableView_;

private:
    std::shared_ptr<VoruzaTintaraClient> tintaraClient_;
    std::shared_ptr<VoruzaTintaraThemes> tintaraThemes_;
    bool isDeleteButtonHidden_ = false;
};

// The browser's root screen: the user's themes kept in the saved-theme files, colour picks handed to the
// host, themes added from the search screen, deleted and restored; the place every exit segue comes back to.
class VoruzaTintaraPaletteViewController : public VoruzaTintaraPaletteTableViewBaseViewController,
                                           public ui::GestureRecognizerDelegate,
                                           public ui::ReorderableTableViewDelegate {
public:
    enum class Swipe { Open, Close };
    // How a swipe ends, from the horizontal velocity and the point's x in the table.
    static Swipe swipeDecision(double velocityX, double x);

    // The folder of the two saved files, passed as the store's user id.
    static std::string getThemesLocationSubdirectory();
    static constexpr const char* kDefaultThemesFile = "defaultThemes";

    static std::shared_ptr<VoruzaTintaraPaletteViewController> create();
    ~VoruzaTintaraPaletteViewController() override;
    const char* className() const override { return "VoruzaTintaraPaletteViewController"; }

    // Host settings.
    void setTintaraClientInfo(const VoruzaTintaraClientInfoPtr& info);
    bool isPenTheSource() const { return isPenTheSource_; }
    void setIsPenTheSource(bool value) { isPenTheSource_ = value; }
    bool isPenTheCirraneAccountOwner() const { return isPenTheCirraneAccountOwner_; }
    // Observed: after load the modes are set up again.
    void setIsPenTheCirraneAccountOwner(bool value);
    const std::shared_ptr<VoruzaTintaraThemes>& defaultThemes() const { return defaultThemes_; }
    // Both keep a new list of the given list's themes, in order; none gives an empty list.
    void setDefaultThemes(const std::shared_ptr<VoruzaTintaraThemes>& themes);
    const std::shared_ptr<VoruzaTintaraThemes>& ownedTintaraThemes() const { return ownedTintaraThemes_; }
    // Observed: after load a list with themes rebuilds the displayed list.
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

    // Screen state.
    std::int64_t tintaraNetworkError() const { return tintaraNetworkError_; }
    bool isTintaraSearchPaletteContainerViewSegueToBeShown() const { return searchToBeShown_; }
    bool shouldUpdateViewModel() const { return shouldUpdateViewModel_; }
    bool isTableCellResetInProgress() const { return isTableCellResetInProgress_; }
    bool isTableReOrderable() const { return isTableReOrderable_; }
    // Drags reorder the rows while this is set, except for a guest's pen.
    void setIsTableReOrderable(bool value);

    // Outlets.
    std::shared_ptr<ui::BarButtonItem> barButtonItemRightButton() const { return rightButton_; }
    std::shared_ptr<ui::View> viewThemeAdditions() const { return banner_.lock(); }
    std::shared_ptr<ui::TextField> textFieldThemeAdditions() const { return bannerText_.lock(); }
    std::shared_ptr<ui::View> viewFooter() const { return footer_.lock(); }
    std::shared_ptr<ui::Button> buttonSignIntoCirrane() const { return signInButton_.lock(); }
    std::shared_ptr<ui::View> viewNoThemesErrorScreens() const { return noThemes_.lock(); }
    std::shared_ptr<ui::ActivityIndicatorView> viewActivityIndicatorMainView() const { return spinner_.lock(); }

    // Operations.
    void viewSetup();
    void combineMyThemesAndDefaultThemes();
    void persistThemesWithCompletion(std::function<void()> completion);
    void setThemesOnPersistentStore(const std::shared_ptr<VoruzaTintaraThemes>& themes);
    void addThemeForTintara(const VoruzaTintaraThemePtr& theme);
    // The themes chosen on the search screen.
    void performModelUpdate(const std::shared_ptr<VoruzaTintaraThemes>& chosen);
    void restoreDefaultsWhenEmpty();
    void resetAllCellsExcept(const VoruzaTintaraPaletteTableViewCell* cell);
    // Storyboard actions.
    void tapGestureRecognizer(ui::GestureRecognizer& recognizer);
    void panGestureRecognizer(ui::GestureRecognizer& recognizer);
    void timerHandler(const std::weak_ptr<VoruzaTintaraPaletteTableViewCell>& cell, ui::Point point,
                      const std::weak_ptr<ui::GestureRecognizer>& sender);
    void swatchesAnimateFullyOpenOrClosed(VoruzaTintaraPaletteTableViewCell& cell, ui::Point point,
                                          ui::GestureRecognizer& sender);
    bool gestureRecognizerShouldBegin(ui::GestureRecognizer& recognizer) override;

    void buttonSignInToCirrane();
    // The unwind action of every exit segue back to this screen.
    void exitToTintaraPaletteViewController(ui::StoryboardSegue& segue);

    bool implementsButtonThemeDelete() const override { return true; }
    void buttonThemeDelete(VoruzaTintaraPaletteTableViewCell& cell, ui::Button& sender) override;
    void scrollViewDidScroll(ui::ScrollView&) override;
    // Reordering: the lifted theme leaves a placeholder, which moves with the drag; the drop puts the theme
    // there and saves the new order.
    std::any tableViewLiftRowAtIndexPath(ui::ReorderableTableView&, const ns::IndexPath& path) override;
    void tableViewMoveRowAtIndexPath(ui::ReorderableTableView&, const ns::IndexPath& from,
                                     const ns::IndexPath& to) override;
    void tableViewDropObjectAtIndexPath(ui::ReorderableTableView&, std::any object, const ns::IndexPath& to) override;
    // The banner is the header of the one section, in the 32 points the table's inset hides.
    std::optional<double> tableViewHeightForHeaderInSection(ui::TableView&, long) override;
    std::shared_ptr<ui::View> tableViewViewForHeaderInSection(ui::TableView&, long) override;

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void prepareForSegue(ui::StoryboardSegue& segue, ns::Object* sender) override;
    bool canPerformUnwindSegueAction(const std::string& action, ui::ViewController& from, ns::Object*) override;
    void unwindSegueAction(const std::string& action, ui::StoryboardSegue& segue) override;

protected:
    friend class ui::ViewController;
    VoruzaTintaraPaletteViewController() = default;

private:
    enum class Mode { GuestPen, OwnerPen, NoPen };
    Mode mode() const;
    void showEmptyView(bool shown);
    void showFooter();
    void stopSpinner();
    void startSpinner();
    void setContentInsetTop(double top);
    void reloadTable();
    void signedOut();
    std::weak_ptr<VoruzaTintaraPaletteViewController> weakSelf();
    // The steps of loadView, in the order it takes them.
    void buildTable(const ui::Rect& b, const std::weak_ptr<VoruzaTintaraPaletteViewController>& weak);
    void buildBanner(double w);
    void buildSignInFooter(double w, const std::weak_ptr<VoruzaTintaraPaletteViewController>& weak);

    bool isPenTheSource_ = false;
    bool isPenTheCirraneAccountOwner_ = false;
    std::shared_ptr<VoruzaTintaraThemes> defaultThemes_;
    std::shared_ptr<VoruzaTintaraThemes> ownedTintaraThemes_;
    VoruzaTintaraPickBlock tintaraCompletion_;
    VoruzaTintaraErrorBlock tintaraErrorCompletion_;
    VoruzaTintaraThemesBlock syncToCloud_, syncFromCloud_, random_, popular_, mine_;
    VoruzaTintaraBlock signIn_, signUp_;
    bool hasViewDidLoadBeenCalled_ = false;
    std::int64_t tintaraNetworkError_ = 0;
    bool searchToBeShown_ = false;
    bool shouldUpdateViewModel_ = true;
    bool isTableCellResetInProgress_ = false;
    bool isTableReOrderable_ = false;
    std::vector<const void*> arrayOfObservers_;
    std::shared_ptr<ui::BarButtonItem> rightButton_;
    std::weak_ptr<ui::View> banner_;
    std::shared_ptr<ui::View> bannerView_;
    std::weak_ptr<ui::TextField> bannerText_;
    std::weak_ptr<ui::View> footer_;
    std::shared_ptr<ui::View> viewFooterView_;
    std::weak_ptr<ui::View> footerBorder_, footerLine_;
    std::weak_ptr<ui::Button> signInButton_;
    std::weak_ptr<ui::Label> footerLabel_;
    std::weak_ptr<ui::View> noThemes_;
    std::weak_ptr<ui::ActivityIndicatorView> spinner_;
    std::shared_ptr<VoruzaTintaraPaletteTableViewCell> selectedCell_;
    std::optional<ns::IndexPath> selectedActiveCellIndexPath_;
    std::shared_ptr<ns::Timer> timer_;
};
