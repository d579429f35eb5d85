#include "core/sheet_track_lines.h"

#include "core/cue_scanner.h"

namespace cue {

namespace {

std::string upper_ascii(std::string word) {
    for (char& c : word) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return word;
}

// A last line without a line end counts as a line; the end of a last line ending in LF
// starts none.
std::vector<std::string> split_lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t begin = 0;
    while (begin < text.size()) {
        std::size_t end = text.find('\n', begin);
        if (end == std::string::npos) end = text.size();
        std::size_t stop = end;
        if (stop > begin && text[stop - 1] == '\r') --stop;
        lines.push_back(text.substr(begin, stop - begin));
        begin = end + 1;
    }
    return lines;
}

std::string value_line(const char* keyword, const std::string& value) {
    return std::string("    ") + keyword + " \"" + value + "\"";
}

}  // namespace

std::optional<std::vector<std::string>> lines_with_track_values(const std::string& sheet_text,
                                                                const std::string& title,
                                                                const std::string& performer,
                                                                int n) {
    const std::string title_line = value_line("TITLE", title);
    const std::string performer_line = value_line("PERFORMER", performer);
    std::vector<std::string> out;
    bool in_target = false;
    bool found = false;
    bool title_written = false;
    bool performer_written = false;
    const auto close_target = [&] {
        if (in_target && !title_written) out.push_back(title_line);
        if (in_target && !performer_written) out.push_back(performer_line);
    };
    for (const std::string& line : split_lines(sheet_text)) {
        cue_scanner scanner(line.data(), line.data() + line.size());
        scanner.skip_space();
        const std::string keyword = upper_ascii(scanner.read_word());
        if (keyword == "TRACK") {
            close_target();
            out.push_back(line);
            in_target = scanner.read_track_number() == n;
            if (in_target) found = true;
        } else if (keyword == "PERFORMER" && in_target) {
            out.push_back(performer_line);
            performer_written = true;
        } else if (keyword == "TITLE" && in_target) {
            out.push_back(title_line);
            title_written = true;
        } else {
            out.push_back(line);
        }
    }
    if (!found) return std::nullopt;
    close_target();
    return out;
}

}  // namespace cue
