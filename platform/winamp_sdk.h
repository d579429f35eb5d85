// The player's plug-in records, exported entry points and message numbers, as the player
// (versions 2.x to 5.x) publishes them for 32-bit plug-ins. Every function pointer is
// __cdecl; the layouts are checked field by field at the end of this file, because a
// wrong offset breaks the plug-in in the real player while our own tests still pass.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

// Spelled out on each pointer so that a build with another default calling convention still
// matches the player; a mismatch would unbalance the stack.
#define WA_CDECL __cdecl

// Declared ahead because In_Module ends in a pointer to it.
struct Out_Module;

// Input module record, 152 bytes.
struct In_Module {
    int version;  // 0x100: narrow names; any of bits 0x0F000000: wide names
    char* description;
    HWND hMainWindow;
    HINSTANCE hDllInstance;
    // In a string literal the compiler's own terminator supplies the empty text at the end.
    char* FileExtensions;  // "ext;ext\0description\0" pairs, ended by an empty text
    int is_seekable;
    int UsesOutputPlug;
    void(WA_CDECL* Config)(HWND parent);
    void(WA_CDECL* About)(HWND parent);
    void(WA_CDECL* Init)();
    void(WA_CDECL* Quit)();
    // No size comes with title: whoever fills it must stay within GETFILEINFO_TITLE_LENGTH,
    // terminator included.
    void(WA_CDECL* GetFileInfo)(const char* file, char* title, int* length_in_ms);
    int(WA_CDECL* InfoBox)(const char* file, HWND parent);
    int(WA_CDECL* IsOurFile)(const char* file);
    int(WA_CDECL* Play)(const char* file);
    void(WA_CDECL* Pause)();
    void(WA_CDECL* UnPause)();
    int(WA_CDECL* IsPaused)();
    void(WA_CDECL* Stop)();
    int(WA_CDECL* GetLength)();
    int(WA_CDECL* GetOutputTime)();
    void(WA_CDECL* SetOutputTime)(int time_in_ms);
    void(WA_CDECL* SetVolume)(int volume);
    void(WA_CDECL* SetPan)(int pan);
    // From here to dsp_dosamples the player fills in the pointers and the plug-in calls them.
    // wire_delegate hands some to the delegate unchanged and replaces those that take data with
    // wrappers.
    void(WA_CDECL* SAVSAInit)(int max_latency_in_ms, int sample_rate);
    void(WA_CDECL* SAVSADeInit)();
    // No frame count is passed: the player reads 576 frames, 2304 bytes for 16-bit stereo, so a
    // shorter block must be padded, as shown_frames does.
    void(WA_CDECL* SAAddPCMData)(void* pcm, int channels, int bits_per_sample, int timestamp);
    int(WA_CDECL* SAGetMode)();
    // The timestamp is in ms. The delegate counts from the start of its file, so the wrapper
    // rebases it: 65000 in a track starting at 60000 goes on as 5000 when nothing is skipped.
    int(WA_CDECL* SAAdd)(void* data, int timestamp, int csa);
    void(WA_CDECL* VSAAddPCMData)(void* pcm, int channels, int bits_per_sample, int timestamp);
    int(WA_CDECL* VSAGetMode)(int* spectrum_channels, int* waveform_channels);
    int(WA_CDECL* VSAAdd)(void* data, int timestamp);
    void(WA_CDECL* VSASetInfo)(int sample_rate, int channels);
    int(WA_CDECL* dsp_isactive)();
    // Count and result are in frames, not bytes, and the samples may be of another depth than
    // short. A DSP can return more frames than it was given, so the buffer needs spare room.
    int(WA_CDECL* dsp_dosamples)(short* samples, int count, int bits_per_sample, int channels,
                                 int sample_rate);
    // As a parameter, data is a plain pointer: sizeof gives 4, not 10.
    void(WA_CDECL* EQSet)(int on, char data[10], int preamp);
    // By the player's convention bitrate is in kbit/s and sample_rate in kHz, so 44100 Hz is
    // passed as 44.
    void(WA_CDECL* SetInfo)(int bitrate, int sample_rate, int stereo, int synched);
    // Set by the player, and null until then. wire_delegate points the delegate's copy at
    // output_module() so that its writes pass through there; unwire_delegate puts the player's own
    // back.
    Out_Module* outMod;
};

// Output module record, 80 bytes.
struct Out_Module {
    int version;  // 0x10
    char* description;
    // Four bytes in a 32-bit build, which keeps hMainWindow at offset 12.
    intptr_t id;
    HWND hMainWindow;
    HINSTANCE hDllInstance;
    void(WA_CDECL* Config)(HWND parent);
    void(WA_CDECL* About)(HWND parent);
    void(WA_CDECL* Init)();
    void(WA_CDECL* Quit)();
    // A latency of 0 is a success too, so test for a negative result rather than for non-zero.
    int(WA_CDECL* Open)(int sample_rate, int channels, int bits_per_sample, int buffer_len_ms,
                        int prebuffer_ms);  // latency in ms, negative on failure
    void(WA_CDECL* Close)();
    // Length is in bytes: 8192 is 2048 frames of 16-bit stereo. Ask CanWrite for the room first; a
    // non-zero result means the block was not taken.
    int(WA_CDECL* Write)(char* buf, int len);  // 0 = written; len at most 8192
    int(WA_CDECL* CanWrite)();
    // Stays non-zero while buffered sound is still being played, which is why read_stream needs it
    // to tell whether the track has ended.
    int(WA_CDECL* IsPlaying)();
    int(WA_CDECL* Pause)(int pause);  // returns the previous pause state
    void(WA_CDECL* SetVolume)(int volume);  // 0..255, -666 keeps the current volume
    void(WA_CDECL* SetPan)(int pan);  // -128..128
    // Drops what is buffered and restarts the clock at t ms, as a seek needs.
    void(WA_CDECL* Flush)(int t);
    int(WA_CDECL* GetOutputTime)();
    // Runs ahead of GetOutputTime by what is still buffered: 5000 written and 4600 played leaves
    // 400 ms to be heard.
    int(WA_CDECL* GetWrittenTime)();
};

// General purpose plug-in record, 28 bytes.
struct winampGeneralPurposePlugin {
    int version;  // 0x10
    char* description;
    int(WA_CDECL* init)();  // 0 = loaded
    void(WA_CDECL* config)();
    void(WA_CDECL* quit)();
    // Filled in by the player, like hDllInstance, before it calls init.
    HWND hwndParent;
    HINSTANCE hDllInstance;
};

// The caller owns all three buffers; the answer is written into ret, within retlen.
struct extendedFileInfoStruct {
    const char* filename;
    const char* metadata;
    char* ret;
    size_t retlen;
};

// IPC_GET_EXTENDED_FILE_INFOW: the same request with wide texts.
struct extendedFileInfoStructW {
    const wchar_t* filename;
    const wchar_t* metadata;
    wchar_t* ret;
    // For a wchar_t[256] pass 256; its sizeof, 512, would claim twice the room there is.
    size_t retlen;  // characters
};

// IPC_PLAYFILE sent as WM_WA_IPC: wParam points to this record.
struct enqueueFileWithMetaStruct {
    const char* filename;
    const char* title;
    int length;
};

// The path is held inline, not pointed to, so the record can be copied whole through WM_COPYDATA.
// It has room for 259 characters and the terminator.
struct fileinfo {
    char file[MAX_PATH];
    int index;
};

struct itemRecord {
    char* filename;
    char* title;
    char* album;
    char* artist;
    char* comment;
    char* genre;
    int year;
    int track;
    int length;  // seconds
    // Walked two pointers at a time; a single pair takes three: key, value and the closing null.
    char** extended_info;  // null-ended key/value pairs
};

constexpr int IN_MODULE_VERSION = 0x100;
// Tested with &: 0x100 gives 0, narrow names, while 0x01000100 gives a non-zero result, wide
// names.
constexpr int IN_UNICODE_MASK = 0x0F000000;
constexpr int OUT_MODULE_VERSION = 0x10;
constexpr int GPPHDR_VERSION = 0x10;
// Characters in the title buffer given to GetFileInfo.
constexpr int GETFILEINFO_TITLE_LENGTH = 2048;

// Exports the player looks up.
using winampGetInModule2_fn = In_Module*(WA_CDECL*)();
using winampGetGeneralPurposePlugin_fn = winampGeneralPurposePlugin*(WA_CDECL*)();
using winampGetExtendedFileInfo_fn = int(WA_CDECL*)(const char* filename, const char* metadata,
                                                    char* ret, int retlen);
using winampGetExtendedFileInfoW_fn = int(WA_CDECL*)(const wchar_t* filename,
                                                     const char* metadata, wchar_t* ret,
                                                     int retlen);
using setMediaLibraryWindow_fn = HWND(WA_CDECL*)(HWND window);

// Main window: SendMessage(main, WM_WA_IPC, data, IPC_code).
// Playlist window: SendMessage(playlist, WM_WA_IPC, IPC_PE_code, data).
constexpr UINT WM_WA_IPC = WM_USER;
// Posted to the main window by the input plug-in once its track has played out; the player then
// moves on to the next entry.
constexpr UINT WM_WA_MPEG_EOF = WM_USER + 2;
// Goes to the media library's window, with the ML_IPC code in lParam and its data in wParam.
constexpr UINT WM_ML_IPC = WM_USER + 0x1000;

// Adds to the playlist despite its name. It can also come as WM_COPYDATA with this value in dwData
// and the path in lpData.
constexpr LPARAM IPC_PLAYFILE = 100;
// Takes a zero-based index and only moves the position; playback does not change by itself.
constexpr LPARAM IPC_SETPLAYLISTPOS = 121;
// The result is a pointer into the player's memory, so it means something only inside the player's
// process.
constexpr LPARAM IPC_GETPLAYLISTFILE = 211;
// Non-zero while the player picks its next entry at random.
constexpr LPARAM IPC_GET_SHUFFLE = 250;
// The window wanted is named in wParam, hence the WPARAM type of IPC_GETWND_PE.
constexpr LPARAM IPC_GETWND = 260;
constexpr WPARAM IPC_GETWND_PE = 1;
constexpr LPARAM IPC_GET_EXTENDED_FILE_INFO = 290;
// Must go with extendedFileInfoStructW. The record travels as a bare integer, so the compiler
// cannot notice the narrow one being passed.
constexpr LPARAM IPC_GET_EXTENDED_FILE_INFOW = 3026;
constexpr LPARAM IPC_LIBRARY_ITEM_COUNT = 1300;

// These are WPARAM because the playlist window takes its code there. Numbers may repeat between
// the two windows: 100 is IPC_PLAYFILE at the main one.
constexpr WPARAM IPC_PE_GETCURINDEX = 100;
// Later entries move up by one, so several are removed from the highest index down: 5 before 3.
constexpr WPARAM IPC_PE_DELETEINDEX = 104;
// Sent as WM_COPYDATA, with lpData pointing to a fileinfo.
constexpr WPARAM IPC_PE_INSERTFILENAME = 106;
// Its data is a pointer to a POINT.
constexpr WPARAM IPC_PE_GETIDXFROMPOINT = 109;
constexpr WPARAM IPC_PE_CHAINED_NEXT = 666;

// Changes an existing entry from an itemRecord and answers ML_NOT_IN_LIBRARY when there is none;
// the next code creates the entry instead.
constexpr LPARAM ML_IPC_DB_UPDATEITEM = 0x0706;
constexpr LPARAM ML_IPC_DB_ADDORUPDATEITEM = 0x0707;
// Takes the file's path, not an itemRecord.
constexpr LPARAM ML_IPC_DB_REMOVEITEM = 0x0708;
constexpr LRESULT ML_NOT_IN_LIBRARY = -2;

// With 8-byte pointers every offset below would shift, so a 64-bit build stops here.
static_assert(sizeof(void*) == 4, "the player's records are 32-bit layouts");

// 38 fields of 4 bytes make 152. The size reveals a field added or lost; two swapped fields show
// only in the offsets.
static_assert(sizeof(In_Module) == 152, "In_Module size");
static_assert(offsetof(In_Module, version) == 0);
static_assert(offsetof(In_Module, description) == 4);
static_assert(offsetof(In_Module, hMainWindow) == 8);
static_assert(offsetof(In_Module, hDllInstance) == 12);
static_assert(offsetof(In_Module, FileExtensions) == 16);
static_assert(offsetof(In_Module, is_seekable) == 20);
static_assert(offsetof(In_Module, UsesOutputPlug) == 24);
static_assert(offsetof(In_Module, Config) == 28);
static_assert(offsetof(In_Module, About) == 32);
static_assert(offsetof(In_Module, Init) == 36);
static_assert(offsetof(In_Module, Quit) == 40);
static_assert(offsetof(In_Module, GetFileInfo) == 44);
static_assert(offsetof(In_Module, InfoBox) == 48);
static_assert(offsetof(In_Module, IsOurFile) == 52);
static_assert(offsetof(In_Module, Play) == 56);
static_assert(offsetof(In_Module, Pause) == 60);
static_assert(offsetof(In_Module, UnPause) == 64);
static_assert(offsetof(In_Module, IsPaused) == 68);
static_assert(offsetof(In_Module, Stop) == 72);
static_assert(offsetof(In_Module, GetLength) == 76);
static_assert(offsetof(In_Module, GetOutputTime) == 80);
static_assert(offsetof(In_Module, SetOutputTime) == 84);
static_assert(offsetof(In_Module, SetVolume) == 88);
static_assert(offsetof(In_Module, SetPan) == 92);
static_assert(offsetof(In_Module, SAVSAInit) == 96);
static_assert(offsetof(In_Module, SAVSADeInit) == 100);
static_assert(offsetof(In_Module, SAAddPCMData) == 104);
static_assert(offsetof(In_Module, SAGetMode) == 108);
static_assert(offsetof(In_Module, SAAdd) == 112);
static_assert(offsetof(In_Module, VSAAddPCMData) == 116);
static_assert(offsetof(In_Module, VSAGetMode) == 120);
static_assert(offsetof(In_Module, VSAAdd) == 124);
static_assert(offsetof(In_Module, VSASetInfo) == 128);
static_assert(offsetof(In_Module, dsp_isactive) == 132);
static_assert(offsetof(In_Module, dsp_dosamples) == 136);
static_assert(offsetof(In_Module, EQSet) == 140);
static_assert(offsetof(In_Module, SetInfo) == 144);
static_assert(offsetof(In_Module, outMod) == 148);

// 20 fields of 4 bytes.
static_assert(sizeof(Out_Module) == 80, "Out_Module size");
static_assert(offsetof(Out_Module, version) == 0);
static_assert(offsetof(Out_Module, description) == 4);
static_assert(offsetof(Out_Module, id) == 8);
static_assert(offsetof(Out_Module, hMainWindow) == 12);
static_assert(offsetof(Out_Module, hDllInstance) == 16);
static_assert(offsetof(Out_Module, Config) == 20);
static_assert(offsetof(Out_Module, About) == 24);
static_assert(offsetof(Out_Module, Init) == 28);
static_assert(offsetof(Out_Module, Quit) == 32);
static_assert(offsetof(Out_Module, Open) == 36);
static_assert(offsetof(Out_Module, Close) == 40);
static_assert(offsetof(Out_Module, Write) == 44);
static_assert(offsetof(Out_Module, CanWrite) == 48);
static_assert(offsetof(Out_Module, IsPlaying) == 52);
static_assert(offsetof(Out_Module, Pause) == 56);
static_assert(offsetof(Out_Module, SetVolume) == 60);
static_assert(offsetof(Out_Module, SetPan) == 64);
static_assert(offsetof(Out_Module, Flush) == 68);
static_assert(offsetof(Out_Module, GetOutputTime) == 72);
static_assert(offsetof(Out_Module, GetWrittenTime) == 76);

static_assert(sizeof(winampGeneralPurposePlugin) == 28, "general purpose record size");
static_assert(offsetof(winampGeneralPurposePlugin, version) == 0);
static_assert(offsetof(winampGeneralPurposePlugin, description) == 4);
static_assert(offsetof(winampGeneralPurposePlugin, init) == 8);
static_assert(offsetof(winampGeneralPurposePlugin, config) == 12);
static_assert(offsetof(winampGeneralPurposePlugin, quit) == 16);
static_assert(offsetof(winampGeneralPurposePlugin, hwndParent) == 20);
static_assert(offsetof(winampGeneralPurposePlugin, hDllInstance) == 24);

static_assert(sizeof(extendedFileInfoStruct) == 16, "extendedFileInfoStruct size");
static_assert(offsetof(extendedFileInfoStruct, filename) == 0);
static_assert(offsetof(extendedFileInfoStruct, metadata) == 4);
static_assert(offsetof(extendedFileInfoStruct, ret) == 8);
static_assert(offsetof(extendedFileInfoStruct, retlen) == 12);

// The same layout as the narrow record, so these checks cannot tell the two apart.
static_assert(sizeof(extendedFileInfoStructW) == 16, "extendedFileInfoStructW size");
static_assert(offsetof(extendedFileInfoStructW, filename) == 0);
static_assert(offsetof(extendedFileInfoStructW, metadata) == 4);
static_assert(offsetof(extendedFileInfoStructW, ret) == 8);
static_assert(offsetof(extendedFileInfoStructW, retlen) == 12);

static_assert(sizeof(enqueueFileWithMetaStruct) == 12, "enqueueFileWithMetaStruct size");
static_assert(offsetof(enqueueFileWithMetaStruct, filename) == 0);
static_assert(offsetof(enqueueFileWithMetaStruct, title) == 4);
static_assert(offsetof(enqueueFileWithMetaStruct, length) == 8);

// 260 bytes of path and a 4-byte index; 260 is a multiple of 4, so no padding comes between.
static_assert(sizeof(fileinfo) == 264, "fileinfo size");
static_assert(offsetof(fileinfo, file) == 0);
static_assert(offsetof(fileinfo, index) == 260);

static_assert(sizeof(itemRecord) == 40, "itemRecord size");
static_assert(offsetof(itemRecord, filename) == 0);
static_assert(offsetof(itemRecord, title) == 4);
static_assert(offsetof(itemRecord, album) == 8);
static_assert(offsetof(itemRecord, artist) == 12);
static_assert(offsetof(itemRecord, comment) == 16);
static_assert(offsetof(itemRecord, genre) == 20);
static_assert(offsetof(itemRecord, year) == 24);
static_assert(offsetof(itemRecord, track) == 28);
static_assert(offsetof(itemRecord, length) == 32);
static_assert(offsetof(itemRecord, extended_info) == 36);

// A Windows record, checked as well because playlist requests travel in it.
static_assert(sizeof(COPYDATASTRUCT) == 12, "COPYDATASTRUCT size");
static_assert(offsetof(COPYDATASTRUCT, dwData) == 0);
static_assert(offsetof(COPYDATASTRUCT, cbData) == 4);
static_assert(offsetof(COPYDATASTRUCT, lpData) == 8);
