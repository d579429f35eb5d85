// Nothing can be played before sheets are read and delegate modules found: every entry
// point answers as the engine does while idle, and Play refuses every address.
#include "host/playback_engine.h"

namespace cue {

int WA_CDECL play(const char*) { return -1; }
void WA_CDECL pause() {}
void WA_CDECL unpause() {}
int WA_CDECL is_paused() { return 1; }
void WA_CDECL stop() {}
int WA_CDECL get_length() { return -1; }
int WA_CDECL get_output_time() { return 0; }
void WA_CDECL set_output_time(int) {}
void WA_CDECL set_volume(int) {}
void WA_CDECL set_pan(int) {}
void WA_CDECL eq_set(int, char[10], int) {}
void WA_CDECL get_file_info(const char*, char*, int*) {}
int WA_CDECL info_box(const char*, HWND) { return 0; }

}  // namespace cue
