/*
 * Turns layout text into a tree of nodes, one line at a time. Each line is split into words; a
 * class word opens a new node whose parent follows from the indentation, and the remaining words
 * are applied as keys to the node that is open. Errors from the helpers get the source name and
 * line number put in front. The finished tree reaches the caller only after the last line has
 * parsed.
 */
#include "tools/mkdata/Layout.h"

#include <cstdlib>
#include <sstream>

namespace {

const char* const kClasses[] = {"Panel", "Button", "Checkbox", "Outbox",
                                "Inbox", "Slider", "Sprite"};

bool m_isClass(const std::string& word) {
  for (const char* c : kClasses)
    if (word == c) return true;
  return false;
}

// Splits a line into words; "quoted text" is one word. '#' starts a comment.
bool m_tokens(const std::string& line, std::vector<std::string>& out, std::string& error) {
  size_t i = 0;
  while (i < line.size()) {
    char ch = line[i];
    if (ch == ' ' || ch == '\t' || ch == '\r') {
      ++i;
    } else if (ch == '#') {
      break;
    } else if (ch == '"') {
      size_t end = line.find('"', i + 1);
      if (end == std::string::npos) {
        error = "unclosed quote";
        return false;
      }
      out.push_back(line.substr(i + 1, end - i - 1));
      i = end + 1;
    } else {
      // A bare word runs to the next blank, so a '#' or a quote inside it is plain text; both are
      // special only where a word starts.
      size_t end = line.find_first_of(" \t\r", i);
      if (end == std::string::npos) end = line.size();
      out.push_back(line.substr(i, end - i));
      i = end;
    }
  }
  return true;
}

// The whole word must be a number: "12px" fails because strtod stops at the p. The empty word,
// which "" in a layout yields, needs its own test, since strtod stops at its end as well.
bool m_number(const std::string& word, double& out) {
  char* end = nullptr;
  out = std::strtod(word.c_str(), &end);
  return !word.empty() && *end == 0;
}

// A cursor over the words of one line. It only refers to the word list and the error string, so
// both must outlive it.
struct Reader {
  const std::vector<std::string>& words;
  size_t pos;
  std::string& error;

  bool more() const { return pos < words.size(); }
  // Call it only after a key has been consumed: the message quotes words[pos - 1].
  bool word(std::string& out) {
    if (!more()) {
      error = "missing value after \"" + words[pos - 1] + "\"";
      return false;
    }
    out = words[pos++];
    return true;
  }
  // Values are read as double and then converted, so an int target drops the fraction: 41.9
  // becomes 41.
  template <typename T>
  bool numbers(T* out, int n) {
    for (int i = 0; i < n; ++i) {
      std::string w;
      double v;
      if (!word(w)) return false;
      if (!m_number(w, v)) {
        error = "\"" + w + "\" is not a number";
        return false;
      }
      out[i] = T(v);
    }
    return true;
  }
};

// Only the keys present are written, so a continuation line adds to what earlier lines set. A
// repeated key overrides its old value, while grid and pages append.
bool m_applyKeys(LayoutNode& n, Reader& r) {
  while (r.more()) {
    std::string key = r.words[r.pos++];
    bool ok = true;
    if (key == "at") {
      float xy[2];
      ok = r.numbers(xy, 2);
      n.x = xy[0];
      n.y = xy[1];
    } else if (key == "size") {
      int wh[2];
      ok = r.numbers(wh, 2);
      n.width = wh[0];
      n.height = wh[1];
    } else if (key == "hit") {
      ok = r.numbers(n.hit, 4);
      n.hasHit = true;
    } else if (key == "text") {
      ok = r.numbers(n.text, 4);
      n.hasText = true;
    } else if (key == "textsize") {
      ok = r.numbers(&n.textSize, 1);
    } else if (key == "art") {
      ok = r.word(n.art);
    } else if (key == "label") {
      ok = r.word(n.label);
    } else if (key == "sub") {
      ok = r.word(n.sub);
    } else if (key == "look") {
      ok = r.word(n.look);
    } else if (key == "sprite") {
      ok = r.word(n.sprite);
    } else if (key == "click" || key == "sound") {
      // Both spellings fill the same field, so the later one wins.
      ok = r.word(n.sound);
    } else if (key == "file") {
      ok = r.word(n.file);
    } else if (key == "nobackground") {
      n.noBackground = true;
    } else if (key == "grid") {
      // The numbers end at the first word that isn't one, which is then read as the next key.
      // pages below takes every word left, so it has to be the last key on its line.
      double v;
      while (r.more() && m_number(r.words[r.pos], v)) {
        n.grid.push_back(v);
        ++r.pos;
      }
    } else if (key == "pages") {
      while (r.more()) n.pages.push_back(r.words[r.pos++]);
    } else {
      r.error = "unknown key \"" + key + "\"";
      return false;
    }
    if (!ok) return false;
  }
  return true;
}

// path must not be empty. The pointer holds only until one of the vectors along the path grows, so
// look it up again after adding a node.
LayoutNode* m_at(std::vector<LayoutNode>& roots, const std::vector<size_t>& path) {
  LayoutNode* n = &roots[path[0]];
  for (size_t i = 1; i < path.size(); ++i) n = &n->children[path[i]];
  return n;
}

}  // namespace

bool LAY_Parse(const std::string& text, const std::string& sourceName, std::vector<LayoutNode>& out,
               std::string& error) {
  // Indices rather than pointers: the vectors grow while we read.
  std::vector<LayoutNode> roots;
  std::vector<int> indents;  // indentation of each open control
  std::vector<size_t> path;  // child indices from the root to the open control
  std::stringstream ss(text);
  std::string line;
  int lineNo = 0;
  while (std::getline(ss, line)) {
    ++lineNo;
    std::string where = sourceName + ":" + std::to_string(lineNo);
    std::vector<std::string> words;
    if (!m_tokens(line, words, error)) {
      error = where + ": " + error;
      return false;
    }
    if (words.empty()) continue;
    // Counts characters, so a tab weighs as much as one space.
    int indent = int(line.find_first_not_of(" \t"));
    // A continuation line has its first key at word 0; a control line skips its class and name.
    size_t pos = 0;
    if (m_isClass(words[0])) {
      if (words.size() < 2) {
        error = where + ": a control needs a name";
        return false;
      }
      // Close every control at this depth or deeper; what remains open is the parent. With 0, 2
      // and 4 open, a line at 2 closes 4 and 2 and becomes a child of the control at 0.
      while (!indents.empty() && indents.back() >= indent) {
        indents.pop_back();
        path.pop_back();
      }
      LayoutNode fresh;
      fresh.cls = words[0];
      fresh.name = words[1];
      fresh.source = where;
      if (path.empty()) {
        roots.push_back(fresh);
        path.push_back(roots.size() - 1);
      } else {
        LayoutNode* parent = m_at(roots, path);
        if (parent->cls == "Sprite") {
          error = where + ": a sprite has no children";
          return false;
        }
        parent->children.push_back(fresh);
        path.push_back(parent->children.size() - 1);
      }
      indents.push_back(indent);
      pos = 2;
    } else if (path.empty()) {
      error = where + ": \"" + words[0] + "\" is not a class";
      return false;
    }
    Reader r{words, pos, error};
    if (!m_applyKeys(*m_at(roots, path), r)) {
      error = where + ": " + error;
      return false;
    }
  }
  for (LayoutNode& r : roots) out.push_back(r);
  return true;
}
