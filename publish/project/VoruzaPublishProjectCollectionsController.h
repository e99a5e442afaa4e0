#pragma once

#include "platform/foundation/objects/Error.h"
#include "publish/kit/lists/GXNetworkTableController.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class VoruzaPublishCollection;
class VoruzaPublishProject;

// What the collections screen tells of its loads, saves and creations; every operation optional.
class VoruzaPublishProjectViewDelegatePrivate {
public:
    virtual ~VoruzaPublishProjectViewDelegatePrivate() = default;
    virtual void
    collectionsContainingProjectLoadDidComplete(const std::vector<std::shared_ptr<VoruzaPublishCollection>>&)
    {
    }
    virtual void collectionsContainingProjectLoadDidFail(const ns::ErrorPtr&) {}
    virtual void collectionsLoadDidComplete(const std::vector<std::shared_ptr<VoruzaPublishCollection>>&) {}
    virtual void collectionsLoadDidFail(const ns::ErrorPtr&) {}
    virtual void addToCollectionDidComplete(const std::string& /*collectionId*/, const std::string& /*projectId*/) {}
    virtual void addToCollectionDidFail(const ns::ErrorPtr&, const std::string& /*collectionId*/,
                                        const std::string& /*projectId*/)
    {
    }
    virtual void removeFromCollectionDidComplete(const std::string& /*collectionId*/, const std::string& /*projectId*/)
    {
    }
    virtual void removeFromCollectionDidFail(const ns::ErrorPtr&, const std::string& /*collectionId*/,
                                             const std::string& /*projectId*/)
    {
    }
    virtual void createCollectionDidComplete(const std::shared_ptr<VoruzaPublishCollection>&) {}
    virtual void createCollectionDidFail(const ns::ErrorPtr&) {}
};

// The signed-in person's collections, page by page, marked where they hold the project: each tap makes or drops a
// pending addition or removal, a new collection can be made for the project, and the pending changes are sent
// when the screen goes away.
class VoruzaPublishProjectCollectionsController : public GXNetworkTableController {
public:
    static constexpr unsigned long kPageSize = 12;
    static constexpr double kRowHeight = 44;
    static constexpr double kFooterHeight = 63;
    static constexpr double kHeaderHeight = 12;
    static constexpr const char* kNewCollectionURL = "folivo://collections/new";

    // Starts asking which of the person's collections hold the project.
    static std::shared_ptr<VoruzaPublishProjectCollectionsController>
    createWithProject(std::shared_ptr<VoruzaPublishProject> project, bool isShuffleMode);
    const char* className() const override { return "VoruzaPublishProjectCollectionsController"; }

    std::shared_ptr<VoruzaPublishProjectViewDelegatePrivate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<VoruzaPublishProjectViewDelegatePrivate> d) { delegate_ = std::move(d); }
    const std::shared_ptr<VoruzaPublishProject>& project() const { return project_; }
    bool isShuffleMode() const { return shuffleMode_; }
    const std::vector<std::shared_ptr<VoruzaPublishCollection>>& collections() const { return collections_; }
    // Absent until the network said which collections hold the project.
    const std::optional<std::set<std::string>>& projectCollectionIds() const { return projectCollectionIds_; }
    const std::set<std::string>& selectedIds() const { return selectedIds_; }
    const std::set<std::string>& deselectedIds() const { return deselectedIds_; }
    std::uint64_t numCollectionTargetsRemainingForProject() const { return remaining_; }

    // The one mark rule of a row, for the cell and the table alike: a pending removal unmarks, a pending addition
    // marks, else the network's membership decides.
    [[nodiscard]] static bool isMarked(const std::string& collectionId, const std::set<std::string>& selectedIds,
                                       const std::set<std::string>& deselectedIds,
                                       const std::optional<std::set<std::string>>& projectCollectionIds);
    [[nodiscard]] bool isMarkedAtIndexPath(const ns::IndexPath& path) const;

    void goAddCollection();
    // A missing or empty name is refused with an alert: nothing is sent and `onComplete` is not called.
    void addCollectionWithName(const std::optional<std::string>& name, VoruzaPublishCompletion onComplete);
    void toggleCheckedForIndexPath(const ns::IndexPath& path);
    void goSave();
    void didFinishSaving();

    void loadView() override;
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void fetchWithCompletion(VoruzaPublishCompletion completion) override;
    std::shared_ptr<GXContentHintViewConfiguration> hintConfigurationForEmpty() override;
    std::shared_ptr<ui::View> footerView() override;
    bool textViewShouldInteractWithURL(ui::TextView& view, const std::string& url, cg::TextRange range) override;

    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& table,
                                                                      const ns::IndexPath& path) override;
    std::optional<double> tableViewHeightForRowAtIndexPath(ui::TableView&, const ns::IndexPath&) override
    {
        return kRowHeight;
    }
    void tableViewWillDisplayCell(ui::TableView& table, ui::TableViewCell& cell, const ns::IndexPath& path) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& table, const ns::IndexPath& path) override;
    void tableViewDidDeselectRowAtIndexPath(ui::TableView& table, const ns::IndexPath& path) override;

protected:
    friend class ui::ViewController;
    VoruzaPublishProjectCollectionsController() = default;

private:
    void startMembershipFetch();
    void applyMark(ui::TableView& table, const ns::IndexPath& path, ui::TableViewCell* cell);
    void showTableChrome(bool show);
    [[nodiscard]] std::optional<std::string> collectionIdAt(const ns::IndexPath& path) const;
    [[nodiscard]] std::string projectIdText() const;
    // A save's answer for one collection: it leaves its pending set and the membership follows.
    void addDidAnswer(const std::string& collectionId, const std::shared_ptr<VoruzaPublishNetworkResponse>& response);
    void removeDidAnswer(const std::string& collectionId,
                         const std::shared_ptr<VoruzaPublishNetworkResponse>& response);

    std::weak_ptr<VoruzaPublishProjectViewDelegatePrivate> delegate_;
    std::shared_ptr<VoruzaPublishProject> project_;
    bool shuffleMode_ = false;
    std::vector<std::shared_ptr<VoruzaPublishCollection>> collections_;
    std::optional<std::set<std::string>> projectCollectionIds_;
    std::set<std::string> selectedIds_;
    std::set<std::string> deselectedIds_;
    std::uint64_t remaining_ = 0;
    // Counts the first-page fetches, so an answer of an earlier listing is dropped.
    std::uint64_t listGeneration_ = 0;
    // The text the new-collection prompt's field last held, none until typed in.
    std::optional<std::string> typedName_;
};
