/*
 * Gathers words into a line and moves it to the output when the next word would pass 80 bytes or
 * the text has a newline; overlong words are shortened first, so each fits a line alone.
 */
#include "platform/PL_BoxText.h"

namespace {
const size_t kLineLength = 80;
const size_t kKeptHead = 24;  // of a word too long: its start and its end, which names the file
const char* const kElided = "...";

bool m_plInsideCharacter(const std::string& text, size_t at) {
    return at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80;
}

// Cut between UTF-8 characters, never inside one.
std::string m_plShortened(const std::string& word) {
    if (word.size() <= kLineLength) return word;
    // Head, dots and tail make 24 + 3 + 53 = 80 bytes; the loops below only drop more.
    size_t head = kKeptHead, tail = word.size() - (kLineLength - kKeptHead - 3);
    while (head > 0 && m_plInsideCharacter(word, head)) --head;
    while (m_plInsideCharacter(word, tail)) ++tail;
    return word.substr(0, head) + kElided + word.substr(tail);
}
}  // namespace

std::string PL_FitBoxText(const std::string& text) {
    std::string out, line;
    size_t at = 0;
    while (at <= text.size()) {
        size_t end = text.find_first_of(" \n", at);
        if (end == std::string::npos) end = text.size();
        const std::string word = m_plShortened(text.substr(at, end - at));
        if (!line.empty() && line.size() + 1 + word.size() > kLineLength) {
            out += line + "\n";
            line.clear();
        }
        // In a run of spaces the empty words add one space each, but nothing at a line's start.
        line += line.empty() ? word : " " + word;
        if (end < text.size() && text[end] == '\n') {
            out += line + "\n";
            line.clear();
        }
        at = end + 1;
    }
    return out + line;
}
