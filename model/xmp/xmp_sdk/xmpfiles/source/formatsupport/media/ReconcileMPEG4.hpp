#pragma once

// A movie's native metadata in step with its XMP, both ways: the movie header's dates and duration, the ISO
// copyright boxes, the iTunes items, QuickTime's creator boxes and the timecode track (its sample description,
// its first sample and the user-data texts that carry the same facts).

#include "model/xmp/xmp_sdk/xmpcore/XMP.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/media/MOOV_Support.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/media/QuickTime_Support.hpp"

#include <functional>
#include <optional>
#include <string>
#include <vector>

struct TimecodeTrackInfo {
    bool stsdBoxFound = false;
    bool isDropFrame = false;
    XMP_Uns32 timeScale = 0;
    XMP_Uns32 frameDuration = 0;
    XMP_Uns32 timecodeSample = 0;
    XMP_Uns32 editFrames = 0; // what a QuickTime edit list added to the stored sample
    XMP_Uns64 sampleOffset = 0;
    XMP_Uns32 nameOffset = 0; // of the "name" box within the "stsd" content; 0 for none
    XMP_Uns16 macLang = 0;
    std::string macName;
};

namespace MPEG4Reconcile {

// 4 bytes of the movie's file at an offset, big-endian; nothing when the file does not reach that far.
using SampleReader = std::function<std::optional<XMP_Uns32>(XMP_Uns64 offset)>;
// A problem the export reports to the client and goes on past.
using Notify = std::function<void(XMP_Error&)>;

MOOV_Manager::BoxRef FindTimecode_trak(const MOOV_Manager& moovMgr);
MOOV_Manager::BoxRef FindTimecode_stbl(const MOOV_Manager& moovMgr);
[[nodiscard]] bool ParseTimecodeTrack(const MOOV_Manager& moovMgr, XMP_Uns8 fileMode, const SampleReader& read,
                                      TimecodeTrackInfo* info);
std::optional<std::string> SelectTimeFormat(XMP_Uns32 timeScale, XMP_Uns32 frameDuration, bool dropFrame);
// "hh:mm:ss:ff", or "hh;mm;ss;ff" with drop frame; nothing for rates without a timecode.
std::optional<std::string> TimecodeText(const TimecodeTrackInfo& info);
[[nodiscard]] bool ImportTimecodeItems(const TimecodeTrackInfo& info, const TradQT_Manager& tradQT, SXMPMeta* xmp);
void ExportTimecodeItems(const SXMPMeta& xmp, MOOV_Manager* moovMgr, TimecodeTrackInfo* info);

void SecondsToXMPDate(XMP_Uns64 seconds, XMP_DateTime* date);
void XMPDateToSeconds(const XMP_DateTime& date, XMP_Uns64* seconds);

[[nodiscard]] bool ImportMVHDItems(const MOOV_Manager::BoxInfo& mvhd, SXMPMeta* xmp);
void ExportMVHDItems(const SXMPMeta& xmp, MOOV_Manager* moovMgr);
[[nodiscard]] bool ImportISOCopyrights(const std::vector<MOOV_Manager::BoxInfo>& cprts, SXMPMeta* xmp);
void ExportISOCopyrights(const SXMPMeta& xmp, MOOV_Manager* moovMgr);
[[nodiscard]] bool ImportITunesItems(const iTunes_Manager& iTunes, SXMPMeta* xmp);
void ExportITunesItems(const SXMPMeta& xmp, iTunes_Manager* iTunes, const Notify& notify);
[[nodiscard]] bool ImportCreatorBoxes(const MOOV_Manager& moovMgr, SXMPMeta* xmp);
void ExportCr8r(const SXMPMeta& xmp, MOOV_Manager* moovMgr);

// ISO 639-2 letters as a "cprt" box packs them, and the two-letter codes of XMP.
std::optional<std::string> TwoLetterCode(const std::string& threeLetters);
std::optional<std::string> ThreeLetterCode(const std::string& twoLetters);

} // namespace MPEG4Reconcile
