#pragma once

#include <string>

namespace base {

// Reads and writes an existing file in place.
class FileHandle {
public:
    FileHandle() = default;
    ~FileHandle();
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;

    // Opens an existing file for reading and writing; a file that cannot be opened is a Fault.
    void open(const std::string& path);
    // Writes every byte at the current position (a short write is a Fault); nothing when closed.
    void write(const unsigned char* bytes, unsigned long count);
    // Reads up to count bytes; 0 when closed or at the end.
    unsigned long read(unsigned char* bytes, unsigned long count);
    void close();
    bool isOpen() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

} // namespace base
