#pragma once

#include "model/storage/dcx/VoruzaDCXMetadata.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

// Walks the XMP properties of a metadata object through the toolkit's iterator. One thread at a time.
class VoruzaDCXMetadataIterator {
public:
    // Over the top level only, or (deep) over every node; nil for metadata without a toolkit object.
    static std::shared_ptr<VoruzaDCXMetadataIterator> iteratorFromXMP(const std::shared_ptr<VoruzaDCXMetadata>& xmp);
    static std::shared_ptr<VoruzaDCXMetadataIterator>
    deepIteratorFromXMP(const std::shared_ptr<VoruzaDCXMetadata>& xmp);
    // Limited to the one property.
    static std::shared_ptr<VoruzaDCXMetadataIterator> iteratorFromXMP(const std::shared_ptr<VoruzaDCXMetadata>& xmp,
                                                                      const VoruzaDCXMetadataPath& andPath);
    static std::shared_ptr<VoruzaDCXMetadataIterator> deepIteratorFromXMP(const std::shared_ptr<VoruzaDCXMetadata>& xmp,
                                                                          const VoruzaDCXMetadataPath& andPath);
    static std::shared_ptr<VoruzaDCXMetadataIterator> createFromXMP(const std::shared_ptr<VoruzaDCXMetadata>& xmp,
                                                                    bool deep);
    static std::shared_ptr<VoruzaDCXMetadataIterator> createFromXMP(const std::shared_ptr<VoruzaDCXMetadata>& xmp,
                                                                    const VoruzaDCXMetadataPath& andPath, bool deep);

    VoruzaDCXMetadataIterator(std::shared_ptr<VoruzaDCXXMPMeta> meta, std::unique_ptr<VoruzaDCXXMPIterator> iter)
        : meta_(std::move(meta)), iter_(std::move(iter))
    {
    }

    // Advances; false at the end, with no path, no value and no options.
    bool next();
    void skipSubtree();
    void skipSiblings();

    const std::shared_ptr<VoruzaDCXMetadataPath>& path() const { return path_; }
    const std::optional<std::string>& value() const { return value_; }
    std::uint64_t options() const { return options_; }

private:
    static std::shared_ptr<VoruzaDCXMetadataIterator> make(const std::shared_ptr<VoruzaDCXMetadata>& xmp,
                                                           const VoruzaDCXMetadataPath* path, bool deep);

    // The toolkit iterator walks this object, so it lives as long as the iterator.
    std::shared_ptr<VoruzaDCXXMPMeta> meta_;
    std::unique_ptr<VoruzaDCXXMPIterator> iter_;
    std::shared_ptr<VoruzaDCXMetadataPath> path_;
    std::optional<std::string> value_;
    std::uint64_t options_ = 0;
};
