#pragma once

#include <chrono>
#include <functional>
#include <initializer_list>
#include <memory>

namespace ns {
class Operation;
class OperationQueue;
} // namespace ns

namespace ns::testing {

// Wakes the main run loop, so a runMainUntil waiting there looks at its condition again. Work that ends on
// another thread without posting to main calls it where it ends.
void wakeMain();

// Wakes the main loop once `operation` has finished, through an operation on `queue` that depends on it.
void wakeMainWhenFinished(OperationQueue& queue, const std::shared_ptr<Operation>& operation);

// Turns the main run loop until `done` holds, waiting between turns for the next post to main or wake-up. Real
// time only bounds a failure: after `limit` it answers false.
[[nodiscard]] bool runMainUntil(const std::function<bool()>& done,
                                std::chrono::seconds limit = std::chrono::seconds(20));

// As runMainUntil, until every queue given is empty as well: operations end on their queues' threads, which do
// not post to main, so each change of a queue's count wakes the loop.
[[nodiscard]] bool runMainUntilDrained(std::initializer_list<OperationQueue*> queues,
                                       const std::function<bool()>& done = {},
                                       std::chrono::seconds limit = std::chrono::seconds(20));

} // namespace ns::testing
