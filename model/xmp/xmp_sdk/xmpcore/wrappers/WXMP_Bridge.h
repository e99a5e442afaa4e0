#pragma once

// The wrapper side of the bridge: every exception becomes the result record, and nothing crosses.

#include "model/xmp/xmp_sdk/xmpcore/wrappers/WXMP_Catch.hpp"
#include "model/xmp/xmp_sdk/xmpcore/datamodel/XMPMeta.h"

#include <atomic>

// Stand-ins for outputs the client passed as null. One set per thread, so parallel readers do not
// write one shared variable.
extern thread_local XMP_OptionBits voidOptionBits;
extern thread_local XMP_Bool voidByte;
extern thread_local XMP_Int32 voidInt32;
extern thread_local XMP_Int64 voidInt64;
extern thread_local double voidDouble;
extern thread_local XMP_DateTime voidDateTime;
extern thread_local WrapperResult void_wResult;

inline XMPMeta* WXMP_Meta(XMPMetaRef ref)
{
    return reinterpret_cast<XMPMeta*>(ref);
}

inline XMPMetaRef WXMP_Ref(XMPMeta* meta)
{
    return reinterpret_cast<XMPMetaRef>(meta);
}

// Counts change under either lock kind (an iterator adds its reference under a read lock), so they
// are atomic.
inline XMP_Int32 WXMP_AddRef(XMP_Int32& count, XMP_Int32 delta)
{
    return std::atomic_ref<XMP_Int32>(count).fetch_add(delta) + delta;
}

inline void WXMP_CheckSchema(XMP_StringPtr schemaNS)
{
    if (!schemaNS || !*schemaNS)
        XMP_Throw("Empty schema namespace URI", kXMPErr_BadSchema);
}

inline void WXMP_CheckName(XMP_StringPtr name, XMP_StringPtr message)
{
    if (!name || !*name)
        XMP_Throw(message, kXMPErr_BadXPath);
}

inline void WXMP_CheckNS(XMP_StringPtr ns, XMP_StringPtr message)
{
    if (!ns || !*ns)
        XMP_Throw(message, kXMPErr_BadSchema);
}

inline XMP_StringPtr WXMP_OrEmpty(XMP_StringPtr text)
{
    return text ? text : "";
}

inline void WXMP_Deliver(void* client, SetClientStringProc SetClientString, XMP_StringPtr text, XMP_StringLen length)
{
    if (client)
        SetClientString(client, text, length);
}

inline void WXMP_Deliver(void* client, SetClientStringProc SetClientString, const XMP_VarString& text)
{
    if (client)
        SetClientString(client, text.data(), static_cast<XMP_StringLen>(text.size()));
}
