# mv_write_desktop_entry(<game folder> <output file>): the launcher of the game
# installed in that folder.
function(mv_write_desktop_entry game_dir out)
  # Exec takes a quoted argument: \ " ` $ escaped inside the quotes, % doubled,
  # and as a string value every backslash doubled again.
  set(program "${game_dir}/mervane")
  string(REPLACE "\\" "\\\\" quoted "${program}")
  string(REPLACE "\"" "\\\"" quoted "${quoted}")
  string(REPLACE "`" "\\`" quoted "${quoted}")
  string(REPLACE "$" "\\$" quoted "${quoted}")
  string(REPLACE "%" "%%" quoted "${quoted}")
  string(REPLACE "\\" "\\\\" quoted "${quoted}")
  string(REPLACE "\\" "\\\\" path "${game_dir}")
  file(WRITE "${out}" "[Desktop Entry]
Type=Application
Version=1.4
Name=Mervane
GenericName=Puzzle Game
Comment=Slide rows and columns until every colour forms one group
Exec=\"${quoted}\"
Path=${path}
Icon=mervane
Terminal=false
Categories=Game;LogicGame;
Keywords=puzzle;blocks;colours;
StartupNotify=false
")
endfunction()
