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
"
" Code file types (c, cpp, python, sh, ...) get nothing yet: their
" comments want a switch for whole source files, and they will be added
" with it.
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
