#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/media/QuickTime_Support.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/media/ReconcileMPEG4.hpp"

#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/tests/FormatSupportTestSupport.h"

#include "platform/foundation/text/StringEncoding.h"

#include <set>

namespace quick_time_support_test {

using namespace std::string_literals;

namespace {

// Registered while statics are initialised, before the tests run. The test framework takes
// ownership of the object, so it must not be deleted here.
[[maybe_unused]] auto* const coreEnvironment = ::testing::AddGlobalTestEnvironment(new formattest::CoreEnvironment);

using xmpfiles::testing::ErrorOf;
using namespace MPEG4Reconcile;

using formattest::BE16;
using formattest::BE32;
using formattest::BE64;
using formattest::Box;

std::string Hex(const std::string& bytes)
{
    std::string out;
    // Room for a space, two hex digits and the terminator.
    char two[4];
    // Read as unsigned, because a negative char would print as more than two digits.
    for (unsigned char c : bytes) {
        std::snprintf(two, sizeof two, "%s%02X", out.empty() ? "" : " ", c);
        out += two;
    }
    return out;
}

// A movie box parsed as the handler parses one.
struct Movie {
    explicit Movie(const std::string& content, XMP_Uns8 mode = MOOV_Manager::kFileIsMPEG4)
    {
        const std::string box = Box("moov", content);
        manager.fullSubtree.assign(box.begin(), box.end());
        manager.ParseMemoryTree(mode);
    }
    // The movie box rebuilt and parsed again, as a file would hold it after an update.
    std::string Rebuilt()
    {
        manager.UpdateMemoryTree();
        // Parses with the mode of the first parse, as the mode decides which boxes are opened as
        // containers.
        manager.ParseMemoryTree(manager.fileMode);
        return std::string(manager.fullSubtree.begin(), manager.fullSubtree.end());
    }
    std::string Content(const std::string& path) const
    {
        MOOV_Manager::BoxInfo info;
        if (!manager.GetBox(path, &info))
            return "<none>";
        return std::string(reinterpret_cast<const char*>(info.content), info.contentSize);
    }
    MOOV_Manager manager;
};

// Each entry is a 2-byte text length, a 2-byte language code and the text without a terminator.
// The length counts the text alone: "Bande" in language 0 gives 00 05 00 00 and five letters.
std::string UserText(std::initializer_list<std::pair<uint16_t, std::string>> entries)
{
    std::string content;
    for (const auto& [lang, text] : entries)
        content += BE16(uint16_t(text.size())) + BE16(lang) + text;
    return content;
}

std::string Property(const SXMPMeta& xmp, XMP_StringPtr ns, XMP_StringPtr name)
{
    std::string value;
    // A property that is missing and one that is empty give different answers here.
    return xmp.GetProperty(ns, name, &value, nullptr) ? value : "<none>";
}

TEST(MacEncodings, EachTableNumberHasAConverterOrSaysItHasNone)
{
    // The numbers the language table uses; ICU has converters for the Roman, CJK, Greek, Cyrillic, Central
    // European and Turkish scripts.
    const std::set<XMP_Uns32> available = {0, 1, 2, 3, 6, 7, 25, 29, 35, 152, ns::kUTF8EncodingNumber};
    // Holds the numbers outside 2 to 30; the loop below adds that range. Those not in the set
    // above must be reported as unavailable.
    std::vector<XMP_Uns32> numbers = {0, 1, 35, 36, 37, 38, 140, 152, ns::kUTF8EncodingNumber};
    for (XMP_Uns32 n = 2; n <= 30; ++n)
        numbers.push_back(n);
    // Checks both directions, so a converter that turns up unexpectedly fails the test as well.
    for (XMP_Uns32 number : numbers)
        EXPECT_EQ(ns::isEncodingAvailable(number), available.count(number) == 1) << number;

    // A language whose own encoding is missing falls back to its script's: Icelandic to Roman, Greek keeps its.
    EXPECT_EQ(GetIOSEncodingCF(15), 0u);
    EXPECT_EQ(GetIOSEncodingCF(14), 6u);
    EXPECT_EQ(GetIOSEncodingCF(45), 152u);
    // 0xFFFFFFFF means that the language has no encoding. The argument here is a language code;
    // the 29 in the set above is an encoding number and has nothing to do with it.
    EXPECT_EQ(GetIOSEncodingCF(29), 0xFFFFFFFFu);
    EXPECT_EQ(GetIOSEncodingCF(95), 0xFFFFFFFFu);

    std::string mac;
    EXPECT_TRUE(ConvertToMacLang("caf\xC3\xA9", 0, &mac));
    EXPECT_EQ(Hex(mac), "63 61 66 8E");
    // Greek into Mac Roman stops at the first Greek letter, with no substitute.
    EXPECT_TRUE(ConvertToMacLang("abc\xCE\xB1\xCE\xB2 d", 0xFFFF, &mac));
    EXPECT_EQ(mac, "abc");
    EXPECT_TRUE(ConvertToMacLang("\xCE\xB1\xCE\xB2", 14, &mac));
    EXPECT_EQ(Hex(mac), "E1 E2");
    std::string utf8;
    EXPECT_TRUE(ConvertFromMacLang("\x8E", 0, &utf8));
    EXPECT_EQ(utf8, "\xC3\xA9");
    EXPECT_FALSE(ConvertFromMacLang("x", 29, &utf8));
    EXPECT_FALSE(ConvertToMacLang("x", 29, &mac));
    // A text the platform cannot read is not taken as an empty one (Hebrew has no converter here).
    EXPECT_FALSE(ConvertFromMacLang("\xE0", 10, &utf8));
}

TEST(QuickTimeUserData, TextsImportAndExportTheirFirstLanguageOnly)
{
    // One box with two languages: Mac Roman text, where 8E is the accented e, and Japanese text
    // under language 11. Import and export work on the first and must carry the second along
    // unchanged.
    const std::string rel = Box("\xA9REL", UserText({{0, "Tape caf\x8E"}, {11, "\x83\x65\x81\x5B\x83\x76"}}));
    const std::string tim = Box("\xA9TIM", UserText({{29, "01:00:00:00"}}));
    Movie movie(Box("udta", rel + tim));
    TradQT_Manager manager;
    ASSERT_TRUE(manager.ParseCachedBoxes(movie.manager));
    ASSERT_EQ(manager.parsedBoxes.at(0xA952454C).values.size(), 2u);
    EXPECT_STREQ(manager.parsedBoxes.at(0xA952454C).values[1].xmlLang, "ja");

    SXMPMeta xmp;
    // The result tells whether the XMP was changed, which is why the second import of the same
    // text returns false.
    EXPECT_TRUE(manager.ImportSimpleXMP(0xA952454C, &xmp, kXMP_NS_DM, "tapeName"));
    EXPECT_EQ(Property(xmp, kXMP_NS_DM, "tapeName"), "Tape caf\xC3\xA9");
    // The same text again is nothing to do; language 29 has no encoding to read.
    EXPECT_FALSE(manager.ImportSimpleXMP(0xA952454C, &xmp, kXMP_NS_DM, "tapeName"));
    EXPECT_FALSE(manager.ImportSimpleXMP(0xA954494D, &xmp, kXMP_NS_DM, "startTimecode/xmpDM:timeValue"));

    xmp.SetProperty(kXMP_NS_DM, "tapeName", "Bande");
    xmp.SetStructField(kXMP_NS_DM, "startTimecode", kXMP_NS_DM, "timeValue", "02:00:00:00");
    xmp.SetProperty(kXMP_NS_DM, "startTimeScale", "25");
    // Create::Never still updates a box that exists. It holds back when there is none, as the end
    // of this test shows.
    manager.ExportSimpleXMP(0xA952454C, xmp, kXMP_NS_DM, "tapeName", TradQT_Manager::Create::Never);
    // The box exists in language 29, which has no encoding to write in, so the new time is not
    // stored and the old entry survives.
    manager.ExportSimpleXMP(0xA954494D, xmp, kXMP_NS_DM, "startTimecode/xmpDM:timeValue",
                            TradQT_Manager::Create::IfMissing);
    manager.ExportSimpleXMP(0xA9545343, xmp, kXMP_NS_DM, "startTimeScale", TradQT_Manager::Create::IfMissing);
    // The property was never set, so even IfMissing makes no box.
    manager.ExportSimpleXMP(0xA954535A, xmp, kXMP_NS_DM, "startTimeSampleSize", TradQT_Manager::Create::IfMissing);
    // The exports have changed the manager's own values so far. This call hands them to the movie
    // box, and the rebuild then puts them into the bytes.
    manager.UpdateChangedBoxes(&movie.manager);
    movie.Rebuilt();
    EXPECT_EQ(movie.Content("moov/udta/\xA9REL"), UserText({{0, "Bande"}, {11, "\x83\x65\x81\x5B\x83\x76"}}));
    EXPECT_EQ(movie.Content("moov/udta/\xA9TIM"), UserText({{29, "01:00:00:00"}}));
    EXPECT_EQ(movie.Content("moov/udta/\xA9TSC"), UserText({{0, "25"}}));
    EXPECT_EQ(movie.Content("moov/udta/\xA9TSZ"), "<none>");

    // An empty tape name removes the box; a missing one is never created for it.
    TradQT_Manager again;
    ASSERT_TRUE(again.ParseCachedBoxes(movie.manager));
    xmp.SetProperty(kXMP_NS_DM, "tapeName", "");
    again.ExportSimpleXMP(0xA952454C, xmp, kXMP_NS_DM, "tapeName", TradQT_Manager::Create::Never);
    again.UpdateChangedBoxes(&movie.manager);
    movie.Rebuilt();
    EXPECT_EQ(movie.Content("moov/udta/\xA9REL"), "<none>");
    EXPECT_EQ(movie.Content("moov/udta/\xA9TSC"), UserText({{0, "25"}}));
    TradQT_Manager none;
    xmp.SetProperty(kXMP_NS_DM, "tapeName", "New");
    none.ExportSimpleXMP(0xA952454C, xmp, kXMP_NS_DM, "tapeName", TradQT_Manager::Create::Never);
    EXPECT_TRUE(none.parsedBoxes.empty());
}

// Content of a data box: two zero bytes, a 2-byte data type, four zero bytes for the locale and
// then the value.
std::string Data(uint16_t type, const std::string& value)
{
    return Box("data", BE16(0) + BE16(type) + BE32(0) + value);
}

// A free-form item: its owner in "mean", an optional "name" and a text value of type 1. The first
// two start with 4 bytes of version and flags.
std::string Fancy(const std::string& mean, const std::string& name, const std::string& value)
{
    return Box("----",
               Box("mean", BE32(0) + mean) + (name.empty() ? "" : Box("name", BE32(0) + name)) + Data(1, value));
}

std::string ItemList(const std::string& items)
{
    // The meta box has 4 bytes of version and flags ahead of its children.
    return Box("udta", Box("meta", BE32(0) + Box("ilst", items)));
}

TEST(ITunesItems, AccessorsFollowTheItemsRules)
{
    // The length is given because the text starts with a zero byte and would otherwise end there.
    const std::string utf16Title = std::string("\0T\0i", 4);
    // Apart from the two-valued title, some items are short on purpose: the disk item has 6 bytes
    // of value, the tempo has one, and "shrt" has 7 bytes where type and locale alone need 8.
    Movie movie(ItemList(Box("\xA9nam", Data(2, utf16Title) + Data(1, "Ti")) +
                         Box("trkn", Data(0, BE16(0) + BE16(3) + BE16(4) + BE16(0))) +
                         Box("disk", Data(0, BE16(0) + BE16(3) + BE16(12))) + Box("tmpo", Data(21, "\x07")) +
                         Box("\xA9too", Data(1, "")) + Box("shrt", Box("data", "1234567")) +
                         Fancy("org.example", "mood", "calm") + Fancy("org.example", "", "plain")));
    iTunes_Manager items;
    ASSERT_TRUE(items.ParseCachedBoxes(movie.manager));
    std::string text;
    ASSERT_TRUE(items.GetTextValue(iTunes_Manager::kName, &text));
    EXPECT_EQ(text, "Ti"); // the UTF-16 value, first
    EXPECT_EQ(items.plainBoxes.at(iTunes_Manager::kName).values.size(), 2u);
    // Setting the text that is already there counts as no change, and the second value is kept.
    items.SetTextValue(iTunes_Manager::kName, "Ti", 1);
    EXPECT_FALSE(items.hasChanges);
    // A real change leaves a single value. It keeps the data type of the first old value, 2, so
    // the five letters are stored as ten bytes of UTF-16 although the call passes 1.
    items.SetTextValue(iTunes_Manager::kName, "Other", 1);
    ASSERT_EQ(items.plainBoxes.at(iTunes_Manager::kName).values.size(), 1u);
    EXPECT_EQ(items.plainBoxes.at(iTunes_Manager::kName).values[0].dataType, 2);
    EXPECT_EQ(items.plainBoxes.at(iTunes_Manager::kName).values[0].value, std::string("\0O\0t\0h\0e\0r", 10));

    EXPECT_TRUE(items.plainBoxes.at(ISOMedia::FourCC("shrt")).values.empty()); // data under 8 bytes
    // The key joins "mean" and "name" with a dot; without a name it is "mean" alone.
    EXPECT_EQ(items.fancyBoxes.count("org.example.mood"), 1u);
    EXPECT_EQ(items.fancyBoxes.count("org.example"), 1u);

    XMP_Uns16 number = 0, total = 0;
    items.SetTrackNumber(5);
    std::string data;
    ASSERT_TRUE(items.GetDataBuffer(iTunes_Manager::kTrack, &data));
    EXPECT_EQ(Hex(data), "00 00 00 05 00 05 00 00"); // 3 of 4 became 5 of 5
    ASSERT_TRUE(items.GetDiskNumber(&number, &total));
    EXPECT_EQ(number, 3);
    EXPECT_EQ(total, 12);
    Movie twelve(ItemList(Box("trkn", Data(0, BE16(0) + BE16(3) + BE16(12) + BE16(0)))));
    iTunes_Manager of12;
    ASSERT_TRUE(of12.ParseCachedBoxes(twelve.manager));
    // The stored total of 12 is not below 5, so it stays; it is raised when the new number would
    // exceed it.
    of12.SetTrackNumber(5);
    ASSERT_TRUE(of12.GetDataBuffer(iTunes_Manager::kTrack, &data));
    EXPECT_EQ(Hex(data), "00 00 00 05 00 0C 00 00");

    // A 1-byte tempo is not the 2 bytes the item must hold.
    XMP_Uns16 tempo = 0;
    // The wrong size is reported as an error when the value is asked for; parsing the list
    // accepted it.
    EXPECT_EQ(ErrorOf([&] { (void)items.GetTempo(&tempo); }).GetID(), kXMPErr_EnforceFailure);

    // A genre from the standard list is stored as a code, one more than its ID3 number: Rock is 17
    // there, so the item holds 18, or 00 12. The genre text item must not exist beside it.
    items.SetGenre("Rock");
    ASSERT_TRUE(items.GetDataBuffer(iTunes_Manager::kGenreCode, &data));
    EXPECT_EQ(Hex(data), "00 12");
    EXPECT_FALSE(items.GetTextValue(iTunes_Manager::kGenreText, &text));
    // The lookup minds upper and lower case, so "rock" is stored as text and the code item goes
    // away.
    items.SetGenre("rock");
    EXPECT_FALSE(items.GetDataBuffer(iTunes_Manager::kGenreCode, &data));
    ASSERT_TRUE(items.GetGenre(&text));
    EXPECT_EQ(text, "rock");

    // Changed items move to the end of the list; removed ones go, and the list stays.
    items.DeleteItem(ISOMedia::FourCC("shrt"));
    // Hands the edited items to the movie box; the rebuild and a fresh manager then show what was
    // really stored.
    items.UpdateChangedBoxes(&movie.manager);
    movie.Rebuilt();
    iTunes_Manager reread;
    ASSERT_TRUE(reread.ParseCachedBoxes(movie.manager));
    ASSERT_TRUE(reread.GetTextValue(iTunes_Manager::kName, &text));
    EXPECT_EQ(text, "Other");
    ASSERT_TRUE(reread.GetTrackNumber(&number));
    EXPECT_EQ(number, 5);
    EXPECT_EQ(reread.plainBoxes.count(ISOMedia::FourCC("shrt")), 0u);
    EXPECT_EQ(reread.fancyBoxes.size(), 2u);
    // The first entry is looked up anew each time round, as DeleteItem takes it out of the map.
    // The loop ends because of that removal.
    while (!reread.plainBoxes.empty())
        reread.DeleteItem(reread.plainBoxes.begin()->first);
    reread.fancyBoxes.clear();
    reread.UpdateChangedBoxes(&movie.manager);
    movie.Rebuilt();
    EXPECT_EQ(movie.Content("moov/udta/meta/ilst"), "");
}

TEST(Timecode, FrameCountsReadAsTimecodeTexts)
{
    struct Case {
        XMP_Uns32 scale, duration;
        bool drop;
        XMP_Uns32 sample;
        const char* text; // "" for none
        const char* format;
    };
    // Drop-frame counting skips two frame numbers each minute except every tenth: frame 1799 is
    // 00;00;59;29 and frame 1800 becomes 00;01;00;02. Ten minutes hold 18000 - 9 * 2 = 17982
    // frames and a day 144 * 17982 = 2589408, where the text wraps to zero. At 59.94 four numbers
    // are skipped. A drop-frame flag at 25 frames leaves the format name but gives no text, and 15
    // frames a second has neither.
    const Case cases[] = {
        {30000, 1001, true, 1800, "00;01;00;02", "2997DropTimecode"},
        {30000, 1001, true, 1799, "00;00;59;29", "2997DropTimecode"},
        {30000, 1001, true, 17982, "00;10;00;00", "2997DropTimecode"},
        {30000, 1001, true, 2589408, "00;00;00;00", "2997DropTimecode"},
        {30000, 1001, false, 1800, "00:01:00:00", "2997NonDropTimecode"},
        {25, 1, false, 90000, "01:00:00:00", "25Timecode"},
        {25, 1, true, 90000, "", "25Timecode"},
        {24000, 1001, false, 24, "00:00:01:00", "23976Timecode"},
        {60000, 1001, true, 3600, "00;01;00;04", "5994DropTimecode"},
        {15, 1, false, 15, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.scale) + "/" + std::to_string(c.duration) + " " + std::to_string(c.sample));
        TimecodeTrackInfo info;
        info.timeScale = c.scale;
        info.frameDuration = c.duration;
        info.isDropFrame = c.drop;
        info.timecodeSample = c.sample;
        // No value at all reads as "", which is how the table marks it.
        EXPECT_EQ(TimecodeText(info).value_or(""), c.text);
        EXPECT_EQ(SelectTimeFormat(c.scale, c.duration, c.drop).value_or(""), c.format);
    }
}

// A movie with a timecode track: its description, the sample at chunkOffset and an optional edit list.
std::string TimecodeTrak(XMP_Uns32 scale, XMP_Uns32 duration, uint8_t frames, XMP_Uns32 flags, XMP_Uns32 chunkOffset,
                         const std::string& name = "", const std::string& edits = "", const std::string& dref = "")
{
    // The sample description: type, six reserved bytes, data reference index 1, four reserved
    // bytes, flags, scale, frame duration, frames per second, one reserved byte and an optional
    // name box.
    std::string description = "tmcd" + std::string(6, '\0') + BE16(1) + BE32(0) + BE32(flags) + BE32(scale) +
                              BE32(duration) + char(frames) + '\0' + name;
    // The size counts its own 4 bytes.
    description = BE32(uint32_t(4 + description.size())) + description;
    // One sample in one chunk, so the chunk offset is also the place of the timecode sample. The
    // sample itself lies outside the movie box.
    const std::string stbl = Box("stbl", Box("stsd", BE32(0) + BE32(1) + description) +
                                             Box("stsc", BE32(0) + BE32(1) + BE32(1) + BE32(1) + BE32(1)) +
                                             Box("stco", BE32(0) + BE32(1) + BE32(chunkOffset)));
    const std::string minf = Box("minf", (dref.empty() ? "" : Box("dinf", dref)) + stbl);
    const std::string hdlr = Box("hdlr", BE32(0) + BE32(0) + "tmcd" + std::string(12, '\0'));
    // The edit list and the data reference are left out altogether when empty, not written as
    // empty boxes.
    return Box("trak", (edits.empty() ? "" : Box("edts", edits)) + Box("mdia", hdlr + minf));
}

TEST(Timecode, TheTrackIsReadAndWrittenBack)
{
    // Plays the part of the file: it answers with the sample at offset 4000 and with nothing
    // elsewhere, so a wrongly computed offset shows. The value is captured by copy, since the
    // returned function outlives this call.
    auto reader = [](XMP_Uns32 value) {
        return [value](XMP_Uns64 offset) -> std::optional<XMP_Uns32> {
            return offset == 4000 ? std::optional<XMP_Uns32>(value) : std::nullopt;
        };
    };
    const std::string name = Box("name", BE16(4) + BE16(0) + "Reel");
    {
        // 600/25 is 24 frames a second where the description says 25: the scale becomes 625.
        Movie movie(TimecodeTrak(600, 25, 25, 0, 4000, name));
        TimecodeTrackInfo info;
        ASSERT_TRUE(ParseTimecodeTrack(movie.manager, MOOV_Manager::kFileIsMPEG4, reader(90000), &info));
        // 25 frames a second times the frame duration of 25.
        EXPECT_EQ(info.timeScale, 625u);
        EXPECT_EQ(info.macName, "Reel");
        EXPECT_EQ(info.sampleOffset, 4000u);
        EXPECT_TRUE(info.stsdBoxFound);
    }
    {
        // A QuickTime edit list starting at media time 3003 adds 3 frames of 1001.
        const std::string elst = Box("elst", BE32(0) + BE32(1) + BE32(100) + BE32(3003) + BE32(0x10000));
        Movie movie(TimecodeTrak(30000, 1001, 30, 1, 4000, "", elst), MOOV_Manager::kFileIsQuickTime);
        TimecodeTrackInfo info;
        ASSERT_TRUE(ParseTimecodeTrack(movie.manager, MOOV_Manager::kFileIsQuickTime, reader(1797), &info));
        // 3003 / 1001 = 3 frames on top of the stored 1797.
        EXPECT_EQ(info.timecodeSample, 1800u);
        EXPECT_EQ(TimecodeText(info).value_or(""), "00;01;00;02");
    }
    {
        // External timecode media: the tape name, but no sample.
        const std::string dref = Box("dref", BE32(0) + BE32(1) + Box("alis", BE32(0) + std::string("\0ext", 4)));
        Movie movie(TimecodeTrak(25, 1, 25, 0, 4000, name, "", dref));
        TimecodeTrackInfo info;
        // The parse still succeeds without a usable sample, because the tape name can be imported
        // on its own.
        ASSERT_TRUE(ParseTimecodeTrack(movie.manager, MOOV_Manager::kFileIsMPEG4, reader(90000), &info));
        EXPECT_FALSE(info.stsdBoxFound);
        SXMPMeta xmp;
        TradQT_Manager none;
        EXPECT_TRUE(ImportTimecodeItems(info, none, &xmp));
        EXPECT_EQ(Property(xmp, kXMP_NS_DM, "altTapeName"), "Reel");
        EXPECT_FALSE(xmp.DoesPropertyExist(kXMP_NS_DM, "altTimecode"));
    }
    // Export: an edited timecode, scale and tape name go into the description; clearing the name keeps it.
    Movie movie(TimecodeTrak(25, 1, 25, 0, 4000, name));
    TimecodeTrackInfo info;
    ASSERT_TRUE(ParseTimecodeTrack(movie.manager, MOOV_Manager::kFileIsMPEG4, reader(90000), &info));
    SXMPMeta xmp;
    TradQT_Manager none;
    ASSERT_TRUE(ImportTimecodeItems(info, none, &xmp));
    std::string value;
    ASSERT_TRUE(xmp.GetStructField(kXMP_NS_DM, "altTimecode", kXMP_NS_DM, "timeValue", &value, nullptr));
    EXPECT_EQ(value, "01:00:00:00");
    ASSERT_TRUE(xmp.GetStructField(kXMP_NS_DM, "altTimecode", kXMP_NS_DM, "timeFormat", &value, nullptr));
    EXPECT_EQ(value, "25Timecode");
    EXPECT_EQ(Property(xmp, kXMP_NS_DM, "startTimeScale"), "25");
    // Exporting what was just imported must mark nothing as changed, or each save would rewrite
    // the movie.
    ExportTimecodeItems(xmp, &movie.manager, &info);
    EXPECT_EQ(info.timecodeSample, 90000u); // 01:00:00:00 gives back 90000
    EXPECT_FALSE(movie.manager.IsChanged());

    xmp.SetStructField(kXMP_NS_DM, "altTimecode", kXMP_NS_DM, "timeValue", "01:00:01:05");
    xmp.SetProperty(kXMP_NS_DM, "altTapeName", "Reel 2");
    ExportTimecodeItems(xmp, &movie.manager, &info);
    // 3601 seconds of 25 frames plus 5 give 90030. The sample is not part of the movie box, so the
    // new count comes back in info, and the reader supplies it for the second parse.
    EXPECT_EQ(info.timecodeSample, 90030u);
    movie.Rebuilt();
    TimecodeTrackInfo reread;
    ASSERT_TRUE(ParseTimecodeTrack(movie.manager, MOOV_Manager::kFileIsMPEG4, reader(90030), &reread));
    EXPECT_EQ(reread.macName, "Reel 2");
    EXPECT_EQ(reread.timeScale, 25u);
    // A property that is absent, unlike a new text, leaves the stored name and with it the whole
    // movie box as it was.
    xmp.DeleteProperty(kXMP_NS_DM, "altTapeName");
    const std::string before = movie.Rebuilt();
    ExportTimecodeItems(xmp, &movie.manager, &reread);
    EXPECT_EQ(movie.Rebuilt(), before);
}

TEST(MovieReconciliation, HeaderDatesAndDurationBothWays)
{
    // Version 0 holds the two dates and the duration in 32 bits, version 1 in 64. The tail of 80
    // bytes is the same for both, so the contents are 4 + 16 + 80 = 100 and 4 + 28 + 80 = 112
    // bytes.
    auto header = [](uint8_t version, uint64_t creation, uint64_t modification, uint32_t scale, uint64_t duration) {
        // Rate 1.0, volume 1.0, reserved bytes, the matrix, more reserved bytes and the next track
        // ID. The matrix is filled with letters so that an export that disturbs it is noticed.
        std::string tail = BE32(0x10000) + BE16(0x100) + std::string(10, '\0') + std::string(36, 'm') +
                           std::string(24, '\0') + BE32(2);
        if (version == 1)
            return std::string(1, '\1') + std::string(3, '\0') + BE64(creation) + BE64(modification) + BE32(scale) +
                   BE64(duration) + tail;
        return std::string(4, '\0') + BE32(uint32_t(creation)) + BE32(uint32_t(modification)) + BE32(scale) +
               BE32(uint32_t(duration)) + tail;
    };
    struct Case {
        const char* name;
        std::string content;
        const char* created; // "" for none
        const char* duration;
    };
    // Dates count seconds from the start of 1904, so 3786912000 is 1 January 2024. A creation time
    // of 0, or one at the cap, gives no date but does not hold back the duration. A time scale of
    // 0 does the reverse, as the duration could not be expressed.
    const Case cases[] = {
        {"version 0", header(0, 3786912000u, 3786912001u, 600, 1200), "2024-01-01T00:00Z", "1200 1/600"},
        {"version 0, creation 0 (unset)", header(0, 0, 0, 600, 1200), "", "1200 1/600"},
        {"version 1, creation 0 (unset)", header(1, 0, 0, 600, 1200), "", "1200 1/600"},
        {"version 1", header(1, 3786912000u, 0, 1000, 5000), "2024-01-01T00:00Z", "5000 1/1000"},
        {"version 1, creation at the cap", header(1, 0xFF00000000, 0, 1000, 5000), "", "5000 1/1000"},
        {"no time scale", header(0, 3786912000u, 0, 0, 10), "2024-01-01T00:00Z", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Filled in by hand, without a manager; content points into the table row, which outlives
        // the call.
        MOOV_Manager::BoxInfo info;
        info.boxType = ISOMedia::k_mvhd;
        info.contentSize = XMP_Uns32(c.content.size());
        info.content = reinterpret_cast<const XMP_Uns8*>(c.content.data());
        SXMPMeta xmp;
        EXPECT_TRUE(ImportMVHDItems(info, &xmp));
        EXPECT_EQ(xmp.DoesPropertyExist(kXMP_NS_XMP, "CreateDate") ? Property(xmp, kXMP_NS_XMP, "CreateDate") : "",
                  c.created);
        std::string value, scale;
        // Both parts of the duration are joined for one comparison; the scale is itself a text
        // such as "1/600".
        if (xmp.GetStructField(kXMP_NS_DM, "duration", kXMP_NS_DM, "value", &value, nullptr) &&
            xmp.GetStructField(kXMP_NS_DM, "duration", kXMP_NS_DM, "scale", &scale, nullptr))
            value += " " + scale;
        EXPECT_EQ(value, c.duration);
    }

    // Export: in place for 32-bit times; 2200 needs 64 bits and rebuilds a 100-byte header as version 1.
    Movie movie(Box("mvhd", header(0, 5, 6, 600, 1200)));
    SXMPMeta xmp;
    xmp.SetProperty(kXMP_NS_XMP, "CreateDate", "2024-01-01T00:00:00Z");
    ExportMVHDItems(xmp, &movie.manager);
    // ModifyDate is not set yet, so the stored modification time of 6 stays.
    EXPECT_EQ(movie.Content("moov/mvhd"), header(0, 3786912000u, 6, 600, 1200));
    xmp.SetProperty(kXMP_NS_XMP, "ModifyDate", "2200-01-01T00:00:00Z");
    ExportMVHDItems(xmp, &movie.manager);
    const std::string wide = movie.Content("moov/mvhd");
    // 9340963200 is beyond the 32-bit maximum of 4294967295. Creation, modification and duration
    // each grow by 4 bytes, 12 in all, while their other values and the tail carry over.
    ASSERT_EQ(wide.size(), 112u);
    EXPECT_EQ(wide, header(1, 3786912000u, 9340963200ull, 600, 1200));
    // The way back: the same count of seconds must turn into the date that was exported.
    XMP_DateTime back;
    SecondsToXMPDate(9340963200ull, &back);
    std::string text;
    SXMPUtils::ConvertFromDate(back, &text);
    EXPECT_EQ(text, "2200-01-01T00:00Z");
}

TEST(MovieReconciliation, CopyrightBoxesByLanguage)
{
    auto cprt = [](const std::string& three, const std::string& text) {
        // Packs three lower-case letters into 5 bits each, counting a as 1: "eng" is 5, 14 and 7,
        // which gives 0x15C7.
        const uint16_t packed = uint16_t((three[0] - 0x60) << 10 | (three[1] - 0x60) << 5 | (three[2] - 0x60));
        return Box("cprt", BE32(0) + BE16(packed) + text);
    };
    // The s suffix keeps the zero bytes inside and at the end of the texts. The French one is
    // UTF-16 with a byte order mark and has no terminator.
    Movie movie(Box("udta", cprt("eng", "Owner\0"s) + cprt("fre", "\xFE\xFF\0P\0r\0o"s) + cprt("xyz", "Odd\0"s)));
    std::vector<MOOV_Manager::BoxInfo> boxes;
    MOOV_Manager::BoxInfo udta;
    const MOOV_Manager::BoxRef ref = movie.manager.GetBox("moov/udta", &udta);
    // Each new element's address is used for that one call, so later growth of the vector does no
    // harm.
    for (XMP_Uns32 i = 0; i < udta.childCount; ++i)
        movie.manager.GetNthChild(ref, i, &boxes.emplace_back());
    SXMPMeta xmp;
    ASSERT_TRUE(ImportISOCopyrights(boxes, &xmp));
    std::string lang, text;
    ASSERT_TRUE(xmp.GetLocalizedText(kXMP_NS_DC, "rights", "en", "en", &lang, &text, nullptr));
    EXPECT_EQ(text, "Owner");
    ASSERT_TRUE(xmp.GetLocalizedText(kXMP_NS_DC, "rights", "fr", "fr", &lang, &text, nullptr));
    EXPECT_EQ(text, "Pro");
    EXPECT_EQ(xmp.CountArrayItems(kXMP_NS_DC, "rights"), 3); // x-default, en, fr: the unknown language is passed over

    // English edited, French gone, Swiss German added as "deu"; the unknown one is not ours to touch.
    xmp.DeleteLocalizedText(kXMP_NS_DC, "rights", "fr", "fr");
    xmp.SetLocalizedText(kXMP_NS_DC, "rights", "en", "en", "New owner");
    xmp.SetLocalizedText(kXMP_NS_DC, "rights", "de", "de-CH", "Inhaber");
    // The edited box keeps its place, the removed language loses its box, and the new one goes to
    // the end, behind the unknown language.
    ExportISOCopyrights(xmp, &movie.manager);
    EXPECT_EQ(movie.Rebuilt(), Box("moov", Box("udta", cprt("eng", "New owner\0"s) + cprt("xyz", "Odd\0"s) +
                                                           cprt("deu", "Inhaber\0"s))));
}

TEST(MovieReconciliation, ITunesItemsBothWays)
{
    // The disc item holds 3 of 12 and the tempo item 120, both as 16-bit numbers.
    Movie movie(ItemList(Box("disk", Data(0, BE16(0) + BE16(3) + BE16(12) + BE16(0))) +
                         Box("tmpo", Data(21, BE16(120))) + Box("\xA9nam", Data(1, "Song"))));
    iTunes_Manager items;
    ASSERT_TRUE(items.ParseCachedBoxes(movie.manager));
    SXMPMeta xmp;
    xmp.SetProperty(kXMP_NS_DM, "tempo", "120.3"); // close enough to keep
    ASSERT_TRUE(ImportITunesItems(items, &xmp));
    // Number and total are joined by a slash, the form the export below reads back.
    EXPECT_EQ(Property(xmp, kXMP_NS_DM, "discNumber"), "3/12");
    EXPECT_EQ(Property(xmp, kXMP_NS_DM, "tempo"), "120.3");
    std::string lang, text;
    ASSERT_TRUE(xmp.GetLocalizedText(kXMP_NS_DC, "title", "", "x-default", &lang, &text, nullptr));
    EXPECT_EQ(text, "Song");

    struct Case {
        const char* disc;
        const char* tempo;
        const char* diskData; // hex, "" when the item is removed
        const char* tempoData;
        std::vector<std::string> notices;
    };
    // The tempo is rounded before its range is checked: 120.5 becomes 121, or 00 79, and -0.4
    // becomes 0, while -1 is refused. A disc without a total is written with total 0. A refused
    // value removes the item, so no old number is left to contradict the XMP. In "70000/70000"
    // number and total are reported separately.
    const Case cases[] = {
        {"3/12", "120.5", "00 00 00 03 00 0C 00 00", "00 79", {}},
        {"3", "-0.4", "00 00 00 03 00 00 00 00", "00 00", {}},
        {"70000",
         "x",
         "",
         "",
         {"discNumber needs to be between 0 and 65535", "tempo needs to be an integer or floating point"}},
        {"70000/70000",
         "70000",
         "",
         "",
         {"discNumber needs to be between 0 and 65535", "total discNumbers needs to be between 0 and 65535",
          "tempo needs to be between 0 and 65535"}},
        {"a/b",
         "-1",
         "",
         "",
         {"discNumber needs to be an integer or integer/integer", "tempo needs to be between 0 and 65535"}},
    };
    // The items carry over from row to row: the third removes what the second wrote, and the later
    // ones must not bring it back.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.disc);
        xmp.SetProperty(kXMP_NS_DM, "discNumber", c.disc);
        xmp.SetProperty(kXMP_NS_DM, "tempo", c.tempo);
        std::vector<std::string> notices;
        // Bad values are passed to this callback instead of being thrown, so the tempo is still
        // handled after a refused disc number. The notices must arrive in that order.
        ExportITunesItems(xmp, &items, [&notices](XMP_Error& error) {
            EXPECT_EQ(error.GetID(), kXMPErr_BadValue);
            const std::string message = error.GetErrMsg();
            // Drops the start of the message up to the first comma and blank, leaving the part
            // that the table lists.
            notices.push_back(message.substr(message.find(", ") + 2));
        });
        std::string data;
        // A removed item shows as an empty text.
        EXPECT_EQ(items.GetDataBuffer(iTunes_Manager::kDisk, &data) ? Hex(data) : "", c.diskData);
        EXPECT_EQ(items.GetDataBuffer(iTunes_Manager::kTempo, &data) ? Hex(data) : "", c.tempoData);
        EXPECT_EQ(notices, c.notices);
    }
}

} // namespace

} // namespace quick_time_support_test
