/*
 * Picks a codec from the leading bytes of the data, never from a file's name, and moves whole
 * files between disk and memory. Reading runs from path to bytes to detected type to one of the
 * detail decoders; writing takes the type from the caller, encodes fully in memory and hands the
 * finished bytes to an atomic write. Failures leave as exceptions, and no state is kept between
 * calls.
 */
#include "platform/graphics/ImageIO.h"

#include "platform/graphics/CodecSupport.h"
#include "platform/foundation/text/Data.h"
#include "platform/foundation/objects/Error.h"
#include "platform/foundation/files/FileManager.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace cg {

ImageType detectImageType(const std::uint8_t* b, std::size_t n)
{
    // Each test checks n before touching b, so short or empty input falls through to the error at
    // the end.
    if (n >= 8 && std::memcmp(b, "\x89PNG\r\n\x1a\n", 8) == 0)
        return ImageType::PNG;
    if (n >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF)
        return ImageType::JPEG;
    // II marks little-endian and MM big-endian, so the version number swaps its bytes: 42 is
    // stored as 42, 0 after II and as 0, 42 after MM. 43 is BigTIFF.
    if (n >= 4 && ((b[0] == 'I' && b[1] == 'I' && (b[2] == 42 || b[2] == 43) && b[3] == 0) ||
                   (b[0] == 'M' && b[1] == 'M' && b[2] == 0 && (b[3] == 42 || b[3] == 43))))
        return ImageType::TIFF;
    if (n >= 6 && (std::memcmp(b, "GIF87a", 6) == 0 || std::memcmp(b, "GIF89a", 6) == 0))
        return ImageType::GIF;
    detail::badData("not an image file of a known type");
}

Image decodeImage(const std::uint8_t* bytes, std::size_t size)
{
    switch (detectImageType(bytes, size)) {
    case ImageType::PNG:
        return detail::decodePNG(bytes, size);
    case ImageType::JPEG:
        return detail::decodeJPEG(bytes, size);
    case ImageType::TIFF:
        return detail::decodeTIFF(bytes, size);
    case ImageType::GIF:
        return detail::decodeGIF(bytes, size, true).front().image;
    }
    detail::badData("not an image file of a known type");
}

Image decodeImage(const std::vector<std::uint8_t>& bytes)
{
    return decodeImage(bytes.data(), bytes.size());
}

Image decodeImageFile(const std::string& path)
{
    return decodeImage(readFileBytes(path));
}

std::vector<ImageFrame> decodeImageFrames(const std::vector<std::uint8_t>& bytes)
{
    if (detectImageType(bytes.data(), bytes.size()) == ImageType::GIF)
        return detail::decodeGIF(bytes.data(), bytes.size(), false);
    return {ImageFrame{decodeImage(bytes), 0}};
}

std::vector<std::uint8_t> encodeImage(const Image& image, ImageType type, const ImageWriteOptions& options)
{
    // Tested before the type is looked at, so an empty image gets this message even when GIF was
    // asked for.
    if (image.isNull())
        throw ImageError(ImageError::Kind::Unsupported, "cannot encode an empty image");
    switch (type) {
    case ImageType::PNG:
        return detail::encodePNG(image, options.pngCompression);
    case ImageType::JPEG:
        return detail::encodeJPEG(image, options.jpegQuality);
    case ImageType::TIFF:
        return detail::encodeTIFF(image, options.tiffCompression);
    case ImageType::GIF:
        break;
    }
    throw ImageError(ImageError::Kind::Unsupported, "GIF images cannot be written");
}

void writeImageFile(const Image& image, const std::string& path, ImageType type, const ImageWriteOptions& options)
{
    // Encoding finishes before the target is touched; an encoder that throws leaves an existing
    // file as it was.
    writeFileAtomically(path, encodeImage(image, type, options));
}

std::vector<std::uint8_t> readFileBytes(const std::string& path)
{
    if (path.empty())
        throw ImageError(ImageError::Kind::IO, "no file path given");
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw ImageError(ImageError::Kind::IO, path + ": " + std::strerror(errno));
    // No image of the largest accepted size needs more than a gigabyte of file; a bigger one is not read whole.
    struct stat info;
    // Only a regular file's st_size is its length. Pipes, devices and a failed fstat pass this
    // test and are held by the count in the loop.
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && std::uint64_t(info.st_size) > kMaxImageFileBytes) {
        ::close(fd);
        throw ImageError(ImageError::Kind::BadData, path + ": file is too large for an image");
    }
    std::vector<std::uint8_t> bytes;
    std::uint8_t buffer[65536];
    for (;;) {
        // Catches a file that grew after the fstat. Exactly the limit is accepted, and the vector
        // can pass it by at most one 64 KiB buffer before this throws.
        if (bytes.size() > kMaxImageFileBytes) {
            ::close(fd);
            throw ImageError(ImageError::Kind::BadData, path + ": file is too large for an image");
        }
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        // A signal arrived before any data was read; nothing is lost by asking again.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            // close may overwrite errno, so the reason is saved first.
            int err = errno;
            ::close(fd);
            throw ImageError(ImageError::Kind::IO, path + ": " + std::strerror(err));
        }
        // End of file. An empty file gives an empty vector, which detectImageType then rejects.
        if (n == 0)
            break;
        bytes.insert(bytes.end(), buffer, buffer + n);
    }
    ::close(fd);
    return bytes;
}

void writeFileAtomically(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    if (path.empty())
        throw ImageError(ImageError::Kind::IO, "no file path given");
    // The file manager writes beside the target, syncs and renames over it.
    ns::ErrorPtr error;
    if (!ns::FileManager::defaultManager()->writeData(ns::Data(bytes), path, true, &error))
        throw ImageError(ImageError::Kind::IO, path + ": " + (error ? error->localizedDescription() : "write failed"));
}

} // namespace cg
