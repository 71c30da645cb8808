#!/usr/bin/env bash
# The Debian package as a user gets it: lintian and the desktop validators,
# `apt-get install ./velyra_*.deb`, both programs run from /usr/bin as a
# non-root user (the window must show under Xvfb), then removal, after which
# nothing of the package may be left in /usr.
#   tests/package/install-test.sh BUILD_DIR
# Needs root, or sudo. SCREENSHOT_DIR=DIR keeps a picture of the window.
set -euo pipefail

build_dir=$(cd "${1:-build}" && pwd)
shopt -s nullglob
debs=("$build_dir"/velyra_*.deb)
[ ${#debs[@]} -eq 1 ] || { echo "install-test: expected one velyra_*.deb in $build_dir (make deb)" >&2; exit 1; }
deb=${debs[0]}
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
user=velyra-pkgtest
started=$(date +%s)
fail() { echo "install-test: FAILED: $*" >&2; exit 1; }
step() { echo "== $*"; }

cleanup() {
    $SUDO pkill -u "$user" >/dev/null 2>&1 || true
    if id "$user" >/dev/null 2>&1; then $SUDO userdel -r "$user" >/dev/null 2>&1 || true; fi
    if dpkg-query -W -f='${Status}' velyra 2>/dev/null | grep -q "install ok installed"; then
        $SUDO apt-get remove --purge -y -qq velyra >/dev/null 2>&1 || true
    fi
}
trap cleanup EXIT

step "lintian $(basename "$deb")"
# Lintian refuses to be trusted as root only with a warning; errors fail the test.
lintian --fail-on error --info "$deb" || fail "lintian reported errors"

step "install"
if dpkg-query -W -f='${Status}' velyra 2>/dev/null | grep -q "install ok installed"; then
    fail "velyra is already installed on this machine; remove it first"
fi
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$deb" >/dev/null
mapfile -t files < <(dpkg -L velyra | while read -r f; do [ -d "$f" ] || echo "$f"; done)
echo "${#files[@]} files installed"
for f in /usr/bin/velyra /usr/bin/velyra-cli /usr/share/velyra/ZelOptions/en_zeloptions.conf \
         /usr/share/velyra/ZelOptions/fr_zeloptions.conf /usr/share/velyra/Languages/fr/vlrmsgs.mo \
         /usr/lib/udev/rules.d/70-velyra.rules /usr/share/man/man1/velyra.1.gz /usr/share/man/man1/velyra-cli.1.gz \
         /usr/share/bash-completion/completions/velyra-cli /usr/share/icons/hicolor/scalable/apps/velyra.svg \
         /usr/share/icons/hicolor/48x48/apps/velyra.png /usr/share/doc/velyra/copyright; do
    [ -f "$f" ] || fail "$f is not installed"
done

step "desktop entry and AppStream metadata"
desktop-file-validate /usr/share/applications/org.velyra.Velyra.desktop || fail "desktop-file-validate"
appstreamcli validate --no-net /usr/share/metainfo/org.velyra.Velyra.metainfo.xml || fail "appstreamcli validate"

step "velyra-cli as $user"
id "$user" >/dev/null 2>&1 || $SUDO useradd --create-home --shell /bin/bash "$user"
home=$(getent passwd "$user" | cut -d: -f6)
as_user() { $SUDO runuser -u "$user" -- env -i HOME="$home" USER="$user" PATH=/usr/bin:/bin LANG=C.UTF-8 "$@"; }
version=$(cd / && as_user velyra-cli --version)
echo "$version"
[[ $version == "velyra-cli "* ]] || fail "velyra-cli --version printed '$version'"
card="$home/card"
as_user sh -c "cd '$home' && velyra-cli card make '$card' --incidents 3" || fail "velyra-cli card make"
listed=$(as_user sh -c "cd '$home' && velyra-cli card list '$card'") || fail "velyra-cli card list"
echo "$listed"
[ "$(printf '%s\n' "$listed" | grep -c .)" -eq 3 ] || fail "card list did not show the 3 incidents"
# The translated catalogues are found where the package put them.
french=$(as_user sh -c "cd '$home' && velyra-cli card read '$card' 2 --lang fr") || fail "velyra-cli card read --lang fr"
printf '%s\n' "$french" | grep -q "Mise en marche" || fail "the French event catalogue was not used: $french"

step "velyra from /usr/bin as $user under Xvfb"
shots=${SCREENSHOT_DIR:-}
as_user env NO_AT_BRIDGE=1 GSETTINGS_BACKEND=memory SHOTS="$shots" \
    xvfb-run -a -s "-screen 0 1280x1024x24" sh -c '
        cd "$HOME"
        velyra 2>"$HOME/velyra-stderr.txt" &
        pid=$!
        # The log file exists once the toolkit is connected; only then ask the X server.
        for i in $(seq 1 200); do [ -f "$HOME/.local/share/velyra/logFile.txt" ] && break; sleep 0.1; done
        window=$(xdotool search --sync --onlyvisible --name "^ Velyra\$" 2>/dev/null | head -1) &
        waiter=$!
        ( sleep 30; kill $waiter 2>/dev/null ) &
        wait $waiter
        window=$(xdotool search --onlyvisible --name "^ Velyra\$" 2>/dev/null | head -1)
        [ -n "$window" ] && echo "window title: \"$(xdotool getwindowname "$window")\" (user $(id -un))"
        if [ -n "$window" ] && [ -n "$SHOTS" ] && command -v import >/dev/null; then
            sleep 1; import -window root "$HOME/window.png" || true
        fi
        kill $pid 2>/dev/null; wait $pid 2>/dev/null
        [ -n "$window" ]
    ' || { as_user cat "$home/velyra-stderr.txt" >&2 || true; fail "the main window did not show"; }
workdir="$home/.local/share/velyra"
for f in logFile.txt langChoice.txt; do
    [ -f "$workdir/$f" ] || fail "$workdir/$f was not created"
done
[ "$(stat -c %a "$workdir")" = 700 ] || fail "$workdir is not private to its user"
grep -q "/usr/share/velyra/ZelOptions/" "$workdir/logFile.txt" || fail "the log does not name the installed catalogue"
sed 's/^/  log: /' "$workdir/logFile.txt"
if [ -n "$shots" ] && [ -f "$home/window.png" ]; then
    mkdir -p "$shots" && cp "$home/window.png" "$shots/installed-window.png"
fi

step "remove"
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get remove --purge -y -qq velyra >/dev/null
left=0
for f in "${files[@]}"; do
    if [ -e "$f" ]; then echo "left behind: $f" >&2; left=1; fi
done
for d in /usr/share/velyra /usr/share/doc/velyra; do
    if [ -e "$d" ]; then echo "left behind: $d" >&2; left=1; fi
done
[ $left -eq 0 ] || fail "files of the package are left in /usr"

echo "install-test: passed in $(( $(date +%s) - started )) s"
