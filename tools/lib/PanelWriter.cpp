/*
 * Turns PanelControl descriptions into panel file bytes. PW_WriteControl validates one control,
 * then places its fields at fixed offsets in a zeroed buffer: a 168-byte record followed by
 * 33-byte names. PW_WriteTree walks the hierarchy through writeTree, which calls PW_WriteControl
 * for each control and gathers the results in a map. Both fill a local and swap it into the
 * caller's object only on success.
 */
#include "tools/lib/PanelWriter.h"

#include <cmath>
#include <cstring>

namespace {

const size_t kRecordSize = 168;
const size_t kEntryWidth = 33;
const size_t kMaxChildren = 15;

bool refuse(std::string* error, const std::string& what) {
    if (error) *error = what;
    return false;
}

// A text that fits a field of the given width with its terminator.
bool fits(const std::string& text, size_t width) { return text.size() < width && text.find('\0') == std::string::npos; }

// Writes no terminator and checks no bounds: it relies on the zeroed buffer and on checkControl
// having measured the text first.
void putText(std::vector<uint8_t>& bytes, size_t offset, const std::string& text) {
    std::memcpy(bytes.data() + offset, text.data(), text.size());
}

void putInt(std::vector<uint8_t>& bytes, size_t offset, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[offset + i] = uint8_t(value >> (8 * i));
}

// Stores the float's bit pattern through putInt, so 1.0f (0x3F800000) becomes 00 00 80 3F.
void putFloat(std::vector<uint8_t>& bytes, size_t offset, float value) {
    uint32_t raw;
    std::memcpy(&raw, &value, 4);
    putInt(bytes, offset, raw);
}

// Looks at the control itself and at its direct children's file names and, for a slider, the
// child's type. The children's other fields are checked when writeTree reaches them.
bool checkControl(const PanelControl& c, std::string* error) {
    const std::string who = "control \"" + c.name + "\": ";
    if (c.name.empty() || !fits(c.name, kEntryWidth) || c.name.find('>') != std::string::npos)
        return refuse(error, who + "name must be 1 to 32 characters without '>'");
    if (c.type < PANEL_TYPE_PANEL || c.type > PANEL_TYPE_SLIDER) return refuse(error, who + "type must be 1 to 6");
    // Width 5 is four characters and a NUL, filling bytes 4 to 8 right up to the name at 9.
    if (!fits(c.version, 5)) return refuse(error, who + "version must be at most 4 characters");
    if (c.sprite.empty() || !fits(c.sprite, kEntryWidth))
        return refuse(error, who + "sprite name must be 1 to 32 characters");
    if (!fits(c.enterSound, kEntryWidth) || !fits(c.sound, kEntryWidth))
        return refuse(error, who + "sound names must be at most 32 characters");
    const float reals[] = {c.x, c.y, c.hitLeft, c.hitTop, c.hitRight, c.hitBottom};
    for (float r : reals)
        if (!std::isfinite(r)) return refuse(error, who + "positions must be finite");
    const bool textBox = c.type == PANEL_TYPE_OUTBOX || c.type == PANEL_TYPE_INBOX;
    if (c.sprite == "NoBackground" && !textBox) return refuse(error, who + "only text boxes may have no background");
    if (c.type == PANEL_TYPE_PANEL) {
        if (c.children.size() > kMaxChildren) return refuse(error, who + "a panel holds at most 15 children");
    } else if (c.type == PANEL_TYPE_SLIDER) {
        if (c.children.size() != 1 || c.children[0].type != PANEL_TYPE_BUTTON)
            return refuse(error, who + "a slider needs exactly one child, its handle button");
    } else if (!c.children.empty()) {
        return refuse(error, who + "only panels and sliders have children");
    }
    for (const PanelControl& child : c.children)
        if (child.fileName.empty() || !fits(child.fileName, kEntryWidth))
            return refuse(error, who + "child file names must be 1 to 32 characters");
    return true;
}

bool writeTree(const PanelControl& c, PanelFiles& files, std::string* error) {
    std::vector<uint8_t> bytes;
    if (!PW_WriteControl(c, bytes, error)) return false;
    // A file name may recur if the bytes are identical, so one control can be used in several
    // places. The bytes hold children only by name; differences deeper down are caught when the
    // recursion gets to those files.
    auto found = files.find(c.fileName);
    if (found != files.end() && found->second != bytes)
        return refuse(error, "file \"" + c.fileName + "\" is used by two different controls");
    files[c.fileName] = bytes;
    for (const PanelControl& child : c.children)
        if (!writeTree(child, files, error)) return false;
    return true;
}

}  // namespace

bool PW_WriteControl(const PanelControl& c, std::vector<uint8_t>& out, std::string* error) {
    if (!checkControl(c, error)) return false;

    // Text boxes have no names after the record. Buttons and checkboxes have two sounds, and a
    // slider has its handle's file name and one sound. A panel with 3 children takes 168 + 3 * 33
    // = 267 bytes, a button 234.
    size_t entries = 0;
    if (c.type == PANEL_TYPE_PANEL) entries = c.children.size();
    else if (c.type == PANEL_TYPE_BUTTON || c.type == PANEL_TYPE_CHECKBOX || c.type == PANEL_TYPE_SLIDER) entries = 2;

    std::vector<uint8_t> bytes(kRecordSize + kEntryWidth * entries, 0);
    putText(bytes, 4, c.version);
    putText(bytes, 9, c.name);
    putInt(bytes, 42, uint32_t(c.type));
    putFloat(bytes, 46, c.x);
    putFloat(bytes, 50, c.y);
    putFloat(bytes, 54, c.hitLeft);
    putFloat(bytes, 58, c.hitTop);
    putFloat(bytes, 62, c.hitRight);
    putFloat(bytes, 66, c.hitBottom);
    putText(bytes, 103, c.sprite);
    putInt(bytes, 144, uint32_t(c.textLeft));
    putInt(bytes, 148, uint32_t(c.textTop));
    putInt(bytes, 152, uint32_t(c.textRight));
    putInt(bytes, 156, uint32_t(c.textBottom));
    // The count is for panels only: a slider stores 0 here although it has a child, whose name
    // sits in a fixed slot.
    putInt(bytes, 160, c.type == PANEL_TYPE_PANEL ? uint32_t(c.children.size()) : 0);

    if (c.type == PANEL_TYPE_PANEL) {
        for (size_t i = 0; i < c.children.size(); ++i)
            putText(bytes, kRecordSize + kEntryWidth * i, c.children[i].fileName);
    } else if (c.type == PANEL_TYPE_SLIDER) {
        putText(bytes, kRecordSize, c.children[0].fileName);
        // A slider's enterSound is checked but not written, as the handle's file name takes the
        // first slot.
        putText(bytes, kRecordSize + kEntryWidth, c.sound);
    } else if (entries == 2) {
        putText(bytes, kRecordSize, c.enterSound);
        putText(bytes, kRecordSize + kEntryWidth, c.sound);
    }
    out.swap(bytes);
    return true;
}

bool PW_WriteTree(const PanelControl& root, PanelFiles& out, std::string* error) {
    // Other file names are checked by the parent; the root has none, so it is checked here.
    if (root.fileName.empty()) return refuse(error, "the top control needs a file name");
    PanelFiles files;
    if (!writeTree(root, files, error)) return false;
    out.swap(files);
    return true;
}
