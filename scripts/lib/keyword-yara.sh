# Sourced by the evaluation scripts that time YARA beside kwscan: the keywords written as YARA rules.
#
#   . scripts/lib/keyword-yara.sh
#   keyword_yara_rules KEYWORD_FILE RULES.yar GAP    one rule per keyword: a nocase text string for a keyword
#                                                    of one piece, else a nocase regular expression with at
#                                                    most GAP bytes between the pieces
# Compile with: yarac -w RULES.yar RULES.yarc

keyword_yara_rules() {
  LC_ALL=C awk -v gap="$3" '
    BEGIN { for (i = 1; i < 256; i++) ord[sprintf("%c", i)] = i }
    { sub(/\r$/, ""); sub(/^[ \t]+/, ""); sub(/[ \t]+$/, "") }
    /^$/ || /^#/ { next }
    {
      n = split($0, parts, "*"); m = 0
      for (i = 1; i <= n; i++) if (parts[i] != "") piece[++m] = parts[i]
      if (m == 0) next
      if (m == 1) {
        s = ""
        for (j = 1; j <= length(piece[1]); j++) {
          c = substr(piece[1], j, 1)
          s = s (c == "\\" || c == "\"" ? "\\" c : c)
        }
        string = "\"" s "\" nocase"
      } else {
        re = ""
        for (i = 1; i <= m; i++) {
          if (i > 1) re = re ".{0," gap "}"
          for (j = 1; j <= length(piece[i]); j++) {
            c = substr(piece[i], j, 1)
            re = re (c ~ /[A-Za-z0-9]/ ? c : sprintf("\\x%02x", ord[c]))
          }
        }
        string = "/" re "/s nocase"
      }
      printf "// %s\nrule k%d { strings: $k = %s condition: $k }\n", $0, ++rule, string
    }' "$1" >"$2"
}
