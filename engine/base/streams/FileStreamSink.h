#pragma once

#include "engine/base/streams/NSOutputStreamSink.h"

#include <string>

namespace base {

// Writes a file through a temporary file beside it, which replaces the destination only on close(),
// so the destination always holds either the old or the complete new contents.
class FileStreamSink : public NSOutputStreamSink {
public:
    FileStreamSink() = default;
    ~FileStreamSink() override;
    FileStreamSink(const FileStreamSink&) = delete;
    FileStreamSink& operator=(const FileStreamSink&) = delete;

    void open(const std::string& path);
    void close();

    const std::string& temporaryPath() const { return temporaryPath_; }

private:
    void discard();

    std::string path_;
    std::string temporaryPath_;
};

} // namespace base
