// Files dropped on a window as the shell drops them: WM_DROPFILES with a drop handle, a
// DROPFILES block in movable global memory followed by the names in UTF-16, each ended
// by a NUL, and one more NUL. The window that receives the drop frees it (DragFinish).
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace host {

// point: in the window's client coordinates; in_client false marks a drop on its frame.
void drop_files(HWND window, const std::vector<std::string>& names, POINT point,
                bool in_client = true);

}  // namespace host
