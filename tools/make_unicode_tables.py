#!/usr/bin/python3
"""Generates kox's Unicode property tables from the Unicode Character Database.

Reads the data files of Debian's unicode-data package and writes
src/support/unicode_tables.h and src/support/unicode_tables.cpp: for every
code point, its display width and its letter/digit class, packed in one byte
and stored as a three-stage table.

    tools/make_unicode_tables.py            # rewrite the two files
    tools/make_unicode_tables.py --check    # exit 1 if they are out of date
                                            # (77 if the data is missing)

The output depends on the data files alone, so running it twice gives the
same bytes.

Rules:
  width 0  general category Mn, Me, or Cf other than U+00AD SOFT HYPHEN
  width 2  East_Asian_Width W or F
  width 1  everything else, including unassigned code points
  class    Lu, Lt -> upper; Ll, Lm, Lo -> lower (letters without case count
           as lower case); Nd -> digit; anything else -> none

Unassigned code points take the defaults the data files give: general
category Cn, and East_Asian_Width N, except in the blocks reserved for CJK
ideographs (U+3400..4DBF, U+4E00..9FFF, U+F900..FAFF, planes 2 and 3), where
it is W, read from the "@missing" lines of DerivedEastAsianWidth.txt. So a
code point there is two columns wide before it is assigned, as the ideograph
later assigned to it will be.
"""

import argparse
import os
import re
import sys

CODE_POINTS = 0x110000

# Bits of a property byte.
WIDTH_MASK = 0x03
CLASS_SHIFT = 2
CLASS_NONE, CLASS_UPPER, CLASS_LOWER, CLASS_DIGIT = 0, 1, 2, 3
CLASS_OF_CATEGORY = {
    "Lu": CLASS_UPPER,
    "Lt": CLASS_UPPER,
    "Ll": CLASS_LOWER,
    "Lm": CLASS_LOWER,
    "Lo": CLASS_LOWER,
    "Nd": CLASS_DIGIT,
}

EAW_LONG_NAMES = {
    "Neutral": "N",
    "Ambiguous": "A",
    "Halfwidth": "H",
    "Wide": "W",
    "Fullwidth": "F",
    "Narrow": "Na",
}

REPO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
HEADER = os.path.join("src", "support", "unicode_tables.h")
SOURCE = os.path.join("src", "support", "unicode_tables.cpp")
SCRIPT = "tools/make_unicode_tables.py"


def fail(message):
    sys.exit(f"{SCRIPT}: {message}")


def read_lines(path):
    with open(path, encoding="utf-8") as f:
        return f.read().splitlines()


def file_version(path, stem):
    """The version in a data file's first line, such as "# EastAsianWidth-15.0.0.txt"."""
    first = read_lines(path)[0]
    match = re.fullmatch(r"# " + stem + r"-(\d+\.\d+\.\d+)\.txt", first)
    if not match:
        fail(f"no version in the first line of {path}")
    return match.group(1)


def parse_range(text):
    ends = text.strip().split("..")
    return int(ends[0], 16), int(ends[-1], 16)


def data_entries(path):
    """(first, last, value) for each data line of a semicolon-separated file."""
    for line in read_lines(path):
        line = line.split("#", 1)[0].strip()
        if not line:
            continue
        fields = [field.strip() for field in line.split(";")]
        first, last = parse_range(fields[0])
        yield first, last, fields[1]


def general_categories(data):
    """General category of every code point, from UnicodeData.txt.

    A range of code points is listed there as two lines whose names end in
    ", First>" and ", Last>"; code points not listed are unassigned (Cn).
    """
    categories = ["Cn"] * CODE_POINTS
    range_start = None
    for line in read_lines(os.path.join(data, "UnicodeData.txt")):
        fields = line.split(";")
        code_point, name, category = int(fields[0], 16), fields[1], fields[2]
        if name.endswith(", First>"):
            range_start = code_point
            continue
        if name.endswith(", Last>"):
            if range_start is None:
                fail(f"range end without a start at {code_point:04X}")
            categories[range_start : code_point + 1] = [category] * (code_point + 1 - range_start)
            range_start = None
            continue
        categories[code_point] = category
    if range_start is not None:
        fail(f"range start without an end at {range_start:04X}")

    # DerivedGeneralCategory.txt lists every code point once, Cn included:
    # the two readings must agree.
    derived = [None] * CODE_POINTS
    path = os.path.join(data, "extracted", "DerivedGeneralCategory.txt")
    for first, last, category in data_entries(path):
        derived[first : last + 1] = [category] * (last + 1 - first)
    for code_point in range(CODE_POINTS):
        if derived[code_point] != categories[code_point]:
            fail(
                f"U+{code_point:04X} is {categories[code_point]} in UnicodeData.txt "
                f"but {derived[code_point]} in DerivedGeneralCategory.txt"
            )
    return categories


def east_asian_widths(data):
    """East_Asian_Width of every code point.

    Starts from the "@missing" defaults of DerivedEastAsianWidth.txt, in
    file order (a later, narrower line overrides an earlier one), then
    applies the values EastAsianWidth.txt lists.
    """
    derived_path = os.path.join(data, "extracted", "DerivedEastAsianWidth.txt")
    widths = [None] * CODE_POINTS
    for line in read_lines(derived_path):
        match = re.fullmatch(r"# @missing: ([0-9A-F.]+); (\w+)", line.strip())
        if match:
            first, last = parse_range(match.group(1))
            value = EAW_LONG_NAMES[match.group(2)]
            widths[first : last + 1] = [value] * (last + 1 - first)
    if None in widths:
        fail(f"{derived_path} gives no default for every code point")
    for first, last, value in data_entries(os.path.join(data, "EastAsianWidth.txt")):
        if value not in EAW_LONG_NAMES.values():
            fail(f"unknown East_Asian_Width {value} at {first:04X}")
        widths[first : last + 1] = [value] * (last + 1 - first)

    # The derived file lists the same values; a difference means one of
    # the two files was misread.
    for first, last, value in data_entries(derived_path):
        for code_point in range(first, last + 1):
            if widths[code_point] != value:
                fail(f"U+{code_point:04X} has East_Asian_Width {widths[code_point]}, derived {value}")
    return widths


def properties(data):
    categories = general_categories(data)
    widths = east_asian_widths(data)
    result = bytearray(CODE_POINTS)
    for code_point in range(CODE_POINTS):
        category = categories[code_point]
        if category in ("Mn", "Me") or (category == "Cf" and code_point != 0x00AD):
            width = 0
        elif widths[code_point] in ("W", "F"):
            width = 2
        else:
            width = 1
        result[code_point] = width | CLASS_OF_CATEGORY.get(category, CLASS_NONE) << CLASS_SHIFT
    return result


def split_blocks(values, block_size):
    """Cuts `values` into blocks, keeps each distinct block once, and returns
    (index of each block's copy, the distinct blocks concatenated)."""
    seen = {}
    indexes = []
    stored = []
    for start in range(0, len(values), block_size):
        block = tuple(values[start : start + block_size])
        if block not in seen:
            seen[block] = len(seen)
            stored.extend(block)
        indexes.append(seen[block])
    return indexes, stored


def element_type(values):
    largest = max(values)
    if largest < 0x100:
        return "std::uint8_t", 1
    if largest < 0x10000:
        return "std::uint16_t", 2
    fail("a table index does not fit in 16 bits")


def three_stage_table(values):
    """The smallest three-stage table for `values` over the block sizes tried.

    A code point's property is leaf[middle[top[cp >> (L + M)] << M | (cp >> L & (2^M - 1))] << L
    | (cp & (2^L - 1))]: identical blocks of the lower stages are stored once.
    """
    best = None
    for leaf_bits in range(3, 9):
        leaf_indexes, leaves = split_blocks(values, 1 << leaf_bits)
        for middle_bits in range(2, 9):
            top, middles = split_blocks(leaf_indexes, 1 << middle_bits)
            size = (
                len(top) * element_type(top)[1]
                + len(middles) * element_type(middles)[1]
                + len(leaves)
            )
            if best is None or size < best[0]:
                best = (size, leaf_bits, middle_bits, top, middles, leaves)
    return best


def format_array(type_name, name, values):
    width = 4 if type_name == "std::uint8_t" else 6
    per_line = 96 // (width + 2)
    lines = [f"const {type_name} {name}[{len(values)}] = {{"]
    for start in range(0, len(values), per_line):
        chunk = values[start : start + per_line]
        lines.append("    " + " ".join(f"0x{v:0{width - 2}X}," for v in chunk))
    lines.append("};")
    return "\n".join(lines)


def generate(data):
    version = file_version(os.path.join(data, "EastAsianWidth.txt"), "EastAsianWidth")
    for stem, path in (
        ("DerivedEastAsianWidth", os.path.join("extracted", "DerivedEastAsianWidth.txt")),
        ("DerivedGeneralCategory", os.path.join("extracted", "DerivedGeneralCategory.txt")),
    ):
        if file_version(os.path.join(data, path), stem) != version:
            fail(f"{path} is not of Unicode {version}")

    size, leaf_bits, middle_bits, top, middles, leaves = three_stage_table(properties(data))
    top_type = element_type(top)[0]
    middle_type = element_type(middles)[0]
    banner = (
        f"// Generated by {SCRIPT} from the Unicode Character Database {version}\n"
        "// (Debian's unicode-data package). Do not edit: run the script again.\n"
    )

    header = f"""{banner}// Display width and letter/digit class of every code point, {size} bytes.
#pragma once

#include <cstdint>

namespace kox {{

inline constexpr const char* kUnicodeVersion = "{version}";

// A code point's property byte is
//   kUnicodeLeaf[kUnicodeMiddle[kUnicodeTop[cp >> (L + M)] << M | (cp >> L & (2^M - 1))] << L
//                | (cp & (2^L - 1))]
// with L = kUnicodeLeafBits and M = kUnicodeMiddleBits.
inline constexpr int kUnicodeLeafBits = {leaf_bits};
inline constexpr int kUnicodeMiddleBits = {middle_bits};

// Property byte: display width in bits 0-1, class in bits 2-3.
inline constexpr unsigned kUnicodeWidthMask = 0x{WIDTH_MASK:X};
inline constexpr int kUnicodeClassShift = {CLASS_SHIFT};

extern const {top_type} kUnicodeTop[{len(top)}];
extern const {middle_type} kUnicodeMiddle[{len(middles)}];
extern const std::uint8_t kUnicodeLeaf[{len(leaves)}];

}}  // namespace kox
"""

    source = f"""{banner}#include "support/unicode_tables.h"

namespace kox {{

// clang-format off
{format_array(top_type, "kUnicodeTop", top)}

{format_array(middle_type, "kUnicodeMiddle", middles)}

{format_array("std::uint8_t", "kUnicodeLeaf", leaves)}
// clang-format on

}}  // namespace kox
"""
    return {HEADER: header, SOURCE: source}


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument(
        "--data",
        default="/usr/share/unicode",
        help="folder of the Unicode Character Database (default: %(default)s)",
    )
    parser.add_argument(
        "--check",
        action="store_true",
        help="write nothing; exit 1 if the committed files differ from the output",
    )
    args = parser.parse_args()

    if args.check and not os.path.exists(os.path.join(args.data, "UnicodeData.txt")):
        print(f"{SCRIPT}: no Unicode data in {args.data}; check skipped")
        sys.exit(77)  # the test runner's code for a skipped test
    outputs = generate(args.data)
    stale = []
    for relative, text in outputs.items():
        path = os.path.join(REPO, relative)
        try:
            with open(path, encoding="utf-8", newline="") as f:
                current = f.read()
        except FileNotFoundError:
            current = None
        if current == text:
            continue
        stale.append(relative)
        if not args.check:
            with open(path, "w", encoding="utf-8", newline="\n") as f:
                f.write(text)
    if args.check and stale:
        fail("out of date: " + ", ".join(stale) + f"; run {SCRIPT}")


if __name__ == "__main__":
    main()
