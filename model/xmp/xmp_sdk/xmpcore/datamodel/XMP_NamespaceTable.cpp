/*
 * Keeps namespace URIs and prefixes in two maps that Define fills together under the exclusive
 * lock. Lookups share the lock and hand out pointers into the map entries, which std::map never
 * moves when others are added. A URI keeps the first prefix it was given; later suggestions affect
 * only Define's result.
 */
#include "model/xmp/xmp_sdk/xmpcore/datamodel/XMP_NamespaceTable.h"

#include "model/xmp/xmp_sdk/xmpcore/datamodel/XMPCore_Impl.h"

#include <cstdio>
#include <string_view>

XMP_NamespaceTable::XMP_NamespaceTable(const XMP_NamespaceTable& presets)
{
    // Only the source needs locking, as no other thread can reach the object being built.
    XMP_AutoLock hold(&presets.lock, false);
    uriToPrefixMap = presets.uriToPrefixMap;
    prefixToURIMap = presets.prefixToURIMap;
}

bool XMP_NamespaceTable::Define(XMP_StringPtr uri, XMP_StringPtr suggPrefix, XMP_StringPtr* prefixPtr,
                                XMP_StringLen* prefixLen)
{
    XMP_AutoLock hold(&lock, true);

    std::string wanted = suggPrefix ? suggPrefix : "";
    if (wanted.empty() || wanted.back() != ':')
        wanted += ':';
    // Null, empty and ":" suggestions all arrive here as a lone colon.
    if (wanted.size() == 1)
        XMP_Throw("Empty XML name", kXMPErr_BadXPath);
    VerifySimpleXMLName(wanted.data(), wanted.data() + wanted.size() - 1);

    const std::string key = uri ? uri : "";
    auto pos = uriToPrefixMap.find(key);
    if (pos == uriToPrefixMap.end()) {
        std::string prefix = wanted;
        const std::string stem = wanted.substr(0, wanted.size() - 1);
        // Numbers a prefix that another URI holds: with "dc:" and "dc_1_:" taken, the next URI
        // suggesting "dc" gets "dc_2_:".
        for (int n = 1; prefixToURIMap.count(prefix) != 0; ++n) {
            char suffix[32];
            std::snprintf(suffix, sizeof(suffix), "_%d_:", n);
            prefix = stem + suffix;
        }
        prefixToURIMap.emplace(prefix, key);
        pos = uriToPrefixMap.emplace(key, prefix).first;
    }

    if (prefixPtr)
        *prefixPtr = pos->second.c_str();
    if (prefixLen)
        *prefixLen = static_cast<XMP_StringLen>(pos->second.size());
    // False when a clash added a suffix or the URI already had another prefix; the outputs are set
    // either way.
    return pos->second == wanted;
}

bool XMP_NamespaceTable::GetPrefix(XMP_StringPtr uri, XMP_StringPtr* prefixPtr, XMP_StringLen* prefixLen) const
{
    XMP_AutoLock hold(&lock, false);
    auto pos = uriToPrefixMap.find(std::string_view(uri ? uri : ""));
    if (pos == uriToPrefixMap.end())
        return false;
    if (prefixPtr)
        *prefixPtr = pos->second.c_str();
    if (prefixLen)
        *prefixLen = static_cast<XMP_StringLen>(pos->second.size());
    return true;
}

bool XMP_NamespaceTable::GetURI(XMP_StringPtr prefix, XMP_StringPtr* uriPtr, XMP_StringLen* uriLen) const
{
    std::string key = prefix ? prefix : "";
    if (key.empty())
        return false;
    // Lets "dc" and "dc:" find the same entry.
    if (key.back() != ':')
        key += ':';
    XMP_AutoLock hold(&lock, false);
    auto pos = prefixToURIMap.find(key);
    if (pos == prefixToURIMap.end())
        return false;
    if (uriPtr)
        *uriPtr = pos->second.c_str();
    if (uriLen)
        *uriLen = static_cast<XMP_StringLen>(pos->second.size());
    return true;
}

size_t XMP_NamespaceTable::Count() const
{
    XMP_AutoLock hold(&lock, false);
    return uriToPrefixMap.size();
}
