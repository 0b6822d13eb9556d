// The port settings dialog: the serial port and the baud rate that the
// reader uses. The caller preselects the current values, shows it modally
// and, after mrOk, reads the choice back.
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
    // case (the first one that does); no entry matching leaves none selected.
    void ShowPort(const std::string& port);
    // The selected port entry's own text; empty when none is selected.
    std::string ChosenPort() const;
    // Selects the entry for exactly this rate; any other rate, 0 among them,
    // leaves none selected. The empty entry is never preselected.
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
};
