#!/usr/bin/env bash
# Creates the Wine prefix WINEPREFIX for running Tarnwick, once:
#   init-prefix.sh [--arch win64|win32] [--virtual-desktop WIDTHxHEIGHT] [--private-folders]
#   - --arch: a 64-bit prefix (the default: 64-bit Windows, where the 32-bit
#     program runs under WoW64 beside 64-bit plug-in hosts) or a 32-bit one;
#     an existing prefix of the other kind is refused, never replaced;
#   - with --virtual-desktop, one virtual desktop of that size, so that Wine
#     draws the windows' frames and captions itself where there is no window
#     manager (the test display);
#   - with --private-folders, the user's Desktop, Documents, Downloads and the
#     other shell folders as real folders inside the prefix: Wine links them
#     to the home folder, where a test that writes "to the desktop" must not
#     write (checked on every call, since Wine may link them again when it
#     updates the prefix);
#   - no crash dialog of winedbg: a crashing program dies at once instead of
#     waiting, with whatever pipes it holds, for a click nobody gives;
#   - "MS UI Gothic", the font of the dialogs, drawn with the proportional
#     IPA P Gothic, which is closest to it (the fixed-width one clips texts).
set -euo pipefail
: "${WINEPREFIX:?}"
arch=win64
size=
private_folders=
while [ $# -gt 0 ]; do
  case "$1" in
    --arch) arch=$2; shift 2 ;;
    --virtual-desktop) size=$2; shift 2 ;;
    --private-folders) private_folders=1; shift ;;
    *) echo "init-prefix.sh: unknown option $1" >&2; exit 2 ;;
  esac
done

unlink_shell_folders() {
  local users="$WINEPREFIX/drive_c/users" folder
  [ -d "$users" ] || return 0
  for folder in "$users"/*/{Desktop,Documents,Downloads,Music,Pictures,Videos,Templates}; do
    if [ -L "$folder" ]; then rm -f "$folder"; mkdir -p "$folder"; fi
  done
}

case "$arch" in win64|win32) ;; *) echo "init-prefix.sh: --arch is win64 or win32, not $arch" >&2; exit 2 ;; esac
export WINEARCH=$arch WINEDEBUG=-all

if [ -f "$WINEPREFIX/system.reg" ]; then
  # Wine notes the prefix's kind in its registry files.
  if ! grep -qx "#arch=$arch" "$WINEPREFIX/system.reg"; then
    echo "init-prefix.sh: $WINEPREFIX is not a $arch prefix; remove it or choose another WINEPREFIX" >&2
    exit 1
  fi
  [ -n "$private_folders" ] && unlink_shell_folders
  exit 0
fi
wineboot -i >/dev/null 2>&1 || true
if [ -n "$size" ]; then
  wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f >/dev/null 2>&1 || true
  wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d "$size" /f >/dev/null 2>&1 || true
fi
wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1 || true
wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v 'MS UI Gothic' /d 'IPAPGothic' /f >/dev/null 2>&1 || true
wineserver -w
[ -n "$private_folders" ] && unlink_shell_folders
exit 0
