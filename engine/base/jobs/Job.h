#pragma once

namespace base {

// A unit of work for a job queue, shared between its producer and the queue. setup() and teardown() run
// under the queue's lock, run() without it; none of them may throw.
class Job {
public:
    virtual ~Job() = default;
    virtual void setup() {}
    virtual void teardown() {}
    virtual void run() {}
};

} // namespace base
