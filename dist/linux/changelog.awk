# Turns CHANGELOG.md into the release history the package and the software
# centres read, so that it is written once:
#   awk -v format=debian -v maintainer="NAME <MAIL>" -f changelog.awk CHANGELOG.md
#       the Debian changelog
#   awk -v format=appstream -f changelog.awk CHANGELOG.md METAINFO
#       METAINFO with the line "<!-- releases from CHANGELOG.md -->" replaced
#       by its <releases> element
# An entry is a heading "## VERSION - YYYY-MM-DD" and items "- text", each
# continued on lines indented by two blanks. Text before the first entry is
# the file's own introduction; within the entries nothing else is allowed,
# so nothing is lost on the way.

function fail(message) {
  print "changelog.awk: " FILENAME ":" FNR ": " message > "/dev/stderr"
  failed = 1
  exit 1
}

function xml(text) {
  gsub(/&/, "\\&amp;", text)
  gsub(/</, "\\&lt;", text)
  gsub(/>/, "\\&gt;", text)
  return text
}

# "Thu, 17 Dec 2026 00:00:00 +0000" (Sakamoto's day of the week).
function rfc2822(date,    p, y, m, d, t, w) {
  split(date, p, "-")
  y = p[1] + 0; m = p[2] + 0; d = p[3] + 0
  split("0 3 2 5 0 3 5 1 4 6 2 4", t, " ")
  if (m < 3) y -= 1
  w = (y + int(y / 4) - int(y / 100) + int(y / 400) + t[m] + d) % 7
  return substr("SunMonTueWedThuFriSat", 3 * w + 1, 3) ", " sprintf("%02d", d) " " \
         substr("JanFebMarAprMayJunJulAugSepOctNovDec", 3 * m - 2, 3) " " p[1] " 00:00:00 +0000"
}

FNR == NR && /^## / {
  if ($0 !~ /^## [0-9][0-9.]* - [0-9][0-9][0-9][0-9]-[0-1][0-9]-[0-3][0-9]$/)
    fail("an entry's heading is \"## VERSION - YYYY-MM-DD\"")
  entries++
  version[entries] = $2
  date[entries] = $4
  next
}
FNR == NR && /^- / {
  if (!entries) fail("an item before the first entry")
  items[entries]++
  text[entries, items[entries]] = substr($0, 3)
  next
}
FNR == NR && /^  [^ ]/ && entries && items[entries] {
  text[entries, items[entries]] = text[entries, items[entries]] "\n" substr($0, 3)
  next
}
FNR == NR && /^$/ { next }
FNR == NR && entries { fail("only items and blank lines within an entry") }
FNR == NR { next }

format == "appstream" && /<!-- releases from CHANGELOG.md -->/ {
  indent = $0
  sub(/<.*/, "", indent)
  print indent "<releases>"
  for (e = 1; e <= entries; e++) {
    print indent "  <release version=\"" version[e] "\" date=\"" date[e] "\">"
    print indent "    <description>"
    print indent "      <ul>"
    for (i = 1; i <= items[e]; i++) {
      item = text[e, i]
      gsub(/\n/, " ", item)
      gsub(/`/, "", item)
      print indent "        <li>" xml(item) "</li>"
    }
    print indent "      </ul>"
    print indent "    </description>"
    print indent "  </release>"
  }
  print indent "</releases>"
  next
}
format == "appstream" { print }

END {
  if (failed) exit 1
  if (!entries) { FILENAME = "CHANGELOG.md"; FNR = 0; print "changelog.awk: no entry" > "/dev/stderr"; exit 1 }
  if (format == "debian") {
    for (e = 1; e <= entries; e++) {
      if (e > 1) print ""
      print "veltrixoptions (" version[e] ") unstable; urgency=medium"
      print ""
      for (i = 1; i <= items[e]; i++) {
        item = text[e, i]
        gsub(/\n/, "\n    ", item)
        print "  * " item
      }
      print ""
      print " -- " maintainer "  " rfc2822(date[e])
    }
  }
}
