// The stored layout of the port settings dialog.
#pragma once

#include "vcl/FormLayout.h"

const TFormLayout& comm_settings_layout();
