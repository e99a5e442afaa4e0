/*
 * Gives three theme lists one shared base for loading, ticking and row updates. A derived list
 * supplies the client call, its cell identifier and the completion its picks go to, and may
 * override hooks that hold back a load or change the steps around the batch update. The outcome of
 * a load lands in the shared state here: the themes, the error code and the inserted and deleted
 * index paths. The search screen sets the client and completions from outside, then reads the
 * ticks back through the base type.
 */
#pragma once

#include "color/firstgen/VoruzaTintara.h"
#include "color/firstgen/VoruzaTintaraClient.h"
#include "color/firstgen/VoruzaTintaraThemes.h"
#include "platform/ui/containers/TableViewController.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace ui {
// Recognizers are taken by reference in this header, so the name alone is enough here; code that
// uses one needs the full type.
class GestureRecognizer;
}

// The common base of the search screen's three lists: the shown themes, the ticked ones by row, and what
// the last load ended in (0 fine, 1 not connected, 2 any other failure). Each time a list comes on screen it
// loads its themes; an answer that differs from the rows shown replaces them in one batch.
class VoruzaTintaraSearchPaletteBaseTableViewController : public ui::TableViewController {
public:
    using Picks = std::map<std::int64_t, VoruzaTintaraThemePtr>;

    std::int64_t tintaraNetworkError() const { return tintaraNetworkError_; }
    void setTintaraNetworkError(std::int64_t error) { tintaraNetworkError_ = error; }
    // Gives null once the client's owner has let it go, so test the result. The returned pointer
    // keeps the client alive for as long as the caller holds it.
    std::shared_ptr<VoruzaTintaraClient> tintaraClient() const { return tintaraClient_.lock(); }
    void setTintaraClient(const std::shared_ptr<VoruzaTintaraClient>& client) { tintaraClient_ = client; }
    const std::shared_ptr<VoruzaTintaraThemes>& tintaraThemes() const { return tintaraThemes_; }
    // Replaces the model alone: this setter neither updates the table nor touches the ticks, which
    // are keyed by row and would then refer to rows of the new list.
    void setTintaraThemes(std::shared_ptr<VoruzaTintaraThemes> themes) { tintaraThemes_ = std::move(themes); }
    const std::shared_ptr<VoruzaTintaraThemes>& selectedTintaraThemes() const { return selectedTintaraThemes_; }
    // The search screen stores the sorted ticks here on its way out, just before it runs the
    // list's completion with the same object.
    void setSelectedTintaraThemes(std::shared_ptr<VoruzaTintaraThemes> t) { selectedTintaraThemes_ = std::move(t); }
    const Picks& selectingTintaraThemes() const { return selectingTintaraThemes_; }
    // Hands out the map itself, so a change made through it is a change to the ticks. Nothing is
    // posted or redrawn by this accessor; a caller that alters the map has to see to that.
    Picks& selectingTintaraThemes() { return selectingTintaraThemes_; }
    const VoruzaTintaraErrorBlock& tintaraErrorCompletion() const { return errorCompletion_; }
    void setTintaraErrorCompletion(VoruzaTintaraErrorBlock c) { errorCompletion_ = std::move(c); }
    const std::string& cellIdentifier() const { return cellIdentifier_; }
    const std::vector<ns::IndexPath>& insertedIndexPaths() const { return insertedIndexPaths_; }
    const std::vector<ns::IndexPath>& deletedIndexPaths() const { return deletedIndexPaths_; }

    // The completion the search screen hands the ticked themes to; each list names its own.
    virtual const VoruzaTintaraThemesBlock& themesCompletion() const = 0;

    // Ticks or unticks the row under the tap; each list's tap action.
    void tapGestureRecognizerBase(ui::GestureRecognizer& recognizer);
    // Forwards to the shared handler and is not virtual, so ticking works the same way in the
    // three lists.
    void tapGestureRecognizer(ui::GestureRecognizer& recognizer) { tapGestureRecognizerBase(recognizer); }

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    long tableViewNumberOfRowsInSection(ui::TableView&, long) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView&, const ns::IndexPath&) override;
    // The height is the same for every row, whatever the table or index path, so a row's height
    // does not depend on its theme.
    std::optional<double> tableViewHeightForRowAtIndexPath(ui::TableView&, const ns::IndexPath&) override { return 91; }

protected:
    // The identifier is set once, here, and has no setter. The lists pass different strings, so
    // their cells are told apart by identifier.
    explicit VoruzaTintaraSearchPaletteBaseTableViewController(std::string cellIdentifier);
    // The list's request, with the load's parameters.
    virtual void requestThemes(VoruzaTintaraClient& client, VoruzaTintaraClient::ListSuccess success,
                               const ns::DictionaryPtr& parameters, VoruzaTintaraClient::Failure failure) = 0;
    // Whether a load may start, asked after the error code is cleared.
    virtual bool shouldLoad() { return true; }
    // On main, the new rows in place, before the batch update; the my-themes list tells its page.
    virtual void willUpdateRows() {}
    // The my-themes list takes interaction again only after its batch update.
    virtual bool enablesBeforeBatch() const { return true; }

    void loadThemes();
    void postButton(bool showClosedX);
    void postSpinner(bool start);

private:
    void showNewThemes(const std::shared_ptr<VoruzaTintaraThemes>& received, bool same,
                       std::vector<ns::IndexPath> deleted, std::vector<ns::IndexPath> inserted);
    void loadFailed(const ns::ErrorPtr& error);

    std::int64_t tintaraNetworkError_ = 0;
    // Weak, so a list does not keep the client alive; whoever set it must hold it while loads are
    // wanted.
    std::weak_ptr<VoruzaTintaraClient> tintaraClient_;
    // Shared with whoever else holds the object, so the rows' themes cannot vanish while the list
    // still points at them. It is null until a set of themes has been stored.
    std::shared_ptr<VoruzaTintaraThemes> tintaraThemes_;
    std::shared_ptr<VoruzaTintaraThemes> selectedTintaraThemes_;
    // An ordered map with one entry per key: ticking row 7 and then row 2 gives two entries that
    // are walked as 2, 7, not in the order of the taps.
    Picks selectingTintaraThemes_;
    VoruzaTintaraErrorBlock errorCompletion_;
    std::string cellIdentifier_;
    std::vector<ns::IndexPath> insertedIndexPaths_;
    std::vector<ns::IndexPath> deletedIndexPaths_;
};

// Random themes of the service.
class VoruzaTintaraSearchPaletteAllTableViewController : public VoruzaTintaraSearchPaletteBaseTableViewController {
public:
    // The constructor is protected, so outside code gets its instance here, already owned by a
    // shared pointer.
    static std::shared_ptr<VoruzaTintaraSearchPaletteAllTableViewController> create();
    const char* className() const override { return "VoruzaTintaraSearchPaletteAllTableViewController"; }
    const VoruzaTintaraThemesBlock& tintaraRandomThemesCompletion() const { return completion_; }
    void setTintaraRandomThemesCompletion(VoruzaTintaraThemesBlock c) { completion_ = std::move(c); }
    // The same member as the getter above, under the base's name. The search screen can thus fetch
    // the completion through a base pointer without knowing which list it has.
    const VoruzaTintaraThemesBlock& themesCompletion() const override { return completion_; }

protected:
    // Lets the table controller base reach the protected constructor below.
    friend class ui::TableViewController;
    // The one step in which this list's load differs from its siblings. Both callbacks are moved
    // into the client call, so neither may be used here after it.
    void requestThemes(VoruzaTintaraClient& client, VoruzaTintaraClient::ListSuccess success,
                       const ns::DictionaryPtr& parameters, VoruzaTintaraClient::Failure failure) override
    {
        client.getTintaraRandomThemes(std::move(success), parameters, std::move(failure));
    }
    VoruzaTintaraSearchPaletteAllTableViewController()
        : VoruzaTintaraSearchPaletteBaseTableViewController("allThemesTableViewCell")
    {
    }

private:
    // Declared in each list rather than in the base, which sees it through themesCompletion(). It
    // may be unset, and the search screen tests it before calling.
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
    // Takes the same arguments in the same order as the random list's request; only the client
    // method differs, so a change to the base's signature must be made in all three overrides.
    void requestThemes(VoruzaTintaraClient& client, VoruzaTintaraClient::ListSuccess success,
                       const ns::DictionaryPtr& parameters, VoruzaTintaraClient::Failure failure) override
    {
        client.getTintaraPopularThemes(std::move(success), parameters, std::move(failure));
    }
    VoruzaTintaraSearchPalettePopularTableViewController()
        : VoruzaTintaraSearchPaletteBaseTableViewController("popularThemesTableViewCell")
    {
    }

private:
    VoruzaTintaraThemesBlock completion_;
};

// The list's way of reaching the page around it. The list holds the implementer weakly, so the
// implementer needs another owner.
class VoruzaTintaraSearchPaletteMyThemesTableViewControllerDelegate {
public:
    virtual ~VoruzaTintaraSearchPaletteMyThemesTableViewControllerDelegate() = default;
    // Shows the page's view for the sign-in state and the list's count.
    virtual void whichViewToShow() = 0;
};

// The signed-in user's own themes, inside the my-themes page; nothing is asked of the service while nobody
// is signed in.
class VoruzaTintaraSearchPaletteMyThemesTableViewController : public VoruzaTintaraSearchPaletteBaseTableViewController {
public:
    static std::shared_ptr<VoruzaTintaraSearchPaletteMyThemesTableViewController> create();
    const char* className() const override { return "VoruzaTintaraSearchPaletteMyThemesTableViewController"; }
    const VoruzaTintaraThemesBlock& tintaraMyThemesCompletion() const { return completion_; }
    void setTintaraMyThemesCompletion(VoruzaTintaraThemesBlock c) { completion_ = std::move(c); }
    const VoruzaTintaraThemesBlock& themesCompletion() const override { return completion_; }
    // Null after the owner of the user's themes has dropped them, even if a list was set earlier.
    std::shared_ptr<VoruzaTintaraThemes> myTintaraThemes() const { return myTintaraThemes_.lock(); }
    // Keeps only a weak reference, unlike setTintaraThemes(): passing a list that nobody else
    // holds leaves nothing to read back.
    void setMyTintaraThemes(const std::shared_ptr<VoruzaTintaraThemes>& themes) { myTintaraThemes_ = themes; }
    std::shared_ptr<VoruzaTintaraSearchPaletteMyThemesTableViewControllerDelegate> delegate() const
    {
        return delegate_.lock();
    }
    // Takes a weak pointer, so page and list can refer to each other without keeping each other
    // alive.
    void setDelegate(std::weak_ptr<VoruzaTintaraSearchPaletteMyThemesTableViewControllerDelegate> d)
    {
        delegate_ = std::move(d);
    }
    void viewWillDisappear(bool animated) override;

protected:
    friend class ui::TableViewController;
    void requestThemes(VoruzaTintaraClient& client, VoruzaTintaraClient::ListSuccess success,
                       const ns::DictionaryPtr& parameters, VoruzaTintaraClient::Failure failure) override
    {
        client.getTintaraMyThemes(std::move(success), parameters, std::move(failure));
    }
    // Replaces the base's unconditional yes; a false answer is how this list stays off the
    // network.
    bool shouldLoad() override;
    void willUpdateRows() override;
    // The base answers true, so this is the list that keeps its rows from being tapped until the
    // batch update is over.
    bool enablesBeforeBatch() const override { return false; }
    VoruzaTintaraSearchPaletteMyThemesTableViewController()
        : VoruzaTintaraSearchPaletteBaseTableViewController("myThemesTableViewCell")
    {
    }

private:
    VoruzaTintaraThemesBlock completion_;
    std::weak_ptr<VoruzaTintaraThemes> myTintaraThemes_;
    std::weak_ptr<VoruzaTintaraSearchPaletteMyThemesTableViewControllerDelegate> delegate_;
};
