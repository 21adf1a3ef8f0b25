/*
 * Walks a folder of .lay files and turns their indentation into a tree of controls, giving each
 * control a rectangle in absolute pixels. A stack of open controls supplies the parent while the
 * map being built supplies that parent's position, so a parent must come before its children in
 * the file.
 */
#include "tests/e2e/Layout.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace {

bool IsControl(const std::string& word) {
    for (const char* c : {"Panel", "Button", "Checkbox", "Slider", "Outbox", "Inbox"})
        if (word == c) return true;
    return false;
}

}  // namespace

std::map<std::string, LayoutRect> LAYOUT_Read(const std::string& panelsFolder) {
    std::map<std::string, LayoutRect> out;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(panelsFolder, ec)) {
        if (entry.path().extension() != ".lay") continue;
        std::ifstream in(entry.path());
        // The open controls by indentation: a line indented deeper than its parent is its child.
        std::vector<std::pair<size_t, std::string>> open;
        for (std::string line; std::getline(in, line);) {
            size_t indent = line.find_first_not_of(' ');
            if (indent == std::string::npos || line[indent] == '#') continue;
            std::istringstream words(line.substr(indent));
            std::string cls, name;
            words >> cls >> name;
            // Other words leave the stack alone, so deeper lines still attach to the last open
            // control.
            if (!IsControl(cls)) continue;
            while (!open.empty() && open.back().first >= indent) open.pop_back();
            LayoutRect rect;
            const std::string parent = open.empty() ? "" : open.back().second;
            if (!parent.empty()) {
                rect.x = out[parent].x;
                rect.y = out[parent].y;
            }
            for (std::string word; words >> word;) {
                if (word == "at") {
                    int x = 0, y = 0;
                    words >> x >> y;
                    // Offsets add to the parent's origin: a panel at 100 50 with a button at 10 20
                    // puts the button at 110, 70.
                    rect.x += x;
                    rect.y += y;
                } else if (word == "size") {
                    words >> rect.width >> rect.height;
                } else if (word == "text") {
                    words >> rect.textLeft >> rect.textTop >> rect.textRight >> rect.textBottom;
                }
            }
            const std::string path = parent.empty() ? name : parent + "->" + name;
            // A path met twice keeps the later rectangle.
            out[path] = rect;
            open.emplace_back(indent, path);
        }
    }
    return out;
}
