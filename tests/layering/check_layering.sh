#!/usr/bin/env bash
# Dependencies point one way: platform <- link <- shell, results <- the windows (*/ui/).
# Fails naming every include of a folder library that reaches a folder it may not depend on.
#   check_layering.sh SOURCE_ROOT
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/../.." && pwd)}
declare -A allowed=(
    [platform]="platform"
    [sim]="sim link platform"
    [library]="library platform"
    [link]="link platform"
    [shell]="shell link platform"
    [results]="results shell link platform"
    [programs]="programs shell link platform"
    [tools]="tools programs shell link platform"
    [waves]="waves results shell link platform"
    [maintenance]="maintenance tools programs waves results shell link platform"
)
bad=0
for folder in "${!allowed[@]}"; do
    [ -d "$root/$folder" ] || continue
    # The folder's own library: its sources, not the windows (ui/) or programs (app/).
    while IFS= read -r -d '' file; do
        while IFS= read -r line; do
            target=${line#*\"}
            target=${target%%\"*}
            top=${target%%/*}
            [ "$top" = "$target" ] && continue  # a header beside the file or of the system
            [ -d "$root/$top" ] || continue
            ok=0
            for a in ${allowed[$folder]}; do [ "$top" = "$a" ] && ok=1; done
            case $target in */ui/*) ok=0 ;; esac
            if [ $ok -eq 0 ]; then
                echo "${file#$root/}: includes $target (folder $folder may use: ${allowed[$folder]})"
                bad=1
            fi
        done < <(grep -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$file" || true)
    done < <(find "$root/$folder" -maxdepth 1 -type f \( -name '*.h' -o -name '*.cpp' \) -print0)
done
exit $bad
