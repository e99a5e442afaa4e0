#pragma once

// How the browser's views tell each other about scrolling and editing: posted on the default centre, on the main
// thread, observed from any sender.
inline constexpr const char kOGQProjectScrollingBeganNotification[] = "OGQProjectScrollingBeganNotification";
// Its user info holds kOGQProjectIndexKey.
inline constexpr const char kOGQProjectScrollingEndedNotification[] = "OGQProjectScrollingEndedNotification";
inline constexpr const char kOGQProjectEditingBeganNotification[] = "OGQProjectEditingBeganNotification";
inline constexpr const char kOGQProjectEditingEndedNotification[] = "OGQProjectEditingEndedNotification";
// A signed number: the project at the centre of the horizontal browser, -1 for the community cell or none.
inline constexpr const char kOGQProjectIndexKey[] = "OGQProjectIndexKey";
