#pragma once

#include "platform/foundation/objects/Object.h"

#include <memory>
#include <vector>

// The root of the kit's row objects: it marks an object as a row of a kit list.
class GXTableItem : public ns::Object {
public:
    static std::shared_ptr<GXTableItem> create() { return std::make_shared<GXTableItem>(); }
};

// A row of a kit list: a table item or any object the list's own cells understand.
using GXRowObject = std::shared_ptr<ns::Object>;

// One section's rows, as an entry of a sectioned list's items.
class GXTableSection : public ns::Object {
public:
    explicit GXTableSection(std::vector<GXRowObject> rows = {}) : rows(std::move(rows)) {}
    static std::shared_ptr<GXTableSection> create(std::vector<GXRowObject> rows = {})
    {
        return std::make_shared<GXTableSection>(std::move(rows));
    }
    std::vector<GXRowObject> rows;
};
