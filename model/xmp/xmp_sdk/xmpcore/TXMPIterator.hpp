#pragma once

// The client side of an iterator: a counted reference to the core's iterator, which itself keeps a
// reference to the object it walks.

#include "model/xmp/xmp_sdk/xmpcore/TXMPMeta.hpp"

template <class tStringObj> class TXMPIterator {
public:
    TXMPIterator(const TXMPMeta<tStringObj>& xmpObj, XMP_StringPtr schemaNS, XMP_StringPtr propName,
                 XMP_OptionBits options = 0);
    TXMPIterator(const TXMPMeta<tStringObj>& xmpObj, XMP_OptionBits options = 0);
    TXMPIterator(const TXMPIterator& original);
    TXMPIterator& operator=(const TXMPIterator& rhs);
    virtual ~TXMPIterator();

    bool Next(tStringObj* schemaNS = nullptr, tStringObj* propPath = nullptr, tStringObj* propValue = nullptr,
              XMP_OptionBits* options = nullptr);
    void Skip(XMP_OptionBits options);

    static void SetClientString(void* clientPtr, XMP_StringPtr valuePtr, XMP_StringLen valueLen);

private:
    XMPIteratorRef iterRef;
};

extern template class TXMPIterator<std::string>;
