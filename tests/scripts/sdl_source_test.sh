#!/usr/bin/env bash
# scripts/sdl-source with the real apt-get, against a Debian mirror in a folder that the
# test makes: a small libsdl3 source package, its sources index and a release signed with a
# key made for the test. The source is unpacked, with a line giving its version and its
# tarball's SHA-256, only when the release is signed with a key of the keyring given and
# every file matches what the signed release lists, and it is not older than the SDL this
# tree is tested with; a release signed with another key, unsigned or changed after it was
# signed, a changed index or tarball, a package whose own list names another tarball, an
# older SDL signed as it should be (an old release served again) and a missing keyring are
# each refused with their line, and nothing is unpacked. A relative folder is taken as it
# is meant, and nothing is left outside it. Nothing goes over the network.
#   sdl_source_test.sh <source folder>
set -euo pipefail
source_dir=$1

tmp=$(mktemp -d)
export GNUPGHOME=$tmp/gnupg
trap 'gpgconf --kill gpg-agent 2>/dev/null || true; rm -rf "$tmp"' EXIT
fail() { echo "FAILED: $*" >&2; exit 1; }
mkdir -m 700 "$GNUPGHOME"

# Two keys: the archive's, and one that signed nothing here.
new_key() {  # NAME -> its fingerprint
  gpg --batch --passphrase '' --quick-gen-key "$1 <$1@test.invalid>" ed25519 sign never 2>>"$tmp/gpg.err" ||
    fail "no key made: $(cat "$tmp/gpg.err")"
  gpg --batch --with-colons --list-keys "$1@test.invalid" 2>>"$tmp/gpg.err" | awk -F: '$1 == "fpr" {print $10; exit}'
}
archive_key=$(new_key archive)
other_key=$(new_key other)
gpg --batch --export "$archive_key" >"$tmp/archive.gpg"
gpg --batch --export "$other_key" >"$tmp/other.gpg"

# A list of files as the index, the release and the .dsc hold them: " <hash> <size> NAME"
# for each NAME, with the hash that the command given makes.
file_lines() {  # HASH-COMMAND FOLDER NAME...
  local name
  for name in "${@:3}"; do
    echo " $("$1" "$2/$name" | cut -d' ' -f1) $(stat -c %s "$2/$name") $name"
  done
}
# A package of the upstream version given: its upstream tarball, its Debian part and its
# .dsc, which lists both.
make_package() {  # FOLDER VERSION
  local package=$1 version=$2 upstream=libsdl3-${2%+ds} tarballs
  mkdir -p "$package/x/$upstream" "$package/y/debian"
  echo "project(SDL3 C)" >"$package/x/$upstream/CMakeLists.txt"
  echo "libsdl3 ($version-1) trixie; urgency=medium" >"$package/y/debian/changelog"
  tarballs=("libsdl3_$version.orig.tar.xz" "libsdl3_$version-1.debian.tar.xz")
  tar -C "$package/x" -cJf "$package/${tarballs[0]}" "$upstream"
  tar -C "$package/y" -cJf "$package/${tarballs[1]}" debian
  rm -r "$package/x" "$package/y"
  cat >"$package/libsdl3_$version-1.dsc" <<DSC
Format: 3.0 (quilt)
Source: libsdl3
Binary: libsdl3-dev
Version: $version-1
Maintainer: Test <test@test.invalid>
Checksums-Sha256:
$(file_lines sha256sum "$package" "${tarballs[@]}")
Files:
$(file_lines md5sum "$package" "${tarballs[@]}")
DSC
}
# The SDL this tree is tested with, an older one and a newer one.
package=$tmp/package
make_package "$package" 3.2.10+ds
make_package "$tmp/older" 3.2.8+ds
make_package "$tmp/newer" 3.3.0+ds
orig_sha=$(sha256sum "$package/libsdl3_3.2.10+ds.orig.tar.xz" | cut -d' ' -f1)
# The same package, whose .dsc lists another upstream tarball than the one beside it.
cp -r "$package" "$tmp/mislisted"
sed -i "s/ $orig_sha / $(printf '0%.0s' {1..64}) /" "$tmp/mislisted/libsdl3_3.2.10+ds-1.dsc"

# A mirror of the package: the pool, the sources index, the release listing the index's
# SHA-256, signed with the archive's key.
make_mirror() {  # FOLDER PACKAGE-FOLDER
  local mirror=$1 pool=pool/main/libs/libsdl3 files dsc version
  mkdir -p "$mirror/$pool" "$mirror/dists/trixie/main/source"
  cp "$2"/* "$mirror/$pool/"
  dsc=$(cd "$2" && echo *.dsc)
  version=${dsc#libsdl3_} version=${version%.dsc}
  files=("$dsc" "libsdl3_${version%-1}.orig.tar.xz" "libsdl3_$version.debian.tar.xz")
  cat >"$mirror/dists/trixie/main/source/Sources" <<SOURCES
Package: libsdl3
Binary: libsdl3-dev
Version: $version
Maintainer: Test <test@test.invalid>
Format: 3.0 (quilt)
Directory: $pool
Files:
$(file_lines md5sum "$mirror/$pool" "${files[@]}")
Checksums-Sha256:
$(file_lines sha256sum "$mirror/$pool" "${files[@]}")

SOURCES
  cat >"$mirror/dists/trixie/Release" <<RELEASE
Origin: Debian
Label: Debian
Suite: trixie
Codename: trixie
Date: Sat, 01 Nov 2025 00:00:00 UTC
Architectures: amd64
Components: main
SHA256:
$(file_lines sha256sum "$mirror/dists/trixie" main/source/Sources)
RELEASE
  gpg --batch --yes --local-user "$archive_key" --clearsign -o "$mirror/dists/trixie/InRelease" \
    "$mirror/dists/trixie/Release" 2>>"$tmp/gpg.err" || fail "the release was not signed: $(cat "$tmp/gpg.err")"
  rm "$mirror/dists/trixie/Release"
}
make_mirror "$tmp/mirror" "$package"
for other in mislisted older newer; do
  make_mirror "$tmp/$other-mirror" "$tmp/$other"
done

# Each case: its name, the keyring, what is done to a copy of the mirror, and what is said:
# nothing but the line given, or apt's own errors and then that line as the last ("" for a
# source that is there, whose version is the fourth field's, 3.2.10+ds where it is empty).
url=file://$tmp/case
orig=$tmp/case/pool/main/libs/libsdl3/libsdl3_3.2.10+ds.orig.tar.xz
release=$tmp/case/dists/trixie
sudo=""
[[ $(id -u) == 0 ]] || sudo="sudo "
install_keys="install Debian's archive keys: ${sudo}apt-get update && ${sudo}apt-get install --reinstall debian-archive-keyring (2023.3+deb12u2 or later)"
not_signed="setup: Debian's trixie sources at $url are not signed as they should be"
cases=(
  "signed|archive|||"
  "signed with another key|other||alone|setup: cannot verify Debian's trixie sources at $url with $tmp/other.gpg (NO_PUBKEY ${archive_key: -16}); nothing is built: $install_keys"
  "no keyring|none||alone|setup: cannot verify Debian's trixie sources: there is no keyring $tmp/none.gpg; nothing is built: $install_keys"
  "tarball changed|archive|printf x >>$orig|last|setup: cannot fetch SDL's source package libsdl3 whole and verified from $url; nothing is built"
  "unsigned release|archive|gpg --batch --quiet --decrypt -o $release/Release $release/InRelease; rm $release/InRelease|alone|$not_signed (The repository 'file:$tmp/case trixie Release' is not signed.); nothing is built"
  "release unsigned as InRelease|archive|gpg --batch --quiet --decrypt -o $release/Release $release/InRelease; mv $release/Release $release/InRelease|alone|$not_signed (*NOSPLIT*); nothing is built"
  "release changed after signing|archive|sed -i s/Label:.Debian/Label:.Other/ $release/InRelease|alone|$not_signed (*BADSIG ${archive_key: -16}*); nothing is built"
  "index changed|archive|sed -i s/Maintainer:.Test/Maintainer:.Tess/ $release/main/source/Sources|last|setup: cannot fetch the list of Debian's trixie sources from $url whole and verified; nothing is built"
  "package lists another tarball|archive|rm -r $tmp/case; cp -r $tmp/mislisted-mirror $tmp/case|alone|setup: libsdl3_3.2.10+ds.orig.tar.xz (SHA-256 $orig_sha) is not the tarball that libsdl3_3.2.10+ds-1.dsc lists; nothing is built"
  "an older SDL, signed|archive|rm -r $tmp/case; cp -r $tmp/older-mirror $tmp/case|alone|setup: Debian's trixie sources at $url offer SDL 3.2.8+ds, older than 3.2.10+ds, which this tree is tested with (a mirror out of date, or an old release served again); nothing is built"
  "a newer SDL, signed|archive|rm -r $tmp/case; cp -r $tmp/newer-mirror $tmp/case|3.3.0+ds|"
)
for case in "${cases[@]}"; do
  IFS='|' read -r name key change said expected <<<"$case"
  rm -rf "$tmp/case" "$tmp/work"
  cp -r "$tmp/mirror" "$tmp/case"
  [[ -z $change ]] || eval "$change" 2>>"$tmp/gpg.err" || fail "$name: the mirror was not changed"
  status=0
  bash "$source_dir/scripts/sdl-source" "$tmp/work" "$url" "$tmp/$key.gpg" >"$tmp/out" 2>"$tmp/err" || status=$?
  [[ ! -s $tmp/out ]] || fail "$name: wrote to standard output: $(cat "$tmp/out")"
  if [[ -z $expected ]]; then
    version=${said:-3.2.10+ds}
    tarball=libsdl3_$version.orig.tar.xz
    sha=$(sha256sum "$tmp/case/pool/main/libs/libsdl3/$tarball" | cut -d' ' -f1)
    [[ $status == 0 ]] || fail "$name: status $status: $(cat "$tmp/err")"
    [[ $(cat "$tmp/err") == "setup: SDL $version from Debian trixie, verified through its release's signature with $tmp/archive.gpg: $tarball SHA-256 $sha" ]] ||
      fail "$name: said $(cat "$tmp/err")"
    [[ $(cat "$tmp/work/src/CMakeLists.txt") == "project(SDL3 C)" && $(cat "$tmp/work/version") == "$version" ]] ||
      fail "$name: unpacked $(ls -R "$tmp/work")"
    # What was checked is what was unpacked: a copy, not a link into the mirror.
    [[ ! -L $tmp/work/$tarball ]] || fail "$name: the tarball is a link into the mirror"
    continue
  fi
  [[ $status == 1 ]] || fail "$name: status $status, not 1: $(cat "$tmp/err")"
  [[ $said == last || $(wc -l <"$tmp/err") == 1 ]] || fail "$name: said more than one line: $(cat "$tmp/err")"
  # shellcheck disable=SC2053  # a pattern where the line holds apt's own words
  [[ $(tail -n 1 "$tmp/err") == $expected ]] || fail "$name: said $(cat "$tmp/err")"
  [[ ! -e $tmp/work/src && ! -e $tmp/work/version ]] || fail "$name: unpacked $(ls "$tmp/work")"
done

# A relative folder and keyring, given from the folder that holds them: the source lands in
# that folder, and nothing of apt's lands outside it (apt reads a relative folder against
# its own, /var/lib/apt).
relative=vorlanth-sdl-source-test-$$
rm -rf "$tmp/case" && cp -r "$tmp/mirror" "$tmp/case"
status=0
(cd "$tmp" && bash "$source_dir/scripts/sdl-source" "$relative" "$url" archive.gpg) >/dev/null 2>"$tmp/err" || status=$?
outside=$(ls -d "/var/lib/apt/$relative" 2>/dev/null || true)
rm -rf "/var/lib/apt/$relative"
[[ $status == 0 && -z $outside ]] || fail "a relative folder: status $status, left '$outside': $(cat "$tmp/err")"
[[ $(tail -n 1 "$tmp/err") == "setup: SDL 3.2.10+ds from Debian trixie, verified through its release's signature with $tmp/archive.gpg: "* ]] ||
  fail "a relative folder: said $(cat "$tmp/err")"
[[ $(cat "$tmp/$relative/version") == 3.2.10+ds ]] && compgen -G "$tmp/$relative/lists/*_source_Sources*" >/dev/null ||
  fail "a relative folder holds: $(ls -R "$tmp/$relative")"
echo "passed"
