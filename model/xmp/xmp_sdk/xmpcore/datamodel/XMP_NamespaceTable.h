#pragma once

// The registry of namespace URIs and their prefixes. Prefixes are kept with their trailing colon.
// Entries are never removed, so the texts handed out stay valid for the life of the process.

#include "model/xmp/xmp_sdk/xmpcore/utilities/XMP_LibUtils.h"

#include <functional>
#include <map>
#include <string>

class XMP_NamespaceTable {
public:
    XMP_NamespaceTable() = default;
    // Copies both maps under the source's read lock.
    XMP_NamespaceTable(const XMP_NamespaceTable& presets);
    XMP_NamespaceTable& operator=(const XMP_NamespaceTable&) = delete;
    virtual ~XMP_NamespaceTable() = default;

    // True when the prefix registered for the URI is the suggested one.
    bool Define(XMP_StringPtr uri, XMP_StringPtr suggPrefix, XMP_StringPtr* prefixPtr, XMP_StringLen* prefixLen);
    bool GetPrefix(XMP_StringPtr uri, XMP_StringPtr* prefixPtr, XMP_StringLen* prefixLen) const;
    bool GetURI(XMP_StringPtr prefix, XMP_StringPtr* uriPtr, XMP_StringLen* uriLen) const;

    // The number of registered URIs.
    size_t Count() const;

private:
    mutable XMP_ReadWriteLock lock;
    // Looked up by view, so that a lookup makes no copy of a long URI.
    std::map<std::string, std::string, std::less<>> uriToPrefixMap;
    std::map<std::string, std::string, std::less<>> prefixToURIMap;
};
