// The stored layout of the main window.
#pragma once

#include "vcl/FormLayout.h"

const TFormLayout& main_form_layout();
