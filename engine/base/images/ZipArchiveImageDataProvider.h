#pragma once

#include "engine/base/images/TiledImageDataProvider.h"
#include "engine/base/zip/ZipUnarchiver.h"

#include <string>

namespace base {

// A tiled image read from a "zimg" archive. Only one of its tiles may be locked at a time.
class ZipArchiveImageDataProvider : public TiledImageDataProvider {
public:
    // Bounds on what an index may claim, so a damaged or hostile file cannot make us allocate or loop without end.
    static constexpr std::uint64_t kMaxImageBytes = std::uint64_t(1) << 30;
    static constexpr std::uint64_t kMaxTiles = std::uint64_t(1) << 24;
    static constexpr std::uint64_t kMaxIndexBytes = kMaxTiles + 4096;

    // Faults: ZipFault for the archive; Fault code 2 for a missing, unreadable or inconsistent index.
    void open(const std::string& path);

    std::uint64_t xsize() const override { return xsize_; }
    std::uint64_t ysize() const override { return ysize_; }
    std::uint64_t zsize() const override { return zsize_; }
    std::uint64_t xstep() const override { return xstep_; }
    std::uint64_t ystep() const override { return ystep_; }
    std::uint64_t bpc() const override { return bpc_; }
    bool invert() const override { return false; }

    std::uint64_t tilexsize() const override { return tilexsize_; }
    std::uint64_t tileysize() const override { return tileysize_; }
    std::uint64_t isize() const override { return isize_; }
    std::uint64_t jsize() const override { return jsize_; }
    bool tileExists(std::uint64_t i, std::uint64_t j) const override;
    using TiledImageDataProvider::lockTile;
    using TiledImageDataProvider::unlockTile;
    // A present tile whose entry is missing is a Fault code 2.
    TileImage lockTile(std::uint64_t i, std::uint64_t j) const override;
    void unlockTile(std::uint64_t i, std::uint64_t j, const TileImage& tile) const override;

private:
    void parseIndex(const std::string& text);

    mutable ZipUnarchiver archive_;
    std::uint64_t xsize_ = 0, ysize_ = 0, zsize_ = 0, xstep_ = 0, ystep_ = 0, bpc_ = 0;
    std::uint64_t tilexsize_ = 0, tileysize_ = 0, isize_ = 0, jsize_ = 0;
    // Characters past the end of a short map read as absent tiles.
    std::string map_;
};

} // namespace base
