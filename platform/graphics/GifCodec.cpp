#include "platform/graphics/CodecSupport.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>

namespace cg::detail {

namespace {

struct GifSource {
    const std::uint8_t* bytes;
    std::size_t size;
    std::size_t pos = 0;
};

int gifRead(GifFileType* gif, GifByteType* out, int count)
{
    auto* s = static_cast<GifSource*>(gif->UserData);
    std::size_t n = std::min<std::size_t>(count < 0 ? 0 : std::size_t(count), s->size - s->pos);
    std::memcpy(out, s->bytes + s->pos, n);
    s->pos += n;
    return int(n);
}

struct GifHandle {
    GifFileType* gif = nullptr;
    ~GifHandle()
    {
        if (gif)
            DGifCloseFile(gif, nullptr);
    }
};

[[noreturn]] void gifFail(int code)
{
    const char* text = GifErrorString(code);
    badData(std::string("bad GIF image: ") + (text ? text : "unknown error"));
}

} // namespace

namespace {

// An extension's blocks, read past; a graphics control block sets the next frame's disposal, transparent index and
// delay.
void gifReadExtension(GifFileType* gif, int& disposal, int& transparent, double& delay)
{
    int code = 0;
    GifByteType* ext = nullptr;
    if (DGifGetExtension(gif, &code, &ext) == GIF_ERROR)
        gifFail(gif->Error);
    if (code == GRAPHICS_EXT_FUNC_CODE && ext && ext[0] >= 4) {
        GraphicsControlBlock gcb;
        DGifExtensionToGCB(ext[0], ext + 1, &gcb);
        disposal = gcb.DisposalMode;
        transparent = gcb.TransparentColor;
        delay = gcb.DelayTime / 100.0;
    }
    while (ext) {
        if (DGifGetExtensionNext(gif, &ext) == GIF_ERROR)
            gifFail(gif->Error);
    }
}

// The frame's rows drawn onto the canvas, a transparent index leaving what is there; false where the data ends first.
[[nodiscard]] bool gifDrawFrame(GifFileType* gif, const GifImageDesc& desc, const ColorMapObject* map, int transparent,
                                std::vector<GifPixelType>& line, std::vector<std::uint8_t>& canvas, int width,
                                int height)
{
    // Interlaced frames store rows in four passes.
    static const int offsets[] = {0, 4, 2, 1}, steps[] = {8, 8, 4, 2};
    int passes = desc.Interlace ? 4 : 1;
    for (int pass = 0; pass < passes; ++pass) {
        int first = desc.Interlace ? offsets[pass] : 0, step = desc.Interlace ? steps[pass] : 1;
        for (int r = first; r < desc.Height; r += step) {
            if (DGifGetLine(gif, line.data(), desc.Width) == GIF_ERROR)
                return false;
            int y = desc.Top + r;
            if (y < 0 || y >= height)
                continue;
            for (int c = 0; c < desc.Width; ++c) {
                int x = desc.Left + c;
                int index = line[std::size_t(c)];
                if (x < 0 || x >= width || index == transparent || !map || index >= map->ColorCount)
                    continue;
                std::uint8_t* p = &canvas[(std::size_t(y) * width + x) * 4];
                const GifColorType& color = map->Colors[index];
                p[0] = color.Red, p[1] = color.Green, p[2] = color.Blue, p[3] = 255;
            }
        }
    }
    return true;
}

// What the frame leaves for the next: its area cleared, the canvas from before it, or the canvas as it stands.
void gifDisposeFrame(int disposal, const GifImageDesc& desc, std::vector<std::uint8_t> before,
                     std::vector<std::uint8_t>& canvas, int width, int height)
{
    if (disposal == DISPOSE_BACKGROUND) {
        for (int r = std::max(0, desc.Top); r < std::min(height, desc.Top + desc.Height); ++r)
            for (int c = std::max(0, desc.Left); c < std::min(width, desc.Left + desc.Width); ++c)
                std::memset(&canvas[(std::size_t(r) * width + c) * 4], 0, 4);
    } else if (disposal == DISPOSE_PREVIOUS) {
        canvas = std::move(before);
    }
}

} // namespace

// Frames are composed onto the logical screen with each frame's disposal, as browsers and the platform show them.
std::vector<ImageFrame> decodeGIF(const std::uint8_t* bytes, std::size_t size, bool firstOnly)
{
    GifSource source{bytes, size};
    GifHandle h;
    int error = 0;
    h.gif = DGifOpen(&source, gifRead, &error);
    if (!h.gif)
        gifFail(error);
    GifFileType* gif = h.gif;
    checkImageDimensions(std::uint64_t(std::max(0, gif->SWidth)), std::uint64_t(std::max(0, gif->SHeight)));
    const int width = gif->SWidth, height = gif->SHeight;
    // The canvas of a picture the data cannot fill is refused before it is allocated.
    checkFileCanHold(std::uint64_t(width) * std::uint64_t(height), size, kLZWRatio, "GIF");
    std::vector<std::uint8_t> canvas(std::size_t(width) * height * 4);
    std::vector<ImageFrame> frames;

    int disposal = 0, transparent = -1;
    double delay = 0;
    std::vector<GifPixelType> line;
    for (;;) {
        GifRecordType record;
        if (DGifGetRecordType(gif, &record) == GIF_ERROR) {
            if (!frames.empty())
                break; // keep the frames of a file cut short after its first picture
            gifFail(gif->Error);
        }
        if (record == TERMINATE_RECORD_TYPE)
            break;
        if (record == EXTENSION_RECORD_TYPE) {
            gifReadExtension(gif, disposal, transparent, delay);
            continue;
        }
        if (record != IMAGE_DESC_RECORD_TYPE)
            continue;
        if (DGifGetImageDesc(gif) == GIF_ERROR) {
            if (!frames.empty())
                break;
            gifFail(gif->Error);
        }
        const GifImageDesc& desc = gif->Image;
        ColorMapObject* map = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
        if (desc.Width <= 0 || desc.Height <= 0 || desc.Width > 65535 || desc.Height > 65535)
            badData("bad GIF frame size");
        std::vector<std::uint8_t> before;
        if (disposal == DISPOSE_PREVIOUS)
            before = canvas;
        line.resize(std::size_t(desc.Width));
        const bool truncated = !gifDrawFrame(gif, desc, map, transparent, line, canvas, width, height);
        if (truncated && frames.empty())
            gifFail(gif->Error);
        if (truncated)
            break;
        frames.push_back({Image::create(width, height, PixelFormat::RGBA8Premultiplied, canvas), delay});
        // Every frame is a full canvas; stop before the frames together pass the size of one largest image.
        if (firstOnly || frames.size() * std::uint64_t(width) * height >= kMaxImagePixels)
            break;
        gifDisposeFrame(disposal, desc, std::move(before), canvas, width, height);
        disposal = 0, transparent = -1, delay = 0;
    }
    if (frames.empty())
        badData("GIF file has no image");
    return frames;
}

} // namespace cg::detail
