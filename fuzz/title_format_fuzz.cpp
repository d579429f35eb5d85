// Title patterns over any bytes: the input is split at NUL bytes into the pattern and the
// record's texts.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/title_format.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    std::vector<std::string> parts(1);
    for (std::size_t i = 0; i < size; ++i) {
        if (bytes[i] == 0 && parts.size() < 5) {
            parts.emplace_back();
        } else {
            parts.back() += static_cast<char>(bytes[i]);
        }
    }
    parts.resize(5);
    cue::track record;
    record.performer = parts[1];
    record.title = parts[2];
    record.album = parts[3];
    record.file_name = parts[4];
    record.number = static_cast<int>(size) - 100;
    const std::string title = cue::format_title(record, parts[0]);
    // Each placeholder costs at least two characters of the pattern and gives at most its
    // longest value or "Unknown".
    std::size_t longest = 11;  // "Unknown" and the digits of the number
    for (std::size_t i = 1; i < parts.size(); ++i) longest = std::max(longest, parts[i].size());
    if (title.size() > parts[0].size() * (longest + 1)) std::abort();
    return 0;
}
