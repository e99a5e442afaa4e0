#pragma once

#include "engine/base/Fault.h"
#include "engine/base/streams/Sink.h"

#include <cstdint>
#include <string>
#include <vector>

namespace base {

// Every failure of the zip layer.
class ZipFault : public Fault {
public:
    ZipFault() : Fault(PlatformError) {}
    explicit ZipFault(ns::ErrorPtr cause) : Fault(PlatformError, std::move(cause)) {}
};

// Writes a zip archive; write() appends to the current entry.
class ZipArchiver : public Sink {
public:
    ZipArchiver() = default;
    ~ZipArchiver() override;
    ZipArchiver(const ZipArchiver&) = delete;
    ZipArchiver& operator=(const ZipArchiver&) = delete;

    // Creates the archive file, replacing an existing one.
    void open(const std::string& path);
    // Starts a deflate entry: at the default level when compress is true, at level 0 otherwise.
    void openFile(const std::string& name, bool compress);
    void write(const unsigned char* begin, const unsigned char* end) override;
    void closeFile();
    // A deflate entry at the default level whose compressed bytes come from deflateEntry(), so entries
    // can be compressed elsewhere and still give the bytes openFile(name, true) would.
    void openRawFile(const std::string& name);
    void closeRawFile(std::uint64_t size, std::uint32_t crc);
    // Deflates `begin..end` as a compressed entry's data; thread-safe. Also gives the CRC-32.
    static void deflateEntry(const unsigned char* begin, const unsigned char* end, std::vector<unsigned char>& out,
                             std::uint32_t& crc);
    void flush() override {}
    void close();

private:
    void* handle_ = nullptr;
    std::string path_; // for the cause of a failed write
};

} // namespace base
