" kox.vim: makes gq re-flow through kox, with the option words that suit
" the buffer's file type.
"
" For each file type below, 'formatprg' is set for the buffer alone to
" "kox" and the type's words, followed by g:kox_words (empty by default;
" for example "w72", for words every type should get). KOXINIT is read by
" kox as usual, so the recommended settings apply too.
"
"   markdown, text, gitcommit   m k   lists, code, tables and trailers
"                                     kept; long words such as links kept
"                                     whole
"   mail                        q     quoted replies kept apart by level
"   c, cpp, java, javascript,   x2    the comments of a source file
"   typescript, go, rust, cs,         re-flowed, its code kept; the
"   swift, kotlin, css, ...           number names the language family:
"   python                      x3    2 the C family, 3 Python, 4 the
"   sh, perl, ruby, make, ...   x4    other # languages, 5 the --
"   sql, lua, haskell           x5    languages
"
" Settings, read when a buffer's file type is set:
"   g:kox_no_formatprg   when it exists, nothing is set
"   g:kox_program        the program to run (default "kox")
"   g:kox_words          words added for every file type
"   g:kox_filetype_words a Dictionary of file type -> words, replacing
"                        the default entries it names ("" turns one off)
"
" A 'formatprg' the user chose is kept: a global one (":set formatprg=..."
" in the vimrc says how the user wants gq to work everywhere), or a local
" one set by someone else (an after/ftplugin file or a modeline). Only a
" value this plugin set itself is replaced or cleared.

if exists('g:loaded_kox') || &compatible
  finish
endif
let g:loaded_kox = 1

let s:default_words = {
      \ 'markdown': 'm k',
      \ 'text': 'm k',
      \ 'gitcommit': 'm k',
      \ 'mail': 'q',
      \ }
for s:type in ['c', 'cpp', 'objc', 'java', 'javascript', 'javascriptreact',
      \ 'typescript', 'typescriptreact', 'go', 'rust', 'cs', 'swift', 'kotlin',
      \ 'css', 'scss']
  let s:default_words[s:type] = 'x2'
endfor
let s:default_words['python'] = 'x3'
for s:type in ['sh', 'bash', 'zsh', 'perl', 'ruby', 'r', 'yaml', 'toml',
      \ 'make', 'cmake']
  let s:default_words[s:type] = 'x4'
endfor
for s:type in ['sql', 'lua', 'haskell']
  let s:default_words[s:type] = 'x5'
endfor
unlet s:type

function! s:Words(filetype) abort
  let l:words = extend(copy(s:default_words), get(g:, 'kox_filetype_words', {}))
  return get(l:words, a:filetype, '')
endfunction

function! s:SetFormatprg() abort
  if exists('g:kox_no_formatprg')
    return
  endif
  let l:ours = get(b:, 'kox_formatprg', '')
  if &l:formatprg !=# '' && &l:formatprg !=# l:ours
    return
  endif
  let l:words = s:Words(&filetype)
  if l:words ==# '' || &g:formatprg !=# ''
    " Not a type with words (or the user's own global program): drop what
    " was set for an earlier type of this buffer.
    if l:ours !=# '' && &l:formatprg ==# l:ours
      let &l:formatprg = ''
    endif
    unlet! b:kox_formatprg
    return
  endif
  let l:extra = get(g:, 'kox_words', '')
  let l:command = get(g:, 'kox_program', 'kox') . ' ' . l:words
        \ . (l:extra ==# '' ? '' : ' ' . l:extra)
  let &l:formatprg = l:command
  let b:kox_formatprg = l:command
endfunction

augroup kox_formatprg
  autocmd!
  autocmd FileType * call s:SetFormatprg()
augroup END
