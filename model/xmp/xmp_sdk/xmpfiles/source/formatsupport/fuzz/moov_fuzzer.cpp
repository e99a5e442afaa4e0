// The movie box manager: the input (its first byte the file mode) as a movie box's content is parsed, edited,
// rebuilt and rebuilt again.

#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/fuzz/MPEG4FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    moviefuzz::CheckMovieBox(std::string(reinterpret_cast<const char*>(data), size));
    return 0;
}
