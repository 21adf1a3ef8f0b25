#pragma once
// The game's message boxes. A box may be shown from a forked child, and a fork while
// other threads allocate can hang the child, so the picture decoding threads finish
// before it shows. The game shows every box through this call, never PL_MessageBox itself.
struct PL_Window;

// Modal box with one OK button over owner (null: no owner); caption null means the
// system's default. Returns once the box has gone.
void BOX_Show(PL_Window* owner, const char* text, const char* caption);
