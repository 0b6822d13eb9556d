// The port settings dialog: the serial port and the baud rate that the
// reader uses. The caller preselects the current values, shows it modally
// and, after mrOk, reads the choice back.
#pragma once

#include <QString>
#include <cstdint>
#include <memory>

#include "vcl/Forms.h"

namespace Ui {
class CommSettingsForm;
}

class TCommSettingsForm : public TForm {
    Q_OBJECT

public:
    explicit TCommSettingsForm(QWidget* owner = nullptr);
    ~TCommSettingsForm() override;

    // Selects the port entry whose whole text equals port, ignoring letter
    // case (the first one that does); no entry matching leaves none selected.
    void ShowPort(const QString& port);
    // The selected port entry's own text; empty when none is selected.
    QString ChosenPort() const;
    // Selects the entry for exactly this rate; any other rate, 0 among them,
    // leaves none selected. The empty entry is never preselected.
    void ShowBaud(std::int32_t rate);
    // The rate of the selected entry; 0 for the empty entry or no selection.
    std::int32_t ChosenBaud() const;

private:
    std::unique_ptr<Ui::CommSettingsForm> ui;
};
