// The playback entry points of the input module record.
#pragma once

#include "platform/winamp_sdk.h"

namespace cue {

int WA_CDECL play(const char* file);
void WA_CDECL pause();
void WA_CDECL unpause();
int WA_CDECL is_paused();
void WA_CDECL stop();
int WA_CDECL get_length();
int WA_CDECL get_output_time();
void WA_CDECL set_output_time(int ms);
void WA_CDECL set_volume(int volume);
void WA_CDECL set_pan(int pan);
void WA_CDECL eq_set(int on, char data[10], int preamp);

}  // namespace cue
