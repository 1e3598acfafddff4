#!/usr/bin/env bash
# The package as a package: where every part goes, nothing of a user's in it,
# its dependencies, and what lintian, desktop-file-validate and appstreamcli
# say of it.
source "$(dirname "$0")/package_common.sh"

listing=$scratch/listing
dpkg-deb -c "$deb" | awk '{ if ($6 ~ /^\.\//) print $6 ($7 == "->" ? " -> " $8 : "") }' >"$listing"
for path in \
  ./usr/lib/quintara/quintara ./usr/lib/quintara/quintara-cli ./usr/lib/quintara/quintara-cli-read \
  ./usr/lib/quintara/quintara-cli-engine ./usr/lib/quintara/format.dat ./usr/lib/quintara/App_date.dat \
  ./usr/lib/quintara/Load.gif ./usr/lib/quintara/Complete.wav ./usr/lib/quintara/Data/oldfilm.dat \
  ./usr/lib/quintara/installed-by-package ./usr/lib/quintara/version.txt \
  "./usr/bin/quintara -> ../lib/quintara/quintara" "./usr/bin/quintara-cli -> ../lib/quintara/quintara-cli" \
  ./usr/share/applications/quintara.desktop \
  ./usr/share/icons/hicolor/48x48/apps/quintara.png ./usr/share/icons/hicolor/128x128/apps/quintara.png \
  ./usr/share/icons/hicolor/256x256/apps/quintara.png \
  ./usr/share/doc/quintara/copyright ./usr/share/doc/quintara/changelog.gz \
  ./usr/share/man/man1/quintara.1.gz ./usr/share/man/man1/quintara-cli.1.gz; do
  grep -qxF "$path" "$listing" || fail "the package lacks $path"
done
grep -q '^\./usr/lib/quintara/Format/.*\.png$' "$listing" || fail "no profile pictures in Format/"
grep -q '^\./usr/lib/quintara/Skin/.*\.png$' "$listing" || fail "no skin pictures"
grep -q '^\./usr/share/metainfo/.*\.metainfo\.xml$' "$listing" || fail "no AppStream metainfo"
# Nothing outside /usr, and none of a user's files or work folders.
if grep -v '^\./$' "$listing" | grep -v '^\./usr/' ; then fail "files outside /usr"; fi
if grep -E '/(Se001\.ini|User\.ini|TaskList[^/]*\.json|cookies\.txt|VideoTemp\.dat|Update\.dat|upgrade)$|/(OutputVideo|Subtitle|MergeVideo|Download_Video)/|\.part|/lib/quintara/quintara\.desktop' "$listing"; then
  fail "user files, work folders or build-folder leftovers in the package"
fi

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = quintara ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version)"
[ "$(field Architecture)" = amd64 ] || fail "Architecture: $(field Architecture)"
depends=$(field Depends)
echo "Depends: $depends"
for needed in libqt6widgets6 libqt6webenginecore6-bin libavcodec libavformat libsdl2 libcurl4 libsodium23; do
  grep -q "$needed" <<<"$depends" || fail "Depends lacks $needed"
done
grep -q yt-dlp <<<"$(field Recommends)" || fail "Recommends lacks yt-dlp: $(field Recommends)"

echo "--- lintian"
lintian --fail-on error "$deb" 2>&1 | tee "$scratch/lintian" ||
  fail "lintian reports errors"

unpack
echo "--- desktop-file-validate"
entry=$scratch/root/usr/share/applications/quintara.desktop
desktop-file-validate "$entry" || fail "desktop-file-validate"
grep -qx 'Exec=quintara %F' "$entry" || fail "the entry does not start quintara from the path: $(grep Exec "$entry")"
grep -qx 'Icon=quintara' "$entry" || fail "the entry's icon is not the theme's quintara"
echo "--- appstreamcli"
appstreamcli validate --no-net "$scratch"/root/usr/share/metainfo/*.metainfo.xml || fail "appstreamcli validate"
grep -q '<launchable type="desktop-id">quintara.desktop</launchable>' "$scratch"/root/usr/share/metainfo/*.metainfo.xml ||
  fail "the metainfo does not launch the desktop entry"
zcat "$scratch/root/usr/share/doc/quintara/changelog.gz" | head -1 | grep -q "^quintara ($version) " ||
  fail "the changelog does not name this version"
echo ok
