/*
 * Turns the layout, text, sound and difficulty sources into packed archives, an icon and loose
 * panel files. DB_Build runs one pass per art set, each with its own Build, which the steps fill
 * with entries and with the names they later check against. The 1x pass must come first: it
 * records picture sizes in a map the passes share, and the larger passes compare theirs with it
 * while m_add drops whatever is not a picture. Within the 1x pass, m_layouts must run before
 * m_sounds, which checks the sound names the controls asked for. The first step to return false
 * ends the build.
 */
#include "tools/mkdata/DataBuild.h"

#include "files/FS_ArtSets.h"
#include "game/GameState.h"

#include "tools/lib/DiffTable.h"
#include "tools/lib/FdPack.h"
#include "tools/lib/FontMetrics.h"
#include "tools/lib/PanelWriter.h"
#include "tools/lib/PngWriter.h"
#include "tools/lib/SpriteWriter.h"
#include "tools/lib/WavWriter.h"
#include "tools/mkdata/ArtBlocks.h"
#include "tools/mkdata/ArtControls.h"
#include "tools/mkdata/ArtPages.h"
#include "tools/mkdata/FontSheet.h"
#include "tools/mkdata/IcoWriter.h"
#include "tools/mkdata/Layout.h"
#include "tools/mkdata/Synth.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace {

const size_t kNameField = 32;  // longest name a 33-byte field holds

// What m_checkTree needs to know about a sprite. The width is the first cell's in texels, so at 2x
// it is doubled for track and handle alike and their comparison still holds.
struct SpriteInfo {
  int width = 0;
  int cells = 0;
  std::string source;
};

// State of one pass. opt and sizes are references, so the options and the size map must outlive
// it; the containers start empty in each pass, or the repeated names would be refused as
// duplicates.
struct Build {
  const DataBuildOptions& opt;
  int scale;  // the larger sets hold only the pictures, each scale × its 1× size
  std::map<std::string, std::pair<int, int>>& sizes;  // picture name -> its 1× size
  std::vector<FdEntry> entries;
  std::map<std::string, std::string> names;  // file name -> stored path
  std::map<std::string, SpriteInfo> sprites;
  std::map<std::string, std::string> soundUses;  // sound name -> first user
  std::set<std::string> sounds;
  PanelFiles panels;
};

// Binary mode keeps line ends as they are on disk. An empty file counts as read and gives empty
// text; only a failed open is an error.
bool m_readFile(const fs::path& p, std::string& out, std::string& error) {
  std::ifstream in(p, std::ios::binary);
  if (!in) {
    error = "cannot read " + p.string();
    return false;
  }
  std::stringstream ss;
  ss << in.rdbuf();
  out = ss.str();
  return true;
}

bool m_writeFile(const fs::path& p, const std::vector<uint8_t>& bytes, std::string& error) {
  std::error_code ec;
  // The result in ec is not examined: if the folder is still missing, the open below fails and the
  // stream's state yields the message.
  fs::create_directories(p.parent_path(), ec);
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  if (!out) {
    error = "cannot write " + p.string();
    return false;
  }
  return true;
}

// Entries are found by file name, so every file name must be unique.
bool m_add(Build& b, const std::string& folder, const std::string& name, std::vector<uint8_t> bytes,
           std::string& error, bool picture = false) {
  // The larger passes run the same steps as the 1x pass, so sprite, panel and metrics bytes arrive
  // here again and are dropped as a success, before any name check.
  if (b.scale != 1 && !picture) return true;
  if (name.size() > kNameField) {
    error = "entry name \"" + name + "\" is longer than 32 characters";
    return false;
  }
  // Folder "Images" and name "A.png" give ".\Data\Images\A.png"; an empty folder gives
  // ".\Data\A.png". With a 32-character name the longest folder used here, "Sprites", makes 47
  // characters, well inside the archive's limit of 100.
  std::string stored = folder.empty() ? ".\\Data\\" + name : ".\\Data\\" + folder + "\\" + name;
  if (!b.names.emplace(name, stored).second) {
    error = "two entries named \"" + name + "\"";
    return false;
  }
  b.entries.push_back({stored, std::move(bytes)});
  return true;
}

// Every picture entry comes through here, the font sheet included, so the sets cannot drift apart:
// a picture drawn 40 x 30 at 1x must be 80 x 60 at 2x, and one the 1x pass never made is refused.
bool m_addPicture(Build& b, const std::string& folder, const std::string& name, const Picture& p,
                  std::string& error) {
  if (b.scale == 1) {
    b.sizes[name] = {p.width, p.height};
  } else {
    auto one = b.sizes.find(name);
    if (one == b.sizes.end() || one->second.first * b.scale != p.width ||
        one->second.second * b.scale != p.height) {
      error = name + " at " + std::to_string(b.scale) + "x is not " + std::to_string(b.scale) +
              " times its 1x size";
      return false;
    }
  }
  std::vector<uint8_t> png;
  if (!PNGW_Write(uint32_t(p.width), uint32_t(p.height), p.rgba, png, &error)) return false;
  fs::path dir(b.opt.pictureDir);
  // Larger sets go into subfolders such as "2x", because their file names equal the 1x ones and
  // would overwrite them.
  if (b.scale != 1) dir /= std::to_string(b.scale) + "x";
  if (!b.opt.pictureDir.empty() && !m_writeFile(dir / name, png, error)) return false;
  return m_add(b, folder, name, std::move(png), error, true);
}

// One sprite file with one picture per cell: Stem.png, or Stem_0.png … for several.
bool m_addSprite(Build& b, const std::string& stem, const std::vector<Picture>& cells, float x,
                 float y, const std::string& source, std::string& error) {
  // Ten is SPR_MAX_CELLS. Checking first keeps pictures of a refused sprite out of the entries.
  if (cells.empty() || cells.size() > 10) {
    error = source + ": a sprite has 1 … 10 cells";
    return false;
  }
  std::vector<std::string> cellNames;
  for (size_t i = 0; i < cells.size(); ++i) {
    std::string name = cells.size() == 1 ? stem + ".png" : stem + "_" + std::to_string(i) + ".png";
    if (!m_addPicture(b, "Images", name, cells[i], error)) {
      error = source + ": " + error;
      return false;
    }
    cellNames.push_back(name);
  }
  SpriteFile file;
  file.name = stem;
  // The first cell stands for the whole sprite; the sizes of the other cells are not compared with
  // it. In larger passes this is the scaled size, but that sprite file is dropped by m_add.
  file.width = cells[0].width;
  file.height = cells[0].height;
  file.x = x;
  file.y = y;
  file.cells = cellNames;
  std::vector<uint8_t> spr;
  if (!SPR_Write(file, spr, &error) || !m_add(b, "Sprites", stem + ".spr", std::move(spr), error)) {
    error = source + ": " + error;
    return false;
  }
  // Filled at every scale, even where the sprite file itself was dropped, since m_checkTree looks
  // sprites up here in each pass.
  b.sprites[stem + ".spr"] = {cells[0].width, int(cells.size()), source};
  return true;
}

// The pictures a layout node asks for.
bool m_art(Build& b, const LayoutNode& n, std::vector<Picture>& cells, std::string& error) {
  // Each page becomes one cell of the same sprite, so m_addSprite's limit of ten cells also limits
  // the pages.
  if (n.art == "page") {
    for (size_t i = 0; i < n.pages.size(); ++i) {
      std::string markup;
      if (!m_readFile(fs::path(b.opt.dataDir) / "text" / (n.pages[i] + ".txt"), markup, error))
        return false;
      // Three pages get "Page 1 of 3" and so on; a single page gets an empty footer.
      std::string footer = n.pages.size() > 1 ? "Page " + std::to_string(i + 1) + " of " +
                                                    std::to_string(n.pages.size())
                                              : "";
      Picture p;
      if (!ART_Page(n.width, n.height, markup, footer, p, error)) {
        error = n.pages[i] + ": " + error;
        return false;
      }
      cells.push_back(std::move(p));
    }
    return true;
  }
  if (n.art == "block") {
    if (!ART_IsBlockLook(n.look)) {
      error = "unknown block look \"" + n.look + "\"";
      return false;
    }
    // Blocks, like the board below, are square: only the node's width counts.
    cells.push_back(ART_Block(n.look, n.width));
    return true;
  }
  if (n.art == "board") {
    cells.push_back(ART_BoardBackground(n.width));
    return true;
  }
  // Any other art name is passed on as a control style. An unknown one comes back as an empty list
  // with the message already in error.
  ArtSpec request;
  request.style = n.art;
  request.width = n.width;
  request.height = n.height;
  request.label = n.label;
  request.sub = n.sub;
  request.textSize = n.textSize;
  request.grid = n.grid;
  cells = ART_Control(request, error);
  return !cells.empty();
}

// Class names not listed here become panels. m_control turns "Sprite" away before it calls this.
int32_t m_type(const std::string& cls) {
  if (cls == "Button") return PANEL_TYPE_BUTTON;
  if (cls == "Checkbox") return PANEL_TYPE_CHECKBOX;
  if (cls == "Outbox") return PANEL_TYPE_OUTBOX;
  if (cls == "Inbox") return PANEL_TYPE_INBOX;
  if (cls == "Slider") return PANEL_TYPE_SLIDER;
  return PANEL_TYPE_PANEL;
}

// Fills out from a node and its children, depth first, adding the sprites of nodes with art on the
// way. References to sprites are only copied; m_checkTree resolves them once all trees exist.
bool m_control(Build& b, const LayoutNode& n, PanelControl& out, std::string& error) {
  // The message is assembled before it is assigned, so why may be error itself, as in the m_art
  // call below. Calls whose errors already carry the source return false directly instead.
  auto fail = [&](const std::string& why) {
    error = n.source + ": " + n.name + ": " + why;
    return false;
  };
  if (n.cls == "Sprite") return fail("a sprite inside a panel");
  out.fileName = n.file.empty() ? n.name + ".pnl" : n.file;
  out.name = n.name;
  out.type = m_type(n.cls);
  out.x = n.x;
  out.y = n.y;
  bool textBox = out.type == PANEL_TYPE_OUTBOX || out.type == PANEL_TYPE_INBOX;
  // The stem names the control's art: "Play.pnl" leads to "Play.spr" and "Play.png", or
  // "Play_0.png" onwards for several cells.
  std::string stem = out.fileName.substr(0, out.fileName.rfind('.'));
  // The order decides when a node gives more than one: nobackground wins over a named sprite, and
  // a named sprite over art, which is then not drawn.
  if (n.noBackground) {
    if (!textBox) return fail("only text boxes go without a picture");
    out.sprite = "NoBackground";
  } else if (!n.sprite.empty()) {
    out.sprite = n.sprite;
  } else if (!n.art.empty()) {
    std::vector<Picture> cells;
    if (!m_art(b, n, cells, error)) return fail(error);
    // The sprite's own position stays 0, 0 because the control carries the position.
    if (!m_addSprite(b, stem, cells, 0, 0, n.source, error)) return false;
    out.sprite = stem + ".spr";
  } else {
    return fail("needs art, a sprite or nobackground");
  }
  if (n.hasHit) {
    out.hitLeft = n.hit[0];
    out.hitTop = n.hit[1];
    out.hitRight = n.hit[2];
    out.hitBottom = n.hit[3];
  } else {
    // Without a hit rectangle the whole control reacts: left and top keep their zeros. The node's
    // size is used, not the picture's, so the scale does not enter into it.
    out.hitRight = float(n.width);
    out.hitBottom = float(n.height);
  }
  if (textBox) {
    if (!n.hasText) return fail("a text box needs its text rectangle");
    // The order is left, top, right, bottom. A rectangle from 10 to 42 just passes, one from 10 to
    // 41 is refused.
    if (n.text[3] - n.text[1] < 32 || n.text[2] - n.text[0] < 32)
      return fail("the text rectangle must hold a 32-pixel font cell");
    out.textLeft = n.text[0];
    out.textTop = n.text[1];
    out.textRight = n.text[2];
    out.textBottom = n.text[3];
  }
  out.sound = n.sound;
  // emplace keeps the first user of a sound, which m_sounds names if the sound has no recipe.
  if (n.sound != "None") b.soundUses.emplace(n.sound, n.source);
  // m_checkTree reads a slider's children[0] without testing for it and relies on this check.
  if (out.type == PANEL_TYPE_SLIDER && (n.children.size() != 1 || n.children[0].cls != "Button"))
    return fail("a slider holds exactly one Button, its handle");
  if (out.type != PANEL_TYPE_PANEL && out.type != PANEL_TYPE_SLIDER && !n.children.empty())
    return fail("only panels and sliders hold other controls");
  // Children keep the node's order, because m_checkTree pairs node and control by index.
  for (const LayoutNode& c : n.children) {
    PanelControl child;
    if (!m_control(b, c, child, error)) return false;
    out.children.push_back(std::move(child));
  }
  return true;
}

// Checks that need every sprite: cells of buttons and checkboxes, slider widths.
bool m_checkTree(const Build& b, const LayoutNode& n, const PanelControl& c, std::string& error) {
  auto fail = [&](const std::string& why) {
    error = n.source + ": " + n.name + ": " + why;
    return false;
  };
  if (c.sprite != "NoBackground") {
    auto it = b.sprites.find(c.sprite);
    if (it == b.sprites.end()) return fail("no sprite \"" + c.sprite + "\"");
    // These are minimums: extra cells are accepted.
    if (c.type == PANEL_TYPE_BUTTON && it->second.cells < 3)
      return fail("buttons show three cells");
    if (c.type == PANEL_TYPE_CHECKBOX && it->second.cells < 4)
      return fail("checkboxes show four cells");
    if (c.type == PANEL_TYPE_SLIDER) {
      // The handle is a Button, which cannot go without a picture, so it has a sprite name to look
      // up. Equal widths are refused too: a 200-texel handle needs a track of at least 201.
      auto handle = b.sprites.find(c.children[0].sprite);
      if (handle == b.sprites.end() || handle->second.width >= it->second.width)
        return fail("the track must be wider than its handle");
    }
  }
  for (size_t i = 0; i < c.children.size(); ++i)
    if (!m_checkTree(b, n.children[i], c.children[i], error)) return false;
  return true;
}

// Directory order is unspecified, so sorting keeps the order of parsing, and of the archive
// entries, the same from run to run. A folder that cannot be opened gives an empty list, not an
// error.
std::vector<fs::path> m_sorted(const fs::path& dir, const std::string& ext) {
  std::vector<fs::path> files;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir, ec))
    if (e.is_regular_file() && e.path().extension() == ext) files.push_back(e.path());
  std::sort(files.begin(), files.end());
  return files;
}

// Works in stages: free-standing sprites, then all panel layouts parsed, then all controls built,
// and only then the checks and panel files. A control can therefore name a sprite that a later
// layout file creates.
bool m_layouts(Build& b, std::string& error) {
  const fs::path data(b.opt.dataDir);
  // pictures that are not controls
  std::string text;
  std::vector<LayoutNode> pictures;
  if (!m_readFile(data / "sprites.lay", text, error) ||
      !LAY_Parse(text, "sprites.lay", pictures, error))
    return false;
  for (const LayoutNode& n : pictures) {
    if (n.cls != "Sprite") {
      error = n.source + ": only sprites belong here";
      return false;
    }
    std::vector<Picture> cells;
    if (!m_art(b, n, cells, error)) {
      error = n.source + ": " + error;
      return false;
    }
    if (!m_addSprite(b, n.name, cells, n.x, n.y, n.source, error)) return false;
  }
  std::vector<LayoutNode> tops;
  // The same vector goes to each parse and is used whole afterwards, so the loop depends on
  // LAY_Parse adding to it.
  for (const fs::path& p : m_sorted(data / "panels", ".lay")) {
    if (!m_readFile(p, text, error) || !LAY_Parse(text, p.filename().string(), tops, error))
      return false;
  }
  std::vector<PanelControl> trees;
  for (const LayoutNode& n : tops) {
    PanelControl root;
    if (!m_control(b, n, root, error)) return false;
    trees.push_back(std::move(root));
  }
  for (size_t i = 0; i < tops.size(); ++i) {
    if (!m_checkTree(b, tops[i], trees[i], error)) return false;
    PanelFiles files;
    if (!PW_WriteTree(trees[i], files, &error)) {
      error = tops[i].source + ": " + error;
      return false;
    }
    for (auto& f : files) {
      auto known = b.panels.find(f.first);
      if (known != b.panels.end()) {
        // A control may appear in several trees if its bytes are identical, and is stored once.
        // Only one appearance can have art, since drawing it again would repeat a picture name;
        // the others must name the finished sprite.
        if (known->second != f.second) {
          error = "two different controls in \"" + f.first + "\"";
          return false;
        }
        continue;
      }
      b.panels.insert(f);
    }
  }
  for (auto& f : b.panels) {
    if (!m_add(b, "Panels", f.first, f.second, error)) return false;
    // the position-reload key reads the loose copy at the stored path
    if (b.scale == 1 &&
        !m_writeFile(fs::path(b.opt.gameDir) / "Data" / "Panels" / f.first, f.second, error))
      return false;
  }
  return true;
}

bool m_sounds(Build& b, std::string& error) {
  std::string text;
  std::vector<SynthSound> sounds;
  if (!m_readFile(fs::path(b.opt.dataDir) / "sounds.syn", text, error) ||
      !SYN_Render(text, "sounds.syn", sounds, error))
    return false;
  for (SynthSound& s : sounds) {
    if (!m_add(b, "Sounds", s.name, WAV_WriteSamples(s.samples, 1, SYN_RATE), error)) return false;
    b.sounds.insert(s.name);
  }
  // Runs after all recipes are rendered, so their order in the file does not matter. A sound no
  // control uses is still packed.
  for (const auto& use : b.soundUses) {
    if (!b.sounds.count(use.first)) {
      error = use.second + ": no sound recipe for \"" + use.first + "\"";
      return false;
    }
  }
  return true;
}

bool m_difficulty(Build& b, std::string& error) {
  std::string text;
  std::vector<DiffRecord> records;
  if (!m_readFile(fs::path(b.opt.dataDir) / "difficulty.txt", text, error) ||
      !DT_ParseText(text, records, &error)) {
    error = "difficulty.txt: " + error;
    return false;
  }
  // Level numbers count from 1, so record 0 is level 1. The checks stop after 100 records, but
  // DT_WriteTable gets the whole list.
  for (size_t i = 0; i < records.size() && i < 100; ++i) {
    if (!DT_CheckLimits(records[i], int(i + 1), &error)) {
      error = "difficulty.txt: " + error;
      return false;
    }
    // A Strategy level's budget is its scramble's length: its colours must start solved.
    const int32_t counts[4] = {int32_t(records[i].colour[0]), int32_t(records[i].colour[1]),
                               int32_t(records[i].colour[2]), int32_t(records[i].colour[3])};
    if (!GM_AreColourRunsJoined(counts)) {
      error = "difficulty.txt: level " + std::to_string(i + 1) +
              " colours laid out in some order are not each one group";
      return false;
    }
  }
  std::vector<uint8_t> bytes;
  if (!DT_WriteTable(records, bytes, &error)) {
    error = "difficulty.txt: " + error;
    return false;
  }
  return m_add(b, "", "Diff.dat", std::move(bytes), error);
}

// Texts the game draws into cells of fixed width: the longest name of the name
// entry and of the high-score table (marked with stars as the newest entry), the
// last rank and the version text.
const struct {
  const char* text;
  int width;
} kFixedCells[] = {{"WWWWWWWWWW", 204}, {"*WWWWWWWWWW*", 204}, {"10.", 50}, {"1.0.0", 60}};

// Squeezes the few widest letters (W, M, @ …) just enough for the name cells.
const int kWidestGlyph = 18;

// Adds up glyph widths as the game font's metrics give them. With W at the limit of 18, ten take
// 180 of the 204 pixels, leaving 24, so each star may be at most 12 wide.
bool m_fitsFixedCells(const FontSheet& font, std::string& error) {
  for (const auto& cell : kFixedCells) {
    int width = 0;
    for (const char* c = cell.text; *c; ++c) width += font.widths[uint8_t(*c)];
    if (width > cell.width) {
      error = "GameFont: \"" + std::string(cell.text) + "\" is " + std::to_string(width) +
              " pixels wide, the game's cell only " + std::to_string(cell.width);
      return false;
    }
  }
  return true;
}

// The larger passes render the sheet again and add only the picture. The metrics are dropped
// there, as the 1x widths serve every set.
bool m_font(Build& b, std::string& error) {
  FontSheet font;
  if (!FNT_Render(FACE_SANS_CONDENSED_BOLD, 20, font, error, kWidestGlyph) ||
      !m_fitsFixedCells(font, error) || !m_addPicture(b, "", "GameFont.png", font.sheet, error))
    return false;
  std::vector<uint8_t> metrics;
  if (!FM_Write(std::vector<uint8_t>(font.widths.begin(), font.widths.end()), metrics, &error))
    return false;
  return m_add(b, "", "GameFont.dat", std::move(metrics), error);
}

// Desktops look for an application's icon in <theme>/<n>x<n>/apps/, one size per folder.
bool m_themeIcons(Build& b, std::string& error) {
  for (int size : {16, 24, 32, 48, 64, 128, 256}) {
    std::vector<uint8_t> png;
    const std::string box = std::to_string(size) + "x" + std::to_string(size);
    // The emblem's pixels match the plain size only at scale 1, which holds because m_icon runs in
    // the first pass alone.
    if (!PNGW_Write(size, size, ART_Emblem(size).rgba, png, &error) ||
        !m_writeFile(fs::path(b.opt.iconDir) / "hicolor" / box / "apps" / "mervane.png", png, error))
      return false;
  }
  return true;
}

// The icon goes beside the archives, not into them. The themed icons and the 256-pixel copy are
// written only if their folders are given.
bool m_icon(Build& b, std::string& error) {
  if (!b.opt.iconDir.empty() && !m_themeIcons(b, error)) return false;
  std::vector<Picture> images;
  for (int size : {16, 24, 32, 48, 64}) images.push_back(ART_Emblem(size));
  std::vector<uint8_t> ico;
  if (!ICO_Write(images, ico, error)) return false;
  if (!b.opt.pictureDir.empty()) {
    std::vector<uint8_t> png;
    Picture big = ART_Emblem(256);
    if (!PNGW_Write(256, 256, big.rgba, png, &error) ||
        !m_writeFile(fs::path(b.opt.pictureDir) / "Emblem.png", png, error))
      return false;
  }
  return m_writeFile(fs::path(b.opt.gameDir) / "Mervane.ico", ico, error);
}

}  // namespace

// The faces are released on success and on failure alike. A failed build can leave files that
// earlier steps had already written.
bool DB_Build(const DataBuildOptions& options, std::string& error) {
  if (!ART_LoadFaces(options.fontDir)) {
    error = "cannot load the fonts from " + options.fontDir;
    ART_FreeFaces();
    return false;
  }
  std::map<std::string, std::pair<int, int>> sizes;
  Build b{options, 1, sizes, {}, {}, {}, {}, {}, {}};
  ART_SetScale(1);
  bool ok = m_layouts(b, error) && m_sounds(b, error) && m_difficulty(b, error) &&
            m_font(b, error) && m_icon(b, error) &&
            FDP_WriteArchive((fs::path(options.gameDir) / FD_GetArtSetArchive(1)).string(),
                             b.entries, &error);
  // The same drawings again at each larger set's texels per pixel, pictures only.
  for (int scale = 2; ok && scale <= FD_ART_SET_COUNT; ++scale) {
    Build larger{options, scale, sizes, {}, {}, {}, {}, {}, {}};
    // Canvases take the scale when they are made, so it must be set before any drawing and equal
    // this Build's scale, or m_addPicture refuses the sizes.
    ART_SetScale(scale);
    ok = m_layouts(larger, error) && m_font(larger, error) &&
         FDP_WriteArchive((fs::path(options.gameDir) / FD_GetArtSetArchive(scale)).string(),
                          larger.entries, &error);
  }
  // The scale is shared by all drawing code, so it is put back for whatever draws next.
  ART_SetScale(1);
  ART_FreeFaces();
  return ok;
}
