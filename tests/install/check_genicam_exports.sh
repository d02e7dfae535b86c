#!/usr/bin/env bash
# check_genicam_exports.sh NAME LIBRARY GENICAM_DIR: the GenICam library NAME (GCBase, Log,
# GenApi, FirmwareUpdate) exports its public interface and nothing else.
#
# Every exported symbol must lie in one of the library's public namespaces, and the name right
# below the namespace must be a class or function that the library's public headers
# (GENICAM_DIR/NAME/include) declare at namespace scope. So nothing of an implementation
# namespace (detail, Guf, formula, logdetail, an anonymous one) and no class that only src/
# knows gets out, nor anything of the standard library. A library may also carry the type
# information and virtual tables of the public classes of the libraries it builds on (the
# exceptions it throws, the interfaces it casts to), but no code of theirs.
# Besides, no public class may have its type information hidden in the library: exceptions
# are caught and GenApi interfaces cast in other libraries.
set -euo pipefail
name=$1 library=$2 genicam=$3

# What each library may export: its public namespaces, and whose public headers declare its
# names (its own first, then those of the libraries it builds on). Each library also names a
# function and a class's type information that it must export, so that an empty export table
# does not pass.
case $name in
GCBase)
    namespaces="GenICam_3_2" headers="GCBase"
    required="GenICam_3_2::FormatDescription|typeinfo for GenICam_3_2::GenericException" ;;
Log)
    namespaces="GenICam_3_2" headers="Log GCBase"
    required="GenICam_3_2::CLog::IsEnabled" ;;
GenApi)
    namespaces="GenApi_3_2 GenICam_3_2" headers="GenApi GCBase"
    required="GenApi_3_2::CNodeMapFactory::CreateNodeMap|typeinfo for GenApi_3_2::IInteger" ;;
FirmwareUpdate)
    namespaces="GenApi_3_2 GenICam_3_2" headers="FirmwareUpdate GenApi GCBase"
    required="GenApi_3_2::CFirmwareUpdater::ApplyUpdate|typeinfo for GenApi_3_2::IFirmwareUpdateInfoCollector" ;;
*)
    echo "unknown library $name" >&2
    exit 2 ;;
esac
# Classes in an implementation namespace that a public header still hands to callers: the
# body of the CNodeMapRefT template, whose members every node-map reference calls.
public_detail="GenApi_3_2::detail::NodeMapRefBase"

# declared HEADER_FOLDERS...: the names the headers declare at namespace scope, one a line.
# The headers do not indent namespace contents, so those declarations start a line: classes
# (also through a macro such as ZEM_GENICAM_EXCEPTION_KIND(Name)) and functions. A forward
# declaration declares nothing of the library's own.
declared() {
    local folder
    for folder; do
        cat "$genicam/$folder/include/$folder"/*.h
    done | sed -e 's://.*$::' -e 's:/\*.*\*/::g' | awk '
        /^#/ { next }
        /^(class|struct|union|enum) [A-Za-z_][A-Za-z0-9_]*;/ { next }
        match($0, /^(class|struct|union|enum)( [A-Z_]+_API)? [A-Za-z_][A-Za-z0-9_]*/) {
            n = split(substr($0, RSTART, RLENGTH), word, " ")
            print word[n]
            next
        }
        match($0, /^[A-Z_]+\([A-Za-z_][A-Za-z0-9_]*\)$/) {
            sub(/^[A-Z_]+\(/, ""); sub(/\)$/, ""); print
            next
        }
        /^[A-Za-z_]/ && match($0, /[A-Za-z_][A-Za-z0-9_]*\(/) {
            print substr($0, RSTART, RLENGTH - 1)
        }'
}
own=$(declared "${headers%% *}" | sort -u | tr '\n' ' ')
# shellcheck disable=SC2086
all=$(declared $headers | sort -u | tr '\n' ' ')

# classify CHECK: reads nm's "TYPE SYMBOL" lines (demangled) and prints each symbol that
# breaks the rules, with the reason. CHECK is "exports" for the exported symbols, or
# "hidden-types" for the whole symbol table, where it looks only for local type information
# (nm shows local symbols' types in lower case).
classify() {
    awk -v check="$1" -v namespaces="$namespaces" -v own="$own" -v all="$all" \
        -v public_detail="$public_detail" '
    BEGIN {
        split(namespaces, ns, " ")
        n = split(own, w, " "); for (i = 1; i <= n; i++) is_own[w[i]] = 1
        n = split(all, w, " "); for (i = 1; i <= n; i++) is_public[w[i]] = 1
        n = split(public_detail, w, " "); for (i = 1; i <= n; i++) detail_ok[w[i]] = 1
        kinds["typeinfo name for "] = 1; kinds["typeinfo for "] = 1; kinds["vtable for "] = 1
        kinds["VTT for "] = 1; kinds["construction vtable for "] = 1
        kinds["virtual thunk to "] = 0; kinds["non-virtual thunk to "] = 0
        kinds["covariant return thunk to "] = 0; kinds["guard variable for "] = 0
    }
    {
        binding = $1
        symbol = substr($0, length($1) + 2)
        name = symbol; type_data = 0
        for (k in kinds) {
            if (index(name, k) == 1) { type_data = kinds[k]; name = substr(name, length(k) + 1); break }
        }
        if (check == "hidden-types" && (binding !~ /^[a-z]$/ || index(symbol, "typeinfo for ") != 1)) next
        p = index(name, "("); if (p > 0) name = substr(name, 1, p - 1)
        gsub(/\[abi:[a-z0-9]+\]/, "", name)

        scope = ""
        for (i in ns) if (index(name, ns[i] "::") == 1) scope = ns[i]
        if (scope == "") { if (check == "exports") print "outside the public namespaces: " symbol; next }
        rest = substr(name, length(scope) + 3)
        first = rest; sub(/(::|<).*$/, "", first)

        if (check == "hidden-types") {
            if (is_public[first]) print "type information hidden: " symbol
            next
        }
        for (d in detail_ok) if (name == d || index(name, d "::") == 1) next
        if (is_own[first]) next
        if (is_public[first] && type_data) next
        if (is_public[first]) print "code of another library: " symbol
        else print "not declared in the public headers: " symbol
    }'
}

exports=$(nm -D --defined-only "$library" | c++filt | cut -d' ' -f2-)
symbols=$(nm --defined-only "$library" | c++filt | cut -d' ' -f2-)
if [ -z "$symbols" ]; then
    echo "$library has no symbol table to check"
    exit 1
fi
faults=$(echo "$exports" | classify exports; echo "$symbols" | classify hidden-types)
if [ -n "$faults" ]; then
    echo "$name: unexpected exports or hidden type information:"
    echo "$faults"
    exit 1
fi

names=$(echo "$exports" | cut -d' ' -f2- | sed 's/(.*//; s/\[abi:[a-z0-9]*\]//g')
IFS='|' read -r -a must <<<"$required"
for symbol in "${must[@]}"; do
    if ! grep -qxF "$symbol" <<<"$names"; then
        echo "$name does not export $symbol"
        exit 1
    fi
done
echo "$name: $(echo "$exports" | wc -l) symbols, all of its public interface in $namespaces"
