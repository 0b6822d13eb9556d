// The stored layout of the About box.
#pragma once

#include "vcl/FormLayout.h"

const TFormLayout& about_layout();
