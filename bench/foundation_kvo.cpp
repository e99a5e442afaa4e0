/*
 * Times the notices an ns::Object sends when an observed property changes: a set with 0, 1 or 8
 * observers, a direct callback as the peer, and a set seen through a dotted key path. Node passes
 * its setters through setObservedValue and gives out its child by key, which is what lets a path
 * be followed from node to node. The callbacks only raise a counter, which is kept alive at the
 * end so the work is not optimised away.
 */
#include "platform/foundation/Object.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

class Node : public ns::Object {
public:
    void setValue(int v) { setObservedValue("value", value_, v); }
    void setChild(std::shared_ptr<Node> c) { setObservedValue("child", child_, std::move(c)); }
    std::shared_ptr<Node> child() const { return child_; }
    std::shared_ptr<ns::Object> objectValueForKey(const std::string& key) const override
    {
        // Only the child is an object; the int property and unknown keys give null.
        return key == "child" ? child_ : nullptr;
    }

private:
    int value_ = 0;
    std::shared_ptr<Node> child_;
};

// A property set with N observers of that key.
void BM_KVONoticeCost(benchmark::State& state)
{
    auto node = std::make_shared<Node>();
    long notices = 0;
    // The ints are never read. Their addresses tell the observers apart, so the vector gets its
    // full size before any address is taken.
    std::vector<int> observers(state.range(0));
    for (int& o : observers) {
        node->addObserver(&o, "value", [&notices](const std::string&, ns::Object&) { ++notices; });
    }
    int v = 0;
    for (auto _ : state) {
        // Each set stores a new number, so no iteration sets a value equal to the current one.
        node->setValue(++v);
    }
    benchmark::DoNotOptimize(notices);
}
BENCHMARK(BM_KVONoticeCost)->Arg(0)->Arg(1)->Arg(8);

// The peer of one notice: the same store followed by a direct call of the same kind of callback.
class DirectNode : public ns::Object {
public:
    ns::ObserverCallback callback;
    void setValue(int v)
    {
        // Stores first, so the callback sees the new value.
        value_ = v;
        callback(key_, *this);
    }

private:
    int value_ = 0;
    const std::string key_ = "value";
};

void BM_DirectCallNotice(benchmark::State& state)
{
    auto node = std::make_shared<DirectNode>();
    long notices = 0;
    node->callback = [&notices](const std::string&, ns::Object&) { ++notices; };
    int v = 0;
    for (auto _ : state) {
        node->setValue(++v);
        // Makes the compiler treat the stored value as visible, so the store cannot be dropped.
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(notices);
}
BENCHMARK(BM_DirectCallNotice);

// A change at the leaf of a three-hop key path, and a change of the first hop (which re-binds).
void BM_KVODottedPath(benchmark::State& state)
{
    auto root = std::make_shared<Node>();
    // Makes a node with one child. Under the root that gives root, child and leaf, the three hops
    // of child.child.value.
    auto makeChain = [] {
        auto a = std::make_shared<Node>();
        a->setChild(std::make_shared<Node>());
        return a;
    };
    root->setChild(makeChain());
    int observer = 0;
    long notices = 0;
    root->addObserver(&observer, "child.child.value", [&notices](const std::string&, ns::Object&) { ++notices; });
    const bool rebind = state.range(0) != 0;
    auto spare = makeChain();
    int v = 0;
    for (auto _ : state) {
        if (rebind) {
            // Swaps two ready-made chains back and forth, so no node is created in the loop.
            // Holding the old chain here keeps it alive once the root lets go of it.
            auto current = root->child();
            root->setChild(spare);
            spare = current;
        } else {
            root->child()->child()->setValue(++v);
        }
    }
    benchmark::DoNotOptimize(notices);
}
BENCHMARK(BM_KVODottedPath)->Arg(0)->Arg(1);

} // namespace
