#!/usr/bin/env bash
# Unpacks the package into a throwaway root and starts both programs from their menu entries as a
# user for whom the installed tree is not writable, with a fresh home. Checks that database, ini
# files and templates land in the user's folders, that nothing is written into the installed tree,
# that a second start finds them, and that Vorlagenwerk opens a template from the user's copy.
set -euo pipefail
build=$(cd "$1" && pwd)
source_dir=$(cd "$(dirname "$0")/.." && pwd)

work=$(mktemp -d)
xvfb_pid=
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
chmod 755 "$work"
fail() {
  cat "$work/log" >&2 2>/dev/null || true
  echo "FAIL: $*" >&2
  exit 1
}

(cd "$build" && cpack -G DEB -B "$work/out" >/dev/null)
deb=$(ls "$work"/out/kranzlwettex_*_amd64.deb)

desktop-file-validate "$source_dir"/packaging/*.desktop
appstreamcli validate --no-net --explain "$build/packaging/de.oxlund.KranzlwettEx.metainfo.xml" >/dev/null \
  || appstreamcli validate --no-net "$build/packaging/de.oxlund.KranzlwettEx.metainfo.xml"

root="$work/root"
dpkg -x "$deb" "$root"
home="$work/home"
mkdir -p "$home"

# Root may write anywhere: the programs then run as "nobody". Anyone else gets a read-only tree.
if [ "$(id -u)" = 0 ]; then
  chown nobody "$home"
  as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups --)
else
  chmod -R a-w "$root"
  as_user=()
fi

exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1280x900x24 -ac -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
display=":$(head -n1 "$work/display")"

# The command a menu entry runs, its field codes replaced by the arguments given.
menu_command() {
  local exec_line
  exec_line=$(sed -n 's/^Exec=//p' "$root/usr/share/applications/$1")
  shift
  echo "${exec_line%% %*}" "$@"
}

run() {
  env -i HOME="$home" PATH="$root/usr/bin:/usr/bin:/bin" DISPLAY="$display" QT_QPA_PLATFORM=xcb \
    LANG=C.UTF-8 "${as_user[@]}" $(menu_command "$@") >>"$work/log" 2>&1 &
  echo $!
}

wait_for() {
  for _ in $(seq 300); do eval "$1" && return 0; sleep 0.1; done
  fail "$2"
}

window_shown() { xwininfo -display "$display" -root -tree | grep -qF "\"$1\""; }

# Ends a program as a session end does; it closes its window and saves on the way out.
stop() {
  kill -TERM "$1"
  for _ in $(seq 100); do kill -0 "$1" 2>/dev/null || return 0; sleep 0.1; done
  fail "a program did not end on SIGTERM"
}

snapshot() { (cd "$root" && find . -printf '%p %s %T@ %m\n' | sort); }
before=$(snapshot)

data="$home/.local/share/Oxlund/KranzlwettEx"
config="$home/.config/Oxlund/KranzlwettEx"

pid=$(run de.oxlund.KranzlwettEx.desktop)
wait_for "[ -f '$data/Daten/Kranzlwett.add' ] && window_shown Kranzlwett" "KranzlwettEx did not start"
stop "$pid"
for f in "$data/Daten/Kranzlwett.add" "$data/Report/ErgebnisGruppe.fr3" "$data/GenerateDb.sql" \
  "$config/ads.ini" "$config/kw.ini"; do
  [ -f "$f" ] || fail "missing after the first start: $f"
done
grep -qF "$data/Daten/Kranzlwett.add;D" "$config/ads.ini" || fail "ads.ini does not name the user's database"
[ "$before" = "$(snapshot)" ] || fail "the first start changed the installed tree"

# The second start finds the database and a changed template as the user left them.
sqlite3 "$data/Daten/Kranzlwett.add" "insert into Verein (Bezeichnung) values ('Probeverein')"
echo "<!-- eigene Änderung -->" >>"$data/Report/StartlisteGruppe.fr3"
changed=$(sha256sum <"$data/Report/StartlisteGruppe.fr3")
pid=$(run de.oxlund.KranzlwettEx.desktop)
wait_for "window_shown Kranzlwett" "KranzlwettEx did not start a second time"
stop "$pid"
[ "$(sqlite3 "$data/Daten/Kranzlwett.add" "select count(*) from Verein where Bezeichnung='Probeverein'")" = 1 ] \
  || fail "the second start did not keep the database"
[ "$(sha256sum <"$data/Report/StartlisteGruppe.fr3")" = "$changed" ] || fail "the user's template was replaced"

# Vorlagenwerk, started as by a double-click on the user's copy of a shipped template.
pid=$(run de.oxlund.Vorlagenwerk.desktop "$data/Report/ErgebnisGruppe.fr3")
wait_for "window_shown 'Vorlagenwerk - ErgebnisGruppe.fr3'" "Vorlagenwerk did not open the template"
stop "$pid"

[ "$before" = "$(snapshot)" ] || fail "the programs changed the installed tree"
echo "installed package: all checks passed"
