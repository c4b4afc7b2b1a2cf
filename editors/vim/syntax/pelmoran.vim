" Vim syntax file for Pelmoran scripts: commands TARGET = ITEM, ITEM, ...,
" comments, blocks, continuation lines and inverse mode, read as the run
" reads them, with the traps the checker reports marked as errors.

if exists('b:current_syntax')
  finish
endif
let s:cpo_save = &cpo
set cpo&vim

syn case match
syn sync fromstart

" Items, in a command's list. A match defined later wins at the same place.
syn match pelmoranSeparator /,\%( *$\)\@!/ contained
" The run drops the byte after each item, whatever it is.
syn match pelmoranDropped /[^ ,]/ contained
syn match pelmoranCopy /\%([^ ,(%"][^ ,(]*\|"[^ ,("]*"\)/ contained nextgroup=pelmoranSeparator,pelmoranDropped skipwhite
syn match pelmoranBrokenQuote /"\%([^ ,("]*\)\@>\%([ ,(]\|"\@!\)/ contained contains=pelmoranQuoteError nextgroup=pelmoranSeparator,pelmoranDropped skipwhite
syn match pelmoranQuoteError /"/ contained
syn match pelmoranTemplate /\%([^ ,(%"][^ ,(]*\|"[^ ,("]*"\)\ze *(/ contained nextgroup=pelmoranParams,pelmoranOpenParams skipwhite
syn match pelmoranEmptySource /,\%( *$\)\@!/ contained
syn region pelmoranParams matchgroup=pelmoranParen start=/(/ end=/)/ excludenl end=/$/ contained
      \ contains=pelmoranFlag,pelmoranValueName,pelmoranParamSeparator,pelmoranParamDropped
      \ nextgroup=pelmoranSeparator,pelmoranDropped skipwhite
" A parameter list never goes on in the next line.
syn region pelmoranOpenParams matchgroup=pelmoranError start=/(\ze[^)]*$/ excludenl end=/$/ contained
      \ contains=pelmoranFlag,pelmoranValueName,pelmoranParamSeparator,pelmoranParamDropped
syn match pelmoranParamSeparator /,/ contained
syn match pelmoranParamDropped /[^ ,)]/ contained
syn match pelmoranFlag /[^ ),=]\+/ contained nextgroup=pelmoranParamSeparator,pelmoranParamDropped skipwhite
syn match pelmoranValueName /[^ ),=]\+\ze *=/ contained nextgroup=pelmoranValueAssign skipwhite
syn match pelmoranValueAssign /=/ contained nextgroup=pelmoranValue,pelmoranOpenValue skipwhite
syn match pelmoranValue /[^%]*%/ contained contains=pelmoranTrailingSpace,pelmoranValueEnd
      \ nextgroup=pelmoranParamSeparator,pelmoranParamDropped skipwhite
syn match pelmoranTrailingSpace / \+\ze%/ contained
syn match pelmoranValueEnd /%/ contained
syn match pelmoranOpenValue excludenl /[^%]*$/ contained
syn match pelmoranLiteral /%[^%]*%/ contained nextgroup=pelmoranSeparator,pelmoranDropped skipwhite
" Without its closing % a literal runs to the end of the line, commas too.
syn match pelmoranOpenLiteral excludenl /%[^%]*$/ contained
" A comma at the end of the line, outside a parameter list, which never goes
" on: the list goes on in the next line that is
" not empty, not a comment and does not begin with [.
syn match pelmoranContinue /,\ze *$/ contained
syn match pelmoranSkippedComment /^ *;.*\n/ contained
syn match pelmoranSkippedBracket /^ *\[.*\n/ contained
syn cluster pelmoranItems contains=pelmoranCopy,pelmoranBrokenQuote,pelmoranTemplate,pelmoranEmptySource,
      \pelmoranParams,pelmoranOpenParams,pelmoranLiteral,pelmoranOpenLiteral,pelmoranContinue,
      \pelmoranSkippedComment,pelmoranSkippedBracket
syn region pelmoranItems matchgroup=pelmoranAssign start=/=/ excludenl end=/\%([^ ,] *\|= *\|([^)]*\)\@<=$/ contained
      \ contains=@pelmoranItems

" The lines of normal mode and of inverse mode, alike but for the [ that
" begins a line of inverse mode.
for [s:mode, s:line, s:at, s:contained] in [['', '^ *', '\%(^\|}\@1<=\) *\zs', ''],
      \ ['Inverse', '\%(^ *\[\)\@<= *', '\%(\%(^ *\[\)\@<=\|}\@1<=\) *\zs', ' contained']]
  execute 'syn match pelmoran' . s:mode . 'Invalid /' . s:at . '\S.*/' . s:contained
  execute 'syn match pelmoran' . s:mode . 'Target /' . s:at . '\%([^="]\|\ze=\)[^=]\{-}\ze *=/' . s:contained
        \ . ' nextgroup=pelmoranItems skipwhite'
  execute 'syn match pelmoran' . s:mode . 'QuotedTarget /' . s:at . '"[^"]*"\ze[^=]*=/' . s:contained
        \ . ' contains=pelmoranQuote nextgroup=pelmoranIgnored,pelmoranItems'
  execute 'syn match pelmoran' . s:mode . 'Comment /' . s:line . ';.*/' . s:contained
  execute 'syn match pelmoran' . s:mode . 'Hash /' . s:line . '\zs#.*/' . s:contained
  execute 'syn region pelmoran' . s:mode . 'Block start=/' . s:line . '{/ end=/^ *}/' . s:contained
endfor
unlet s:mode s:line s:contained s:at
syn match pelmoranQuote /"/ contained
syn match pelmoranIgnored /[^=]\+/ contained nextgroup=pelmoranItems
" In normal mode a line that begins with [ is dropped, in inverse mode any
" other line.
syn match pelmoranInactive /^ *\[.*/
syn match pelmoranInverseInactive /^ *[^ [].*/ contained
syn match pelmoranInverseBracket /^ *\zs\[/ contained
syn region pelmoranInverse matchgroup=pelmoranInverseSwitch start=/^ *\c\[INV\] *$/ end=/^ *\c\[INV\] *$/
      \ contains=pelmoranInverseInactive,pelmoranInverseBracket,pelmoranInverseInvalid,pelmoranInverseTarget,
      \pelmoranInverseQuotedTarget,pelmoranInverseComment,pelmoranInverseHash,pelmoranInverseBlock

hi def link pelmoranComment Comment
hi def link pelmoranInverseComment Comment
hi def link pelmoranSkippedComment Comment
hi def link pelmoranBlock Comment
hi def link pelmoranInverseBlock Comment
hi def link pelmoranInactive Comment
hi def link pelmoranInverseInactive Comment
hi def link pelmoranSkippedBracket Comment
hi def link pelmoranIgnored Comment
hi def link pelmoranInverseSwitch PreProc
hi def link pelmoranInverseBracket Delimiter
hi def link pelmoranTarget Identifier
hi def link pelmoranInverseTarget Identifier
hi def link pelmoranQuotedTarget Identifier
hi def link pelmoranInverseQuotedTarget Identifier
hi def link pelmoranQuote Delimiter
hi def link pelmoranAssign Operator
hi def link pelmoranValueAssign Operator
hi def link pelmoranLiteral String
hi def link pelmoranCopy Constant
hi def link pelmoranTemplate Function
hi def link pelmoranParen Delimiter
hi def link pelmoranFlag Type
hi def link pelmoranValueName Identifier
hi def link pelmoranValue String
hi def link pelmoranValueEnd Delimiter
hi def link pelmoranSeparator Delimiter
hi def link pelmoranParamSeparator Delimiter
hi def link pelmoranContinue Special
hi def link pelmoranTrailingSpace Todo
hi def link pelmoranError Error
hi def link pelmoranDropped Error
hi def link pelmoranParamDropped Error
hi def link pelmoranQuoteError Error
hi def link pelmoranEmptySource Error
hi def link pelmoranOpenLiteral Error
hi def link pelmoranOpenValue Error
hi def link pelmoranInvalid Error
hi def link pelmoranInverseInvalid Error
hi def link pelmoranHash Error
hi def link pelmoranInverseHash Error

let b:current_syntax = 'pelmoran'
let &cpo = s:cpo_save
unlet s:cpo_save
