#include "core/sheet_track_lines.h"

#include <algorithm>
#include <vector>

#include "core/cue_reader.h"
#include "core/cue_scanner.h"

namespace cue {

namespace {

constexpr std::size_t none = std::string_view::npos;

const parsed_track* find_edited(const parsed_sheet& sheet, const track_value_edit& edit) {
    for (const parsed_track& t : sheet.tracks) {
        if (t.sheet_offset == edit.sheet_offset && t.number == edit.number) {
            return &t;
        }
    }
    return nullptr;
}

std::size_t line_begin(std::string_view sheet, std::size_t at) {
    const std::size_t lf = at == 0 ? none : sheet.rfind('\n', at - 1);
    return lf == none ? 0 : lf + 1;
}

// The line end a statement stops at; empty when it stops at the end of the sheet.
std::string_view line_end_of(std::string_view sheet, std::size_t statement_end) {
    if (statement_end == 0 || sheet[statement_end - 1] != '\n') return {};
    const bool cr = statement_end >= 2 && sheet[statement_end - 2] == '\r';
    return sheet.substr(statement_end - (cr ? 2 : 1), cr ? 2 : 1);
}

std::string_view first_line_end(std::string_view sheet) {
    const std::size_t lf = sheet.find('\n');
    if (lf == none || (lf > 0 && sheet[lf - 1] == '\r')) return "\r\n";
    return "\n";
}

std::string value_line(const char* keyword, const std::string& value) {
    return std::string("    ") + keyword + " \"" + value + "\"";
}

// Bytes [begin, end) of the sheet give way to text; begin == end inserts it.
struct change {
    std::size_t begin;
    std::size_t end;
    std::string text;
};

// A TITLE or PERFORMER without a quoted value on its own line that the reader took the next
// line in for (TITLE, then PERFORMER "Bob" read as no value): rewriting the statement would
// remove a line the user wrote. A value quoted on a later line is the statement's own.
bool swallows_a_line(std::string_view sheet, sheet_span statement) {
    std::size_t at = statement.begin;
    while (at < statement.end && is_cue_space(sheet[at])) ++at;
    while (at < statement.end && !is_cue_space(sheet[at])) ++at;  // the keyword
    bool crossed = false;
    while (at < statement.end && is_cue_space(sheet[at])) crossed |= sheet[at++] == '\n';
    return crossed && (at >= statement.end || sheet[at] != '"');
}

// The statement's own line is rewritten; its line end stays.
change replacement(std::string_view sheet, sheet_span statement, const std::string& line) {
    const std::size_t end = statement.end - line_end_of(sheet, statement.end).size();
    return {line_begin(sheet, statement.begin), end, line};
}

// A new line right after the statement that ends at `after`, ended as that one is; after a
// last line without a line end, the sheet's own line end comes first.
change insertion(std::string_view sheet, std::size_t after, const std::string& line) {
    const std::string_view end = line_end_of(sheet, after);
    if (end.empty()) return {after, after, std::string(first_line_end(sheet)) + line};
    return {after, after, line + std::string(end)};
}

std::string applied(std::string_view sheet, std::vector<change> changes) {
    std::stable_sort(changes.begin(), changes.end(),
                     [](const change& a, const change& b) { return a.begin < b.begin; });
    std::string out;
    std::size_t at = 0;
    for (const change& c : changes) {
        out.append(sheet.substr(at, c.begin - at));
        out += c.text;
        at = c.end;
    }
    out.append(sheet.substr(at));
    return out;
}

bool same_place(const parsed_sheet& before, const parsed_track& a, const parsed_sheet& after,
                const parsed_track& b) {
    const auto same_time = [](const std::optional<track_time>& x,
                              const std::optional<track_time>& y) {
        return x.has_value() == y.has_value() &&
               (!x || (x->count == y->count && x->rate == y->rate));
    };
    return a.number == b.number && before.file_value(a) == after.file_value(b) &&
           a.to_audio_end == b.to_audio_end && a.start.count == b.start.count &&
           same_time(a.end, b.end);
}

// The edited track reads its new values, and every track reads as before, apart from the
// values of those that the edited TRACK statement began.
bool reads_back(const parsed_sheet& before, std::string_view edited_bytes,
                const track_value_edit& edit) {
    const parsed_sheet after = parse_sheet(edited_bytes, std::string());
    if (after.tracks.size() != before.tracks.size()) return false;
    // The new line itself must give the value: one the reader swallowed with the line
    // before it could leave an equal value by chance.
    const parsed_track* edited = find_edited(after, edit);
    if (!edited ||
        (edit.title && (!edited->title_statement || edited->title != *edit.title)) ||
        (edit.performer &&
         (!edited->performer_statement || edited->performer != *edit.performer))) {
        return false;
    }
    if (before.album != after.album || before.album_performer != after.album_performer) {
        return false;
    }
    for (std::size_t i = 0; i < before.tracks.size(); ++i) {
        const parsed_track& a = before.tracks[i];
        const parsed_track& b = after.tracks[i];
        if (!same_place(before, a, after, b)) return false;
        if (a.sheet_offset != edit.sheet_offset &&
            (a.title != b.title || a.performer != b.performer)) {
            return false;
        }
    }
    return true;
}

}  // namespace

bool is_writable_value(std::string_view value) {
    return value.find_first_of(std::string_view("\"\r\n\0", 4)) == none;
}

edited_sheet sheet_with_track_values(std::string_view sheet, const track_value_edit& edit) {
    edited_sheet out;
    const parsed_sheet before = parse_sheet(sheet, std::string());
    const parsed_track* track = find_edited(before, edit);
    if (!track) return out;
    out.result = edited_sheet::outcome::not_readable_back;
    if ((edit.title && !is_writable_value(*edit.title)) ||
        (edit.performer && !is_writable_value(*edit.performer))) {
        return out;
    }
    if ((edit.title && track->title_statement &&
         swallows_a_line(sheet, *track->title_statement)) ||
        (edit.performer && track->performer_statement &&
         swallows_a_line(sheet, *track->performer_statement))) {
        return out;
    }
    std::vector<change> changes;
    if (edit.title) {
        const std::string line = value_line("TITLE", *edit.title);
        changes.push_back(track->title_statement
                              ? replacement(sheet, *track->title_statement, line)
                              : insertion(sheet, track->track_statement_end, line));
    }
    if (edit.performer) {
        const std::string line = value_line("PERFORMER", *edit.performer);
        // A new performer follows the title when that line has a line end to follow.
        const std::size_t after =
            track->title_statement &&
                    !line_end_of(sheet, track->title_statement->end).empty()
                ? track->title_statement->end
                : track->track_statement_end;
        changes.push_back(track->performer_statement
                              ? replacement(sheet, *track->performer_statement, line)
                              : insertion(sheet, after, line));
    }
    std::string bytes = applied(sheet, std::move(changes));
    if (!reads_back(before, bytes, edit)) return out;
    out.result = edited_sheet::outcome::edited;
    out.bytes = std::move(bytes);
    return out;
}

}  // namespace cue
