// Where tracks begin and end with a decoder as imprecise as real ones (576-frame blocks, a
// clock 0.5% slow, seeks on a 10 ms grid below the time asked): random track ends of a
// 40-track sheet, each followed by another track of the sheet that is not the next one,
// through the plug-in as built in the stand-in player. Prints the frames of another track
// heard, the frames of the track lost, and the worst lag of a posted end; then what the
// plug-in's output module adds to every Write against writing to the player's output
// directly, in interleaved rounds of one run.
//
// Usage: track_edges_bench [ENDS] (default 1000)
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "fixture_audio.h"
#include "memory_output.h"
#include "player.h"
#include "player_folder.h"

namespace {

constexpr int rate = 44100;
constexpr int tracks = 40;
constexpr int tick_ms = 20;

// Track n starts at about 2 s a track, at CD frames that are not on a whole ms.
long long start_frames(int n) { return (n - 1) * 150LL + (n * 13) % 75; }
long long first_sample(int n) { return start_frames(n) * rate / 75; }
long long end_sample(int n) {
    return n < tracks ? first_sample(n + 1) : (tracks + 1) * 2LL * rate;
}

std::string sheet_text() {
    std::string text = "FILE \"edges.wav\" WAVE\r\n";
    char line[96];
    for (int n = 1; n <= tracks; ++n) {
        const long long frames = start_frames(n);
        std::snprintf(line, sizeof line, "  TRACK %02d AUDIO\r\n    INDEX 01 %02lld:%02lld:%02lld\r\n",
                      n, frames / 75 / 60, frames / 75 % 60, frames % 75);
        text += line;
    }
    return text;
}

std::vector<std::uint32_t> opening(std::size_t back) {
    const auto openings = host::frames_heard_by_opening();
    return back < openings.size() ? openings[openings.size() - 1 - back]
                                   : std::vector<std::uint32_t>{};
}

struct edge_result {
    long long foreign = 0;  // frames of another track heard
    long long lost = 0;     // frames of the track not heard
    int lag_ms = 0;         // of the end posted, after the tick that played the last frame
};

// Track k from a seek shortly before its end, then track j from its start.
edge_result measure(host::player& player, const std::string& sheet, int k, int j) {
    edge_result result;
    player.clear_events();
    player.playlist() = {sheet + "," + std::to_string(k), sheet + "," + std::to_string(j)};
    if (player.play(0) != 0) return {-1, -1, -1};
    const int length = static_cast<int>((end_sample(k) - first_sample(k)) * 1000 / rate);
    const int seek = std::max(length - 120, 0);
    player.quorvel().SetOutputTime(seek);
    const bool done = player.run_until([&] {
        return player.current() == 1 && opening(0).size() >= 2000;
    }, 20000);
    player.stop();
    if (!done) return {-1, -1, -1};

    const std::vector<std::uint32_t> mine = opening(1);
    const std::vector<std::uint32_t> next = opening(0);
    const long long first = first_sample(k), end = end_sample(k);
    for (const std::uint32_t f : mine) result.foreign += f < first || f >= end;
    // From the seek's frame on, every frame to the end once.
    const long long target = first + (static_cast<long long>(seek) * rate + 500) / 1000;
    auto landed = std::find(mine.rbegin(), mine.rend(), static_cast<std::uint32_t>(target));
    long long heard_after = 0;
    if (landed != mine.rend()) {
        for (auto f = landed.base() - 1; f != mine.end(); ++f) heard_after += *f >= target && *f < end;
    }
    result.lost += end - target - heard_after;
    const long long next_first = first_sample(j), next_end = end_sample(j);
    for (std::size_t i = 0; i < 2000 && i < next.size(); ++i) {
        result.foreign += next[i] < next_first || next[i] >= next_end;
    }
    if (!next.empty() && next.front() > next_first) result.lost += next.front() - next_first;

    // The poll of the tick that played the last frame, and the end the player received.
    const auto last = std::find(mine.rbegin(), mine.rend(), static_cast<std::uint32_t>(end - 1));
    const long long needed = last == mine.rend() ? static_cast<long long>(mine.size())
                                                 : static_cast<long long>(mine.rend() - last);
    const auto& events = player.events();
    const auto heard = std::find_if(events.begin(), events.end(), [&](const auto& e) {
        return e.kind == host::player_event::poll && e.index == 0 && e.played_frames >= needed;
    });
    const auto posted = std::find_if(events.begin(), events.end(), [](const auto& e) {
        return e.kind == host::player_event::end_of_file;
    });
    if (heard == events.end() || posted == events.end()) return {-1, -1, -1};
    const auto polls_between = std::count_if(heard + 1, posted, [](const auto& e) {
        return e.kind == host::player_event::poll;
    });
    result.lag_ms = posted < heard ? -tick_ms : static_cast<int>(polls_between) * tick_ms;
    return result;
}

// An output as lean as a sound card's driver: a lock and a copy into its ring.
CRITICAL_SECTION ring_lock;
std::vector<char> ring(1 << 20);
std::size_t ring_at = 0;

void WA_CDECL nothing_hwnd(HWND) {}
void WA_CDECL nothing() {}
int WA_CDECL ring_open(int, int, int, int, int) { return 0; }
int WA_CDECL ring_write(char* buffer, int length) {
    EnterCriticalSection(&ring_lock);
    const std::size_t n = static_cast<std::size_t>(length);
    if (ring_at + n > ring.size()) ring_at = 0;
    std::memcpy(ring.data() + ring_at, buffer, n);
    ring_at += n;
    LeaveCriticalSection(&ring_lock);
    return 0;
}
int WA_CDECL ring_room() { return 1 << 20; }
int WA_CDECL ring_none() { return 0; }
int WA_CDECL ring_pause(int) { return 0; }
void WA_CDECL ring_value(int) {}
Out_Module ring_output = {OUT_MODULE_VERSION, const_cast<char*>("a driver-like output (a lock and a copy)"), 0, nullptr,
                          nullptr, nothing_hwnd, nothing_hwnd, nothing, nothing, ring_open,
                          nothing, ring_write, ring_room, ring_none, ring_pause, ring_value,
                          ring_value, ring_value, ring_none, ring_none};

using clock_type = std::chrono::steady_clock;

double round_ns(Out_Module& out, std::vector<char>& block, int writes) {
    const auto start = clock_type::now();
    for (int i = 0; i < writes; ++i) out.Write(block.data(), static_cast<int>(block.size()));
    const std::chrono::duration<double, std::nano> spent = clock_type::now() - start;
    return spent.count() / writes;
}

struct spread {
    double median, low, high;
};

spread of(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return {values[values.size() / 2], values[values.size() / 4], values[values.size() * 3 / 4]};
}

}  // namespace

int main(int argc, char** argv) {
    const int ends = argc > 1 ? std::atoi(argv[1]) : 1000;
    if (ends <= 0) {
        std::fprintf(stderr, "usage: track_edges_bench [ENDS]\n");
        return 2;
    }
    host::player_folder folder;
    folder.add_plugin("fixture_imprecise_decoder.dll", "in_fixture.dll");
    folder.set_setting("quorvel", "ignore_errors", "true");
    const std::string sheet = folder.write_file("music\\edges.cue", sheet_text());
    fixture::audio_format format;
    format.sample_rate = rate;
    format.frames = static_cast<std::uint32_t>(end_sample(tracks));
    folder.write_file("music\\edges.wav", fixture::audio_header(format));
    host::player_options options;
    options.tick_ms = tick_ms;
    options.timer_ms = 1;
    host::player player(folder, options);

    std::mt19937 random(20261226);
    std::uniform_int_distribution<int> pick(1, tracks);
    long long foreign = 0, lost = 0, failed = 0;
    int worst_lag = 0;
    for (int i = 0; i < ends; ++i) {
        const int k = pick(random);
        int j = pick(random);
        while (j == k + 1 || j == k) j = pick(random);
        const edge_result r = measure(player, sheet, k, j);
        if (r.lag_ms < 0 && r.foreign < 0) {
            ++failed;
            continue;
        }
        foreign += r.foreign;
        lost += r.lost;
        worst_lag = std::max(worst_lag, r.lag_ms);
    }
    std::printf("%d track ends and starts of a %d-track sheet at %d Hz, %d ms a timer tick\n",
                ends, tracks, rate, tick_ms);
    std::printf("  frames of another track heard: %lld\n", foreign);
    std::printf("  frames of the track lost:      %lld\n", lost);
    std::printf("  worst lag of a posted end:     %d ms\n", worst_lag);
    if (failed) std::printf("  ends that did not complete:    %lld\n", failed);

    // The output module as a delegate sees it, in front of two outputs: a driver-like one,
    // and the stand-in player's own.
    player.playlist() = {sheet + ",1"};
    player.play(0);
    Out_Module* ours = player.input("in_fixture.dll")->record->outMod;
    player.stop();
    InitializeCriticalSection(&ring_lock);
    std::vector<char> block(576 * 4, 1);
    constexpr int rounds = 31, writes = 100;  // 100 blocks stay inside track 1
    std::printf("Write of %zu bytes, %d interleaved rounds of %d, median (quartiles) per call:\n",
                block.size(), rounds, writes);
    for (Out_Module* output : {&ring_output, &player.output()}) {
        player.quorvel().outMod = output;
        ours->Open(rate, 2, 16, -1, -1);
        std::vector<double> through, direct;
        for (int round = 0; round < rounds; ++round) {
            ours->Flush(0);
            output->Flush(0);
            if (round % 2) direct.push_back(round_ns(*output, block, writes));
            output->Flush(0);
            through.push_back(round_ns(*ours, block, writes));
            output->Flush(0);
            if (round % 2 == 0) direct.push_back(round_ns(*output, block, writes));
        }
        ours->Close();
        const spread t = of(through), d = of(direct);
        std::printf("  %s\n", output->description);
        std::printf("    through the output module: %7.1f ns (%.1f to %.1f)\n", t.median, t.low, t.high);
        std::printf("    to the output directly:    %7.1f ns (%.1f to %.1f)\n", d.median, d.low, d.high);
        std::printf("    ratio:                     %7.3f\n", t.median / d.median);
    }
    player.quorvel().outMod = &player.output();
    return failed ? 1 : 0;
}
