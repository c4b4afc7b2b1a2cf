;;; emacs_test.el --- The Emacs modes in batch  -*- lexical-binding: t -*-
;; Each file is recognised as a script, a template or neither, and chosen
;; parts of it get the face given, the traps the checker finds among them.
;; Prints what fails and exits with status 1 when anything does.
;;   emacs --batch -Q -l pelmoran-mode.el -l emacs_test.el DIR

(require 'pelmoran-mode)
(defvar pelmoran-test-failures nil)
(defconst pelmoran-test-dir (car command-line-args-left))

;; A case: the file's name, its lines (with CR LF unless the name ends in
;; .unix), the mode it must get, and (LINE TEXT FACE) for the next
;; occurrence of TEXT in that line after the part before it.
(defconst pelmoran-test-cases
  '(("SITE.TXT" ("; pages" "INDEX.HTM = HEAD.TPL(home, title=Mill%)," "" "  ; goes on" "[skipped"
                 "   %<p>%, FOOT.TXT" "NEXT.TXT = %n%")
     pelmoran-mode
     ((1 "; pages" font-lock-comment-face) (2 "INDEX.HTM" font-lock-variable-name-face)
      (2 "HEAD.TPL" font-lock-function-name-face) (2 "home" font-lock-type-face)
      (2 "title" font-lock-variable-name-face) (2 "Mill" font-lock-string-face)
      (2 "," font-lock-keyword-face) (4 "; goes on" font-lock-comment-face) (5 "[skipped" pelmoran-inactive-face)
      (6 "%<p>%" font-lock-string-face) (6 "FOOT.TXT" font-lock-constant-face)
      (7 "NEXT.TXT" font-lock-variable-name-face)))
    ("BLOCKS.TXT" ("{ notes" "NEVER.TXT = %x%" "}  OUT.TXT = %y%" "# not a comment" "A = %a%") pelmoran-mode
     ((1 "{ notes" font-lock-comment-face) (2 "NEVER.TXT" font-lock-comment-face)
      (3 "OUT.TXT" font-lock-variable-name-face) (4 "# not a comment" pelmoran-trap-face)))
    ("INVERSE.TXT" ("A = %a%" "[B.TXT = %b%" "[INV]" "C.TXT = %c%" "[ SCREEN.TXT = %s%" "[ ; note"
                    "{ not a block" "[INV]" "D.TXT = %d%")
     pelmoran-mode
     ((2 "[B.TXT = %b%" pelmoran-inactive-face) (3 "[INV]" font-lock-preprocessor-face)
      (4 "C.TXT = %c%" pelmoran-inactive-face) (5 "[" font-lock-preprocessor-face)
      (5 "SCREEN.TXT" font-lock-variable-name-face) (6 "; note" font-lock-comment-face)
      (7 "{ not a block" pelmoran-inactive-face) (9 "D.TXT" font-lock-variable-name-face)))
    ("TRAPS.TXT" ("OUT.TXT" "A = %a% %b%, T.TPL(a b, who = Eva %), \"my file\"" "B = %open, C.TXT,"
                  "C = T.TPL(x=abc), D.TXT" "D = T.TPL(a," "E = %e%")
     pelmoran-mode
     ((1 "OUT.TXT" pelmoran-trap-face) (2 "%a%" font-lock-string-face) (2 "%" pelmoran-trap-face)
      (2 "b%" font-lock-constant-face) (2 "a" font-lock-type-face) (2 "b" pelmoran-trap-face)
      (2 "Eva" font-lock-string-face) (2 " " pelmoran-trap-face) (2 "\"" pelmoran-trap-face)
      (2 "f" pelmoran-trap-face) (3 "%open, C.TXT," pelmoran-trap-face) (4 "abc), D.TXT" pelmoran-trap-face)
      (5 "(" pelmoran-trap-face) (6 "E" font-lock-variable-name-face)))
    ("HEAD.TPL" ("<title>(%title%)</title>" "(%home:Hi!%%<a href=\"I\">Back</a>%)(%sale:Sale" "%%%)<p>"
                 "<h1>(%title%</h1> ((%who%) (%x:a%)b%%c%)" "(%abcdefghijabcdefghijabcdefghijXYZ%) (%open"
                 "still open")
     pelmoran-template-mode
     ((1 "<title>" nil) (1 "(%" font-lock-keyword-face) (1 "title" font-lock-variable-name-face)
      (1 "%)" font-lock-keyword-face) (2 "home" font-lock-type-face) (2 "Hi!" font-lock-string-face)
      (2 "%%" font-lock-keyword-face) (2 "<a href=\"I\">Back</a>" font-lock-string-face)
      (2 "sale" font-lock-type-face) (2 "Sale" font-lock-string-face) (3 "%%" font-lock-keyword-face)
      (3 "%)" font-lock-keyword-face) (3 "<p>" nil) (4 "title" font-lock-variable-name-face)
      (4 "<" pelmoran-trap-face) (4 "((%" pelmoran-trap-face) (4 "who%)" nil) (4 "a%)b" font-lock-string-face)
      (4 "c" font-lock-string-face) (5 "XYZ" pelmoran-trap-face) (5 "open" pelmoran-trap-face)
      (6 "still open" pelmoran-trap-face)))
    ("page.tpl" ("<b>(%name%)</b>") pelmoran-template-mode nil)
    ("other.tpl" ("{$name}") fundamental-mode nil)
    ("README.TXT" ("A note = not a script.") text-mode nil)
    ("lf.txt.unix" ("A = %a%") fundamental-mode nil)
    ("MODELINE.unix" ("; -*- mode: pelmoran -*-" "A = B.TXT") pelmoran-mode ((2 "B.TXT" font-lock-constant-face)))))

(dolist (case pelmoran-test-cases)
  (let* ((name (nth 0 case)) (path (expand-file-name name pelmoran-test-dir))
         (eol (if (string-suffix-p ".unix" name) "\n" "\r\n")))
    (let ((coding-system-for-write 'no-conversion))
      (write-region (mapconcat (lambda (line) (concat line eol)) (nth 1 case) "") nil path nil 'quiet))
    (with-current-buffer (find-file-noselect path)
      (unless (eq major-mode (nth 2 case))
        (push (format "%s: %s, not %s" name major-mode (nth 2 case)) pelmoran-test-failures))
      (font-lock-ensure)
      (let ((cursor (make-hash-table)))
        (dolist (part (nth 3 case))
          (let* ((line (nth 0 part)) (text (nth 1 part)) (face (nth 2 part))
                 (start (save-excursion (goto-char (point-min)) (forward-line (1- line)) (point)))
                 (line-text (save-excursion (goto-char start) (buffer-substring-no-properties start (line-end-position))))
                 (at (string-search text line-text (gethash line cursor 0))))
            (if (not at)
                (push (format "%s:%d: no %S" name line text) pelmoran-test-failures)
              (puthash line (+ at (length text)) cursor)
              (catch 'next
                (dotimes (i (length text))
                  (let ((have (get-text-property (+ start at i) 'face)))
                    (unless (eq have face)
                      (push (format "%s:%d:%d: %S is %S, not %S" name line (+ at i 1) text have face)
                            pelmoran-test-failures)
                      (throw 'next nil)))))))))
      (kill-buffer))))

(dolist (failure (reverse pelmoran-test-failures)) (princ (concat failure "\n")))
(kill-emacs (if pelmoran-test-failures 1 0))
