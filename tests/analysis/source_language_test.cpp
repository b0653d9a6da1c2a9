#include "analysis/source_language.h"

#include <gtest/gtest.h>

#include <string>

namespace kox {
namespace {

TEST(SourceLanguage, GuessedFromTheText) {
  using enum SourceLanguage;
  const struct {
    const char* text;
    SourceLanguage language;
  } cases[] = {
      // A #! line decides by the interpreter it names.
      {"#!/usr/bin/env python3\n# x\n", kPython},
      {"#!/bin/sh\n// not C\n// at all\n", kHash},
      {"#!/usr/bin/perl -w\n", kHash},
      {"#!/usr/bin/lua5.1\n", kDash},
      {"#!/usr/bin/env node\n", kC},
      // Otherwise the lines vote.
      {"#include <stdio.h>\n# define X\n", kC},
      {"#ifndef A\n#  include <b.h>\n# endif\n# note\n", kC},
      {"# if the file is there\n# else not\nset -e\n", kHash},
      {"# note\ndef f(x)\n  x\nend\n", kHash},  // Ruby
      {"/*\n * x\n */\nint x;\n", kC},
      {"#[derive(Debug)]\n#[test]\nfn f() {}\n", kC},
      {"import os\n# note\n", kPython},
      {"class A:\n    pass\n", kPython},
      {"# note\nset -e\n", kHash},
      {"-- note\nSELECT 1;\n", kDash},
      // Perl's documentation and the data after __END__ decide, whatever
      // their lines would vote for.
      {"sub f { 1 }\n=head1 NAME\nimport os\nimport re\n=cut\n", kHash},
      {"use strict;\nmy $d = <<'END';\n// a\n// b\nEND\n=pod\n", kHash},
      {"x = 1\n__END__\n// a\n// b\n", kHash},
      // A YAML document's --- is no comment; its # lines are.
      {"---\n# note\nkey: 1\n---\n", kHash},
      // No vote at all: the C family.
      {"plain text\n", kC},
      {"", kC},
  };
  for (const auto& c : cases) {
    const std::string text = c.text;
    EXPECT_EQ(detect_source_language(text.data(), text.size()), c.language) << text;
  }
}

}  // namespace
}  // namespace kox
