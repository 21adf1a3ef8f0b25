#pragma once
// For tests only: what the toolkit keeps to itself.

// The focus ring is drawn (a key showed it, no pointer move hid it since).
bool UI_IsFocusShown();
