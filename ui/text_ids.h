// The numbers of the texts that the dialogs set at run time, entries of the string table
// in both languages (ui/quorvel.rc includes this file, hence the macros).
#pragma once

// The captions of the preferences dialog's three tabs, in tab order.
#define IDS_TAB_GENERAL 2001
#define IDS_TAB_FILE_TYPES 2002
#define IDS_TAB_FLAC 2003

// The track information dialog's caption, for a CUE sheet and for a FLAC file.
#define IDS_CUE_INFORMATION 2101
#define IDS_FLAC_INFORMATION 2102
