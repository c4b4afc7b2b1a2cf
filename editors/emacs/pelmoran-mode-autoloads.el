;;; pelmoran-mode-autoloads.el --- What Emacs loads at start for the Pelmoran modes  -*- lexical-binding: t; no-byte-compile: t -*-
;; The autoload cookies of pelmoran-mode.el, which the install test holds to it.

;;; Code:

(add-to-list 'load-path (directory-file-name (file-name-directory (or load-file-name buffer-file-name))))

(autoload 'pelmoran-mode "pelmoran-mode" "Major mode for Pelmoran scripts." t)
(autoload 'pelmoran-template-mode "pelmoran-mode" "Major mode for Pelmoran templates." t)
(autoload 'pelmoran-script-p "pelmoran-mode" "Whether the buffer is a script: CR LF line ends and a command's shape.")
(autoload 'pelmoran-template-p "pelmoran-mode"
  "Whether the buffer is a template: a .TPL file, or a .tpl file with a marker.")
(add-to-list 'magic-mode-alist '(pelmoran-script-p . pelmoran-mode))
(add-to-list 'magic-mode-alist '(pelmoran-template-p . pelmoran-template-mode))

(provide 'pelmoran-mode-autoloads)
;;; pelmoran-mode-autoloads.el ends here
