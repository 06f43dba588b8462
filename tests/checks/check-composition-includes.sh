#!/bin/sh
# Fails when a folder below the host's composition includes it. host/composition/ (CHostServices) builds every
# host service on the folders beside it; one of them including it would point upwards and tie the lower folders
# to all the others. hostapi/ and the module (livevideo/, plugin/) sit below it too. Only the client and the
# tests, which are above, may include it.
#
# Usage: check-composition-includes.sh [SOURCE_ROOT]   (default: the repository this script is in)
# Prints FILE:LINE: what was found, for every finding, and exits 1 when there is any.
set -u
LC_ALL=C
export LC_ALL

ROOT=${1:-$(cd "$(dirname "$0")/../.." && pwd)}
cd "$ROOT" || { echo "check-composition-includes: no such folder: $ROOT" >&2; exit 2; }

COMPOSITION=host/composition
[ -d "$COMPOSITION" ] || { echo "check-composition-includes: no $COMPOSITION under $ROOT" >&2; exit 2; }

# A header of the composition reached by its folder ("composition/X.h", "../composition/X.h") or, where that
# folder is on the include path, by its bare name.
names=$(find "$COMPOSITION" -maxdepth 1 -type f \( -name '*.h' -o -name '*.hpp' \) -exec basename {} \; |
    sed 's/[.]/[.]/g' | paste -sd'|' -)
TARGET='([^">]*/)?composition/[^">]+'
[ -n "$names" ] && TARGET="$TARGET|$names"
INCLUDE_LINE="^[[:space:]]*#[[:space:]]*include[[:space:]]*[<\"]($TARGET)[\">]"

dirs=""
for dir in host/* hostapi livevideo plugin; do
    [ -d "$dir" ] && [ "$dir" != "$COMPOSITION" ] && dirs="$dirs $dir"
done
[ -n "$dirs" ] || { echo "check-composition-includes: no folders below the composition under $ROOT" >&2; exit 2; }

# shellcheck disable=SC2086
report=$(grep -rnE --include='*.cpp' --include='*.cc' --include='*.h' --include='*.hpp' "$INCLUDE_LINE" $dirs |
    sort -t: -k1,1 -k2,2n | while IFS= read -r hit; do
        file=${hit%%:*}
        rest=${hit#*:}
        echo "$file:${rest%%:*}: includes the host's composition from below it: ${rest#*:}"
    done)

if [ -n "$report" ]; then
    printf '%s\n' "$report"
    echo "check-composition-includes: only the client and the tests may include $COMPOSITION (see above)"
    exit 1
fi
echo "check-composition-includes: no host folder, hostapi/ or the module includes $COMPOSITION"
exit 0
