#pragma once

#include "engine/base/streams/DataProvider.h"

#include <memory>
#include <string>

namespace base {

// Reads a zip archive, one current entry at a time.
class ZipUnarchiver {
public:
    // Reads the unarchiver's current entry; it must not outlive the unarchiver.
    class DataProvider : public SequentialDataProvider {
    public:
        explicit DataProvider(void* handle) : handle_(handle) {}

        void retain() const override;
        unsigned long read(void* destination, unsigned long count) override;
        unsigned long advance(unsigned long count) override;
        void rewind() override;

    private:
        void* handle_;
    };

    ZipUnarchiver() = default;
    ~ZipUnarchiver();
    ZipUnarchiver(const ZipUnarchiver&) = delete;
    ZipUnarchiver& operator=(const ZipUnarchiver&) = delete;

    void open(const std::string& path);
    // Opens the entry of exactly this name; null when the archive has none.
    std::shared_ptr<SequentialDataProvider> openFile(const std::string& name);
    // Closes the current entry; checks its CRC when it was read to the end.
    void closeFile();
    void close();

private:
    void* handle_ = nullptr;
};

} // namespace base
