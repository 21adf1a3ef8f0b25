/*
 * Runs callbacks on threads of their own, at most four at a time, each tied to a slot of one
 * static table. A slot is claimed at the start, marked done by its thread and freed by
 * PL_FinishTask. One mutex guards the ids, thread handles and hold flag; joins happen outside it,
 * because a new thread must take it before running its callback.
 */
#include "platform/PL_Task.h"

#include <atomic>
#include <system_error>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/PL_TaskAccess.h"

namespace {

const int kTaskSlots = 4;

struct TaskSlot {
    PL_Task id = 0;
    std::thread thread;
    // Atomic because the worker sets it without the lock.
    std::atomic<bool> done{false};
};

struct Tasks {
    std::mutex lock;
    std::condition_variable released;
    bool held = false;
    TaskSlot slots[kTaskSlots];
    PL_Task lastId = 0;
    // Lets held tasks go first, or the joins would never return.
    ~Tasks() {
        PL_HoldTasks(false);
        PL_WaitForTasks();
    }
};

Tasks m_tasks;

TaskSlot* m_plFindTask(PL_Task id) {
    if (id == 0) return nullptr;
    for (TaskSlot& slot : m_tasks.slots)
        if (slot.id == id) return &slot;
    return nullptr;
}

void m_plRunTask(TaskSlot* slot, void (*run)(void*), void* data) {
    {
        std::unique_lock<std::mutex> held(m_tasks.lock);
        m_tasks.released.wait(held, [] { return !m_tasks.held; });
    }
    run(data);
    // Pairs with the acquire load in PL_IsTaskDone, making the callback's writes visible to
    // whoever sees true.
    slot->done.store(true, std::memory_order_release);
}

}  // namespace

PL_Task PL_StartTask(void (*run)(void*), void* data) {
    if (!run) return 0;
    std::lock_guard<std::mutex> held(m_tasks.lock);
    for (TaskSlot& slot : m_tasks.slots) {
        if (slot.id != 0) continue;
        // Skips 0 on wrap-around: 4294967295 is followed by 1.
        if (++m_tasks.lastId == 0) ++m_tasks.lastId;
        slot.done.store(false);
        try {
            slot.thread = std::thread(m_plRunTask, &slot, run, data);
        } catch (const std::system_error&) {
            // The id is still 0 here, so the slot stays free.
            return 0;
        }
        slot.id = m_tasks.lastId;
        return slot.id;
    }
    return 0;
}

bool PL_IsTaskDone(PL_Task id) {
    std::lock_guard<std::mutex> held(m_tasks.lock);
    const TaskSlot* slot = m_plFindTask(id);
    return !slot || slot->done.load(std::memory_order_acquire);
}

void PL_FinishTask(PL_Task id) {
    std::thread ending;
    {
        std::lock_guard<std::mutex> held(m_tasks.lock);
        TaskSlot* slot = m_plFindTask(id);
        if (!slot) return;
        ending = std::move(slot->thread);
        slot->id = 0;
    }
    // Not joinable when PL_WaitForTasks has already taken the thread.
    if (ending.joinable()) ending.join();
}

void PL_WaitForTasks() {
    // Each thread is joined here; its slot stays, done, for its owner to finish.
    for (TaskSlot& slot : m_tasks.slots) {
        std::thread ending;
        {
            std::lock_guard<std::mutex> held(m_tasks.lock);
            ending = std::move(slot.thread);
        }
        if (ending.joinable()) ending.join();
    }
}

void PL_HoldTasks(bool held) {
    {
        std::lock_guard<std::mutex> guard(m_tasks.lock);
        m_tasks.held = held;
    }
    m_tasks.released.notify_all();
}
