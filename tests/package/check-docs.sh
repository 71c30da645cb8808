#!/usr/bin/env bash
# The desktop entry, the AppStream metadata and the manual pages pass their
# validators, and the manual page and the bash completion of velyra-cli name
# every group the program's own help lists.
#   tests/package/check-docs.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
src=$1
build=$2
status=0
fail() { echo "check-docs: $*" >&2; status=1; }

desktop-file-validate "$src/data/desktop/org.velyra.Velyra.desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net "$build/packaging/org.velyra.Velyra.metainfo.xml" || fail "appstreamcli validate"

for page in velyra velyra-cli; do
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$build/packaging/man/$page.1" 2>&1 >/dev/null || true)
    [ -z "$warnings" ] || fail "$page.1: $warnings"
done

groups=$("$build/run/velyra-cli" --help | sed -n '/^groups:/,/^Run/p' | awk '/^  [a-z]/ {print $1}')
[ -n "$groups" ] || fail "no groups in velyra-cli --help"
for group in $groups; do
    grep -q "^\.SS ${group//-/\\\\-}\$" "$src/data/man/velyra-cli.1" || fail "velyra-cli.1 has no section for the group $group"
    grep -q "^    local groups=\".*\b$group\b" "$src/data/completion/velyra-cli" || fail "the bash completion does not offer $group"
done
exit $status
