/*
 * Runs the item's OnClick handler, if one is set, passing the item.
 */
#include "vcl/Menus.h"

void TMenuItem::Click() {
    if (OnClick) OnClick(this);
}
