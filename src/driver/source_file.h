// The source switch: the input is a whole source file, whose comments and
// docstrings are re-flowed and whose code is copied byte for byte.
#pragma once

#include "driver/settings.h"
#include "support/error_message.h"
#include "support/streams.h"

namespace kox {

// Reads the whole input, then writes it back with each comment piece that
// the scan finds re-flowed by the text pipeline under structure and
// keep_words, to the width less its leader, with its leader, opener,
// closer and border put back. A piece the width leaves no room for (fewer
// than 8 columns) or that the pipeline refuses is written as it stands.
// False after the message; a failed read or write is left for the caller
// to see, as for process_input. The settings are those of start-up: the
// run changes width, structure, keep_words, check and source while it
// re-flows a piece and puts them back.
bool process_source(Settings& settings, InStream& in, OutStream& out, ErrorMessage& message);

}  // namespace kox
