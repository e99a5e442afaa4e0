#include "platform/graphics/ImageHeader.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>

namespace cg {

namespace {

// Random access to the first bytes of an image, from memory or from a file; a read past the end fails.
class Source {
public:
    virtual ~Source() = default;
    [[nodiscard]] virtual bool read(std::uint64_t offset, std::uint8_t* out, std::size_t count) = 0;
};

class MemorySource : public Source {
public:
    MemorySource(const std::uint8_t* bytes, std::size_t size) : bytes_(bytes), size_(size) {}
    bool read(std::uint64_t offset, std::uint8_t* out, std::size_t count) override
    {
        if (offset > size_ || count > size_ - offset)
            return false;
        std::memcpy(out, bytes_ + offset, count);
        return true;
    }

private:
    const std::uint8_t* bytes_;
    std::size_t size_;
};

class FileSource : public Source {
public:
    explicit FileSource(std::FILE* file) : file_(file) {}
    bool read(std::uint64_t offset, std::uint8_t* out, std::size_t count) override
    {
        if (offset > std::uint64_t(LONG_MAX))
            return false;
        if (std::fseek(file_, long(offset), SEEK_SET) != 0)
            return false;
        return std::fread(out, 1, count, file_) == count;
    }

private:
    std::FILE* file_;
};

std::uint32_t big16(const std::uint8_t* p)
{
    return std::uint32_t(p[0]) << 8 | p[1];
}
std::uint32_t big32(const std::uint8_t* p)
{
    return big16(p) << 16 | big16(p + 2);
}
std::uint32_t little16(const std::uint8_t* p)
{
    return std::uint32_t(p[1]) << 8 | p[0];
}
std::uint32_t little32(const std::uint8_t* p)
{
    return little16(p + 2) << 16 | little16(p);
}

std::optional<ImagePixelSize> sized(std::uint32_t width, std::uint32_t height)
{
    if (width == 0 || height == 0)
        return std::nullopt;
    return ImagePixelSize{width, height};
}

// Markers up to the first frame header; a scan, a second image or the end before one means no size.
std::optional<ImagePixelSize> jpegSize(Source& source)
{
    std::uint64_t at = 2;
    // Every turn moves on by at least one byte, so the walk ends at the data's end.
    for (;;) {
        std::uint8_t marker[2];
        if (!source.read(at, marker, 2))
            return std::nullopt;
        // Stray bytes before a marker, fill bytes and a stuffed zero are skipped, as the decoder does.
        if (marker[0] != 0xFF || marker[1] == 0xFF) {
            at += 1;
            continue;
        }
        if (marker[1] == 0x00) {
            at += 2;
            continue;
        }
        const std::uint8_t code = marker[1];
        at += 2;
        if (code == 0x01 || (code >= 0xD0 && code <= 0xD7)) // no length
            continue;
        if (code == 0xD8 || code == 0xD9 || code == 0xDA)
            return std::nullopt;
        std::uint8_t lengthBytes[2];
        if (!source.read(at, lengthBytes, 2))
            return std::nullopt;
        const std::uint32_t length = big16(lengthBytes);
        const bool frame = code >= 0xC0 && code <= 0xCF && code != 0xC4 && code != 0xC8 && code != 0xCC;
        if (frame) {
            std::uint8_t header[5];
            if (length < 2 + 5 || !source.read(at + 2, header, 5))
                return std::nullopt;
            return sized(big16(header + 3), big16(header + 1));
        }
        // A length below its own two bytes skips nothing more, as the decoder reads it.
        at += std::max<std::uint32_t>(length, 2);
    }
}

std::optional<ImagePixelSize> pngSize(Source& source)
{
    std::uint8_t chunk[16];
    if (!source.read(8, chunk, sizeof chunk))
        return std::nullopt;
    if (big32(chunk) != 13 || std::memcmp(chunk + 4, "IHDR", 4) != 0)
        return std::nullopt;
    const std::uint32_t width = big32(chunk + 8), height = big32(chunk + 12);
    if (width > 0x7FFFFFFFu || height > 0x7FFFFFFFu)
        return std::nullopt;
    return sized(width, height);
}

std::optional<ImagePixelSize> gifSize(Source& source)
{
    std::uint8_t screen[4];
    if (!source.read(6, screen, sizeof screen))
        return std::nullopt;
    return sized(little16(screen), little16(screen + 2));
}

std::optional<ImagePixelSize> tiffSize(Source& source, bool little)
{
    const auto u16 = [little](const std::uint8_t* p) { return little ? little16(p) : big16(p); };
    const auto u32 = [little](const std::uint8_t* p) { return little ? little32(p) : big32(p); };
    std::uint8_t head[4];
    if (!source.read(4, head, 4))
        return std::nullopt;
    const std::uint64_t directory = u32(head);
    std::uint8_t countBytes[2];
    if (directory < 8 || !source.read(directory, countBytes, 2))
        return std::nullopt;
    const std::uint32_t count = u16(countBytes);
    std::optional<std::uint32_t> width, height;
    for (std::uint32_t i = 0; i < count && !(width && height); ++i) {
        std::uint8_t entry[12];
        if (!source.read(directory + 2 + std::uint64_t(i) * 12, entry, sizeof entry))
            return std::nullopt;
        const std::uint32_t tag = u16(entry), type = u16(entry + 2), values = u32(entry + 4);
        if ((tag != 256 && tag != 257) || values != 1)
            continue;
        std::optional<std::uint32_t> value;
        if (type == 3) // SHORT, left-justified in the value field
            value = u16(entry + 8);
        else if (type == 4) // LONG
            value = u32(entry + 8);
        if (!value)
            continue;
        (tag == 256 ? width : height) = value;
    }
    if (!width || !height)
        return std::nullopt;
    return sized(*width, *height);
}

std::optional<ImagePixelSize> sizeFrom(Source& source)
{
    std::uint8_t magic[8];
    if (!source.read(0, magic, 4))
        return std::nullopt;
    if (magic[0] == 0xFF && magic[1] == 0xD8 && magic[2] == 0xFF)
        return jpegSize(source);
    if (std::memcmp(magic, "II*\0", 4) == 0)
        return tiffSize(source, true);
    if (std::memcmp(magic, "MM\0*", 4) == 0)
        return tiffSize(source, false);
    if (!source.read(0, magic, 8))
        return std::nullopt;
    if (std::memcmp(magic, "\x89PNG\r\n\x1a\n", 8) == 0)
        return pngSize(source);
    if (std::memcmp(magic, "GIF87a", 6) == 0 || std::memcmp(magic, "GIF89a", 6) == 0)
        return gifSize(source);
    return std::nullopt;
}

} // namespace

std::optional<ImagePixelSize> imagePixelSizeFromHeader(const std::uint8_t* bytes, std::size_t size)
{
    if (!bytes)
        return std::nullopt;
    MemorySource source(bytes, size);
    return sizeFrom(source);
}

std::optional<ImagePixelSize> imagePixelSizeOfFile(const std::string& path)
{
    // A small buffer, made before the file so it outlives the close: most headers end in the first few hundred
    // bytes.
    std::array<char, 4096> buffer;
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!file)
        return std::nullopt;
    (void)std::setvbuf(file.get(), buffer.data(), _IOFBF, buffer.size()); // a failure keeps the default buffer
    FileSource source(file.get());
    return sizeFrom(source);
}

} // namespace cg
