#include "platform/foundation/objects/Object.h"

#include <benchmark/benchmark.h>

#include <cstdint>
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
        return key == "child" ? child_ : nullptr;
    }

private:
    int value_ = 0;
    std::shared_ptr<Node> child_;
};

// The observer every row uses: what a user's observer does, counting the notices it is told.
ns::ObserverCallback CountingObserver(long& notices)
{
    return [&notices](const std::string&, ns::Object&) { ++notices; };
}

// A property set with N observers of that key.
void BM_KVONoticeCost(benchmark::State& state)
{
    auto node = std::make_shared<Node>();
    long notices = 0;
    std::vector<int> observers(state.range(0));
    for (int& o : observers) {
        node->addObserver(&o, "value", CountingObserver(notices));
    }
    int v = 0;
    for (auto _ : state) {
        node->setValue(++v);
    }
    benchmark::DoNotOptimize(notices);
    state.counters["notices_per_set"] = static_cast<double>(notices) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_KVONoticeCost)->Arg(0)->Arg(1)->Arg(8);

// The peer of a notice: the same store, then N direct calls of the same observers through the same dispatch a
// notice uses, an ObserverCallback called with the key and the object. The callbacks are made out of line and
// their list is hidden from the optimiser, so each call is a real indirect call whatever the build inlines: the
// row measures a setter that calls its N observers itself, the least a notice can cost.
class DirectNode : public ns::Object {
public:
    std::vector<ns::ObserverCallback> callbacks;
    void setValue(int v)
    {
        value_ = v;
        for (const ns::ObserverCallback& callback : callbacks)
            callback(key_, *this);
    }

private:
    int value_ = 0;
    const std::string key_ = "value";
};

[[gnu::noinline]] void AddDirectObservers(DirectNode& node, long& notices, std::int64_t count)
{
    for (std::int64_t i = 0; i < count; ++i)
        node.callbacks.push_back(CountingObserver(notices));
}

void BM_DirectCallNotice(benchmark::State& state)
{
    auto node = std::make_shared<DirectNode>();
    long notices = 0;
    AddDirectObservers(*node, notices, state.range(0));
    DirectNode* direct = node.get();
    benchmark::DoNotOptimize(direct);
    int v = 0;
    for (auto _ : state) {
        direct->setValue(++v);
    }
    benchmark::DoNotOptimize(notices);
    state.counters["notices_per_set"] = static_cast<double>(notices) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_DirectCallNotice)->Arg(1)->Arg(8);

// A change at the leaf of a three-hop key path, and a change of the first hop (which re-binds).
void BM_KVODottedPath(benchmark::State& state)
{
    auto root = std::make_shared<Node>();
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
