-- Neovim's own language client against the server: it opens a script with
-- a trap, gets the finding at its line and column, sees it go when the trap
-- is mended in the unsaved buffer, and follows go-to-definition to the
-- template. Run as: PELMORAN=... nvim --headless --clean -c "luafile neovim_test.lua"
local pelmoran = os.getenv("PELMORAN")
local failures = 0
local function expect(ok, what)
  io.stdout:write((ok and "ok: " or "FAILED: ") .. what .. "\n")
  if not ok then failures = failures + 1 end
end

local dir = vim.fn.tempname()
vim.fn.mkdir(dir, "p")
local function write(name, text)
  local f = assert(io.open(dir .. "/" .. name, "wb"))
  f:write(text)
  f:close()
end
-- The missing comma drops the M of MISSING.TXT: the finding is at line 2,
-- byte 28, where the M is, and the source is then ISSING.TXT.
write("SITE.TXT", "; a page\r\nOUT.TXT=HEAD.TPL(who=Eva%) MISSING.TXT\r\n")
write("HEAD.TPL", "<h1>(%who%)</h1>\n")
write("MISSING.TXT", "x")

vim.api.nvim_create_autocmd("FileType", {
  pattern = "pelmoran",
  callback = function(args)
    local client = vim.lsp.start_client({ name = "pelmoran", cmd = { pelmoran, "--lsp" } })
    vim.lsp.buf_attach_client(args.buf, client)
  end,
})
vim.cmd("edit " .. dir .. "/SITE.TXT")
vim.cmd("setfiletype pelmoran")
local buf = vim.api.nvim_get_current_buf()
expect(vim.bo.fileformat == "dos", "the script is read with CR LF line ends")

local function diagnostics() return vim.diagnostic.get(buf) end
vim.wait(10000, function() return #diagnostics() > 0 end, 20)
local found = diagnostics()
expect(#found == 2 and found[1].lnum == 1 and found[1].col == 27 and found[1].code == "missing-item-comma"
  and found[1].severity == vim.diagnostic.severity.ERROR and found[2].code == "source-missing",
  "the finding is at line 2, column 28: " .. vim.inspect(found))

-- Mended in the buffer, not saved.
vim.api.nvim_buf_set_text(buf, 1, 26, 1, 26, { "," })
vim.wait(10000, function() return #diagnostics() == 0 end, 20)
expect(#diagnostics() == 0, "the finding goes when the comma is typed: " .. vim.inspect(diagnostics()))
expect(vim.bo.modified, "the buffer is not saved")
local f = io.open(dir .. "/SITE.TXT", "rb")
expect(f:read("*a"):find("%) MISSING") ~= nil, "the file on disk still has the trap")
f:close()

vim.api.nvim_win_set_cursor(0, { 2, 10 })
vim.lsp.buf.definition()
vim.wait(10000, function() return vim.api.nvim_buf_get_name(0):match("HEAD%.TPL$") ~= nil end, 20)
expect(vim.api.nvim_buf_get_name(0):match("HEAD%.TPL$") ~= nil,
  "go-to-definition on the template's name opens it: " .. vim.api.nvim_buf_get_name(0))

vim.lsp.stop_client(vim.lsp.get_active_clients(), true)
vim.fn.delete(dir, "rf")
io.stdout:write(failures == 0 and "all passed\n" or (failures .. " failed\n"))
vim.cmd((failures == 0 and "qall!" or "cquit!"))
