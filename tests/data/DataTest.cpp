// The shipped data, loaded by the game's own modules: every sprite, panel,
// sound, the font and the difficulty table, and the layout rules the game's
// screens depend on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "core/Log.h"
#include "core/Result.h"
#include "files/FS_DataFile.h"
#include "files/FS_Main.h"
#include "graphics/GS_Main.h"
#include "graphics/GS_Sprite.h"
#include "graphics/GS_Text.h"
#include "input/Input.h"
#include "platform/PL_Device.h"
#include "platform/PL_DeviceAccess.h"
#include "platform/PL_Image.h"
#include "platform/PL_Window.h"
#include "sound/Sound.h"
#include "tests/support/Sharpness.h"
#include "tests/support/TestDir.h"
#include "tools/lib/DiffTable.h"
#include "ui/UI_Control.h"
#include "ui/UI_Main.h"
#include "ui/UI_Outbox.h"

namespace {

// The welcome panel has to stay first. LoadPanels loads in this order, and two tests use the first
// name to find the start of the control table. The names carry no ".pnl", because they also serve
// as control paths.
const char* const kPanels[] = {"WelcomePanel",        "MainPanel",      "StartPanel",
                               "ExitPanel",           "OptionsPanel",   "HighScoreInboxPanel",
                               "HighScoreTablePanel", "LogoPanel",      "CreditsPanel",
                               "HelpPanel",           "LevelStatsPanel"};

// Copies the bytes instead of casting the pointer, since the archive's fields may lie at unaligned
// offsets, such as the entry count at 11. The value is read in the machine's own byte order.
int32_t ReadInt(const uint8_t* p) {
  int32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

// Stored paths of the archive's directory, read straight from the file.
std::vector<std::string> ArchivePaths() {
  std::ifstream in(MV_ARCHIVE, std::ios::binary);
  // The header is 66 bytes with the number of entries at offset 11. If the file cannot be read the
  // buffer stays zero, the count is 0 and the list comes back empty, which is why callers check
  // that they found something.
  std::vector<uint8_t> header(66);
  in.read(reinterpret_cast<char*>(header.data()), 66);
  std::vector<std::string> paths;
  for (int32_t i = 0, n = ReadInt(&header[11]); i < n && in; ++i) {
    // Entries are 109 bytes each, with the path in the first 101. strnlen stops there even if no
    // terminator is present, so the bytes after the path never run into the name.
    char entry[109] = {};
    in.read(entry, sizeof entry);
    paths.push_back(std::string(entry, strnlen(entry, 101)));
  }
  return paths;
}

// Without a backslash rfind gives npos, and adding 1 wraps to 0, so the whole path is returned.
// "Data\\Diff.dat" becomes "Diff.dat".
std::string NameOf(const std::string& path) { return path.substr(path.rfind('\\') + 1); }

// The length check comes first, because s.size() - n would wrap around for a string shorter than
// the tail.
bool EndsWith(const std::string& s, const char* tail) {
  size_t n = std::strlen(tail);
  return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

// Returns a copy of an entry's bytes, so the result stays valid after the file is closed. An entry
// that cannot be opened gives an empty vector, which callers catch by checking the size before
// indexing.
std::vector<uint8_t> ReadEntry(const char* name) {
  DataFileHandle h = nullptr;
  std::vector<uint8_t> bytes;
  if (FD_OpenFile(name, &h) != RESULT_OK) return bytes;
  uint8_t* data = nullptr;
  FD_MapFile(h, &data);
  bytes.assign(data, data + FD_GetFileSize(h));
  FD_CloseFile(h);
  return bytes;
}

// Starts the game's modules for every test and stops them again in reverse order. Graphics comes
// before input and sound because both are handed its window, and the interface comes last. The
// folder is a member, so it exists before SetUp and is removed after TearDown.
class DataTest : public ::testing::Test {
 protected:
  TestDir dir;

  // A failed ASSERT here skips the test's body, but GoogleTest still calls TearDown, so the
  // shutdown functions there also run after a start that stopped halfway.
  void SetUp() override {
    LOG_SetFileName("Mervane.log");
    LOG_Open(0);
    FS_Startup(FS_SOURCE_DISK);
    ASSERT_EQ(FD_Startup(MV_ARCHIVE), RESULT_OK);
    ASSERT_EQ(GS_Startup("Mervane Demo", nullptr, 800, 600, GS_FORMAT_X8R8G8B8,
                         GS_WINDOWED | GS_CENTRED, "Mervane.ico"),
              RESULT_OK);
    // The offscreen video driver never gives a window the input focus.
    PL_SetForegroundOverride(true);
    ASSERT_EQ(IN_Startup(GS_GetWindow()), RESULT_OK);
    SS_Startup(GS_GetWindow());
    UI_Startup();
  }

  void TearDown() override {
    // Undone first, so that the forced focus does not carry over into the next test.
    PL_SetForegroundOverride(false);
    UI_Shutdown();
    SS_Shutdown();
    IN_Shutdown();
    GS_Shutdown();
    FD_Shutdown();
    FS_Shutdown();
    LOG_Close();
  }

  // Loads the panels in the order of kPanels, with a notice handler that does nothing of the
  // game's own. A failed ASSERT leaves this helper only; the calling test goes on.
  void LoadPanels() {
    for (const char* panel : kPanels) {
      ControlHandle h = nullptr;
      ASSERT_EQ(UI_Load((std::string(panel) + ".pnl").c_str(), &h, UI_IgnoreNotice, nullptr), RESULT_OK)
          << panel;
    }
  }

  // Takes paths such as "MainPanel->HelpButton", with "->" between parent and child. The tests
  // that use it call LoadPanels first.
  Control* Find(const char* path) { return UI_ControlOf(UI_FindControl(path)); }
};

TEST_F(DataTest, EverySpriteAndSoundLoads) {
  int sprites = 0, sounds = 0;
  for (const std::string& path : ArchivePaths()) {
    // Entries are looked up by bare name, so the folder part of the stored path is dropped.
    std::string name = NameOf(path);
    if (EndsWith(name, ".spr")) {
      Sprite s = nullptr;
      EXPECT_EQ(GS_LoadSprite(name.c_str(), &s), RESULT_OK) << name;
      GS_ReleaseSprite(&s);
      ++sprites;
    } else if (EndsWith(name, ".wav")) {
      Sound s = nullptr;
      EXPECT_EQ(SS_LoadSound(name.c_str(), &s), SOUND_OK) << name;
      SS_ReleaseSound(&s);
      ++sounds;
    }
  }
  // With an empty or unreadable directory the loop would check nothing and pass, so at least one
  // sprite and one sound must have been found.
  EXPECT_GT(sprites, 0);
  EXPECT_GT(sounds, 0);
}

TEST_F(DataTest, TheGameFindsEveryEntryItAsksForByName) {
  // Names the code asks for by literal text, so a renamed or dropped entry shows up here rather
  // than during play. Most are bare names; the difficulty table is asked for with its folder.
  const char* const names[] = {
      "NormalBlock1.spr",    "NormalBlock2.spr", "NormalBlock3.spr",      "NormalBlock4.spr",
      "BlockerBlock.spr",    "RotorBlock.spr",   "TinterBlock.spr",       "StoperBlock.spr",
      "BoardBackground.spr", "GameOver.spr",     "GamePaused.spr",        "Move.wav",
      "MoveFrame2.wav",      "MoveFrame3.wav",   "MoveFrame4.wav",        "RotorActivated.wav",
      "Highlight.wav",       "TinterActive.wav", "LevelCompleteBong.wav", "HighScore.wav",
      "GameOver.wav",        "LittleTime.wav",   "LevelCompleteAnim.wav", "Type.wav",
      "Activated.wav",       "Data\\Diff.dat",   "GameFont.png",          "GameFont.dat"};
  for (const char* name : names) {
    DataFileHandle h = nullptr;
    EXPECT_EQ(FD_OpenFile(name, &h), RESULT_OK) << name;
    if (h) FD_CloseFile(h);
  }
  // The font needs two entries that fit together, the picture and the table of widths, so it is
  // loaded as a whole besides being opened piece by piece.
  Font font = nullptr;
  EXPECT_EQ(GS_LoadFont("GameFont.png", "GameFont.dat", &font), RESULT_OK);
  GS_ReleaseFont(&font);
}

TEST_F(DataTest, BoardPicturesHaveTheirSizes) {
  struct Case {
    const char* name;
    int width, height;
  } cases[] = {{"NormalBlock1.spr", 60, 60},
               {"BlockerBlock.spr", 60, 60},
               {"BoardBackground.spr", 300, 300},
               {"GameOver.spr", 416, 100},
               {"GamePaused.spr", 416, 100}};
  for (const Case& c : cases) {
    Sprite s = nullptr;
    // Has to stop the test on failure, because the size checks below need a loaded sprite.
    ASSERT_EQ(GS_LoadSprite(c.name, &s), RESULT_OK) << c.name;
    EXPECT_EQ(GS_GetSpriteWidth(s), c.width) << c.name;
    EXPECT_EQ(GS_GetSpriteHeight(s), c.height) << c.name;
    GS_ReleaseSprite(&s);
  }
}

TEST_F(DataTest, EveryPathTheGameUsesHasItsClass) {
  LoadPanels();
  struct Path {
    const char* path;
    // The class number, as the paths below pair them: 1 panel, 2 button, 3 checkbox, 4 outbox, 5
    // inbox, 6 slider.
    int32_t type;
  } paths[] = {{"MainPanel->LevelOutbox", 4},
               {"MainPanel->ScoreOutbox", 4},
               {"MainPanel->TimeOutbox", 4},
               {"MainPanel->MovesOutbox", 4},
               {"MainPanel->PauseCheckbox", 3},
               {"MainPanel->OptionsButton", 2},
               {"MainPanel->HelpButton", 2},
               {"MainPanel->MainExitButton", 2},
               {"MainPanel->CancelMoveButton", 2},
               {"StartPanel->StrategyCheckbox", 3},
               {"StartPanel->TimetrialCheckbox", 3},
               {"StartPanel->DifficultySlider", 6},
               {"StartPanel->DifficultySlider->SliderHandleButton", 2},
               {"StartPanel->DifficultyOutbox", 4},
               {"StartPanel->StartButton", 2},
               {"StartPanel->GameModePanel", 1},
               {"StartPanel->DifficultyPanel", 1},
               {"ExitPanel->EndGameButton", 2},
               {"ExitPanel->ExitProgramButton", 2},
               {"ExitPanel->CancelExitButton", 2},
               {"OptionsPanel->CloseButtonSmall", 2},
               {"OptionsPanel->SoundVolumeSlider", 6},
               {"OptionsPanel->SoundVolumeSlider->SliderHandleButton", 2},
               {"OptionsPanel->SoundVolumeOutbox", 4},
               {"OptionsPanel->FullScreenCheckbox", 3},
               {"OptionsPanel->HighScoreButton", 2},
               {"OptionsPanel->SoundVolumePanel", 1},
               {"OptionsPanel->OptionsHeaderPanel", 1},
               {"HighScoreInboxPanel->HighScoreInbox", 5},
               {"HighScoreInboxPanel->WellDonePanel", 1},
               {"HighScoreInboxPanel->EnterNamePanel", 1},
               {"HighScoreTablePanel->HighScoreHeaderButton", 2},
               {"HighScoreTablePanel->ResetButton", 2},
               {"HighScoreTablePanel->CloseHighscoresButton", 2},
               {"HighScoreTablePanel->SimplyBrownPanel", 1},
               {"HighScoreTablePanel->HighScoreTimetrial", 1},
               {"HighScoreTablePanel->HighScoreStrategy", 1},
               {"HelpPanel->PlusButton", 2},
               {"HelpPanel->MinusButton", 2},
               {"HelpPanel->HelpCloseButton", 2},
               {"HelpPanel->SimplyBrownPanel", 1},
               {"HelpPanel->HelpTextPanel", 1},
               {"HelpPanel->HelpHeaderPanel", 1},
               {"LogoPanel->CreditsButton", 2},
               {"CreditsPanel->CloseCreditsButton", 2},
               {"CreditsPanel->SimplyBrownPanel", 1},
               {"CreditsPanel->CreditsTextPanel", 1},
               {"CreditsPanel->CreditsHeaderPanel", 1},
               {"WelcomePanel->CloseButtonSmall", 2},
               {"WelcomePanel->WelcomeHeaderPanel", 1},
               {"WelcomePanel->WelcomeTextPanel", 1},
               {"WelcomePanel->SimplyBrownPanel", 1},
               {"LevelStatsPanel->LevelStatsOutbox1", 4},
               {"LevelStatsPanel->LevelStatsOutbox2", 4},
               {"LevelStatsPanel->LevelStatsText1Panel", 1},
               {"LevelStatsPanel->LevelStatsText2Panel", 1},
               {"LevelStatsPanel->LevelCompletePanel", 1}};
  for (const Path& p : paths) {
    Control* c = Find(p.path);
    // Ends the test at a missing path, since the next line reads through the pointer.
    ASSERT_NE(c, nullptr) << p.path;
    EXPECT_EQ(c->type, p.type) << p.path;
  }
  for (const char* panel : kPanels) EXPECT_EQ(Find(panel)->type, 1) << panel;
}

TEST_F(DataTest, ControlsShowTheCellsTheirClassesUse) {
  LoadPanels();
  // the welcome panel was loaded first, so its handle is the table's first slot
  Control** first = UI_FindControl(kPanels[0]);
  // Walks the control table slot by slot. This works only while the loaded controls lie next to
  // each other from the first slot on, which the null check inside the loop guards.
  for (int32_t i = 0; i < UI_GetControlCount(); ++i) {
    Control* c = first[i];
    ASSERT_NE(c, nullptr);
    if (c->type == 2 || c->type == 3) {
      // a checkbox also shows its tick under the pointer
      EXPECT_EQ(GS_GetSpriteCellCount(c->sprite), c->type == 2 ? 3 : 4) << c->fullPath;
    }
    if (c->type == 4 || c->type == 5) {
      // The cast is valid only for classes 4 and 5, which the condition has just established; an
      // inbox is read through the same text rectangle as an outbox.
      const GS_Rect& r = static_cast<Outbox*>(c)->textRect;
      // The text rectangle must be at least 32 pixels high for a line of text.
      EXPECT_GE(r.bottom - r.top, 32) << c->fullPath;
    }
    if (c->type == 6) {
      Control* handle = nullptr;
      // The search starts after the slider, as its children follow it in the table, and takes the
      // first child as the handle.
      for (int32_t k = i + 1; k < UI_GetControlCount() && !handle; ++k)
        if (first[k]->parent == c) handle = first[k];
      ASSERT_NE(handle, nullptr) << c->fullPath;
      // The handle can only travel over the width it does not cover itself, so a slider no wider
      // than its handle could not move.
      EXPECT_GT(GS_GetSpriteWidth(c->sprite), GS_GetSpriteWidth(handle->sprite)) << c->fullPath;
    }
  }
  EXPECT_EQ(GS_GetSpriteCellCount(Find("HelpPanel->HelpTextPanel")->sprite), 6);
}

// A rectangle in screen coordinates, given by its edges rather than by a size, with y growing
// downwards.
struct Box {
  float left, top, right, bottom;
};

// The hit rectangle is relative to the control, so its position is added: at x 100, a hit
// rectangle from 5 to 55 covers 105 to 155. No parent offset is added, for children either, as
// position already counts from the screen's corner.
Box HitBox(const Control* c) {
  return {c->position.x + c->hitRect.left, c->position.y + c->hitRect.top,
          c->position.x + c->hitRect.right, c->position.y + c->hitRect.bottom};
}

Box PictureBox(const Control* c) {
  return {c->position.x, c->position.y, c->position.x + GS_GetSpriteWidth(c->sprite),
          c->position.y + GS_GetSpriteHeight(c->sprite)};
}

// Shared edges count as inside, so a control may reach right up to the border of its panel.
bool Inside(const Box& inner, const Box& outer) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}

// Strict comparisons let neighbours touch: a box ending at x 60 and another starting at x 60 do
// not overlap.
bool Overlap(const Box& a, const Box& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

TEST_F(DataTest, ScreensAreLaidOutAsTheGameDrawsThem) {
  LoadPanels();
  // what the game does when it sets the panels up
  UI_SetPosition("MainPanel", 600, 0);
  // Offsets are relative to where the panel file put the control, and negative y moves it up. The
  // checks below must see the final layout, so these calls have to come before them and follow any
  // change in the game's own set-up.
  UI_MoveControl("OptionsPanel->HighScoreButton", 0, -135);
  UI_MoveControl("OptionsPanel->FullScreenCheckbox", 0, -135);
  UI_MoveControl("OptionsPanel->CloseButtonSmall", 0, -130);

  Control** first = UI_FindControl(kPanels[0]);
  // The controls already visited. Each new one is compared with these and added afterwards, so a
  // pair is checked once and no control is compared with itself.
  std::vector<Control*> pressable;
  for (int32_t i = 0; i < UI_GetControlCount(); ++i) {
    Control* c = first[i];
    if (c->type != 2 && c->type != 3 && c->type != 6) continue;
    // Climbs to the panel without a parent, which stands for the whole screen the control is shown
    // on.
    Control* top = c;
    while (top->parent) top = top->parent;
    EXPECT_TRUE(Inside(HitBox(c), PictureBox(top))) << c->fullPath << " sticks out of its screen";
    for (Control* other : pressable) {
      Control* otherTop = other;
      while (otherTop->parent) otherTop = otherTop->parent;
      // Controls of different screens may share a place. A slider and its handle are exempt as
      // well, because the handle lies on the slider by design.
      if (otherTop == top && other->parent != c && c->parent != other) {
        EXPECT_FALSE(Overlap(HitBox(c), HitBox(other)))
            << c->fullPath << " covers " << other->fullPath;
      }
    }
    pressable.push_back(c);
  }
  // The main panel must fit the right-hand column of the 800 × 600 screen, 200 pixels wide from x
  // 600.
  EXPECT_TRUE(Inside(PictureBox(Find("MainPanel")), {600, 0, 800, 600}));

  // the game writes the table text into these cells: rows 145 + 29 r, x 109 … 513
  Box table = PictureBox(Find("HighScoreTablePanel->SimplyBrownPanel"));
  // Ten rows of 29 pixels from y 145 end at 145 + 290 = 435, and the brown panel has to lie behind
  // all of them.
  EXPECT_TRUE(Inside({109, 145, 513, 145 + 29 * 10}, table));
  // the version text at the bottom left stays clear of the start screen's panels
  for (const char* panel : {"MainPanel", "StartPanel", "LogoPanel"})
    EXPECT_FALSE(Overlap(PictureBox(Find(panel)), {0, 580, 60, 600})) << panel;
  // the title stays up over the welcome and the start screen's options, and is drawn over them
  for (const char* panel : {"WelcomePanel", "OptionsPanel"})
    EXPECT_FALSE(Overlap(PictureBox(Find(panel)), PictureBox(Find("LogoPanel")))) << panel;
}

TEST_F(DataTest, TheLongestTextsFitTheCellsTheGameDrawsThemIn) {
  std::vector<uint8_t> widths = ReadEntry("GameFont.dat");
  // One width byte per character code, 0 to 254. The lookup below has no range check of its own,
  // so the sample texts must stay within these codes.
  ASSERT_EQ(widths.size(), 255u);
  struct Case {
    const char* text;
    int cell;
  } cases[] = {
      {"WWWWWWWWWW", 204},                 // a full name in the table's name column
      {"*WWWWWWWWWW*", 204},               // the same name as the newest entry
      {"MMMMMMMMMM", 204},   {"10.", 50},  // the last rank
      {"1.0.0", 60},                       // the version text
  };
  for (const Case& c : cases) {
    int width = 0;
    // The cast keeps codes above 127 from becoming negative indexes where char is signed. Ten W of
    // 20 pixels would add up to 200 and fit the 204 of the name column; at 21 they would need 210
    // and fail.
    for (const char* p = c.text; *p; ++p) width += widths[uint8_t(*p)];
    EXPECT_LE(width, c.cell) << c.text;
  }
}

TEST_F(DataTest, SoundsAreShortAndUnclipped) {
  for (const std::string& path : ArchivePaths()) {
    std::string name = NameOf(path);
    if (!EndsWith(name, ".wav")) continue;
    std::vector<uint8_t> wav = ReadEntry(name.c_str());
    // The fixed offsets below need the plain 44-byte WAV header; a shorter entry would be read
    // past its end.
    ASSERT_GE(wav.size(), 44u) << name;
    int32_t bytes = ReadInt(&wav[40]);
    // The data size at offset 40 must account for everything after the header, so no further chunk
    // may follow the samples. This also keeps the sample loop within the buffer.
    ASSERT_EQ(size_t(bytes) + 44, wav.size()) << name;
    int peak = 0, samples = bytes / 2;
    for (int32_t i = 0; i < samples; ++i) {
      int16_t v;
      std::memcpy(&v, &wav[44 + 2 * i], 2);
      // Widened to int first, because the magnitude of -32768 does not fit in 16 bits.
      peak = std::max(peak, std::abs(int(v)));
    }
    EXPECT_LT(peak, 32000) << name << " clips";
    EXPECT_GT(peak, 8000) << name << " is too quiet";
    // The limit is 88200 samples, two seconds for one channel at 44100 Hz.
    EXPECT_LT(samples, 44100 * 2) << name << " is longer than two seconds";
    int16_t last;
    std::memcpy(&last, &wav[wav.size() - 2], 2);
    // A sound that stops far from zero jumps to silence, which is heard as a click. The last
    // sample must therefore be close to zero.
    EXPECT_LT(std::abs(int(last)), 200) << name << " ends with a click";
  }
}

TEST_F(DataTest, DifficultyRisesGentlyWithinTheGamesLimits) {
  std::vector<uint8_t> table = ReadEntry("Data\\Diff.dat");
  // One hundred levels of 40 bytes each; the last record starts at 3960.
  ASSERT_GE(table.size(), 4000u);
  std::vector<DiffRecord> levels;
  for (size_t level = 0; level < 100; ++level) {
    DiffRecord r;
    const uint8_t* p = &table[level * 40];
    // A record is ten 4-byte integers: four colours from offset 0, the four specials from 16, then
    // time at 32 and moves at 36. The fields are read one by one, so the layout of DiffRecord in
    // memory does not matter.
    for (int k = 0; k < 4; ++k) r.colour[k] = ReadInt(p + 4 * k);
    r.blockers = ReadInt(p + 16);
    r.stopers = ReadInt(p + 20);
    r.rotors = ReadInt(p + 24);
    r.tinters = ReadInt(p + 28);
    r.time = ReadInt(p + 32);
    r.moves = ReadInt(p + 36);
    std::string error;
    // Levels are numbered from 1 for the check, while the index into the table starts at 0.
    EXPECT_TRUE(DT_CheckLimits(r, int(level + 1), &error)) << error;
    levels.push_back(r);
  }
  const DiffRecord& first = levels.front();
  EXPECT_EQ(first.blockers + first.stopers + first.rotors + first.tinters, 0);
  const DiffRecord& last = levels.back();
  EXPECT_LT(last.time, first.time);
  EXPECT_GT(last.moves, first.moves);
  // The product is zero as soon as one of the four kinds is missing from the last level.
  EXPECT_GT(last.blockers * last.stopers * last.rotors * last.tinters, 0) << "every special appears";
  for (size_t i = 1; i < levels.size(); ++i) {
    const DiffRecord& a = levels[i - 1];
    const DiffRecord& b = levels[i];
    // specials come one at a time, never fall back, and limits never loosen
    EXPECT_LE(b.blockers - a.blockers + b.stopers - a.stopers + b.rotors - a.rotors + b.tinters -
                  a.tinters,
              1)
        << "level " << i + 1;
    // Needed besides the sum above: three more blockers and two fewer rotors also add up to 1.
    // Together the two checks allow at most one kind to grow, and by one.
    EXPECT_TRUE(b.blockers >= a.blockers && b.stopers >= a.stopers && b.rotors >= a.rotors &&
                b.tinters >= a.tinters)
        << "level " << i + 1;
    // Equal neighbours pass, so levels may share a limit; that the limits change over the whole
    // run is checked on the first and last level above.
    EXPECT_LE(b.time, a.time) << "level " << i + 1;
    EXPECT_GE(b.moves, a.moves) << "level " << i + 1;
  }
}

}  // namespace

namespace {

// An entry's picture over a mid grey, so transparent texels compare by what shows.
SharpPicture DecodeOverGrey(int32_t scale, const std::string& name) {
  // Stays as declared when opening, mapping or decoding fails. The caller recognises that by the
  // size, so no error is reported from here.
  SharpPicture p;
  DataFileHandle h = nullptr;
  uint8_t* bytes = nullptr;
  PL_Image image;
  if (FD_OpenScaledFile(scale, name.c_str(), &h) == RESULT_OK &&
      FD_MapFile(h, &bytes) == RESULT_OK && PL_DecodePng(bytes, FD_GetFileSize(h), image)) {
    p = {int(image.width), int(image.height), 3,
         std::vector<uint8_t>(size_t(image.width) * image.height * 3)};
    for (size_t i = 0; i < size_t(image.width) * image.height; ++i) {
      const uint8_t* c = &image.pixels[i * 4];
      // Weighs the colour by its alpha and the grey by the rest. Alpha 0 gives 128 whatever colour
      // is stored, 255 gives the colour itself, and 200 at alpha 128 gives (25600 + 16256) / 255 =
      // 164.
      for (int k = 0; k < 3; ++k)
        p.pixels[i * 3 + k] = uint8_t((c[k] * c[3] + 128 * (255 - c[3])) / 255);
    }
  }
  PL_FreeImage(image);
  FD_CloseFile(h);
  return p;
}

// Adds one archive for each scale from 2 up to the largest, on top of the one SetUp opened. It is
// kept out of SetUp because the welcome screen test first needs frames drawn without them.
void OpenLargerPictures() {
  for (int32_t scale = 2; scale <= FD_LARGEST_SCALE; ++scale)
    ASSERT_EQ(FD_StartupScaled(scale,
                               (std::string(MV_GAME_DIR "/") + FD_GetArtSetArchive(scale)).c_str()),
              RESULT_OK)
        << FD_GetRefusal();
}

}  // namespace

TEST_F(DataTest, EveryPictureIsDrawnAgainAtTwiceAndThreeTimesItsSize) {
  OpenLargerPictures();
  int pictures = 0;
  for (const std::string& path : ArchivePaths()) {
    const std::string name = NameOf(path);
    if (!EndsWith(name, ".png")) continue;
    ++pictures;
    const SharpPicture one = DecodeOverGrey(1, name);
    // A picture that did not decode would make the size comparisons meaningless, as 0 times the
    // scale is still 0.
    ASSERT_GT(one.width, 0) << name;
    for (int32_t scale : {2, 3}) {
      const SharpPicture larger = DecodeOverGrey(scale, name);
      EXPECT_EQ(larger.width, one.width * scale) << name << " at " << scale << "x";
      EXPECT_EQ(larger.height, one.height * scale) << name << " at " << scale << "x";
      // The drawing itself is compared only at scale 3; for scale 2 the size is enough. With a
      // wrong size, already reported above, the comparison is skipped.
      if (scale != 3 || larger.width != one.width * 3 || larger.height != one.height * 3) continue;
      // The same drawing, not another one: shrunk back it is the 1× picture.
      EXPECT_LE(SH_MeanDifference(SH_BoxDown(larger, one.width, one.height), one), 8.0) << name;
    }
  }
  // Keeps the test from passing on an empty or badly shortened list.
  EXPECT_GT(pictures, 100);
}

// The welcome screen at present scale 1, 2 and 3: at 1 it is the frame drawn without the
// larger pictures; larger, shrunk back to 800 × 600 it is the same picture, and as sharp.
TEST_F(DataTest, TheWelcomeScreenIsDrawnAtThePresentedSize) {
  ControlHandle welcome = nullptr;
  ASSERT_EQ(UI_Load("WelcomePanel.pnl", &welcome, UI_IgnoreNotice, nullptr), RESULT_OK);
  // Sets the area the picture is shown in, draws the interface and returns the finished frame as
  // pixels of 4 bytes.
  auto draw = [](int32_t width, int32_t height) {
    PL_SetPresentArea(width, height);
    for (int i = 0; i < 2; ++i) {  // the second frame draws with every texture in place
      GS_FollowShownSize();
      GS_BeginScene();
      GS_Clear(0xFF000000);
      UI_Draw();
      GS_EndScene();
    }
    // The size is asked for after drawing, because it need not be the area passed in: without the
    // larger pictures 1920 × 1080 still gives a frame 800 wide.
    SharpPicture frame{PL_GetDrawnWidth(), PL_GetDrawnHeight(), 4, {}};
    frame.pixels.resize(size_t(frame.width) * frame.height * 4);
    // Has to be an EXPECT, as a fatal ASSERT can only be used in a function that returns nothing
    // and this lambda returns the frame.
    EXPECT_TRUE(PL_ReadBackBuffer(frame.pixels.data(), uint32_t(frame.pixels.size())));
    return frame;
  };
  // The reference for the comparisons below, so it must be drawn before the larger pictures are
  // opened.
  const SharpPicture today = draw(800, 600);
  // Without the larger pictures a large screen shows the 800 × 600 picture scaled.
  EXPECT_EQ(draw(1920, 1080).width, 800);

  OpenLargerPictures();
  // At scale 1 the larger archives may not change a single byte of the frame.
  EXPECT_EQ(draw(800, 600).pixels, today.pixels);
  const double edges = SH_SteepestEdges(today);
  for (int32_t scale : {2, 3}) {
    const SharpPicture frame = draw(800 * scale, 600 * scale);
    // Checked first, because shrinking back to 800 × 600 relies on the frame having the expected
    // size.
    ASSERT_EQ(frame.width, 800 * scale);
    EXPECT_LE(SH_MeanDifference(SH_BoxDown(frame, 800, 600), today), 8.0) << scale;
    // The scale is passed along so that edges of a larger frame can be measured against those of
    // the small one; 85 percent of the steepness is enough.
    EXPECT_GE(SH_SteepestEdges(frame, scale), 0.85 * edges) << scale;
  }
  // Full screen on the common desktops: drawn at the picture's shown size, 1440, 1920 and 2880 wide.
  for (auto size : {std::pair{1920, 1080}, std::pair{2560, 1440}, std::pair{3840, 2160}}) {
    const SharpPicture frame = draw(size.first, size.second);
    // Not a whole number on these desktops: a frame 1080 high gives 1.8, 1440 gives 2.4 and 2160
    // gives 3.6, which is beyond the threefold pictures.
    const double scale = double(frame.height) / 600;
    EXPECT_EQ(frame.width, size.second * 4 / 3) << size.first;
    EXPECT_GE(SH_SteepestEdges(frame, scale), 0.85 * edges) << size.first;
  }
  // The fixture's TearDown has no step for the present area, so the test sets it back itself.
  PL_SetPresentArea(0, 0);
}
