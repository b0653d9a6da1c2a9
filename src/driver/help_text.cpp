#include "driver/help_text.h"

namespace kox {

// One empty line before the summary and one after it.
const char kHelpText[] =
    "\n"
    "Options for kox:\n"
    "\n"
    "help       print option summary        ---------- Boolean parameters: ---------\n"
    "version    print version number        b<body>   let non-trailing body chars in\n"
    "B<op><set> as <op> is =/+/-,                     prefix, non-leading in suffix\n"
    "           replace/augment/diminish    c<cap>    count all words as capitalized\n"
    "           body chars by <set>         d<div>    use indentation as a delimiter\n"
    "P<op><set> ditto for protective chars  E<Err>    send messages to stderr\n"
    "Q<op><set> ditto for quote chars       e<expel>  discard superfluous lines\n"
    "-------- Integer parameters: --------  f<fit>    narrow paragraph for best fit\n"
    "h<hang>    skip IP's 1st <hang> lines  g<guess>  preserve wide sentence breaks\n"
    "           in scan for common affixes  i<invis>  hide lines inserted by <quote>\n"
    "p<prefix>  prefix length               j<just>   justify paragraphs\n"
    "r<repeat>  if not 0, force bodiless    l<last>   treat last lines like others\n"
    "           lines to length <width>     q<quote>  supply vacant lines between\n"
    "s<suffix>  suffix length                         different quote nesting levels\n"
    "T<Tab>     tab stops every <Tab> cols  R<Report> print error for too-long words\n"
    "w<width>   max output line length      t<touch>  move suffixes left\n"
    "\n"
    "See kox.doc or kox.1 (the man page) for more information.\n"
    "\n";

}  // namespace kox
