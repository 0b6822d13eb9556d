// The pictures and the icon that the program carries in itself.
#pragma once

#include "vcl/Graphics.h"

// 32 x 32, baseline JPEG: a computer mouse (the main window, the About box).
TPictureData mouse_picture();
// 104 x 69, progressive JPEG: a man working at a bench, and the same drawing
// mirrored (the About box).
TPictureData workbench_picture();
TPictureData workbench_mirrored_picture();
// 32 x 32 PNG: the program's icon.
TPictureData program_icon();
