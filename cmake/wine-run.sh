#!/bin/sh
# Runs a Windows program under Wine with a prefix kept inside the build tree.
# The build tree is the current directory's nearest ancestor holding CMakeCache.txt.
dir=$(pwd)
while [ "$dir" != "/" ] && [ ! -f "$dir/CMakeCache.txt" ]; do dir=$(dirname "$dir"); done
[ -f "$dir/CMakeCache.txt" ] || dir=$(pwd)
export WINEPREFIX="${WINEPREFIX:-$dir/wineprefix}"
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
# Wine turns Windows file names into Unix names through the locale's character set; without a
# UTF-8 locale (a bare system or a minimal container sets none) a name outside ASCII cannot
# be made at all. C.UTF-8 is always there on Debian.
case "$(locale charmap 2>/dev/null)" in
  UTF-8) ;;
  *) export LC_ALL=C.UTF-8 ;;
esac
exec wine "$@"
