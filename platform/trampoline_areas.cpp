/*
 * Carves fixed-size areas out of executable pages, one page at a time, under a process-wide lock.
 * A page without room is left mapped and a new one begun.
 */
#include "platform/trampoline_areas.h"

#include <windows.h>

#include <mutex>

#include "core/trampoline_code.h"
#include "platform/code_writing.h"

namespace cue {

namespace {

struct area_pages {
    std::mutex lock;
    unsigned char* page = nullptr;
    std::size_t used = 0;
    std::size_t page_size = 0;
};

}  // namespace

void* new_trampoline_area(std::uint16_t argument_bytes) {
    static area_pages pages;
    const std::lock_guard<std::mutex> hold(pages.lock);
    if (!pages.page || pages.used + trampoline_size > pages.page_size) {
        SYSTEM_INFO system;
        GetSystemInfo(&system);
        // Mapped without write access, so the placeholder goes in through write_code.
        void* page = VirtualAlloc(nullptr, system.dwPageSize, MEM_COMMIT | MEM_RESERVE,
                                  PAGE_EXECUTE_READ);
        if (!page) return nullptr;
        pages.page = static_cast<unsigned char*>(page);
        pages.page_size = system.dwPageSize;
        pages.used = 0;
    }
    unsigned char* area = pages.page + pages.used;
    const auto body = placeholder_body(argument_bytes);
    if (!write_code(area, body.data(), body.size())) return nullptr;
    // Counted only after a successful write, so a failed one leaves the same area for the next
    // call.
    pages.used += trampoline_size;
    return area;
}

}  // namespace cue
