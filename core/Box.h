#pragma once
// What must happen before any message box shows. The box may be shown from a
// forked child, and a fork while other threads allocate can hang the child, so
// the picture decoding threads finish first. Every caller of PL_MessageBox takes
// this step just before it.
void BOX_PrepareToShow();
