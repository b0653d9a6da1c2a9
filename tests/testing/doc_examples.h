// Examples written in the documentation, read back so that the tests can
// run them and compare what kox prints.
//
// A command is `$ [NAME=VALUE ...] kox WORD ... [< FILE]`, or
// `$ printf 'TEXT' | [NAME=VALUE ...] kox WORD ...` where TEXT is the input
// with the escapes \n, \r, \t and \\. Words may be 'single-quoted'.
//
// In README.md the command stands in a ```console block and is followed by
// a ```text block with the input (not for printf) and one with the output.
//
// In the plain-text guide the command line is followed by labelled blocks
// whose lines begin with a gutter, "| " then the text, or "|" alone for an
// empty line:
//
//     $ kox w20 < item.txt
//     input:
//     | - first item with
//     output:
//     | - first item with
//     exit status: 0
//
// The labels are "input:", "output:" and "standard error:"; "exit status: N"
// is optional and defaults to 0.
#pragma once

#include <string>
#include <vector>

#include "testing/case_files.h"

namespace kox::testing {

struct DocExample {
  int line = 0;  // of the command, from 1
  std::vector<std::string> args;
  EnvMap env;
  std::string input;
  std::string output;
  std::string error;
  int status = 0;
};

// Reads the command after "$ ", filling args, env and, for printf, input.
// False when it is not a kox command.
bool parse_doc_command(const std::string& command, DocExample& example);

std::vector<DocExample> markdown_examples(const std::vector<std::string>& lines);
std::vector<DocExample> guide_examples(const std::vector<std::string>& lines);

}  // namespace kox::testing
