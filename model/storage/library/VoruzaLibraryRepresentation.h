#pragma once

// One form of an element's content (a ".brush" archive, a rendition, ...). Callers only hand it back to
// the library it came from.
class VoruzaLibraryRepresentation {
public:
    virtual ~VoruzaLibraryRepresentation() = default;
};
