// The markers that open a block where they begin a line's text: a list
// item's bullet or number, and a doc tag. The structure of a text is read
// from them, and re-flowing must not move one to the start of a line.
#pragma once

namespace kox {

struct Marker {
  long bytes = 0;  // 0: no marker
  long columns = 0;
};

// The list-item marker at `pos` in [text, end), not counting the space
// that must follow it for an item: a bullet [-], [*], [+] or [•]; one to
// nine digits, or one lower-case letter, then [.] or [)]; or [(] and
// digits, one letter or a roman number, then [)]. E.g. [1.] is a marker
// of 2 bytes, [(iv)] of 4, [•] of 3 bytes and 1 column; [-x] has [-],
// while [A.], [e.g.] and [12345678901.] have none.
Marker list_marker(const char* text, long pos, long end);

// Whether a doc tag starts at `pos` in [text, end): [@word], [\word] or
// [:word], the word two characters or more, letters but for digits and
// [_] after [@], since one-letter commands such as [\c] and [\n] stand
// inside the text. E.g. [@param], [@X86_PC:], [\return], [:raises]; not
// [@ x], [\c], [\x41], [::], a role such as [:func:`x`], nor a name
// followed by other marks ([@types/node], [@user's]).
bool doc_tag_at(const char* text, long pos, long end);

// The end of an entry's name at `pos` in [text, end): letters, digits,
// [_], [.] and [*], as in [name: text] under an [Args:] line. `pos` when
// there is none. E.g. [self.x: y] from 0: 6.
long entry_name_end(const char* text, long pos, long end);

// Whether the word [text, text + bytes) is an entry's name and its colon,
// which would open an entry where it began a line: [name:], [x.y:]; not
// [:], [a:b] or [(int):].
bool entry_word(const char* text, long bytes);

// Whether HTML that Markdown lets break into a paragraph starts at `pos`
// in [text, end): the tag of a block element, [<] or [</], a name such as
// div, details, p or table (in any case), then a space, [>], [/>] or the
// end; the opening tag of a raw block ([<pre>], [<script>], [<style>],
// [<textarea>]); or a comment [<!--], a processing instruction [<?], a
// declaration [<!] and an upper-case letter, or [<![CDATA[]. E.g. [<div>],
// [</details>], [<p], [<TABLE class=x>], [<pre>], [<!-- x -->], [<?php];
// not [<b>], [</pre>], [<divx>] or [<3].
bool block_tag_at(const char* text, long pos, long end);

// The HTML blocks that run past blank lines to their closing tag, as
// Markdown reads them: each opening tag's start and its closing tag.
struct RawBlock {
  const char* open;
  const char* close;
};
inline constexpr RawBlock kRawBlocks[] = {{"<pre", "</pre>"},
                                          {"<script", "</script>"},
                                          {"<style", "</style>"},
                                          {"<textarea", "</textarea>"}};

}  // namespace kox
