;;; emacs_test.el --- Emacs with eglot against the language server  -*- lexical-binding: t -*-
;; It opens a script with a trap, gets the finding at its line and column,
;; sees it go when the trap is mended in the unsaved buffer, and follows
;; go-to-definition to the template.
;; Run as: PELMORAN=... emacs --batch -q -l emacs_test.el (-q, so that the site files find eglot)

(require 'eglot)
(require 'flymake)
(require 'xref)

(defvar pelmoran-test-failures 0)
(defun pelmoran-expect (ok what)
  (princ (format "%s: %s\n" (if ok "ok" "FAILED") what))
  (unless ok (setq pelmoran-test-failures (1+ pelmoran-test-failures))))

(defun pelmoran-wait (predicate)
  "Wait up to 10 s for PREDICATE, letting the server's answers and flymake's timers in."
  (let ((until (+ (float-time) 10)))
    (while (and (not (funcall predicate)) (< (float-time) until))
      (accept-process-output nil 0.05)
      (sit-for 0.05)))
  (funcall predicate))

(define-derived-mode pelmoran-mode prog-mode "Pelmoran")
(add-to-list 'eglot-server-programs `(pelmoran-mode ,(getenv "PELMORAN") "--lsp"))

(let* ((dir (make-temp-file "pelmoran-eglot-" t))
       (coding-system-for-write 'no-conversion))
  (unwind-protect
      (progn
        ;; The missing comma drops the M of MISSING.TXT, at line 2, byte 28.
        (write-region "; a page\r\nOUT.TXT=HEAD.TPL(who=Eva%) MISSING.TXT\r\n" nil (expand-file-name "SITE.TXT" dir))
        (write-region "<h1>(%who%)</h1>\n" nil (expand-file-name "HEAD.TPL" dir))
        (write-region "x" nil (expand-file-name "MISSING.TXT" dir))
        (let ((coding-system-for-write nil))
          (find-file (expand-file-name "SITE.TXT" dir)))
        (pelmoran-mode)
        (pelmoran-expect (eq (coding-system-eol-type buffer-file-coding-system) 1)
                         "the script is read with CR LF line ends")
        ;; eglot-ensure waits for a command loop, which batch mode has not.
        (let ((eglot-sync-connect t))
          (apply #'eglot (eglot--guess-contact))
          (pelmoran-wait (lambda () (eglot-current-server))))
        (pelmoran-expect (eglot-current-server) "eglot starts the server")
        (pelmoran-wait (lambda () (flymake-diagnostics)))
        (let* ((found (sort (flymake-diagnostics) (lambda (a b) (< (flymake-diagnostic-beg a) (flymake-diagnostic-beg b)))))
               (first (car found)))
          (pelmoran-expect
           (and (= (length found) 2)
                (save-excursion (goto-char (flymake-diagnostic-beg first))
                                (and (= (line-number-at-pos) 2) (= (current-column) 27)))
                (string-match-p "comma is missing" (flymake-diagnostic-text first)))
           (format "the finding is at line 2, column 28: %S"
                   (mapcar (lambda (d) (list (flymake-diagnostic-beg d) (flymake-diagnostic-text d))) found))))
        ;; Mended in the buffer, not saved.
        (goto-char (point-min))
        (forward-line 1)
        (move-to-column 26)
        (insert ",")
        ;; Batch mode is never idle: what eglot and flymake do on their idle
        ;; timers is done here.
        (eglot--signal-textDocument/didChange)
        (pelmoran-wait (lambda () (flymake-start) (null (flymake-diagnostics))))
        (pelmoran-expect (null (flymake-diagnostics))
                         (format "the finding goes when the comma is typed: %S"
                                 (mapcar #'flymake-diagnostic-text (flymake-diagnostics))))
        (pelmoran-expect (buffer-modified-p) "the buffer is not saved")
        (goto-char (point-min))
        (forward-line 1)
        (move-to-column 10)
        (let ((xref-prompt-for-identifier nil))
          (call-interactively #'xref-find-definitions))
        (pelmoran-wait (lambda () (string-suffix-p "HEAD.TPL" (or (buffer-file-name) ""))))
        (pelmoran-expect (string-suffix-p "HEAD.TPL" (or (buffer-file-name) ""))
                         (format "go-to-definition on the template's name opens it: %s" (buffer-file-name)))
        (let ((server (with-current-buffer (get-file-buffer (expand-file-name "SITE.TXT" dir)) (eglot-current-server))))
          (when server (eglot-shutdown server))))
    (dolist (b (buffer-list))
      (when (buffer-file-name b)
        (with-current-buffer b (set-buffer-modified-p nil))
        (kill-buffer b)))
    (delete-directory dir t)))

(princ (if (= pelmoran-test-failures 0) "all passed\n" (format "%d failed\n" pelmoran-test-failures)))
(kill-emacs (if (= pelmoran-test-failures 0) 0 1))
