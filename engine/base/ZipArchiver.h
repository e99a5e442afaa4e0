#pragma once

#include "engine/base/Fault.h"
#include "engine/base/Sink.h"

#include <string>

namespace base {

// Every failure of the zip layer.
class ZipFault : public Fault {
public:
    ZipFault() : Fault(PlatformError) {}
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
    void flush() override {}
    void close();

private:
    void* handle_ = nullptr;
};

} // namespace base
