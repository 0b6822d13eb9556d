// Checks that a form's visible components are laid out tidily: each inside
// the client area, no text cut off, and no two overlapping, except a frame
// and what it surrounds.
#pragma once

#include <QStringList>

#include "vcl/Forms.h"

// One line per problem found; empty when the layout is tidy.
QStringList layout_problems(const TForm& form);
