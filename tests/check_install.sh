#!/usr/bin/env bash
# Installs the build into a fresh prefix and checks the three kinds of file,
# the guides and examples under share/pelmoran with links to them from the
# documents' folder, that the installed program names the installed guide,
# and that the man page has its sections and renders without a warning.
set -euo pipefail
build=$1 source=$2
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
manual=share/man/man1/pelmoran.1
[ -e "$prefix/$manual.gz" ] && manual=$manual.gz
readme=share/doc/pelmoran/README.md
[ -e "$prefix/$readme.gz" ] && readme=$readme.gz
news=share/doc/pelmoran/NEWS
[ -e "$prefix/$news.gz" ] && news=$news.gz
# The language server goes where the build has it (it needs a JSON library).
server=
[ -x "$build/pelmoran-lsp" ] && server=bin/pelmoran-lsp
for file in bin/pelmoran bin/pelmoran-nolfn $server "$manual" share/pelmoran/TROB.TXT share/pelmoran/docs/guide.md \
  share/pelmoran/examples/SITE.TXT "$readme" "$news" share/doc/pelmoran/copyright share/doc/pelmoran/TROB.TXT \
  share/doc/pelmoran/docs/guide.md share/doc/pelmoran/examples/SITE.TXT; do
  [ -e "$prefix/$file" ] || { echo "not installed: $file" >&2; exit 1; }
done
# The syntax for editors, where each editor finds it: the installed files
# alone recognise a script and a template, in each editor that is here.
vim_files="syntax/pelmoran.vim syntax/pelmoran-template.vim ftdetect/pelmoran.vim ftplugin/pelmoran.vim
  ftplugin/pelmoran-template.vim autoload/pelmoran.vim lua/pelmoran.lua"
emacs_dir=share/emacs/site-lisp/elpa/$(cd "$prefix/share/emacs/site-lisp/elpa" && ls -d pelmoran-mode-*)
for file in share/pelmoran/textmate/pelmoran.tmLanguage.json share/pelmoran/textmate/pelmoran-template.tmLanguage.json \
  $(for f in $vim_files; do echo share/vim/vimfiles/$f share/nvim/site/$f; done) \
  "$emacs_dir/pelmoran-mode.el" "$emacs_dir/pelmoran-mode-pkg.el" "$emacs_dir/pelmoran-mode-autoloads.el"; do
  [ -e "$prefix/$file" ] || { echo "not installed: $file" >&2; exit 1; }
done
files=$(mktemp -d)
trap 'rm -rf "$prefix" "$files"' EXIT
printf 'A.HTM = T.TPL(x)\r\n' >"$files/SITE.TXT"
printf '(%%x:y%%%%%%)' >"$files/T.TPL"
recognised() {
  [ "$(cat "$files/modes.txt")" = "$2" ] || { echo "$1 recognises the files as $(cat "$files/modes.txt")" >&2; exit 1; }
  rm "$files/modes.txt"
}
modes='call writefile([&ft], "modes.txt", "a")'
if command -v vim >/dev/null; then
  (cd "$files" && HOME=$files vim -u NONE -N -es --cmd "set rtp^=$prefix/share/vim/vimfiles" -c 'filetype plugin on' \
    -c 'e SITE.TXT' -c "$modes" -c 'e T.TPL' -c "$modes" -c 'qa!')
  recognised vim "$(printf 'pelmoran\npelmoran-template')"
fi
if command -v nvim >/dev/null; then
  (cd "$files" && HOME=$files nvim --headless -u NONE -i NONE --cmd "set rtp^=$prefix/share/nvim/site" \
    -c 'filetype plugin on' -c 'let g:pelmoran_lsp = 0' -c 'e SITE.TXT' -c "$modes" -c 'e T.TPL' -c "$modes" -c 'qa!')
  recognised nvim "$(printf 'pelmoran\npelmoran-template')"
fi
if command -v emacs >/dev/null; then
  (cd "$files" && HOME=$files emacs --batch -Q --eval "(progn (require 'package)
    (setq package-directory-list '(\"$prefix/share/emacs/site-lisp/elpa\") package-user-dir \"$files/elpa\")
    (package-activate-all)
    (dolist (file '(\"SITE.TXT\" \"T.TPL\"))
      (with-current-buffer (find-file-noselect file)
        (let ((coding-system-for-write 'utf-8-unix))
          (write-region (format \"%s\n\" major-mode) nil \"modes.txt\" t 'quiet)))))")
  recognised emacs "$(printf 'pelmoran-mode\npelmoran-template-mode')"
fi
# The Debian changelog belongs to the package that cpack makes, not to an
# install.
for file in share/doc/pelmoran/changelog share/doc/pelmoran/changelog.gz; do
  [ ! -e "$prefix/$file" ] || { echo "installed: $file" >&2; exit 1; }
done
# The guides are those of the installed programs, and every guide one of
# them links to is installed beside it.
for guide in dos.md windows.md web.md contributing.md; do
  [ ! -e "$prefix/share/pelmoran/docs/$guide" ] || { echo "installed: the guide $guide" >&2; exit 1; }
done
for guide in "$prefix"/share/pelmoran/docs/*.md; do
  for linked in $(grep -o '](\([a-z-]*\.md\)' "$guide" | sed 's/^](//' | sort -u); do
    [ -e "$prefix/share/pelmoran/docs/$linked" ] ||
      { echo "$(basename "$guide") links to $linked, which is not installed" >&2; exit 1; }
  done
done
# The licence is in the copyright file alone.
[ ! -e "$prefix/share/doc/pelmoran/LICENSE" ] || { echo "LICENSE beside copyright" >&2; exit 1; }
# The documents' folder links to the guides and the examples, and the
# installed program names the guide where it was installed.
for linked in TROB.TXT docs examples; do
  [ -L "$prefix/share/doc/pelmoran/$linked" ] || { echo "the documents' $linked is no link" >&2; exit 1; }
done
guide=$(cd "$prefix/share/pelmoran" && pwd -P)
help=$(LC_ALL=cs_CZ.UTF-8 "$prefix/bin/pelmoran" --help)
case "$help" in
  *"Navod: $guide/TROB.TXT (anglicky: $guide/docs/guide.md)"*) ;;
  *) echo "--help of the installed program does not name $guide: $help" >&2; exit 1 ;;
esac
for section in NAME SYNOPSIS DESCRIPTION OPTIONS "EXIT STATUS" ENVIRONMENT FILES DIAGNOSTICS EXAMPLES "SEE ALSO"; do
  grep -qx "\.SH \"\{0,1\}$section\"\{0,1\}" "$source/pelmoran.1" || { echo "man page has no $section" >&2; exit 1; }
done
if command -v man >/dev/null; then
  warnings=$(MANWIDTH=80 man --warnings -l "$source/pelmoran.1" 2>&1 >/dev/null)
  [ -z "$warnings" ] || { echo "man page warnings: $warnings" >&2; exit 1; }
fi
# The README's way to remove an install leaves no file behind.
xargs -d '\n' rm -f < "$build/install_manifest.txt"
left=$(find "$prefix" ! -type d)
[ -z "$left" ] || { echo "the install_manifest.txt removal left: $left" >&2; exit 1; }
echo "installed, rendered and removed"
