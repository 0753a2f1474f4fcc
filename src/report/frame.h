// The code page 437 box characters the listing is drawn with: double lines
// outside, single lines inside, the divider of two-column pages in column 39.
#pragma once

namespace korvide::report::frame {

inline constexpr char kTopLeft = '\xC9';       // ╔
inline constexpr char kTopRight = '\xBB';      // ╗
inline constexpr char kBottomLeft = '\xC8';    // ╚
inline constexpr char kBottomRight = '\xBC';   // ╝
inline constexpr char kDouble = '\xCD';        // ═
inline constexpr char kSide = '\xBA';          // ║
inline constexpr char kSingle = '\xC4';        // ─
inline constexpr char kDivider = '\xB3';       // │
inline constexpr char kTeeLeft = '\xC7';       // ╟
inline constexpr char kTeeRight = '\xB6';      // ╢
inline constexpr char kDividerHead = '\xC2';   // ┬
inline constexpr char kDividerFoot = '\xCF';   // ╧ (in the bottom border)
inline constexpr char kDividerClose = '\xC1';  // ┴ (in the index separator)

inline constexpr const char* kSideText = "\xBA";
inline constexpr const char* kDividerText = "\xB3";

// The divider of a two-column page, and how far right of the left column's
// cells the right column's stand.
inline constexpr int kDividerColumn = 39;
inline constexpr int kRightHalf = 40;
// The right-hand frame.
inline constexpr int kRightColumn = 79;

}  // namespace korvide::report::frame
