// The numbers of the plug-in's messages to the user, entries of the string table in
// ui/quorvel.rc (which includes this file, hence the macros). %1, %2... in a text are
// filled in when it is shown.
#pragma once

// The about box: %1 the version.
#define IDS_ABOUT 1001

// Playback failures: %1 the sheet path, %2 the track number; %1 an audio path; %1 an
// extension as written; %1 an audio path; %1 the plug-in's result, %2 the audio path.
#define IDS_PARSE_ERROR 1101
#define IDS_NO_EXTENSION 1102
#define IDS_NO_MODULE 1103
#define IDS_AUDIO_MISSING 1104
#define IDS_MODULE_ERROR 1105

// The sheet writer: %1 the sheet path; no fields; no fields (asked with Retry and Cancel).
#define IDS_OPEN_FAILED 1201
#define IDS_TRACK_NOT_FOUND 1202
#define IDS_WRITE_FAILED 1203
// Its refusals of an edit, nothing written: no fields; no fields; %1 the sheet path.
#define IDS_QUOTE_IN_TEXT 1204
#define IDS_NOT_IN_CODE_PAGE 1205
#define IDS_NOT_READ_BACK 1206

// A hook that could not be installed: %1 the function's name.
#define IDS_HOOK_FAILED 1301

// The preferences dialog, when an option that acts at start-up changed.
#define IDS_RESTART_NEEDED 1401
