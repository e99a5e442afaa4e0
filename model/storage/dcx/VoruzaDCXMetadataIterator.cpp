#include "model/storage/dcx/VoruzaDCXMetadataIterator.h"

std::shared_ptr<VoruzaDCXMetadataIterator>
VoruzaDCXMetadataIterator::make(const std::shared_ptr<VoruzaDCXMetadata>& xmp, const VoruzaDCXMetadataPath* path,
                                bool deep)
{
    auto meta = xmp ? xmp->_getXMPMeta() : nullptr;
    if (!meta)
        return nullptr;
    std::uint64_t options = deep ? 0 : VoruzaDCXXMPIterJustChildren;
    auto iter = path ? meta->iterator(path->schema(), path->name(), options)
                     : meta->iterator(std::nullopt, std::nullopt, options);
    return iter ? std::make_shared<VoruzaDCXMetadataIterator>(meta, std::move(iter)) : nullptr;
}

std::shared_ptr<VoruzaDCXMetadataIterator>
VoruzaDCXMetadataIterator::iteratorFromXMP(const std::shared_ptr<VoruzaDCXMetadata>& xmp)
{
    return make(xmp, nullptr, false);
}

std::shared_ptr<VoruzaDCXMetadataIterator>
VoruzaDCXMetadataIterator::deepIteratorFromXMP(const std::shared_ptr<VoruzaDCXMetadata>& xmp)
{
    return make(xmp, nullptr, true);
}

std::shared_ptr<VoruzaDCXMetadataIterator>
VoruzaDCXMetadataIterator::iteratorFromXMP(const std::shared_ptr<VoruzaDCXMetadata>& xmp,
                                           const VoruzaDCXMetadataPath& andPath)
{
    return make(xmp, &andPath, false);
}

std::shared_ptr<VoruzaDCXMetadataIterator>
VoruzaDCXMetadataIterator::deepIteratorFromXMP(const std::shared_ptr<VoruzaDCXMetadata>& xmp,
                                               const VoruzaDCXMetadataPath& andPath)
{
    return make(xmp, &andPath, true);
}

std::shared_ptr<VoruzaDCXMetadataIterator>
VoruzaDCXMetadataIterator::createFromXMP(const std::shared_ptr<VoruzaDCXMetadata>& xmp, bool deep)
{
    return make(xmp, nullptr, deep);
}

std::shared_ptr<VoruzaDCXMetadataIterator>
VoruzaDCXMetadataIterator::createFromXMP(const std::shared_ptr<VoruzaDCXMetadata>& xmp,
                                         const VoruzaDCXMetadataPath& andPath, bool deep)
{
    return make(xmp, &andPath, deep);
}

bool VoruzaDCXMetadataIterator::next()
{
    std::string schemaNS, propPath, propValue;
    std::uint64_t options = 0;
    if (!iter_->next(schemaNS, propPath, propValue, options)) {
        path_.reset();
        value_.reset();
        options_ = 0;
        return false;
    }
    // "dc:title" is the name "title"; a path whose first separator is "/" (or that has no prefix) stays whole.
    std::size_t colon = propPath.find(':');
    std::size_t slash = propPath.find('/');
    if (colon != std::string::npos && (slash == std::string::npos || colon < slash))
        propPath.erase(0, colon + 1);
    path_ = VoruzaDCXMetadataPath::createFromSchema(std::move(schemaNS), std::move(propPath));
    value_ = std::move(propValue);
    options_ = options;
    return true;
}

void VoruzaDCXMetadataIterator::skipSubtree()
{
    iter_->skip(VoruzaDCXXMPIterSkipSubtree);
}

void VoruzaDCXMetadataIterator::skipSiblings()
{
    iter_->skip(VoruzaDCXXMPIterSkipSiblings);
}
