// The client templates' members, instantiated for std::string only. Each forwards to one wrapper
// and turns a reported failure into a thrown XMP_Error.

#include "model/xmp/xmp_sdk/xmpcore/TXMPMeta.hpp"

#include "model/xmp/xmp_sdk/xmpcore/wrappers/WXMPMeta.hpp"

namespace {

// Calls the client's error procedure; one that throws counts as "stop".
XMP_Bool WrapErrorNotify(XMPMeta_ErrorCallbackProc clientProc, void* context, XMP_ErrorSeverity severity,
                         XMP_Int32 cause, XMP_StringPtr message)
{
    try {
        return clientProc(context, severity, cause, message) ? 1 : 0;
    } catch (...) {
        // A throw must not cross the C boundary; it means "stop", which the caller hears from 0.
        return 0;
    }
}

// Joins the client's routine and its argument, since the core hands back a single pointer.
struct TextOutputRecord {
    XMP_TextOutputProc clientProc;
    void* clientRefCon;
};

// The record is the one DumpObject keeps on its stack, so this may run only while that call is in
// progress. The client's status goes back unchanged.
XMP_Status TextOutputProcWrapper(void* record, XMP_StringPtr buffer, XMP_StringLen bufferSize)
{
    const auto* out = static_cast<const TextOutputRecord*>(record);
    try {
        return out->clientProc(out->clientRefCon, buffer, bufferSize);
    } catch (...) {
        // A throw must not cross the C boundary; -1 tells the serializer the output failed.
        return -1;
    }
}

} // namespace

// Declares wResult in the caller's scope, without a block of its own, so that int32Result or
// ptrResult can be read afterwards. It therefore fits once per scope and cannot be the body of an
// if without braces. The check throws on failure, so the lines after it see only successful calls.
#define XMP_CALL(call)                                                                                                 \
    WrapperResult wResult;                                                                                             \
    call;                                                                                                              \
    XMP_CheckWrapperResult(wResult)

// Handed to the wrappers as a callback, so that the text is assigned by code built for the
// client's string type. clientPtr must be the tStringObj pointer that the caller passed in; the
// explicit length keeps text with embedded null characters whole.
template <class tStringObj>
void TXMPMeta<tStringObj>::SetClientString(void* clientPtr, XMP_StringPtr valuePtr, XMP_StringLen valueLen)
{
    static_cast<tStringObj*>(clientPtr)->assign(valuePtr, valueLen);
}

// The bool is the core's answer, while a failure to start arrives as a thrown error, so callers
// have two outcomes to handle.
template <class tStringObj> bool TXMPMeta<tStringObj>::Initialize(XMP_AllocateProc allocProc, XMP_DeleteProc deleteProc)
{
    XMP_CALL(WXMPMeta_Initialize_1(allocProc, deleteProc, &wResult));
    return wResult.int32Result != 0;
}

// The prefix comes back through registeredPrefix and may differ from the suggested one, so callers
// that build paths should use the returned text.
template <class tStringObj>
bool TXMPMeta<tStringObj>::RegisterNamespace(XMP_StringPtr namespaceURI, XMP_StringPtr suggestedPrefix,
                                             tStringObj* registeredPrefix)
{
    XMP_CALL(WXMPMeta_RegisterNamespace_1(namespaceURI, suggestedPrefix, registeredPrefix, SetClientString, &wResult));
    return wResult.int32Result != 0;
}

// Lets constructors set xmpRef in their initialiser lists. The new core object already carries one
// reference, which is why nothing is incremented here; the destructor gives that reference back.
template <class tStringObj> XMPMetaRef TXMPMeta<tStringObj>::DefaultCTor()
{
    XMP_CALL(WXMPMeta_CTor_1(&wResult));
    return static_cast<XMPMetaRef>(wResult.ptrResult);
}

template <class tStringObj> TXMPMeta<tStringObj>::TXMPMeta() : xmpRef(DefaultCTor()) {}

// Shares the core object and copies no properties: a change made through either object shows in
// both. Clone gives an independent one.
template <class tStringObj> TXMPMeta<tStringObj>::TXMPMeta(const TXMPMeta& original) : xmpRef(original.xmpRef)
{
    WXMPMeta_IncrementRefCount_1(xmpRef);
}

// Adds a reference of its own and leaves the caller's count alone. Clone relies on this, since its
// result arrives with no reference.
template <class tStringObj> TXMPMeta<tStringObj>::TXMPMeta(XMPMetaRef ref) : xmpRef(ref)
{
    WXMPMeta_IncrementRefCount_1(xmpRef);
}

// The core object has to exist before the body runs, because ParseFromBuffer fills the one that
// xmpRef names.
template <class tStringObj>
TXMPMeta<tStringObj>::TXMPMeta(XMP_StringPtr buffer, XMP_StringLen xmpSize) : xmpRef(DefaultCTor())
{
    try {
        ParseFromBuffer(buffer, xmpSize);
    } catch (...) {
        // The destructor will not run for a constructor that throws.
        WXMPMeta_DecrementRefCount_1(xmpRef);
        xmpRef = nullptr;
        throw;
    }
}

template <class tStringObj> TXMPMeta<tStringObj>& TXMPMeta<tStringObj>::operator=(const TXMPMeta& rhs)
{
    XMPMetaRef oldRef = xmpRef;
    // Comes before the decrement for the sake of self-assignment: with a count of 1, dropping
    // first would reach 0 and free the object still needed. In this order the count goes 1, 2, 1.
    WXMPMeta_IncrementRefCount_1(rhs.xmpRef);
    xmpRef = rhs.xmpRef;
    WXMPMeta_DecrementRefCount_1(oldRef);
    return *this;
}

template <class tStringObj> TXMPMeta<tStringObj>::~TXMPMeta()
{
    if (xmpRef)
        WXMPMeta_DecrementRefCount_1(xmpRef);
    xmpRef = nullptr;
}

// False means that the property is absent, which is no error; only a failure recorded in wResult
// throws. The value travels through SetClientString, and the other getters of text work the same
// way.
template <class tStringObj>
bool TXMPMeta<tStringObj>::GetProperty(XMP_StringPtr schemaNS, XMP_StringPtr propName, tStringObj* propValue,
                                       XMP_OptionBits* options) const
{
    XMP_CALL(WXMPMeta_GetProperty_1(xmpRef, schemaNS, propName, propValue, options, SetClientString, &wResult));
    return wResult.int32Result != 0;
}

// The index goes to the core as given; no range is checked on this side. The bool answers whether
// such an item exists.
template <class tStringObj>
bool TXMPMeta<tStringObj>::GetArrayItem(XMP_StringPtr schemaNS, XMP_StringPtr arrayName, XMP_Index itemIndex,
                                        tStringObj* itemValue, XMP_OptionBits* options) const
{
    XMP_CALL(
        WXMPMeta_GetArrayItem_1(xmpRef, schemaNS, arrayName, itemIndex, itemValue, options, SetClientString, &wResult));
    return wResult.int32Result != 0;
}

// Takes two namespaces, one for the struct and one for the field, because a field may belong to
// another schema than the struct that holds it.
template <class tStringObj>
bool TXMPMeta<tStringObj>::GetStructField(XMP_StringPtr schemaNS, XMP_StringPtr structName, XMP_StringPtr fieldNS,
                                          XMP_StringPtr fieldName, tStringObj* fieldValue,
                                          XMP_OptionBits* options) const
{
    XMP_CALL(WXMPMeta_GetStructField_1(xmpRef, schemaNS, structName, fieldNS, fieldName, fieldValue, options,
                                       SetClientString, &wResult));
    return wResult.int32Result != 0;
}

// As with struct fields, the qualifier has its own namespace beside that of the property it is
// attached to.
template <class tStringObj>
bool TXMPMeta<tStringObj>::GetQualifier(XMP_StringPtr schemaNS, XMP_StringPtr propName, XMP_StringPtr qualNS,
                                        XMP_StringPtr qualName, tStringObj* qualValue, XMP_OptionBits* options) const
{
    XMP_CALL(WXMPMeta_GetQualifier_1(xmpRef, schemaNS, propName, qualNS, qualName, qualValue, options, SetClientString,
                                     &wResult));
    return wResult.int32Result != 0;
}

// The pointer is passed on as it is, without a length, so the value ends at its first null
// character.
template <class tStringObj>
void TXMPMeta<tStringObj>::SetProperty(XMP_StringPtr schemaNS, XMP_StringPtr propName, XMP_StringPtr propValue,
                                       XMP_OptionBits options)
{
    XMP_CALL(WXMPMeta_SetProperty_1(xmpRef, schemaNS, propName, propValue, options, &wResult));
}

// Goes through c_str(), so a string holding a null character is cut there: five characters with a
// null in third place are stored as two.
template <class tStringObj>
void TXMPMeta<tStringObj>::SetProperty(XMP_StringPtr schemaNS, XMP_StringPtr propName, const tStringObj& propValue,
                                       XMP_OptionBits options)
{
    SetProperty(schemaNS, propName, propValue.c_str(), options);
}

// The options apply to the call on this item, and itemIndex is again left for the core to judge.
template <class tStringObj>
void TXMPMeta<tStringObj>::SetArrayItem(XMP_StringPtr schemaNS, XMP_StringPtr arrayName, XMP_Index itemIndex,
                                        XMP_StringPtr itemValue, XMP_OptionBits options)
{
    XMP_CALL(WXMPMeta_SetArrayItem_1(xmpRef, schemaNS, arrayName, itemIndex, itemValue, options, &wResult));
}

// arrayOptions concerns the array and options the new item. Both have the same type, so swapping
// them compiles without a warning.
template <class tStringObj>
void TXMPMeta<tStringObj>::AppendArrayItem(XMP_StringPtr schemaNS, XMP_StringPtr arrayName, XMP_OptionBits arrayOptions,
                                           XMP_StringPtr itemValue, XMP_OptionBits options)
{
    XMP_CALL(WXMPMeta_AppendArrayItem_1(xmpRef, schemaNS, arrayName, arrayOptions, itemValue, options, &wResult));
}

// Forwards to the pointer overload, with the same cut at an embedded null character.
template <class tStringObj>
void TXMPMeta<tStringObj>::AppendArrayItem(XMP_StringPtr schemaNS, XMP_StringPtr arrayName, XMP_OptionBits arrayOptions,
                                           const tStringObj& itemValue, XMP_OptionBits options)
{
    AppendArrayItem(schemaNS, arrayName, arrayOptions, itemValue.c_str(), options);
}

// The struct is named by schemaNS and structName, the field by fieldNS and fieldName. All four are
// plain character pointers, so only their order tells them apart.
template <class tStringObj>
void TXMPMeta<tStringObj>::SetStructField(XMP_StringPtr schemaNS, XMP_StringPtr structName, XMP_StringPtr fieldNS,
                                          XMP_StringPtr fieldName, XMP_StringPtr fieldValue, XMP_OptionBits options)
{
    XMP_CALL(
        WXMPMeta_SetStructField_1(xmpRef, schemaNS, structName, fieldNS, fieldName, fieldValue, options, &wResult));
}

// Differs from the overload above only in taking the value as a string object, passed on through
// c_str().
template <class tStringObj>
void TXMPMeta<tStringObj>::SetStructField(XMP_StringPtr schemaNS, XMP_StringPtr structName, XMP_StringPtr fieldNS,
                                          XMP_StringPtr fieldName, const tStringObj& fieldValue, XMP_OptionBits options)
{
    SetStructField(schemaNS, structName, fieldNS, fieldName, fieldValue.c_str(), options);
}

// Has no overload for a string object, so callers with one pass c_str() themselves.
template <class tStringObj>
void TXMPMeta<tStringObj>::SetQualifier(XMP_StringPtr schemaNS, XMP_StringPtr propName, XMP_StringPtr qualNS,
                                        XMP_StringPtr qualName, XMP_StringPtr qualValue, XMP_OptionBits options)
{
    XMP_CALL(WXMPMeta_SetQualifier_1(xmpRef, schemaNS, propName, qualNS, qualName, qualValue, options, &wResult));
}

// Reads no answer back. A caller that must know whether there was something to delete has to ask
// DoesPropertyExist beforehand.
template <class tStringObj> void TXMPMeta<tStringObj>::DeleteProperty(XMP_StringPtr schemaNS, XMP_StringPtr propName)
{
    XMP_CALL(WXMPMeta_DeleteProperty_1(xmpRef, schemaNS, propName, &wResult));
}

// Asks for the answer alone, so no output string and no callback are involved.
template <class tStringObj>
bool TXMPMeta<tStringObj>::DoesPropertyExist(XMP_StringPtr schemaNS, XMP_StringPtr propName) const
{
    XMP_CALL(WXMPMeta_DoesPropertyExist_1(xmpRef, schemaNS, propName, &wResult));
    return wResult.int32Result != 0;
}

// Same question for one array item, with the index passed on unchecked.
template <class tStringObj>
bool TXMPMeta<tStringObj>::DoesArrayItemExist(XMP_StringPtr schemaNS, XMP_StringPtr arrayName,
                                              XMP_Index itemIndex) const
{
    XMP_CALL(WXMPMeta_DoesArrayItemExist_1(xmpRef, schemaNS, arrayName, itemIndex, &wResult));
    return wResult.int32Result != 0;
}

// Needs both namespaces, as GetStructField does.
template <class tStringObj>
bool TXMPMeta<tStringObj>::DoesStructFieldExist(XMP_StringPtr schemaNS, XMP_StringPtr structName, XMP_StringPtr fieldNS,
                                                XMP_StringPtr fieldName) const
{
    XMP_CALL(WXMPMeta_DoesStructFieldExist_1(xmpRef, schemaNS, structName, fieldNS, fieldName, &wResult));
    return wResult.int32Result != 0;
}

// Two strings come back, the language that was chosen and its text. One callback serves both,
// because clientPtr tells it which string to fill. actualLang can differ from specificLang when
// the match is not exact.
template <class tStringObj>
bool TXMPMeta<tStringObj>::GetLocalizedText(XMP_StringPtr schemaNS, XMP_StringPtr altTextName,
                                            XMP_StringPtr genericLang, XMP_StringPtr specificLang,
                                            tStringObj* actualLang, tStringObj* itemValue,
                                            XMP_OptionBits* options) const
{
    XMP_CALL(WXMPMeta_GetLocalizedText_1(xmpRef, schemaNS, altTextName, genericLang, specificLang, actualLang,
                                         itemValue, options, SetClientString, &wResult));
    return wResult.int32Result != 0;
}

// Takes the generic and the specific language separately and passes both on; the choice of the
// item to write is made by the core.
template <class tStringObj>
void TXMPMeta<tStringObj>::SetLocalizedText(XMP_StringPtr schemaNS, XMP_StringPtr altTextName,
                                            XMP_StringPtr genericLang, XMP_StringPtr specificLang,
                                            XMP_StringPtr itemValue, XMP_OptionBits options)
{
    XMP_CALL(WXMPMeta_SetLocalizedText_1(xmpRef, schemaNS, altTextName, genericLang, specificLang, itemValue, options,
                                         &wResult));
}

// Converts the text with c_str() and leaves the rest to the pointer overload.
template <class tStringObj>
void TXMPMeta<tStringObj>::SetLocalizedText(XMP_StringPtr schemaNS, XMP_StringPtr altTextName,
                                            XMP_StringPtr genericLang, XMP_StringPtr specificLang,
                                            const tStringObj& itemValue, XMP_OptionBits options)
{
    SetLocalizedText(schemaNS, altTextName, genericLang, specificLang, itemValue.c_str(), options);
}

// Names the item by the same language pair as the setter and, like DeleteProperty, returns no
// answer.
template <class tStringObj>
void TXMPMeta<tStringObj>::DeleteLocalizedText(XMP_StringPtr schemaNS, XMP_StringPtr altTextName,
                                               XMP_StringPtr genericLang, XMP_StringPtr specificLang)
{
    XMP_CALL(WXMPMeta_DeleteLocalizedText_1(xmpRef, schemaNS, altTextName, genericLang, specificLang, &wResult));
}

template <class tStringObj>
bool TXMPMeta<tStringObj>::GetProperty_Bool(XMP_StringPtr schemaNS, XMP_StringPtr propName, bool* propValue,
                                            XMP_OptionBits* options) const
{
    // The core writes an XMP_Bool, which is another type than bool, so it goes into a local first
    // and not through the client's pointer.
    XMP_Bool binValue = 0;
    XMP_CALL(WXMPMeta_GetProperty_Bool_1(xmpRef, schemaNS, propName, &binValue, options, &wResult));
    const bool found = wResult.int32Result != 0;
    // Leaves the client's variable untouched when the property is absent, and allows a null
    // propValue for callers who want only the answer or the options.
    if (found && propValue)
        *propValue = binValue != 0;
    return found;
}

// Numbers need no callback: the wrapper receives propValue itself, with nothing converted on this
// side.
template <class tStringObj>
bool TXMPMeta<tStringObj>::GetProperty_Int(XMP_StringPtr schemaNS, XMP_StringPtr propName, XMP_Int32* propValue,
                                           XMP_OptionBits* options) const
{
    XMP_CALL(WXMPMeta_GetProperty_Int_1(xmpRef, schemaNS, propName, propValue, options, &wResult));
    return wResult.int32Result != 0;
}

// For values beyond the range of XMP_Int32, such as 3000000000.
template <class tStringObj>
bool TXMPMeta<tStringObj>::GetProperty_Int64(XMP_StringPtr schemaNS, XMP_StringPtr propName, XMP_Int64* propValue,
                                             XMP_OptionBits* options) const
{
    XMP_CALL(WXMPMeta_GetProperty_Int64_1(xmpRef, schemaNS, propName, propValue, options, &wResult));
    return wResult.int32Result != 0;
}

// The value is a double in spite of the name, so no precision is lost to a float on the way.
template <class tStringObj>
bool TXMPMeta<tStringObj>::GetProperty_Float(XMP_StringPtr schemaNS, XMP_StringPtr propName, double* propValue,
                                             XMP_OptionBits* options) const
{
    XMP_CALL(WXMPMeta_GetProperty_Float_1(xmpRef, schemaNS, propName, propValue, options, &wResult));
    return wResult.int32Result != 0;
}

// The core receives the client's XMP_DateTime directly; nothing is copied or adjusted here.
template <class tStringObj>
bool TXMPMeta<tStringObj>::GetProperty_Date(XMP_StringPtr schemaNS, XMP_StringPtr propName, XMP_DateTime* propValue,
                                            XMP_OptionBits* options) const
{
    XMP_CALL(WXMPMeta_GetProperty_Date_1(xmpRef, schemaNS, propName, propValue, options, &wResult));
    return wResult.int32Result != 0;
}

template <class tStringObj>
void TXMPMeta<tStringObj>::SetProperty_Bool(XMP_StringPtr schemaNS, XMP_StringPtr propName, bool propValue,
                                            XMP_OptionBits options)
{
    // Spelled out as 1 or 0 because the C interface takes an XMP_Bool.
    XMP_CALL(WXMPMeta_SetProperty_Bool_1(xmpRef, schemaNS, propName, propValue ? 1 : 0, options, &wResult));
}

// The number crosses as a number, so its text form is decided behind the wrapper and not here.
template <class tStringObj>
void TXMPMeta<tStringObj>::SetProperty_Int(XMP_StringPtr schemaNS, XMP_StringPtr propName, XMP_Int32 propValue,
                                           XMP_OptionBits options)
{
    XMP_CALL(WXMPMeta_SetProperty_Int_1(xmpRef, schemaNS, propName, propValue, options, &wResult));
}

// Keeps the full 64 bits up to the core, where SetProperty_Int would narrow the argument first.
template <class tStringObj>
void TXMPMeta<tStringObj>::SetProperty_Int64(XMP_StringPtr schemaNS, XMP_StringPtr propName, XMP_Int64 propValue,
                                             XMP_OptionBits options)
{
    XMP_CALL(WXMPMeta_SetProperty_Int64_1(xmpRef, schemaNS, propName, propValue, options, &wResult));
}

// Rounding and the number of digits are likewise out of this method's hands.
template <class tStringObj>
void TXMPMeta<tStringObj>::SetProperty_Float(XMP_StringPtr schemaNS, XMP_StringPtr propName, double propValue,
                                             XMP_OptionBits options)
{
    XMP_CALL(WXMPMeta_SetProperty_Float_1(xmpRef, schemaNS, propName, propValue, options, &wResult));
}

template <class tStringObj>
void TXMPMeta<tStringObj>::SetProperty_Date(XMP_StringPtr schemaNS, XMP_StringPtr propName,
                                            const XMP_DateTime& propValue, XMP_OptionBits options)
{
    XMP_CALL(WXMPMeta_SetProperty_Date_1(xmpRef, schemaNS, propName, propValue, options, &wResult));
}

// int32Result is the count itself here and not a yes or no, so it is returned without a
// comparison.
template <class tStringObj>
XMP_Index TXMPMeta<tStringObj>::CountArrayItems(XMP_StringPtr schemaNS, XMP_StringPtr arrayName) const
{
    XMP_CALL(WXMPMeta_CountArrayItems_1(xmpRef, schemaNS, arrayName, &wResult));
    return wResult.int32Result;
}

// Works on the core object behind xmpRef, so copies sharing it see the parsed content as well. A
// failure throws, and the constructor from a buffer depends on that to clean up.
template <class tStringObj>
void TXMPMeta<tStringObj>::ParseFromBuffer(XMP_StringPtr buffer, XMP_StringLen bufferSize, XMP_OptionBits options)
{
    XMP_CALL(WXMPMeta_ParseFromBuffer_1(xmpRef, buffer, bufferSize, options, &wResult));
}

// The packet reaches pktString through SetClientString, whose assign replaces whatever the string
// held before.
template <class tStringObj>
void TXMPMeta<tStringObj>::SerializeToBuffer(tStringObj* pktString, XMP_OptionBits options, XMP_StringLen padding,
                                             XMP_StringPtr newline, XMP_StringPtr indent, XMP_Index baseIndent) const
{
    XMP_CALL(WXMPMeta_SerializeToBuffer_1(xmpRef, pktString, options, padding, newline, indent, baseIndent,
                                          SetClientString, &wResult));
}

// For callers that leave the layout alone: it supplies newline and indent, and a base indent of 0.
template <class tStringObj>
void TXMPMeta<tStringObj>::SerializeToBuffer(tStringObj* pktString, XMP_OptionBits options, XMP_StringLen padding) const
{
    SerializeToBuffer(pktString, options, padding, "", "", 0);
}

// Acts on the shared core object and leaves xmpRef as it was, so other copies of this handle are
// affected too.
template <class tStringObj> void TXMPMeta<tStringObj>::Erase()
{
    XMP_CALL(WXMPMeta_Erase_1(xmpRef, &wResult));
}

template <class tStringObj> TXMPMeta<tStringObj> TXMPMeta<tStringObj>::Clone(XMP_OptionBits options) const
{
    XMP_CALL(WXMPMeta_Clone_1(xmpRef, options, &wResult));
    // The clone comes back uncounted; the new client object takes the one reference.
    return TXMPMeta(static_cast<XMPMetaRef>(wResult.ptrResult));
}

// Lends the reference without raising its count. The receiver must add its own if it keeps the
// reference longer than this object lives; the TXMPIterator constructors pass it straight to the
// core.
template <class tStringObj> XMPMetaRef TXMPMeta<tStringObj>::GetInternalRef() const
{
    return xmpRef;
}

template <class tStringObj> XMP_Status TXMPMeta<tStringObj>::DumpObject(XMP_TextOutputProc outProc, void* refCon) const
{
    // Lives on this stack frame, which is enough because the output is produced during the wrapper
    // call below.
    TextOutputRecord record{outProc, refCon};
    // A null outProc is passed on as null; wrapping it would make TextOutputProcWrapper call
    // through a null pointer.
    XMP_CALL(WXMPMeta_DumpObject_1(xmpRef, outProc ? TextOutputProcWrapper : nullptr, &record, &wResult));
    return wResult.int32Result;
}

// Hands over two procedures: the core calls WrapErrorNotify, which in turn calls errorProc and
// catches what it throws. The context is used after this method has returned, so it must stay
// valid for as long as errors can be reported.
template <class tStringObj>
void TXMPMeta<tStringObj>::SetErrorCallback(XMPMeta_ErrorCallbackProc errorProc, void* context, XMP_Uns32 limit)
{
    XMP_CALL(WXMPMeta_SetErrorCallback_1(xmpRef, WrapErrorNotify, errorProc, context, limit, &wResult));
}

// Generates the members in this one place, since their definitions are not in the header. A client
// with another string type needs a further line like this one or fails to link.
template class TXMPMeta<std::string>;
