// Deterministic sample input for the micro-benchmarks: the paragraph
// shapes kox meets in use, made from a fixed word list, so that every
// machine measures the same bytes without reading a file.
#pragma once

#include <cstddef>
#include <string>

namespace kox::bench {

// About `size` bytes (never less) of paragraphs parted by blank lines, in
// turn plain prose, comment lines led by " * ", a mail quotation at one to
// three levels and an indented block, with lines filled to between 40 and
// 78 columns so that the default width of 72 re-flows them.
std::string sample_text(std::size_t size);

}  // namespace kox::bench
