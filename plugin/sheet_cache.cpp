#include "plugin/sheet_cache.h"

#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include "core/cue_reader.h"
#include "core/held_sheets.h"
#include "platform/file_bytes.h"
#include "platform/file_change.h"
#include "platform/worker_thread.h"
#include "plugin/sheet_resolver.h"

namespace cue {

namespace {

using track_map = std::map<int, track>;

std::mutex cache_lock;
held_sheets sheet_cache(sheet_cache_bytes);
// Counts forget_sheet calls: a resolution that began before one may have read the sheet
// before it was rewritten, so its tracks answer the caller but are not kept.
unsigned long long forgotten = 0;
// Checks of held sheets past their trust; it ends after some idle seconds, and at Quit.
void gather_and_run_checks();
worker_thread sheet_checks(&gather_and_run_checks, 10000);

// The sheets this thread is resolving, innermost first. A delegate asked for a length may
// call the player, which asks us about a track of that very sheet: the answer is "not
// found" rather than a second resolution inside the first.
struct resolution {
    const std::string& sheet_path;
    const resolution* outer;
};
thread_local const resolution* resolving = nullptr;

bool is_resolving(const std::string& sheet_path) {
    for (const resolution* r = resolving; r; r = r->outer) {
        if (r->sheet_path == sheet_path) return true;
    }
    return false;
}

class resolution_scope {
public:
    explicit resolution_scope(const std::string& sheet_path) : entry_{sheet_path, resolving} {
        resolving = &entry_;
    }
    ~resolution_scope() { resolving = entry_.outer; }
    resolution_scope(const resolution_scope&) = delete;
    resolution_scope& operator=(const resolution_scope&) = delete;

private:
    resolution entry_;
};

// A held reading due for a look at the files it rests on.
struct due_check {
    std::string sheet_path;
    held_tracks reading;
    file_stamp stamp;
    reading_basis basis;
    bool unchanged = false;  // what the look found
};
std::vector<due_check> checks_due;  // under the lock
constexpr DWORD check_gathering_ms = 50;
constexpr std::size_t max_checks_due = 10000;

// Whether the files a reading rests on are as they were: the sheet and every audio file
// whose length it measured, and no audio file it names missing (it may have turned up).
bool unchanged(const due_check& check) {
    if (check.basis.audio_missing || file_stamp_of(check.sheet_path) != check.stamp) return false;
    for (const auto& [audio, measured] : check.basis.measured_audio) {
        if (file_stamp_of(audio) != measured) return false;
    }
    return true;
}

// Under the lock: trusts the reading again from `looked_at` when the look found its files
// unchanged, and otherwise drops it, so that the next look-up reads the sheet again. A
// reading replaced or dropped meanwhile is left as it is.
void apply_check(const due_check& check, std::uint64_t looked_at) {
    held_sheet* held = sheet_cache.find(check.sheet_path);
    if (!held || held->tracks != check.reading) return;
    if (check.unchanged) {
        held->checked(looked_at);
    } else {
        sheet_cache.erase(check.sheet_path);
    }
}

// Takes every check due, looks at the files with no lock held, and applies what the looks
// found under the lock, once for them all; until no check is due.
void run_checks() {
    for (;;) {
        std::vector<due_check> due;
        {
            std::lock_guard<std::mutex> hold(cache_lock);
            due.swap(checks_due);
        }
        if (due.empty()) return;
        const std::uint64_t looked_at = clock_ms();
        for (due_check& check : due) check.unchanged = unchanged(check);
        std::lock_guard<std::mutex> hold(cache_lock);
        for (const due_check& check : due) apply_check(check, looked_at);
    }
}

// The work of the checks' thread. A playlist drawn asks for many checks at once: they are
// taken together, once the player's thread is done asking.
void gather_and_run_checks() {
    Sleep(check_gathering_ms);
    run_checks();
}

// Answers use(tracks, by_number), called under the lock with the sheet's held snapshot and
// its index (a reading that is not kept, with no lock), resolving the sheet first, outside
// the lock, when it is not held. A held sheet past its trust but found unchanged less than
// sheet_grace_ms ago is answered as held, and its files are looked at on the checks' thread
// meanwhile: a playlist drawn again and again never waits for the disk. One found unchanged
// longer ago (however often its check was asked for) is looked at first, on this thread,
// so that no answer rests on a check older than the grace and what is played or shown
// after a pause is what is on disk. A sheet without tracks is held like any other; one
// whose file cannot be opened is not held, and answers an empty (null) handle as a sheet
// being resolved on this thread does. A held sheet is answered without a copy of its path.
template <class Handle, class Use>
Handle with_sheet(std::string_view sheet_view, Use use) {
    if (sheet_view.empty()) return nullptr;
    unsigned long long forgotten_before = 0;
    std::optional<due_check> check_now;
    {
        bool answered = false;  // as held, its check made behind the answer
        Handle answer;
        {
            const std::uint64_t now = clock_ms();
            std::lock_guard<std::mutex> hold(cache_lock);
            held_sheet* held = sheet_cache.find(sheet_view);
            if (held && held->trusted_at(now, sheet_trusted_ms) &&
                held->checked_within(now, sheet_grace_ms)) {
                return use(held->tracks, held->by_number);
            }
            if (held) {
                const auto check = [&] {
                    return due_check{std::string(sheet_view), held->tracks, held->stamp,
                                     held->basis};
                };
                if (!held->checked_within(now, sheet_grace_ms)) {
                    check_now = check();
                } else {
                    // Checks that cannot be made as fast as they are asked for stop being
                    // asked: the grace runs out, and the look-ups make them.
                    if (checks_due.size() < max_checks_due) {
                        checks_due.push_back(check());
                        // Trusted again while the check is due, so that it is asked for
                        // once a trust.
                        held->check_asked(now);
                    }
                    answer = use(held->tracks, held->by_number);
                    answered = true;
                }
            }
            forgotten_before = forgotten;
        }
        // Without a thread the checks are made here.
        if (answered && !sheet_checks.wake()) run_checks();
        if (answered) return answer;
    }
    if (check_now) {
        const std::uint64_t looked_at = clock_ms();
        check_now->unchanged = unchanged(*check_now);
        std::lock_guard<std::mutex> hold(cache_lock);
        apply_check(*check_now, looked_at);
        if (held_sheet* held = sheet_cache.find(sheet_view)) {
            return use(held->tracks, held->by_number);
        }
        forgotten_before = forgotten;
    }
    const std::string sheet_path(sheet_view);
    if (is_resolving(sheet_path)) return nullptr;
    std::optional<track_map> tracks;
    std::optional<file_stamp> stamp;
    reading_basis basis;
    {
        resolution_scope scope(sheet_path);
        tracks = resolve_sheet(sheet_path, stamp, basis);
    }
    if (!tracks) return nullptr;
    held_tracks snapshot = std::make_shared<const track_map>(std::move(*tracks));
    const std::uint64_t now = clock_ms();
    {
        std::lock_guard<std::mutex> hold(cache_lock);
        if (forgotten == forgotten_before) {
            // The stamp is the file's before its bytes were read: a later change is seen at
            // the next check. A sheet whose stamp is unknown is read again at its first check.
            held_sheet read;
            read.tracks = std::move(snapshot);
            read.stamp = stamp.value_or(file_stamp{});
            read.checked_at = now;
            read.basis = std::move(basis);
            const held_sheet& held = sheet_cache.insert(sheet_path, std::move(read));
            return use(held.tracks, held.by_number);
        }
    }
    // Not kept, and no one else has it: answered, with an index of its own, without the lock.
    return use(snapshot, track_index(*snapshot));
}

}  // namespace

held_track find_track(std::string_view sheet_path, int number) {
    return with_sheet<held_track>(
        sheet_path, [number](const held_tracks& tracks, const track_index& by_number) {
            const track* found = by_number.find(number);
            // An alias into the snapshot: one count taken, no text copied.
            return found ? held_track(tracks, found) : held_track();
        });
}

held_tracks sheet_tracks(const std::string& sheet_path) {
    return with_sheet<held_tracks>(
        sheet_path, [](const held_tracks& tracks, const track_index& by_number) {
            return by_number.find(1) ? tracks : held_tracks();
        });
}

std::vector<int> list_sheet_tracks(const std::string& sheet_path) {
    std::string bytes;
    if (read_file_bytes(sheet_path, max_sheet_bytes, bytes) != file_read::read) return {};
    return list_track_numbers(bytes);
}

void stop_sheet_checks() { sheet_checks.stop(1000); }

void forget_all_sheets() {
    std::lock_guard<std::mutex> hold(cache_lock);
    ++forgotten;
    sheet_cache.clear();
}

void forget_sheet(const std::string& sheet_path) {
    std::lock_guard<std::mutex> hold(cache_lock);
    ++forgotten;
    sheet_cache.erase(sheet_path);
}

}  // namespace cue
