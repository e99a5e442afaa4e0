/*
 * Exposes XMPIterator through C functions that take opaque references, with locking and reference
 * counts handled here. Creating an iterator takes a reference on the object it walks, and dropping
 * the last iterator reference gives it back. Next and Skip lock the iterator for writing first and
 * then the object for reading; keep that order in new functions, since mixed orders can deadlock.
 */
#include "model/xmp/xmp_sdk/xmpcore/wrappers/WXMPIterator.hpp"

#include "model/xmp/xmp_sdk/xmpcore/wrappers/WXMPMeta.hpp"
#include "model/xmp/xmp_sdk/xmpcore/wrappers/WXMP_Bridge.h"
#include "model/xmp/xmp_sdk/xmpcore/datamodel/XMPIterator.h"

#include <memory>

namespace {

XMPIterator* IterOf(XMPIteratorRef ref)
{
    return reinterpret_cast<XMPIterator*>(ref);
}

// The iterator stores a const pointer, but locking the object and dropping its reference need a
// mutable one.
XMPMeta* MetaOf(const XMPIterator* iter)
{
    return const_cast<XMPMeta*>(iter->info.xmpObj);
}

} // namespace

extern "C" {

void WXMPIterator_PropCTor_1(XMPMetaRef xmpRef, XMP_StringPtr schemaNS, XMP_StringPtr propName, XMP_OptionBits options,
                             WrapperResult* wResult)
{
    XMPMeta* meta = WXMP_Meta(xmpRef);
    XMP_AutoLock metaLock(&meta->lock, false);
    WXMP_Bridge(wResult, [&] {
        // The unique_ptr frees the iterator if a later step throws; ownership passes to the caller
        // only at release().
        auto iter = std::make_unique<XMPIterator>(*meta, WXMP_OrEmpty(schemaNS), WXMP_OrEmpty(propName), options);
        iter->clientRefs = 1;
        // The walk keeps the object alive: a client that drops its TXMPMeta first still iterates safely.
        WXMP_AddRef(meta->clientRefs, 1);
        wResult->ptrResult = iter.release();
    });
}

void WXMPIterator_IncrementRefCount_1(XMPIteratorRef iterRef)
{
    XMPIterator* iter = IterOf(iterRef);
    XMP_AutoLock iterLock(&iter->lock, true);
    void_wResult.errMessage = nullptr;
    ++iter->clientRefs;
}

void WXMPIterator_DecrementRefCount_1(XMPIteratorRef iterRef)
{
    XMPIterator* iter = IterOf(iterRef);
    XMP_AutoLock iterLock(&iter->lock, true);
    void_wResult.errMessage = nullptr;
    --iter->clientRefs;
    if (iter->clientRefs <= 0) {
        // The lock is a member of the iterator, so it must be released before the delete. Nulling
        // the guard's pointer keeps its destructor from touching freed memory.
        iterLock.lock->Release();
        iterLock.lock = nullptr;
        // Read before the delete, because the pointer lives inside the iterator.
        XMPMeta* meta = MetaOf(iter);
        delete iter;
        if (meta)
            WXMPMeta_DecrementRefCount_1(WXMP_Ref(meta));
    }
}

void WXMPIterator_Next_1(XMPIteratorRef iterRef, void* schemaNS, void* propPath, void* propValue,
                         XMP_OptionBits* propOptions, SetClientStringProc SetClientString, WrapperResult* wResult)
{
    XMPIterator* iter = IterOf(iterRef);
    // Exclusive even though the tree is only read, since stepping changes the iterator's own
    // position.
    XMP_AutoLock iterLock(&iter->lock, true);
    WXMP_Bridge(wResult, [&] {
        XMPMeta* meta = MetaOf(iter);
        // With no object the guard gets null and locks nothing.
        XMP_AutoLock metaLock(meta ? &meta->lock : nullptr, false);
        XMP_StringPtr ns = nullptr, path = nullptr, value = nullptr;
        XMP_StringLen nsLen = 0, pathLen = 0, valueLen = 0;
        const bool found =
            iter->Next(&ns, &nsLen, &path, &pathLen, &value, &valueLen, propOptions ? propOptions : &voidOptionBits);
        // Zero tells the caller the walk is over; the client's strings are then left untouched.
        wResult->int32Result = found;
        if (found) {
            // Delivery happens with both locks still held, so no other call through these wrappers
            // can advance the iterator while its strings are being passed on.
            WXMP_Deliver(schemaNS, SetClientString, ns, nsLen);
            WXMP_Deliver(propPath, SetClientString, path, pathLen);
            WXMP_Deliver(propValue, SetClientString, value, valueLen);
        }
    });
}

void WXMPIterator_Skip_1(XMPIteratorRef iterRef, XMP_OptionBits options, WrapperResult* wResult)
{
    XMPIterator* iter = IterOf(iterRef);
    XMP_AutoLock iterLock(&iter->lock, true);
    WXMP_Bridge(wResult, [&] {
        XMPMeta* meta = MetaOf(iter);
        XMP_AutoLock metaLock(meta ? &meta->lock : nullptr, false);
        iter->Skip(options);
    });
}

} // extern "C"
