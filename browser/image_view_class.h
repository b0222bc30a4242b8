#pragma once

// The window class of the image views: the main window finds the views by
// it at exit, also those of other running copies of the program.
inline constexpr char kImageViewClassName[] = "ImageView_1740857";
