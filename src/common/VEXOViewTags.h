#pragma once

// View tags that more than one screen looks up on the root view or the
// window. Kept in one place so that the screen that lays a view and the one
// that finds it agree.
namespace VEXOViewTag {

// The open comic page over the root view; at most one.
inline constexpr int kComicPage = 300000;
// The download detail panel over the root view, and its dimming mask.
inline constexpr int kDownloadDetail = 300001;
inline constexpr int kDownloadDetailMask = 500000;
// The root screen's dimming mask and the button over it.
inline constexpr int kMask = 777777;
inline constexpr int kMaskButton = 666777;
// The root screen's content panel.
inline constexpr int kContentBackground = 808;
// The window-wide busy indicator of the application delegate.
inline constexpr int kBusyIndicator = 19870319;
// The user panel a full-screen reading screen lays over itself.
inline constexpr int kReaderUserPanel = 54321;

} // namespace VEXOViewTag
