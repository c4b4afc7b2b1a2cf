" Pelmoran templates and scripts. A template is a .TPL file, or a .tpl file
" with a marker (%; a script is a .TXT file (in any letter case) with CR LF
" line ends whose first commands give a literal, a template or a continued
" list. A modeline such as "; vim: set ft=pelmoran:" names any other script.
au BufNewFile,BufRead *.TPL set filetype=pelmoran-template
au BufNewFile,BufRead *.tpl if search('(%', 'nw', 200) | set filetype=pelmoran-template | endif
au BufNewFile,BufRead *.[Tt][Xx][Tt] call s:DetectScript()

function! s:DetectScript() abort
  if &fileformat !=# 'dos' || &filetype !~# '^\%(text\)\=$'
    return
  endif
  let command = '^ *\%("[^"]*"[^=]*\|[^ ;[{#"=][^=]*\)= *\%(%\|"\=[^ ,(%"]* *(\|.*, *$\)'
  for line in getline(1, 30)
    if line =~# command
      set filetype=pelmoran
      return
    endif
  endfor
endfunction
