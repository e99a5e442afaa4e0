#pragma once

// The client side of a metadata object: a counted reference to the core's object. Copies share it;
// Clone makes an independent one. Every failure is thrown as XMP_Error.

#include "model/xmp/xmp_sdk/xmpcore/wrappers/WXMP_Common.hpp"

#include <string>

template <class tStringObj> class TXMPMeta {
public:
    static bool Initialize(XMP_AllocateProc allocProc = nullptr, XMP_DeleteProc deleteProc = nullptr);
    static bool RegisterNamespace(XMP_StringPtr namespaceURI, XMP_StringPtr suggestedPrefix,
                                  tStringObj* registeredPrefix);

    TXMPMeta();
    TXMPMeta(const TXMPMeta& original);
    explicit TXMPMeta(XMPMetaRef xmpRef);
    TXMPMeta(XMP_StringPtr buffer, XMP_StringLen xmpSize);
    TXMPMeta& operator=(const TXMPMeta& rhs);
    virtual ~TXMPMeta();

    bool GetProperty(XMP_StringPtr schemaNS, XMP_StringPtr propName, tStringObj* propValue,
                     XMP_OptionBits* options) const;
    bool GetArrayItem(XMP_StringPtr schemaNS, XMP_StringPtr arrayName, XMP_Index itemIndex, tStringObj* itemValue,
                      XMP_OptionBits* options) const;
    bool GetStructField(XMP_StringPtr schemaNS, XMP_StringPtr structName, XMP_StringPtr fieldNS,
                        XMP_StringPtr fieldName, tStringObj* fieldValue, XMP_OptionBits* options) const;
    bool GetQualifier(XMP_StringPtr schemaNS, XMP_StringPtr propName, XMP_StringPtr qualNS, XMP_StringPtr qualName,
                      tStringObj* qualValue, XMP_OptionBits* options) const;

    void SetProperty(XMP_StringPtr schemaNS, XMP_StringPtr propName, XMP_StringPtr propValue,
                     XMP_OptionBits options = 0);
    void SetProperty(XMP_StringPtr schemaNS, XMP_StringPtr propName, const tStringObj& propValue,
                     XMP_OptionBits options = 0);
    void SetArrayItem(XMP_StringPtr schemaNS, XMP_StringPtr arrayName, XMP_Index itemIndex, XMP_StringPtr itemValue,
                      XMP_OptionBits options = 0);
    void AppendArrayItem(XMP_StringPtr schemaNS, XMP_StringPtr arrayName, XMP_OptionBits arrayOptions,
                         XMP_StringPtr itemValue, XMP_OptionBits options = 0);
    void AppendArrayItem(XMP_StringPtr schemaNS, XMP_StringPtr arrayName, XMP_OptionBits arrayOptions,
                         const tStringObj& itemValue, XMP_OptionBits options = 0);
    void SetStructField(XMP_StringPtr schemaNS, XMP_StringPtr structName, XMP_StringPtr fieldNS,
                        XMP_StringPtr fieldName, XMP_StringPtr fieldValue, XMP_OptionBits options = 0);
    void SetStructField(XMP_StringPtr schemaNS, XMP_StringPtr structName, XMP_StringPtr fieldNS,
                        XMP_StringPtr fieldName, const tStringObj& fieldValue, XMP_OptionBits options = 0);
    void SetQualifier(XMP_StringPtr schemaNS, XMP_StringPtr propName, XMP_StringPtr qualNS, XMP_StringPtr qualName,
                      XMP_StringPtr qualValue, XMP_OptionBits options = 0);

    void DeleteProperty(XMP_StringPtr schemaNS, XMP_StringPtr propName);
    bool DoesPropertyExist(XMP_StringPtr schemaNS, XMP_StringPtr propName) const;
    bool DoesArrayItemExist(XMP_StringPtr schemaNS, XMP_StringPtr arrayName, XMP_Index itemIndex) const;
    bool DoesStructFieldExist(XMP_StringPtr schemaNS, XMP_StringPtr structName, XMP_StringPtr fieldNS,
                              XMP_StringPtr fieldName) const;

    bool GetLocalizedText(XMP_StringPtr schemaNS, XMP_StringPtr altTextName, XMP_StringPtr genericLang,
                          XMP_StringPtr specificLang, tStringObj* actualLang, tStringObj* itemValue,
                          XMP_OptionBits* options) const;
    void SetLocalizedText(XMP_StringPtr schemaNS, XMP_StringPtr altTextName, XMP_StringPtr genericLang,
                          XMP_StringPtr specificLang, XMP_StringPtr itemValue, XMP_OptionBits options = 0);
    void SetLocalizedText(XMP_StringPtr schemaNS, XMP_StringPtr altTextName, XMP_StringPtr genericLang,
                          XMP_StringPtr specificLang, const tStringObj& itemValue, XMP_OptionBits options = 0);
    void DeleteLocalizedText(XMP_StringPtr schemaNS, XMP_StringPtr altTextName, XMP_StringPtr genericLang,
                             XMP_StringPtr specificLang);

    bool GetProperty_Bool(XMP_StringPtr schemaNS, XMP_StringPtr propName, bool* propValue,
                          XMP_OptionBits* options) const;
    bool GetProperty_Int(XMP_StringPtr schemaNS, XMP_StringPtr propName, XMP_Int32* propValue,
                         XMP_OptionBits* options) const;
    bool GetProperty_Int64(XMP_StringPtr schemaNS, XMP_StringPtr propName, XMP_Int64* propValue,
                           XMP_OptionBits* options) const;
    bool GetProperty_Float(XMP_StringPtr schemaNS, XMP_StringPtr propName, double* propValue,
                           XMP_OptionBits* options) const;
    bool GetProperty_Date(XMP_StringPtr schemaNS, XMP_StringPtr propName, XMP_DateTime* propValue,
                          XMP_OptionBits* options) const;

    void SetProperty_Bool(XMP_StringPtr schemaNS, XMP_StringPtr propName, bool propValue, XMP_OptionBits options = 0);
    void SetProperty_Int(XMP_StringPtr schemaNS, XMP_StringPtr propName, XMP_Int32 propValue,
                         XMP_OptionBits options = 0);
    void SetProperty_Int64(XMP_StringPtr schemaNS, XMP_StringPtr propName, XMP_Int64 propValue,
                           XMP_OptionBits options = 0);
    void SetProperty_Float(XMP_StringPtr schemaNS, XMP_StringPtr propName, double propValue,
                           XMP_OptionBits options = 0);
    void SetProperty_Date(XMP_StringPtr schemaNS, XMP_StringPtr propName, const XMP_DateTime& propValue,
                          XMP_OptionBits options = 0);

    XMP_Index CountArrayItems(XMP_StringPtr schemaNS, XMP_StringPtr arrayName) const;

    void ParseFromBuffer(XMP_StringPtr buffer, XMP_StringLen bufferSize, XMP_OptionBits options = 0);
    void SerializeToBuffer(tStringObj* pktString, XMP_OptionBits options, XMP_StringLen padding, XMP_StringPtr newline,
                           XMP_StringPtr indent = "", XMP_Index baseIndent = 0) const;
    void SerializeToBuffer(tStringObj* pktString, XMP_OptionBits options = 0, XMP_StringLen padding = 0) const;

    void Erase();
    TXMPMeta Clone(XMP_OptionBits options = 0) const;
    XMPMetaRef GetInternalRef() const;
    XMP_Status DumpObject(XMP_TextOutputProc outProc, void* refCon) const;
    void SetErrorCallback(XMPMeta_ErrorCallbackProc errorProc, void* context = nullptr, XMP_Uns32 limit = 1);

    static void SetClientString(void* clientPtr, XMP_StringPtr valuePtr, XMP_StringLen valueLen);
    static XMPMetaRef DefaultCTor();

private:
    XMPMetaRef xmpRef;
};

extern template class TXMPMeta<std::string>;
