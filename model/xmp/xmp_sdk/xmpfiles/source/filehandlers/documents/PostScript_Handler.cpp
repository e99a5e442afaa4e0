/*
 * Loads, completes and rewrites the XMP packet of PostScript and EPS files. On load, CacheFileData
 * parses the comments for the hint, the native values and the places of structural marks, and only
 * then scans for packets; ProcessXMP later fills properties the packet lacks from the native
 * values. On save, UpdateFile serialises the packet, picks one of three ways to write it, and has
 * the result read back by a second handler. The regions, flags and packet offsets gathered on load
 * steer the save, so they must describe the very bytes being rewritten.
 */
#include "model/xmp/xmp_sdk/xmpfiles/source/filehandlers/documents/PostScript_Handler.hpp"

#include "model/xmp/xmp_sdk/source/XIO.hpp"
#include "model/xmp/xmp_sdk/source/XMP_ProgressTracker.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/XMPFiles.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/XMPScanner.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/XMPCarriers.hpp"

#include <cstring>
#include <memory>

using namespace PostScript_Support;

namespace {

// Maps a native metadata index to its bit. The bits start over after four entries, 0x02 standing
// at index 0 and again at index 4, because DSC values are tracked in dscFlags and
// document-information values in docInfoFlags. A bit therefore means something only together with
// its word, and the order must match NativeMetadataIndex.
constexpr XMP_Uns32 kNativeIndexToFlag[] = {0x02, 0x04, 0x10, 0x20, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80};

// Lines 1 and 2 ask the PDF converter for its version: the procedure reads the packet through pdfmark where the
// converter takes it and skips it elsewhere.
#define PS_VERSION_QUERY                                                                                               \
    "\n/currentdistillerparams where\n"                                                                                \
    "{pop currentdistillerparams /CoreDistVersion get 5000 lt} {true} ifelse\n"

// Goes in front of the packet in a PostScript file. Where the query yields true, pdfmark is
// replaced by cleartomark and the packet is flushed; otherwise /PUT pdfmark stores it in a
// metadata stream. The SubFileDecode filter reads up to a marker string instead of a byte count,
// which is what lets a packet change length without an edit here.
constexpr char kPSPrologue[] =
    PS_VERSION_QUERY "{userdict /PSHandler1_pdfmark /cleartomark load put\n"
                     "userdict /PSHandler1_ReadMetadata_pdfmark {flushfile cleartomark} bind put}\n"
                     "{ userdict /PSHandler1_pdfmark /pdfmark load put\n"
                     "userdict /PSHandler1_ReadMetadata_pdfmark {/PUT pdfmark} bind put } ifelse\n"
                     "[/NamespacePush PSHandler1_pdfmark\n"
                     "[/_objdef {ps_metadata_stream} /type /stream /OBJ PSHandler1_pdfmark\n"
                     "[{ps_metadata_stream} 2 dict begin\n"
                     "/Type /Metadata def /Subtype /XML def currentdict end /PUT PSHandler1_pdfmark\n"
                     "[{ps_metadata_stream}\n"
                     "currentfile 0 (% &&end PS XMP packet marker&&)\n"
                     "/SubFileDecode filter PSHandler1_ReadMetadata_pdfmark\n";
// The first line must spell the marker that the prologue hands to SubFileDecode; with a different
// text the filter would read on past the packet into the code that follows. The rest attaches the
// stream to the document catalog.
constexpr char kPSEpilogue[] = "\n% &&end PS XMP packet marker&&\n"
                               "[{Catalog} {ps_metadata_stream} /Metadata PSHandler1_pdfmark\n"
                               "[/NamespacePop PSHandler1_pdfmark\n";
// Same scheme as the PostScript prologue, but with its own procedure names, stream name and
// marker, so the two sets can occur in one job without redefining each other.
constexpr char kEPSPrologue[] =
    PS_VERSION_QUERY "{userdict /EPSHandler1_pdfmark /cleartomark load put\n"
                     "userdict /EPSHandler1_ReadMetadata_pdfmark {flushfile cleartomark} bind put}\n"
                     "{ userdict /EPSHandler1_pdfmark /pdfmark load put\n"
                     "userdict /EPSHandler1_ReadMetadata_pdfmark {/PUT pdfmark} bind put } ifelse\n"
                     "[/NamespacePush EPSHandler1_pdfmark\n"
                     "[/_objdef {eps_metadata_stream} /type /stream /OBJ EPSHandler1_pdfmark\n"
                     "[{eps_metadata_stream} 2 dict begin\n"
                     "/Type /Metadata def /Subtype /XML def currentdict end /PUT EPSHandler1_pdfmark\n"
                     "[{eps_metadata_stream}\n"
                     "currentfile 0 (% &&end EPS XMP packet marker&&)\n"
                     "/SubFileDecode filter EPSHandler1_ReadMetadata_pdfmark\n";
// Attaches the metadata to a marked-content span instead of the catalog. The BDC opened here stays
// open until the EMC in kEPSTrailer, so both texts have to be written, in this order.
constexpr char kEPSEpilogue[] = "\n% &&end EPS XMP packet marker&&\n"
                                "[/Document\n"
                                "1 dict begin /Metadata {eps_metadata_stream} def\n"
                                "currentdict end /BDC EPSHandler1_pdfmark\n"
                                "[/NamespacePop EPSHandler1_pdfmark\n";
// Closes the span that the epilogue opens. It runs the version query again and sets
// EPSHandler1_pdfmark anew, so it does not rely on the definition made before the packet.
constexpr char kEPSTrailer[] = PS_VERSION_QUERY "{userdict /EPSHandler1_pdfmark /cleartomark load put}\n"
                                                "{ userdict /EPSHandler1_pdfmark /pdfmark load put} ifelse\n"
                                                "[/EMC EPSHandler1_pdfmark\n";
#undef PS_VERSION_QUERY

// sizeof counts the closing NUL, hence the minus one. Any edit to the texts trips these checks
// until the lengths are updated as well.
static_assert(sizeof(kPSPrologue) - 1 == 695 && sizeof(kPSEpilogue) - 1 == 127);
static_assert(sizeof(kEPSPrologue) - 1 == 707 && sizeof(kEPSEpilogue) - 1 == 169 && sizeof(kEPSTrailer) - 1 == 241);

constexpr const char* kHint = XMPCarriers::kPS_ContainsXMPHint;
constexpr size_t kHintLength = XMPCarriers::kPS_ContainsXMPHintLength;

// Compares only what is already in the buffer and never refills it. Callers run CheckFileSpace for
// the length of the text first; without that, a match cut by the buffer's end would count as none.
bool Starts(const IOBuffer& buffer, const char* text)
{
    const size_t n = std::strlen(text);
    return buffer.available() >= n && std::memcmp(buffer.ptr, text, n) == 0;
}

XMP_Uns32 LE32(const unsigned char* p)
{
    // Each byte is widened before the shift, so a top byte of 0x80 or more does not run into the
    // sign bit of an int. The bytes 00 01 00 00 give 256 on a host of either byte order.
    return XMP_Uns32(p[0]) | XMP_Uns32(p[1]) << 8 | XMP_Uns32(p[2]) << 16 | XMP_Uns32(p[3]) << 24;
}
void PutLE32(XMP_Uns32 v, unsigned char* p)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<unsigned char>(v >> (8 * i));
}

void Write(XMP_IO* stream, const std::string& text)
{
    // The size is narrowed to 32 bits, so one call can write less than 4 GiB.
    stream->Write(text.data(), XMP_Uns32(text.size()));
}

// Whether the stream, scanned as the handler reads it, takes the packet at the offset as its main one. A damaged
// file can lose its hint or format to a rewritten packet, or have an unended packet header take a new one in.
bool FindsPacketAt(XMP_IO* stream, XMP_Int64 offset, size_t length)
{
    XMPFiles check;
    // The stream is only lent to this second XMPFiles object. It has to be released again before
    // the object goes out of scope, or its ioRef would delete a stream that belongs to the caller.
    check.ioRef.reset(stream);
    bool found = false;
    try {
        PostScript_MetaHandler reader(&check);
        reader.CacheFileData();
        // Offset and length must both agree. Finding some packet is not enough, since an older one
        // elsewhere in the file could be taken as the main one instead of the packet just written.
        found =
            reader.containsXMP && reader.packetInfo.offset == offset && reader.packetInfo.length == XMP_Int32(length);
    } catch (const XMP_Error&) {
        found = false; // a file that does not scan again has no packet to offer
    }
    (void)check.ioRef.release();
    return found;
}

constexpr char kNotFound[] = "PostScript_MetaHandler: the new packet would not be found";

} // namespace

bool PostScript_CheckFormat(XMP_FileFormat format, XMP_StringPtr, XMP_IO* fileRef, XMPFiles*)
{
    if (!fileRef)
        return false;
    // The test gets a local variable to work on. ParsePSFile repeats the call with the member
    // fileformat, which later decides between the PostScript and the EPS texts.
    XMP_FileFormat wanted = format;
    return IsValidPSFile(fileRef, wanted);
}

XMPFileHandler* PostScript_MetaHandlerCTor(XMPFiles* parent)
{
    return new PostScript_MetaHandler(parent);
}

PostScript_MetaHandler::PostScript_MetaHandler(XMPFiles* parent) : XMPFileHandler(parent)
{
    handlerFlags = kPostScript_HandlerFlags;
    stdCharForm = kXMP_Char8Bit;
}

size_t PostScript_MetaHandler::RegionIndex(Region which)
{
    // Turns a single region bit into an array index by counting the shifts left after the first
    // nine: 0x100 gives 0, 0x200 gives 1 and 0x400 gives 2. It expects exactly one bit; with
    // several set, the highest decides.
    size_t index = 0;
    for (XMP_Uns32 bit = which >> 9; bit; bit >>= 1)
        ++index;
    return index;
}

void PostScript_MetaHandler::setRegion(Region which, XMP_Int64 offset, XMP_Int64 length)
{
    // The first occurrence wins: a second %%Page: line leaves the region of the first page
    // untouched. Region bits share docInfoFlags with the document-information values, whose bits
    // end at 0x80, so a new region bit must stay above those.
    if (docInfoFlags & which)
        return;
    docInfoFlags |= which;
    regions[RegionIndex(which)] = FileRegion{offset, length};
}

XMP_Int64 PostScript_MetaHandler::regionEnd(Region which) const
{
    // A negative offset stands for a mark that was not seen, and -1 passes that on, so callers can
    // test the end just as they test the start.
    const FileRegion& found = region(which);
    return found.offset < 0 ? -1 : found.offset + found.length;
}

void PostScript_MetaHandler::CacheFileData()
{
    // Both are reset before parsing, so the outcome depends only on this read. The parse has to
    // come before the scan because the hint it finds decides whether the first or the last packet
    // is the main one.
    containsXMP = false;
    psHint = kPSHint_NoMarker;
    ParsePSFile();
    if (psHint == kPSHint_MainLast) {
        containsXMP = FindLastPacket();
    } else if (psHint == kPSHint_MainFirst) {
        containsXMP = FindFirstPacket();
    } else {
        // Without a MainFirst or MainLast hint no packet is the document's; their places still matter for writing.
        (void)FindFirstPacket();
    }
    // Needs packetInfo, which the scan has just set to the main packet.
    if (containsXMP)
        ReadXMPPacket(this);
}

bool PostScript_MetaHandler::FindFirstPacket()
{
    return FindPackets(false);
}

bool PostScript_MetaHandler::FindLastPacket()
{
    return FindPackets(true);
}

// Feeds the whole file to the scanner block by block and then picks packets from its report. Both
// modes read to the end, because the save needs the first and the last packet wherever the main
// one lies. The flag decides whether packetInfo stays on the first valid packet or moves on to the
// last.
bool PostScript_MetaHandler::FindPackets(bool lastIsMain)
{
    const char* abortText = lastIsMain ? "PostScript_MetaHandler::FindLastPacket - User abort"
                                       : "PostScript_MetaHandler::FindFirstPacket - User abort";
    XMP_IO* file = parent->ioRef.get();
    const XMP_Int64 fileLength = file->Length();
    XMPScanner scanner(fileLength);
    std::vector<XMP_Uns8> block(65536);
    file->Rewind();
    // The scanner is told the file offset of each block, so blocks must arrive in order and
    // without gaps; a packet may then start in one block and end in the next.
    for (XMP_Int64 offset = 0;;) {
        if (lastIsMain && offset >= fileLength)
            break;
        if (parent->AbortRequested())
            XMP_Throw(abortText, kXMPErr_UserAbort);
        const XMP_Uns32 got = file->Read(block.data(), XMP_Uns32(block.size()), false);
        // In MainLast mode the loop normally ends on the offset test above, so an empty read means
        // the file fell short of its own length. In the other mode an empty read is the ordinary
        // end.
        if (got == 0) {
            if (lastIsMain)
                XMP_Throw("PostScript_MetaHandler::FindLastPacket: Read failure", kXMPErr_ExternalFailure);
            break;
        }
        scanner.Scan(block.data(), offset, got);
        offset += got;
    }
    std::vector<XMPScanner::SnipInfo> snips;
    scanner.Report(snips);
    bool found = false;
    for (const XMPScanner::SnipInfo& snip : snips) {
        // Snips in other states are passed over, so a packet the scanner could not complete is
        // neither read nor used as a limit for placing a new one.
        if (snip.fState != XMPScanner::eValidPacketSnip)
            continue;
        XMP_PacketInfo info;
        info.offset = snip.fOffset;
        info.charForm = snip.fCharForm;
        info.writeable = snip.fAccess == 'w';
        // With valid packets at 100, 5000 and 9000, firstPacketInfo stays at 100 and
        // lastPacketInfo ends at 9000; packetInfo is 9000 for MainLast and 100 otherwise. The
        // length is stored as a signed 32-bit number, so a first packet above 0x7FFFFFFF bytes is
        // refused.
        if (!found) {
            if (snip.fLength > 0x7FFFFFFF)
                XMP_Throw(lastIsMain ? "PostScript_MetaHandler::FindLastPacket: Oversize packet"
                                     : "PostScript_MetaHandler::FindFirstPacket: Oversize packet",
                          kXMPErr_BadXMP);
            info.length = XMP_Int32(snip.fLength);
            packetInfo = firstPacketInfo = lastPacketInfo = info;
            found = true;
            continue;
        }
        if (snip.fLength > 0x7FFFFFFF)
            continue; // a later packet this long can be neither read nor replaced
        info.length = XMP_Int32(snip.fLength);
        lastPacketInfo = info;
        if (lastIsMain)
            packetInfo = info;
    }
    return found;
}

void PostScript_MetaHandler::ParsePSFile()
{
    XMP_IO* file = parent->ioRef.get();
    // The call gets the member fileformat, which DetermineInsertionOffsets and InsertNewUpdate
    // test to choose between PostScript and EPS. A file that fails the test leaves no hint, values
    // or regions.
    if (!IsValidPSFile(file, fileformat))
        return;
    IOBuffer buffer;
    MoveToOffset(file, 0, buffer);
    SkipDOSEPSHeader(file, buffer);
    // The body read carries on from the cursor the header read leaves. If the header read stops
    // early, the values and regions found so far are kept and the body is not read.
    if (!ReadHeaderComments(file, buffer))
        return;
    // The body: structural comments and document-information dictionaries.
    ReadBodyComments(file, buffer);
}

// A DOS EPS file's header says where its PostScript starts and ends: the reading goes there.
void PostScript_MetaHandler::SkipDOSEPSHeader(XMP_IO* file, IOBuffer& buffer)
{
    // A file too short for the header, or without the signature, keeps the cursor at offset 0 and
    // is read as plain PostScript.
    if (CheckFileSpace(file, buffer, kDOSEPSHeaderLength)) {
        const auto* head = reinterpret_cast<const unsigned char*>(buffer.ptr);
        if (LE32(head) == kDOSEPSSignature) {
            // Bytes 4 to 7 hold the start and bytes 8 to 11 the length of the PostScript part. A
            // start of 32 and a length of 1000 mark its end at 1032, which later serves as a
            // fallback place for inserted text.
            const XMP_Int64 psOffset = LE32(head + 4);
            setRegion(kPS_EndPostScript, psOffset + LE32(head + 8), 0);
            // Adding psOffset to the start of the data works because nothing has been consumed
            // yet, so the window still begins at file offset 0. A start beyond the window needs a
            // fresh load.
            if (psOffset < buffer.filePos + XMP_Int64(buffer.len))
                buffer.ptr = buffer.data.data() + psOffset;
            else
                MoveToOffset(file, psOffset, buffer);
        }
    }
}

// The header comments up to %%EndComments or the first line that is none: the DSC values and the XMP hint; false
// where the file ends or a value does not read first.
bool PostScript_MetaHandler::ReadHeaderComments(XMP_IO* file, IOBuffer& buffer)
{
    static constexpr struct {
        const char* keyword;
        NativeMetadataIndex index;
    } kDSCValues[] = {{"%%For:", kPS_dscFor},
                      {"%%Creator:", kPS_dscCreator},
                      {"%%CreationDate:", kPS_dscCreateDate},
                      {"%%Title:", kPS_dscTitle}};
    // Each pass expects the cursor at the start of a line; the SkipUntilNewline at the bottom
    // restores that after a value, a hint or a comment of no interest.
    for (;;) {
        if (parent->AbortRequested())
            XMP_Throw("PostScript_MetaHandler::FindPostScriptHint - User abort", kXMPErr_UserAbort);
        if (!CheckFileSpace(file, buffer, 6))
            return false;
        // Tested before the general comment check, because %%EndComments would pass that check as
        // just another header line.
        if (CheckFileSpace(file, buffer, 13) && Starts(buffer, "%%EndComments")) {
            setRegion(kPS_EndComments, buffer.cursorOffset(), 13);
            break;
        }
        // The header goes on only while a line starts with a percent sign and a printable
        // character other than a space. "%!PS" passes, as '!' is 0x21, while a percent sign
        // followed by a space ends the header. The region is then empty and sits at the start of
        // that line, so its start and end are the same insertion point.
        if (buffer.ptr[0] != '%' || buffer.ptr[1] < 0x21 || buffer.ptr[1] > 0x7E) {
            setRegion(kPS_EndComments, buffer.cursorOffset(), 0);
            break;
        }
        bool taken = false;
        for (const auto& value : kDSCValues) {
            const size_t n = std::strlen(value.keyword);
            // A value whose flag is set is not read again, so the first usable line of each kind
            // wins. One that was dropped for its character codes has no flag, and a later line may
            // still supply it.
            if ((dscFlags & kNativeIndexToFlag[value.index]) || !CheckFileSpace(file, buffer, n) ||
                !Starts(buffer, value.keyword))
                continue;
            buffer.ptr += n;
            if (!ExtractDSCCommentValue(buffer, value.index))
                return false;
            taken = true;
            break;
        }
        if (!taken && CheckFileSpace(file, buffer, kHintLength) && Starts(buffer, kHint)) {
            // Taken before the cursor moves past the keyword, so that the hint's region covers the
            // line from its first byte.
            const XMP_Int64 lineOffset = buffer.cursorOffset();
            buffer.ptr += kHintLength;
            (void)ExtractContainsXMPHint(buffer, lineOffset); // a hint that does not read is no hint
        }
        if (!SkipUntilNewline(file, buffer))
            return false;
    }
    return true;
}

// The body's structural comments mark their regions, embedded documents are passed over and document-information
// dictionaries read, to the end of the file.
void PostScript_MetaHandler::ReadBodyComments(XMP_IO* file, IOBuffer& buffer)
{
    static constexpr struct {
        const char* keyword;
        Region region;
    } kMarks[] = {{"%%BeginProlog", kPS_BeginProlog},
                  {"%%BeginSetup", kPS_BeginSetup},
                  {"%%BeginPageSetup", kPS_BeginPageSetup},
                  {"%%EndProlog", kPS_EndProlog},
                  {"%%EndSetup", kPS_EndSetup},
                  {"%%EndPageSetup", kPS_EndPageSetup},
                  {"%%EndPageComments", kPS_EndPageComments},
                  {"%%EOF", kPS_EOF}};
    static constexpr struct {
        const char* begin;
        const char* end;
    } kEmbedded[] = {
        {"%%BeginDocument:", "%%EndDocument"}, {"%%BeginData:", "%%EndData"}, {"%%BeginBinary:", "%%EndBinary"}};
    // Looks for marks at every position and not just at line starts: whatever is recognised is
    // stepped over whole, and anything else advances the cursor by one byte.
    for (;;) {
        while (CheckFileSpace(file, buffer, 1) && IsWhite(*buffer.ptr))
            ++buffer.ptr;
        // Five bytes is the length of %%EOF, the shortest keyword sought, so a shorter rest cannot
        // hold one.
        if (!CheckFileSpace(file, buffer, 5))
            return;
        if (*buffer.ptr == '/' && CheckFileSpace(file, buffer, 8) && Starts(buffer, "/DOCINFO")) {
            buffer.ptr += 8;
            (void)ExtractDocInfoDict(buffer); // a dictionary that does not read contributes nothing
            continue;
        }
        if (buffer.ptr[0] == '%' && buffer.ptr[1] == '%') {
            bool matched = false;
            for (const auto& mark : kMarks) {
                const size_t n = std::strlen(mark.keyword);
                if (!CheckFileSpace(file, buffer, n) || !Starts(buffer, mark.keyword))
                    continue;
                const XMP_Int64 start = buffer.cursorOffset();
                // The start stored for %%EOF lies just past its five characters, unlike the other
                // marks. With %%EOF at 1000 the region starts at 1005, and text inserted there
                // follows the marker.
                if (mark.region == kPS_EOF)
                    setRegion(kPS_EOF, start + 5, 5);
                else
                    setRegion(mark.region, start, XMP_Int64(n));
                buffer.ptr += n;
                matched = true;
                break;
            }
            if (matched)
                continue;
            // These two lines can carry arguments, so their regions run up to the newline.
            // "%%Page: 1 1" at 400 gives length 11 and end 411, and text inserted at the end does
            // not split the line. If the file ends before a newline, no region is set.
            for (const auto& [keyword, which] : {std::pair{"%%Page:", kPS_Page}, std::pair{"%%Trailer", kPS_Trailer}}) {
                const size_t n = std::strlen(keyword);
                if (!CheckFileSpace(file, buffer, n) || !Starts(buffer, keyword))
                    continue;
                const XMP_Int64 start = buffer.cursorOffset();
                buffer.ptr += n;
                for (;;) {
                    if (!CheckFileSpace(file, buffer, 1))
                        return;
                    if (IsNewline(*buffer.ptr))
                        break;
                    ++buffer.ptr;
                }
                setRegion(which, start, buffer.cursorOffset() - start);
                matched = true;
                break;
            }
            if (matched)
                continue;
            // The content is skipped so that marks inside an embedded file, such as its own
            // %%Trailer, are not taken for those of the outer document. The end keyword counts
            // only with white space behind it; when it is missing, the search runs to the end of
            // the file and the body read stops there.
            for (const auto& embedded : kEmbedded) {
                const size_t n = std::strlen(embedded.begin);
                if (!CheckFileSpace(file, buffer, n) || !Starts(buffer, embedded.begin))
                    continue;
                buffer.ptr += n;
                const size_t m = std::strlen(embedded.end);
                for (;;) {
                    if (!CheckFileSpace(file, buffer, m + 1))
                        return;
                    if (Starts(buffer, embedded.end) && IsWhite(buffer.ptr[m]))
                        break;
                    ++buffer.ptr;
                }
                buffer.ptr += m;
                matched = true;
                break;
            }
            if (matched)
                continue;
        }
        ++buffer.ptr;
    }
}

// Stores the rest of a DSC line as a native value, with the cursor just past the keyword on entry
// and on the newline at the end. False is kept for running out of file; an empty or unusable value
// returns true so that the header read goes on.
bool PostScript_MetaHandler::ExtractDSCCommentValue(IOBuffer& buffer, NativeMetadataIndex index)
{
    XMP_IO* file = parent->ioRef.get();
    if (!SkipTabsAndSpaces(file, buffer))
        return false;
    if (IsNewline(*buffer.ptr))
        return true;
    std::string& value = nativeMeta[index];
    for (;;) {
        if (!CheckFileSpace(file, buffer, 1))
            return false;
        if (IsNewline(*buffer.ptr))
            break;
        value += *buffer.ptr++;
    }
    // A value with codes above 127 has no known encoding here, so it is dropped and its flag stays
    // clear. ReconcileXMP then acts as if the line were absent.
    if (HasCodesGT127(value))
        value.clear();
    else
        dscFlags |= kNativeIndexToFlag[index];
    return true;
}

// Accepts one known word with blanks before it and nothing but blanks after it. Only a full match
// changes psHint or sets the region, and the newline is left for the caller to skip.
bool PostScript_MetaHandler::ExtractContainsXMPHint(IOBuffer& buffer, XMP_Int64 lineOffset)
{
    XMP_IO* file = parent->ioRef.get();
    if (!CheckFileSpace(file, buffer, 1) || !IsBlank(*buffer.ptr))
        return false;
    if (!SkipTabsAndSpaces(file, buffer) || IsNewline(*buffer.ptr))
        return false;
    // Six bytes cover the shortest word, NoMain, and also the beginnings compared at the end.
    if (!CheckFileSpace(file, buffer, 6))
        return false;
    static constexpr struct {
        const char* word;
        Hint hint;
    } kWords[] = {{"NoMain", kPSHint_NoMain}, {"MainFirst", kPSHint_MainFirst}, {"MainLast", kPSHint_MainLast}};
    for (const auto& word : kWords) {
        const size_t n = std::strlen(word.word);
        if (!CheckFileSpace(file, buffer, n) || !Starts(buffer, word.word))
            continue;
        buffer.ptr += n;
        if (!SkipTabsAndSpaces(file, buffer) || !IsNewline(*buffer.ptr))
            return false;
        psHint = word.hint;
        // NoMain counts as no hint for writing, so DetermineUpdateMethod then goes for a new
        // packet with a new hint line.
        containsXMPHint = word.hint != kPSHint_NoMain;
        setRegion(kPS_ContainsXMP, lineOffset, buffer.cursorOffset() - lineOffset);
        return true;
    }
    // "MainFi" or "MainLa" with anything else changes nothing; the caller skips the rest of the line.
    return Starts(buffer, "MainFi") || Starts(buffer, "MainLa");
}

// Called with the cursor just behind /DOCINFO. The dictionary's pairs stand before that name, so
// after checking that pdfmark follows, the method walks back through the file to the opening
// bracket. For "[ /Title (Foo) /Author (Bar) /DOCINFO pdfmark" it meets Bar, Author, Foo and Title
// in that order.
bool PostScript_MetaHandler::ExtractDocInfoDict(IOBuffer& buffer)
{
    XMP_IO* file = parent->ioRef.get();
    const XMP_Int64 start = buffer.cursorOffset();
    if (!CheckFileSpace(file, buffer, 1) || !IsWhite(*buffer.ptr))
        return false;
    if (!SkipTabsAndSpaces(file, buffer) || !CheckFileSpace(file, buffer, 7) || !Starts(buffer, "pdfmark"))
        return false;

    // Backwards from the name's slash: value and key alternate, each token read back to its opening byte.
    struct Back {
        XMP_IO* file;
        IOBuffer window;
        bool at(XMP_Int64 offset, char& c)
        {
            if (offset < 0)
                return false;
            if (offset < window.filePos || offset >= window.filePos + XMP_Int64(window.len)) {
                // The window is loaded from a multiple of the buffer size, so a backward walk
                // reloads once per block and not once per byte. With a size of 4096, offset 5000
                // loads from 4096 and serves every step down to there.
                MoveToOffset(file, offset - offset % XMP_Int64(kIOBufferSize), window);
                if (offset >= window.filePos + XMP_Int64(window.len))
                    return false;
            }
            c = window.data[size_t(offset - window.filePos)];
            return true;
        }
    };
    auto back = std::make_unique<Back>(Back{file, IOBuffer{}});
    // start lies behind the eight characters of /DOCINFO, so this is the byte in front of its
    // slash: a slash at 500 gives a start of 508 and a first position of 499.
    XMP_Int64 at = start - 8 - 1;
    char c = 0;
    const auto skipWhite = [&]() {
        while (back->at(at, c) && IsWhite(c))
            --at;
        return at >= 0;
    };
    std::string key, value, pending;
    bool wantValue = true;
    bool done = false;
    while (!done) {
        if (!skipWhite())
            return false;
        // The bracket ends the walk only between tokens. With text still pending it is taken as
        // part of that text.
        if (c == '[' && pending.empty())
            break;
        std::string token;
        bool complete = true;
        // A string is read back to the nearest opening parenthesis and may contain white space.
        // Other tokens end at white space or a slash.
        if (c == ')') {
            for (--at;; --at) {
                char s = 0;
                if (!back->at(at, s))
                    return false;
                if (s == '(')
                    break;
                token.insert(token.begin(), s);
            }
        } else {
            char s = 0;
            for (;; --at) {
                if (!back->at(at, s))
                    return false;
                if (IsWhite(s) || s == '/')
                    break;
                token.insert(token.begin(), s);
            }
            complete = s == '/';
            // A run that meets white space before a slash is only the tail of a token. It is held
            // and joined, without the space, to what is read next: "/Foo Bar" gives "FooBar".
            if (!complete) {
                pending = token + pending;
                continue;
            }
        }
        token += pending;
        pending.clear();
        if (wantValue) {
            value = token;
        } else {
            key = token;
            // The pair is stored as soon as its key is known, so pairs nearer to /DOCINFO stay
            // registered even if the walk fails further back.
            RegisterKeyValue(key, value);
        }
        wantValue = !wantValue;
        --at; // over the opening byte
        if (at < 0)
            return false;
    }
    // The backward window uses the same stream as the forward buffer, so the latter is loaded
    // again right behind /DOCINFO, where the body read continues.
    MoveToOffset(file, start, buffer);
    return true;
}

// Keeps the value if the key is a known one and the text has no codes above 127. A repeated key
// overwrites: a later dictionary wins over an earlier one, and within one dictionary, which
// arrives back to front, the pair nearest the bracket wins. Both strings are cleared either way,
// ready for the next pair.
void PostScript_MetaHandler::RegisterKeyValue(std::string& key, std::string& value)
{
    if (!key.empty() && !value.empty() && !HasCodesGT127(value)) {
        static constexpr struct {
            const char* key;
            NativeMetadataIndex index;
        } kKeys[] = {
            {"Author", kPS_docInfoAuthor},     {"Creator", kPS_docInfoCreator}, {"CreationDate", kPS_docInfoCreateDate},
            {"Keywords", kPS_docInfoKeywords}, {"ModDate", kPS_docInfoModDate}, {"Subject", kPS_docInfoSubject},
            {"Title", kPS_docInfoTitle}};
        for (const auto& entry : kKeys) {
            if (key != entry.key)
                continue;
            nativeMeta[entry.index] = value;
            docInfoFlags |= kNativeIndexToFlag[entry.index];
            break;
        }
    }
    key.clear();
    value.clear();
}

void PostScript_MetaHandler::ProcessXMP()
{
    processedXMP = true;
    // A copy, because xmpPacket is also the output and would otherwise be rewritten while it
    // serves as input.
    const std::string input = xmpPacket;
    try {
        ReconcileXMP(input, &xmpPacket);
    } catch (const XMP_Error&) {
        // Native values only fill gaps; a packet the core cannot take stays as the file has it.
    }
    if (!xmpPacket.empty()) {
        xmpObj.ParseFromBuffer(xmpPacket.data(), XMP_StringLen(xmpPacket.size()));
        // Set even if the file itself holds no packet, as native values alone can produce one.
        // From here on the flag says that there is XMP to offer, which is why
        // DetermineUpdateMethod looks at packetInfo as well.
        containsXMP = true;
    }
}

// Fills gaps only: a property already in the packet is never replaced. Where both sources have a
// value, the document-information one goes before the DSC one.
void PostScript_MetaHandler::ReconcileXMP(const std::string& input, std::string* output)
{
    SXMPMeta xmp;
    if (!input.empty())
        xmp.ParseFromBuffer(input.data(), XMP_StringLen(input.size()));
    const auto has = [&](NativeMetadataIndex index) {
        // Picks the word that holds the bit, since the same bit has a different meaning in
        // dscFlags and in docInfoFlags.
        const XMP_Uns32 flags = index <= kPS_dscTitle ? dscFlags : docInfoFlags;
        return (flags & kNativeIndexToFlag[index]) != 0;
    };
    if (!xmp.DoesPropertyExist(kXMP_NS_XMP, "CreatorTool")) {
        if (has(kPS_docInfoCreator))
            xmp.SetProperty(kXMP_NS_XMP, "CreatorTool", nativeMeta[kPS_docInfoCreator]);
        else if (has(kPS_dscCreator))
            xmp.SetProperty(kXMP_NS_XMP, "CreatorTool", nativeMeta[kPS_dscCreator]);
    }
    if (!xmp.DoesPropertyExist(kXMP_NS_XMP, "CreateDate")) {
        // A document-information date that cannot be converted leaves CreateDate unset; the DSC
        // date is tried only when there is no document-information date at all.
        if (has(kPS_docInfoCreateDate) && !nativeMeta[kPS_docInfoCreateDate].empty()) {
            const std::string date = ConvertToDate(nativeMeta[kPS_docInfoCreateDate].c_str());
            if (!date.empty())
                xmp.SetProperty(kXMP_NS_XMP, "CreateDate", date);
        } else if (has(kPS_dscCreateDate) && !nativeMeta[kPS_dscCreateDate].empty()) {
            xmp.SetProperty(kXMP_NS_XMP, "CreateDate", ConvertToDate(nativeMeta[kPS_dscCreateDate].c_str()));
        }
    }
    if (!xmp.DoesPropertyExist(kXMP_NS_XMP, "ModifyDate") && has(kPS_docInfoModDate)) {
        const std::string date = ConvertToDate(nativeMeta[kPS_docInfoModDate].c_str());
        if (!date.empty())
            xmp.SetProperty(kXMP_NS_XMP, "ModifyDate", date);
    }
    if (!xmp.DoesPropertyExist(kXMP_NS_DC, "creator")) {
        if (has(kPS_docInfoAuthor))
            xmp.AppendArrayItem(kXMP_NS_DC, "creator", kXMP_PropArrayIsOrdered, nativeMeta[kPS_docInfoAuthor]);
        else if (has(kPS_dscFor))
            xmp.AppendArrayItem(kXMP_NS_DC, "creator", kXMP_PropArrayIsOrdered, nativeMeta[kPS_dscFor]);
    }
    if (!xmp.DoesPropertyExist(kXMP_NS_DC, "title")) {
        if (has(kPS_docInfoTitle))
            xmp.SetLocalizedText(kXMP_NS_DC, "title", "", "x-default", nativeMeta[kPS_docInfoTitle]);
        else if (has(kPS_dscTitle))
            xmp.SetLocalizedText(kXMP_NS_DC, "title", "", "x-default", nativeMeta[kPS_dscTitle]);
    }
    if (!xmp.DoesPropertyExist(kXMP_NS_DC, "description") && has(kPS_docInfoSubject))
        xmp.SetLocalizedText(kXMP_NS_DC, "description", "", "x-default", nativeMeta[kPS_docInfoSubject]);
    // The keyword text becomes a single array item, so "red, blue" is not split at the comma.
    if (!xmp.DoesPropertyExist(kXMP_NS_DC, "subject") && has(kPS_docInfoKeywords))
        xmp.AppendArrayItem(kXMP_NS_DC, "subject", kXMP_PropValueIsArray, nativeMeta[kPS_docInfoKeywords]);

    // Padding to the exact old length, where the text fits, is what makes an in-place save
    // possible. With no packet in the file there is no length to match, and the default padding is
    // used.
    if (packetInfo.length > 0) {
        try {
            xmp.SerializeToBuffer(output, kXMP_UseCompactFormat | kXMP_ExactPacketLength,
                                  XMP_StringLen(packetInfo.length));
            return;
        } catch (const XMP_Error&) {
            // Too long for the old packet: the update grows or inserts it.
        }
    }
    xmp.SerializeToBuffer(output, kXMP_UseCompactFormat);
}

void PostScript_MetaHandler::addWork(XMP_Int64 amount)
{
    if (parent->progressTracker)
        parent->progressTracker->AddTotalWork(float(amount));
}

// Does nothing unless needsUpdate is set. The flag and xmpPacket change only after the write has
// succeeded, so a failed save leaves the handler ready for another try.
void PostScript_MetaHandler::UpdateFile(bool doSafeUpdate)
{
    if (!needsUpdate)
        return;
    XMP_IO* file = parent->ioRef.get();
    if (!file)
        XMP_Throw("Invalid File Refernce Cannot update XMP", kXMPErr_BadOptions);
    XMP_ProgressTracker* tracker = parent->progressTracker.get();
    // Only the outermost operation opens and closes the progress. Under WriteTempFile work is
    // already in progress, so this call just adds to it.
    const bool localProgress = tracker && !tracker->WorkInProgress();
    if (localProgress)
        tracker->BeginWork(0);
    std::string outStr;
    // Passed by reference and set as soon as a temporary stream is derived, so the catch block can
    // delete it even when the method that made it throws. While it is null the file was changed
    // directly and there is nothing to absorb.
    XMP_IO* tempRef = nullptr;
    try {
        switch (DetermineUpdateMethod(outStr)) {
        case UpdateMethod::InsertNew:
            InsertNewUpdate(outStr, tempRef);
            break;
        case UpdateMethod::ExpandSFDFilter:
            ExpandingSFDFilterUpdate(outStr, tempRef, doSafeUpdate);
            break;
        case UpdateMethod::InPlace:
            InplaceUpdate(outStr, tempRef, doSafeUpdate);
            break;
        }
        if (tempRef)
            file->AbsorbTemp();
    } catch (...) {
        if (tempRef)
            file->DeleteTemp();
        throw;
    }
    xmpPacket = outStr;
    if (localProgress)
        tracker->WorkComplete();
    needsUpdate = false;
}

// Copies the whole file and then runs the normal save on the copy. The offsets found on load
// remain valid there because the copy is identical byte for byte. False is passed because the copy
// is itself disposable, and the original is not written to.
void PostScript_MetaHandler::WriteTempFile(XMP_IO* tempRef)
{
    XMP_IO* original = parent->ioRef.get();
    XMP_ProgressTracker* tracker = parent->progressTracker.get();
    if (tracker)
        tracker->BeginWork(float(original->Length()));
    original->Rewind();
    tempRef->Truncate(0);
    XIO::Copy(original, tempRef, original->Length(), parent->abortProc, parent->abortArg);
    // While the copy is updated it is the owner's stream; the original comes back also when that throws.
    std::unique_ptr<XMP_IO> originalOwner(parent->ioRef.release());
    parent->ioRef.reset(tempRef);
    try {
        UpdateFile(false);
    } catch (...) {
        (void)parent->ioRef.release();
        parent->ioRef = std::move(originalOwner);
        throw;
    }
    (void)parent->ioRef.release();
    parent->ioRef = std::move(originalOwner);
    if (tracker)
        tracker->WorkComplete();
}

// Serialises the packet and chooses the way to write it. An old packet of 3000 bytes and a new one
// that fits give exactly 3000 and an in-place write; a longer one is expanded where the filter
// allows it and inserted as new otherwise.
PostScript_MetaHandler::UpdateMethod PostScript_MetaHandler::DetermineUpdateMethod(std::string& outStr)
{
    SXMPMeta xmp;
    if (!xmpPacket.empty())
        xmp.ParseFromBuffer(xmpPacket.data(), XMP_StringLen(xmpPacket.size()));
    bool sized = false;
    if (packetInfo.length > 0) {
        try {
            xmp.SerializeToBuffer(&outStr, kXMP_UseCompactFormat | kXMP_ExactPacketLength,
                                  XMP_StringLen(packetInfo.length));
            sized = true;
        } catch (const XMP_Error&) {
            // Longer than the old packet: serialised with the default padding below.
        }
    }
    if (!sized)
        xmp.SerializeToBuffer(&outStr, kXMP_UseCompactFormat);
    // Without a hint CacheFileData would not take any packet as the document's, so overwriting the
    // old one would not help. The tests of packetInfo catch XMP that came from native values
    // alone.
    if (!containsXMPHint || !containsXMP || packetInfo.offset < 0 || packetInfo.length <= 0)
        return UpdateMethod::InsertNew;
    // A hint comment inside the packet's bytes would be overwritten with it.
    const XMP_Int64 hintAt = regionStart(kPS_ContainsXMP);
    if (hintAt >= packetInfo.offset && hintAt < packetInfo.offset + packetInfo.length)
        return UpdateMethod::InsertNew;
    if (XMP_Int64(outStr.size()) == packetInfo.length)
        return UpdateMethod::InPlace;
    // Only a packet read through the marker-terminated filter can grow where it stands. Other
    // surrounding code may depend on the old length, so there a new packet is inserted instead.
    if (IsSFDFilterUsed(parent->ioRef.get(), packetInfo.offset))
        return UpdateMethod::ExpandSFDFilter;
    return UpdateMethod::InsertNew;
}

// Requires the new packet to be exactly as long as the old one. Nothing behind it moves, so the
// DOS EPS header needs no change.
void PostScript_MetaHandler::InplaceUpdate(const std::string& outStr, XMP_IO*& tempRef, bool doSafeUpdate)
{
    XMP_IO* file = parent->ioRef.get();
    const XMP_Int64 fileLength = file->Length();
    if (doSafeUpdate) {
        if (!tempRef)
            tempRef = file->DeriveTemp();
        addWork(fileLength);
        file->Rewind();
        tempRef->Truncate(0);
        XIO::Copy(file, tempRef, packetInfo.offset, parent->abortProc, parent->abortArg);
        Write(tempRef, outStr);
        file->Seek(packetInfo.offset + packetInfo.length, kXMP_SeekFromStart);
        XIO::Copy(file, tempRef, fileLength - packetInfo.offset - packetInfo.length, parent->abortProc,
                  parent->abortArg);
        // On failure only the temporary stream is affected, and UpdateFile deletes it.
        if (!FindsPacketAt(tempRef, packetInfo.offset, outStr.size()))
            XMP_Throw(kNotFound, kXMPErr_BadFileFormat);
        return;
    }
    addWork(packetInfo.length);
    // With no temporary stream, this copy is the only way back if the check fails.
    std::string old(size_t(packetInfo.length), '\0');
    file->Seek(packetInfo.offset, kXMP_SeekFromStart);
    file->Read(old.data(), XMP_Uns32(old.size()), true);
    file->Seek(packetInfo.offset, kXMP_SeekFromStart);
    Write(file, outStr);
    if (!FindsPacketAt(file, packetInfo.offset, outStr.size())) {
        // The check has read through the file and moved its position, so the seek has to be
        // repeated before the old bytes go back.
        file->Seek(packetInfo.offset, kXMP_SeekFromStart);
        Write(file, old);
        XMP_Throw(kNotFound, kXMPErr_BadFileFormat);
    }
}

void PostScript_MetaHandler::ExpandingSFDFilterUpdate(const std::string& outStr, XMP_IO*& tempRef, bool doSafeUpdate)
{
    XMP_IO* file = parent->ioRef.get();
    const XMP_Int64 fileLength = file->Length();
    // A packet of 1000 bytes at 200 replaced by one of 3000 gives a growth of 2000; its old end is
    // 1200, and the rest of the file then starts at 3200.
    const XMP_Int64 growth = XMP_Int64(outStr.size()) - packetInfo.length;
    const XMP_Int64 oldEnd = packetInfo.offset + packetInfo.length;
    // The bytes before the packet are written only when a temporary stream is filled, so only that
    // path counts them.
    addWork(fileLength - packetInfo.offset + growth + 14 + (doSafeUpdate ? packetInfo.offset : 0));
    if (doSafeUpdate) {
        if (!tempRef)
            tempRef = file->DeriveTemp();
        file->Rewind();
        tempRef->Truncate(0);
        XIO::Copy(file, tempRef, packetInfo.offset, parent->abortProc, parent->abortArg);
        Write(tempRef, outStr);
        file->Seek(oldEnd, kXMP_SeekFromStart);
        XIO::Copy(file, tempRef, fileLength - oldEnd, parent->abortProc, parent->abortArg);
        modifyHeader(tempRef, growth, packetInfo.offset);
        if (!FindsPacketAt(tempRef, packetInfo.offset, outStr.size()))
            XMP_Throw(kNotFound, kXMPErr_BadFileFormat);
        return;
    }
    // What the check below may have to put back: the old packet and the DOS EPS header.
    std::string old(size_t(packetInfo.length), '\0'), header(kDOSEPSHeaderLength, '\0');
    file->Seek(packetInfo.offset, kXMP_SeekFromStart);
    file->Read(old.data(), XMP_Uns32(old.size()), true);
    file->Rewind();
    // Cut to what was actually read, so that restoring the header cannot lengthen a file shorter
    // than it.
    header.resize(file->Read(header.data(), XMP_Uns32(header.size()), false));
    // The rest of the file moves up by the growth; the packet then fills the gap.
    XIO::Move(file, oldEnd, file, oldEnd + growth, fileLength - oldEnd, parent->abortProc, parent->abortArg);
    if (growth < 0)
        file->Truncate(fileLength + growth);
    file->Seek(packetInfo.offset, kXMP_SeekFromStart);
    Write(file, outStr);
    modifyHeader(file, growth, packetInfo.offset);
    if (!FindsPacketAt(file, packetInfo.offset, outStr.size())) {
        // Undoes the steps in a safe order for the data: the tail goes back first, while the grown
        // file still holds all of it, then the surplus is cut and the old packet and header
        // return. Writing the packet first could not bring back the old end position of the tail.
        XIO::Move(file, oldEnd + growth, file, oldEnd, fileLength - oldEnd, parent->abortProc, parent->abortArg);
        file->Truncate(fileLength);
        file->Seek(packetInfo.offset, kXMP_SeekFromStart);
        Write(file, old);
        file->Rewind();
        Write(file, header);
        XMP_Throw(kNotFound, kXMPErr_BadFileFormat);
    }
}

// Finds where the hint line, the packet and the EPS trailer go, with -1 for a part that has no
// fixed place. InsertNewUpdate copies forward only, so the offsets must come out as header,
// packet, trailer in ascending order.
void PostScript_MetaHandler::DetermineInsertionOffsets(XMP_Int64& headerOffset, XMP_Int64& xmpOffset,
                                                       XMP_Int64& trailerOffset)
{
    headerOffset = xmpOffset = trailerOffset = -1;
    const bool isEPS = fileformat == kXMP_EPSFile;
    const bool hasPacket = firstPacketInfo.offset >= 0;
    // An EPS gets its new packet before the others and needs MainFirst; a PostScript file that has
    // packets gets it behind them and needs MainLast. A hint line is wanted only if the existing
    // one does not already say so.
    const bool wantsHeader = isEPS ? psHint != kPSHint_MainFirst : !(psHint == kPSHint_MainLast && hasPacket);
    if (wantsHeader) {
        headerOffset = regionStart(kPS_ContainsXMP) >= 0 ? regionStart(kPS_ContainsXMP) : regionStart(kPS_EndComments);
        if (headerOffset < 0)
            XMP_Throw("%%EndComment Missing", kXMPErr_BadFileFormat);
    }
    if (isEPS || !hasPacket) {
        // The new packet must come before the first existing one. The places are listed by
        // preference, from the page setup back to the header: with %%EndPageSetup at 900, the
        // %%Page: line ending at 600 and a packet at 700, the result is 600.
        const XMP_Int64 limit = hasPacket ? firstPacketInfo.offset : -1;
        const XMP_Int64 candidates[] = {regionStart(kPS_EndPageSetup),  regionEnd(kPS_BeginPageSetup),
                                        regionEnd(kPS_EndPageComments), regionEnd(kPS_Page),
                                        regionStart(kPS_EndSetup),      regionEnd(kPS_BeginSetup),
                                        regionEnd(kPS_EndProlog),       regionEnd(kPS_EndComments)};
        for (XMP_Int64 candidate : candidates)
            if (candidate >= 0 && (limit < 0 || candidate < limit)) {
                xmpOffset = candidate;
                break;
            }
    } else {
        // Here the new packet must follow the last existing one to become the main packet, so
        // places in front of it are passed over.
        const XMP_Int64 candidates[] = {regionStart(kPS_EndPageSetup), regionStart(kPS_Trailer), regionStart(kPS_EOF),
                                        regionStart(kPS_EndPostScript)};
        for (XMP_Int64 candidate : candidates)
            if (candidate > lastPacketInfo.offset) {
                xmpOffset = candidate;
                break;
            }
    }
    // A procedure has no place before the header it is announced in, nor past the file.
    if (xmpOffset < 0 || xmpOffset < headerOffset || xmpOffset > parent->ioRef->Length())
        XMP_Throw("%%EndComment Missing", kXMPErr_BadFileFormat);
    if (regionEnd(kPS_Trailer) >= 0)
        trailerOffset = regionEnd(kPS_Trailer);
    else if (regionStart(kPS_EOF) >= 0)
        trailerOffset = regionStart(kPS_EOF);
    else if (regionStart(kPS_EndPostScript) >= 0)
        trailerOffset = regionStart(kPS_EndPostScript);
    // An EMC in front of its BDC would close a span not yet open, so such a place is given up and
    // the trailer goes to the end of the file.
    if (trailerOffset < xmpOffset || trailerOffset > parent->ioRef->Length())
        trailerOffset = -1;
}

// Builds the whole file anew in a temporary stream, whatever kind of update was asked for, because
// the hint and the packet go in at separate places. Older packets are copied along unchanged.
void PostScript_MetaHandler::InsertNewUpdate(const std::string& outStr, XMP_IO*& tempRef)
{
    XMP_IO* file = parent->ioRef.get();
    XMP_Int64 headerOffset = -1, xmpOffset = -1, trailerOffset = -1;
    DetermineInsertionOffsets(headerOffset, xmpOffset, trailerOffset);
    const bool isEPS = fileformat == kXMP_EPSFile;
    const std::string prologue = isEPS ? kEPSPrologue : kPSPrologue;
    const std::string epilogue = isEPS ? kEPSEpilogue : kPSEpilogue;
    const XMP_Int64 fileLength = file->Length();
    if (!tempRef)
        tempRef = file->DeriveTemp();
    tempRef->Truncate(0);
    file->Rewind();
    addWork(fileLength + XMP_Int64(outStr.size()) + 14 + XMP_Int64(prologue.size() + epilogue.size()) +
            (isEPS ? XMP_Int64(sizeof(kEPSTrailer) - 1) : 0));

    const auto copyTo = [&](XMP_Int64 offset) {
        // Copies from the file's current position up to the given offset, so each call carries on
        // where the last one stopped. An offset smaller than the previous one would ask for a
        // negative length.
        XIO::Copy(file, tempRef, offset - file->Seek(0, kXMP_SeekFromCurrent), parent->abortProc, parent->abortArg);
    };
    // The hint length is kept apart because it shifts the packet, whereas inserted also counts
    // what comes after it. With a packet offset of 1000, a hint of 30 bytes and the PostScript
    // prologue of 695, the packet is expected at 1725.
    XMP_Int64 inserted = 0, hintLength = 0;
    if (headerOffset >= 0) {
        copyTo(headerOffset);
        // Matches the placement in DetermineInsertionOffsets: behind the existing packets for
        // PostScript, before them for EPS or when there are none.
        const bool mainLast = !isEPS && firstPacketInfo.offset >= 0;
        const std::string hint = std::string(kHint) + (mainLast ? " MainLast\n" : " MainFirst\n");
        addWork(XMP_Int64(hint.size()));
        Write(tempRef, hint);
        hintLength = XMP_Int64(hint.size());
        inserted += hintLength;
    }
    copyTo(xmpOffset);
    Write(tempRef, prologue);
    Write(tempRef, outStr);
    Write(tempRef, epilogue);
    inserted += XMP_Int64(prologue.size() + outStr.size() + epilogue.size());
    if (trailerOffset >= 0) {
        copyTo(trailerOffset);
        if (isEPS)
            Write(tempRef, kEPSTrailer);
        copyTo(fileLength);
    } else {
        copyTo(fileLength);
        if (isEPS)
            Write(tempRef, kEPSTrailer);
    }
    if (isEPS)
        inserted += XMP_Int64(sizeof(kEPSTrailer) - 1);
    // Called after everything is written, since only then is the full growth known. It changes
    // bytes within the header but no lengths, so the packet offset checked next is not affected.
    modifyHeader(tempRef, inserted, xmpOffset);

    // A damaged packet header before the new packet can swallow it; then the file would keep no readable XMP.
    if (!FindsPacketAt(tempRef, xmpOffset + hintLength + XMP_Int64(prologue.size()), outStr.size()))
        XMP_Throw(kNotFound, kXMPErr_BadFileFormat);
}

// Adjusts the DOS EPS header after the PostScript part has grown at the given offset, and leaves a
// stream without that signature alone. The start of the PostScript at byte 4 stays, because the
// growth lies behind it.
void modifyHeader(XMP_IO* stream, XMP_Int64 growth, XMP_Int64 offset)
{
    unsigned char header[32];
    stream->Rewind();
    if (stream->Read(header, sizeof(header), false) < sizeof(header) || LE32(header) != kDOSEPSSignature)
        return;
    const auto grow = [&](unsigned char* field, bool onlyBehind) {
        const XMP_Uns32 value = LE32(field);
        // Zero marks an absent part and stays zero. With a growth of 500 at offset 400, a length
        // of 1000 becomes 1500 and a preview starting at 1032 moves to 1532, while one starting at
        // 32 stays where it is.
        if (value != 0 && (!onlyBehind || XMP_Int64(value) > offset))
            PutLE32(XMP_Uns32(XMP_Int64(value) + growth), field);
    };
    grow(header + 8, false);
    grow(header + 12, true);
    grow(header + 20, true);
    // In this header format a checksum of FFFF tells readers to ignore it, so none has to be
    // computed for the changed fields.
    header[28] = header[29] = 0xFF;
    stream->Rewind();
    stream->Write(header, kDOSEPSHeaderLength);
}
