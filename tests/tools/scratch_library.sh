# Sourced by the scripts that start the program or its editor: gives the program an empty library of
# its own under the folder named by the first argument, with the library question already answered,
# since that question is modal and would take the keys and clicks the script sends. Needs
# XDG_CONFIG_HOME set; sets `library` to the library's root.
use_scratch_library() {
    library="$1/library/VESK"
    mkdir -p "$XDG_CONFIG_HOME/VESK Audio" "$library/Templates" "$library/VESK Sample Libraries/Instruments"
    cat > "$XDG_CONFIG_HOME/VESK Audio/VESK Library.settings" << EOF_SETTINGS
<?xml version="1.0" encoding="UTF-8"?>
<PROPERTIES>
  <VALUE name="veskLibraryRoot" val="$library"/>
  <VALUE name="veskLibraryPrompted" val="1"/>
</PROPERTIES>
EOF_SETTINGS
}
