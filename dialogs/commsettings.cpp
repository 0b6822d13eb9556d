#include "dialogs/commsettings.h"

#include <array>
#include <string>
#include <vector>

#include "dialogs/CommSettingsLayout.h"
#include "platform/port_names.h"
#include "platform/serial_devices.h"

namespace {

// The rate that each BaudBox entry stands for, by index: the entry's text is
// only what is shown and is never parsed. The eighth entry is the empty one.
constexpr std::array<std::int32_t, 8> kBaudRates = {1200, 2400, 4800, 9600, 19200, 57600, 115200, 0};

// The entry of the port that `port` names in its other spelling (COM12 for
// \\.\COM12 and back) takes that spelling, so the port is listed once, as
// the settings file has it; a port not listed becomes one more entry.
int show_in_its_spelling(TComboBox& box, const std::string& port) {
    std::vector<std::string> entries;
    int found = -1;
    for (int i = 0; i < box.Items.Count(); ++i) {
        entries.push_back(box.Items[i]);
        if (found < 0 && same_port_name(box.Items[i], port)) found = i;
    }
    if (found < 0) return box.Items.Add(port);
    entries[static_cast<std::size_t>(found)] = port;
    box.Items.Assign(entries);
    return found;
}

// Drops an entry of a current value that an earlier Show... added.
void drop_entries_after(TComboBox& box, int listed) {
    while (box.Items.Count() > listed) box.Items.Delete(box.Items.Count() - 1);
}

// Whether an entry stands for the device already: names it (in either
// spelling), or is the COM name of it (COM1 for /dev/ttyS0, unless
// PENRELAY_COM1 names another one).
bool offered(const TStrings& entries, const std::string& device) {
    for (int i = 0; i < entries.Count(); ++i)
        if (same_port_name(entries[i], device) || port_device(entries[i]) == device) return true;
    return false;
}

}  // namespace

TCommSettingsForm::TCommSettingsForm(TComponent* owner)
    : TForm(comm_settings_layout(), owner),
      Label1(Find<TLabel>("Label1")),
      Label2(Find<TLabel>("Label2")),
      PortBox(Find<TComboBox>("PortBox")),
      BaudBox(Find<TComboBox>("BaudBox")),
      BitBtn1(Find<TBitBtn>("BitBtn1")),
      BitBtn2(Find<TBitBtn>("BitBtn2")),
      Bevel1(Find<TBevel>("Bevel1")) {
    // A device plugged in can be picked without editing the settings file;
    // each device is offered once.
    for (const std::string& device : list_serial_devices())
        if (!offered(PortBox->Items, device)) PortBox->Items.Add(device);
    ListedPorts = PortBox->Items.Count();
    ListedRates = BaudBox->Items.Count();
}

void TCommSettingsForm::ShowPort(const std::string& port) {
    drop_entries_after(*PortBox, ListedPorts);
    int index = PortBox->Items.IndexOfIgnoringCase(port);
    if (index < 0 && !port.empty()) index = show_in_its_spelling(*PortBox, port);
    PortBox->ItemIndex = index;
}

std::string TCommSettingsForm::ChosenPort() const { return PortBox->Text(); }

void TCommSettingsForm::ShowBaud(std::int32_t rate) {
    drop_entries_after(*BaudBox, ListedRates);
    ExtraRate = 0;
    int found = -1;
    for (std::size_t i = 0; i < kBaudRates.size() && found < 0; ++i)
        if (rate != 0 && kBaudRates[i] == rate) found = static_cast<int>(i);
    if (found < 0 && rate > 0) {
        ExtraRate = rate;
        found = BaudBox->Items.Add(std::to_string(rate));
    }
    BaudBox->ItemIndex = found;
}

std::int32_t TCommSettingsForm::ChosenBaud() const {
    const int index = BaudBox->ItemIndex;
    if (index == ListedRates && ExtraRate > 0) return ExtraRate;
    if (index < 0 || index >= static_cast<int>(kBaudRates.size())) return 0;
    return kBaudRates[static_cast<std::size_t>(index)];
}
