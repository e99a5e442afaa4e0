#pragma once
// The store's root collection as a project list shows it: the model's current one, followed as projects are
// added to and removed from it and as the model changes store.
#include <functional>
#include <memory>

class TWKCollectionAsset;
namespace ui {
class CollectionView;
}

class ProjectStoreFollower {
public:
    // Each is handed the project's index in the collection, -1 where the notice does not say.
    using IndexHandler = std::function<void(long index)>;

    ProjectStoreFollower(IndexHandler added, IndexHandler removed);
    ~ProjectStoreFollower();
    ProjectStoreFollower(const ProjectStoreFollower&) = delete;
    ProjectStoreFollower& operator=(const ProjectStoreFollower&) = delete;

    // Takes up the model's current root collection; true where it is another one than before.
    bool followCurrent();
    // The same, and on another collection `view` lays out and loads its items afresh.
    bool followCurrentInto(ui::CollectionView& view);
    const std::shared_ptr<TWKCollectionAsset>& collection() const { return collection_; }
    long projectCount() const;

private:
    void observe();
    void forget();

    IndexHandler added_;
    IndexHandler removed_;
    std::shared_ptr<TWKCollectionAsset> collection_;
};
