// The sheet writer's edit of one track over any sheet: it finds every track the reader
// gives, and an edit it makes reads back as written while every byte outside the edited
// lines comes back as it was.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "core/cue_reader.h"
#include "core/sheet_track_lines.h"

namespace {

const cue::parsed_track* find(const cue::parsed_sheet& sheet, std::size_t offset, int number) {
    for (const cue::parsed_track& t : sheet.tracks) {
        if (t.sheet_offset == offset && t.number == number) return &t;
    }
    return nullptr;
}

std::size_t line_begin(const std::string& text, std::size_t at) {
    const std::size_t lf = at == 0 ? std::string::npos : text.rfind('\n', at - 1);
    return lf == std::string::npos ? 0 : lf + 1;
}

// The text without the whole lines of the given statements.
std::string without(std::string text, std::optional<cue::sheet_span> a,
                    std::optional<cue::sheet_span> b) {
    if (a && b && b->begin < a->begin) std::swap(a, b);
    for (const auto& span : {b, a}) {
        if (!span) continue;
        const std::size_t from = line_begin(text, span->begin);
        text.erase(from, span->end - from);
    }
    return text;
}

void check(const std::string& sheet, unsigned choice, const std::string& value) {
    const cue::parsed_sheet before = cue::parse_sheet(sheet, std::string());
    if (before.tracks.empty()) return;
    const cue::parsed_track& chosen = before.tracks[(choice >> 2) % before.tracks.size()];
    cue::track_value_edit edit;
    edit.sheet_offset = chosen.sheet_offset;
    edit.number = chosen.number;
    // A TRACK statement may give two tracks; the first is the one edited.
    const cue::parsed_track& target = *find(before, edit.sheet_offset, edit.number);
    if (choice & 1 || !(choice & 2)) edit.title = value;
    if (choice & 2) edit.performer = value + "p";
    const cue::edited_sheet edited = cue::sheet_with_track_values(sheet, edit);
    if (edited.result == cue::edited_sheet::outcome::no_such_track) std::abort();
    if (edited.result != cue::edited_sheet::outcome::edited) return;

    const cue::parsed_sheet after = cue::parse_sheet(edited.bytes, std::string());
    const cue::parsed_track* changed = find(after, edit.sheet_offset, edit.number);
    if (!changed || (edit.title && changed->title != *edit.title) ||
        (edit.performer && changed->performer != *edit.performer)) {
        std::abort();
    }
    const auto edited_only = [&edit](const cue::parsed_track& t, bool title) {
        const bool asked = title ? edit.title.has_value() : edit.performer.has_value();
        const auto& span = title ? t.title_statement : t.performer_statement;
        return asked ? span : std::nullopt;
    };
    const std::string kept_before =
        without(sheet, edited_only(target, true), edited_only(target, false));
    const std::string kept_after =
        without(edited.bytes, edited_only(*changed, true), edited_only(*changed, false));
    // A line added after a last line without a line end brings one.
    if (kept_after != kept_before && kept_after != kept_before + "\n" &&
        kept_after != kept_before + "\r\n") {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    if (size < 2) return 0;
    const unsigned choice = bytes[0];
    const std::size_t length = bytes[1] % 24;
    if (size < 2 + length) return 0;
    std::string value(reinterpret_cast<const char*>(bytes) + 2, length);
    for (char& c : value) {
        if (!cue::is_writable_value(std::string_view(&c, 1))) c = '_';
    }
    check(std::string(reinterpret_cast<const char*>(bytes) + 2 + length, size - 2 - length),
          choice, value);
    return 0;
}
