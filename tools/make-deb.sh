#!/usr/bin/env bash
# make deb: the Debian packages of a built tree, dist/penrelay_VERSION_ARCH.deb
# and dist/penrelay-uinput-access_VERSION_all.deb. The first holds what the
# tree installs under /usr (cmake --install, stripped), with the manual pages
# and the changelog compressed as Debian wants them, and the dependencies that
# dpkg-shlibdeps finds in the binaries. The second holds only the udev rule
# that gives the user at the screen access to /dev/uinput: installing
# Penrelay grants no such access, installing the second package does.
#
# Usage: tools/make-deb.sh BUILD_DIR OUT_DIR
# Prints the second package's path, then the first's on the last line. Needs
# dpkg-dev (dpkg-shlibdeps).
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
# The rule is the other package's; the program's own copy of it is for
# installs without packages (make install-uinput-access).
rm "$root/usr/share/penrelay/70-penrelay-uinput.rules"
rmdir --ignore-fail-on-non-empty "$root/usr/share/penrelay"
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

# The access to /dev/uinput, a package of its own.
access=$work/access
access_source=$source_dir/packaging/debian/uinput-access
install -D -m 0644 "$source_dir/resources/70-penrelay-uinput.rules" "$access/usr/lib/udev/rules.d/70-penrelay-uinput.rules"
install -D -m 0644 "$source_dir/packaging/debian/copyright" "$access/usr/share/doc/penrelay-uinput-access/copyright"
gzip -9nc "$changelog" > "$access/usr/share/doc/penrelay-uinput-access/changelog.gz"
mkdir -p "$access/DEBIAN"
access_size=$(du -sk --apparent-size "$access" | cut -f1)
sed -e "s|@VERSION@|$version|g" -e "s|@INSTALLED_SIZE@|$access_size|" "$access_source/control.in" > "$access/DEBIAN/control"
(cd "$access" && find usr -type f -print0 | sort -z | xargs -0 md5sum) > "$access/DEBIAN/md5sums"
install -m 0755 "$access_source/postinst" "$access_source/postrm" "$access/DEBIAN/"
chmod 0644 "$access/DEBIAN/control" "$access/DEBIAN/md5sums"
access_package=$out/penrelay-uinput-access_${version}_all.deb
dpkg-deb --root-owner-group -Zxz --build "$access" "$access_package" > /dev/null

echo "$access_package"
echo "$package"
