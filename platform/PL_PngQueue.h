#pragma once
// PNG pictures decoded ahead of need on a few worker threads, so that many
// decode at once and alongside other start-up work. Workers run only while
// pictures wait to be decoded; soon after the queue empties no thread is left.
#include <cstddef>
#include <cstdint>

#include "platform/PL_Image.h"

// A queued picture; 0 is none.
typedef uint32_t PL_PngJob;

// Copies the bytes and queues them; 0 when the queue is full or memory short.
PL_PngJob PL_QueuePngDecode(const uint8_t* bytes, size_t size);
// The job's picture, as PL_DecodePng would give it, waiting for it (or decoding
// it here when no worker has begun). The job is gone afterwards.
bool PL_TakeDecodedPng(PL_PngJob job, PL_Image& image, const char** error = nullptr);
// Forgets a job nobody will take.
void PL_DropDecodedPng(PL_PngJob job);
// Decodes what waits and waits for the workers to end; the pictures stay to be taken.
// Before anything that may fork: a fork while other threads allocate can hang the child.
void PL_FinishPngDecoding();
// Drops every job and waits for the workers to end.
void PL_StopPngDecoding();
