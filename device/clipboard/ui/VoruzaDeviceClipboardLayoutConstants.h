#pragma once

// The browser's sizes, shared by its layouts and its controller.
inline constexpr double COVERFLOW_ITEM_WIDTH = 512;
inline constexpr double COVERFLOW_ITEM_HEIGHT = 468;
inline constexpr double WATERFALL_ITEM_WIDTH = 158;
inline constexpr double WATERFALL_INSET_TOP = 10;
inline constexpr double WATERFALL_INSET_LEFT = 10;
inline constexpr double WATERFALL_INSET_BOTTOM = 10;
inline constexpr double WATERFALL_INSET_RIGHT = 10;

namespace ui {
class CollectionView;
}
// The items of all the collection view's sections added up; 0 without a collection view or sections.
long clipboardNumberOfItems(const ui::CollectionView* view);
