#pragma once

#include "platform/foundation/objects/Value.h"

#include <string>

// Receives the catalogue's usage actions.
class VoruzaUXAppLibraryTrackerDelegate {
public:
    virtual ~VoruzaUXAppLibraryTrackerDelegate() = default;
    virtual void trackAction(const std::string& action, const ns::DictionaryPtr& data) = 0;
};

// What the container asks of its embedded list.
class VoruzaAppLibraryDisplayProtocol {
public:
    virtual ~VoruzaAppLibraryDisplayProtocol() = default;
    virtual void refreshAnimated(bool animated) = 0;
};

// A cell's ask for the store card of an application that is not installed.
class VoruzaAppLibraryCellDelegate {
public:
    virtual ~VoruzaAppLibraryCellDelegate() = default;
    virtual void presentStoreKitProductDetailsForAppId(const std::string& appId, const std::string& title) = 0;
};
using VoruzaAppLibraryTableViewCellDelegate = VoruzaAppLibraryCellDelegate;
using VoruzaAppLibraryCollectionViewCellDelegate = VoruzaAppLibraryCellDelegate;
