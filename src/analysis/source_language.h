// The languages that the source switch reads, named by their comment
// syntax, and how the language of a text is guessed when it is not named.
#pragma once

#include <cstddef>

namespace kox {

// The numbers are those of the option word: x2 is the C family.
enum class SourceLanguage : long {
  kOff = 0,
  kDetect = 1,  // guessed from the text
  kC = 2,       // /* */ and //: C, C++, Java, JavaScript, Go, Rust, CSS...
  kPython = 3,  // # comments and docstrings
  kHash = 4,    // # comments: shell, Perl, Ruby, R, YAML, TOML, Make, CMake
  kDash = 5,    // -- comments: SQL, Lua, Haskell
};

inline constexpr long kLastSourceLanguage = 5;

// The language of `text`, never kOff or kDetect.
//
// A #! line decides by the interpreter it names: python, then sh, bash,
// perl, ruby, Rscript and the like (#), lua (--), node (C family).
// Otherwise the lines vote by how they start, after indentation: // or /*
// or preprocessor directives for the C family; def and class lines that
// end in a colon, import, from ... import or """ for Python; # for the #
// languages; -- (not a line of dashes alone) for the -- languages. Python
// wins over # when it has any vote and # comments are there; with no vote
// at all the C family is taken, which touches nothing of a text without
// /* */ or // comments.
//
// Example: "#!/bin/sh\n# Start it.\n" is kHash; "import os\n# Note.\n" is
// kPython; "-- Count.\nSELECT 1;\n" is kDash.
SourceLanguage detect_source_language(const char* text, std::size_t size);

}  // namespace kox
