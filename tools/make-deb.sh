#!/usr/bin/env bash
# make deb: the Debian package of a built tree, dist/penrelay_VERSION_ARCH.deb.
# What the tree installs under /usr (cmake --install, stripped), with the
# manual pages and the changelog compressed as Debian wants them, and the
# dependencies that dpkg-shlibdeps finds in the binaries.
#
# Usage: tools/make-deb.sh BUILD_DIR OUT_DIR
# Prints the package's path on its last line. Needs dpkg-dev (dpkg-shlibdeps).
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/.." && pwd)
[ $# -eq 2 ] || { echo "usage: tools/make-deb.sh BUILD_DIR OUT_DIR" >&2; exit 2; }
build=$(cd "$1" && pwd)
mkdir -p "$2"
out=$(cd "$2" && pwd)
fail() { echo "make-deb: $*" >&2; exit 1; }

cache_value() { sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"; }
[ -f "$build/CMakeCache.txt" ] || fail "$build is not a configured build tree"
version=$(cache_value CMAKE_PROJECT_VERSION)
[ -n "$version" ] || fail "no project version in $build/CMakeCache.txt"
[ "$(cache_value CMAKE_BUILD_TYPE)" = Release ] || fail "$build is not a Release build (make build makes one)"
[ -z "$(cache_value PENRELAY_SANITIZE)" ] || fail "$build is built with sanitizers"
changelog=$source_dir/packaging/debian/changelog
changelog_version=$(sed -n '1s/^penrelay (\([^)]*\)).*/\1/p' "$changelog")
[ "$changelog_version" = "$version" ] ||
  fail "packaging/debian/changelog is at $changelog_version, the project at $version: add an entry"
command -v dpkg-shlibdeps >/dev/null || fail "dpkg-shlibdeps is missing (package dpkg-dev)"
arch=$(dpkg --print-architecture)

# A folder of this run's own, so that two runs never mix their files.
work=$(mktemp -d "$out/.penrelay-deb.XXXXXX")
trap 'rm -rf "$work"' EXIT
root=$work/root
umask 022
DESTDIR=$root cmake --install "$build" --prefix /usr --strip > "$work/install.log" ||
  { cat "$work/install.log" >&2; fail "cmake --install failed"; }
# As dh_strip leaves them: no compiler comments or notes either.
strip --remove-section=.comment --remove-section=.note "$root"/usr/bin/*
gzip -9n "$root"/usr/share/man/man1/*.1
gzip -9nc "$changelog" > "$root/usr/share/doc/penrelay/changelog.gz"

# dpkg-shlibdeps reads the package's name from a debian/control beside it.
mkdir -p "$work/debian"
printf 'Source: penrelay\n\nPackage: penrelay\nArchitecture: any\n' > "$work/debian/control"
binaries=("$root"/usr/bin/*)
depends=$(cd "$work" && dpkg-shlibdeps -O "${binaries[@]}" 2>"$work/shlibdeps.log" | sed -n 's/^shlibs:Depends=//p') ||
  { cat "$work/shlibdeps.log" >&2; fail "dpkg-shlibdeps failed"; }
[ -n "$depends" ] || { cat "$work/shlibdeps.log" >&2; fail "dpkg-shlibdeps found no dependencies"; }
rm -rf "$work/debian"

mkdir -p "$root/DEBIAN"
installed_size=$(du -sk --apparent-size "$root" | cut -f1)
sed -e "s|@VERSION@|$version|" -e "s|@ARCH@|$arch|" -e "s|@INSTALLED_SIZE@|$installed_size|" \
  -e "s|@DEPENDS@|$depends|" "$source_dir/packaging/debian/control.in" > "$root/DEBIAN/control"
(cd "$root" && find usr -type f -print0 | sort -z | xargs -0 md5sum) > "$root/DEBIAN/md5sums"
chmod 0644 "$root/DEBIAN/control" "$root/DEBIAN/md5sums"

package=$out/penrelay_${version}_${arch}.deb
dpkg-deb --root-owner-group -Zxz --build "$root" "$package" > /dev/null
echo "$package"
