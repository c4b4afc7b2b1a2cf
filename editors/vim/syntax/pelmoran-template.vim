" Vim syntax file for Pelmoran templates: value markers (%name%) and
" conditional markers (%flag:then%%else%) in any text, read as the run reads
" them, with the traps the checker reports marked as errors.

if exists('b:current_syntax')
  finish
endif
let s:cpo_save = &cpo
set cpo&vim

syn case match
syn sync fromstart

" Only the first 30 bytes of a name are used.
syn match pelmoranNameTooLong /\%((%[^%:]\{30}\)\@<=[^%:]\+/ contained
" A name that runs past its line never equals a parameter's name.
syn region pelmoranOpenMarker matchgroup=pelmoranMarkerDelimiter start=/(%\ze[^%:]*$/
      \ matchgroup=pelmoranMarkerDelimiter end=/%)/ matchgroup=pelmoranDropped end=/%[^)]\=/ end=/\ze:/
syn region pelmoranValueMarker matchgroup=pelmoranMarkerDelimiter start=/(%\ze[^%:]*%/
      \ matchgroup=pelmoranMarkerDelimiter end=/%)/
      \ matchgroup=pelmoranDropped end=/%[^)]/ end=/%$/ contains=pelmoranNameTooLong
syn region pelmoranFlagName matchgroup=pelmoranMarkerDelimiter start=/(%\ze[^%:]*:/ end=/\ze:/
      \ contains=pelmoranNameTooLong nextgroup=pelmoranThen
" In a part a % takes the next byte with it: the then part ends at %%, the
" else part at %), and nothing nests.
syn region pelmoranThen matchgroup=pelmoranMarkerDelimiter start=/:/ end=/\ze%%/ contained
      \ contains=pelmoranThenPair,pelmoranThenEnd,pelmoranNested nextgroup=pelmoranElse
syn match pelmoranThenPair /%\_[^%]/ contained
syn match pelmoranThenEnd /%)/ contained
syn match pelmoranNested /(\ze%/ contained
syn region pelmoranElse matchgroup=pelmoranMarkerDelimiter start=/%%/ end=/%)/ contained
      \ contains=pelmoranElsePair,pelmoranNested
syn match pelmoranElsePair /%\_[^)]/ contained
" Two opening parentheses are text, and no marker begins after them.
syn match pelmoranParens /((/
syn match pelmoranNoMarker /((%/

hi def link pelmoranMarkerDelimiter Delimiter
hi def link pelmoranValueMarker Identifier
hi def link pelmoranFlagName Type
hi def link pelmoranThen String
hi def link pelmoranThenPair String
hi def link pelmoranElse String
hi def link pelmoranElsePair String
hi def link pelmoranThenEnd Todo
hi def link pelmoranNameTooLong Error
hi def link pelmoranOpenMarker Error
hi def link pelmoranDropped Error
hi def link pelmoranNested Error
hi def link pelmoranNoMarker Error

let b:current_syntax = 'pelmoran-template'
let &cpo = s:cpo_save
unlet s:cpo_save
