// The option summary that `help` prints.
#pragma once

namespace kox {

extern const char kHelpText[];

}  // namespace kox
