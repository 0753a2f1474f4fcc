# Reads `tmux capture-pane -e -p` output and prints, for every line of the
# pane, the text without escape sequences, a tab, and one letter per byte of
# that text telling how the cell is drawn:
#   W  bright white foreground (bold white, or one of the bright-white codes)
#   D  the terminal's default attributes
#   O  anything else
# capture-pane only emits a sequence where the attributes change, so the state
# runs on across lines, as it does on the terminal.
BEGIN { reset() }

function reset() { bold = 0; fg = ""; bg = ""; other = 0 }

function style(   white) {
  white = (fg == "37" || fg == "38;5;7") && bold
  white = white || fg == "97" || fg == "38;5;15" || fg == "38;2;255;255;255"
  if (white) return "W"
  if (!bold && fg == "" && bg == "" && !other) return "D"
  return "O"
}

function apply(params,   n, p, i) {
  if (params == "") params = "0"
  n = split(params, p, ";")
  for (i = 1; i <= n; i++) {
    if (p[i] == "" || p[i] == 0) reset()
    else if (p[i] == 1) bold = 1
    else if (p[i] == 22) bold = 0
    else if (p[i] == 39) fg = ""
    else if (p[i] == 49) bg = ""
    else if (p[i] >= 30 && p[i] <= 37 || p[i] >= 90 && p[i] <= 97) fg = "" (p[i] + 0)
    else if (p[i] >= 40 && p[i] <= 47 || p[i] >= 100 && p[i] <= 107) bg = "" (p[i] + 0)
    else if (p[i] == 38 || p[i] == 48) {
      # Extended colours take two (5;n) or four (2;r;g;b) more parameters.
      which = p[i]; value = which
      if (p[i + 1] == 5) { value = which ";5;" p[i + 2]; i += 2 }
      else if (p[i + 1] == 2) { value = which ";2;" p[i + 2] ";" p[i + 3] ";" p[i + 4]; i += 4 }
      if (which == 38) fg = value; else bg = value
    }
    else if (p[i] >= 23 && p[i] <= 29) other = 0
    else other = 1
  }
}

{
  line = $0; text = ""; styles = ""
  while (line != "") {
    c = substr(line, 1, 1)
    if (c == "\033" && substr(line, 2, 1) == "[") {
      match(substr(line, 3), /^[0-9;?]*/)
      params = substr(line, 3, RLENGTH)
      final = substr(line, 3 + RLENGTH, 1)
      if (final == "m") apply(params)
      line = substr(line, 4 + RLENGTH)
    } else if (c == "\033") {
      line = substr(line, 3)
    } else {
      text = text c; styles = styles style()
      line = substr(line, 2)
    }
  }
  print text "\t" styles
}
