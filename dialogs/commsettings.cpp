#include "dialogs/commsettings.h"

#include <array>

#include "ui_commsettings.h"

namespace {

// The rate that each BaudBox entry stands for, by index: the entry's text is
// only what is shown and is never parsed. The eighth entry is the empty one.
constexpr std::array<std::int32_t, 8> kBaudRates = {1200, 2400, 4800, 9600, 19200, 57600, 115200, 0};

}  // namespace

TCommSettingsForm::TCommSettingsForm(QWidget* owner) : TForm(owner), ui(std::make_unique<Ui::CommSettingsForm>()) {
    ui->setupUi(this);
    Loaded();
}

TCommSettingsForm::~TCommSettingsForm() = default;

void TCommSettingsForm::ShowPort(const QString& port) {
    for (int i = 0; i < ui->PortBox->count(); ++i) {
        if (ui->PortBox->itemText(i).compare(port, Qt::CaseInsensitive) == 0) {
            ui->PortBox->setCurrentIndex(i);
            return;
        }
    }
    ui->PortBox->setCurrentIndex(-1);
}

QString TCommSettingsForm::ChosenPort() const { return ui->PortBox->currentText(); }

void TCommSettingsForm::ShowBaud(std::int32_t rate) {
    int found = -1;
    for (std::size_t i = 0; i < kBaudRates.size() && found < 0; ++i)
        if (rate != 0 && kBaudRates[i] == rate) found = static_cast<int>(i);
    ui->BaudBox->setCurrentIndex(found);
}

std::int32_t TCommSettingsForm::ChosenBaud() const {
    const int index = ui->BaudBox->currentIndex();
    if (index < 0 || index >= static_cast<int>(kBaudRates.size())) return 0;
    return kBaudRates[static_cast<std::size_t>(index)];
}
