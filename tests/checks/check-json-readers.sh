#!/bin/sh
# Fails when production code reads JSON other than through kvl::CJsonReader: jsoncpp's parsers have no size
# bound and a nesting limit far too deep for a thread's stack, and its conversions (asInt, asString, ...) throw
# or assert on a value of another kind or out of range, which ends the client. Writing JSON is fine.
#
# Usage: check-json-readers.sh [SOURCE_ROOT]   (default: the repository this script is in)
# Prints FILE:LINE: what was found, for every finding, and exits 1 when there is any.
set -u

ROOT=${1:-$(cd "$(dirname "$0")/../.." && pwd)}
cd "$ROOT" || { echo "check-json-readers: no such folder: $ROOT" >&2; exit 2; }

# The one place allowed to call jsoncpp's parser and conversions.
READER=host/kvl/CJsonReader.cpp


PARSE='CharReaderBuilder|CharReader([^A-Za-z0-9_]|$)|Json::Reader([^A-Za-z0-9_]|$)|parseFromStream|operator[[:space:]]*>>'
CONVERT='(\.|->)[[:space:]]*as(Int|Int64|UInt|UInt64|LargestInt|LargestUInt|Double|Float|Bool|String|CString)[[:space:]]*\('
# Stream extraction (stream >> value) in a file that uses jsoncpp.
EXTRACT='[[:space:]]>>[[:space:]]*[A-Za-z_(*]'
# Lines that are comments only (after FILE:).
COMMENT='[0-9]+:[[:space:]]*(//|\*|/\*)'

INCLUDE="--include=*.cpp --include=*.cc --include=*.h --include=*.hpp"
dirs=""
for dir in host livevideo plugin apps/client; do
    [ -d "$dir" ] && dirs="$dirs $dir"
done
[ -n "$dirs" ] || { echo "check-json-readers: no source folders under $ROOT" >&2; exit 2; }

# FILE:LINE:TEXT of every finding; stream extraction only counts in files that use jsoncpp.
# shellcheck disable=SC2086
findings=$({
    grep -rnE $INCLUDE "$PARSE|$CONVERT" $dirs
    grep -rlE $INCLUDE 'json/json\.h|kvl/Json\.h|kvl/CJsonReader\.h|Json::' $dirs | while IFS= read -r file; do
        grep -nE "$EXTRACT" "$file" | sed "s|^|$file:|"
    done
} | grep -vE "^[^:]+:$COMMENT" | sort -t: -k1,1 -k2,2n -u)

status=0
report=$(printf '%s\n' "$findings" | while IFS= read -r hit; do
    [ -z "$hit" ] && continue
    file=${hit%%:*}
    rest=${hit#*:}
    line=${rest%%:*}
    text=$(printf '%s' "${rest#*:}" | sed 's/^[[:space:]]*//')
    [ "$file" = "$READER" ] && continue
    echo "$file:$line: reads JSON with jsoncpp directly; use kvl::CJsonReader (Parse, Member*, To*): $text"
done)

if [ -n "$report" ]; then
    printf '%s\n' "$report"
    echo "check-json-readers: JSON from a platform or camera must be read through kvl::CJsonReader (see above)"
    exit 1
fi
echo "check-json-readers: every JSON reader goes through kvl::CJsonReader"
exit 0
