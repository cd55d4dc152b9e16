# The licence of a font from its Debian copyright file (paragraphs split by blank lines): the
# Copyright and License fields of the "Files: *" paragraph, then the text of that licence
# without its one-space indent (" ." is a blank line). Takes the file twice; fails when
# either part is missing.
BEGIN { RS = ""; FS = "\n" }
NR == FNR {
  if ($1 == "Files: *")
    for (i = 2; i <= NF; i++) if ($i ~ /^License: /) licence = substr($i, 10)
  next
}
$1 == "Files: *" {
  for (i = 2; i <= NF; i++) print $i
  print ""
  fields = 1
}
licence != "" && $1 == "License: " licence {
  for (i = 2; i <= NF; i++) {
    line = $i
    sub(/^ /, "", line)
    if (line == ".") line = ""
    print line
  }
  text = 1
}
END { if (!fields || !text) exit 1 }
