#include "model/assets/VoruzaSelection.h"

#include "model/assets/VoruzaAssetFile.h"
#include "model/assets/VoruzaAssetPackage.h"

VoruzaSelectionAssetFile::VoruzaSelectionAssetFile(std::shared_ptr<VoruzaAssetFile> file)
    : VoruzaSelectionAsset(std::move(file))
{
}

std::shared_ptr<VoruzaAssetFile> VoruzaSelectionAssetFile::selectedItem() const
{
    return std::dynamic_pointer_cast<VoruzaAssetFile>(VoruzaSelectionAsset::selectedItem());
}

void VoruzaSelectionAssetFile::setSelectedItem(std::shared_ptr<VoruzaAssetFile> file)
{
    VoruzaSelectionAsset::setSelectedItem(std::move(file));
}

// Each page selection holds its package in the common slot, as the class it was given.

VoruzaSelectionVexelAsset::VoruzaSelectionVexelAsset(std::shared_ptr<VoruzaAssetVexelFile> vexelFile,
                                                     std::int64_t pageIndex)
    : VoruzaSelectionPackageAsset(std::move(vexelFile), pageIndex)
{
}

std::shared_ptr<VoruzaAssetVexelFile> VoruzaSelectionVexelAsset::selectedItem() const
{
    return std::static_pointer_cast<VoruzaAssetVexelFile>(VoruzaSelectionPackageAsset::selectedItem());
}

void VoruzaSelectionVexelAsset::setSelectedItem(std::shared_ptr<VoruzaAssetVexelFile> vexelFile)
{
    setPackage(std::move(vexelFile));
}

VoruzaSelectionStreloAsset::VoruzaSelectionStreloAsset(std::shared_ptr<VoruzaAssetStreloFile> streloFile,
                                                       std::int64_t pageIndex)
    : VoruzaSelectionPackageAsset(std::move(streloFile), pageIndex)
{
}

std::shared_ptr<VoruzaAssetStreloFile> VoruzaSelectionStreloAsset::selectedItem() const
{
    return std::static_pointer_cast<VoruzaAssetStreloFile>(VoruzaSelectionPackageAsset::selectedItem());
}

void VoruzaSelectionStreloAsset::setSelectedItem(std::shared_ptr<VoruzaAssetStreloFile> streloFile)
{
    setPackage(std::move(streloFile));
}

VoruzaSelectionPellocAsset::VoruzaSelectionPellocAsset(std::shared_ptr<VoruzaAssetPellocbook> pellocbook,
                                                       std::int64_t pageIndex)
    : VoruzaSelectionPackageAsset(std::move(pellocbook), pageIndex)
{
}

std::shared_ptr<VoruzaAssetPellocbook> VoruzaSelectionPellocAsset::selectedItem() const
{
    return std::static_pointer_cast<VoruzaAssetPellocbook>(VoruzaSelectionPackageAsset::selectedItem());
}

void VoruzaSelectionPellocAsset::setSelectedItem(std::shared_ptr<VoruzaAssetPellocbook> pellocbook)
{
    setPackage(std::move(pellocbook));
}
