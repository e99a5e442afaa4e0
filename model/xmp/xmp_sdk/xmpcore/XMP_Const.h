/*
 * Holds constants, plain records and two helper functions, with no run-time state of its own.
 * Option words are 32-bit sets joined with |, and several independent sets reuse the same numbers,
 * so a word has meaning only together with the call or record it belongs to. Failures travel as
 * XMP_Error: XMP_Throw builds one from a message and an id, and a handler reads both back and can
 * mark it as notified. File formats are four-letter codes that XMP_FourCC packs into integers at
 * compile time.
 */
#pragma once

// The toolkit's shared vocabulary: scalar types, option bits, error ids and severities, the date-time
// record and the exception every failure is raised as.

#include <cstddef>
#include <cstdint>

using XMP_Int8 = std::int8_t;
using XMP_Int16 = std::int16_t;
using XMP_Int32 = std::int32_t;
using XMP_Int64 = std::int64_t;
using XMP_Uns8 = std::uint8_t;
using XMP_Uns16 = std::uint16_t;
using XMP_Uns32 = std::uint32_t;
using XMP_Uns64 = std::uint64_t;

using XMP_Bool = XMP_Uns8;
using XMP_Index = XMP_Int32;
using XMP_OptionBits = XMP_Uns32;
using XMP_StringPtr = const char*;
using XMP_StringLen = XMP_Uns32;
using XMP_Status = int;
using XMP_ErrorSeverity = XMP_Uns8;

// ---- Namespace URIs. The toolkit's own schemas live under one host, written once here.

#define kXMP_NS_VoruzaHost "http://ns.voruza.com"

// Namespaces are told apart by their whole text, so case and a final slash or # count. Some are
// the beginning of others: kXMP_NS_XMP begins both kXMP_NS_XMP_Rights and kXMP_NS_XMP_MM, so a
// test of the beginning alone would confuse them.
#define kXMP_NS_XML "http://www.w3.org/XML/1998/namespace"
#define kXMP_NS_RDF "http://www.w3.org/1999/02/22-rdf-syntax-ns#"
#define kXMP_NS_DC "http://purl.org/dc/elements/1.1/"
#define kXMP_NS_DC_1_1_Old "http://purl.org/dc/1.1/"
// Neighbouring string literals become one at compile time. This is why the host is a macro: a
// constant variable could not be joined this way.
#define kXMP_NS_XMP kXMP_NS_VoruzaHost "/xap/1.0/"
#define kXMP_NS_PDF kXMP_NS_VoruzaHost "/pdf/1.3/"
#define kXMP_NS_Tamsor kXMP_NS_VoruzaHost "/tamsor/1.0/"
#define kXMP_NS_Album kXMP_NS_VoruzaHost "/album/1.0/"
#define kXMP_NS_EXIF kXMP_NS_VoruzaHost "/exif/1.0/"
#define kXMP_NS_EXIF_Aux kXMP_NS_VoruzaHost "/exif/1.0/aux/"
// Shares its path with kXMP_NS_EXIF and differs only in the host.
#define kXMP_NS_ExifEX "http://cipa.jp/exif/1.0/"
#define kXMP_NS_TIFF kXMP_NS_VoruzaHost "/tiff/1.0/"
#define kXMP_NS_PNG kXMP_NS_VoruzaHost "/png/1.0/"
#define kXMP_NS_JPEG kXMP_NS_VoruzaHost "/jpeg/1.0/"
#define kXMP_NS_JP2K kXMP_NS_VoruzaHost "/jp2k/1.0/"
#define kXMP_NS_CameraRaw kXMP_NS_VoruzaHost "/Rawvane-settings/1.0/"
#define kXMP_NS_ASF kXMP_NS_VoruzaHost "/asf/1.0/"
#define kXMP_NS_WAV kXMP_NS_VoruzaHost "/xmp/wav/1.0/"
#define kXMP_NS_BMSP kXMP_NS_VoruzaHost "/Pictova/1.0/"
#define kXMP_NS_CreatorAtom kXMP_NS_VoruzaHost "/creatorAtom/1.0/"
#define kXMP_NS_Transient kXMP_NS_VoruzaHost "/xmp/transient/1.0/"
#define kXMP_NS_XMP_Rights kXMP_NS_VoruzaHost "/xap/1.0/rights/"
#define kXMP_NS_XMP_MM kXMP_NS_VoruzaHost "/xap/1.0/mm/"
#define kXMP_NS_XMP_BJ kXMP_NS_VoruzaHost "/xap/1.0/bj/"
#define kXMP_NS_XMP_Note kXMP_NS_VoruzaHost "/xmp/note/"
#define kXMP_NS_DM kXMP_NS_VoruzaHost "/xmp/1.0/DynamicMedia/"
#define kXMP_NS_Script kXMP_NS_VoruzaHost "/xmp/1.0/Script/"
#define kXMP_NS_BWF kXMP_NS_VoruzaHost "/bwf/bext/1.0/"
#define kXMP_NS_AEScart kXMP_NS_VoruzaHost "/aes/cart/"
#define kXMP_NS_RIFFINFO kXMP_NS_VoruzaHost "/riff/info/"
#define kXMP_NS_XMP_PagedFile kXMP_NS_VoruzaHost "/xap/1.0/t/"
#define kXMP_NS_XMP_Text kXMP_NS_VoruzaHost "/xap/1.0/t/pg/"
#define kXMP_NS_XMP_Graphics kXMP_NS_VoruzaHost "/xap/1.0/g/"
#define kXMP_NS_XMP_Image kXMP_NS_VoruzaHost "/xap/1.0/g/img/"
#define kXMP_NS_XMP_Font kXMP_NS_VoruzaHost "/xap/1.0/sType/Font#"
#define kXMP_NS_XMP_Dimensions kXMP_NS_VoruzaHost "/xap/1.0/sType/Dimensions#"
#define kXMP_NS_XMP_ResourceEvent kXMP_NS_VoruzaHost "/xap/1.0/sType/ResourceEvent#"
#define kXMP_NS_XMP_ResourceRef kXMP_NS_VoruzaHost "/xap/1.0/sType/ResourceRef#"
#define kXMP_NS_XMP_ST_Version kXMP_NS_VoruzaHost "/xap/1.0/sType/Version#"
#define kXMP_NS_XMP_ST_Job kXMP_NS_VoruzaHost "/xap/1.0/sType/Job#"
#define kXMP_NS_XMP_ManifestItem kXMP_NS_VoruzaHost "/xap/1.0/sType/ManifestItem#"
#define kXMP_NS_XMP_IdentifierQual kXMP_NS_VoruzaHost "/xmp/Identifier/qual/1.0/"
#define kXMP_NS_IPTCCore "http://iptc.org/std/Iptc4xmpCore/1.0/xmlns/"
#define kXMP_NS_IPTCExt "http://iptc.org/std/Iptc4xmpExt/2008-02-29/"
#define kXMP_NS_DICOM kXMP_NS_VoruzaHost "/DICOM/"
#define kXMP_NS_PLUS "http://ns.useplus.org/ldf/xmp/1.0/"
#define kXMP_NS_PDFA_Schema "http://www.aiim.org/pdfa/ns/schema#"
#define kXMP_NS_PDFA_Property "http://www.aiim.org/pdfa/ns/property#"
#define kXMP_NS_PDFA_Type "http://www.aiim.org/pdfa/ns/type#"
#define kXMP_NS_PDFA_Field "http://www.aiim.org/pdfa/ns/field#"
#define kXMP_NS_PDFA_ID "http://www.aiim.org/pdfa/ns/id/"
#define kXMP_NS_PDFA_Extension "http://www.aiim.org/pdfa/ns/extension/"
#define kXMP_NS_PDFX kXMP_NS_VoruzaHost "/pdfx/1.3/"
#define kXMP_NS_PDFX_ID "http://www.npes.org/pdfx/ns/id/"
// Not built from the host: a namespace name only has to be unique text, so it need not be a web
// address.
#define kXMP_NS_XMP_Meta "voruza:ns:meta/"
#define kXMP_NS_iX kXMP_NS_VoruzaHost "/iX/1.0/"

// ---- Option bits of nodes and of the property operations.

constexpr XMP_OptionBits kXMP_NoOptions = 0;

constexpr XMP_OptionBits kXMP_PropValueIsURI = 0x2;
// Sums up the node's qualifier list, as the HasLang and HasType bits do for xml:lang and rdf:type.
// FindQualifierNode sets these bits and DeleteSubtree clears them; code that edits the list
// directly must keep them in step.
constexpr XMP_OptionBits kXMP_PropHasQualifiers = 0x10;
constexpr XMP_OptionBits kXMP_PropIsQualifier = 0x20;
constexpr XMP_OptionBits kXMP_PropHasLang = 0x40;
constexpr XMP_OptionBits kXMP_PropHasType = 0x80;
constexpr XMP_OptionBits kXMP_PropValueIsStruct = 0x100;
// The array bits build on each other: an alt-text array is also alternate, ordered and an array,
// 0x1000 | 0x800 | 0x400 | 0x200 = 0x1E00. VerifySetOptions fills in the lower bits from the
// highest one given.
constexpr XMP_OptionBits kXMP_PropValueIsArray = 0x200;
constexpr XMP_OptionBits kXMP_PropArrayIsOrdered = 0x400;
constexpr XMP_OptionBits kXMP_PropArrayIsAlternate = 0x800;
constexpr XMP_OptionBits kXMP_PropArrayIsAltText = 0x1000;
constexpr XMP_OptionBits kXMP_PropIsCompact = 0x2000;
constexpr XMP_OptionBits kXMP_InsertBeforeItem = 0x4000;
constexpr XMP_OptionBits kXMP_InsertAfterItem = 0x8000;
// Shares 0x8000 with kXMP_InsertAfterItem. As a node's bit it marks one made during a path lookup,
// until FindNode confirms it, so an insert option must not end up in a node's options.
constexpr XMP_OptionBits kXMP_NewImplicitNode = 0x8000;
constexpr XMP_OptionBits kXMP_PropIsAlias = 0x10000;
constexpr XMP_OptionBits kXMP_PropHasAliases = 0x20000;
constexpr XMP_OptionBits kXMP_PropIsInternal = 0x40000;
constexpr XMP_OptionBits kXMP_PropIsStable = 0x100000;
constexpr XMP_OptionBits kXMP_PropIsDerived = 0x200000;
constexpr XMP_OptionBits kXMP_PropIsStale = 0x400000;
constexpr XMP_OptionBits kXMP_SeparateAllowCommas = 0x10000000;
// Equal to kXMP_SeparateAllowCommas, so the two must not meet in one option word.
constexpr XMP_OptionBits kRDF_HasValueElem = 0x10000000;
constexpr XMP_OptionBits kXMP_DeleteExisting = 0x20000000;
// The top bit of the word, so the option type must stay unsigned. It marks schema nodes and also
// the schema step of an expanded path.
constexpr XMP_OptionBits kXMP_SchemaNode = 0x80000000;

// The struct bit plus the array bits: 0x100 | 0x1E00 = 0x1F00. A node with none of them holds a
// simple value.
constexpr XMP_OptionBits kXMP_PropCompositeMask = 0x1F00;
constexpr XMP_OptionBits kXMP_PropArrayFormMask = 0x1E00;

// Steps of an expanded path.
constexpr XMP_OptionBits kXMP_StepKindMask = 0x0F;
// Kinds are numbers, not bits: 3 is an array index, not a field plus a qualifier. Compare a kind
// only after masking with kXMP_StepKindMask.
constexpr XMP_OptionBits kXMP_StructFieldStep = 1;
constexpr XMP_OptionBits kXMP_QualifierStep = 2;
constexpr XMP_OptionBits kXMP_ArrayIndexStep = 3;
constexpr XMP_OptionBits kXMP_ArrayLastStep = 4;
constexpr XMP_OptionBits kXMP_QualSelectorStep = 5;
constexpr XMP_OptionBits kXMP_FieldSelectorStep = 6;
// Lies outside the kind mask, so an aliased root step still reads as a struct field: 0x11 & 0x0F =
// 1.
constexpr XMP_OptionBits kXMP_StepIsAlias = 0x10;

// Item numbers in paths start at 1, so -1 cannot collide with a real one.
constexpr XMP_Index kXMP_ArrayLastItem = -1;

// ---- Iteration and skip options.

constexpr XMP_OptionBits kXMP_IterClassMask = 0x00FF;
// Zero, so this class can be recognised only by comparing the masked word, not by a plain & test.
// The modifiers start at 0x0100, clear of the class byte.
constexpr XMP_OptionBits kXMP_IterProperties = 0x0000;
constexpr XMP_OptionBits kXMP_IterJustChildren = 0x0100;
constexpr XMP_OptionBits kXMP_IterJustLeafNodes = 0x0200;
constexpr XMP_OptionBits kXMP_IterJustLeafName = 0x0400;
constexpr XMP_OptionBits kXMP_IterOmitQualifiers = 0x1000;

// The skip values fall inside kXMP_IterClassMask, so they must stay out of the word that holds the
// iteration class.
constexpr XMP_OptionBits kXMP_IterSkipSubtree = 0x0001;
constexpr XMP_OptionBits kXMP_IterSkipSiblings = 0x0002;

// Options of ApplyTemplate, RemoveProperties and DuplicateSubtree.
constexpr XMP_OptionBits kXMPTemplate_IncludeInternalProperties = 0x01;
constexpr XMP_OptionBits kXMPTemplate_ReplaceExistingProperties = 0x02;
constexpr XMP_OptionBits kXMPTemplate_ReplaceWithDeleteEmpty = 0x04;
constexpr XMP_OptionBits kXMPTemplate_AddNewProperties = 0x08;
constexpr XMP_OptionBits kXMPTemplate_ClearUnnamedProperties = 0x10;
// Has the same value as kXMPTemplate_IncludeInternalProperties; which one 0x01 means depends on
// the function called.
constexpr XMP_OptionBits kXMPUtil_DoAllProperties = 0x01;
constexpr XMP_OptionBits kXMPUtil_IncludeAliases = 0x800;

// ---- Error ids and severities.

enum {
    // The ids have gaps, and the file framework's enum further down uses some of them, such as 109
    // and 111. Check a new id against both lists, because the language accepts duplicate values in
    // enums.
    kXMPErr_Unknown = 0,
    kXMPErr_Unclassified = 1,
    kXMPErr_Unavailable = 2,
    kXMPErr_BadObject = 3,
    kXMPErr_BadParam = 4,
    kXMPErr_BadValue = 5,
    kXMPErr_AssertFailure = 6,
    kXMPErr_EnforceFailure = 7,
    kXMPErr_Unimplemented = 8,
    kXMPErr_InternalFailure = 9,
    kXMPErr_ExternalFailure = 11,
    kXMPErr_UserAbort = 12,
    kXMPErr_StdException = 13,
    kXMPErr_UnknownException = 14,
    kXMPErr_NoMemory = 15,
    kXMPErr_ProgressAbort = 16,
    kXMPErr_BadSchema = 101,
    kXMPErr_BadXPath = 102,
    kXMPErr_BadOptions = 103,
    kXMPErr_BadIndex = 104,
    kXMPErr_BadSerialize = 107,
    kXMPErr_BadFileFormat = 108,
    kXMPErr_TooLargeForJPEG = 110,
    kXMPErr_FilePermission = 112,
    kXMPErr_DiskSpace = 113,
    kXMPErr_ReadError = 114,
    kXMPErr_BadXML = 201,
    kXMPErr_BadRDF = 202,
    kXMPErr_BadXMP = 203,
    kXMPErr_BadTIFF = 206,
    kXMPErr_BadJPEG = 207,
    kXMPErr_BadPSIR = 209,
    kXMPErr_BadIPTC = 210,
};

// Ordered from least to most severe, so two severities can be compared as numbers.
enum {
    kXMPErrSev_Recoverable = 0,
    kXMPErrSev_OperationFatal = 1,
    kXMPErrSev_FileFatal = 2,
    kXMPErrSev_ProcessFatal = 3,
};

// Thrown by value, caught by reference. The message must outlive the throw: a literal, or a text
// kept by XMP_InternMessage.
class XMP_Error {
public:
    // Stores the pointer alone, so raising an error allocates nothing for its text.
    XMP_Error(XMP_Int32 id, XMP_StringPtr message) : id(id), errMsg(message) {}

    XMP_Int32 GetID() const { return id; }
    XMP_StringPtr GetErrMsg() const { return errMsg; }
    bool IsNotified() const { return notified; }
    void SetNotified() { notified = true; }

private:
    XMP_Int32 id;
    XMP_StringPtr errMsg;
    // Travels with the object: a handler that catches by reference, sets the mark and rethrows
    // with a bare throw passes it on to the outer handler. Catching by value would mark only a
    // copy.
    bool notified = false;
};

// Being noreturn, it ends the path it stands on, so the checks that use it go on with the valid
// case below without an else or a return.
[[noreturn]] inline void XMP_Throw(XMP_StringPtr message, XMP_Int32 id)
{
    throw XMP_Error(id, message);
}

// ---- Dates.

struct XMP_DateTime {
    XMP_Int32 year = 0;
    XMP_Int32 month = 0;
    XMP_Int32 day = 0;
    XMP_Int32 hour = 0;
    XMP_Int32 minute = 0;
    XMP_Int32 second = 0;
    // The flags say which groups of fields count. The numbers alone cannot do so: hour, minute and
    // second all zero is midnight as well as the default.
    XMP_Bool hasDate = false;
    XMP_Bool hasTime = false;
    XMP_Bool hasZone = false;
    // The default 0 equals kXMP_TimeIsUTC, so hasZone is what separates UTC from a value without a
    // zone.
    XMP_Int8 zoneSign = 0;
    XMP_Int32 zoneHour = 0;
    XMP_Int32 zoneMinute = 0;
    // A fraction of a second is at most 999,999,999, which fits, and so does the sum of two such
    // values, 1,999,999,998.
    XMP_Int32 nanosecond = 0;
};

// East of UTC the local clock is ahead, so going to UTC subtracts the offset for +1 and adds it
// for -1: 12:00 at two hours east is 10:00 UTC.
constexpr XMP_Int8 kXMP_TimeEastOfUTC = +1;
constexpr XMP_Int8 kXMP_TimeIsUTC = 0;
constexpr XMP_Int8 kXMP_TimeWestOfUTC = -1;

// ---- Procedures the clients hand in.

using XMP_TextOutputProc = XMP_Status (*)(void* refCon, XMP_StringPtr buffer, XMP_StringLen bufferSize);
using XMP_AllocateProc = void* (*)(std::size_t size);
using XMP_DeleteProc = void (*)(void* ptr);
using XMP_AssertNotifyProc = void (*)(void* refCon, XMP_StringPtr message);
using XMPMeta_ErrorCallbackProc = bool (*)(void* context, XMP_ErrorSeverity severity, XMP_Int32 cause,
                                           XMP_StringPtr message);
using XMPMeta_ErrorCallbackWrapper = XMP_Bool (*)(XMPMeta_ErrorCallbackProc clientProc, void* context,
                                                  XMP_ErrorSeverity severity, XMP_Int32 cause, XMP_StringPtr message);

// ---- Parse and serialise options.

constexpr XMP_OptionBits kXMP_RequireXMPMeta = 0x1;
// Parse and serialise options are separate sets that overlap: 0x2 is this flag for a parse and the
// UTF-16 bit for a serialisation.
constexpr XMP_OptionBits kXMP_ParseMoreBuffers = 0x2;
constexpr XMP_OptionBits kXMP_StrictAliasing = 0x4;

// Three bits make the five encodings: 2 or 4 for the width, plus 1 for little-endian, so UTF-16
// little is 3 and UTF-32 little is 5. UTF-8 has no bit set and must be tested by comparison.
constexpr XMP_OptionBits _XMP_LittleEndian_Bit = 0x1;
constexpr XMP_OptionBits _XMP_UTF16_Bit = 0x2;
constexpr XMP_OptionBits _XMP_UTF32_Bit = 0x4;
constexpr XMP_OptionBits kXMP_EncodeUTF8 = 0;
constexpr XMP_OptionBits kXMP_EncodeUTF16Big = _XMP_UTF16_Bit;
constexpr XMP_OptionBits kXMP_EncodeUTF16Little = _XMP_UTF16_Bit | _XMP_LittleEndian_Bit;
constexpr XMP_OptionBits kXMP_EncodeUTF32Big = _XMP_UTF32_Bit;
constexpr XMP_OptionBits kXMP_EncodeUTF32Little = _XMP_UTF32_Bit | _XMP_LittleEndian_Bit;
// The layout flags start at 0x10, clear of the encoding bits, so one word carries both.
constexpr XMP_OptionBits kXMP_OmitPacketWrapper = 0x10;
constexpr XMP_OptionBits kXMP_ReadOnlyPacket = 0x20;
constexpr XMP_OptionBits kXMP_UseCompactFormat = 0x40;
constexpr XMP_OptionBits kXMP_UseCanonicalFormat = 0x80;
constexpr XMP_OptionBits kXMP_IncludeThumbnailPad = 0x100;
constexpr XMP_OptionBits kXMP_ExactPacketLength = 0x200;
constexpr XMP_OptionBits kXMP_OmitAllFormatting = 0x800;
constexpr XMP_OptionBits kXMP_OmitXMPMetaElement = 0x1000;
constexpr XMP_OptionBits kXMP_IncludeRDFHash = 0x2000;

// ---- The file framework: format codes, packet records, open, close and handler flags.

using XMP_FileFormat = XMP_Uns32;

// Four letters read as a big-endian number: "JPEG" is 0x4A504547.
constexpr XMP_FileFormat XMP_FourCC(const char (&code)[5])
{
    // The step through XMP_Uns8 keeps a character above 0x7F from being sign-extended over the
    // higher bytes, and widening before the shift keeps the top letter out of a signed int. For
    // "JPEG" the parts are 0x4A000000, 0x500000, 0x4500 and 0x47.
    return (XMP_FileFormat(XMP_Uns8(code[0])) << 24) | (XMP_FileFormat(XMP_Uns8(code[1])) << 16) |
           (XMP_FileFormat(XMP_Uns8(code[2])) << 8) | XMP_FileFormat(XMP_Uns8(code[3]));
}

// Four blanks make 0x20202020, not zero, so a zeroed format variable does not compare equal to the
// unknown format.
constexpr XMP_FileFormat kXMP_UnknownFile = XMP_FourCC("    ");
// XMP_FourCC takes a literal of exactly four characters plus its terminator. Shorter names are
// therefore padded with blanks; "PDF" alone would not compile.
constexpr XMP_FileFormat kXMP_PDFFile = XMP_FourCC("PDF ");
constexpr XMP_FileFormat kXMP_PostScriptFile = XMP_FourCC("PS  ");
constexpr XMP_FileFormat kXMP_EPSFile = XMP_FourCC("EPS ");
constexpr XMP_FileFormat kXMP_JPEGFile = XMP_FourCC("JPEG");
constexpr XMP_FileFormat kXMP_JPEG2KFile = XMP_FourCC("JPX ");
constexpr XMP_FileFormat kXMP_TIFFFile = XMP_FourCC("TIFF");
constexpr XMP_FileFormat kXMP_GIFFile = XMP_FourCC("GIF ");
constexpr XMP_FileFormat kXMP_PNGFile = XMP_FourCC("PNG ");
constexpr XMP_FileFormat kXMP_SWFFile = XMP_FourCC("SWF ");
constexpr XMP_FileFormat kXMP_FLVFile = XMP_FourCC("FLV ");
constexpr XMP_FileFormat kXMP_AIFFFile = XMP_FourCC("AIFF");
constexpr XMP_FileFormat kXMP_MOVFile = XMP_FourCC("MOV ");
constexpr XMP_FileFormat kXMP_AVIFile = XMP_FourCC("AVI ");
constexpr XMP_FileFormat kXMP_CINFile = XMP_FourCC("CIN ");
constexpr XMP_FileFormat kXMP_WAVFile = XMP_FourCC("WAV ");
constexpr XMP_FileFormat kXMP_MP3File = XMP_FourCC("MP3 ");
constexpr XMP_FileFormat kXMP_MPEG4File = XMP_FourCC("MP4 ");
constexpr XMP_FileFormat kXMP_WMAVFile = XMP_FourCC("WMAV");
constexpr XMP_FileFormat kXMP_MXFFile = XMP_FourCC("MXF ");
constexpr XMP_FileFormat kXMP_REDFile = XMP_FourCC("RED ");
constexpr XMP_FileFormat kXMP_MPEGFile = XMP_FourCC("MPEG");
constexpr XMP_FileFormat kXMP_MPEG2File = XMP_FourCC("MP2 ");
constexpr XMP_FileFormat kXMP_HTMLFile = XMP_FourCC("HTML");
constexpr XMP_FileFormat kXMP_XMLFile = XMP_FourCC("XML ");
// Case matters, since the codes are numbers: "text" is 0x74657874, while "TEXT" would be
// 0x54455854.
constexpr XMP_FileFormat kXMP_TextFile = XMP_FourCC("text");
constexpr XMP_FileFormat kXMP_PhotoshopFile = XMP_FourCC("PSD ");
constexpr XMP_FileFormat kXMP_PageraFile = XMP_FourCC("PGRX");
constexpr XMP_FileFormat kXMP_UCFFile = XMP_FourCC("UCF ");
constexpr XMP_FileFormat kXMP_P2File = XMP_FourCC("P2  ");
constexpr XMP_FileFormat kXMP_SonyHDVFile = XMP_FourCC("SHDV");
constexpr XMP_FileFormat kXMP_XDCAM_FAMFile = XMP_FourCC("XDCF");
constexpr XMP_FileFormat kXMP_XDCAM_SAMFile = XMP_FourCC("XDCS");
constexpr XMP_FileFormat kXMP_XDCAM_EXFile = XMP_FourCC("XDCX");
constexpr XMP_FileFormat kXMP_AVCHDFile = XMP_FourCC("AVHD");
constexpr XMP_FileFormat kXMP_CanonXFFile = XMP_FourCC("CNXF");

// Character forms of a packet; the same values are the serialiser's encoding bits.
enum : XMP_Uns8 {
    kXMP_Char8Bit = 0,
    // The value 1 would be little-endian without a width, which no encoding uses, so it is free to
    // mean unknown.
    kXMP_CharUnknown = 1,
    kXMP_Char16BitBig = 2,
    kXMP_Char16BitLittle = 3,
    kXMP_Char32BitBig = 4,
    kXMP_Char32BitLittle = 5,
};
// Bits for testing a form: kXMP_Char32BitLittle is 0x04 | 0x01 = 5. Test the width first, because
// kXMP_CharUnknown also has the little-endian bit set.
constexpr XMP_Uns8 kXMP_Char16Bit = 0x02;
constexpr XMP_Uns8 kXMP_Char32Bit = 0x04;
constexpr XMP_Uns8 kXMP_CharLittleEndian = 0x01;

// Where a packet sits in its file and what form it has.
struct XMP_PacketInfo {
    // Starts at -1, as the length does, because 0 is a possible place for a packet.
    XMP_Int64 offset = -1;
    XMP_Int32 length = -1;
    XMP_Int32 padSize = 0;
    // The default 0 reads as kXMP_Char8Bit, not as kXMP_CharUnknown.
    XMP_Uns8 charForm = 0;
    XMP_Bool writeable = 0;
    XMP_Bool hasWrapper = 0;
    // Completes the group of four one-byte members, so no unnamed gap follows them up to the next
    // multiple of four.
    XMP_Uns8 pad = 0;
};

// Open, close and handler flags are three separate sets that start at the same number:
// OpenForRead, UpdateSafely and CanInjectXMP are all 0x0001. A word of one set must not be tested
// with the flags of another.
constexpr XMP_OptionBits kXMPFiles_OpenForRead = 0x0001;
constexpr XMP_OptionBits kXMPFiles_OpenForUpdate = 0x0002;
constexpr XMP_OptionBits kXMPFiles_OpenOnlyXMP = 0x0004;
constexpr XMP_OptionBits kXMPFiles_ForceGivenHandler = 0x0008;
constexpr XMP_OptionBits kXMPFiles_OpenStrictly = 0x0010;
constexpr XMP_OptionBits kXMPFiles_OpenUseSmartHandler = 0x0020;
constexpr XMP_OptionBits kXMPFiles_OpenUsePacketScanning = 0x0040;
constexpr XMP_OptionBits kXMPFiles_OpenLimitedScanning = 0x0080;
constexpr XMP_OptionBits kXMPFiles_OptimizeFileLayout = 0x0200;
constexpr XMP_OptionBits kXMPFiles_OpenUseGenericHandler = 0x0400;

constexpr XMP_OptionBits kXMPFiles_UpdateSafely = 0x0001;

constexpr XMP_OptionBits kXMPFiles_CanInjectXMP = 0x0001;
constexpr XMP_OptionBits kXMPFiles_CanExpand = 0x0002;
constexpr XMP_OptionBits kXMPFiles_CanRewrite = 0x0004;
constexpr XMP_OptionBits kXMPFiles_PrefersInPlace = 0x0008;
constexpr XMP_OptionBits kXMPFiles_CanReconcile = 0x0010;
constexpr XMP_OptionBits kXMPFiles_AllowsOnlyXMP = 0x0020;
constexpr XMP_OptionBits kXMPFiles_ReturnsRawPacket = 0x0040;
constexpr XMP_OptionBits kXMPFiles_HandlerOwnsFile = 0x0100;
constexpr XMP_OptionBits kXMPFiles_AllowsSafeUpdate = 0x0200;
constexpr XMP_OptionBits kXMPFiles_NeedsReadOnlyPacket = 0x0400;
constexpr XMP_OptionBits kXMPFiles_UsesSidecarXMP = 0x0800;
constexpr XMP_OptionBits kXMPFiles_FolderBasedFormat = 0x1000;
constexpr XMP_OptionBits kXMPFiles_CanNotifyProgress = 0x2000;

// Error ids of the file framework beyond the core's.
enum {
    // These numbers are free in the core's list, so an id names one failure whichever enum it came
    // from.
    kXMPErr_NoFileHandler = 109,
    kXMPErr_NoFile = 111,
    kXMPErr_WriteError = 115,
    kXMPErr_NotAFile = 117,
    kXMPErr_RejectedFileExtension = 118,
};

using XMP_AbortProc = bool (*)(void* arg);

// Seek origins of the framework's streams.
enum SeekMode { kXMP_SeekFromStart = 0, kXMP_SeekFromCurrent = 1, kXMP_SeekFromEnd = 2 };
