/*
 * Finds a form's component by name and returns the Qt widget behind it.
 */
#include "form_inspection.h"

#include "vcl/Controls.h"
#include "vcl/qt/QtAccess.h"

QWidget* widget_of(const TForm& form, const char* name) {
    auto* control = dynamic_cast<TControl*>(form.FindComponent(name));
    return control != nullptr && control->Peer() != nullptr ? vcl_qt::qt_widget(*control) : nullptr;
}
