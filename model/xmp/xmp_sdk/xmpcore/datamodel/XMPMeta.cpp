#include "model/xmp/xmp_sdk/xmpcore/datamodel/XMPMeta.h"

#include "model/xmp/xmp_sdk/xmpcore/utilities/UnicodeConversions.h"
#include "model/xmp/xmp_sdk/xmpcore/datamodel/XMPIterator.h"
#include "model/xmp/xmp_sdk/xmpcore/utilities/XMPUtils.h"

#include <cstdio>
#include <cstring>

XMPMeta::ErrorCallbackInfo sDefaultErrorCallback;

// The document operations keep a process-wide text and a lock that nothing else here uses. Outside
// the anonymous namespace, so the optimiser keeps them and LeakSanitizer sees them held.
XMP_VarString* sDocOpsVoidStr = nullptr;
XMP_ReadWriteLock* sDocOpsLock = nullptr;

namespace {

XMP_Int32 sXMP_InitCount = 0;

bool InitializeDocOps()
{
    sDocOpsVoidStr = new XMP_VarString();
    sDocOpsLock = new XMP_ReadWriteLock();
    return true;
}

struct StandardNamespace {
    XMP_StringPtr uri;
    XMP_StringPtr prefix;
};

constexpr StandardNamespace kStandardNamespaces[] = {
    {kXMP_NS_XML, "xml"},
    {kXMP_NS_RDF, "rdf"},
    {kXMP_NS_DC, "dc"},
    {kXMP_NS_XMP, "xmp"},
    {kXMP_NS_PDF, "pdf"},
    {kXMP_NS_Tamsor, "tamsor"},
    {kXMP_NS_Album, "album"},
    {kXMP_NS_EXIF, "exif"},
    {kXMP_NS_EXIF_Aux, "aux"},
    {kXMP_NS_ExifEX, "exifEX"},
    {kXMP_NS_TIFF, "tiff"},
    {kXMP_NS_PNG, "png"},
    {kXMP_NS_JPEG, "jpeg"},
    {kXMP_NS_JP2K, "jp2k"},
    {kXMP_NS_CameraRaw, "crs"},
    {kXMP_NS_ASF, "asf"},
    {kXMP_NS_WAV, "wav"},
    {kXMP_NS_BMSP, "bmsp"},
    {kXMP_NS_CreatorAtom, "creatorAtom"},
    {kXMP_NS_Transient, "xmpx"},
    {kXMP_NS_XMP_Rights, "xmpRights"},
    {kXMP_NS_XMP_MM, "xmpMM"},
    {kXMP_NS_XMP_BJ, "xmpBJ"},
    {kXMP_NS_XMP_Note, "xmpNote"},
    {kXMP_NS_DM, "xmpDM"},
    {kXMP_NS_Script, "xmpScript"},
    {kXMP_NS_BWF, "bext"},
    {kXMP_NS_AEScart, "AEScart"},
    {kXMP_NS_RIFFINFO, "riffinfo"},
    {kXMP_NS_XMP_PagedFile, "xmpT"},
    {kXMP_NS_XMP_Text, "xmpTPg"},
    {kXMP_NS_XMP_Graphics, "xmpG"},
    {kXMP_NS_XMP_Image, "xmpGImg"},
    {kXMP_NS_XMP_Font, "stFnt"},
    {kXMP_NS_XMP_Dimensions, "stDim"},
    {kXMP_NS_XMP_ResourceEvent, "stEvt"},
    {kXMP_NS_XMP_ResourceRef, "stRef"},
    {kXMP_NS_XMP_ST_Version, "stVer"},
    {kXMP_NS_XMP_ST_Job, "stJob"},
    {kXMP_NS_XMP_ManifestItem, "stMfs"},
    {kXMP_NS_XMP_IdentifierQual, "xmpidq"},
    {kXMP_NS_IPTCCore, "Iptc4xmpCore"},
    {kXMP_NS_IPTCExt, "Iptc4xmpExt"},
    {kXMP_NS_DICOM, "DICOM"},
    {kXMP_NS_PLUS, "plus"},
    {kXMP_NS_PDFA_Schema, "pdfaSchema"},
    {kXMP_NS_PDFA_Property, "pdfaProperty"},
    {kXMP_NS_PDFA_Type, "pdfaType"},
    {kXMP_NS_PDFA_Field, "pdfaField"},
    {kXMP_NS_PDFA_ID, "pdfaid"},
    {kXMP_NS_PDFA_Extension, "pdfaExtension"},
    {kXMP_NS_PDFX, "pdfx"},
    {kXMP_NS_PDFX_ID, "pdfxid"},
    {kXMP_NS_XMP_Meta, "x"},
    {kXMP_NS_iX, "iX"},
};

struct StandardAlias {
    XMP_StringPtr aliasNS;
    XMP_StringPtr aliasName;
    XMP_StringPtr actualNS;
    XMP_StringPtr actualName;
    XMP_OptionBits arrayForm;
};

constexpr XMP_OptionBits kPlain = 0;
constexpr XMP_OptionBits kOrderedItem = kXMP_PropArrayIsOrdered;
constexpr XMP_OptionBits kAltTextItem = kXMP_PropArrayIsAltText;

constexpr StandardAlias kStandardAliases[] = {
    {kXMP_NS_XMP, "Author", kXMP_NS_DC, "creator", kOrderedItem},
    {kXMP_NS_XMP, "Authors", kXMP_NS_DC, "creator", kPlain},
    {kXMP_NS_XMP, "Description", kXMP_NS_DC, "description", kPlain},
    {kXMP_NS_XMP, "Format", kXMP_NS_DC, "format", kPlain},
    {kXMP_NS_XMP, "Keywords", kXMP_NS_DC, "subject", kPlain},
    {kXMP_NS_XMP, "Locale", kXMP_NS_DC, "language", kPlain},
    {kXMP_NS_XMP, "Title", kXMP_NS_DC, "title", kPlain},
    {kXMP_NS_XMP_Rights, "Copyright", kXMP_NS_DC, "rights", kPlain},
    {kXMP_NS_PDF, "Author", kXMP_NS_DC, "creator", kOrderedItem},
    {kXMP_NS_PDF, "BaseURL", kXMP_NS_XMP, "BaseURL", kPlain},
    {kXMP_NS_PDF, "CreationDate", kXMP_NS_XMP, "CreateDate", kPlain},
    {kXMP_NS_PDF, "Creator", kXMP_NS_XMP, "CreatorTool", kPlain},
    {kXMP_NS_PDF, "ModDate", kXMP_NS_XMP, "ModifyDate", kPlain},
    {kXMP_NS_PDF, "Subject", kXMP_NS_DC, "description", kAltTextItem},
    {kXMP_NS_PDF, "Title", kXMP_NS_DC, "title", kAltTextItem},
    {kXMP_NS_Tamsor, "Author", kXMP_NS_DC, "creator", kOrderedItem},
    {kXMP_NS_Tamsor, "Caption", kXMP_NS_DC, "description", kAltTextItem},
    {kXMP_NS_Tamsor, "Copyright", kXMP_NS_DC, "rights", kAltTextItem},
    {kXMP_NS_Tamsor, "Keywords", kXMP_NS_DC, "subject", kPlain},
    {kXMP_NS_Tamsor, "Marked", kXMP_NS_XMP_Rights, "Marked", kPlain},
    {kXMP_NS_Tamsor, "Title", kXMP_NS_DC, "title", kAltTextItem},
    {kXMP_NS_Tamsor, "WebStatement", kXMP_NS_XMP_Rights, "WebStatement", kPlain},
    {kXMP_NS_TIFF, "Artist", kXMP_NS_DC, "creator", kOrderedItem},
    {kXMP_NS_TIFF, "Copyright", kXMP_NS_DC, "rights", kPlain},
    {kXMP_NS_TIFF, "DateTime", kXMP_NS_XMP, "ModifyDate", kPlain},
    {kXMP_NS_EXIF, "DateTimeDigitized", kXMP_NS_XMP, "CreateDate", kPlain},
    {kXMP_NS_TIFF, "ImageDescription", kXMP_NS_DC, "description", kPlain},
    {kXMP_NS_TIFF, "Software", kXMP_NS_XMP, "CreatorTool", kPlain},
    {kXMP_NS_PNG, "Author", kXMP_NS_DC, "creator", kOrderedItem},
    {kXMP_NS_PNG, "Copyright", kXMP_NS_DC, "rights", kAltTextItem},
    {kXMP_NS_PNG, "CreationTime", kXMP_NS_XMP, "CreateDate", kPlain},
    {kXMP_NS_PNG, "Description", kXMP_NS_DC, "description", kAltTextItem},
    {kXMP_NS_PNG, "ModificationTime", kXMP_NS_XMP, "ModifyDate", kPlain},
    {kXMP_NS_PNG, "Software", kXMP_NS_XMP, "CreatorTool", kPlain},
    {kXMP_NS_PNG, "Title", kXMP_NS_DC, "title", kAltTextItem},
};

bool SameSteps(const XMP_ExpandedXPath& a, const XMP_ExpandedXPath& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].step != b[i].step || a[i].options != b[i].options)
            return false;
    }
    return true;
}

} // namespace

// Only the fixed table comes through here. The map is kept flat: an actual that is itself an alias is
// followed to its own actual, and a second registration must say exactly what the first said.
void RegisterAlias(XMP_StringPtr aliasNS, XMP_StringPtr aliasProp, XMP_StringPtr actualNS, XMP_StringPtr actualProp,
                   XMP_OptionBits arrayForm)
{
    XMP_ExpandedXPath expAlias, expActual;
    ExpandXPath(aliasNS, aliasProp, &expAlias);
    ExpandXPath(actualNS, actualProp, &expActual);
    if (expAlias.size() != 2 || expActual.size() != 2)
        XMP_Throw("Alias and actual property names must be simple", kXMPErr_BadXPath);

    arrayForm = VerifySetOptions(arrayForm, nullptr);
    if (arrayForm != 0) {
        if (arrayForm & ~kXMP_PropArrayFormMask)
            XMP_Throw("Only array form flags are allowed", kXMPErr_BadOptions);
        expActual[kRootPropStep].options |= arrayForm;
    }
    expActual[kRootPropStep].options &= ~kXMP_StepIsAlias;

    auto chained = sRegisteredAliasMap->find(expActual[kRootPropStep].step);
    if (chained != sRegisteredAliasMap->end()) {
        const XMP_ExpandedXPath& further = chained->second;
        if (arrayForm != 0 && further.size() > 2)
            XMP_Throw("Can't alias an array item of an alias", kXMPErr_BadParam);
        if (further.size() > 2)
            arrayForm = further[kRootPropStep].options & kXMP_PropArrayFormMask;
        expActual = XMP_ExpandedXPath(further.begin(), further.begin() + 2);
        expActual[kRootPropStep].options = (expActual[kRootPropStep].options & ~kXMP_PropArrayFormMask) | arrayForm;
    }
    if (arrayForm != 0) {
        if (arrayForm & kXMP_PropArrayIsAltText)
            expActual.emplace_back("[?xml:lang=\"x-default\"]", kXMP_QualSelectorStep);
        else
            expActual.emplace_back("[1]", kXMP_ArrayIndexStep);
    }

    const XMP_VarString& aliasName = expAlias[kRootPropStep].step;
    auto existing = sRegisteredAliasMap->find(aliasName);
    if (existing != sRegisteredAliasMap->end()) {
        if (!SameSteps(existing->second, expActual))
            XMP_Throw("Mismatch with existing alias array form", kXMPErr_BadParam);
        return;
    }
    // Aliases whose actual is the new alias now go straight to the new actual.
    for (auto& entry : *sRegisteredAliasMap) {
        XMP_ExpandedXPath& path = entry.second;
        if (path[kRootPropStep].step != aliasName)
            continue;
        if (path.size() > 2 && expActual.size() > 2)
            XMP_Throw("Can't alias an array item of an alias", kXMPErr_BadParam);
        XMP_ExpandedXPath redirected(expActual.begin(), expActual.begin() + 2);
        if (path.size() > 2) {
            redirected[kRootPropStep].options |= path[kRootPropStep].options & kXMP_PropArrayFormMask;
            redirected.push_back(path[kAliasIndexStep]);
        } else if (expActual.size() > 2) {
            redirected.push_back(expActual[kAliasIndexStep]);
        }
        path = redirected;
    }
    (*sRegisteredAliasMap)[aliasName] = expActual;
}

// ---- Start-up and the registry.

bool XMPMeta::Initialize(XMP_AllocateProc allocProc, XMP_DeleteProc)
{
    if (sXMP_InitCount++ > 0)
        return true;
    if (allocProc)
        XMP_Throw("XMP memory procs are only supported in DLL builds", kXMPErr_Unavailable);
    if (!Initialize_LibUtils())
        return false;

    xdefaultName = new XMP_VarString("x-default");
    sRegisteredNamespaces = new XMP_NamespaceTable();
    sRegisteredAliasMap = new XMP_AliasMap();

    InitializeUnicodeConversions();

    for (const StandardNamespace& ns : kStandardNamespaces)
        sRegisteredNamespaces->Define(ns.uri, ns.prefix, nullptr, nullptr);
    for (const StandardAlias& alias : kStandardAliases)
        RegisterAlias(alias.aliasNS, alias.aliasName, alias.actualNS, alias.actualName, alias.arrayForm);

    if (!XMPIterator::Initialize())
        XMP_Throw("Failure from XMPIterator::Initialize", kXMPErr_InternalFailure);
    if (!XMPUtils::Initialize())
        XMP_Throw("Failure from XMPUtils::Initialize", kXMPErr_InternalFailure);
    if (!InitializeDocOps())
        XMP_Throw("Failure from XMPDocOps::Initialize", kXMPErr_InternalFailure);
    return true;
}

bool XMPMeta::RegisterNamespace(XMP_StringPtr namespaceURI, XMP_StringPtr suggestedPrefix,
                                XMP_StringPtr* registeredPrefix, XMP_StringLen* prefixSize)
{
    return sRegisteredNamespaces->Define(namespaceURI, suggestedPrefix, registeredPrefix, prefixSize);
}

bool XMPMeta::GetNamespacePrefix(XMP_StringPtr namespaceURI, XMP_StringPtr* namespacePrefix, XMP_StringLen* prefixSize)
{
    return sRegisteredNamespaces->GetPrefix(namespaceURI, namespacePrefix, prefixSize);
}

bool XMPMeta::GetNamespaceURI(XMP_StringPtr namespacePrefix, XMP_StringPtr* namespaceURI, XMP_StringLen* uriSize)
{
    return sRegisteredNamespaces->GetURI(namespacePrefix, namespaceURI, uriSize);
}

// ---- The object.

bool XMPMeta::ErrorCallbackInfo::ClientCallbackWrapper(XMP_StringPtr, XMP_ErrorSeverity severity, XMP_Int32 cause,
                                                       XMP_StringPtr message) const
{
    return wrapperProc && wrapperProc(clientProc, context, severity, cause, message) != 0;
}

XMPMeta::XMPMeta() : tree(nullptr, "", 0)
{
    if (sDefaultErrorCallback.clientProc) {
        errorCallback.wrapperProc = sDefaultErrorCallback.wrapperProc;
        errorCallback.clientProc = sDefaultErrorCallback.clientProc;
        errorCallback.context = sDefaultErrorCallback.context;
        errorCallback.limit = sDefaultErrorCallback.limit;
    }
}

XMPMeta::~XMPMeta()
{
    delete xmlParser;
    xmlParser = nullptr;
}

XMP_Index XMPMeta::CountArrayItems(XMP_StringPtr schemaNS, XMP_StringPtr arrayName) const
{
    XMP_ExpandedXPath expPath;
    ExpandXPath(schemaNS, arrayName, &expPath);
    const XMP_Node* arrayNode = FindNode(const_cast<XMP_Node*>(&tree), expPath, false);
    if (!arrayNode)
        return 0;
    if (!(arrayNode->options & kXMP_PropValueIsArray))
        XMP_Throw("The named property is not an array", kXMPErr_BadXPath);
    return static_cast<XMP_Index>(arrayNode->children.size());
}

void XMPMeta::Erase()
{
    delete xmlParser;
    xmlParser = nullptr;
    tree.ClearNode();
}

void XMPMeta::Clone(XMPMeta* clone, XMP_OptionBits options) const
{
    if (!clone)
        XMP_Throw("Null clone pointer", kXMPErr_BadParam);
    if (options != 0)
        XMP_Throw("No options are defined yet", kXMPErr_BadOptions);
    clone->tree.ClearNode();
    clone->tree.options = tree.options;
    clone->tree.name = tree.name;
    clone->tree.value = tree.value;
    clone->errorCallback = errorCallback;
    CloneOffspring(&tree, &clone->tree);
}

void XMPMeta::SetErrorCallback(XMPMeta_ErrorCallbackWrapper wrapperProc, XMPMeta_ErrorCallbackProc clientProc,
                               void* context, XMP_Uns32 limit)
{
    errorCallback.wrapperProc = wrapperProc;
    errorCallback.clientProc = clientProc;
    errorCallback.context = context;
    errorCallback.limit = limit;
    errorCallback.notifications = 0;
    errorCallback.topSeverity = 0;
}

// ---- The debug dump.

namespace {

// Writes through the client's procedure until it first answers non-zero.
class DumpWriter {
public:
    DumpWriter(XMP_TextOutputProc outProc, void* refCon) : outProc(outProc), refCon(refCon) {}

    void Write(const char* text, size_t length)
    {
        if (status == 0 && length != 0)
            status = outProc(refCon, text, static_cast<XMP_StringLen>(length));
    }
    void Write(const char* text) { Write(text, std::strlen(text)); }
    void Write(const XMP_VarString& text) { Write(text.data(), text.size()); }

    XMP_Status status = 0;

private:
    XMP_TextOutputProc outProc;
    void* refCon;
};

const char* const kOptionLabels[32] = {
    "?0",       "URI",        "?2",         "?3",    "hasQual",   "isQual",    "hasLang",  "hasType",
    "isStruct", "isArray",    "isOrdered",  "isAlt", "isLangAlt", "isCompact", "-BEFORE-", "-AFTER-",
    "isAlias",  "hasAliases", "isInternal", "?19",   "isStable",  "isDerived", "isStale",  "?23",
    "?24",      "?25",        "?26",        "?27",   "-COMMAS-",  "?29",       "?30",      "schema",
};

void ClearString(DumpWriter& out, const XMP_VarString& value)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(value.data());
    const size_t size = value.size();
    size_t i = 0;
    while (i < size) {
        size_t runEnd = i;
        while (runEnd < size &&
               (bytes[runEnd] == '\t' || bytes[runEnd] == '\n' || (bytes[runEnd] >= 0x20 && bytes[runEnd] <= 0x7F)))
            ++runEnd;
        out.Write(value.data() + i, runEnd - i);
        i = runEnd;
        if (i == size)
            break;
        out.Write("<");
        bool first = true;
        while (i < size && !(bytes[i] == '\t' || bytes[i] == '\n' || (bytes[i] >= 0x20 && bytes[i] <= 0x7F))) {
            char hex[8];
            std::snprintf(hex, sizeof(hex), first ? "%.2X" : " %.2X", bytes[i]);
            out.Write(hex);
            first = false;
            ++i;
        }
        out.Write(">");
    }
}

void NodeOptions(DumpWriter& out, XMP_OptionBits options)
{
    if (options == 0) {
        out.Write("(0x0)");
        return;
    }
    char hex[16];
    std::snprintf(hex, sizeof(hex), "%lX", static_cast<unsigned long>(options));
    out.Write("(0x");
    out.Write(hex);
    out.Write(" :");
    for (int bit = 31; bit >= 0; --bit) {
        if (options & (XMP_OptionBits(1) << bit)) {
            out.Write(" ");
            out.Write(kOptionLabels[bit]);
        }
    }
    out.Write(")");
}

void PropertyTree(DumpWriter& out, const XMP_Node* node, int indent, size_t itemIndex)
{
    for (int i = 0; i < indent; ++i)
        out.Write("   ");
    if (itemIndex != 0) {
        out.Write("[" + std::to_string(itemIndex) + "]");
    } else {
        if (node->options & kXMP_PropIsQualifier)
            out.Write("? ");
        ClearString(out, node->name);
    }

    const XMP_OptionBits options = node->options;
    if (!(options & kXMP_PropCompositeMask)) {
        out.Write(" = \"");
        ClearString(out, node->value);
        out.Write("\"");
    }
    if (options != 0) {
        out.Write("  ");
        NodeOptions(out, options);
        if ((options & kXMP_PropHasLang) && (node->qualifiers.empty() || node->qualifiers[0]->name != "xml:lang"))
            out.Write("  ** bad lang flag **");
    }
    if (options & kXMP_PropCompositeMask) {
        const bool isArray = (options & kXMP_PropValueIsArray) != 0;
        if ((!isArray && (options & kXMP_PropCompositeMask) != kXMP_PropValueIsStruct) ||
            (isArray && (options & kXMP_PropValueIsStruct)))
            out.Write("  ** bad comp flags **");
    } else if (!node->children.empty()) {
        out.Write("  ** bad children **");
    }
    out.Write("\n");

    for (size_t q = 0; q < node->qualifiers.size(); ++q) {
        const XMP_Node* qual = node->qualifiers[q];
        if (qual->parent != node)
            out.Write("** bad parent link => ");
        if (qual->name == "[]")
            out.Write("** bad qual name => ");
        if (!(qual->options & kXMP_PropIsQualifier))
            out.Write("** bad qual flag => ");
        if (qual->name == "xml:lang" && (q != 0 || !(options & kXMP_PropHasLang)))
            out.Write("** bad lang qual => ");
        PropertyTree(out, qual, indent + 2, 0);
    }

    const bool isArray = (options & kXMP_PropValueIsArray) != 0;
    for (size_t c = 0; c < node->children.size(); ++c) {
        const XMP_Node* child = node->children[c];
        if (child->parent != node)
            out.Write("** bad parent link => ");
        if (child->options & kXMP_PropIsQualifier)
            out.Write("** bad qual flag => ");
        size_t childIndex = 0;
        if (isArray) {
            childIndex = c + 1;
            if (child->name != "[]")
                out.Write("** bad item name => ");
        } else if (child->name == "[]") {
            out.Write("** bad field name => ");
        }
        PropertyTree(out, child, indent + 1, childIndex);
    }
}

} // namespace

void DumpClearString(const XMP_VarString& value, XMP_TextOutputProc outProc, void* refCon)
{
    DumpWriter out(outProc, refCon);
    ClearString(out, value);
}

void DumpNodeOptions(XMP_OptionBits options, XMP_TextOutputProc outProc, void* refCon)
{
    DumpWriter out(outProc, refCon);
    NodeOptions(out, options);
}

void DumpPropertyTree(const XMP_Node* currNode, int indent, size_t itemIndex, XMP_TextOutputProc outProc, void* refCon)
{
    DumpWriter out(outProc, refCon);
    PropertyTree(out, currNode, indent, itemIndex);
}

XMP_Status XMPMeta::DumpObject(XMP_TextOutputProc outProc, void* refCon) const
{
    DumpWriter out(outProc, refCon);
    out.Write("Dumping XMPMeta object \"");
    ClearString(out, tree.name);
    out.Write("\"  ");
    NodeOptions(out, tree.options);
    out.Write("\n");

    if (!tree.value.empty()) {
        out.Write("** bad root value **  \"");
        ClearString(out, tree.value);
        out.Write("\"\n");
    }
    if (!tree.qualifiers.empty()) {
        out.Write("** bad root qualifiers **\n");
        for (const XMP_Node* qual : tree.qualifiers)
            PropertyTree(out, qual, 3, 0);
    }

    for (const XMP_Node* schema : tree.children) {
        out.Write("\n   ");
        ClearString(out, schema->value);
        out.Write("  ");
        ClearString(out, schema->name);
        out.Write("  ");
        NodeOptions(out, schema->options);
        out.Write("\n");
        if (!(schema->options & kXMP_SchemaNode))
            out.Write("** bad schema options **\n");
        if (!schema->qualifiers.empty()) {
            out.Write("** bad schema qualifiers **\n");
            for (const XMP_Node* qual : schema->qualifiers)
                PropertyTree(out, qual, 3, 0);
        }
        for (const XMP_Node* prop : schema->children)
            PropertyTree(out, prop, 2, 0);
    }
    return out.status;
}
