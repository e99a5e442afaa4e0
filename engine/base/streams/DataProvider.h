#pragma once

#include <memory>

namespace base {

// A source of raw bytes. retain() makes a provider independent of memory someone else owns.
class AnyDataProvider {
public:
    virtual ~AnyDataProvider() = default;
    virtual void retain() const = 0;
};

class RandomAccessDataProvider : public AnyDataProvider {
public:
    virtual unsigned long size() const = 0;
    virtual const void* data() const = 0;
    // Copies up to count bytes from offset; returns the number copied (0 at or beyond the end).
    virtual unsigned long read(void* destination, unsigned long offset, unsigned long count) const = 0;
};

class SequentialDataProvider : public AnyDataProvider {
public:
    virtual unsigned long read(void* destination, unsigned long count) = 0;
    virtual unsigned long advance(unsigned long count) = 0;
    virtual void rewind() = 0;
};

class MemoryDataProvider : public RandomAccessDataProvider {
public:
    // An owned block must come from malloc; it is freed with free.
    MemoryDataProvider(const void* pointer, unsigned long size, bool owned);
    ~MemoryDataProvider() override;
    MemoryDataProvider(const MemoryDataProvider&) = delete;
    MemoryDataProvider& operator=(const MemoryDataProvider&) = delete;

    void retain() const override;
    unsigned long size() const override { return size_; }
    const void* data() const override { return pointer_; }
    unsigned long read(void* destination, unsigned long offset, unsigned long count) const override;

private:
    mutable const void* pointer_;
    unsigned long size_;
    mutable bool owned_;
};

class ConstantDataProvider : public SequentialDataProvider {
public:
    ConstantDataProvider(unsigned long size, unsigned char value) : value_(value), size_(size) {}

    void retain() const override {}
    unsigned long read(void* destination, unsigned long count) override;
    unsigned long advance(unsigned long count) override;
    void rewind() override { position_ = 0; }

private:
    unsigned char value_;
    unsigned long size_;
    unsigned long position_ = 0;
};

// A window of length bytes starting offset bytes into a sequential source.
class SubStreamDataProvider : public SequentialDataProvider {
public:
    SubStreamDataProvider(std::shared_ptr<SequentialDataProvider> source, unsigned long offset, unsigned long length);

    void retain() const override { source_->retain(); }
    unsigned long read(void* destination, unsigned long count) override;
    unsigned long advance(unsigned long count) override;
    void rewind() override;

private:
    std::shared_ptr<SequentialDataProvider> source_;
    unsigned long offset_;
    unsigned long length_;
    unsigned long position_ = 0;
};

// A window of size bytes at offset in a random-access source.
class SubBlockDataProvider : public RandomAccessDataProvider {
public:
    SubBlockDataProvider(std::shared_ptr<RandomAccessDataProvider> source, unsigned long offset, unsigned long size)
        : source_(std::move(source)), offset_(offset), size_(size)
    {
    }

    void retain() const override { source_->retain(); }
    unsigned long size() const override { return size_; }
    const void* data() const override;
    unsigned long read(void* destination, unsigned long position, unsigned long count) const override;

private:
    std::shared_ptr<RandomAccessDataProvider> source_;
    unsigned long offset_;
    unsigned long size_;
};

// Reads a window of a random-access source in order.
class SequentialDataProviderAdapter : public SequentialDataProvider {
public:
    SequentialDataProviderAdapter(std::shared_ptr<RandomAccessDataProvider> source, unsigned long offset,
                                  unsigned long length)
        : source_(std::move(source)), offset_(offset), length_(length)
    {
    }

    void retain() const override { source_->retain(); }
    unsigned long read(void* destination, unsigned long count) override;
    unsigned long advance(unsigned long count) override;
    void rewind() override { position_ = 0; }

private:
    std::shared_ptr<RandomAccessDataProvider> source_;
    unsigned long offset_;
    unsigned long length_;
    unsigned long position_ = 0;
};

// Reads a whole sequential source into memory on first use.
class RandomAccessDataProviderAdapter : public RandomAccessDataProvider {
public:
    RandomAccessDataProviderAdapter(std::shared_ptr<SequentialDataProvider> source, unsigned long size)
        : source_(std::move(source)), size_(size)
    {
    }
    ~RandomAccessDataProviderAdapter() override;
    RandomAccessDataProviderAdapter(const RandomAccessDataProviderAdapter&) = delete;
    RandomAccessDataProviderAdapter& operator=(const RandomAccessDataProviderAdapter&) = delete;

    void retain() const override { source_->retain(); }
    unsigned long size() const override { return size_; }
    // Throws std::range_error "Insufficient data" when the source ends early.
    const void* data() const override;
    unsigned long read(void* destination, unsigned long offset, unsigned long count) const override;

private:
    std::shared_ptr<SequentialDataProvider> source_;
    unsigned long size_;
    mutable unsigned char* block_ = nullptr;
};

} // namespace base
