" Pelmoran scripts: comments begin with ;, lines end with CR LF, spaces
" indent, and Neovim starts the language server, pelmoran --lsp.

if exists('b:did_ftplugin')
  finish
endif
let b:did_ftplugin = 1

setlocal comments=:; commentstring=;\ %s
" A tab at the start of a line becomes part of a name.
setlocal expandtab
" The run reads a script's lines up to CR LF: a new script gets them.
if line('$') == 1 && getline(1) ==# '' && !filereadable(expand('%'))
  setlocal fileformat=dos
endif
let b:undo_ftplugin = 'setlocal comments< commentstring< expandtab< fileformat<'

call pelmoran#StartServer()
