// The AVCHD handler on a BDMV tree whose clip information file, playlists and sidecar come from the input.

#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/fuzz/CardHandlerFuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    const auto parts = cardfuzz::Sections(std::string(reinterpret_cast<const char*>(data), size), 4);
    const std::string root = cardfuzz::FreshRoot();
    cardfuzz::Write(root + "/BDMV/index.bdmv", "INDX0100");
    cardfuzz::Write(root + "/BDMV/MovieObject.bdmv", "MOBJ0100");
    cardfuzz::Write(root + "/BDMV/STREAM/00001.m2ts", "stream");
    cardfuzz::Write(root + "/BDMV/CLIPINF/00001.clpi", parts[0]);
    cardfuzz::Write(root + "/BDMV/PLAYLIST/00001.mpls", parts[1]);
    cardfuzz::Write(root + "/BDMV/PLAYLIST/00002.mpls", parts[2]);
    if (!parts[3].empty())
        cardfuzz::Write(root + "/BDMV/STREAM/00001.xmp", parts[3]);
    cardfuzz::OpenReadUpdate(root + "/BDMV/STREAM/00001.m2ts");
    return 0;
}
