// The port settings dialog: the serial port and the baud rate that the
// reader uses. The caller preselects the current values, shows it modally
// and, after mrOk, reads the choice back.
//
// The port list holds COM1 to COM8, then the serial devices the system has
// when the dialog is made. A current port or rate that the lists do not
// hold (a device path, a rate such as 38400) is shown as one more entry
// after the listed ones, selected, so that OK without a change keeps it.
#pragma once

#include <cstdint>
#include <string>

#include "vcl/Buttons.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"

class TCommSettingsForm : public TForm {
public:
    explicit TCommSettingsForm(TComponent* owner = nullptr);
    const char* ClassName() const override { return "TCommSettingsForm"; }

    // Selects the port entry whose whole text equals port, ignoring letter
    // case (the first one that does). A port that no entry holds becomes an
    // entry of its own after the listed ones, selected; an empty port
    // leaves none selected.
    void ShowPort(const std::string& port);
    // The selected port entry's own text; empty when none is selected.
    std::string ChosenPort() const;
    // Selects the entry for exactly this rate. Another rate above 0 becomes
    // an entry of its own after the listed ones, selected; 0 or less leaves
    // none selected. The empty entry is never preselected.
    void ShowBaud(std::int32_t rate);
    // The rate of the selected entry; 0 for the empty entry or no selection.
    std::int32_t ChosenBaud() const;

    TLabel* Label1;
    TLabel* Label2;
    TComboBox* PortBox;
    TComboBox* BaudBox;
    TBitBtn* BitBtn1;
    TBitBtn* BitBtn2;
    TBevel* Bevel1;

private:
    // The entries the stored layout and the system give; an entry of the
    // current value comes after them.
    int ListedPorts = 0;
    int ListedRates = 0;
    std::int32_t ExtraRate = 0;
};
