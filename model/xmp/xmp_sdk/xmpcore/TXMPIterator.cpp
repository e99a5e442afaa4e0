/*
 * Passes construction, Next and Skip to C-style wrappers and lets XMP_CheckWrapperResult throw
 * when a wrapper reports a failure. Copies share one core iterator through its reference count, so
 * a step taken through one copy moves the others too. Text returns through SetClientString, which
 * the wrapper receives as a callback.
 */
#include "model/xmp/xmp_sdk/xmpcore/TXMPIterator.hpp"

#include "model/xmp/xmp_sdk/xmpcore/wrappers/WXMPIterator.hpp"

template <class tStringObj>
void TXMPIterator<tStringObj>::SetClientString(void* clientPtr, XMP_StringPtr valuePtr, XMP_StringLen valueLen)
{
    static_cast<tStringObj*>(clientPtr)->assign(valuePtr, valueLen);
}

template <class tStringObj>
TXMPIterator<tStringObj>::TXMPIterator(const TXMPMeta<tStringObj>& xmpObj, XMP_StringPtr schemaNS,
                                       XMP_StringPtr propName, XMP_OptionBits options)
{
    WrapperResult wResult;
    WXMPIterator_PropCTor_1(xmpObj.GetInternalRef(), schemaNS, propName, options, &wResult);
    XMP_CheckWrapperResult(wResult);
    // Taken without an increment, as the new iterator arrives with the one reference that the
    // destructor gives back.
    iterRef = static_cast<XMPIteratorRef>(wResult.ptrResult);
}

template <class tStringObj>
TXMPIterator<tStringObj>::TXMPIterator(const TXMPMeta<tStringObj>& xmpObj, XMP_OptionBits options)
    : TXMPIterator(xmpObj, "", "", options)
{
}

template <class tStringObj>
TXMPIterator<tStringObj>::TXMPIterator(const TXMPIterator& original) : iterRef(original.iterRef)
{
    WXMPIterator_IncrementRefCount_1(iterRef);
}

template <class tStringObj> TXMPIterator<tStringObj>& TXMPIterator<tStringObj>::operator=(const TXMPIterator& rhs)
{
    XMPIteratorRef oldRef = iterRef;
    // Raised before the old reference is dropped, so that self-assignment cannot bring the count
    // to 0 in between.
    WXMPIterator_IncrementRefCount_1(rhs.iterRef);
    iterRef = rhs.iterRef;
    WXMPIterator_DecrementRefCount_1(oldRef);
    return *this;
}

template <class tStringObj> TXMPIterator<tStringObj>::~TXMPIterator()
{
    WXMPIterator_DecrementRefCount_1(iterRef);
    iterRef = nullptr;
}

template <class tStringObj>
bool TXMPIterator<tStringObj>::Next(tStringObj* schemaNS, tStringObj* propPath, tStringObj* propValue,
                                    XMP_OptionBits* options)
{
    WrapperResult wResult;
    WXMPIterator_Next_1(iterRef, schemaNS, propPath, propValue, options, SetClientString, &wResult);
    XMP_CheckWrapperResult(wResult);
    // False means the walk has ended; failures have already thrown above.
    return wResult.int32Result != 0;
}

template <class tStringObj> void TXMPIterator<tStringObj>::Skip(XMP_OptionBits options)
{
    WrapperResult wResult;
    WXMPIterator_Skip_1(iterRef, options, &wResult);
    XMP_CheckWrapperResult(wResult);
}

template class TXMPIterator<std::string>;
