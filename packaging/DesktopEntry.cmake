# mv_write_desktop_entry(<program> <output file>): the launcher of the game
# whose program has that absolute path.
function(mv_write_desktop_entry program out)
  # Exec takes a quoted argument: \ " ` $ escaped inside the quotes, % doubled,
  # and as a string value every backslash doubled again.
  string(REPLACE "\\" "\\\\" quoted "${program}")
  string(REPLACE "\"" "\\\"" quoted "${quoted}")
  string(REPLACE "`" "\\`" quoted "${quoted}")
  string(REPLACE "$" "\\$" quoted "${quoted}")
  string(REPLACE "%" "%%" quoted "${quoted}")
  string(REPLACE "\\" "\\\\" quoted "${quoted}")
  file(WRITE "${out}" "[Desktop Entry]
Type=Application
Version=1.4
Name=Mervane
GenericName=Puzzle Game
Comment=Slide rows and columns until every colour forms one group
Exec=\"${quoted}\"
Icon=mervane
Terminal=false
Categories=Game;LogicGame;
Keywords=puzzle;blocks;colours;
StartupNotify=false
")
endfunction()
