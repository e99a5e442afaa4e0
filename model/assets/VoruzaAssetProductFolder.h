#pragma once

#include "model/assets/VoruzaAssetFolder.h"

#include <memory>
#include <string>

class VoruzaAssetPackage;

// The applications whose packages lie under their own roots in storage ("assets/<path word>/").
enum VoruzaAssetProduct : long {
    VoruzaAssetProductVexel = 1,
    VoruzaAssetProductLibraries = 2,
    VoruzaAssetProductStrelo = 3,
    VoruzaAssetProductPelloc = 4,
};

// The root under which one application keeps its packages, listed page by page as package records of the
// class its path word names. Roots are neither created nor deleted here; blocks run on the main queue.
class VoruzaAssetProductFolder : public VoruzaAssetFolder {
public:
    using ProductPtr = std::shared_ptr<VoruzaAssetProductFolder>;

    // Use the class operations; public for make_shared.
    VoruzaAssetProductFolder() = default;
    // Newest first. Without a cloud, the default cloud.
    static ProductPtr rootForProduct(long product, const std::shared_ptr<VoruzaCloud>& inCloud);
    static ProductPtr rootForProduct(long product, const std::shared_ptr<VoruzaCloud>& inCloud, long orderedByField,
                                     long orderDirection);
    // A plain folder below "assets" for an href beginning with "/"; nil for any other. Without a cloud, the
    // default cloud.
    static VoruzaAssetFolder::Ptr folderFromHref(const std::string& href, const std::shared_ptr<VoruzaCloud>& inCloud);
    static VoruzaAssetFolder::Ptr folderFromHref(const std::string& href, const std::shared_ptr<VoruzaCloud>& inCloud,
                                                 long orderByField, long orderDirection);
    // "voruzavexel", "voruza-libraries", "voruza-strelo", "voruzapelloc"; empty for any other product.
    static std::string pathWordForProduct(long product);
    // The lower-cased word after the first "assets/" (any case) that a run of word characters, "-" and "_"
    // follows up to a "/"; empty without one.
    static std::string pathWordOfHref(const std::string& href);
    // A listed package directory as the record of the class its path word names; a plain package otherwise.
    static std::shared_ptr<VoruzaAssetPackage> packageForDirectory(const CollectionPtr& directory,
                                                                   const CollectionPtr& parent);

    // Only the child directories, as packages; the root is held until the page answers.
    void getNextPage(std::uint64_t limit, PageCompletion onCompletion, ErrorBlock onError) override;
    // Refused: code 2, nothing sent, no completion.
    static void create(const std::string& name, const VoruzaAssetFolder::Ptr& inFolder, FolderCompletion onCompletion,
                       ErrorBlock onError);
    static void createInCloud(const std::string& name, const VoruzaAssetFolder::Ptr& inFolder,
                              const std::shared_ptr<VoruzaCloud>& inCloud, FolderCompletion onCompletion,
                              ErrorBlock onError);
    void deleteAsset(DoneBlock onCompletion, ErrorBlock onError) override;

protected:
    std::shared_ptr<VoruzaAsset> newRecord() const override { return std::make_shared<VoruzaAssetProductFolder>(); }
};
