;;; pelmoran-mode.el --- Major modes for Pelmoran scripts and templates  -*- lexical-binding: t -*-

;; Version: 1.0.0
;; Keywords: languages

;;; Commentary:

;; `pelmoran-mode' for scripts (TARGET = ITEM, ITEM, ... with comments,
;; blocks, continuation lines and inverse mode) and `pelmoran-template-mode'
;; for templates ((%name%) and (%flag:then%%else%) markers), highlighted as
;; the run reads them, with the traps the checker reports in the error face.
;; Both start the language server, pelmoran --lsp, through eglot where it is
;; installed; set `pelmoran-lsp' to nil to start none.
;;
;; A template is a .TPL file, or a .tpl file with a marker (%; a script is a
;; .TXT file with CR LF line ends whose first commands give a literal, a
;; template or a continued list, or any file whose first line says
;; "; -*- mode: pelmoran -*-".

;;; Code:

(defgroup pelmoran nil
  "Pelmoran scripts and templates."
  :group 'languages)

(defcustom pelmoran-lsp t
  "Whether the modes start the language server through eglot."
  :type 'boolean)

(defcustom pelmoran-lsp-command '("pelmoran" "--lsp")
  "The language server's program and its arguments."
  :type '(repeat string))

(defface pelmoran-trap-face '((t :inherit font-lock-warning-face))
  "Face for a trap the checker reports: a byte the run drops, an unclosed part.")

(defface pelmoran-inactive-face '((t :inherit font-lock-comment-face))
  "Face for a line the current mode drops.")

;;; Scripts

;; A comma at the end of the line is left to the caller: the list goes on.
(defun pelmoran--after-item ()
  "Pass the comma after an item, or mark the byte the run drops in its place."
  (skip-chars-forward " ")
  (cond ((looking-at ", *$"))
        ((eq (char-after) ?,) (forward-char 1))
        ((looking-at "[^ \n]")
         (put-text-property (point) (1+ (point)) 'face 'pelmoran-trap-face)
         (forward-char 1)))
  (skip-chars-forward " "))

(defun pelmoran--fontify-items (limit)
  "Fontify the item list from point up to LIMIT, the end of its line."
  (while (< (point) limit)
    (cond
     ((looking-at ", *$") (goto-char limit))
     ;; A literal without its closing % runs to the end of the line.
     ((looking-at "%[^%\n]*$")
      (put-text-property (point) (match-end 0) 'face 'pelmoran-trap-face)
      (goto-char (match-end 0)))
     ((looking-at "%[^%\n]*%")
      (put-text-property (match-beginning 0) (match-end 0) 'face 'font-lock-string-face)
      (goto-char (match-end 0))
      (pelmoran--after-item))
     ((looking-at ",")
      ;; An item that begins with a comma has an empty name.
      (put-text-property (point) (1+ (point)) 'face 'pelmoran-trap-face)
      (forward-char 1)
      (skip-chars-forward " "))
     ((looking-at (concat "\\(?:\\(\"[^ ,(\n\"]*\"\\)\\|\\(\"\\)[^ ,(\n\"]*\\(?:[ ,(]\\|$\\)"
                          "\\|\\([^ ,(\n\"][^ ,(\n]*\\)\\)?\\( *(\\)?"))
      (let ((name (or (match-beginning 1) (match-end 2) (match-beginning 3)))
            (name-end (or (match-end 1) (and (match-end 2) (match-end 0)) (match-end 3)))
            (template (match-beginning 4)))
        (when (match-beginning 2)
          (put-text-property (match-beginning 2) (match-end 2) 'face 'pelmoran-trap-face)
          (setq name-end (save-excursion (goto-char (match-end 2)) (skip-chars-forward "^ ,(\n\"") (point))))
        (when (and name (< name name-end))
          (put-text-property name name-end 'face
                             (if template 'font-lock-function-name-face 'font-lock-constant-face)))
        (goto-char (max (1+ (point)) (match-end 0)))
        (when template
          (pelmoran--fontify-parameters limit))
        (pelmoran--after-item)))
     (t (forward-char 1)))))

(defvar pelmoran--open-list nil
  "Whether a parameter list without its ) ended the line and the list.")

(defun pelmoran--fontify-parameters (limit)
  "Fontify a parameter list after its ( up to its ) or LIMIT."
  (unless (save-excursion (re-search-forward ")" limit t))
    (setq pelmoran--open-list t)
    (put-text-property (1- (point)) (point) 'face 'pelmoran-trap-face))
  (catch 'done
    (while (< (point) limit)
      (cond
       ((looking-at ")") (forward-char 1) (throw 'done nil))
       ((looking-at "\\([^ ),=\n]+\\) *= *\\([^%\n]*?\\)\\( *\\)%")
        (put-text-property (match-beginning 1) (match-end 1) 'face 'font-lock-variable-name-face)
        (put-text-property (match-beginning 2) (match-end 2) 'face 'font-lock-string-face)
        (put-text-property (match-beginning 3) (match-end 3) 'face 'pelmoran-trap-face)
        (goto-char (match-end 0))
        (pelmoran--parameter-end))
       ;; A value without its closing % runs to the end of the line.
       ((looking-at "\\([^ ),=\n]+\\) *= *\\([^%\n]*\\)$")
        (put-text-property (match-beginning 1) (match-end 1) 'face 'font-lock-variable-name-face)
        (put-text-property (match-beginning 2) (match-end 2) 'face 'pelmoran-trap-face)
        (goto-char (match-end 0)))
       ((looking-at "[^ ),=\n]+")
        (put-text-property (match-beginning 0) (match-end 0) 'face 'font-lock-type-face)
        (goto-char (match-end 0))
        (pelmoran--parameter-end))
       ((looking-at "[ ,]") (forward-char 1))
       (t (put-text-property (point) (1+ (point)) 'face 'pelmoran-trap-face)
          (forward-char 1))))))

(defun pelmoran--parameter-end ()
  "Mark the byte that stands in place of the comma after a parameter."
  (when (looking-at " *\\([^ ,)\n]\\)")
    (put-text-property (match-beginning 1) (match-end 1) 'face 'pelmoran-trap-face)
    (goto-char (match-end 0))))

(defun pelmoran--command (start)
  "Fontify the command whose line begins at START; return the end of its list."
  (goto-char start)
  (skip-chars-forward " ")
  (let ((end (line-end-position)))
    (cond
     ((looking-at "\\(\"\\)\\([^\"\n]*\\)\\(\"\\)\\([^=\n]*\\)=")
      (put-text-property (match-beginning 2) (match-end 2) 'face 'font-lock-variable-name-face)
      (put-text-property (match-beginning 4) (match-end 4) 'face 'font-lock-comment-face)
      (goto-char (match-end 0)))
     ((and (not (looking-at "\"")) (looking-at "\\([^=\n]*?\\) *="))
      (put-text-property (match-beginning 1) (match-end 1) 'face 'font-lock-variable-name-face)
      (goto-char (match-end 0)))
     (t
      ;; No = sign, or a quoted target without its closing quote.
      (put-text-property (point) end 'face 'pelmoran-trap-face)
      (goto-char end)))
    (skip-chars-forward " " end)
    ;; A comma at the end of the line, outside a parameter list, goes on in
    ;; the next line that is not empty, not a comment and does not begin with [.
    (while (progn (setq pelmoran--open-list nil)
                  (pelmoran--fontify-items end)
                  (skip-chars-backward " ")
                  (and (eq (char-before) ?,)
                       (not pelmoran--open-list)
                       (not (get-text-property (1- (point)) 'face))
                       (not (eobp))))
      (put-text-property (1- (point)) (point) 'face 'font-lock-keyword-face)
      (forward-line 1)
      (while (and (not (eobp)) (looking-at " *\\(?:$\\|;\\|\\[\\)"))
        (put-text-property (point) (line-end-position) 'face
                           (if (looking-at " *;") 'font-lock-comment-face 'pelmoran-inactive-face))
        (forward-line 1))
      (skip-chars-forward " ")
      (setq end (line-end-position)))
    (goto-char end)))

(defun pelmoran--fontify-script (start end &optional _loudly)
  "Fontify the whole script: its lines depend on every line before them."
  (ignore start end)
  (save-excursion
    (with-silent-modifications
      (remove-text-properties (point-min) (point-max) '(face nil))
      (goto-char (point-min))
      (let ((inverse nil))
        (while (not (eobp))
          (let ((line (point)))
            (cond
             ((looking-at " *\\(\\[[Ii][Nn][Vv]\\]\\) *$")
              (put-text-property (match-beginning 1) (match-end 1) 'face 'font-lock-preprocessor-face)
              (setq inverse (not inverse))
              (forward-line 1))
             ((if inverse (not (looking-at " *\\[")) (looking-at " *\\["))
              (put-text-property line (line-end-position) 'face 'pelmoran-inactive-face)
              (forward-line 1))
             (t
              (when inverse
                (skip-chars-forward " ")
                (put-text-property (point) (1+ (point)) 'face 'font-lock-preprocessor-face)
                (forward-char 1)
                (skip-chars-forward " "))
              (cond
               ((looking-at "$") (forward-line 1))
               ((looking-at ";")
                (put-text-property (point) (line-end-position) 'face 'font-lock-comment-face)
                (forward-line 1))
               ((looking-at "#")
                (put-text-property (point) (line-end-position) 'face 'pelmoran-trap-face)
                (forward-line 1))
               ((looking-at "{")
                ;; A block runs to the next line that begins with }, whose
                ;; rest is a command in either mode.
                (let ((block (point)))
                  (forward-line 1)
                  (while (and (not (eobp)) (not (looking-at " *}")))
                    (forward-line 1))
                  (if (not (looking-at " *}"))
                      (put-text-property block (point) 'face 'font-lock-comment-face)
                    (goto-char (match-end 0))
                    (put-text-property block (point) 'face 'font-lock-comment-face)
                    (if (looking-at " *$")
                        (forward-line 1)
                      (pelmoran--command (point))
                      (forward-line 1)))))
               (t (pelmoran--command (point))
                  (forward-line 1))))))))
      ;; The whole script is done: nothing is left for jit-lock to ask for.
      (put-text-property (point-min) (point-max) 'fontified t)))
  `(jit-lock-bounds ,(point-min) . ,(point-max)))

(defvar pelmoran-mode-syntax-table
  (let ((table (make-syntax-table)))
    (modify-syntax-entry ?\; "<" table)
    (modify-syntax-entry ?\n ">" table)
    (modify-syntax-entry ?% "\"" table)
    (modify-syntax-entry ?\" "\"" table)
    table)
  "Syntax table of `pelmoran-mode'.")

(declare-function eglot-ensure "eglot")

(defun pelmoran--start-server ()
  "Start the language server through eglot, where it can."
  (when (and pelmoran-lsp buffer-file-name
             (executable-find (car pelmoran-lsp-command))
             (require 'eglot nil t))
    (eglot-ensure)))

(with-eval-after-load 'eglot
  (defvar eglot-server-programs)
  (add-to-list 'eglot-server-programs
               `((pelmoran-mode pelmoran-template-mode) . ,(lambda (&rest _) pelmoran-lsp-command))))

;;;###autoload
(define-derived-mode pelmoran-mode prog-mode "Pelmoran"
  "Major mode for Pelmoran scripts."
  :syntax-table pelmoran-mode-syntax-table
  (setq-local comment-start "; ")
  (setq-local comment-start-skip ";+ *")
  (setq-local comment-end "")
  ;; A tab at the start of a line becomes part of a name.
  (setq-local indent-tabs-mode nil)
  (setq-local font-lock-defaults '(nil t))
  (setq-local font-lock-fontify-region-function #'pelmoran--fontify-script)
  ;; The run reads a script's lines up to CR LF: a new script gets them.
  (when (and buffer-file-name (not (file-exists-p buffer-file-name)))
    (setq buffer-file-coding-system (coding-system-change-eol-conversion buffer-file-coding-system 'dos)))
  (add-hook 'hack-local-variables-hook #'pelmoran--start-server nil t))

;;; Templates

(defconst pelmoran--template-keywords
  `(;; Two opening parentheses are text, and no marker begins after them.
    ("((%" 0 'pelmoran-trap-face)
    (pelmoran--match-marker
     (1 'font-lock-keyword-face) (2 'font-lock-variable-name-face nil t) (3 'pelmoran-trap-face nil t)
     (4 'font-lock-type-face nil t) (5 'font-lock-keyword-face nil t) (6 'pelmoran-trap-face nil t)
     (7 'font-lock-string-face nil t) (8 'font-lock-keyword-face nil t) (9 'font-lock-string-face nil t)
     (10 'font-lock-keyword-face nil t) (11 'pelmoran-trap-face nil t)))
  "Font lock of `pelmoran-template-mode'.")

(defun pelmoran--match-marker (limit)
  "Find the next marker before LIMIT, reading bytes as the run does.
Sets the match data: 1 the (%, 2 a value's name, 3 the name past 30 bytes,
4 a flag's name, 5 the colon, 6 a name left open, 7 the then part, 8 %%,
9 the else part, 10 the marker's end, 11 the byte dropped in place of its )."
  (let (found)
    (while (and (not found) (re-search-forward "(+%" limit t))
      ;; Of a run of parentheses, pairs are text.
      (when (= (% (- (match-end 0) (match-beginning 0)) 2) 0)
        (let* ((open (- (match-end 0) 2))
               (name-start (point))
               (data (make-list 24 nil)))
          (setf (nth 2 data) open (nth 3 data) (point))
          (skip-chars-forward "^%:")
          (let ((name-end (point)) (cut (min (point) (+ name-start 30))))
            (cond
             ((eobp) (setf (nth 12 data) name-start (nth 13 data) (point)))
             ((eq (char-after) ?%)
              (setf (nth 4 data) name-start (nth 5 data) cut)
              (when (> name-end cut) (setf (nth 6 data) cut (nth 7 data) name-end))
              (if (eq (char-after (1+ (point))) ?\))
                  (setf (nth 20 data) (point) (nth 21 data) (+ (point) 2))
                (setf (nth 20 data) (point) (nth 21 data) (1+ (point))
                      (nth 22 data) (1+ (point)) (nth 23 data) (min (point-max) (+ (point) 2))))
              (goto-char (min (point-max) (+ (point) 2))))
             (t
              (setf (nth 8 data) name-start (nth 9 data) cut)
              (when (> name-end cut) (setf (nth 6 data) cut (nth 7 data) name-end))
              (setf (nth 10 data) (point) (nth 11 data) (1+ (point)))
              (forward-char 1)
              (let ((then (point)))
                ;; In a part a % takes the next byte with it.
                (while (and (search-forward "%" nil 'move) (not (eq (char-after) ?%)))
                  (forward-char 1))
                (setf (nth 14 data) then (nth 15 data) (max then (1- (point))))
                (unless (eobp)
                  (setf (nth 16 data) (1- (point)) (nth 17 data) (1+ (point)))
                  (forward-char 1)
                  (let ((else (point)))
                    (while (and (search-forward "%" nil 'move) (not (eq (char-after) ?\))))
                      (forward-char 1))
                    (setf (nth 18 data) else (nth 19 data) (max else (1- (point))))
                    (unless (eobp)
                      (setf (nth 20 data) (1- (point)) (nth 21 data) (1+ (point)))
                      (forward-char 1)))))))
            (setf (nth 0 data) open (nth 1 data) (point))
            (set-match-data data)
            (setq found t)))))
    found))

(defun pelmoran--extend-to-markers ()
  "Refontify from the marker around the changed text, which may span lines."
  (defvar font-lock-beg)
  (defvar font-lock-end)
  (let ((changed nil))
    (when (< (point-min) font-lock-beg)
      (setq font-lock-beg (point-min) changed t))
    (when (< font-lock-end (point-max))
      (setq font-lock-end (point-max) changed t))
    changed))

;;;###autoload
(define-derived-mode pelmoran-template-mode text-mode "Pelmoran-Template"
  "Major mode for Pelmoran templates."
  (setq-local font-lock-defaults '(pelmoran--template-keywords t))
  (setq-local font-lock-multiline t)
  (add-hook 'font-lock-extend-region-functions #'pelmoran--extend-to-markers nil t)
  (add-hook 'hack-local-variables-hook #'pelmoran--start-server nil t))

;;; Recognising the files

(defconst pelmoran--script-command
  "^ *\\(?:\"[^\"\n]*\"[^=\n]*\\|[^ ;[{#\"=\n][^=\n]*\\)= *\\(?:%\\|\"?[^ ,(%\"\n]* *(\\|.*, *$\\)"
  "A command with a literal, a template or a continued list.")

;;;###autoload
(defun pelmoran-script-p ()
  "Whether the buffer is a script: CR LF line ends and a command's shape."
  (and buffer-file-name
       (string-match-p "\\.[Tt][Xx][Tt]\\'" buffer-file-name)
       (eq (coding-system-eol-type buffer-file-coding-system) 1)
       (save-excursion
         (goto-char (point-min))
         (re-search-forward pelmoran--script-command (save-excursion (forward-line 30) (point)) t))))

;;;###autoload
(defun pelmoran-template-p ()
  "Whether the buffer is a template: a .TPL file, or a .tpl file with a marker."
  (and buffer-file-name
       (let ((case-fold-search nil))
         (or (string-match-p "\\.TPL\\'" buffer-file-name)
             (and (string-match-p "\\.tpl\\'" buffer-file-name)
                  (save-excursion (goto-char (point-min)) (search-forward "(%" nil t)))))))

;;;###autoload
(add-to-list 'magic-mode-alist '(pelmoran-script-p . pelmoran-mode))
;;;###autoload
(add-to-list 'magic-mode-alist '(pelmoran-template-p . pelmoran-template-mode))

(provide 'pelmoran-mode)
;;; pelmoran-mode.el ends here
