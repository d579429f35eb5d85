// Track addresses over any bytes, narrow and wide, and the round trip of a made address.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/track_address.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    if (size == 0) return 0;
    const bool flac_sheets = (bytes[0] & 1) != 0;
    const std::string name(reinterpret_cast<const char*>(bytes) + 1, size - 1);
    const std::string text = name.c_str();  // as the player passes it, up to a NUL
    cue::is_track_address(text.c_str(), flac_sheets);
    std::wstring wide;
    for (std::size_t i = 1; i + 1 < size; i += 2) {
        wide += static_cast<wchar_t>(bytes[i] | (bytes[i + 1] << 8));
    }
    cue::is_track_address(wide.c_str(), flac_sheets);

    const cue::split_address split = cue::split_track_address(text);
    // The path is the whole name or what stands before its last comma; 0 is never a number.
    if (split.number == 0) std::abort();
    if (split.sheet_path != text && split.sheet_path != text.substr(0, text.rfind(','))) {
        std::abort();
    }
    // A view of the input's own bytes, which end exactly there, splits as its copy does.
    const cue::address_view view = cue::split_track_address_view(
        std::string_view(reinterpret_cast<const char*>(bytes) + 1, size - 1));
    const cue::split_address copied = cue::split_track_address(name);
    if (view.sheet_path != copied.sheet_path || view.number != copied.number) std::abort();
    if (split.number > 0) {
        const std::string made = cue::make_track_address(split.sheet_path, split.number);
        const cue::split_address again = cue::split_track_address(made);
        if (again.sheet_path != split.sheet_path || again.number != split.number) std::abort();
    }
    return 0;
}
