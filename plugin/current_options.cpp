#include "plugin/current_options.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace cue {

namespace {

struct snapshots {
    const options defaults;
    std::atomic<const options*> latest{&defaults};
    std::mutex keeping;  // guards kept; the publishers take it, readers never do
    std::vector<std::unique_ptr<const options>> kept;
};

// Never destroyed: the file hooks read the options for as long as the process runs, other
// libraries' unloading at its exit included.
snapshots& published() {
    static snapshots& all = *new snapshots;
    return all;
}

}  // namespace

const options& current_options() { return *published().latest.load(std::memory_order_acquire); }

void publish_options(const options& next) {
    snapshots& all = published();
    auto copy = std::make_unique<const options>(next);
    const options* fresh = copy.get();
    {
        const std::lock_guard<std::mutex> hold(all.keeping);
        all.kept.push_back(std::move(copy));
    }
    all.latest.store(fresh, std::memory_order_release);
}

}  // namespace cue
