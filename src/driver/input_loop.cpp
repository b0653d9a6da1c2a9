#include "driver/input_loop.h"

namespace kox {

void process_input(Settings&, InStream&, OutStream&, ErrorMessage&) {}

}  // namespace kox
