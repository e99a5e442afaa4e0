/*
 * Declares one observable object that holds the application's shared state, so that observers can
 * follow changes by key. Most setters pass the property's name, its field and the new value to
 * setObservedValue. Setup runs in stages: createWithStoragePath hands back a model that
 * setInstance then installs, and an asset context is first prepared and later assigned. The open
 * page's objects are kept under two pointer types, because their classes are only forward-declared
 * here. The model is also the asset context's delegate and passes those calls to a second
 * delegate, which it holds weakly.
 */
#pragma once

#include "app/model/AppMode.h"
#include "kit/TWKAssetContext.h"
#include "platform/foundation/objects/Object.h"
#include "platform/foundation/objects/Value.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>

// Forward declarations are enough, since the model keeps these types behind shared_ptr, which can
// be stored, copied and reset without the full class.
class AppData;
class GalleryCollectionData;
class PageRenditionManager;
class PageContents;
class PageEditState;
class PageArtworkView;

// The process-wide model: the user's local project store, the design-library facade, the focused project,
// the open page, the application data and the application mode. Views follow it by key paths that begin
// at the class's "instance".
class Model : public ns::Object, public TWKAssetContextDelegate {
public:
    Model();
    ~Model() override;

    // Does not install the model; on a storage failure sets `error` and returns the model unfinished.
    static std::shared_ptr<Model> createWithStoragePath(const std::string& storagePath, std::int32_t environment,
                                                        const std::string& clientID,
                                                        const std::optional<std::string>& userId,
                                                        const std::shared_ptr<VoruzaCloud>& cloud, ns::ErrorPtr* error);
    // Returns a shared_ptr by value, so a caller keeps its model alive while holding the result,
    // even if setInstance installs another one meanwhile.
    static std::shared_ptr<Model> instance();
    static void setInstance(std::shared_ptr<Model> model);

    // Project format versions, written under currentProjectVersionKey().
    static std::int64_t firstProjectVersion() { return 1; }
    // The version numbers rise in the order listed: 1, 2, 10, 20, 30, 40, 50. Projects are saved
    // with them, so a number in use must keep its meaning, and a new format needs a number of its
    // own.
    static std::int64_t projectVersionNoBrush() { return 2; }
    static std::int64_t projectVersionWithBrush() { return 10; }
    static std::int64_t projectVersionVariableWidths() { return 20; }
    static std::int64_t projectVersionBlendModes() { return 30; }
    static std::int64_t projectVersionNamingSchemeOne() { return 40; }
    static std::int64_t projectVersionWatercolor() { return 50; }
    // Saved projects carry this exact string as their key; under another one, their version would
    // no longer be found.
    static std::string currentProjectVersionKey() { return "projectVersion"; }

    // Creates the user's context and keeps it prepared; may run on a background thread.
    [[nodiscard]] ns::ErrorPtr setupAssetContextForUserId(const std::optional<std::string>& userId,
                                                          const std::shared_ptr<VoruzaCloud>& cloud);
    // Installs the prepared context. Main thread.
    void assignAssetContext();
    // Switches to another user's or cloud's context and library facade; on error nothing changes.
    [[nodiscard]] ns::ErrorPtr updateAssetContextWithUserId(const std::optional<std::string>& userId,
                                                            const std::shared_ptr<VoruzaCloud>& cloud);
    std::shared_ptr<TWKAnyCollectionAsset> rootCollection() const;
    void save();

    // The focused project's published portfolio id; a null value when there is none.
    ns::Value publishedAssetId() const;
    // True when the stored value changed.
    bool setPublishedAssetId(const ns::Value& assetId, const std::shared_ptr<TWKAnyProjectAsset>& project);
    bool projectHasCompatibleFormat() const;

    // This getter and the others that return a const reference point into the model. The reference
    // is valid only while the model lives and shows later changes, so copy the value to keep it.
    const std::string& storagePath() const { return storagePath_; }
    std::int32_t environment() const { return environment_; }
    const std::string& clientID() const { return clientID_; }
    bool storageRequiresConversion() const { return storageRequiresConversion_; }
    void setStorageRequiresConversion(bool v)
    {
        // The string is the name observers use in their key paths. The compiler does not check it
        // against the field, so rename both together.
        setObservedValue("storageRequiresConversion", storageRequiresConversion_, v);
    }
    const std::shared_ptr<TWKAnyAssetContext>& assetContext() const { return assetContext_; }
    // Replaces only assetContext_. The prepared context and the library facade keep their values,
    // so a switch of user goes through updateAssetContextWithUserId.
    void setAssetContext(std::shared_ptr<TWKAnyAssetContext> v)
    {
        setObservedValue("assetContext", assetContext_, std::move(v));
    }
    // Gives null once the delegate has been destroyed or when none was set. Otherwise the returned
    // pointer keeps the delegate alive for as long as the caller holds it.
    std::shared_ptr<TWKAssetContextDelegate> contextDelegate() const { return contextDelegate_.lock(); }
    // A plain assignment that, unlike the setters around it, notifies no observers.
    void setContextDelegate(std::weak_ptr<TWKAssetContextDelegate> v) { contextDelegate_ = std::move(v); }
    const std::shared_ptr<TWKVoruzaLibraryFacade>& voruzaLibraryFacade() const { return voruzaLibraryFacade_; }
    const std::shared_ptr<TWKAnyProjectAsset>& project() const { return project_; }
    void setProject(std::shared_ptr<TWKAnyProjectAsset> project);
    const std::shared_ptr<TWKAnyProjectAsset>& publishProjectInProgress() const { return publishProjectInProgress_; }
    // Touches only this field, so the project being published can differ from the focused one.
    void setPublishProjectInProgress(std::shared_ptr<TWKAnyProjectAsset> v)
    {
        setObservedValue("publishProjectInProgress", publishProjectInProgress_, std::move(v));
    }
    bool sharingInProgress() const { return sharingInProgress_; }
    void setSharingInProgress(bool v) { setObservedValue("sharingInProgress", sharingInProgress_, v); }
    using IdSet = std::shared_ptr<std::set<std::string>>;
    // The caller shares the set itself with the model. Inserting into it in place notifies nobody,
    // so a change that observers must see needs a new set passed to the setter. The pointer can be
    // null, which is not the same as an empty set.
    const IdSet& wipsWithUnreadComments() const { return wipsWithUnreadComments_; }
    void setWipsWithUnreadComments(IdSet v)
    {
        setObservedValue("wipsWithUnreadComments", wipsWithUnreadComments_, std::move(v));
    }
    const IdSet& wipsWithNoUnreadComments() const { return wipsWithNoUnreadComments_; }
    // Neither of the two setters looks at the other's set, so it is up to the caller that an id
    // does not stand in both.
    void setWipsWithNoUnreadComments(IdSet v)
    {
        setObservedValue("wipsWithNoUnreadComments", wipsWithNoUnreadComments_, std::move(v));
    }
    // The open page's objects belong to the page subsystems, which install them.
    const std::shared_ptr<PageRenditionManager>& pageRenditions() const { return pageRenditions_; }
    // Takes a null pointer to clear the property. There is no second ns::Object pointer here,
    // unlike for the three page objects below.
    void setPageRenditions(std::shared_ptr<PageRenditionManager> v)
    {
        setObservedValue("pageRenditions", pageRenditions_, std::move(v));
    }
    // The page objects' classes sit above the model, so their setters are templates, instantiated where the
    // class is known; key paths hop through the same objects.
    const std::shared_ptr<PageContents>& pageContents() const { return pageContents_; }
    // T has to be exactly PageContents: setPageObject deduces one type from both the field and the
    // value, so a pointer to a subclass does not compile. The class must be complete at the call,
    // because its pointer is converted to ns::Object there.
    template <class T> void setPageContents(std::shared_ptr<T> v)
    {
        setPageObject("pageContents", pageContents_, pageContentsObject_, std::move(v));
    }
    // A bare nullptr gives the template nothing to deduce T from, so it needs this overload. It
    // also works where PageContents is only forward-declared.
    void setPageContents(std::nullptr_t) { clearPageObject("pageContents", pageContents_, pageContentsObject_); }
    const std::shared_ptr<PageEditState>& pageEditState() const { return pageEditState_; }
    template <class T> void setPageEditState(std::shared_ptr<T> v)
    {
        setPageObject("pageEditState", pageEditState_, pageEditStateObject_, std::move(v));
    }
    void setPageEditState(std::nullptr_t) { clearPageObject("pageEditState", pageEditState_, pageEditStateObject_); }
    const std::shared_ptr<PageArtworkView>& pageArtworkView() const { return pageArtworkView_; }
    template <class T> void setPageArtworkView(std::shared_ptr<T> v)
    {
        setPageObject("pageArtworkView", pageArtworkView_, pageArtworkViewObject_, std::move(v));
    }
    void setPageArtworkView(std::nullptr_t)
    {
        clearPageObject("pageArtworkView", pageArtworkView_, pageArtworkViewObject_);
    }
    AppMode appMode() const { return static_cast<AppMode>(appMode_); }
    void setAppMode(AppMode v) { setObservedValue("appMode", appMode_, static_cast<std::int32_t>(v)); }
    const std::shared_ptr<AppData>& appData() const { return appData_; }
    // The community gallery's current list.
    const std::shared_ptr<GalleryCollectionData>& galleryCollectionData() const { return galleryCollectionData_; }
    void setGalleryCollectionData(std::shared_ptr<GalleryCollectionData> v)
    {
        setObservedValue("galleryCollectionData", galleryCollectionData_, std::move(v));
    }
    bool projectsScrolling() const { return projectsScrolling_; }
    void setProjectsScrolling(bool v) { setObservedValue("projectsScrolling", projectsScrolling_, v); }
    const ns::ArrayPtr& defaultBrushes() const { return defaultBrushes_; }
    const std::string& lastUsedLibraryBrushGuid() const { return lastUsedLibraryBrushGuid_; }
    void setLastUsedLibraryBrushGuid(std::string v)
    {
        setObservedValue("lastUsedLibraryBrushGuid", lastUsedLibraryBrushGuid_, std::move(v));
    }

    // The result is an ns::Object, to which the forward-declared page classes cannot be converted
    // here. The extra object pointers at the end of the class exist for that reason.
    std::shared_ptr<ns::Object> objectValueForKey(const std::string& key) const override;

    // The context's calls, passed on to contextDelegate.
    void TWKAssetContextTokenInvalid(TWKAnyAssetContext& context) override;
    void TWKAssetContextDownloadedChanges(TWKAnyAssetContext& context,
                                          const std::shared_ptr<TWKAnyProjectAsset>& project) override;
    void TWKAssetContextQuotaExceeded(TWKAnyAssetContext& context) override;
    void TWKAssetContextDownloadedBytes(TWKAnyAssetContext& context, std::int64_t bytes) override;
    void TWKAssetContextUploadedBytes(TWKAnyAssetContext& context, std::int64_t bytes) override;

private:
    // Writes both pointers between the two notifications, so an observer told of the change finds
    // the same new object in each. The old value is not compared, so setting the same object again
    // notifies again.
    template <class T>
    void setPageObject(std::string_view key, std::shared_ptr<T>& field, std::shared_ptr<ns::Object>& object,
                       std::shared_ptr<T> value)
    {
        willChangeValueForKey(key);
        // This copy must come before the move below; in the other order, object would receive
        // null.
        object = value;
        field = std::move(value);
        didChangeValueForKey(key);
    }
    // Needs no complete T, because a shared_ptr remembers how to delete its object from the moment
    // it was created.
    template <class T>
    void clearPageObject(std::string_view key, std::shared_ptr<T>& field, std::shared_ptr<ns::Object>& object)
    {
        willChangeValueForKey(key);
        object.reset();
        // If the model held the last references, the page object is destroyed here, before
        // didChangeValueForKey runs.
        field.reset();
        didChangeValueForKey(key);
    }

    static std::string userOrDefault(const std::optional<std::string>& userId);
    std::string designLibraryRoot(const std::string& user) const;

    std::string storagePath_;
    std::int32_t environment_ = 1;
    std::string clientID_;
    bool storageRequiresConversion_ = false;
    std::shared_ptr<TWKAnyAssetContext> assetContext_;
    // Holds a context from its setup until assignAssetContext installs it. With a field of its
    // own, the preparation can run in the background while assetContext_ stays as observers know
    // it.
    std::shared_ptr<TWKAnyAssetContext> preparedContext_;
    // Weak, so the model does not keep its delegate alive and the two cannot own each other in a
    // cycle.
    std::weak_ptr<TWKAssetContextDelegate> contextDelegate_;
    std::shared_ptr<TWKVoruzaLibraryFacade> voruzaLibraryFacade_;
    std::shared_ptr<TWKAnyProjectAsset> project_;
    std::shared_ptr<TWKAnyProjectAsset> publishProjectInProgress_;
    bool sharingInProgress_ = false;
    IdSet wipsWithUnreadComments_;
    IdSet wipsWithNoUnreadComments_;
    std::shared_ptr<PageRenditionManager> pageRenditions_;
    std::shared_ptr<PageContents> pageContents_;
    std::shared_ptr<PageEditState> pageEditState_;
    std::shared_ptr<PageArtworkView> pageArtworkView_;
    // Each shares ownership with the typed pointer of the same name. Change a pair only through
    // setPageObject or clearPageObject; resetting one alone would keep the page object alive
    // through the other.
    std::shared_ptr<ns::Object> pageContentsObject_, pageEditStateObject_, pageArtworkViewObject_;
    // The AppMode as its integer value; the getter and setter cast between the two.
    std::int32_t appMode_ = 0;
    std::shared_ptr<AppData> appData_;
    bool projectsScrolling_ = false;
    std::shared_ptr<GalleryCollectionData> galleryCollectionData_;
    // Starts as an array and not as null, so a reader has an object to ask before any brushes are
    // put in.
    ns::ArrayPtr defaultBrushes_ = ns::Array::create();
    std::string lastUsedLibraryBrushGuid_;
};
