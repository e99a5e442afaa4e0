#include "engine/base/Flyweight.h"

#include <mutex>
#include <unordered_set>

namespace base {
namespace {

struct StringPool {
    std::mutex mutex;
    std::unordered_set<std::string> values; // node-based: element addresses never move
};

StringPool& pool()
{
    static StringPool* instance = new StringPool; // never destroyed: handles may outlive static destructors
    return *instance;
}

} // namespace

Flyweight<std::string>::Flyweight() : Flyweight(std::string()) {}

Flyweight<std::string>::Flyweight(const std::string& value)
{
    StringPool& p = pool();
    std::lock_guard<std::mutex> lock(p.mutex);
    value_ = &*p.values.insert(value).first;
}

} // namespace base
