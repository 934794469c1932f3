#!/usr/bin/env bash
# Registers the app for the current user as the handler of the "nimbrel" and "nimbrel-preview"
# link schemes, with its icon in the user's icon theme. Safe to run on every start: it rewrites its
# own entry and icons and keeps every other line of mimeapps.list.
#   install.sh [path/to/nimbrel]   (default: build/bin/nimbrel of this checkout)
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
bin=${1:-$root/build/bin/nimbrel}
bin=$(realpath -m -- "$bin")
case "$bin" in
  *[[:space:]\"\'\\\`\$%]*)
    printf '%s\n' "install.sh: the program path must not contain spaces, quotes, backslashes, '\$', '%' or backticks: $bin" >&2
    exit 1 ;;
esac

# GIO skips entries whose program does not exist, so links work once the app is built.
[ -x "$bin" ] || echo "install.sh: note: $bin does not exist yet; links open it once it is built" >&2

data_home=${XDG_DATA_HOME:-$HOME/.local/share}
config_home=${XDG_CONFIG_HOME:-$HOME/.config}
[[ $data_home == /* ]] || data_home=$HOME/.local/share
[[ $config_home == /* ]] || config_home=$HOME/.config
apps=$data_home/applications
app_id=com.vantorix.nimbrel
id=$app_id.desktop
schemes=(x-scheme-handler/nimbrel x-scheme-handler/nimbrel-preview)

mkdir -p "$apps" "$config_home"

# The product logo under the application's id in the user's hicolor theme: menus, docks and the
# task switcher find it by the entry's Icon= name.
icons=$data_home/icons/hicolor
images=$root/resources/images
install -D -m 0644 "$images/logo.png" "$icons/512x512/apps/$app_id.png"
install -D -m 0644 "$images/logo.svg" "$icons/scalable/apps/$app_id.svg"
if command -v gtk-update-icon-cache >/dev/null 2>&1 && [ -f "$icons/index.theme" ]; then
  gtk-update-icon-cache -q -t "$icons" || true
fi

tmp=$(mktemp "$apps/.$id.XXXXXX")
cat >"$tmp" <<DESKTOP
[Desktop Entry]
Type=Application
Name=Nimbrel
Comment=Chat with your team and its AI agent
Exec=$bin %u
Icon=$app_id
Terminal=false
Categories=Network;Chat;
MimeType=x-scheme-handler/nimbrel;x-scheme-handler/nimbrel-preview;
StartupWMClass=$app_id
DESKTOP
chmod 0644 "$tmp"
mv -f "$tmp" "$apps/$id"

# mimeapps.list: set our schemes under [Default Applications] and leave everything else alone.
list=$config_home/mimeapps.list
touch "$list"
tmp=$(mktemp "$config_home/.mimeapps.list.XXXXXX")
awk -v id="$id" -v schemes="${schemes[*]}" '
  BEGIN { n = split(schemes, s, " "); for (i = 1; i <= n; i++) ours[s[i]] = 1 }
  function emit_ours() { for (i = 1; i <= n; i++) print s[i] "=" id; done = 1 }
  /^\[/ {
    if (in_default && !done) emit_ours()
    in_default = ($0 == "[Default Applications]")
    print; next
  }
  {
    if (in_default) {
      key = $0; sub(/=.*/, "", key)
      if (key in ours) next
    }
    print
  }
  END {
    if (in_default && !done) emit_ours()
    if (!done) { print "[Default Applications]"; emit_ours() }
  }
' "$list" >"$tmp"
chmod --reference="$list" "$tmp" 2>/dev/null || chmod 0644 "$tmp"
mv -f "$tmp" "$list"

if command -v update-desktop-database >/dev/null 2>&1; then
  update-desktop-database -q "$apps" || true
fi
echo "install.sh: $id handles nimbrel: and nimbrel-preview: links with $bin"
