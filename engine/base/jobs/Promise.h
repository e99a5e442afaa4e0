#pragma once

#include <memory>
#include <utility>

namespace base {

// The base of every promise state. All states share one process-wide mutex and condition: the critical
// sections are a few instructions long, and every waiter rechecks its own flag when woken.
class AnyPromiseData {
public:
    void acquire() const;
    void release() const;
    // Waits on the shared condition; the caller holds the shared mutex.
    void yield() const;
    void signal() const;
};

template <class T> class PromiseData : public AnyPromiseData {
public:
    void setData(const T& data)
    {
        acquire();
        data_ = data;
        ready_ = true;
        signal();
        release();
    }

    void wait() const
    {
        acquire();
        while (!ready_) {
            yield();
        }
        release();
    }

    bool isReady() const
    {
        acquire();
        bool ready = ready_;
        release();
        return ready;
    }

    // Read only once the state is ready (after wait()).
    const T& data() const { return data_; }

private:
    T data_{};
    bool ready_ = false;
};

template <class T> class Future;

template <class T> class Promise {
public:
    Promise() : data_(std::make_shared<PromiseData<T>>()) {}

    void setData(const T& data) const { data_->setData(data); }
    Future<T> future() const { return Future<T>(data_); }
    const std::shared_ptr<PromiseData<T>>& data() const { return data_; }

private:
    std::shared_ptr<PromiseData<T>> data_;
};

template <class T> class Future {
public:
    Future() = default;
    explicit Future(std::shared_ptr<PromiseData<T>> data) : data_(std::move(data)) {}

    // A future without a promise state counts as ready.
    bool ready() const { return !data_ || data_->isReady(); }
    void wait() const
    {
        if (data_) {
            data_->wait();
        }
    }
    const std::shared_ptr<PromiseData<T>>& data() const { return data_; }

private:
    std::shared_ptr<PromiseData<T>> data_;
};

} // namespace base
