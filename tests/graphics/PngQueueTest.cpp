/*
 * Checks the queue that decodes PNG pictures ahead of their use. A picture is queued for a job
 * number, which is later taken once or dropped; a take must give the right picture whether or not
 * decoding has begun. Stopping the queue voids all jobs handed out before, and queueing again
 * brings it back to work.
 */
#include "platform/PL_PngQueue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/lib/PngWriter.h"

namespace {

std::vector<uint8_t> Png(uint32_t side, uint8_t shade) {
    std::vector<uint8_t> out;
    EXPECT_TRUE(PNGW_Write(side, side, std::vector<uint8_t>(size_t(side) * side * 4, shade), out));
    return out;
}

TEST(PngQueue, PicturesComeOutAsADirectDecodeGivesThemInAnyOrderAndDroppedOnesAreGone) {
    std::vector<std::vector<uint8_t>> sources;
    // Each picture differs in side and shade, from 8 pixels and shade 0 up to 47 pixels and shade
    // 195, so a mixed-up job shows at once. Number 40, added next, is no PNG.
    for (int i = 0; i < 40; ++i) sources.push_back(Png(8 + i, uint8_t(i * 5)));
    sources.push_back({'n', 'o', 't', ' ', 'a', ' ', 'p', 'n', 'g'});
    std::vector<PL_PngJob> jobs;
    for (std::vector<uint8_t>& bytes : sources) {
        jobs.push_back(PL_QueuePngDecode(bytes.data(), bytes.size()));
        // No job gets the number 0.
        ASSERT_NE(jobs.back(), 0u);
        bytes.assign(bytes.size(), 0);  // the queue keeps a copy of its own
    }
    PL_DropDecodedPng(jobs[3]);
    PL_Image image;
    EXPECT_FALSE(PL_TakeDecodedPng(jobs[3], image));
    // Last first: the ones nobody has begun are decoded by the caller.
    for (size_t i = jobs.size(); i-- > 0;) {
        if (i == 3) continue;
        const char* error = nullptr;
        bool ok = PL_TakeDecodedPng(jobs[i], image, &error);
        if (i == 40) {
            EXPECT_FALSE(ok);
            EXPECT_STREQ(error, "not a PNG picture");
            EXPECT_EQ(image.pixels, nullptr);
            continue;
        }
        ASSERT_TRUE(ok) << i << ": " << error;
        EXPECT_EQ(image.width, 8u + i);
        // The last pixel's blue byte, two before the end of the buffer. Being right at the end, it
        // also shows that the picture was decoded to its last row.
        EXPECT_EQ(image.pixels[image.width * image.height * 4 - 2], uint8_t(i * 5));
        PL_FreeImage(image);
        EXPECT_FALSE(PL_TakeDecodedPng(jobs[i], image));  // taken once only
    }
}

TEST(PngQueue, StoppingDropsWhatWaitsAndTheQueueWorksAgainAfter) {
    std::vector<uint8_t> bytes = Png(64, 9);
    std::vector<PL_PngJob> jobs;
    for (int i = 0; i < 200; ++i) jobs.push_back(PL_QueuePngDecode(bytes.data(), bytes.size()));
    // After this no job may give a picture, whether it was already decoded or still waiting.
    PL_StopPngDecoding();
    PL_Image image;
    for (PL_PngJob job : jobs) EXPECT_FALSE(PL_TakeDecodedPng(job, image));
    PL_PngJob again = PL_QueuePngDecode(bytes.data(), bytes.size());
    ASSERT_TRUE(PL_TakeDecodedPng(again, image));
    EXPECT_EQ(image.width, 64u);
    PL_FreeImage(image);
    // Leaves no decoding running behind the test.
    PL_StopPngDecoding();
}

}  // namespace
