/*
 * Closes an undo group: of levels A, B, C, ending leaves A, C and aborting leaves A, B; the bottom
 * level stays.
 */
#include "engine/view/LayerJournal.h"

#include <stdexcept>

namespace view {

void LayerJournal::endGroup()
{
    if (stack_.size() < 2)
        throw std::logic_error("LayerJournal::endGroup no group");
    stack_[stack_.size() - 2] = stack_.back();
    stack_.pop_back();
}

void LayerJournal::abortGroup()
{
    if (stack_.size() < 2)
        throw std::logic_error("LayerJournal::abortGroup no group");
    stack_.pop_back();
}

} // namespace view
