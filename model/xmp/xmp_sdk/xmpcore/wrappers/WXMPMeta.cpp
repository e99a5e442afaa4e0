/*
 * Flat C entry points through which a client works on XMPMeta objects by opaque reference, with
 * errors carried in a WrapperResult instead of exceptions. A call that takes an object first locks
 * it through ObjLock and then, except for the reference-count pair, runs its body inside
 * WXMP_Bridge, where names are checked before the XMPMeta method is reached. Flags and counts come
 * back in int32Result, new objects in ptrResult, and strings through the client's SetClientString.
 * Objects live by a client count, and the decrement that empties it deletes the object.
 * Thread-local variables take the outputs a caller left out.
 */
#include "model/xmp/xmp_sdk/xmpcore/wrappers/WXMPMeta.hpp"

#include "model/xmp/xmp_sdk/xmpcore/wrappers/WXMP_Bridge.h"

#include <memory>
#include <set>
#include <string>

// Takes the option bits when a caller passes null for them. It is per thread because calls that
// only read may run side by side, and two of them writing one shared variable would be a data
// race. Nothing in this file reads it back.
thread_local XMP_OptionBits voidOptionBits = 0;
// This and the next four take typed values the caller did not ask for, so a typed getter can be
// called just to learn whether a property is there and converts. Whatever is left in them is stale
// and must not be used as a result.
thread_local XMP_Bool voidByte = 0;
thread_local XMP_Int32 voidInt32 = 0;
thread_local XMP_Int64 voidInt64 = 0;
thread_local double voidDouble = 0.0;
thread_local XMP_DateTime voidDateTime;
// Result record for the reference-count pair, whose signatures have no WrapperResult of their own.
// They clear only its errMessage.
thread_local WrapperResult void_wResult;

// Gives an error text a lifetime that outlasts the buffer it came in. A repeated message finds its
// existing entry, so the store grows with the number of distinct texts, not with the number of
// errors. The pointer belongs to the set: it must not be freed, and it dies with the thread that
// made it.
XMP_StringPtr WXMP_KeepMessage(const char* text)
{
    // Kept for the thread's life: an XMP_Error thrown from it may be read long after the call.
    thread_local std::set<std::string> messages;
    try {
        // Set entries do not move when others are added, so pointers handed out earlier stay good.
        // emplace returns the entry whether it is new or already there: keeping "Bad" twice gives
        // the same address both times. Null is turned into an empty text first, since a
        // std::string must not be built from null.
        return messages.emplace(text ? text : "").first->c_str();
    } catch (...) {
        // Out of memory while keeping a message: the error still goes out, with no text.
        return "";
    }
}

namespace {

// Lets the getters pass a writable address in either case. The bits go straight to the caller's
// variable, or to the thread's spare one for null, with no copying afterwards.
XMP_OptionBits* OrVoid(XMP_OptionBits* options)
{
    return options ? options : &voidOptionBits;
}

// The reads and writes of one object hold its lock for the whole call.
struct ObjLock {
    // Resolves the reference, then waits for the object's lock. It is built outside the
    // WXMP_Bridge body so that it outlives it: a string found in the object is handed to the
    // client before the lock goes.
    ObjLock(XMPMetaRef ref, bool forWriting) : meta(WXMP_Meta(ref)), lock(&meta->lock, forWriting) {}
    // Must stay declared before lock: members are initialised in order of declaration, and lock is
    // built from meta->lock.
    XMPMeta* meta;
    // Released when the ObjLock goes out of scope; only the decrement call lets go of it earlier.
    XMP_AutoLock lock;
};

} // namespace

extern "C" {

// Works before any object exists, so there is nothing to lock.
void WXMPMeta_Initialize_1(XMP_AllocateProc allocProc, XMP_DeleteProc deleteProc, WrapperResult* wResult)
{
    WXMP_Bridge(wResult, [&] {
        // True when just one of the two is null. An allocate function without a delete function
        // gives false != true, which throws; null for both gives true != true, which passes.
        // Memory from one allocator must not be freed by another's routine.
        if ((allocProc == nullptr) != (deleteProc == nullptr))
            XMP_Throw("The allocate/delete functions must be provided together or not at all", kXMPErr_BadParam);
        // A 0 here means XMPMeta::Initialize reported failure without throwing, so the caller has
        // to look at it even when there is no error message.
        wResult->int32Result = XMPMeta::Initialize(allocProc, deleteProc) ? 1 : 0;
    });
}

// Hands out an object that has already been given one reference, to be returned later through
// WXMPMeta_DecrementRefCount_1. No lock is taken, as no other thread can know the object yet.
void WXMPMeta_CTor_1(WrapperResult* wResult)
{
    WXMP_Bridge(wResult, [&] {
        // The unique_ptr deletes the object if a later step throws. After release() the client
        // count alone decides how long it lives.
        auto meta = std::make_unique<XMPMeta>();
        WXMP_AddRef(meta->clientRefs, 1);
        wResult->ptrResult = meta.release();
    });
}

// For a client that copies its reference: each copy needs one increment, matched later by one
// decrement. The caller must already hold a reference, or the object could be deleted while this
// call waits for its lock. The count is changed under the write lock like the rest of the object.
void WXMPMeta_IncrementRefCount_1(XMPMetaRef xmpRef)
{
    ObjLock obj(xmpRef, true);
    void_wResult.errMessage = nullptr;
    WXMP_AddRef(obj.meta->clientRefs, 1);
}

// Drops one reference and deletes the object when none is left; after that xmpRef points nowhere.
// With a count of 2 it falls to 1 and the object stays, with a count of 1 it falls to 0 and the
// object is deleted.
void WXMPMeta_DecrementRefCount_1(XMPMetaRef xmpRef)
{
    ObjLock obj(xmpRef, true);
    void_wResult.errMessage = nullptr;
    // The test is <= 0 and not == 0, so a count that already stood at 0 goes to -1 and still
    // deletes the object.
    if (WXMP_AddRef(obj.meta->clientRefs, -1) <= 0) {
        // The lock is a member of the object, so it has to be released while the object still
        // exists.
        obj.lock.lock->Release();
        // Stops the XMP_AutoLock destructor, which runs when this function ends, from releasing
        // the lock a second time in memory that the delete has freed.
        obj.lock.lock = nullptr;
        delete obj.meta;
    }
}

// Registration is a static XMPMeta function and concerns all objects, so there is no reference to
// pass and no object lock.
void WXMPMeta_RegisterNamespace_1(XMP_StringPtr namespaceURI, XMP_StringPtr suggestedPrefix, void* registeredPrefix,
                                  SetClientStringProc SetClientString, WrapperResult* wResult)
{
    WXMP_Bridge(wResult, [&] {
        WXMP_CheckNS(namespaceURI, "Empty namespace URI");
        WXMP_CheckNS(suggestedPrefix, "Empty suggested prefix");
        XMP_StringPtr prefix = nullptr;
        XMP_StringLen prefixLen = 0;
        // The prefix that comes back can differ from the suggested one, for instance when that one
        // is already bound to another URI.
        const bool suggested = XMPMeta::RegisterNamespace(namespaceURI, suggestedPrefix, &prefix, &prefixLen);
        wResult->int32Result = suggested ? 1 : 0;
        // Delivered whatever the flag says, unlike the getters' strings, because the client must
        // go on with the prefix that is really registered.
        WXMP_Deliver(registeredPrefix, SetClientString, prefix, prefixLen);
    });
}

// Sets the pattern for the string getters: read lock, name checks, lookup, delivery. A missing
// property is not an error: int32Result is 0 and propValue is not delivered.
void WXMPMeta_GetProperty_1(XMPMetaRef xmpRef, XMP_StringPtr schemaNS, XMP_StringPtr propName, void* propValue,
                            XMP_OptionBits* options, SetClientStringProc SetClientString, WrapperResult* wResult)
{
    ObjLock obj(xmpRef, false);
    // The checks belong inside the bridge because they report by throwing, and an exception must
    // not travel out into a C caller.
    WXMP_Bridge(wResult, [&] {
        WXMP_CheckSchema(schemaNS);
        WXMP_CheckName(propName, "Empty property name");
        XMP_StringPtr value = nullptr;
        XMP_StringLen valueLen = 0;
        const bool found = obj.meta->GetProperty(schemaNS, propName, &value, &valueLen, OrVoid(options));
        wResult->int32Result = found;
        // For a missing property value may still be null, so there is nothing to deliver.
        if (found)
            WXMP_Deliver(propValue, SetClientString, value, valueLen);
    });
}

// itemIndex goes on without a range check here. XMP array indexes start at 1, not 0, so the first
// item is 1.
void WXMPMeta_GetArrayItem_1(XMPMetaRef xmpRef, XMP_StringPtr schemaNS, XMP_StringPtr arrayName, XMP_Index itemIndex,
                             void* itemValue, XMP_OptionBits* options, SetClientStringProc SetClientString,
                             WrapperResult* wResult)
{
    ObjLock obj(xmpRef, false);
    WXMP_Bridge(wResult, [&] {
        WXMP_CheckSchema(schemaNS);
        WXMP_CheckName(arrayName, "Empty array name");
        XMP_StringPtr value = nullptr;
        XMP_StringLen valueLen = 0;
        const bool found = obj.meta->GetArrayItem(schemaNS, arrayName, itemIndex, &value, &valueLen, OrVoid(options));
        wResult->int32Result = found;
        if (found)
            WXMP_Deliver(itemValue, SetClientString, value, valueLen);
    });
}

// A field has a namespace of its own, which may differ from that of the struct, so four names are
// needed. They are checked from left to right and the first bad one decides the error.
void WXMPMeta_GetStructField_1(XMPMetaRef xmpRef, XMP_StringPtr schemaNS, XMP_StringPtr structName,
                               XMP_StringPtr fieldNS, XMP_StringPtr fieldName, void* fieldValue,
                               XMP_OptionBits* options, SetClientStringProc SetClientString, WrapperResult* wResult)
{
    ObjLock obj(xmpRef, false);
    WXMP_Bridge(wResult, [&] {
        WXMP_CheckSchema(schemaNS);
        WXMP_CheckName(structName, "Empty struct name");
        WXMP_CheckNS(fieldNS, "Empty field namespace URI");
        WXMP_CheckName(fieldName, "Empty field name");
        XMP_StringPtr value = nullptr;
        XMP_StringLen valueLen = 0;
        const bool found =
            obj.meta->GetStructField(schemaNS, structName, fieldNS, fieldName, &value, &valueLen, OrVoid(options));
        wResult->int32Result = found;
        if (found)
            WXMP_Deliver(fieldValue, SetClientString, value, valueLen);
    });
}

// Same path as the struct field getter, for a qualifier attached to a property, such as the
// xml:lang of an alt-text item.
void WXMPMeta_GetQualifier_1(XMPMetaRef xmpRef, XMP_StringPtr schemaNS, XMP_StringPtr propName, XMP_StringPtr qualNS,
                             XMP_StringPtr qualName, void* qualValue, XMP_OptionBits* options,
                             SetClientStringProc SetClientString, WrapperResult* wResult)
{
    ObjLock obj(xmpRef, false);
    WXMP_Bridge(wResult, [&] {
        WXMP_CheckSchema(schemaNS);
        WXMP_CheckName(propName, "Empty property name");
        WXMP_CheckNS(qualNS, "Empty qualifier namespace URI");
        WXMP_CheckName(qualName, "Empty qualifier name");
        XMP_StringPtr value = nullptr;
        XMP_StringLen valueLen = 0;
        const bool found =
            obj.meta->GetQualifier(schemaNS, propName, qualNS, qualName, &value, &valueLen, OrVoid(options));
        wResult->int32Result = found;
        if (found)
            WXMP_Deliver(qualValue, SetClientString, value, valueLen);
    });
}

// propValue is passed on without a check, since null has a meaning: arrays and structs have no
// text of their own and are described by options. The write lock keeps readers from seeing a
// half-changed tree.
void WXMPMeta_SetProperty_1(XMPMetaRef xmpRef, XMP_StringPtr schemaNS, XMP_StringPtr propName, XMP_StringPtr propValue,
                            XMP_OptionBits options, WrapperResult* wResult)
{
    ObjLock obj(xmpRef, true);
    WXMP_Bridge(wResult, [&] {
        WXMP_CheckSchema(schemaNS);
        WXMP_CheckName(propName, "Empty property name");
        obj.meta->SetProperty(schemaNS, propName, propValue, options);
    });
}

// options describes the item. There is no option word for the array itself, as there is in
// WXMPMeta_AppendArrayItem_1.
void WXMPMeta_SetArrayItem_1(XMPMetaRef xmpRef, XMP_StringPtr schemaNS, XMP_StringPtr arrayName, XMP_Index itemIndex,
                             XMP_StringPtr itemValue, XMP_OptionBits options, WrapperResult* wResult)
{
    ObjLock obj(xmpRef, true);
    WXMP_Bridge(wResult, [&] {
        WXMP_CheckSchema(schemaNS);
        WXMP_CheckName(arrayName, "Empty array name");
        obj.meta->SetArrayItem(schemaNS, arrayName, itemIndex, itemValue, options);
    });
}

// arrayOptions gives the form of the array in case it has to be created, options that of the new
// item. Both have the same type, so the compiler will not notice if they are swapped.
void WXMPMeta_AppendArrayItem_1(XMPMetaRef xmpRef, XMP_StringPtr schemaNS, XMP_StringPtr arrayName,
                                XMP_OptionBits arrayOptions, XMP_StringPtr itemValue, XMP_OptionBits options,
                                WrapperResult* wResult)
{
    ObjLock obj(xmpRef, true);
    WXMP_Bridge(wResult, [&] {
        WXMP_CheckSchema(schemaNS);
        WXMP_CheckName(arrayName, "Empty array name");
        obj.meta->AppendArrayItem(schemaNS, arrayName, arrayOptions, itemValue, options);
    });
}

// Only the names are checked; fieldValue is not, because an empty text is a proper value.
void WXMPMeta_SetStructField_1(XMPMetaRef xmpRef, XMP_StringPtr schemaNS, XMP_StringPtr structName,
                               XMP_StringPtr fieldNS, XMP_StringPtr fieldName, XMP_StringPtr fieldValue,
                               XMP_OptionBits options, WrapperResult* wResult)
{
    ObjLock obj(xmpRef, true);
    WXMP_Bridge(wResult, [&] {
        WXMP_CheckSchema(schemaNS);
        WXMP_CheckName(structName, "Empty struct name");
        WXMP_CheckNS(fieldNS, "Empty field namespace URI");
        WXMP_CheckName(fieldName, "Empty field name");
        obj.meta->SetStructField(schemaNS, structName, fieldNS, fieldName, fieldValue, options);
    });
}

// Makes the same four checks in the same order as WXMPMeta_GetQualifier_1, so a bad name gives the
// same error for reading and writing.
void WXMPMeta_SetQualifier_1(XMPMetaRef xmpRef, XMP_StringPtr schemaNS, XMP_StringPtr propName, XMP_StringPtr qualNS,
                             XMP_StringPtr qualName, XMP_StringPtr qualValue, XMP_OptionBits options,
                             WrapperResult* wResult)
{
    ObjLock obj(xmpRef, true);
    WXMP_Bridge(wResult, [&] {
        WXMP_CheckSchema(schemaNS);
        WXMP_CheckName(propName, "Empty property name");
        WXMP_CheckNS(qualNS, "Empty qualifier namespace URI");
        WXMP_CheckName(qualName, "Empty qualifier name");
        obj.meta->SetQualifier(schemaNS, propName, qualNS, qualName, qualValue, options);
    });
}

// Sets no flag, so the caller cannot tell from the result whether there was anything to delete.
void WXMPMeta_DeleteProperty_1(XMPMetaRef xmpRef, XMP_StringPtr schemaNS, XMP_StringPtr propName,
                               WrapperResult* wResult)
{
    ObjLock obj(xmpRef, true);
    WXMP_Bridge(wResult, [&] {
        WXMP_CheckSchema(schemaNS);
        WXMP_CheckName(propName, "Empty property name");
        obj.meta->DeleteProperty(schemaNS, propName);
    });
}

// An empty schema or name is reported as an error, not as "does not exist", so errMessage has to
// be read before int32Result.
void WXMPMeta_DoesPropertyExist_1(XMPMetaRef xmpRef, XMP_StringPtr schemaNS, XMP_StringPtr propName,
                                  WrapperResult* wResult)
{
    ObjLock obj(xmpRef, false);
    WXMP_Bridge(wResult, [&] {
        WXMP_CheckSchema(schemaNS);
        WXMP_CheckName(propName, "Empty property name");
        wResult->int32Result = obj.meta->DoesPropertyExist(schemaNS, propName);
    });
}

void WXMPMeta_DoesArrayItemExist_1(XMPMetaRef xmpRef, XMP_StringPtr schemaNS, XMP_StringPtr arrayName,
                                   XMP_Index itemIndex, WrapperResult* wResult)
{
    ObjLock obj(xmpRef, false);
    WXMP_Bridge(wResult, [&] {
        WXMP_CheckSchema(schemaNS);
        WXMP_CheckName(arrayName, "Empty array name");
        wResult->int32Result = obj.meta->DoesArrayItemExist(schemaNS, arrayName, itemIndex);
    });
}

void WXMPMeta_DoesStructFieldExist_1(XMPMetaRef xmpRef, XMP_StringPtr schemaNS, XMP_StringPtr structName,
                                     XMP_StringPtr fieldNS, XMP_StringPtr fieldName, WrapperResult* wResult)
{
    ObjLock obj(xmpRef, false);
    WXMP_Bridge(wResult, [&] {
        WXMP_CheckSchema(schemaNS);
        WXMP_CheckName(structName, "Empty struct name");
        WXMP_CheckNS(fieldNS, "Empty field namespace URI");
        WXMP_CheckName(fieldName, "Empty field name");
        wResult->int32Result = obj.meta->DoesStructFieldExist(schemaNS, structName, fieldNS, fieldName);
    });
}

// Looks up an alt-text item by language. actualLang tells which item was chosen, as it need not be
// the language asked for: a request for en-GB may be answered with x-default.
void WXMPMeta_GetLocalizedText_1(XMPMetaRef xmpRef, XMP_StringPtr schemaNS, XMP_StringPtr altTextName,
                                 XMP_StringPtr genericLang, XMP_StringPtr specificLang, void* actualLang,
                                 void* itemValue, XMP_OptionBits* options, SetClientStringProc SetClientString,
                                 WrapperResult* wResult)
{
    ObjLock obj(xmpRef, false);
    WXMP_Bridge(wResult, [&] {
        WXMP_CheckSchema(schemaNS);
        WXMP_CheckName(altTextName, "Empty array name");
        // specificLang is required, so null and empty both throw. genericLang is optional: it goes
        // through WXMP_OrEmpty, and null counts as none given.
        if (!specificLang || !*specificLang)
            XMP_Throw("Empty specific language", kXMPErr_BadParam);
        XMP_StringPtr lang = nullptr;
        XMP_StringLen langLen = 0;
        XMP_StringPtr value = nullptr;
        XMP_StringLen valueLen = 0;
        const bool found = obj.meta->GetLocalizedText(schemaNS, altTextName, WXMP_OrEmpty(genericLang), specificLang,
                                                      &lang, &langLen, &value, &valueLen, OrVoid(options));
        wResult->int32Result = found;
        if (found) {
            // Both strings are delivered under one lock, so the language and the text belong to
            // the same item.
            WXMP_Deliver(actualLang, SetClientString, lang, langLen);
            WXMP_Deliver(itemValue, SetClientString, value, valueLen);
        }
    });
}

// A null itemValue is written as an empty text, whereas WXMPMeta_SetProperty_1 passes null on.
void WXMPMeta_SetLocalizedText_1(XMPMetaRef xmpRef, XMP_StringPtr schemaNS, XMP_StringPtr altTextName,
                                 XMP_StringPtr genericLang, XMP_StringPtr specificLang, XMP_StringPtr itemValue,
                                 XMP_OptionBits options, WrapperResult* wResult)
{
    ObjLock obj(xmpRef, true);
    WXMP_Bridge(wResult, [&] {
        WXMP_CheckSchema(schemaNS);
        WXMP_CheckName(altTextName, "Empty array name");
        if (!specificLang || !*specificLang)
            XMP_Throw("Empty specific language", kXMPErr_BadParam);
        obj.meta->SetLocalizedText(schemaNS, altTextName, WXMP_OrEmpty(genericLang), specificLang,
                                   WXMP_OrEmpty(itemValue), options);
    });
}

// Follows the same language rule as the getter and setter: the specific language must be given,
// the generic one may be null.
void WXMPMeta_DeleteLocalizedText_1(XMPMetaRef xmpRef, XMP_StringPtr schemaNS, XMP_StringPtr altTextName,
                                    XMP_StringPtr genericLang, XMP_StringPtr specificLang, WrapperResult* wResult)
{
    ObjLock obj(xmpRef, true);
    WXMP_Bridge(wResult, [&] {
        WXMP_CheckSchema(schemaNS);
        WXMP_CheckName(altTextName, "Empty array name");
        if (!specificLang || !*specificLang)
            XMP_Throw("Empty specific language", kXMPErr_BadParam);
        obj.meta->DeleteLocalizedText(schemaNS, altTextName, WXMP_OrEmpty(genericLang), specificLang);
    });
}

void WXMPMeta_GetProperty_Bool_1(XMPMetaRef xmpRef, XMP_StringPtr schemaNS, XMP_StringPtr propName, XMP_Bool* propValue,
                                 XMP_OptionBits* options, WrapperResult* wResult)
{
    ObjLock obj(xmpRef, false);
    WXMP_Bridge(wResult, [&] {
        WXMP_CheckSchema(schemaNS);
        WXMP_CheckName(propName, "Empty property name");
        // XMPMeta writes a C++ bool, while the client's variable is an XMP_Bool, so the value
        // takes a detour through a local and is stored as exactly 1 or 0. The client's variable
        // changes only when the property was found.
        bool value = false;
        const bool found = obj.meta->GetProperty_Bool(schemaNS, propName, &value, OrVoid(options));
        wResult->int32Result = found;
        if (found)
            *(propValue ? propValue : &voidByte) = value ? 1 : 0;
    });
}

// XMPMeta writes straight into the caller's variable, with no local between as in the Bool getter.
// The number counts only if int32Result is nonzero.
void WXMPMeta_GetProperty_Int_1(XMPMetaRef xmpRef, XMP_StringPtr schemaNS, XMP_StringPtr propName, XMP_Int32* propValue,
                                XMP_OptionBits* options, WrapperResult* wResult)
{
    ObjLock obj(xmpRef, false);
    WXMP_Bridge(wResult, [&] {
        WXMP_CheckSchema(schemaNS);
        WXMP_CheckName(propName, "Empty property name");
        wResult->int32Result =
            obj.meta->GetProperty_Int(schemaNS, propName, propValue ? propValue : &voidInt32, OrVoid(options));
    });
}

// The number goes to propValue; int32Result holds just the found flag and int64Result is not used.
void WXMPMeta_GetProperty_Int64_1(XMPMetaRef xmpRef, XMP_StringPtr schemaNS, XMP_StringPtr propName,
                                  XMP_Int64* propValue, XMP_OptionBits* options, WrapperResult* wResult)
{
    ObjLock obj(xmpRef, false);
    WXMP_Bridge(wResult, [&] {
        WXMP_CheckSchema(schemaNS);
        WXMP_CheckName(propName, "Empty property name");
        wResult->int32Result =
            obj.meta->GetProperty_Int64(schemaNS, propName, propValue ? propValue : &voidInt64, OrVoid(options));
    });
}

void WXMPMeta_GetProperty_Float_1(XMPMetaRef xmpRef, XMP_StringPtr schemaNS, XMP_StringPtr propName, double* propValue,
                                  XMP_OptionBits* options, WrapperResult* wResult)
{
    ObjLock obj(xmpRef, false);
    WXMP_Bridge(wResult, [&] {
        WXMP_CheckSchema(schemaNS);
        WXMP_CheckName(propName, "Empty property name");
        wResult->int32Result =
            obj.meta->GetProperty_Float(schemaNS, propName, propValue ? propValue : &voidDouble, OrVoid(options));
    });
}

// With a null propValue the whole date goes to the thread's spare record, while the found flag is
// still reported.
void WXMPMeta_GetProperty_Date_1(XMPMetaRef xmpRef, XMP_StringPtr schemaNS, XMP_StringPtr propName,
                                 XMP_DateTime* propValue, XMP_OptionBits* options, WrapperResult* wResult)
{
    ObjLock obj(xmpRef, false);
    WXMP_Bridge(wResult, [&] {
        WXMP_CheckSchema(schemaNS);
        WXMP_CheckName(propName, "Empty property name");
        wResult->int32Result =
            obj.meta->GetProperty_Date(schemaNS, propName, propValue ? propValue : &voidDateTime, OrVoid(options));
    });
}

void WXMPMeta_SetProperty_Bool_1(XMPMetaRef xmpRef, XMP_StringPtr schemaNS, XMP_StringPtr propName, XMP_Bool propValue,
                                 XMP_OptionBits options, WrapperResult* wResult)
{
    ObjLock obj(xmpRef, true);
    WXMP_Bridge(wResult, [&] {
        WXMP_CheckSchema(schemaNS);
        WXMP_CheckName(propName, "Empty property name");
        // Any nonzero byte counts as true: 1 and 255 both store true, 0 stores false.
        obj.meta->SetProperty_Bool(schemaNS, propName, propValue != 0, options);
    });
}

void WXMPMeta_SetProperty_Int_1(XMPMetaRef xmpRef, XMP_StringPtr schemaNS, XMP_StringPtr propName, XMP_Int32 propValue,
                                XMP_OptionBits options, WrapperResult* wResult)
{
    ObjLock obj(xmpRef, true);
    WXMP_Bridge(wResult, [&] {
        WXMP_CheckSchema(schemaNS);
        WXMP_CheckName(propName, "Empty property name");
        obj.meta->SetProperty_Int(schemaNS, propName, propValue, options);
    });
}

void WXMPMeta_SetProperty_Int64_1(XMPMetaRef xmpRef, XMP_StringPtr schemaNS, XMP_StringPtr propName,
                                  XMP_Int64 propValue, XMP_OptionBits options, WrapperResult* wResult)
{
    ObjLock obj(xmpRef, true);
    WXMP_Bridge(wResult, [&] {
        WXMP_CheckSchema(schemaNS);
        WXMP_CheckName(propName, "Empty property name");
        obj.meta->SetProperty_Int64(schemaNS, propName, propValue, options);
    });
}

void WXMPMeta_SetProperty_Float_1(XMPMetaRef xmpRef, XMP_StringPtr schemaNS, XMP_StringPtr propName, double propValue,
                                  XMP_OptionBits options, WrapperResult* wResult)
{
    ObjLock obj(xmpRef, true);
    WXMP_Bridge(wResult, [&] {
        WXMP_CheckSchema(schemaNS);
        WXMP_CheckName(propName, "Empty property name");
        obj.meta->SetProperty_Float(schemaNS, propName, propValue, options);
    });
}

// The date comes by reference, so there is no null case to handle as there is in the getter.
void WXMPMeta_SetProperty_Date_1(XMPMetaRef xmpRef, XMP_StringPtr schemaNS, XMP_StringPtr propName,
                                 const XMP_DateTime& propValue, XMP_OptionBits options, WrapperResult* wResult)
{
    ObjLock obj(xmpRef, true);
    WXMP_Bridge(wResult, [&] {
        WXMP_CheckSchema(schemaNS);
        WXMP_CheckName(propName, "Empty property name");
        obj.meta->SetProperty_Date(schemaNS, propName, propValue, options);
    });
}

// int32Result is the count itself, not a flag, so 0 is a normal answer and a failure shows only in
// errMessage.
void WXMPMeta_CountArrayItems_1(XMPMetaRef xmpRef, XMP_StringPtr schemaNS, XMP_StringPtr arrayName,
                                WrapperResult* wResult)
{
    ObjLock obj(xmpRef, false);
    WXMP_Bridge(wResult, [&] {
        WXMP_CheckSchema(schemaNS);
        WXMP_CheckName(arrayName, "Empty array name");
        wResult->int32Result = obj.meta->CountArrayItems(schemaNS, arrayName);
    });
}

// Parsing rebuilds the tree, hence the write lock. The lock covers one call: a client that feeds a
// packet in several pieces has to keep other threads off the object between them.
void WXMPMeta_ParseFromBuffer_1(XMPMetaRef xmpRef, XMP_StringPtr buffer, XMP_StringLen bufferSize,
                                XMP_OptionBits options, WrapperResult* wResult)
{
    ObjLock obj(xmpRef, true);
    WXMP_Bridge(wResult, [&] { obj.meta->ParseFromBuffer(buffer, bufferSize, options); });
}

void WXMPMeta_SerializeToBuffer_1(XMPMetaRef xmpRef, void* pktString, XMP_OptionBits options, XMP_StringLen padding,
                                  XMP_StringPtr newline, XMP_StringPtr indent, XMP_Index baseIndent,
                                  SetClientStringProc SetClientString, WrapperResult* wResult)
{
    // Written under the write lock: the serialiser puts alt-text items in order in the tree.
    ObjLock obj(xmpRef, true);
    WXMP_Bridge(wResult, [&] {
        // Filled completely before anything is delivered, so an exception while serialising leaves
        // the client's string as it was.
        XMP_VarString packet;
        obj.meta->SerializeToBuffer(&packet, options, padding, WXMP_OrEmpty(newline), WXMP_OrEmpty(indent), baseIndent);
        WXMP_Deliver(pktString, SetClientString, packet);
    });
}

// Empties the object but keeps it and its count; the reference stays usable.
void WXMPMeta_Erase_1(XMPMetaRef xmpRef, WrapperResult* wResult)
{
    ObjLock obj(xmpRef, true);
    WXMP_Bridge(wResult, [&] { obj.meta->Erase(); });
}

// Adds no reference to the new object, unlike WXMPMeta_CTor_1; the client takes the first one
// itself with WXMPMeta_IncrementRefCount_1. The source is only read, so other readers can go on.
void WXMPMeta_Clone_1(XMPMetaRef xmpRef, XMP_OptionBits options, WrapperResult* wResult)
{
    ObjLock obj(xmpRef, false);
    WXMP_Bridge(wResult, [&] {
        // Owned here until the copy is complete, so a Clone that throws leaves no half-filled
        // object behind.
        auto clone = std::make_unique<XMPMeta>();
        obj.meta->Clone(clone.get(), options);
        wResult->ptrResult = clone.release();
    });
}

// outProc is called while the read lock is held. It must not change this object, or the write call
// would wait for a lock that its own thread is holding.
void WXMPMeta_DumpObject_1(XMPMetaRef xmpRef, XMP_TextOutputProc outProc, void* refCon, WrapperResult* wResult)
{
    ObjLock obj(xmpRef, false);
    WXMP_Bridge(wResult, [&] {
        if (!outProc)
            XMP_Throw("Null client output routine", kXMPErr_BadParam);
        wResult->int32Result = obj.meta->DumpObject(outProc, refCon);
    });
}

// Changes the error handling of this one object. context is handed on as an opaque pointer, so the
// client must keep what it points to alive while the callback is set.
void WXMPMeta_SetErrorCallback_1(XMPMetaRef xmpRef, XMPMeta_ErrorCallbackWrapper wrapperProc,
                                 XMPMeta_ErrorCallbackProc clientProc, void* context, XMP_Uns32 limit,
                                 WrapperResult* wResult)
{
    ObjLock obj(xmpRef, true);
    WXMP_Bridge(wResult, [&] { obj.meta->SetErrorCallback(wrapperProc, clientProc, context, limit); });
}

} // extern "C"
