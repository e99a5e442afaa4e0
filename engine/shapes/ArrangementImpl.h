#pragma once

#include "engine/arrangement/Arrangement.h"
#include "engine/arrangement/Painters.h"
#include "engine/arrangement/SkipList.h"
#include "engine/shapes/Arrangement.h"

namespace shapes {

// The shared state of arrangements: its curves, the planar arrangement and the painters.
class Arrangement::Impl : public base::MultiEventDispatcher<ArrangementTouched> {
public:
    Impl() : arrangement(1), painters(1) {}

    basic::skip_list<const rartwork::curve*> curves;
    rarrangement::rarrangement arrangement;
    rpainters::rpainters painters;
};

} // namespace shapes
