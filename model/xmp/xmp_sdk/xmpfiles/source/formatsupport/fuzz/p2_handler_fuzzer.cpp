// The P2 handler on a card whose opened clip XML, two sibling clip XMLs of its span and sidecar come from the
// input.

#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/fuzz/CardHandlerFuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    const auto parts = cardfuzz::Sections(std::string(reinterpret_cast<const char*>(data), size), 4);
    const std::string root = cardfuzz::FreshRoot();
    const std::string contents = root + "/CONTENTS/";
    for (const char* folder : {"VIDEO", "AUDIO", "ICON", "VOICE", "PROXY"})
        std::filesystem::create_directories(contents + folder);
    cardfuzz::Write(contents + "CLIP/0001AB.XML", parts[0]);
    cardfuzz::Write(contents + "CLIP/0001AA.XML", parts[1]);
    cardfuzz::Write(contents + "CLIP/0001AC.XML", parts[2]);
    cardfuzz::Write(contents + "VIDEO/0001AB.MXF", "mxf");
    cardfuzz::Write(contents + "AUDIO/0001AB00.MXF", "mxf");
    if (!parts[3].empty())
        cardfuzz::Write(contents + "CLIP/0001AB.XMP", parts[3]);
    cardfuzz::OpenReadUpdate(root + "/0001AB");
    return 0;
}
