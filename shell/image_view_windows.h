#pragma once

namespace shell {

// Sends the close message to every top-level window of the image view
// class, those of other running copies of the program included.
void CloseAllImageViews();

}  // namespace shell
