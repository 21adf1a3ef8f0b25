#pragma once
// For tests only: tasks begun while held do not run until let go, so a test sees the
// state before their answer.
void PL_HoldTasks(bool held);
