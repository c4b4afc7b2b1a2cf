" Pelmoran templates: their bytes go into the output as they are, line ends
" included, so nothing here changes them; Neovim starts the language server.

if exists('b:did_ftplugin')
  finish
endif
let b:did_ftplugin = 1
let b:undo_ftplugin = ''

call pelmoran#StartServer()
