# Sourced by the scripts that run Windows programs: a Wine prefix of the run's own in a fresh
# temporary folder, its server and Wine's services started with their standard streams on
# /dev/null (so that none of them holds a pipe of the CI log open), no debugger, no messages of
# Wine's own, the English locale; when the script exits, the server is stopped and the prefix
# removed. Windows are made with Wine's null display driver (no X server needed, nothing shown), unless
# VARNEX_WINE_DISPLAY=x11 asks for the X display of DISPLAY (scripts/screenshots); Wine's own
# fonts are in its Fonts folder. Sets WINE (the program loader) and WINEPREFIX;
# tests/windows/wine-run runs the build's programs in it.
# A script that sources this and has an exit trap of its own calls end_wine_session from it.
wine_session_root=$(mktemp -d "${TMPDIR:-/tmp}/varnex-wine.XXXXXX")
export WINEPREFIX=$wine_session_root/prefix
# English, whatever the machine's locale: the tests check the system's own texts (the reasons of
# failures, FormatMessageW's) in English.
export LC_ALL=C.UTF-8
export WINEDEBUG=-all
export WINEDLLOVERRIDES="winedbg.exe=d;mscoree=d;mshtml=d"
WINE=
for candidate in /usr/lib/wine/wine64 /usr/bin/wine64 /usr/bin/wine; do
  if [ -x "$candidate" ]; then
    WINE=$candidate
    break
  fi
done
if [ -z "$WINE" ]; then
  echo "Wine is not installed (scripts/install-deps --windows installs it)" >&2
  exit 1
fi
export VARNEX_WINE=$WINE
wine_server=$(dirname "$WINE")/wineserver
[ -x "$wine_server" ] || wine_server=$(command -v wineserver)

end_wine_session() {
  "$wine_server" -k </dev/null >/dev/null 2>&1 || true
  "$wine_server" -w </dev/null >/dev/null 2>&1 || true
  rm -rf "$wine_session_root"
}
trap end_wine_session EXIT

mkdir -p "$WINEPREFIX"
"$wine_server" -p </dev/null >/dev/null 2>&1
"$WINE" wineboot --init </dev/null >/dev/null 2>&1
# Wine's own fonts (Debian's fonts-wine: Tahoma, the message font of its desktop, and Marlett,
# whose glyphs are the caption buttons) in the prefix's Fonts folder, where Debian's Wine looks
# for them: without them the windows get a substitute face and an "r" for the close button.
for font in /usr/share/wine/fonts/*.ttf; do
  [ -e "$font" ] && ln -sf "$font" "$WINEPREFIX/drive_c/windows/Fonts/"
done
if [ "${VARNEX_WINE_DISPLAY:-null}" = x11 ]; then
  # Wine draws the windows' frames itself, as Windows does, with no window manager.
  "$WINE" reg add 'HKCU\Software\Wine\X11 Driver' /v Decorated /d N /f </dev/null >/dev/null 2>&1
else
  "$WINE" reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f </dev/null >/dev/null 2>&1
fi
# The services again, with the display driver chosen.
"$wine_server" -k </dev/null >/dev/null 2>&1 || true
"$wine_server" -w </dev/null >/dev/null 2>&1 || true
"$wine_server" -p </dev/null >/dev/null 2>&1
"$WINE" wineboot </dev/null >/dev/null 2>&1
