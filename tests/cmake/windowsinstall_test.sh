#!/usr/bin/env bash
# `cmake --install` of a Windows build lays out a folder that runs as it is: orvane.exe, the
# configuration files, and every DLL that the program and its Qt plug-ins load, either in the
# folder or one that Windows itself provides (Wine's own DLLs stand for those here).
# Usage: windowsinstall_test.sh CMAKE BUILD-FOLDER OBJDUMP WINE-DLL-FOLDER
set -u
cmake=$1 build=$2 objdump=$3 system=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
    echo "FAIL $*"
    failures=$((failures + 1))
}

"$cmake" --install "$build" --prefix "$work/Orvane" >"$work/install.log" 2>&1 || {
    cat "$work/install.log"
    exit 1
}
folder=$work/Orvane
for file in orvane.exe Qt6Core.dll Qt6Gui.dll Qt6Widgets.dll libstdc++-6.dll libgcc_s_seh-1.dll \
    libwinpthread-1.dll platforms/qwindows.dll styles/qwindowsvistastyle.dll \
    translations/qtbase_zh_CN.qm conf/passwd conf/authz conf/svnserve.conf; do
    [ -f "$folder/$file" ] || fail "missing $file"
done
[ -d "$folder/backupsys/svnroot" ] || fail "missing backupsys/svnroot"
# Nothing of the tests goes into an installation.
[ -z "$(find "$folder" -iname '*test*')" ] || fail "test files installed: $(find "$folder" -iname '*test*')"

# The DLLs that each executable and DLL of the folder imports, resolved as Windows would for a
# program in that folder: beside orvane.exe, or the system's.
while IFS= read -r binary; do
    while IFS= read -r dll; do
        lower=${dll,,}
        case $lower in
        api-ms-win-* | ext-ms-win-*) continue ;;  # API sets: the system maps them
        esac
        [ -n "$(find "$folder" -maxdepth 1 -iname "$dll")" ] && continue
        [ -n "$(find "$system" -maxdepth 1 -iname "$dll")" ] && continue
        fail "${binary#"$folder"/} imports $dll, which is neither in the folder nor the system's"
    done < <("$objdump" -p "$binary" | sed -n 's/^[[:space:]]*DLL Name: //p')
done < <(find "$folder" -iname '*.exe' -o -iname '*.dll')

# The plug-ins are where Qt looks for them beside the program: platforms/, styles/.
[ "$(find "$folder" -iname '*.dll' | wc -l)" -ge 8 ] || fail "fewer DLLs than the runtime has"

if [ "$failures" -ne 0 ]; then
    echo "$failures failure(s)"
    exit 1
fi
echo "installation complete: $(find "$folder" -type f | wc -l) files"
