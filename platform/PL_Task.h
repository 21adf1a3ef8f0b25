#pragma once
// A call run once on a thread of its own beside the caller's work, looked back on later: a
// long check whose answer the caller can do without for a while. Like the picture workers
// (PL_PngQueue.h), no task may run while the program forks.
#include <cstdint>

// A task begun; 0 is none.
typedef uint32_t PL_Task;

// Runs run(data) on another thread; 0 when no thread could be had (the caller then runs it itself).
PL_Task PL_StartTask(void (*run)(void* data), void* data);
// Its call has returned: what it wrote may be read.
bool PL_IsTaskDone(PL_Task task);
// Waits for its call to return and forgets the task.
void PL_FinishTask(PL_Task task);
// Waits for every task's call to return; each stays to be finished by its owner. Before
// anything that may fork: a fork while other threads allocate can hang the child.
void PL_WaitForTasks();
