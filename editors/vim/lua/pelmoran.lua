-- The language server for Neovim's own client: one per directory, started
-- as pelmoran --lsp and attached to each script and template opened there.
-- Neovim 0.8 and later reuse a running client by themselves; 0.7 keeps the
-- clients here.
local M = {}
local clients = {}

function M.start(cmd)
  local buffer = vim.api.nvim_get_current_buf()
  local root = vim.fn.expand('%:p:h')
  local config = { name = 'pelmoran', cmd = cmd, root_dir = root }
  if vim.lsp.start then
    vim.lsp.start(config)
    return
  end
  local key = table.concat(cmd, ' ') .. '\n' .. root
  local id = clients[key]
  if not id or not vim.lsp.get_client_by_id(id) then
    id = vim.lsp.start_client(config)
    if not id then return end
    clients[key] = id
  end
  vim.lsp.buf_attach_client(buffer, id)
end

return M
