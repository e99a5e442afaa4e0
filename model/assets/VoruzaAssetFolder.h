#pragma once

#include "model/assets/VoruzaAsset.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class VoruzaStorageResource;
class VoruzaStorageResourceCollection;

// The sort of a listing; any other value lists by name.
enum VoruzaAssetFolderOrderBy : long {
    VoruzaAssetFolderOrderByName = 0,
    VoruzaAssetFolderOrderByModified = 1,
};
// Any other value lists ascending.
enum VoruzaAssetFolderOrder : long {
    VoruzaAssetFolderOrderAscending = 0,
    VoruzaAssetFolderOrderDescending = 1,
};

// A directory of the user's cloud storage ("files/" and below), listed page by page as file, folder and PSD
// records in the asked sort, created and archived. Blocks run on the main queue, refusals at once.
class VoruzaAssetFolder : public VoruzaAsset {
public:
    using Ptr = std::shared_ptr<VoruzaAssetFolder>;
    using CollectionPtr = std::shared_ptr<VoruzaStorageResourceCollection>;
    using Records = std::vector<std::shared_ptr<VoruzaAsset>>;
    using PageCompletion = std::function<void(const Records& records, std::size_t count)>;
    using FolderCompletion = std::function<void(const Ptr& folder)>;
    using DoneBlock = std::function<void()>;

    static constexpr const char* kArchiveClassName = "VoruzaAssetFolder";

    // Use the class operations; public for make_shared.
    VoruzaAssetFolder() = default;
    static Ptr initWithResourceCollection(const CollectionPtr& collection, long orderBy, long order,
                                          const OptString& withParentHref);
    // A listed child keeps its parent's sort.
    static Ptr initWithResourceCollection(const CollectionPtr& collection, const CollectionPtr& parent);
    static Ptr initWithCoder(ns::KeyedUnarchiver& coder);
    static void registerArchiveClass();

    // The root of the user's files.
    static Ptr getRoot();
    static Ptr getRootOrderedByField(long field, long orderDirection);
    static Ptr rootInCloud(const std::shared_ptr<VoruzaCloud>& cloud);
    static Ptr rootInCloud(const std::shared_ptr<VoruzaCloud>& cloud, long orderedByField, long orderDirection);
    // "Photos", "/Photos", "/files/Photos" and "files/Photos" all name "files/Photos".
    static Ptr getFolderFromHref(const std::string& href);
    static Ptr getFolderFromHref(const std::string& href, long orderByField, long orderDirection);
    static Ptr folderFromHref(const std::string& href, const std::shared_ptr<VoruzaCloud>& inCloud);
    static Ptr folderFromHref(const std::string& href, const std::shared_ptr<VoruzaCloud>& inCloud, long orderByField,
                              long orderDirection);
    static void create(const std::string& name, const Ptr& inFolder, FolderCompletion onCompletion, ErrorBlock onError);
    static void createInCloud(const std::string& name, const Ptr& inFolder, const std::shared_ptr<VoruzaCloud>& inCloud,
                              FolderCompletion onCompletion, ErrorBlock onError);

    // A listed child as a record: a directory a folder, a PSD the registered PSD record, any other file a file
    // record; none for anything else.
    static std::shared_ptr<VoruzaAsset> recordForChild(const std::shared_ptr<VoruzaStorageResource>& child,
                                                       const CollectionPtr& parent);
    // 0 and 1 pass; anything else is 0.
    static long getStorageOrderByProperty(long field);
    static long getStorageOrderRelation(long direction);

    // The next page of children as records; a limit of 0 sends none. Only while hasNextPage.
    virtual void getNextPage(std::uint64_t limit, PageCompletion onCompletion, ErrorBlock onError);
    bool hasNextPage() const;
    void resetPaging();
    void resetPagingOrderedByField(long field, long orderDirection);
    // Moves the directory to storage's archive; a missing one counts as archived.
    void archive(DoneBlock onCompletion, ErrorBlock onError);
    virtual void deleteAsset(DoneBlock onCompletion, ErrorBlock onError)
    {
        archive(std::move(onCompletion), std::move(onError));
    }

    bool isShared() const { return shared_; }
    bool firstPageLoaded() const { return firstPageLoaded_; }
    // The storage directory, made from the href (named, in the record's cloud) when there is none.
    CollectionPtr resourceCollection();
    const CollectionPtr& asrCollection() const { return asrCollection_; }

    bool isEqualToFolder(const VoruzaAssetFolder& other) const { return isEqualToAsset(other); }
    std::shared_ptr<VoruzaAsset> copy() const override;
    std::string archiveClassName() const override { return kArchiveClassName; }
    void encodeWithCoder(ns::KeyedArchiver& coder) const override;

protected:
    std::shared_ptr<VoruzaAsset> newRecord() const override { return std::make_shared<VoruzaAssetFolder>(); }
    ns::DictionaryPtr descriptionDictionary() const override;
    // The directory's fields, its sort set on the collection.
    void takeCollection(const CollectionPtr& collection, long orderBy, long order, const OptString& withParentHref);
    // A record of a folder class made from a listed directory, keeping its parent's sort.
    template <class T>
    static std::shared_ptr<T> recordFromCollection(const CollectionPtr& collection, const CollectionPtr& parent)
    {
        auto record = std::make_shared<T>();
        record->takeListedCollection(collection, parent);
        return record;
    }
    void takeListedCollection(const CollectionPtr& collection, const CollectionPtr& parent);
    // The records of a listed page's children; the parent is none once the folder record is gone.
    using ChildRecords = std::function<Records(const CollectionPtr& listed, const CollectionPtr& parent)>;
    // Whether the record lives on until its page answers.
    enum class Hold { Weak, Strong };
    void listNextPage(std::uint64_t limit, Hold hold, ChildRecords makeRecords, PageCompletion onCompletion,
                      ErrorBlock onError);
    void setAsrCollection(CollectionPtr collection) { asrCollection_ = std::move(collection); }
    void setFirstPageLoaded(bool loaded) { firstPageLoaded_ = loaded; }

private:
    CollectionPtr asrCollection_;
    std::atomic<bool> firstPageLoaded_{false};
    bool shared_ = false;
};
