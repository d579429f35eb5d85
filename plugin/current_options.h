// The options in force, published as immutable snapshots: a reader on any thread takes
// the latest one and may keep using it, since every snapshot published stays alive until
// the library unloads. A load and the preferences dialog's OK publish a whole new value in
// one step, so no reader sees a mix of old and new options.
#pragma once

#include "core/options.h"

namespace cue {

// Before the first publication: the defaults.
const options& current_options();
void publish_options(const options& next);

}  // namespace cue
