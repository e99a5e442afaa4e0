#pragma once

#include "engine/base/streams/Buffer.h"
#include "engine/base/streams/FileStreamSink.h"

#include <string>

namespace base {

// The usual way to write a file: a 4096-byte buffer in front of a FileStreamSink.
class BufferedFileStreamSink : public Sink {
public:
    BufferedFileStreamSink() : buffer_(&file_, 4096) {}

    void open(const std::string& path) { file_.open(path); }
    void write(const unsigned char* begin, const unsigned char* end) override { buffer_.write(begin, end); }
    void flush() override { buffer_.flush(); }
    void close()
    {
        buffer_.flush();
        file_.close();
    }

private:
    FileStreamSink file_;
    Buffer buffer_;
};

} // namespace base
