/*
 * Decodes PNG pictures on background threads and hands each result over by id. PL_QueuePngDecode
 * copies the bytes into a free slot and may start a worker; PL_TakeDecodedPng waits for the
 * result, or decodes the picture itself when no worker has begun. Slots, workers and flags live in
 * m_q and change under its lock, which m_plDecode releases only for the decoding itself. Each id
 * ends with a take or a drop, otherwise its slot stays occupied until PL_StopPngDecoding.
 */
#include "platform/PL_PngQueue.h"
#include "platform/PL_Watch.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

namespace {

const int kJobSlots = 256;
const unsigned kMaxWorkers = 8;
// A worker waits this long for the next picture before it ends, so pictures queued
// one by one do not start a thread each.
const auto kLinger = std::chrono::milliseconds(50);

// A slot goes from free to waiting, decoding and done, then back to free when it is taken or
// dropped.
enum JobState { JOB_FREE, JOB_WAITING, JOB_DECODING, JOB_DONE };

struct Job {
    JobState state;
    bool dropped;  // whoever finishes decoding it frees it
    PL_PngJob id;
    uint8_t* bytes;
    size_t size;
    PL_Image image;
    bool ok;
    char reason[128];
};

struct Worker {
    std::thread thread;
    bool running = false;
};

// The destructor stops the workers because destroying a std::thread that is still joinable ends
// the program.
struct Queue {
    std::mutex lock;
    std::condition_variable decoded;
    std::condition_variable queued;
    bool stopping = false;
    Job jobs[kJobSlots] = {};
    Worker workers[kMaxWorkers];
    PL_PngJob lastId = 0;
    ~Queue() { PL_StopPngDecoding(); }
};

Queue m_q;

void m_plFreeJob(Job& job) {
    free(job.bytes);
    PL_FreeImage(job.image);
    job = Job{};
}

Job* m_plFind(PL_PngJob id) {
    if (id == 0) return nullptr;
    for (Job& job : m_q.jobs)
        if (job.state != JOB_FREE && job.id == id) return &job;
    return nullptr;
}

// The earliest queued job still waiting, so pictures come in the order they were asked for.
Job* m_plNextWaiting() {
    Job* next = nullptr;
    for (Job& job : m_q.jobs)
        if (job.state == JOB_WAITING && (!next || job.id < next->id)) next = &job;
    return next;
}

// Decodes outside the lock; the job is the caller's while it is JOB_DECODING.
void m_plDecode(std::unique_lock<std::mutex>& held, Job& job) {
    // Set while the lock is still held, so no other thread picks the same job once it is released.
    job.state = JOB_DECODING;
    const uint8_t* bytes = job.bytes;
    size_t size = job.size;
    held.unlock();
    PL_Image image;
    const char* reason = nullptr;
    bool ok = PL_DecodePng(bytes, size, image, &reason);
    held.lock();
    free(job.bytes);
    job.bytes = nullptr;
    // Nobody will ask for this picture any more, so the slot is freed here instead of becoming
    // JOB_DONE.
    if (job.dropped) {
        PL_FreeImage(image);
        job = Job{};
        return;
    }
    job.image = image;
    job.ok = ok;
    snprintf(job.reason, sizeof job.reason, "%s", reason ? reason : "");
    job.state = JOB_DONE;
    // Wakes all takers, since they share one condition and each waits for its own job.
    m_q.decoded.notify_all();
}

void m_plWork(Worker* self) {
    std::unique_lock<std::mutex> held(m_q.lock);
    for (;;) {
        if (Job* job = m_plNextWaiting()) {
            m_plDecode(held, *job);
            continue;
        }
        // Reached only when nothing waits, so a stop still lets queued pictures be decoded first.
        // The worker ends on a stop or after kLinger without work.
        if (m_q.stopping || !m_q.queued.wait_for(held, kLinger, [] { return m_q.stopping || m_plNextWaiting(); }) ||
            m_q.stopping)
            break;
    }
    // Still under the lock, so m_plStartWorker never counts a worker that has already decided to
    // end.
    self->running = false;
}

// One more worker while fewer run than pictures wait, up to what the machine has to spare.
void m_plStartWorker() {
    unsigned cores = std::thread::hardware_concurrency();
    // Leaves one core to the rest of the program: 4 cores allow 3 workers, 16 allow the maximum of
    // 8. hardware_concurrency may return 0 when it cannot tell, which gives 1.
    unsigned limit = cores > 1 ? cores - 1 : 1;
    if (limit > kMaxWorkers) limit = kMaxWorkers;
    unsigned running = 0, waiting = 0;
    for (const Worker& w : m_q.workers) running += w.running;
    for (const Job& job : m_q.jobs) waiting += job.state == JOB_WAITING;
    m_q.queued.notify_one();
    if (running >= waiting) return;
    for (unsigned i = 0; i < limit; ++i) {
        Worker& w = m_q.workers[i];
        if (w.running) continue;
        // A worker that has ended only has to return from its function.
        if (w.thread.joinable()) w.thread.join();
        // Set before the thread exists, so the next call counts it even if it has not begun to
        // run.
        w.running = true;
        w.thread = std::thread(m_plWork, &w);
        return;
    }
}

}  // namespace

// The caller may release its bytes on return. The result is 0 for empty input, when all slots are
// taken or when memory runs out.
PL_PngJob PL_QueuePngDecode(const uint8_t* bytes, size_t size) {
    if (!bytes || size == 0) return 0;
    std::lock_guard<std::mutex> held(m_q.lock);
    Job* slot = nullptr;
    for (Job& job : m_q.jobs)
        if (job.state == JOB_FREE) {
            slot = &job;
            break;
        }
    if (!slot) return 0;
    uint8_t* copy = static_cast<uint8_t*>(malloc(size));
    if (!copy) return 0;
    memcpy(copy, bytes, size);
    *slot = Job{};
    slot->state = JOB_WAITING;
    // Steps over 0 after a wrap, as 0 means that nothing was queued.
    if (++m_q.lastId == 0) ++m_q.lastId;
    slot->id = m_q.lastId;
    slot->bytes = copy;
    slot->size = size;
    m_plStartWorker();
    return slot->id;
}

bool PL_TakeDecodedPng(PL_PngJob id, PL_Image& image, const char** error) {
    const PL_WatchedSpan watched(PL_CALL_TAKE_DECODED_PNG);
    static thread_local char reason[128];
    image = PL_Image{};
    std::unique_lock<std::mutex> held(m_q.lock);
    Job* job = m_plFind(id);
    if (!job || job->dropped) {
        if (error) *error = "no such picture";
        return false;
    }
    // Decoding here on the calling thread saves waiting behind earlier pictures in the queue.
    if (job->state == JOB_WAITING) m_plDecode(held, *job);
    m_q.decoded.wait(held, [job] { return job->state == JOB_DONE; });
    image = job->image;
    // The pixels now belong to the caller, so the slot must forget them before m_plFreeJob frees
    // its image.
    job->image = PL_Image{};
    bool ok = job->ok;
    snprintf(reason, sizeof reason, "%s", job->reason);
    if (error) *error = reason;
    m_plFreeJob(*job);
    return ok;
}

void PL_DropDecodedPng(PL_PngJob id) {
    std::lock_guard<std::mutex> held(m_q.lock);
    Job* job = m_plFind(id);
    if (!job) return;
    // A decoder is reading the bytes without the lock, so they cannot be freed here; m_plDecode
    // clears the slot when it finishes.
    if (job->state == JOB_DECODING) job->dropped = true;
    else m_plFreeJob(*job);
}

// Finished pictures stay in their slots and can still be taken afterwards.
void PL_FinishPngDecoding() {
    {
        // The flag changes under the lock so that a worker about to sleep cannot miss it. The lock
        // is released before the joins, because the workers need it to end.
        std::lock_guard<std::mutex> held(m_q.lock);
        m_q.stopping = true;
    }
    m_q.queued.notify_all();
    // The workers decode what still waits, then end without lingering.
    for (Worker& w : m_q.workers)
        if (w.thread.joinable()) w.thread.join();
    std::lock_guard<std::mutex> held(m_q.lock);
    // Lets pictures be queued again, with new workers.
    m_q.stopping = false;
}

void PL_StopPngDecoding() {
    {
        std::lock_guard<std::mutex> held(m_q.lock);
        for (Job& job : m_q.jobs) {
            // Pictures being decoded are only marked, and the joins in PL_FinishPngDecoding wait
            // until the workers have freed theirs.
            if (job.state == JOB_DECODING) job.dropped = true;
            else if (job.state != JOB_FREE) m_plFreeJob(job);
        }
    }
    PL_FinishPngDecoding();
}
