#pragma once

// One XMP metadata object: a node tree with its lock and error callback. The client wrappers take
// the lock; nothing here does.

#include "model/xmp/xmp_sdk/xmpcore/parsing/XMLParserAdapter.h"
#include "model/xmp/xmp_sdk/xmpcore/datamodel/XMPCore_Impl.h"
#include "model/xmp/xmp_sdk/xmpcore/utilities/XMP_LibUtils.h"

class XMPMeta {
public:
    class ErrorCallbackInfo : public GenericErrorCallback {
    public:
        bool CanNotify() const override { return clientProc != nullptr; }
        bool ClientCallbackWrapper(XMP_StringPtr filePath, XMP_ErrorSeverity severity, XMP_Int32 cause,
                                   XMP_StringPtr message) const override;

        XMPMeta_ErrorCallbackWrapper wrapperProc = nullptr;
        XMPMeta_ErrorCallbackProc clientProc = nullptr;
        void* context = nullptr;
    };

    // ---- Start-up and the process-wide namespace registry.

    static bool Initialize(XMP_AllocateProc allocProc = nullptr, XMP_DeleteProc deleteProc = nullptr);
    static bool RegisterNamespace(XMP_StringPtr namespaceURI, XMP_StringPtr suggestedPrefix,
                                  XMP_StringPtr* registeredPrefix, XMP_StringLen* prefixSize);
    static bool GetNamespacePrefix(XMP_StringPtr namespaceURI, XMP_StringPtr* namespacePrefix,
                                   XMP_StringLen* prefixSize);
    static bool GetNamespaceURI(XMP_StringPtr namespacePrefix, XMP_StringPtr* namespaceURI, XMP_StringLen* uriSize);

    XMPMeta();
    virtual ~XMPMeta();
    XMPMeta(const XMPMeta&) = delete;
    XMPMeta& operator=(const XMPMeta&) = delete;

    // ---- Whole object.

    XMP_Index CountArrayItems(XMP_StringPtr schemaNS, XMP_StringPtr arrayName) const;
    void Erase();
    void Clone(XMPMeta* clone, XMP_OptionBits options) const;
    void SetErrorCallback(XMPMeta_ErrorCallbackWrapper wrapperProc, XMPMeta_ErrorCallbackProc clientProc, void* context,
                          XMP_Uns32 limit);
    XMP_Status DumpObject(XMP_TextOutputProc outProc, void* refCon) const;

    // ---- Packets. A length of 0xFFFFFFFF means a null-terminated buffer; option 0x2 says more
    // buffers follow.

    void ParseFromBuffer(XMP_StringPtr buffer, XMP_StringLen xmpSize, XMP_OptionBits options);
    void SerializeToBuffer(XMP_VarString* rdfString, XMP_OptionBits options, XMP_StringLen padding,
                           XMP_StringPtr newline, XMP_StringPtr indent, XMP_Index baseIndent);

    bool ProcessXMLBuffer(XMP_StringPtr buffer, size_t length, bool last);
    void ProcessXMLTree(XMP_OptionBits options);
    // Reads the tree once: its text is moved out of it, as the tree is dropped after.
    void ProcessRDF(XML_Node& rdfNode, XMP_OptionBits options);
    // Has the parse's tree read as it is built. FinishRDFAsBuilt reads what is left and gives the client the reports
    // held; false when nothing was read so, and the tree is read whole.
    void ReadRDFAsBuilt();
    bool FinishRDFAsBuilt();

    // ---- Properties. Getters give false for a missing property; their text points into the tree
    // and stays valid until the tree next changes. Any output may be null.

    bool GetProperty(XMP_StringPtr schemaNS, XMP_StringPtr propName, XMP_StringPtr* propValue, XMP_StringLen* valueSize,
                     XMP_OptionBits* options) const;
    bool GetArrayItem(XMP_StringPtr schemaNS, XMP_StringPtr arrayName, XMP_Index itemIndex, XMP_StringPtr* itemValue,
                      XMP_StringLen* valueSize, XMP_OptionBits* options) const;
    bool GetStructField(XMP_StringPtr schemaNS, XMP_StringPtr structName, XMP_StringPtr fieldNS,
                        XMP_StringPtr fieldName, XMP_StringPtr* fieldValue, XMP_StringLen* valueSize,
                        XMP_OptionBits* options) const;
    bool GetQualifier(XMP_StringPtr schemaNS, XMP_StringPtr propName, XMP_StringPtr qualNS, XMP_StringPtr qualName,
                      XMP_StringPtr* qualValue, XMP_StringLen* valueSize, XMP_OptionBits* options) const;

    void SetProperty(XMP_StringPtr schemaNS, XMP_StringPtr propName, XMP_StringPtr propValue, XMP_OptionBits options);
    void SetArrayItem(XMP_StringPtr schemaNS, XMP_StringPtr arrayName, XMP_Index itemIndex, XMP_StringPtr itemValue,
                      XMP_OptionBits options);
    void AppendArrayItem(XMP_StringPtr schemaNS, XMP_StringPtr arrayName, XMP_OptionBits arrayOptions,
                         XMP_StringPtr itemValue, XMP_OptionBits options);
    void SetStructField(XMP_StringPtr schemaNS, XMP_StringPtr structName, XMP_StringPtr fieldNS,
                        XMP_StringPtr fieldName, XMP_StringPtr fieldValue, XMP_OptionBits options);
    void SetQualifier(XMP_StringPtr schemaNS, XMP_StringPtr propName, XMP_StringPtr qualNS, XMP_StringPtr qualName,
                      XMP_StringPtr qualValue, XMP_OptionBits options);

    void DeleteProperty(XMP_StringPtr schemaNS, XMP_StringPtr propName);
    bool DoesPropertyExist(XMP_StringPtr schemaNS, XMP_StringPtr propName) const;
    bool DoesArrayItemExist(XMP_StringPtr schemaNS, XMP_StringPtr arrayName, XMP_Index itemIndex) const;
    bool DoesStructFieldExist(XMP_StringPtr schemaNS, XMP_StringPtr structName, XMP_StringPtr fieldNS,
                              XMP_StringPtr fieldName) const;

    bool GetLocalizedText(XMP_StringPtr schemaNS, XMP_StringPtr altTextName, XMP_StringPtr genericLang,
                          XMP_StringPtr specificLang, XMP_StringPtr* actualLang, XMP_StringLen* langSize,
                          XMP_StringPtr* itemValue, XMP_StringLen* valueSize, XMP_OptionBits* options) const;
    void SetLocalizedText(XMP_StringPtr schemaNS, XMP_StringPtr altTextName, XMP_StringPtr genericLang,
                          XMP_StringPtr specificLang, XMP_StringPtr itemValue, XMP_OptionBits options);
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

    void SetProperty_Bool(XMP_StringPtr schemaNS, XMP_StringPtr propName, bool propValue, XMP_OptionBits options);
    void SetProperty_Int(XMP_StringPtr schemaNS, XMP_StringPtr propName, XMP_Int32 propValue, XMP_OptionBits options);
    void SetProperty_Int64(XMP_StringPtr schemaNS, XMP_StringPtr propName, XMP_Int64 propValue, XMP_OptionBits options);
    void SetProperty_Float(XMP_StringPtr schemaNS, XMP_StringPtr propName, double propValue, XMP_OptionBits options);
    void SetProperty_Date(XMP_StringPtr schemaNS, XMP_StringPtr propName, const XMP_DateTime& propValue,
                          XMP_OptionBits options);

    // ---- Fields, in their documented order.

    XMP_Int32 clientRefs = 0;
    mutable XMP_ReadWriteLock lock;
    XMP_Node tree;
    XMLParserAdapter* xmlParser = nullptr; // owned; set while a parse spans several buffers
    ErrorCallbackInfo errorCallback;
};

XMP_Int32 DetermineInputEncoding(const XMP_Uns8* buffer, size_t length);

// Made by XMPMeta::Initialize for the document operations.
extern XMP_VarString* sDocOpsVoidStr;
extern XMP_ReadWriteLock* sDocOpsLock;

// Copied into each new object when it has a client procedure; nothing sets it yet.
extern XMPMeta::ErrorCallbackInfo sDefaultErrorCallback;

// The choice among the items of an alt-text array.
enum {
    kXMP_CLT_NoValues = 0,
    kXMP_CLT_SpecificMatch = 1,
    kXMP_CLT_SingleGeneric = 2,
    kXMP_CLT_MultipleGeneric = 3,
    kXMP_CLT_XDefault = 4,
    kXMP_CLT_FirstItem = 5,
};

XMP_Int32 ChooseLocalizedText(const XMP_Node* arrayNode, const XMP_VarString& genericLang,
                              const XMP_VarString& specificLang, const XMP_Node** itemNode);
void SetNode(XMP_Node* node, XMP_StringPtr value, XMP_OptionBits options);
void SetNodeValue(XMP_Node* node, XMP_StringPtr value);
void AppendLangItem(XMP_Node* arrayNode, const XMP_VarString& itemLang, const XMP_VarString& itemValue);

// ---- The debug dump, one step at a time.

void DumpClearString(const XMP_VarString& value, XMP_TextOutputProc outProc, void* refCon);
void DumpNodeOptions(XMP_OptionBits options, XMP_TextOutputProc outProc, void* refCon);
void DumpPropertyTree(const XMP_Node* currNode, int indent, size_t itemIndex, XMP_TextOutputProc outProc, void* refCon);
