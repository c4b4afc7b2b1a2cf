" The Vim plugin in Vim or Neovim, headless: each file is recognised as a
" script, a template or neither, and chosen parts of it get the syntax group
" given, the traps the checker finds among them. Writes what fails to
" g:failures_file and ends with an error status when anything does.
"   vim -u NONE -N -es --cmd 'set rtp^=PLUGIN' -c 'let g:dir=DIR' -c 'let g:failures_file=FILE' -S vim_test.vim

set modeline
filetype plugin on
syntax on
let s:failures = []

" A case: the file's name, its lines (written with CR LF unless the name
" ends in .unix), the filetype it must get, and [line, text, group] for the
" next occurrence of text in that line after the part before it.
let s:cases = [
  \ ['SITE.TXT', ['; pages', 'INDEX.HTM = HEAD.TPL(home, title=Mill%),', '', '  ; goes on', '[skipped',
  \   '   %<p>%, FOOT.TXT', 'NEXT.TXT = %n%'], 'pelmoran',
  \  [[1, '; pages', 'pelmoranComment'], [2, 'INDEX.HTM', 'pelmoranTarget'], [2, '=', 'pelmoranAssign'],
  \   [2, 'HEAD.TPL', 'pelmoranTemplate'], [2, '(', 'pelmoranParen'], [2, 'home', 'pelmoranFlag'],
  \   [2, ',', 'pelmoranParamSeparator'], [2, 'title', 'pelmoranValueName'], [2, 'Mill', 'pelmoranValue'],
  \   [2, '%', 'pelmoranValueEnd'], [2, ',', 'pelmoranContinue'], [4, '; goes on', 'pelmoranSkippedComment'],
  \   [5, '[skipped', 'pelmoranSkippedBracket'], [6, '%<p>%', 'pelmoranLiteral'], [6, ',', 'pelmoranSeparator'],
  \   [6, 'FOOT.TXT', 'pelmoranCopy'], [7, 'NEXT.TXT', 'pelmoranTarget']]],
  \ ['BLOCKS.TXT', ['{ notes', 'NEVER.TXT = %x%', '}  OUT.TXT = %y%', '# not a comment', "\tTAB = %t%", 'A = %a%'],
  \   'pelmoran',
  \  [[1, '{ notes', 'pelmoranBlock'], [2, 'NEVER.TXT', 'pelmoranBlock'], [3, 'OUT.TXT', 'pelmoranTarget'],
  \   [4, '# not a comment', 'pelmoranHash'], [5, "\tTAB", 'pelmoranTarget']]],
  \ ['INVERSE.TXT', ['A = %a%', '[B.TXT = %b%', '[INV]', 'C.TXT = %c%', '[ SCREEN.TXT = %s%', '[ ; note',
  \   '{ not a block', '[INV]', 'D.TXT = %d%'], 'pelmoran',
  \  [[2, '[B.TXT = %b%', 'pelmoranInactive'], [3, '[INV]', 'pelmoranInverseSwitch'],
  \   [4, 'C.TXT = %c%', 'pelmoranInverseInactive'], [5, '[', 'pelmoranInverseBracket'],
  \   [5, 'SCREEN.TXT', 'pelmoranInverseTarget'], [5, '%s%', 'pelmoranLiteral'], [6, '; note', 'pelmoranInverseComment'],
  \   [7, '{ not a block', 'pelmoranInverseInactive'], [8, '[INV]', 'pelmoranInverseSwitch'],
  \   [9, 'D.TXT', 'pelmoranTarget']]],
  \ ['TRAPS.TXT', ['OUT.TXT', 'A = %a% %b%, T.TPL(a b, who = Eva %), "my file"', 'B = %open, C.TXT,',
  \   'C = T.TPL(x=abc), D.TXT', 'D = T.TPL(a,', 'E = %e%'], 'pelmoran',
  \  [[1, 'OUT.TXT', 'pelmoranInvalid'], [2, '%', 'pelmoranLiteral'], [2, '%', 'pelmoranLiteral'],
  \   [2, '%', 'pelmoranDropped'], [2, 'b%', 'pelmoranCopy'], [2, 'a', 'pelmoranFlag'], [2, 'b', 'pelmoranParamDropped'],
  \   [2, 'Eva', 'pelmoranValue'], [2, ' ', 'pelmoranTrailingSpace'], [2, '"', 'pelmoranQuoteError'],
  \   [2, 'f', 'pelmoranDropped'], [3, '%open, C.TXT,', 'pelmoranOpenLiteral'], [4, 'abc), D.TXT', 'pelmoranOpenValue'],
  \   [5, '(', 'pelmoranError'], [6, 'E', 'pelmoranTarget']]],
  \ ['HEAD.TPL', ['<title>(%title%)</title>', '(%home:Hi!%%<a href="I">Back</a>%)(%sale:Sale', '%%%)<p>',
  \   '<h1>(%title%</h1> ((%who%) (%b:(%who%)%%-%) (%x:a%)b%%c%)', '(%abcdefghijabcdefghijabcdefghijXYZ%) (%open',
  \   'still open'], 'pelmoran-template',
  \  [[1, '<title>', ''], [1, '(%', 'pelmoranMarkerDelimiter'], [1, 'title', 'pelmoranValueMarker'],
  \   [1, '%)', 'pelmoranMarkerDelimiter'], [2, 'home', 'pelmoranFlagName'], [2, 'Hi!', 'pelmoranThen'],
  \   [2, '%%', 'pelmoranMarkerDelimiter'], [2, '<a href="I">Back</a>', 'pelmoranElse'],
  \   [2, 'sale', 'pelmoranFlagName'], [2, 'Sale', 'pelmoranThen'], [3, '%%', 'pelmoranMarkerDelimiter'],
  \   [3, '%)', 'pelmoranMarkerDelimiter'], [3, '<p>', ''], [4, 'title', 'pelmoranValueMarker'],
  \   [4, '<', 'pelmoranDropped'], [4, '((%', 'pelmoranNoMarker'], [4, 'who%)', ''], [4, '(', 'pelmoranMarkerDelimiter'],
  \   [4, '(', 'pelmoranNested'], [4, '%)', 'pelmoranThenEnd'], [4, '-', 'pelmoranElse'],
  \   [4, 'a', 'pelmoranThen'], [4, '%)', 'pelmoranThenEnd'], [4, 'c', 'pelmoranElse'],
  \   [5, 'XYZ', 'pelmoranNameTooLong'], [5, 'open', 'pelmoranOpenMarker'], [6, 'still open', 'pelmoranOpenMarker']]],
  \ ['page.tpl', ['<b>(%name%)</b>'], 'pelmoran-template', []],
  \ ['smarty.tpl', ['{$name}'], 'smarty', []],
  \ ['README.TXT', ['A note = not a script.'], '', []],
  \ ['lf.txt.unix', ['A = %a%'], '', []],
  \ ['MODELINE.unix', ['; vim: set ft=pelmoran:', 'A = B.TXT'], 'pelmoran', [[2, 'B.TXT', 'pelmoranCopy']]],
  \ ]

for [s:name, s:lines, s:filetype, s:parts] in s:cases
  let s:path = g:dir . '/' . s:name
  call writefile(s:name =~# '\.unix$' ? s:lines : map(copy(s:lines), 'v:val . "\r"'), s:path, 'b')
  execute 'edit ' . fnameescape(s:path)
  if &filetype !=# s:filetype
    call add(s:failures, s:name . ': filetype ' . string(&filetype) . ', not ' . string(s:filetype))
  endif
  let s:cursor = {}
  for [s:line, s:text, s:group] in s:parts
    let s:at = stridx(getline(s:line), s:text, get(s:cursor, s:line, 0))
    if s:at < 0
      call add(s:failures, s:name . ':' . s:line . ': no ' . string(s:text))
      continue
    endif
    let s:cursor[s:line] = s:at + len(s:text)
    for s:column in range(s:at + 1, s:at + len(s:text))
      let s:have = synIDattr(synID(s:line, s:column, 1), 'name')
      if s:have !=# s:group
        call add(s:failures, s:name . ':' . s:line . ':' . s:column . ': ' . string(s:text) . ' is '
              \ . string(s:have) . ', not ' . string(s:group))
        break
      endif
    endfor
  endfor
  bwipeout!
endfor

call writefile(s:failures, g:failures_file)
if empty(s:failures)
  qall!
endif
cquit!
