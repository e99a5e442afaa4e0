#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <utility>

namespace renderer {

// The marker's built-in pigment sets: nine sets of 18 single-precision values. The drawing media install
// their table at start-up; a caller copies the values and keeps no pointer.
class PigmentSets {
public:
    static constexpr std::int32_t kSetCount = 9;
    static constexpr int kValuesPerSet = 18;
    virtual ~PigmentSets() = default;
    // `set` is already within 0 to 8.
    virtual const float* pigmentSet(std::int32_t set) const = 0;
};

class ColorMixingTables {
public:
    static void install(std::shared_ptr<const PigmentSets> sets) { slot() = std::move(sets); }
    static std::shared_ptr<const PigmentSets> installed() { return slot(); }

    // The 18 values of a set; the number is clamped into 0 to 8. All zeros while no table is installed.
    static const float* lambda_set(std::int32_t set)
    {
        static const float kNone[PigmentSets::kValuesPerSet] = {};
        std::int32_t clamped = std::clamp<std::int32_t>(set, 0, PigmentSets::kSetCount - 1);
        auto sets = slot();
        return sets ? sets->pigmentSet(clamped) : kNone;
    }

private:
    static std::shared_ptr<const PigmentSets>& slot()
    {
        static std::shared_ptr<const PigmentSets> sets;
        return sets;
    }
};

} // namespace renderer
