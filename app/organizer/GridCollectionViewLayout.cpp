/*
 * Makes the project grid's layout and sets it to scroll vertically before handing it out.
 */
#include "app/organizer/GridCollectionViewLayout.h"

std::shared_ptr<GridCollectionViewLayout> GridCollectionViewLayout::create()
{
    auto layout = std::shared_ptr<GridCollectionViewLayout>(new GridCollectionViewLayout());
    layout->setScrollDirection(ui::CollectionViewScrollDirection::Vertical);
    return layout;
}
