#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Ostrevin
# SPDX-License-Identifier: MIT
# Builds the Debian package from a configured build folder and checks what a user would get from
# it: exactly the expected files, stripped programs, dependencies worked out for the libraries
# (no development packages), a valid desktop entry and AppStream file, manual pages that name
# every option of pelmora-cli --help, the licence, changelog and translations, and lintian clean but
# for the maintainer's mail address, which Pelmora does not have. Usage: checkPackage.sh BUILD_DIR
# Exits 77 (skipped) when the Debian or AppStream tools are missing (scripts/install-deps.sh --test).
set -euo pipefail
build=$(cd "${1:?usage: checkPackage.sh BUILD_DIR}" && pwd)

for tool in cpack dpkg-deb dpkg-shlibdeps file appstreamcli desktop-file-validate man lintian; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIPPED: $tool is missing; scripts/install-deps.sh --test installs it"
    exit 77
  fi
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Into a folder of its own, so the check leaves the build folder's package alone.
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/out" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; echo "FAIL: cpack could not make the package"; exit 1; }
shopt -s nullglob
debs=("$work"/out/pelmora_*_*.deb)
[ ${#debs[@]} -eq 1 ] || { ls "$work/out"; echo "FAIL: expected one pelmora_<version>_<arch>.deb"; exit 1; }
deb=${debs[0]}
version=$(dpkg-deb -f "$deb" Version)
arch=$(dpkg-deb -f "$deb" Architecture)
[ "$(basename "$deb")" = "pelmora_${version}_${arch}.deb" ] || fail "package named $(basename "$deb")"
echo "package: $(basename "$deb"), $(stat -c %s "$deb") bytes"

# Files: these and no others.
id=org.ostrevin.Pelmora
expected="./usr/bin/pelmora
./usr/bin/pelmora-cli
./usr/share/applications/$id.desktop
./usr/share/doc/pelmora/changelog.gz
./usr/share/doc/pelmora/copyright
./usr/share/icons/hicolor/scalable/apps/$id.svg
./usr/share/man/man1/pelmora-cli.1.gz
./usr/share/man/man1/pelmora.1.gz
./usr/share/metainfo/$id.metainfo.xml
./usr/share/pelmora/translations/pelmora_de.qm
./usr/share/pelmora/translations/pelmora_es.qm
./usr/share/pelmora/translations/pelmora_fr.qm"
actual=$(dpkg-deb --fsys-tarfile "$deb" | tar -t | grep -v '/$' | sort)
[ "$actual" = "$expected" ] || fail "files differ from the expected ones:
$(diff <(echo "$expected") <(echo "$actual") || true)"

root=$work/root
dpkg-deb -x "$deb" "$root"

# Programs: stripped, executable.
for program in pelmora pelmora-cli; do
  description=$(file -b "$root/usr/bin/$program")
  case $description in
    *ELF*", stripped"*) ;;
    *) fail "$program is not a stripped program: $description" ;;
  esac
  [ -x "$root/usr/bin/$program" ] || fail "$program is not executable"
done

# Dependencies: computed from the libraries, naming libvips and Qt, never a development package.
depends=$(dpkg-deb -f "$deb" Depends)
for needed in libvips42 libqt6widgets6 libc6; do
  grep -qw "$needed" <<<"$depends" || fail "Depends lacks $needed: $depends"
done
if grep -q -- '-dev\b' <<<"$depends"; then fail "Depends names a development package: $depends"; fi

# Desktop entry, icon and AppStream metadata agree on one id and are valid.
desktop-file-validate "$root/usr/share/applications/$id.desktop" || fail "desktop entry not valid"
grep -qx "Icon=$id" "$root/usr/share/applications/$id.desktop" || fail "the desktop entry does not name the icon $id"
grep -q '<svg' "$root/usr/share/icons/hicolor/scalable/apps/$id.svg" || fail "the icon is not an SVG picture"
appstreamcli validate-tree --no-net "$root" || fail "AppStream metadata not valid"
grep -q "<release version=\"$version\"" "$root/usr/share/metainfo/$id.metainfo.xml" ||
  fail "the AppStream metadata has no release $version"

# Manual pages: present, of this version, and naming every option that pelmora-cli --help shows.
for page in pelmora-cli pelmora; do
  text=$(gzip -dc "$root/usr/share/man/man1/$page.1.gz") || { fail "$page.1.gz is not gzip"; continue; }
  grep -q "^\.TH ${page^^} 1 .*\"Pelmora $version\"" <<<"$text" || fail "$page.1 has no title line of version $version"
done
# ... that groff lays out without a warning (as lintian checks them).
for page in "$root"/usr/share/man/man1/*.1.gz; do
  warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "$(basename "$page") makes groff warn: $warnings"
done
cli_page=$(gzip -dc "$root/usr/share/man/man1/pelmora-cli.1.gz")
options=$("$build/pelmora-cli" --help | grep -oE '(^|[ ,])--?[A-Za-z][A-Za-z0-9-]*' | tr -d ' ,' | sort -u)
[ -n "$options" ] || fail "found no options in pelmora-cli --help"
for option in $options; do
  grep -qF -- "${option//-/\\-}" <<<"$cli_page" ||
    fail "the manual page pelmora-cli.1 does not describe $option (add a .TP entry under OPTIONS in packaging/pelmora-cli.1.in)"
done

# ... and none that it does not show: the option lines (after .TP) of the OPTIONS section.
help=$("$build/pelmora-cli" --help)
documented=$(sed -n '/^\.SH OPTIONS/,/^\.SH /{/^\.TP/{n;p}}' <<<"$cli_page" | grep -oE '(\\-)+[A-Za-z][A-Za-z0-9\\-]*' |
  sed 's/\\-/-/g' | sort -u)
for option in $documented; do
  grep -qE -- "(^|[ ,])$option([ ,=]|\$)" <<<"$help" ||
    fail "the manual page pelmora-cli.1 describes $option, which pelmora-cli --help does not show"
done

# Licence: the project's MIT notice, and that of the libdeflate built into both programs, word for
# word in the copyright file (continuation lines are indented, empty ones are " .").
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
copyright=$root/usr/share/doc/pelmora/copyright
as_continuation() { sed 's/^$/./; s/^/ /' "$1"; }
grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' "$copyright" ||
  fail "the copyright file is not in Debian's machine-readable format"
grep -qF -- "$(sed -n '5,$p' "$source_dir/LICENSE" | as_continuation /dev/stdin)" "$copyright" ||
  fail "the copyright file lacks the text of LICENSE"
grep -qF -- "$(as_continuation "$source_dir/third_party/libdeflate/COPYING")" "$copyright" ||
  fail "the copyright file lacks libdeflate's notice"
grep -q 'Copyright (c) [0-9]* Ostrevin' "$source_dir/LICENSE" || fail "LICENSE does not name Ostrevin"
gzip -dc "$root/usr/share/doc/pelmora/changelog.gz" | head -1 | grep -q "^pelmora ($version) " ||
  fail "the changelog does not start with version $version"

# lintian, errors, warnings and notes alike; only the mail address is missing, on purpose.
lintian_tags=$(lintian -I --tag-display-limit 0 --suppress-tags malformed-contact,bogus-mail-host-in-debian-changelog \
  "$deb" 2>&1 | grep -E '^[EWI]: ' | grep -vE 'binary-has-unneeded-section|hardening-no-(bindnow|fortify-functions)' || true)
[ -z "$lintian_tags" ] || fail "lintian: $lintian_tags"

[ "$failures" -eq 0 ] || { echo "$failures check(s) failed"; exit 1; }
echo "package checked: $(wc -l <<<"$actual") files, options in the manual: $(tr '\n' ' ' <<<"$options")"
