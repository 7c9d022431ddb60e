# The machine's Debian archive, as its own apt sources name it; sourced by the set-up scripts,
# which derive their extra entries (the next release's source packages, the backports suite)
# from it rather than naming a registry host themselves.
#
# Reads both forms: deb822 files (/etc/apt/sources.list.d/*.sources, what an installed Debian
# 12 has) and one-line lists (/etc/apt/sources.list and sources.list.d/*.list, what debootstrap
# writes). Our own entries (halvern-*) are not read.

# Prints the first binary archive entry that is not the security archive, as its URI and its
# keyring (empty when the entry names none: apt then trusts its own keyrings), separated by a
# tab; fails when there is none.
debian_archive_entry() {
  local dir="${HVN_APT_ETC:-/etc/apt}" f
  for f in "$dir"/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    case "$(basename "$f")" in halvern-*) continue ;; esac
    awk '
      BEGIN { RS = ""; FS = "\n" }
      {
        types = ""; uris = ""; suites = ""; keyring = ""; enabled = "yes"
        for (i = 1; i <= NF; i++) {
          line = $i
          if (line ~ /^[ \t]*#/) continue
          if (sub(/^Types:[ \t]*/, "", line)) types = line
          else if (sub(/^URIs:[ \t]*/, "", line)) uris = line
          else if (sub(/^Suites:[ \t]*/, "", line)) suites = line
          else if (sub(/^Signed-By:[ \t]*/, "", line)) keyring = line
          else if (sub(/^Enabled:[ \t]*/, "", line)) enabled = line
        }
        split(uris, u, /[ \t]+/)
        if (enabled == "no" || types !~ /(^|[ \t])deb([ \t]|$)/ || u[1] !~ /^(https?|ftp|file):/) next
        if (u[1] ~ /security/ || suites ~ /-security/) next
        if (keyring !~ /^\//) keyring = ""
        printf "%s\t%s\n", u[1], keyring
        found = 1
        exit
      }
      END { exit found ? 0 : 1 }' "$f" && return 0
  done
  for f in "$dir"/sources.list "$dir"/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    case "$(basename "$f")" in halvern-*) continue ;; esac
    awk '
      $1 == "deb" {
        i = 2; options = ""
        if ($2 ~ /^\[/) {
          while (i <= NF && $i !~ /\]$/) options = options " " $(i++)
          options = options " " $(i++)
        }
        uri = $i; suite = $(i + 1)
        if (uri !~ /^(https?|ftp|file):/ || uri ~ /security/ || suite ~ /-security/) next
        keyring = ""
        if (match(options, /signed-by=[^] \t]+/)) keyring = substr(options, RSTART + 10, RLENGTH - 10)
        if (keyring !~ /^\//) keyring = ""
        printf "%s\t%s\n", uri, keyring
        found = 1
        exit
      }
      END { exit found ? 0 : 1 }' "$f" && return 0
  done
  return 1
}

# Prints a one-line entry of the given type and suite (main only) on the machine's archive.
derived_entry() {
  local type=$1 suite=$2 uri keyring
  IFS=$'\t' read -r uri keyring < <(debian_archive_entry) || {
    echo "setup: no Debian archive in the apt sources (${HVN_APT_ETC:-/etc/apt}/sources.list or sources.list.d)" >&2
    return 1
  }
  if [ -n "$keyring" ]; then
    echo "$type [signed-by=$keyring] $uri $suite main"
  else
    echo "$type $uri $suite main"
  fi
}
