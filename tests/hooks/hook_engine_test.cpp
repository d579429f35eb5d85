// The hooking engine on functions placed in executable memory by the test: the patched
// function reaches the replacement, the trampoline performs the original, branches among
// the moved instructions still lead where they led, refused functions stay untouched, and
// threads that run the function while it is patched go on unharmed.
#include "platform/hook_function.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/trampoline_code.h"
#include "platform/code_writing.h"
#include "platform/trampoline_areas.h"

namespace {

using bytes = std::vector<unsigned char>;
using int_function = int (*)(int);

// Code copied into a page of its own, executable and readable as functions are.
class code_page {
public:
    // Short code is padded to 256 bytes with int3, so a stray jump traps instead of running on;
    // longer code would be cut there. The page is writable only while it is filled and then
    // becomes execute-read, so a hook has to lift and restore the protection itself.
    explicit code_page(bytes code) {
        code.resize(256, 0xCC);
        page_ = static_cast<unsigned char*>(
            VirtualAlloc(nullptr, 4096, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
        std::memcpy(page_, code.data(), code.size());
        DWORD previous = 0;
        VirtualProtect(page_, 4096, PAGE_EXECUTE_READ, &previous);
    }
    // MEM_RELEASE needs the base address and a size of 0. A trampoline made for this code jumps
    // back into the page, so it must not be called after this.
    ~code_page() { VirtualFree(page_, 0, MEM_RELEASE); }
    code_page(const code_page&) = delete;
    code_page& operator=(const code_page&) = delete;

    unsigned char* at() const { return page_; }
    int_function function() const { return reinterpret_cast<int_function>(page_); }
    // A copy, so that bytes taken before and after a hook can be compared.
    bytes content(std::size_t count) const { return bytes(page_, page_ + count); }

private:
    unsigned char* page_ = nullptr;
};

// The protection of the page that holds the address; 0 when the query fails, because the structure
// starts zeroed.
DWORD protection_of(const void* at) {
    MEMORY_BASIC_INFORMATION memory{};
    VirtualQuery(at, &memory, sizeof memory);
    return memory.Protect;
}

std::uint32_t address_of(const void* at) {
    return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(at));
}

// The trampoline that replacement calls. It is shared by the tests, so a test must set it before
// it calls a hooked function, or replacement would call null or a trampoline of an earlier test.
int_function original = nullptr;

// The sum shows that both parts ran: for a function that returns 7, 1007 means replacement and
// original, a bare 7 that the hook was not reached.
int replacement(int argument) { return 1000 + original(argument); }

void* code_of(int_function function) { return reinterpret_cast<void*>(function); }

// Fills the gap up to the offset with int3, so a branch that lands short of its target traps. The
// code must not be longer than the offset, or resize cuts it. For EB 04 the jump ends at 2 and
// leads to 2 + 4 = 6, where the tail is put.
bytes at_offset(bytes code, std::size_t offset, const bytes& tail) {
    code.resize(offset, 0xCC);
    code.insert(code.end(), tail.begin(), tail.end());
    return code;
}

// The argument lies just above the return address, at esp + 4, and is read without a frame. In the
// called form a second return address has been pushed, which moves it to esp + 8.
const bytes return_argument{0x8B, 0x44, 0x24, 0x04, 0xC3};        // mov eax, [esp+4]; ret
const bytes return_argument_called{0x8B, 0x44, 0x24, 0x08, 0xC3};  // the same, one call deeper

struct function_case {
    const char* what;
    bytes code;
    int result_for_7;  // of the function unhooked
};

// Relative branches cannot just be copied, as their displacement counts from where they stand, and
// a one-byte one reaches at most 127 bytes ahead. Near call: E8 ends at 5 and leads to 5 + 0x0B =
// 0x10, which returns 7; the inc after it makes 8. Condition not taken: xor sets the zero flag, so
// jnz falls through to inc and gives 1; the 99 at 4 + 0x10 = 0x14 would betray a reversed
// condition.
const function_case function_cases[] = {
    {"hot-patch prologue", {0x8B, 0xFF, 0x55, 0x8B, 0xEC, 0x8B, 0x45, 0x08, 0x5D, 0xC3}, 7},
    {"short jump", at_offset({0xEB, 0x04}, 6, return_argument), 7},
    {"short condition taken", at_offset({0x31, 0xC0, 0x74, 0x04}, 8, return_argument), 7},
    {"short condition not taken",
     at_offset({0x31, 0xC0, 0x75, 0x10, 0x40, 0xC3}, 0x14, {0xB8, 0x63, 0x00, 0x00, 0x00, 0xC3}),
     1},
    {"near call", at_offset({0xE8, 0x0B, 0x00, 0x00, 0x00, 0x40, 0xC3}, 0x10,
                            return_argument_called),
     8},
    {"near jump", at_offset({0xE9, 0x0B, 0x00, 0x00, 0x00}, 0x10, return_argument), 7},
    {"near condition", at_offset({0x31, 0xC0, 0x0F, 0x84, 0x08, 0x00, 0x00, 0x00}, 0x10,
                                 return_argument),
     7},
};

// Shows the case by its label in failures instead of by its raw bytes.
void PrintTo(const function_case& c, std::ostream* out) { *out << c.what; }

class hooked_function : public ::testing::TestWithParam<function_case> {};

TEST_P(hooked_function, reaches_the_replacement_and_the_original_through_the_trampoline) {
    const function_case& c = GetParam();
    const code_page target(c.code);
    // Runs the code unhooked first, so that a mistake in the byte table is not taken for one in
    // the hook.
    ASSERT_EQ(target.function()(7), c.result_for_7) << "the function as written";
    void* trampoline = cue::new_trampoline_area(0);
    // Set before the hook goes in, because from then on a call of the target leads through
    // replacement to this pointer.
    original = reinterpret_cast<int_function>(trampoline);

    ASSERT_EQ(cue::hook_code(target.at(), code_of(replacement), trampoline), 1);
    EXPECT_EQ(target.function()(7), 1000 + c.result_for_7);
    EXPECT_EQ(original(7), c.result_for_7) << "the trampoline performs the original";

    const auto jump = cue::relative_jump(address_of(target.at()), address_of(code_of(replacement)));
    EXPECT_EQ(target.content(5), bytes(jump.begin(), jump.end()));
    EXPECT_EQ(bytes(c.code.begin() + 5, c.code.end()),
              bytes(target.at() + 5, target.at() + c.code.size()))
        << "only the first five bytes change";
    // Both pages must be back at execute-read, although the hook had to write to them.
    EXPECT_EQ(protection_of(target.at()), static_cast<DWORD>(PAGE_EXECUTE_READ));
    EXPECT_EQ(protection_of(trampoline), static_cast<DWORD>(PAGE_EXECUTE_READ));
}

INSTANTIATE_TEST_SUITE_P(table, hooked_function, ::testing::ValuesIn(function_cases),
                         [](const ::testing::TestParamInfo<function_case>& param) {
                             std::string name = param.param.what;
                             for (char& ch : name) {
                                 // The labels in the table hold letters, spaces and hyphens, and a
                                 // test name may not hold the last two.
                                 if (ch == ' ' || ch == '-') ch = '_';
                             }
                             return name;
                         });

// The prologue's instructions are 2, 1 and 2 bytes long, so they end exactly at byte five and move
// without change. The jump back follows at trampoline + 5, and ten bytes of the area are used in
// all.
TEST(hook_code, moves_the_hot_patch_prologue_and_jumps_back_after_it) {
    const code_page target({0x8B, 0xFF, 0x55, 0x8B, 0xEC, 0x8B, 0x45, 0x08, 0x5D, 0xC3});
    auto* trampoline = static_cast<unsigned char*>(cue::new_trampoline_area(0));
    ASSERT_EQ(cue::hook_code(target.at(), code_of(replacement), trampoline), 1);
    const auto back = cue::relative_jump(address_of(trampoline + 5), address_of(target.at() + 5));
    bytes expected{0x8B, 0xFF, 0x55, 0x8B, 0xEC};
    expected.insert(expected.end(), back.begin(), back.end());
    EXPECT_EQ(bytes(trampoline, trampoline + 10), expected);
    const auto rest = cue::placeholder_body(0);
    EXPECT_EQ(bytes(trampoline + 10, trampoline + cue::trampoline_size),
              bytes(rest.begin() + 10, rest.end()))
        << "the placeholder's tail stays";
}

struct refused_case {
    const char* what;
    bytes code;
};

// Each of these returns its argument when run, so the refusal concerns moving it, not running it.
// In the loop case ecx goes from 0 to 0xFFFFFFFF, so loop jumps to 4 + 2 = 6; that instruction has
// a short form only. EB 00 leads to offset 2, inside the five bytes the hook would overwrite.
const refused_case refused_cases[] = {
    {"test al, al", {0x84, 0xC0, 0x8B, 0x44, 0x24, 0x04, 0xC3}},
    {"loop", at_offset({0x31, 0xC9, 0xE2, 0x02}, 6, return_argument)},
    {"jump into the moved bytes", {0xEB, 0x00, 0x8B, 0x44, 0x24, 0x04, 0xC3}},
};

TEST(hook_code, refused_functions_and_their_trampolines_stay_untouched) {
    for (const refused_case& c : refused_cases) {
        const code_page target(c.code);
        auto* trampoline = static_cast<unsigned char*>(cue::new_trampoline_area(4));
        // Taken before the call, since a refusal must leave even the trampoline as it was, not
        // half filled.
        const bytes trampoline_before(trampoline, trampoline + cue::trampoline_size);
        EXPECT_EQ(cue::hook_code(target.at(), code_of(replacement), trampoline), 0) << c.what;
        EXPECT_EQ(target.content(c.code.size()), c.code) << c.what;
        EXPECT_EQ(bytes(trampoline, trampoline + cue::trampoline_size), trampoline_before)
            << c.what;
        EXPECT_EQ(target.function()(7), 7) << c.what;
    }
}

// When the trampoline handed in begins with a jump, the hook fills the place that jump leads to.
// Calling the jumping page then passes through the area to the moved prologue and back to the
// target, which gives 1000 + 7.
TEST(hook_code, a_trampoline_that_jumps_is_replaced_by_its_destination) {
    const code_page target({0x8B, 0xFF, 0x55, 0x8B, 0xEC, 0x8B, 0x45, 0x08, 0x5D, 0xC3});
    auto* area = static_cast<unsigned char*>(cue::new_trampoline_area(0));
    const code_page jumping({});
    const auto to_area = cue::relative_jump(address_of(jumping.at()), address_of(area));
    // The page is already execute-read, so a plain copy would fault; write_code is used to write
    // there.
    ASSERT_TRUE(cue::write_code(jumping.at(), to_area.data(), to_area.size()));
    original = jumping.function();

    ASSERT_EQ(cue::hook_code(target.at(), code_of(replacement), jumping.at()), 1);
    EXPECT_EQ(jumping.content(5), bytes(to_area.begin(), to_area.end())) << "the jump stays";
    EXPECT_EQ(bytes(area, area + 5), (bytes{0x8B, 0xFF, 0x55, 0x8B, 0xEC}));
    EXPECT_EQ(target.function()(7), 1007);
}

// Leaves out the replacement, the trampoline and the target in turn. The target is compared
// afterwards because the first two calls had a real function they could have damaged.
TEST(hook_code, nothing_to_hook_with_gives_0) {
    const code_page target(return_argument);
    void* trampoline = cue::new_trampoline_area(0);
    EXPECT_EQ(cue::hook_code(target.at(), nullptr, trampoline), 0);
    EXPECT_EQ(cue::hook_code(target.at(), code_of(replacement), nullptr), 0);
    EXPECT_EQ(cue::hook_code(nullptr, code_of(replacement), trampoline), 0);
    EXPECT_EQ(target.content(return_argument.size()), return_argument);
}

TEST(hook_function, a_module_not_loaded_gives_0_and_stays_unloaded) {
    // A precondition: if something in the process had loaded the module already, the test would
    // show nothing about modules that are absent. The same check at the end shows that the hook
    // did not load it.
    ASSERT_EQ(GetModuleHandleA("comdlg32.dll"), nullptr);
    void* trampoline = cue::new_trampoline_area(4);
    EXPECT_EQ(cue::hook_function("comdlg32.dll", "GetOpenFileNameA", code_of(replacement),
                                 trampoline),
              0);
    EXPECT_EQ(GetModuleHandleA("comdlg32.dll"), nullptr);
}

// kernel32 is loaded in every Windows process, so the lookup of the export is what fails here.
TEST(hook_function, an_export_the_module_lacks_gives_0) {
    void* trampoline = cue::new_trampoline_area(4);
    EXPECT_EQ(cue::hook_function("kernel32.dll", "NoSuchFunction", code_of(replacement),
                                 trampoline),
              0);
}

// Runs code at `start` on a thread of its own; the code never returns by itself.
HANDLE run_thread(const unsigned char* start) {
    // The caller owns the handle. If no thread could be created it is null, and stands_inside then
    // answers false.
    return CreateThread(nullptr, 0, reinterpret_cast<LPTHREAD_START_ROUTINE>(start), nullptr, 0,
                        nullptr);
}

// A thread's context is reliable only while it is suspended, so it is read between suspending and
// resuming, and the thread is resumed even if the read failed. The 256 bytes are the length to
// which the test code is padded.
bool stands_inside(HANDLE thread, const unsigned char* code) {
    if (SuspendThread(thread) == static_cast<DWORD>(-1)) return false;
    CONTEXT context{};
    context.ContextFlags = CONTEXT_CONTROL;
    const bool read = GetThreadContext(thread, &context) != FALSE;
    ResumeThread(thread);
    const auto at = reinterpret_cast<const unsigned char*>(static_cast<std::uintptr_t>(context.Eip));
    return read && at >= code && at < code + 256;
}

// Until every thread runs the code (false after a few seconds).
bool all_inside(const std::vector<HANDLE>& threads, const unsigned char* code) {
    // 500 tries with 10 ms between them make about five seconds. After the first thread found
    // outside, the rest of that pass is skipped.
    for (int tries = 0; tries < 500; ++tries) {
        bool all = true;
        for (HANDLE thread : threads) all = all && stands_inside(thread, code);
        if (all) return true;
        Sleep(10);
    }
    return false;
}

// The loops have no way out of their own, hence the termination. TerminateThread may return before
// the thread has ended, so the wait is needed before the memory it runs in is released.
void end_threads(const std::vector<HANDLE>& threads) {
    for (HANDLE thread : threads) {
        TerminateThread(thread, 1);
        WaitForSingleObject(thread, INFINITE);
        CloseHandle(thread);
    }
}

// A function and a jump to its replacement, 16 MB apart, so that the hook's displacement
// is FF FF FF FE: a thread left among those bytes meets an undefined instruction (FF FF,
// FF FE, FE EB) wherever it resumes, whatever the addresses of the day would make of them.
class far_apart_code {
public:
    // Reserves the whole span but commits just its two end pages. The hook's jump goes from base +
    // 0x1000000 to base + 4, so its displacement is 4 - (0x1000000 + 5) = -0x1000001, or FF FF FF
    // FE in memory, wherever the base lies. The jump at base + 4 then leads on to the real
    // replacement, whose address may be anything.
    far_apart_code(bytes function, const void* replacement) {
        base_ = static_cast<unsigned char*>(
            VirtualAlloc(nullptr, distance + 4096, MEM_RESERVE, PAGE_NOACCESS));
        VirtualAlloc(base_, 4096, MEM_COMMIT, PAGE_READWRITE);
        // The constructor's parameter hides the member of the same name, hence this->. The member
        // relies on base_, which has to be set first.
        VirtualAlloc(this->function(), 4096, MEM_COMMIT, PAGE_READWRITE);
        const auto to_replacement =
            cue::relative_jump(address_of(base_ + 4), address_of(replacement));
        std::memcpy(base_ + 4, to_replacement.data(), to_replacement.size());
        function.resize(256, 0xCC);
        std::memcpy(this->function(), function.data(), function.size());
        DWORD previous = 0;
        VirtualProtect(base_, 4096, PAGE_EXECUTE_READ, &previous);
        VirtualProtect(this->function(), 4096, PAGE_EXECUTE_READ, &previous);
    }
    ~far_apart_code() { VirtualFree(base_, 0, MEM_RELEASE); }
    far_apart_code(const far_apart_code&) = delete;
    far_apart_code& operator=(const far_apart_code&) = delete;

    unsigned char* function() const { return base_ + distance; }
    void* replacement() const { return base_ + 4; }

private:
    static constexpr std::size_t distance = 0x1000000;
    unsigned char* base_ = nullptr;
};

// Atomic because the spinning threads may arrive at the same time.
std::atomic<int> arrivals{0};

// The loop leaves the stack as it was when the thread started, so this function, reached by a
// jump, finds the arguments and return address of a thread procedure. Its return therefore ends
// the thread with exit code 0.
DWORD WINAPI arrive(void*) {
    ++arrivals;
    return 0;
}

// nop x5 ; jmp start: a thread that spins here stands inside the five bytes that move
// most of the time. Once hooked, its next jump to the start leads to arrive, which ends it.
const bytes spinning_loop{0x90, 0x90, 0x90, 0x90, 0x90, 0xEB, 0xF9};

// Which byte a thread stands on when it is stopped is chance, hence several threads and many
// rounds on fresh code. One stopped at the third nop cannot resume in place, as that byte is then
// part of the jump's displacement.
TEST(hook_code, threads_spinning_in_the_moved_bytes_reach_the_replacement) {
    constexpr int rounds = 30;
    constexpr int spinners = 8;
    for (int round = 0; round < rounds; ++round) {
        const far_apart_code code(spinning_loop, reinterpret_cast<void*>(arrive));
        arrivals = 0;
        std::vector<HANDLE> threads;
        for (int i = 0; i < spinners; ++i) threads.push_back(run_thread(code.function()));
        ASSERT_TRUE(all_inside(threads, code.function())) << "round " << round;

        const int hooked =
            cue::hook_code(code.function(), code.replacement(), cue::new_trampoline_area(4));
        const DWORD ended = WaitForMultipleObjects(spinners, threads.data(), TRUE, 10000);
        // Threads that did not arrive are ended before the test returns, because leaving the scope
        // releases the memory they still run in.
        if (ended != WAIT_OBJECT_0) {
            end_threads(threads);
            FAIL() << "round " << round << ": the threads did not reach the replacement";
        }
        for (HANDLE thread : threads) {
            DWORD exit_code = 1;
            GetExitCodeThread(thread, &exit_code);
            EXPECT_EQ(exit_code, 0u) << "round " << round;
            CloseHandle(thread);
        }
        // Checked after the threads have been waited for and their handles closed, so a failure
        // here leaves none of them behind.
        ASSERT_EQ(hooked, 1) << "round " << round;
        ASSERT_EQ(bytes(code.function(), code.function() + 5), (bytes{0xE9, 0xFF, 0xFF, 0xFF, 0xFE}));
        EXPECT_EQ(arrivals, spinners) << "round " << round;
    }
}

// The thread circles between offsets 2 and 3, both inside the five-byte mov. The trampoline would
// hold that mov as one instruction, with no boundary that matches either offset, so the hook has
// to give up and leave both places as they were.
TEST(hook_code, a_thread_inside_a_moved_instruction_makes_the_hook_fail_untouched) {
    // From the start: mov eax, 0xFDEB9090. From the second byte: nop ; nop ; jmp -3, a loop
    // over the mov's third and fourth bytes.
    const bytes overlapping{0xB8, 0x90, 0x90, 0xEB, 0xFD, 0xC3};
    const code_page target(overlapping);
    // Starts at the second byte, where the same bytes read as the loop; from the first byte the
    // code would load eax and return.
    const std::vector<HANDLE> threads{run_thread(target.at() + 1)};
    ASSERT_TRUE(all_inside(threads, target.at()));
    auto* trampoline = static_cast<unsigned char*>(cue::new_trampoline_area(0));
    const bytes trampoline_before(trampoline, trampoline + cue::trampoline_size);

    EXPECT_EQ(cue::hook_code(target.at(), code_of(replacement), trampoline), 0);
    EXPECT_EQ(target.content(overlapping.size()), overlapping);
    EXPECT_EQ(bytes(trampoline, trampoline + cue::trampoline_size), trampoline_before);
    // Still running after 50 ms means that the thread was resumed and did not crash.
    EXPECT_EQ(WaitForSingleObject(threads[0], 50), static_cast<DWORD>(WAIT_TIMEOUT))
        << "the thread spins on";
    end_threads(threads);
}

using two_arguments = int(WINAPI*)(int, int);

// The 8 matches the two four-byte arguments that a WINAPI function removes from the stack itself.
// An area not yet used for a hook can thus be called like the real function and gives 0 with the
// stack in order.
TEST(new_trampoline_area, placeholders_return_0_on_pages_of_their_own) {
    std::vector<unsigned char*> areas;
    for (int i = 0; i < 100; ++i) {
        areas.push_back(static_cast<unsigned char*>(cue::new_trampoline_area(8)));
    }
    const auto body = cue::placeholder_body(8);
    for (unsigned char* area : areas) {
        ASSERT_NE(area, nullptr);
        EXPECT_EQ(bytes(area, area + cue::trampoline_size), bytes(body.begin(), body.end()));
        EXPECT_EQ(protection_of(area), static_cast<DWORD>(PAGE_EXECUTE_READ));
        EXPECT_EQ(reinterpret_cast<two_arguments>(area)(5, 6), 0);
    }
    for (std::size_t i = 1; i < areas.size(); ++i) {
        for (std::size_t j = 0; j < i; ++j) {
            // Compares each pair once and subtracts the lower address from the higher, so the
            // distance cannot wrap. At least trampoline_size apart means that no two areas overlap
            // and filling one cannot damage another.
            const auto apart = areas[i] > areas[j] ? areas[i] - areas[j] : areas[j] - areas[i];
            EXPECT_GE(static_cast<std::size_t>(apart), cue::trampoline_size);
        }
    }
}

}  // namespace
