/*
 * Carries metadata between the chunk tree and the handler's XMP object, in both directions.
 * importProperties reads the two fixed-size records, then the INFO and Tdat lists, then the DISP
 * title, and this order decides which source wins. exportAndRemoveProperties writes the values
 * back into chunks and turns those without a value into junk. The mapping tables drive both
 * directions for the lists. Export only edits the tree, so the chunks' changesAndSize and write
 * still have to follow.
 */
#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/media/RIFF_Support.hpp"

#include "model/xmp/xmp_sdk/xmpcore/XMP.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/XMPFileHandler.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/XMPFiles.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/EndianUtils.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/ReconcileUtils.hpp"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace RIFF {

namespace {

// Read as a little-endian number from the start of a record, this value shows that the record's
// numbers are little-endian; otherwise they are taken as big-endian.
constexpr XMP_Uns32 kCreatorMagic = 0xBEEFCAFE;
// The data of a Cr8r chunk without its header: CR8R_SIZE is 92, less 8.
constexpr size_t kCr8rData = 84;

// Packs the characters high byte first, the way chunk ids are read from the file, so "INAM" is
// 0x494E414D and can be looked up in childmap. The cast to XMP_Uns8 keeps a negative char from
// setting the higher bits.
constexpr XMP_Uns32 ID(const char (&code)[5])
{
    return (XMP_Uns32(XMP_Uns8(code[0])) << 24) | (XMP_Uns32(XMP_Uns8(code[1])) << 16) |
           (XMP_Uns32(XMP_Uns8(code[2])) << 8) | XMP_Uns32(XMP_Uns8(code[3]));
}

// The 32-bit number at the offset, in the record's own byte order.
XMP_Uns32 RecordU32(const std::string& record, size_t offset, bool little)
{
    return little ? GetUns32LE(record.data() + offset) : GetUns32BE(record.data() + offset);
}

// A NUL-padded text field whose last byte counts as 0.
std::string FieldText(const std::string& record, size_t offset, size_t width, bool* nonEmpty)
{
    std::string field = record.substr(offset, width);
    // Guarantees an end inside the field, so a field of 16 bytes yields at most 15. The width must
    // not be 0, because back() needs a character.
    field.back() = '\0';
    return nativePropertyToUTF8(field.data(), field.size(), nonEmpty);
}

std::string Compose(XMP_StringPtr structName, XMP_StringPtr fieldName)
{
    std::string path;
    SXMPUtils::ComposeStructFieldPath(kXMP_NS_CreatorAtom, structName, kXMP_NS_CreatorAtom, fieldName, &path);
    return path;
}

void SwapU32(std::string& record, size_t offset)
{
    std::swap(record[offset], record[offset + 3]);
    std::swap(record[offset + 1], record[offset + 2]);
}

void SwapU16(std::string& record, size_t offset)
{
    std::swap(record[offset], record[offset + 1]);
}

// The XMP text a mapping row exports, when there is one.
bool ExportValue(const SXMPMeta& xmp, const Mapping& row, std::string* value)
{
    switch (row.propType) {
    case prop_SIMPLE:
        return xmp.GetProperty(row.ns, row.prop, value, nullptr);
    case prop_TIMEVALUE:
        return xmp.GetStructField(row.ns, row.prop, kXMP_NS_DM, "timeValue", value, nullptr);
    case prop_LOCALIZED_TEXT: {
        std::string actualLang;
        // GetLocalizedText may fall back to another language, and such a text must not be exported
        // as the default one.
        return xmp.GetLocalizedText(row.ns, row.prop, "", "x-default", &actualLang, value, nullptr) &&
               actualLang == "x-default";
    }
    case prop_ARRAYITEM:
        // XMP arrays count from 1, so this is the first item; further items are not exported.
        return xmp.GetArrayItem(row.ns, row.prop, 1, value, nullptr);
    default:
        XMP_Throw("internal error", kXMPErr_InternalFailure);
    }
}

} // namespace

// Used for both import and export, so one row keeps the two directions in step. The loops stop at
// the row with chunkID 0, which has to stay last. The order of the rows is also the order in which
// new chunks are added to a list.
const Mapping listInfoProps[] = {
    {ID("IART"), kXMP_NS_DM, "artist", prop_SIMPLE},
    {ID("ICMT"), kXMP_NS_DM, "logComment", prop_SIMPLE},
    {ID("ICOP"), kXMP_NS_DC, "rights", prop_LOCALIZED_TEXT},
    {ID("ICRD"), kXMP_NS_XMP, "CreateDate", prop_SIMPLE},
    {ID("IENG"), kXMP_NS_DM, "engineer", prop_SIMPLE},
    {ID("IGNR"), kXMP_NS_DM, "genre", prop_SIMPLE},
    {ID("INAM"), kXMP_NS_DC, "title", prop_LOCALIZED_TEXT},
    {ID("ISFT"), kXMP_NS_XMP, "CreatorTool", prop_SIMPLE},
    {ID("IMED"), kXMP_NS_DC, "source", prop_SIMPLE},
    {ID("ISRF"), kXMP_NS_DC, "type", prop_ARRAYITEM},
    {0, nullptr, nullptr, 0},
};

const Mapping listTdatProps[] = {
    {ID("tc_O"), kXMP_NS_DM, "startTimecode", prop_TIMEVALUE},
    {ID("tc_A"), kXMP_NS_DM, "altTimecode", prop_TIMEVALUE},
    {ID("rn_O"), kXMP_NS_DM, "tapeName", prop_SIMPLE},
    {ID("rn_A"), kXMP_NS_DM, "altTapeName", prop_SIMPLE},
    {0, nullptr, nullptr, 0},
};

std::string nativePropertyToUTF8(const char* bytes, size_t length, bool* nonEmpty)
{
    // Text ends at the first NUL or at length, whichever comes first, so a field filled to its
    // last byte is read without running on.
    const size_t textLength = strnlen(bytes, length);
    *nonEmpty = textLength > 0;
    if (ReconcileUtils::IsUTF8(bytes, textLength))
        return std::string(bytes, textLength);
    std::string utf8;
    // With ignoreLocalText set, text that is not UTF-8 comes back empty while nonEmpty is still
    // true. Callers can thus tell an unreadable value from an absent one and do not delete a
    // property because of it.
    if (!ignoreLocalText)
        ReconcileUtils::LocalToUTF8(bytes, textLength, &utf8);
    return utf8;
}

// Without a digest the chunks win: their text replaces the XMP value, and an empty chunk deletes
// it. With a digest the XMP wins, and a chunk only fills in a property that is missing. Rows
// without a chunk in the list change nothing.
void importListChunkToXMP(HandlerState& state, ContainerChunk* listChunk, const Mapping* mapping, bool hasDigest)
{
    SXMPMeta& xmp = state.handler.xmpObj;
    for (const Mapping* row = mapping; row->chunkID != 0; ++row) {
        auto found = listChunk->childmap.find(row->chunkID);
        if (found == listChunk->childmap.end())
            continue;
        const ValueChunk* value = found->second;
        bool nonEmpty = false;
        const std::string text = nativePropertyToUTF8(value->oldValue.data(), value->oldValue.size(), &nonEmpty);
        if (row->propType > prop_ARRAYITEM)
            XMP_Throw("internal error", kXMPErr_InternalFailure);

        if (!text.empty()) {
            if (hasDigest) {
                std::string lang, existing;
                bool present = false;
                switch (row->propType) {
                case prop_SIMPLE:
                    present = xmp.DoesPropertyExist(row->ns, row->prop);
                    break;
                case prop_TIMEVALUE:
                    present = xmp.DoesStructFieldExist(row->ns, row->prop, kXMP_NS_DM, "timeValue");
                    break;
                case prop_LOCALIZED_TEXT:
                    // Text in any language that GetLocalizedText returns counts as present here,
                    // not only the x-default one.
                    present = xmp.GetLocalizedText(row->ns, row->prop, "", "x-default", &lang, &existing, nullptr);
                    break;
                case prop_ARRAYITEM:
                    present = xmp.DoesArrayItemExist(row->ns, row->prop, 1);
                    break;
                }
                if (present)
                    continue;
            }
            switch (row->propType) {
            case prop_SIMPLE:
                xmp.SetProperty(row->ns, row->prop, text.c_str());
                break;
            case prop_TIMEVALUE:
                xmp.SetStructField(row->ns, row->prop, kXMP_NS_DM, "timeValue", text.c_str());
                break;
            case prop_LOCALIZED_TEXT:
                xmp.SetLocalizedText(row->ns, row->prop, "", "x-default", text.c_str());
                if (row->chunkID == ID("INAM"))
                    state.hasListInfoINAM = true;
                break;
            case prop_ARRAYITEM:
                // The old array goes first, so the imported text becomes its only item instead of
                // being added behind the existing ones.
                xmp.DeleteProperty(row->ns, row->prop);
                xmp.AppendArrayItem(row->ns, row->prop, kXMP_PropValueIsArray, text.c_str());
                break;
            }
            state.handler.containsXMP = true;
        } else if (!nonEmpty && !hasDigest && xmp.DoesPropertyExist(row->ns, row->prop)) {
            if (row->propType == prop_LOCALIZED_TEXT)
                xmp.DeleteLocalizedText(row->ns, row->prop, "", "x-default");
            else
                xmp.DeleteProperty(row->ns, row->prop);
        }
    }
}

void importProperties(HandlerState& state)
{
    XMPFileHandler& handler = state.handler;
    SXMPMeta& xmp = handler.xmpObj;
    // The digest's presence is noted before it is deleted, as the list and title steps below
    // depend on it. Its content is not looked at.
    const bool hasDigest = xmp.DoesPropertyExist(kXMP_NS_WAV, "NativeDigest");
    if (hasDigest)
        xmp.DeleteProperty(kXMP_NS_WAV, "NativeDigest");

    // The exact size makes all offsets below valid: 290 less the header leaves 282 bytes, so the
    // path at offset 22 has 260 bytes including its closing NUL.
    if (state.vxqlChunk && state.vxqlChunk->oldSize == VXQL_SIZE) {
        std::string record = state.vxqlChunk->oldValue.substr(0, size_t(VXQL_SIZE - 8));
        const bool little = GetUns32LE(record.data()) == kCreatorMagic;
        const XMP_Uns32 exportType = RecordU32(record, 12, little);
        record.back() = '\0';
        const std::string path(record.c_str() + 22);
        if (!path.empty() && path[0] == '/') {
            xmp.SetStructField(kXMP_NS_CreatorAtom, "macAtom", kXMP_NS_CreatorAtom, "posixProjectPath", path.c_str());
            handler.containsXMP = true;
        } else if (path.rfind("\\\\?\\", 0) == 0) {
            // A path starting with neither a slash nor this prefix is not imported.
            xmp.SetStructField(kXMP_NS_CreatorAtom, "windowsAtom", kXMP_NS_CreatorAtom, "uncProjectPath", path.c_str());
            handler.containsXMP = true;
        }
        static const char* const kExportTypes[] = {"movie", "still", "audio", "custom"};
        // The number is an index into the table, so 2 gives "audio"; any value above 3 is ignored.
        if (exportType <= 3) {
            xmp.SetStructField(kXMP_NS_DM, "projectRef", kXMP_NS_DM, "type", kExportTypes[exportType]);
            handler.containsXMP = true;
        }
    }

    // Runs before the lists, which matters for CreatorTool. Without a digest an ISFT chunk
    // replaces the record's text; with one, the text set here already counts as present and ISFT
    // is skipped.
    if (state.cr8rChunk && state.cr8rChunk->oldSize == CR8R_SIZE) {
        const std::string record = state.cr8rChunk->oldValue.substr(0, kCr8rData);
        const bool little = GetUns32LE(record.data()) == kCreatorMagic;
        // A number of 0 counts as not set and leaves the property as it is.
        if (const XMP_Uns32 code = RecordU32(record, 12, little)) {
            xmp.SetProperty_Int64(kXMP_NS_CreatorAtom, Compose("macAtom", "applicationCode").c_str(), code);
            handler.containsXMP = true;
        }
        if (const XMP_Uns32 event = RecordU32(record, 16, little)) {
            xmp.SetProperty_Int64(kXMP_NS_CreatorAtom, Compose("macAtom", "invocationAppleEvent").c_str(), event);
            handler.containsXMP = true;
        }
        // The three fields adjoin, from 20 to 36, 52 and 84, and so end exactly with the record.
        const struct {
            size_t offset, width;
            const char* ns;
            std::string path;
        } texts[] = {
            {20, 16, kXMP_NS_CreatorAtom, Compose("windowsAtom", "extension")},
            {36, 16, kXMP_NS_CreatorAtom, Compose("windowsAtom", "invocationFlags")},
            {52, 32, kXMP_NS_XMP, "CreatorTool"},
        };
        for (const auto& field : texts) {
            bool nonEmpty = false;
            const std::string text = FieldText(record, field.offset, field.width, &nonEmpty);
            if (!text.empty()) {
                xmp.SetProperty(field.ns, field.path.c_str(), text.c_str());
                handler.containsXMP = true;
            }
        }
    }

    if (state.listInfoChunk)
        importListChunkToXMP(state, state.listInfoChunk, listInfoProps, hasDigest);
    if (state.listTdatChunk)
        importListChunkToXMP(state, state.listTdatChunk, listTdatProps, hasDigest);

    // With a digest, an x-default title that is already there, perhaps just filled in from INAM,
    // is kept and DISP is not used.
    if (hasDigest) {
        std::string lang, title;
        if (xmp.GetLocalizedText(kXMP_NS_DC, "title", "", "x-default", &lang, &title, nullptr) && lang == "x-default")
            return;
    }
    // Comes after the lists, so without a digest a DISP text "B" replaces an INAM title "A". The
    // size test keeps size() - 4 from wrapping, and the first 4 bytes are the number that getChunk
    // checked.
    if (state.dispChunk && state.dispChunk->oldValue.size() >= 4) {
        const std::string& value = state.dispChunk->oldValue;
        bool nonEmpty = false;
        const std::string text = nativePropertyToUTF8(value.data() + 4, value.size() - 4, &nonEmpty);
        if (!text.empty()) {
            xmp.SetLocalizedText(kXMP_NS_DC, "title", "", "x-default", text.c_str());
            handler.containsXMP = true;
        } else if (!nonEmpty && !state.hasListInfoINAM) {
            xmp.DeleteProperty(kXMP_NS_DC, "title");
        }
    }
}

// Moves the XMP chunk from an earlier top-level chunk to the last one. Junk of its old size fills
// the gap, so nothing behind it has to move. With a single top-level chunk, or a packet already in
// the last one, nothing is done.
void relocateWronglyPlacedXMPChunk(HandlerState& state)
{
    auto& top = state.riffChunks;
    XMPChunk* xmpChunk = state.xmpChunk;
    if (top.size() < 2 || !xmpChunk || !state.lastChunk || xmpChunk->parent == state.lastChunk)
        return;
    for (size_t n = top.size() - 1; n-- > 0;) {
        ContainerChunk* holder = top[n].get();
        if (holder->getChild(xmpChunk) == holder->children.end())
            continue;
        std::unique_ptr<Chunk> moved = holder->replaceChildWithJunk(xmpChunk, state);
        holder->hasChange = true;
        state.xmpChunk = xmpChunk; // the replacement forgot it; it lives on in the last chunk
        state.lastChunk->adopt(std::move(moved));
        return;
    }
}

// Creates, updates or deletes one chunk per mapping row. listChunk points at the state's own
// field, so a list made or dropped here is known to the caller at once. A new list goes into the
// main chunk, so the tree must already hold one.
void exportXMPtoListChunk(XMP_Uns32 listType, HandlerState& state, ContainerChunk** listChunk, const Mapping* mapping)
{
    const SXMPMeta& xmp = state.handler.xmpObj;
    bool valueFound = false;
    for (const Mapping* row = mapping; row->chunkID != 0; ++row) {
        std::string value;
        if (ExportValue(xmp, *row, &value)) {
            valueFound = true;
            if (!*listChunk)
                *listChunk = state.mainChunk()->adopt(
                    std::make_unique<ContainerChunk>(state.mainChunk(), kChunk_LIST, listType));
            ContainerChunk* list = *listChunk;
            const std::string text(value.c_str()); // up to the first NUL
            auto existing = list->childmap.find(row->chunkID);
            if (existing != list->childmap.end())
                existing->second->SetValue(text, false);
            else
                list->adopt(std::make_unique<ValueChunk>(list, text, row->chunkID));
        } else if (*listChunk) {
            (void)(*listChunk)->removeValue(row->chunkID, state);
        }
    }
    // Copied because replaceChildWithJunk makes the state forget the list, which can clear the
    // field behind listChunk. A list that still holds chunks with ids outside the table is not
    // empty and stays.
    ContainerChunk* list = *listChunk;
    if (!valueFound && list && list->children.empty()) {
        ContainerChunk* holder = list->parent;
        (void)holder->replaceChildWithJunk(list, state); // deletes the list
        *listChunk = nullptr;
    }
}

// Rebuilds the Cr8r record if at least one of its five properties exists and turns it into junk if
// none does, then exports both lists. lastChunk has to be set before, as a new record is added
// there.
void exportAndRemoveProperties(HandlerState& state)
{
    const SXMPMeta& xmp = state.handler.xmpObj;

    // A record of another size cannot be edited at the fixed offsets, so it becomes junk and, if
    // needed, a new one is made.
    if (state.cr8rChunk && state.cr8rChunk->oldSize != CR8R_SIZE) {
        ValueChunk* stale = state.cr8rChunk;
        (void)stale->parent->replaceChildWithJunk(stale, state);
        state.cr8rChunk = nullptr;
    }
    const std::string appCodePath = Compose("macAtom", "applicationCode");
    const std::string eventPath = Compose("macAtom", "invocationAppleEvent");
    const std::string extensionPath = Compose("windowsAtom", "extension");
    const std::string flagsPath = Compose("windowsAtom", "invocationFlags");
    const bool anyCreator = xmp.DoesPropertyExist(kXMP_NS_CreatorAtom, appCodePath.c_str()) ||
                            xmp.DoesPropertyExist(kXMP_NS_CreatorAtom, eventPath.c_str()) ||
                            xmp.DoesPropertyExist(kXMP_NS_CreatorAtom, extensionPath.c_str()) ||
                            xmp.DoesPropertyExist(kXMP_NS_CreatorAtom, flagsPath.c_str()) ||
                            xmp.DoesPropertyExist(kXMP_NS_XMP, "CreatorTool");
    if (anyCreator) {
        ValueChunk* cr8r = state.cr8rChunk;
        const bool reused = cr8r != nullptr;
        if (!cr8r) {
            cr8r = state.lastChunk->adopt(std::make_unique<ValueChunk>(state.lastChunk, std::string(), kChunk_Cr8r));
            state.cr8rChunk = cr8r;
        }
        // 83 zeros and the NUL make 84 bytes, so newSize becomes 92. It is not computed again, so
        // every edit below has to keep the length of the record.
        cr8r->SetValue(std::string(kCr8rData - 1, '\0'), false);
        // The comparison in ValueChunk::changesAndSize ends at the first NUL and could miss an
        // edit further on in this binary record.
        cr8r->hasChange = true;
        std::string& record = cr8r->newValue;
        if (reused) {
            record.replace(0, kCr8rData, cr8r->oldValue, 0, kCr8rData);
            // A big-endian record is turned little-endian, number by number, because the writes
            // below are all little-endian. The text fields have no byte order and stay as they
            // are.
            if (GetUns32LE(record.data()) != kCreatorMagic) {
                SwapU32(record, 0);
                SwapU32(record, 4);
                SwapU16(record, 8);
                SwapU16(record, 10);
                SwapU32(record, 12);
                SwapU32(record, 16);
            }
        } else {
            PutUns32LE(kCreatorMagic, record.data());
            PutUns32LE(XMP_Uns32(kCr8rData), record.data() + 4);
            PutUns16LE(1, record.data() + 8);
        }
        std::string text;
        // Base 0 accepts decimal, hexadecimal and octal, so "0x10" gives 16 and "010" gives 8;
        // text that is no number gives 0. Without a value a reused record keeps its old number.
        if (xmp.GetProperty(kXMP_NS_CreatorAtom, appCodePath.c_str(), &text, nullptr) && !text.empty())
            PutUns32LE(XMP_Uns32(std::strtoul(text.c_str(), nullptr, 0)), record.data() + 12);
        if (xmp.GetProperty(kXMP_NS_CreatorAtom, eventPath.c_str(), &text, nullptr) && !text.empty())
            PutUns32LE(XMP_Uns32(std::strtoul(text.c_str(), nullptr, 0)), record.data() + 16);
        const struct {
            const char* ns;
            const std::string* path;
            size_t offset, width;
        } texts[] = {
            {kXMP_NS_CreatorAtom, &extensionPath, 20, 16},
            {kXMP_NS_CreatorAtom, &flagsPath, 36, 16},
        };
        for (const auto& field : texts)
            if (xmp.GetProperty(field.ns, field.path->c_str(), &text, nullptr) && !text.empty()) {
                // The field is cleared first, or "xy" written over "abcdef" would read back as
                // "xycdef". At most width - 1 bytes are copied, which leaves a closing NUL.
                record.replace(field.offset, field.width, field.width, '\0');
                const size_t kept = std::min(text.size(), field.width - 1);
                record.replace(field.offset, kept, text, 0, kept);
            }
        if (xmp.GetProperty(kXMP_NS_XMP, "CreatorTool", &text, nullptr) && !text.empty()) {
            record.replace(52, 32, 32, '\0');
            // The same rule for the 32-byte field: of a 40-byte name the first 31 bytes are kept.
            const size_t kept = std::min<size_t>(text.size(), 31);
            record.replace(52, kept, text, 0, kept);
        }
    } else if (state.cr8rChunk) {
        ValueChunk* unused = state.cr8rChunk;
        (void)unused->parent->replaceChildWithJunk(unused, state);
        state.cr8rChunk = nullptr;
    }

    exportXMPtoListChunk(kType_INFO, state, &state.listInfoChunk, listInfoProps);
    exportXMPtoListChunk(kType_Tdat, state, &state.listTdatChunk, listTdatProps);
}

} // namespace RIFF
