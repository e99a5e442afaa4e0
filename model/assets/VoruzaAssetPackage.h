#pragma once

#include "model/assets/VoruzaAssetFile.h"
#include "model/assets/VoruzaAssetFolder.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class VoruzaDCXComponent;
class VoruzaDCXManifest;
class VoruzaDCXManifestNode;
class VoruzaAssetPackagePages;

// A directory of cloud storage that holds a composite: its manifest, loaded on demand and kept until a reload.
// Every block runs on the main queue, refusals at once; a load answered from the kept manifest completes before
// it returns. The record changes only on the main thread.
class VoruzaAssetPackage : public VoruzaAssetFolder {
public:
    using ManifestPtr = std::shared_ptr<VoruzaDCXManifest>;
    using ManifestCompletion = std::function<void(const ManifestPtr& manifest)>;

    // Use the class operations; public for make_shared.
    VoruzaAssetPackage() = default;
    static std::shared_ptr<VoruzaAssetPackage> initWithResourceCollection(const CollectionPtr& collection,
                                                                          const CollectionPtr& parent);

    // Loads the manifest once, then answers from it.
    virtual void loadMetadata(DoneBlock onCompletion, ErrorBlock onError);
    // Forgets the loaded manifest first.
    void reloadMetadata(DoneBlock onCompletion, ErrorBlock onError);
    // Fetches the manifest: a 404 is code 8 naming the package, a transport failure its own error, any other
    // status but 200 code 2 with the status. A manifest takes the package's GUID, name and type with it.
    void loadDCXManifest(ManifestCompletion onCompletion, ErrorBlock onError);

    bool isMetadataLoaded() const { return metadataLoaded_; }
    const ManifestPtr& manifest() const { return manifest_; }
    // The package's href with "manifest" as its last path component.
    std::string manifestHref() const;
    bool isEqualToPackage(const VoruzaAssetPackage& other) const { return isEqualToAsset(other); }

protected:
    std::shared_ptr<VoruzaAsset> newRecord() const override { return std::make_shared<VoruzaAssetPackage>(); }
    void setMetadataLoaded(bool loaded) { metadataLoaded_ = loaded; }
    void setManifest(ManifestPtr manifest) { manifest_ = std::move(manifest); }
    // `{ "guid": "…", "etag": …, "href": …, "parent-href": "…", "name": "…", "created": "…", "modified": "…"}`
    std::string packageDescription() const;

private:
    bool metadataLoaded_ = false;
    ManifestPtr manifest_;
};

// One page of a multi-page package: a file record of the page's rendition component, pointing back to its
// package weakly.
class VoruzaAssetPackageRenderablePageProtocol : public VoruzaAssetFile {
public:
    std::shared_ptr<VoruzaAssetPackagePages> package() const { return package_.lock(); }
    unsigned long pageNumber() const { return pageNumber_; }

protected:
    // Named, numbered and placed from the component: GUID its id, href the package's href and the id as one
    // further path component, parent href the package's, type, etag and MD5 the component's.
    void takeComponent(const std::string& name, unsigned long pageNumber, const VoruzaDCXComponent& component,
                       const std::shared_ptr<VoruzaAssetPackagePages>& inPackage, const std::string& escapedId);

private:
    std::weak_ptr<VoruzaAssetPackagePages> package_;
    unsigned long pageNumber_ = 0;
};

// A package whose manifest names its pages; the kinds below build `pages` as their manifests load.
class VoruzaAssetPackagePages : public VoruzaAssetPackage {
public:
    using Page = VoruzaAssetPackageRenderablePageProtocol;
    using Pages = std::vector<std::shared_ptr<Page>>;

    const Pages& pages() const { return pages_; }
    void setPages(Pages pages) { pages_ = std::move(pages); }
    bool isEqualToPackagePages(const VoruzaAssetPackagePages& other) const { return isEqualToPackage(other); }
    std::string description() override { return packageDescription(); }

    // Loads the manifest, then reads its pages.
    void loadMetadata(DoneBlock onCompletion, ErrorBlock onError) override;
    // The pages of the manifest's children in index order, one per child from its first rendition component; a
    // manifest that gives none keeps the pages there were. True when the pages were replaced.
    bool readPages(const VoruzaDCXManifest& manifest);

    // The component id as one path segment; none for an id that would leave the package (".", "..") or is empty.
    static std::optional<std::string> pageSegment(const std::optional<std::string>& componentId);

protected:
    // A page of the kind's own class; none here, where pages have no kind.
    virtual std::shared_ptr<Page> makePage(const std::string&, unsigned long, const VoruzaDCXComponent&)
    {
        return nullptr;
    }
    // Whether a package of two nodes or fewer takes its first page's name.
    virtual bool takesPageName() const { return false; }

private:
    Pages pages_;
};

class VoruzaAssetVexelPage;
class VoruzaAssetStreloPage;
class VoruzaAssetPellocbookPage;

#define VORUZA_ASSET_PACKAGE_PAGE(PageClass, EqualName)                                                                \
    class PageClass : public VoruzaAssetPackageRenderablePageProtocol {                                                \
    public:                                                                                                            \
        using Ptr = std::shared_ptr<PageClass>;                                                                        \
        /* Nil for a component that names no page of the package. */                                                   \
        static Ptr initWithName(const std::string& name, unsigned long withPageNumber,                                 \
                                const VoruzaDCXComponent& withRendtionComponent,                                       \
                                const std::shared_ptr<VoruzaAssetPackagePages>& inPackage);                            \
        bool EqualName(const PageClass& other) const { return isEqualToFile(other); }                                  \
                                                                                                                       \
    protected:                                                                                                         \
        std::shared_ptr<VoruzaAsset> newRecord() const override { return std::make_shared<PageClass>(); }              \
    };

VORUZA_ASSET_PACKAGE_PAGE(VoruzaAssetVexelPage, isEqualToAssetVexelPage)
VORUZA_ASSET_PACKAGE_PAGE(VoruzaAssetStreloPage, isEqualToAssetStreloPage)
VORUZA_ASSET_PACKAGE_PAGE(VoruzaAssetPellocbookPage, isEqualToAssetPellocbookPage)
#undef VORUZA_ASSET_PACKAGE_PAGE

// A multi-page project of the vector drawing application.
class VoruzaAssetVexelFile : public VoruzaAssetPackagePages {
public:
    static std::shared_ptr<VoruzaAssetVexelFile> initWithResourceCollection(const CollectionPtr& collection,
                                                                            const CollectionPtr& parent);
    bool isEqualToVexelFile(const VoruzaAssetVexelFile& other) const { return isEqualToAsset(other); }

protected:
    std::shared_ptr<VoruzaAsset> newRecord() const override { return std::make_shared<VoruzaAssetVexelFile>(); }
    std::shared_ptr<Page> makePage(const std::string& name, unsigned long pageNumber,
                                   const VoruzaDCXComponent& component) override;
};

// A multi-page project of the ruler drawing application; one of two nodes or fewer takes its page's name.
class VoruzaAssetStreloFile : public VoruzaAssetPackagePages {
public:
    static std::shared_ptr<VoruzaAssetStreloFile> initWithResourceCollection(const CollectionPtr& collection,
                                                                             const CollectionPtr& parent);
    bool isEqualToStreloFile(const VoruzaAssetStreloFile& other) const { return isEqualToAsset(other); }

protected:
    std::shared_ptr<VoruzaAsset> newRecord() const override { return std::make_shared<VoruzaAssetStreloFile>(); }
    std::shared_ptr<Page> makePage(const std::string& name, unsigned long pageNumber,
                                   const VoruzaDCXComponent& component) override;
    bool takesPageName() const override { return true; }
};

// A multi-page project of this application.
class VoruzaAssetPellocbook : public VoruzaAssetPackagePages {
public:
    static std::shared_ptr<VoruzaAssetPellocbook> initWithResourceCollection(const CollectionPtr& collection,
                                                                             const CollectionPtr& parent);
    bool isEqualToPellocbook(const VoruzaAssetPellocbook& other) const { return isEqualToAsset(other); }

protected:
    std::shared_ptr<VoruzaAsset> newRecord() const override { return std::make_shared<VoruzaAssetPellocbook>(); }
    std::shared_ptr<Page> makePage(const std::string& name, unsigned long pageNumber,
                                   const VoruzaDCXComponent& component) override;
};
