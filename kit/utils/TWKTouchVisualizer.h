#pragma once

// Shows touch markers over the key window. Until the overlay is built it only keeps whether it is shown.
class TWKTouchVisualizer {
public:
    static void show();
    static void hide();
    static bool isShown();
};
