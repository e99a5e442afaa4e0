/*
 * Checks the layers that the RIFF handling is built from, each apart from real files: byte order
 * readers, native metadata blocks that track their changes, the table-driven exchange between such
 * blocks and XMP, and the chunk tree with its paths. The exchange tests share one table, whose
 * rows tie a native id and type to an XMP property, and run it in both directions. The tree tests
 * build chunks by hand, move them into parents and follow the sizes upwards. Tests using XMP
 * objects rely on the environment registered at the start.
 */
#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/iff/Chunk.h"
#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/iff/IEndian.h"
#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/iff/IReconcile.h"

#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/tests/FormatSupportTestSupport.h"
#include "model/xmp/xmp_sdk/xmpfiles/testing/MemoryIO.hpp"

#include <gtest/gtest.h>

#include <cstring>

using namespace IFF_RIFF;
using formattest::ErrorOf;

namespace {

// Registration happens during static initialisation, so googletest sets the environment up before
// the first test runs. Googletest owns the object and deletes it; the variable exists just to make
// the call happen.
[[maybe_unused]] auto* const environment = ::testing::AddGlobalTestEnvironment(new formattest::CoreEnvironment);

// Takes the length explicitly so that zero bytes take part in comparisons instead of ending the
// text.
std::string Bytes(const void* data, size_t size)
{
    return std::string(static_cast<const char*>(data), size);
}

TEST(ByteOrder, ReadersReadAndWriteTheirOrderAndKeepBitPatterns)
{
    const LittleEndian& little = LittleEndian::getInstance();
    const BigEndian& big = BigEndian::getInstance();
    // The letters are 46 4F 52 4D in memory, and big-endian order puts the first of them highest.
    EXPECT_EQ(big.getUns32("FORM"), 0x464F524Du);
    EXPECT_EQ(little.getUns32("\x10\0\0\0"), 16u);
    EXPECT_EQ(big.getUns16("\x01\x02"), 0x0102u);
    EXPECT_EQ(little.getUns16("\x01\x02"), 0x0201u);
    EXPECT_EQ(little.getUns64("\x01\x02\x03\x04\x05\x06\x07\x08"), 0x0807060504030201ull);

    // The buffer is reused, so the shorter writes below compare just the 2 or 4 bytes they
    // produce; the rest still holds older data.
    unsigned char out[8];
    big.putUns64(0x0102030405060708ull, out);
    EXPECT_EQ(Bytes(out, 8), "\x01\x02\x03\x04\x05\x06\x07\x08");
    little.putUns64(0x0102030405060708ull, out);
    EXPECT_EQ(Bytes(out, 8), "\x08\x07\x06\x05\x04\x03\x02\x01");
    little.putUns16(0xABCD, out);
    EXPECT_EQ(Bytes(out, 2), "\xCD\xAB");
    big.putUns32(0x11223344, out);
    EXPECT_EQ(Bytes(out, 4), "\x11\x22\x33\x44");

    // Quiet and signalling NaNs with payloads, infinity and a negative zero come back bit for bit.
    const char* doubles[] = {"\x7F\xF8\x00\x00\x00\x00\x12\x34", "\x7F\xF0\x00\x00\x00\x00\x00\x01",
                             "\xFF\xF0\x00\x00\x00\x00\x00\x00", "\x80\x00\x00\x00\x00\x00\x00\x00"};
    for (const IEndian* reader : {static_cast<const IEndian*>(&little), static_cast<const IEndian*>(&big)}) {
        for (const char* pattern : doubles) {
            // The values described above are what the big-endian reader sees. To the little-endian
            // one the same bytes are ordinary or subnormal numbers, and they have to survive as
            // well.
            reader->putDouble(reader->getDouble(pattern), out);
            EXPECT_EQ(Bytes(out, 8), Bytes(pattern, 8));
        }
        // Read as big-endian, this is a signalling NaN with payload 5. An arithmetic conversion on
        // the way could set its quiet bit and change the bytes.
        const char* nanFloat = "\x7F\x80\x00\x05";
        reader->putFloat(reader->getFloat(nanFloat), out);
        EXPECT_EQ(Bytes(out, 4), Bytes(nanFloat, 4));
    }
}

// A block whose empty texts count as absent.
class TextBlock : public IMetadata {
protected:
    bool isEmptyValue(XMP_Uns32, ValueObject& valueObj) override
    {
        // The pointer form of the cast yields null for numbers and arrays, so those never count as
        // empty here, not even an array without items.
        auto* text = dynamic_cast<TValueObject<std::string>*>(&valueObj);
        return text && text->mValue.empty();
    }
};

// Two kinds of change are kept apart: a value that differs, which valueChanged reports for its id,
// and entries added or removed, which show in hasChanged alone.
TEST(NativeMetadata, SetValueMarksOnlyRealChangesAndRefusesOtherTypes)
{
    TextBlock block;
    block.setValue<std::string>(1, "a");
    EXPECT_TRUE(block.hasChanged()); // a new entry changes the structure
    EXPECT_FALSE(block.valueChanged(1));
    // From here on the entry is an existing one, so the next assignment counts as a changed value
    // and not as a new entry.
    block.resetChanges();
    block.setValue<std::string>(1, "b");
    EXPECT_TRUE(block.valueChanged(1));
    block.setValue<std::string>(1, "b"); // equal again: the earlier mark goes
    // The comparison is with the value held now, "b", and not with the "a" held at the last reset.
    // A second equal assignment therefore clears the mark although the block differs from its
    // state at that reset.
    EXPECT_FALSE(block.valueChanged(1));
    EXPECT_FALSE(block.hasChanged());
    block.setValue<std::string>(1, std::string("b\0c", 3)); // lengths and bytes are compared
    EXPECT_TRUE(block.valueChanged(1));

    block.resetChanges();
    block.setValue<std::string>(1, "");
    // The block's isEmptyValue calls the empty text absent, so setting it removes the entry, and
    // the removal is what hasChanged reports.
    EXPECT_FALSE(block.valueExists(1));
    EXPECT_TRUE(block.hasChanged());

    block.setValue<std::string>(2, "text");
    // The id exists but holds text. Asking for another type is an error and not a conversion, and
    // the same goes for setting one below.
    const XMP_Error wrongType = ErrorOf([&] { (void)block.getValue<XMP_Int32>(2); });
    EXPECT_EQ(wrongType.GetID(), kXMPErr_InternalFailure);
    EXPECT_STREQ(wrongType.GetErrMsg(), "Invalid identifier");
    EXPECT_EQ(ErrorOf([&] { block.setValue<XMP_Uns32>(2, 5); }).GetID(), kXMPErr_InternalFailure);
    // A missing id fails too, so a caller has to ask valueExists first when an entry is optional.
    EXPECT_EQ(ErrorOf([&] { (void)block.getValue<std::string>(99); }).GetID(), kXMPErr_InternalFailure);
    // This block does not override serialize, so the call ends in the base class, which refuses
    // it.
    EXPECT_STREQ(ErrorOf([&] {
                     std::vector<XMP_Uns8> out;
                     block.serialize(&out);
                 }).GetErrMsg(),
                 "Method not implemented");

    const XMP_Uns8 items[3] = {1, 2, 3};
    block.setArray<XMP_Uns8>(3, items, 3);
    block.resetChanges();
    // Equal contents leave no mark, as with single values: the items are compared, not the fact
    // that a setter ran.
    block.setArray<XMP_Uns8>(3, items, 3);
    EXPECT_FALSE(block.hasChanged());
    // The entry stays, now without items, because this block does not treat arrays as empty. That
    // makes it a changed value and not a removal.
    block.setArray<XMP_Uns8>(3, nullptr, 0);
    EXPECT_TRUE(block.valueChanged(3));
    // Starts at 9 so that the zero checked below must have been written by getArray.
    XMP_Uns32 count = 9;
    EXPECT_EQ(block.getArray<XMP_Uns8>(3, count), nullptr);
    EXPECT_EQ(count, 0u);

    // Without this reset the mark left by the array would already make hasChanged true, and
    // deleteAll would prove nothing.
    block.resetChanges();
    block.deleteAll();
    EXPECT_TRUE(block.isEmpty());
    EXPECT_TRUE(block.hasChanged());
}

// Every native type against one XMP property; ids follow the rows.
const MetadataPropertyInfo kRows[] = {
    {kXMP_NS_XMP, "Text", 0, kNativeType_Str, kXMPForm_Simple, false, false, kExport_Always},
    {kXMP_NS_XMP, "Ascii", 1, kNativeType_StrASCII, kXMPForm_Simple, false, false, kExport_Always},
    {kXMP_NS_XMP, "Big", 4, kNativeType_Uns64, kXMPForm_Simple, false, false, kExport_Always},
    {kXMP_NS_XMP, "Unsigned", 5, kNativeType_Uns32, kXMPForm_Simple, false, false, kExport_Always},
    {kXMP_NS_XMP, "Signed", 6, kNativeType_Int32, kXMPForm_Simple, false, false, kExport_Always},
    {kXMP_NS_XMP, "Short", 7, kNativeType_Uns16, kXMPForm_Simple, false, false, kExport_Always},
    {kXMP_NS_DC, "title", 10, kNativeType_StrUTF8, kXMPForm_AltText, true, true, kExport_Always},
    {kXMP_NS_DC, "subject", 11, kNativeType_StrUTF8, kXMPForm_UnorderedArray, false, false, kExport_Always},
    {kXMP_NS_DC, "creator", 12, kNativeType_StrUTF8, kXMPForm_OrderedArray, false, false, kExport_Always},
    {nullptr, nullptr, 0, 0, 0, false, false, 0},
};

// Counts nothing as empty, so empty and all-zero texts stay in the block and reach the conversion
// code that the next tests are about.
class AnyBlock : public IMetadata {
protected:
    bool isEmptyValue(XMP_Uns32, ValueObject&) override { return false; }
};

// Ids 0 to 12 are filled for each row of the table except the title's id 10, so the title is the
// one case of native absence.
TEST(NativeMetadata, ImportWritesEachFormAndNativeAbsenceRemovesOnlyMarkedRows)
{
    AnyBlock block;
    block.setValue<std::string>(0, std::string(256, '\0'));
    block.setValue<std::string>(1, "");
    // The largest 64-bit value, and below it a 32-bit one above 2147483647, would come out
    // negative if they were formatted as signed; 4000000000 would read -294967296.
    block.setValue<XMP_Uns64>(4, 18446744073709551615ull);
    block.setValue<XMP_Uns32>(5, 4000000000u);
    block.setValue<XMP_Int32>(6, -7);
    block.setValue<XMP_Uns16>(7, 65535);
    block.setValue<std::string>(11, "one");
    block.setValue<std::string>(12, "first");
    SXMPMeta xmp;
    // The title is there to be removed and the other text to be kept, so both must be in the XMP
    // before the import.
    xmp.SetLocalizedText(kXMP_NS_DC, "title", "", "x-default", "old title");
    xmp.SetProperty(kXMP_NS_XMP, "Ascii", "kept");
    EXPECT_TRUE(IReconcile::importNativeToXMP(xmp, block, kRows, XMPPriority::Native));

    std::string value;
    EXPECT_TRUE(xmp.GetProperty(kXMP_NS_XMP, "Text", &value, nullptr)); // 256 NULs end at the first
    EXPECT_EQ(value, "");
    EXPECT_TRUE(xmp.GetProperty(kXMP_NS_XMP, "Ascii", &value, nullptr)); // empty native text writes nothing
    EXPECT_EQ(value, "kept");
    xmp.GetProperty(kXMP_NS_XMP, "Big", &value, nullptr);
    EXPECT_EQ(value, "18446744073709551615");
    xmp.GetProperty(kXMP_NS_XMP, "Unsigned", &value, nullptr);
    EXPECT_EQ(value, "4000000000");
    xmp.GetProperty(kXMP_NS_XMP, "Signed", &value, nullptr);
    EXPECT_EQ(value, "-7");
    xmp.GetProperty(kXMP_NS_XMP, "Short", &value, nullptr);
    EXPECT_EQ(value, "65535");
    XMP_OptionBits options = 0;
    // No value is asked for, since the array form shows in the option bits alone; the ordered bit
    // is what separates the subject from the creator.
    xmp.GetProperty(kXMP_NS_DC, "subject", nullptr, &options);
    EXPECT_TRUE(options & kXMP_PropValueIsArray);
    EXPECT_FALSE(options & kXMP_PropArrayIsOrdered);
    xmp.GetProperty(kXMP_NS_DC, "creator", nullptr, &options);
    EXPECT_TRUE(options & kXMP_PropArrayIsOrdered);
    EXPECT_FALSE(xmp.DoesPropertyExist(kXMP_NS_DC, "title")); // its row removes on absence

    // With XMP priority a winning row keeps what the XMP holds.
    block.setValue<std::string>(10, "native title");
    xmp.SetLocalizedText(kXMP_NS_DC, "title", "", "x-default", "xmp title");
    IReconcile::importNativeToXMP(xmp, block, kRows, XMPPriority::XMP);
    std::string lang;
    xmp.GetLocalizedText(kXMP_NS_DC, "title", "", "x-default", &lang, &value, nullptr);
    EXPECT_EQ(value, "xmp title");
    // Block, table and XMP are the same as in the call before; the priority argument alone turns
    // the result around.
    IReconcile::importNativeToXMP(xmp, block, kRows, XMPPriority::Native);
    xmp.GetLocalizedText(kXMP_NS_DC, "title", "", "x-default", &lang, &value, nullptr);
    EXPECT_EQ(value, "native title");
}

TEST(NativeMetadata, ExportConvertsByTypeAndSkipsWhatTheNativeSideCannotHold)
{
    struct Case {
        XMP_StringPtr property;
        XMP_Uns32 id;
        const char* text;
        std::string expected; // "" when the native value stays as it was (the seed value)
    };
    // Negative text for an unsigned type and text that is no number leave the seed. A positive
    // number too large for 16 bits is not skipped but cut: 65537 - 65536 = 1.
    const Case cases[] = {
        {"Big", 4, "-5", ""},
        {"Big", 4, "abc", ""},
        {"Big", 4, "123", "123"},
        {"Unsigned", 5, "-1", ""},
        {"Unsigned", 5, "77", "77"},
        {"Signed", 6, "-8", "-8"},
        {"Short", 7, "65537", "1"},
        {"Short", 7, "-2", ""},
        {"Ascii", 1,
         "Gr\xC3\xBC\xC3\x9F"
         "e",
         "Gr??e"},
        {"Text", 0, "same", "same"},
    };
    for (const Case& c : cases) {
        AnyBlock block;
        block.setValue<std::string>(0, "seed");
        block.setValue<std::string>(1, "seed");
        block.setValue<XMP_Uns64>(4, 9);
        block.setValue<XMP_Uns32>(5, 9);
        block.setValue<XMP_Int32>(6, 9);
        block.setValue<XMP_Uns16>(7, 9);
        SXMPMeta xmp;
        // The XMP first gets the same values as the block, because a property missing from it
        // would remove its native entry. The loop ends at the table's last row, whose namespace is
        // null.
        for (const MetadataPropertyInfo* row = kRows; row->mNamespace; ++row)
            if (row->mXmpForm == kXMPForm_Simple)
                xmp.SetProperty(row->mNamespace, row->mProperty, row->mNativeId <= 1 ? "seed" : "9");
        // Overrides one of the seeded properties, so a difference after the export comes from this
        // text.
        xmp.SetProperty(kXMP_NS_XMP, c.property, c.text);
        IReconcile::exportXMPToNative(block, xmp, kRows);
        std::string got;
        // The value has to be read with the type it is stored as, since getValue throws on another
        // one.
        switch (c.id) {
        case 0:
        case 1:
            got = block.getValue<std::string>(c.id);
            break;
        case 4:
            got = std::to_string(block.getValue<XMP_Uns64>(4));
            break;
        case 5:
            got = std::to_string(block.getValue<XMP_Uns32>(5));
            break;
        case 6:
            got = std::to_string(block.getValue<XMP_Int32>(6));
            break;
        default:
            got = std::to_string(block.getValue<XMP_Uns16>(7));
        }
        EXPECT_EQ(got, c.expected.empty() ? (c.id <= 1 ? "seed" : "9") : c.expected) << c.property << " " << c.text;
    }

    // Empty text is no number: the core's error 5 passes on.
    AnyBlock block;
    SXMPMeta xmp;
    xmp.SetProperty(kXMP_NS_XMP, "Big", "");
    // Unlike "abc" above, which is passed over, this error leaves the export, so a caller must be
    // ready for it.
    const XMP_Error empty = ErrorOf([&] { IReconcile::exportXMPToNative(block, xmp, kRows); });
    EXPECT_EQ(empty.GetID(), kXMPErr_BadValue) << empty.GetErrMsg();

    // An ordered array's first item is the value; an empty one is absent and removes the native value.
    AnyBlock arrays;
    arrays.setValue<std::string>(12, "old");
    SXMPMeta withArray;
    withArray.AppendArrayItem(kXMP_NS_DC, "creator", kXMP_PropArrayIsOrdered, "x");
    withArray.AppendArrayItem(kXMP_NS_DC, "creator", kXMP_PropArrayIsOrdered, "y");
    IReconcile::exportXMPToNative(arrays, withArray, kRows);
    EXPECT_EQ(arrays.getValue<std::string>(12), "x");
    withArray.DeleteProperty(kXMP_NS_DC, "creator");
    // A null value with the array option creates an array that exists but has no items, which is a
    // different case from a property that is missing.
    withArray.SetProperty(kXMP_NS_DC, "creator", nullptr, kXMP_PropArrayIsOrdered);
    // The removal counts as a change, hence the true result.
    EXPECT_TRUE(IReconcile::exportXMPToNative(arrays, withArray, kRows));
    EXPECT_FALSE(arrays.valueExists(12));
}

TEST(NativeMetadata, ConvertToASCII)
{
    // A valid UTF-8 sequence gives one question mark whatever its length, so three bytes and four
    // bytes both become one. Bytes that form no valid sequence give one each, and a zero byte ends
    // the text. The literals are split because a following e or 5 would be read as part of the hex
    // escape.
    const std::pair<std::string, std::string> cases[] = {
        {"Gr\xC3\xBC\xC3\x9F"
         "e",
         "Gr??e"},
        {"Gr\xFC\xDF"
         "e",
         "Gr??e"},
        {std::string("ab\0cd", 5), "ab"},
        {"\xE2\x82\xAC"
         "5 \xF0\x9F\x98\x80",
         "?5 ?"},
        {"", ""},
    };
    for (const auto& [input, expected] : cases) {
        // The old content shows that the output is replaced and not appended to, also when the
        // input is empty.
        std::string out = "stale";
        IReconcile::convertToASCII(input, out);
        EXPECT_EQ(out, expected) << formattest::Hex(input);
    }
}

TEST(ChunkTree, SizesFollowEditsUpTheTreeAndOddDataIsPadded)
{
    const IEndian& endian = LittleEndian::getInstance();
    // A chunk made with an identifier and a type is still a leaf; its four type bytes already
    // count in the size.
    auto node = Chunk::createHeaderChunk(endian, FourCC("LIST"), FourCC("INFO"));
    EXPECT_EQ(node->getSize(), 4u);
    auto leaf = Chunk::createHeaderChunk(endian, FourCC("INAM"));
    leaf->setData(reinterpret_cast<const XMP_Uns8*>("Hello"), 5);
    // Taken before ownership moves into the tree. The chunk object itself stays where it is, so
    // the pointer remains good as long as the tree or the test owns it.
    Chunk* leafAt = leaf.get();
    auto root = Chunk::createChunk(endian);
    Chunk* nodeAt = node.get();
    // A leaf cannot take children; the node must become one first.
    EXPECT_STREQ(ErrorOf([&] { nodeAt->appendChild(Chunk::createChunk(endian)); }).GetErrMsg(),
                 "A chunk leaf cannot contain children.");
    auto container = Chunk::createChunk(endian);
    container->setID(FourCC("LIST"));
    container->setType(FourCC("INFO"));
    Chunk* list = container.get();
    root->appendChild(std::move(container));
    list->appendChild(std::move(leaf));
    EXPECT_EQ(list->getSize(), 18u); // 4 + 8 + 5 + pad
    // The root has no header of its own here: 8 bytes of list header and the list's 18 make 26.
    EXPECT_EQ(root->getSize(), 26u);
    // Offsets count from the root's start: 8 bytes of list header and 4 of list type come before
    // the leaf.
    EXPECT_EQ(leafAt->getOffset(), 12u);
    leafAt->setData(reinterpret_cast<const XMP_Uns8*>("Hi"), 2);
    // The even length needs no pad byte, so the list has 4 + 8 + 2 = 14 and the root 8 more. The
    // parents follow without a separate call.
    EXPECT_EQ(list->getSize(), 14u);
    EXPECT_EQ(root->getSize(), 22u);
    EXPECT_STREQ(ErrorOf([&] { list->setData(reinterpret_cast<const XMP_Uns8*>("x"), 1); }).GetErrMsg(),
                 "A chunk node cannot contain data.");
    // The returned owner is kept in a variable, so the removed chunk lives on to the end of the
    // test while the list shrinks to its type.
    auto removed = list->removeChildAt(0);
    EXPECT_EQ(list->getSize(), 4u);
    EXPECT_EQ(ErrorOf([&] { list->removeChildAt(0); }).GetID(), kXMPErr_BadIndex);
    EXPECT_EQ(ErrorOf([&] { list->getChildAt(3); }).GetID(), kXMPErr_BadIndex);

    // With the type in front; without it, short data keeps the type.
    auto xmp = Chunk::createHeaderChunk(endian, FourCC("APPL"), FourCC("XMP "));
    const std::string packet(100, 'p');
    // With the type written in front, it becomes part of the data: 4 + 100 = 104 bytes.
    xmp->setData(reinterpret_cast<const XMP_Uns8*>(packet.data()), packet.size(), WriteType::Yes);
    const XMP_Uns8* data = nullptr;
    EXPECT_EQ(xmp->getData(&data), 104u);
    EXPECT_EQ(Bytes(data, 4), "XMP ");
    EXPECT_EQ(xmp->getSize(), 104u);
    xmp->setData(reinterpret_cast<const XMP_Uns8*>("abc"), 3);
    EXPECT_EQ(xmp->getType(), FourCC("XMP "));
    // The type is still known but is no longer in the data, so the size is 3 and not 7. With
    // header and pad byte this makes 8 + 3 + 1 = 12.
    EXPECT_EQ(xmp->getSize(), 3u);
    EXPECT_EQ(xmp->getPadSize(Header::Included), 12u);
    // A null pointer with a length other than zero is refused.
    EXPECT_EQ(ErrorOf([&] { xmp->setData(nullptr, 3); }).GetErrMsg(), std::string("Invalid data pointer."));

    // A changed leaf of odd size writes one zero byte after its data.
    xmpfiles::testing::MemoryIO out;
    xmp->setChanged();
    xmp->writeChunk(&out);
    // The size field says 3 although 12 bytes go out: the pad byte is written but not counted, and
    // the remembered type does not appear.
    EXPECT_EQ(out.Bytes(), std::string("APPL\x03\0\0\0abc\0", 12));
}

TEST(ChunkTree, DataAccessIsBoundedAndUnknownChunksAreNeverWritten)
{
    const IEndian& endian = BigEndian::getInstance();
    auto chunk = Chunk::createHeaderChunk(endian, FourCC("NAME"));
    chunk->setData(reinterpret_cast<const XMP_Uns8*>("0123456789"), 10);
    // The size comes first and the offset second. A size of zero means everything from the offset
    // to the end.
    EXPECT_EQ(chunk->getString(0, 4), "456789");
    EXPECT_EQ(chunk->getString(3, 7), "789");
    // The ten bytes are overrun in three ways: 4 + 8 = 12, an offset behind the end even with size
    // zero, and a single byte asked for right at the end.
    for (const std::pair<XMP_Uns64, XMP_Uns64>& at : {std::pair<XMP_Uns64, XMP_Uns64>{8, 4}, {0, 11}, {1, 10}}) {
        const XMP_Error error = ErrorOf([&] { (void)chunk->getString(at.first, at.second); });
        EXPECT_EQ(error.GetID(), kXMPErr_BadIndex);
        EXPECT_STREQ(error.GetErrMsg(), "Data access out of bounds");
    }
    EXPECT_EQ(chunk->getUns32(0), 0x30313233u);
    // Eight bytes from offset 4 would end at 12, beyond the ten there are, while the four-byte
    // read above fits.
    EXPECT_EQ(ErrorOf([&] { (void)chunk->getUns64(4); }).GetID(), kXMPErr_BadIndex);
    // Reads are bounded but writes extend the data: four bytes at offset 12 make it 16 long, and
    // bytes 10 and 11, which nobody wrote, become zero.
    chunk->setUns32(0xAABBCCDD, 12); // grows with zeros between
    EXPECT_EQ(chunk->getSize(), 16u);
    EXPECT_EQ(chunk->getString(2, 10), std::string("\0\0", 2));
    EXPECT_EQ(chunk->getUns32(12), 0xAABBCCDDu);

    auto unknown = Chunk::createUnknownChunk(endian, FourCC("SSND"), 0, 100, 40, 40);
    unknown->setChanged();
    xmpfiles::testing::MemoryIO out;
    // The refusal has to come before the header is written, which the empty output at the end
    // confirms.
    const XMP_Error error = ErrorOf([&] { unknown->writeChunk(&out); });
    EXPECT_EQ(error.GetID(), kXMPErr_BadParam);
    EXPECT_STREQ(error.GetErrMsg(), "A chunk with mode unknown must not be changed & written.");
    EXPECT_EQ(out.Bytes(), "");
}

TEST(ChunkTree, PathsMatchTowardsAndAtThePattern)
{
    const ChunkIdentifier riff{FourCC("RIFF"), FourCC("WAVE")};
    const ChunkIdentifier info{FourCC("LIST"), FourCC("INFO")};
    const ChunkIdentifier adtl{FourCC("LIST"), FourCC("adtl")};
    const ChunkIdentifier form{FourCC("FORM"), FourCC("AIFF")};
    ChunkPath infoPattern(riff);
    infoPattern.append(info);
    ChunkPath annoPattern(form);
    // The missing type in a pattern stands for any type, so ANNO matches whatever type the path
    // gives.
    annoPattern.append(ChunkIdentifier{FourCC("ANNO"), kType_NONE});

    struct Case {
        const ChunkPath* pattern;
        std::vector<ChunkIdentifier> path;
        ChunkPath::MatchResult expected;
    };
    // A path that is a proper beginning of the pattern is a partial match, which tells a parser to
    // descend; one that reaches the pattern's end is full, also when it goes on below it. The
    // wildcard works in the pattern alone: a path whose FORM has no type does not match FORM with
    // AIFF. An empty path matches nothing.
    const Case cases[] = {
        {&infoPattern, {riff}, ChunkPath::PARTIAL_MATCH},
        {&infoPattern, {riff, info}, ChunkPath::FULL_MATCH},
        {&infoPattern, {riff, info, {FourCC("INAM"), kType_NONE}}, ChunkPath::FULL_MATCH},
        {&infoPattern, {riff, adtl}, ChunkPath::NO_MATCH},
        {&infoPattern, {{FourCC("RIFF"), FourCC("AVI ")}}, ChunkPath::NO_MATCH},
        {&infoPattern, {}, ChunkPath::NO_MATCH},
        {&annoPattern, {form, {FourCC("ANNO"), FourCC("abcd")}}, ChunkPath::FULL_MATCH},
        {&annoPattern, {{FourCC("FORM"), kType_NONE}}, ChunkPath::NO_MATCH},
    };
    for (const Case& c : cases) {
        const ChunkPath path(c.path.data(), XMP_Uns32(c.path.size()));
        EXPECT_EQ(c.pattern->match(path), c.expected) << path.length();
    }
}

} // namespace
