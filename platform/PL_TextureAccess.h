#pragma once
// For tests only: a device that will not take textures.

// Tests make the device refuse the texels of every texture at its first draw.
void PL_SetTextureUploadsRefusedForTests(bool refused);
