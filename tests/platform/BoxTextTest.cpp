// A box's text stays narrower than a screen, whatever path it names.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "platform/PL_BoxText.h"

// Shortening must take from the middle of the path, since the text before it says what failed and
// the text after it says why.
TEST(BoxText, ShortTextIsKeptAndALongPathIsShortenedSoTheReasonStaysOnScreen) {
    const std::string shortText = "Mervane is already running";
    EXPECT_EQ(PL_FitBoxText(shortText), shortText);

    // Grows in steps of 7 from 12 bytes, ending at 12 + 599 * 7 = 4205.
    std::string deep = "/home/player";
    while (deep.size() < 4200) deep += "/folder";
    const std::string text = "Mervane cannot keep settings and scores: the folder \"" + deep +
                             "/mervane/\" cannot be written: Permission denied";
    const std::string fitted = PL_FitBoxText(text);
    std::istringstream lines(fitted);
    // The limit counts bytes per line, not characters.
    for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 80u) << line;
    EXPECT_NE(fitted.find("/home/player"), std::string::npos) << fitted;
    EXPECT_NE(fitted.find("/mervane/\""), std::string::npos) << "the end of the path names the folder";
    EXPECT_NE(fitted.find("cannot be written: Permission denied"), std::string::npos) << fitted;
    EXPECT_EQ(fitted.find("Mervane cannot keep settings and scores:"), 0u);

    // Never cut inside a character: every byte that continues one follows one that starts it.
    std::string accented;
    while (accented.size() < 300) accented += "\xC3\xA9";
    // 150 two-byte characters without a space or slash, so there is no natural place to break.
    const std::string cut = PL_FitBoxText(accented);
    // Without a real cut the loop below would prove nothing.
    ASSERT_LT(cut.size(), accented.size());
    for (size_t at = 0; at < cut.size(); ++at) {
        const unsigned char byte = static_cast<unsigned char>(cut[at]);
        // Continuation bytes have the top bits 10: 0xA9 & 0xC0 is 0x80.
        if ((byte & 0xC0) == 0x80) {
            EXPECT_EQ(static_cast<unsigned char>(cut[at - 1]), 0xC3) << at;
        }
        if (byte == 0xC3) {
            EXPECT_LT(at + 1, cut.size());
        }
    }
}
