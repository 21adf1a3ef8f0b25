// An installed game's working folder is the player's, so the loose panel files
// are found beside the archive, wherever that is.
#include <filesystem>

#include "tests/ui/UiFixture.h"

namespace {

void WriteLoose(const TestDir& dir, const std::string& folder, PanelControl tree, float x, float y) {
    tree.x = x;
    tree.y = y;
    PanelFiles files;
    ASSERT_TRUE(PW_WriteTree(tree, files));
    for (const auto& f : files)
        dir.write(folder + "Data/Panels/" + f.first, std::string(f.second.begin(), f.second.end()));
}

}  // namespace

TEST_F(UiTest, ReloadReadsTheLooseFilesBesideTheArchive) {
    std::filesystem::create_directories(dir.file("data"));
    archive = "data/Mervane.fd";
    PanelControl tree = MakePanel("Top", 100, 50, {MakeButton("Child", 10, 20)});
    AddTree(tree);
    Start();
    Load(tree);
    WriteLoose(dir, "data/", tree, 300, 40);
    WriteLoose(dir, "", tree, 500, 5);  // the working folder's copy is not the game's

    UI_ReloadPositions();
    EXPECT_EQ(Find<Control>("Top")->position.x, 300);
    EXPECT_EQ(Find<Control>("Top")->position.y, 40);
    EXPECT_EQ(Find<Control>("Top->Child")->position.x, 310);
}
