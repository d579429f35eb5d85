# Turns docs/user-guide.md into the plain text of user-guide.txt in the release: headings
# underlined, emphasis and code marks dropped, code blocks indented, pictures and links as
# their names, and each table row as its first cell with the other cells below it under
# their column headings. scripts/release adds the byte order mark and Windows line ends.
function inline(text) {
    while (match(text, /!\[[^]]*\]\([^)]*\)/)) {
        picture = substr(text, RSTART, RLENGTH)
        sub(/^!\[[^]]*\]\(/, "", picture)
        sub(/\)$/, "", picture)
        gsub(/\//, "\\", picture)
        text = substr(text, 1, RSTART - 1) "[picture: " picture "]" substr(text, RSTART + RLENGTH)
    }
    while (match(text, /\[[^]]*\]\([^)]*\)/)) {
        link = substr(text, RSTART, RLENGTH)
        label = link
        sub(/\]\(.*$/, "", label)
        sub(/^\[/, "", label)
        target = link
        sub(/^\[[^]]*\]\(/, "", target)
        sub(/\)$/, "", target)
        text = substr(text, 1, RSTART - 1) label " (" target ")" substr(text, RSTART + RLENGTH)
    }
    gsub(/\*\*/, "", text)
    gsub(/`/, "", text)
    return text
}
function underline(text, mark,    line) {
    line = text
    gsub(/./, mark, line)
    print text
    print line
}
function cells(row, out,    n, i) {
    sub(/^[ \t]*\|/, "", row)
    sub(/\|[ \t]*$/, "", row)
    n = split(row, out, /\|/)
    for (i = 1; i <= n; i++) {
        gsub(/^[ \t]+|[ \t]+$/, "", out[i])
        out[i] = inline(out[i])
    }
    return n
}
/^```/ { in_code = !in_code; next }
in_code { print "    " $0; next }
/^\|/ {
    if ($0 ~ /^\|[-| :]+\|[ \t]*$/) next
    if (!in_table) {
        columns = cells($0, heading)
        in_table = 1
        next
    }
    n = cells($0, cell)
    print "- " cell[1]
    for (i = 2; i <= n; i++) print "    " heading[i] ": " cell[i]
    next
}
{ in_table = 0 }
/^# / { sub(/^# /, ""); underline(inline($0), "="); next }
/^## / { sub(/^## /, ""); underline(inline($0), "-"); next }
/^### / { sub(/^### /, ""); underline(inline($0), "."); next }
{ print inline($0) }
