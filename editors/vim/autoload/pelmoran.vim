" Starts the language server, pelmoran --lsp, for the current buffer, in
" Neovim, whose client is built in; one server serves every script and
" template of a directory. Vim has no client of its own: give one of its
" plugins the same command. Set g:pelmoran_lsp to 0 to start none, or to a
" list for another command.

function! pelmoran#StartServer() abort
  if !has('nvim-0.7') || get(g:, 'pelmoran_lsp', 1) is 0
    return
  endif
  let cmd = get(g:, 'pelmoran_lsp', 1)
  let cmd = type(cmd) == v:t_list ? cmd : ['pelmoran', '--lsp']
  if !executable(cmd[0])
    return
  endif
  lua require('pelmoran').start(vim.api.nvim_eval('cmd'))
endfunction
