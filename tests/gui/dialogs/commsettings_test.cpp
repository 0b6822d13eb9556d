// The port settings dialog: preselection and read-back of port and baud rate,
// the ways of closing it, and what the Qt widgets make of its stored layout
// (the places, sizes, captions and tab order are the layout test's,
// tests/forms/layout).
#include <QComboBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "dialogs/commsettings.h"
#include "platform/serial_devices.h"
#include "form_inspection.h"
#include "layout_check.h"
#include "modal_driver.h"
#include "vcl_test_main.h"
#include "vcl/qt/QtAccess.h"

// How a closing test ends the showing.
enum class Close { ClickOk, ClickCancel, Key, CloseRequest };
// Makes Close known to Qt's meta-type system, through which closing_data() stores it in a column
// and closing() fetches it.
Q_DECLARE_METATYPE(Close)

class CommSettingsTest : public QObject {
    Q_OBJECT

private slots:
    void startsWithNothingSelected();
    void showPort_data();
    void showPort();
    void showBaud_data();
    void showBaud();
    void baudEntriesStandForTheirRates();
    void closing_data();
    void closing();
    void systemsDevicesFollowTheComPorts();
    void deviceOfAComPortIsNotOfferedAgain_data();
    void deviceOfAComPortIsNotOfferedAgain();
    void okKeepsAPortAndRateTheListsDoNotHold();
    void okWithNothingChosenGivesEmptyPortAndRateZero();
    void pickingTheEmptyBaudEntryGivesRateZero();
    void formAsStored();
    void layoutIsTidy();
};

namespace {

// The name must be that of a combo box: for another kind of widget the cast gives null, and the
// callers use the result unchecked.
QComboBox* box(TCommSettingsForm& form, const char* name) { return qobject_cast<QComboBox*>(widget_of(form, name)); }

// Turns the port into a QString for QCOMPARE. An empty port compares equal to QString(), since Qt
// treats null and empty strings as equal.
QString chosen_port(const TCommSettingsForm& form) { return QString::fromStdString(form.ChosenPort()); }

}  // namespace

void CommSettingsTest::startsWithNothingSelected() {
    TCommSettingsForm form;
    // -1 is Qt's index for no selection. A QComboBox selects its first entry by itself when it is
    // filled, so this state is one the form has to bring about.
    QCOMPARE(box(form, "PortBox")->currentIndex(), -1);
    QCOMPARE(box(form, "BaudBox")->currentIndex(), -1);
    QCOMPARE(chosen_port(form), QString());
    QCOMPARE(form.ChosenBaud(), 0);
}

// An index of kExtra stands for the entry after the listed ones, which a
// value the lists do not hold gets.
constexpr int kExtra = -2;

void CommSettingsTest::showPort_data() {
    QTest::addColumn<QString>("before");  // shown first, to see what a later call leaves of it
    QTest::addColumn<QString>("port");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("chosen");

    // An empty "before" makes showPort() leave out the first call, so the row starts from a fresh
    // form.
    QTest::newRow("listed") << ""
                            << "COM1" << 0 << "COM1";
    // Case is ignored when searching, and the list's spelling is what comes back: "com2" finds
    // index 1 and reads "COM2".
    QTest::newRow("small letters") << ""
                                   << "com2" << 1 << "COM2";
    QTest::newRow("mixed case") << ""
                                << "cOm5" << 4 << "COM5";
    QTest::newRow("last entry") << ""
                                << "COM8" << 7 << "COM8";
    QTest::newRow("not listed") << ""
                                << "COM9" << kExtra << "COM9";
    QTest::newRow("empty") << ""
                           << "" << -1 << "";
    // Blanks are not trimmed, so this is a value of its own and comes back with its blank.
    QTest::newRow("leading blank") << ""
                                   << " COM1" << kExtra << " COM1";
    // Only a match of the whole name counts. "COM" is the beginning of every listed port, and
    // "COM10" in the next row begins with "COM1", yet both get the extra entry.
    QTest::newRow("only a prefix") << ""
                                   << "COM" << kExtra << "COM";
    QTest::newRow("longer name") << ""
                                 << "COM10" << kExtra << "COM10";
    QTest::newRow("device path") << ""
                                 << "/dev/serial/by-id/usb-no-such-adapter" << kExtra
                                 << "/dev/serial/by-id/usb-no-such-adapter";
    QTest::newRow("miss replaces a selection") << "COM3"
                                               << "COM9" << kExtra << "COM9";
    QTest::newRow("hit replaces a selection") << "COM3"
                                              << "com6" << 5 << "COM6";
    // The extra entry for COM9 has to go again: showPort() expects the count to be back at the
    // listed number.
    QTest::newRow("hit after a miss") << "COM9"
                                      << "COM2" << 1 << "COM2";
    QTest::newRow("empty after a miss") << "COM9"
                                        << "" << -1 << "";
    // One port, two spellings: the entry takes the one shown.
    QTest::newRow("device namespace") << ""
                                      << "\\\\.\\COM3" << 2 << "\\\\.\\COM3";
    // In the string itself this is \\.\com4. Unlike the plain "com2" above, a name in this form
    // keeps its small letters when read back.
    QTest::newRow("device namespace, small letters") << ""
                                                     << "\\\\.\\com4" << 3 << "\\\\.\\com4";
    // The entry that took on the longer spelling must return to the plain one, still at index 2.
    QTest::newRow("plain after the namespace") << "\\\\.\\COM3"
                                               << "COM3" << 2 << "COM3";
}

void CommSettingsTest::showPort() {
    QFETCH(QString, before);
    QFETCH(QString, port);
    QFETCH(int, index);
    QFETCH(QString, chosen);
    TCommSettingsForm form;
    // Counted before the first ShowPort(), because the number depends on the devices of the
    // system. With two devices it is 10, so an extra entry is expected at index 10 and the count
    // at 11.
    const int listed = box(form, "PortBox")->count();
    if (!before.isEmpty()) form.ShowPort(before.toStdString());
    form.ShowPort(port.toStdString());
    QCOMPARE(box(form, "PortBox")->currentIndex(), index == kExtra ? listed : index);
    QCOMPARE(box(form, "PortBox")->currentText(), chosen);
    QCOMPARE(chosen_port(form), chosen);
    // At most the one entry of the value shown last comes after the listed.
    QCOMPARE(box(form, "PortBox")->count(), listed + (index == kExtra ? 1 : 0));
}

// After COM1 to COM8 the list offers the serial devices the system has, in
// the system's order, each once.
void CommSettingsTest::systemsDevicesFollowTheComPorts() {
    TCommSettingsForm form;
    const QStringList comPorts = {"COM1", "COM2", "COM3", "COM4", "COM5", "COM6", "COM7", "COM8"};
    QStringList entries;
    for (int i = 0; i < box(form, "PortBox")->count(); ++i) entries << box(form, "PortBox")->itemText(i);
    QCOMPARE(entries.mid(0, 8), comPorts);
    QStringList system;
    for (const std::string& device : list_serial_devices()) system << QString::fromStdString(device);
    QStringList devices;
    for (const QString& entry : entries.mid(8)) {
        QVERIFY2(system.contains(entry), qPrintable(entry + " is no device of the system's"));
        // Compares what port_device() makes of the entries, not their texts, so two spellings of
        // one device count as a repeat.
        QVERIFY2(!devices.contains(port_device(entry.toStdString()).c_str()), qPrintable(entry + " twice"));
        devices << QString::fromStdString(port_device(entry.toStdString()));
    }
    // The expected list is the system's own with the devices left out that the box does not offer.
    // If the system lists A, B, C and COM1 stands for A, this leaves B, C, and a box showing C, B
    // fails.
    QStringList inOrder = system;
    inOrder.removeIf([&entries](const QString& d) { return !entries.contains(d); });
    QCOMPARE(entries.mid(8), inOrder);
}

void CommSettingsTest::deviceOfAComPortIsNotOfferedAgain_data() {
    // The one PENRELAY_COMn set for the row (none when the value is empty).
    QTest::addColumn<QByteArray>("variable");
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QString>("device");  // "FIRST": the first device the system lists
    QTest::addColumn<bool>("offered");    // after COM8
    // With the variable unset, COM1 means /dev/ttyS0, so that device is not listed a second time.
    QTest::newRow("COM1 stands for /dev/ttyS0") << QByteArray("PENRELAY_COM1") << QByteArray() << "/dev/ttyS0" << false;
    // Once COM1 points elsewhere, none of the eight names covers /dev/ttyS0 and it appears after
    // COM8.
    QTest::newRow("COM1 named elsewhere")
        << QByteArray("PENRELAY_COM1") << QByteArray("/dev/penrelay-elsewhere") << "/dev/ttyS0" << true;
    QTest::newRow("COM5 named as a listed device")
        << QByteArray("PENRELAY_COM5") << QByteArray("FIRST") << "FIRST" << false;
}

// A device is offered once: not again after COM8 when one of COM1 to COM8
// stands for it. A stored value naming it still gets its entry.
void CommSettingsTest::deviceOfAComPortIsNotOfferedAgain() {
    QFETCH(QByteArray, variable);
    QFETCH(QByteArray, value);
    QFETCH(QString, device);
    QFETCH(bool, offered);
    const std::vector<std::string> system = list_serial_devices();
    // Also guards front() below, which needs at least one element.
    if (system.empty()) QSKIP("this system lists no serial devices");
    const QString first = QString::fromStdString(system.front());
    if (device == "FIRST") device = first;
    if (value == "FIRST") value = first.toLocal8Bit();
    // A device the system does not list could not be offered whatever the variables say, so the
    // row would prove nothing.
    if (std::find(system.begin(), system.end(), device.toStdString()) == system.end())
        QSKIP(qPrintable("this system lists no " + device));

    // Only the row's variable counts, whatever this process was started with.
    std::vector<std::pair<QByteArray, std::optional<QByteArray>>> saved;
    // All eight are cleared, since any of them could name the row's device. The optional keeps
    // "not set" apart from "set but empty", so that each is put back as it was.
    for (int n = 1; n <= 8; ++n) {
        const QByteArray name = "PENRELAY_COM" + QByteArray::number(n);
        saved.emplace_back(name, qEnvironmentVariableIsSet(name.constData()) ? std::optional(qgetenv(name.constData()))
                                                                             : std::nullopt);
        qunsetenv(name.constData());
    }
    // Runs on every way out, including the early return of a failing QCOMPARE, so later rows do
    // not inherit the changes. It is declared after saved and therefore runs while saved still
    // exists.
    const auto restore = qScopeGuard([&saved] {
        for (const auto& [name, was] : saved) was ? qputenv(name.constData(), *was) : qunsetenv(name.constData());
    });
    if (!value.isEmpty()) qputenv(variable.constData(), value);

    // Built only now: the port list is already filled when the constructor returns, so the
    // environment has to be ready before that.
    TCommSettingsForm form;
    QComboBox* ports = box(form, "PortBox");
    // findText() gives -1 for a missing text and 0 to 7 for the COM names, so only an entry after
    // COM8 makes this true.
    QCOMPARE(ports->findText(device) >= 8, offered);
    const int listed = ports->count();
    form.ShowPort(device.toStdString());
    QCOMPARE(ports->currentText(), device);
    // An offered device is simply selected and the count stays. One that a COM name covers is not
    // in the list under its own name, so showing it adds an entry.
    QCOMPARE(ports->count(), listed + (offered ? 0 : 1));
}

void CommSettingsTest::showBaud_data() {
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("chosen");

    QTest::newRow("1200") << 0 << 1200 << 0 << 1200;
    QTest::newRow("19200") << 0 << 19200 << 4 << 19200;
    QTest::newRow("57600") << 0 << 57600 << 5 << 57600;
    QTest::newRow("115200") << 0 << 115200 << 6 << 115200;
    // By size it would belong between 19200 at index 4 and 57600 at index 5, but it goes to the
    // end, at index 8.
    QTest::newRow("38400 is kept in an entry of its own") << 0 << 38400 << kExtra << 38400;
    // The empty entry at index 7 reads back as 0, yet showing 0 must clear the selection and not
    // pick that entry.
    QTest::newRow("0 never picks the empty entry") << 0 << 0 << -1 << 0;
    QTest::newRow("110") << 0 << 110 << kExtra << 110;
    // Handled like 0: no extra entry is made, nothing is selected and the rate reads back as 0.
    QTest::newRow("negative") << 0 << -1200 << -1 << 0;
    QTest::newRow("miss replaces a selection") << 9600 << 38400 << kExtra << 38400;
    // The entry made for 38400 must disappear, leaving eight entries with 9600 at index 3.
    QTest::newRow("hit after a miss") << 38400 << 9600 << 3 << 9600;
}

void CommSettingsTest::showBaud() {
    QFETCH(int, before);
    QFETCH(int, rate);
    QFETCH(int, index);
    QFETCH(int, chosen);
    TCommSettingsForm form;
    if (before != 0) form.ShowBaud(before);
    form.ShowBaud(rate);
    // Fixed numbers serve here, unlike in showPort(): the baud list does not depend on the system.
    // Its eight entries have indexes 0 to 7, so an extra one is number 8.
    QCOMPARE(box(form, "BaudBox")->currentIndex(), index == kExtra ? 8 : index);
    QCOMPARE(form.ChosenBaud(), chosen);
    QCOMPARE(box(form, "BaudBox")->count(), index == kExtra ? 9 : 8);
    if (index == kExtra) QCOMPARE(box(form, "BaudBox")->itemText(8), QString::number(rate));
}

// The rate comes from a table by index, the text from the layout: the two
// must agree, entry by entry, and there is no 38400.
void CommSettingsTest::baudEntriesStandForTheirRates() {
    TCommSettingsForm form;
    QComboBox* baud = box(form, "BaudBox");
    QCOMPARE(baud->count(), 8);
    // Covers the seven entries with a rate; the empty one at index 7 has no number to compare and
    // is checked separately below.
    for (int i = 0; i < 7; ++i) {
        baud->setCurrentIndex(i);
        QCOMPARE(QString::number(form.ChosenBaud()), baud->itemText(i));
    }
    baud->setCurrentIndex(7);
    QCOMPARE(baud->itemText(7), QString());
    QCOMPARE(form.ChosenBaud(), 0);
}

void CommSettingsTest::closing_data() {
    QTest::addColumn<Close>("how");
    QTest::addColumn<QString>("focus");  // the component with the focus first
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("result");

    // The key column is 0 where closing() does not press one.
    QTest::newRow("OK button") << Close::ClickOk << "PortBox" << 0 << mrOk;
    QTest::newRow("Enter in the port box") << Close::Key << "PortBox" << int(Qt::Key_Return) << mrOk;
    // Qt::Key_Enter is the key on the keypad, Qt::Key_Return the one on the main keyboard; both
    // must work.
    QTest::newRow("keypad Enter in the baud box") << Close::Key << "BaudBox" << int(Qt::Key_Enter) << mrOk;
    QTest::newRow("Enter on OK") << Close::Key << "BitBtn1" << int(Qt::Key_Return) << mrOk;
    // The button with the focus wins over the default one: BitBtn1 is the default, but Enter here
    // gives mrCancel.
    QTest::newRow("Enter on Cancel") << Close::Key << "BitBtn2" << int(Qt::Key_Return) << mrCancel;
    QTest::newRow("Cancel button") << Close::ClickCancel << "PortBox" << 0 << mrCancel;
    QTest::newRow("Esc in the port box") << Close::Key << "PortBox" << int(Qt::Key_Escape) << mrCancel;
    // The other way round, Esc cancels even with the focus on OK.
    QTest::newRow("Esc on OK") << Close::Key << "BitBtn1" << int(Qt::Key_Escape) << mrCancel;
    QTest::newRow("close request") << Close::CloseRequest << "PortBox" << 0 << mrCancel;
}

void CommSettingsTest::closing() {
    QFETCH(Close, how);
    QFETCH(QString, focus);
    QFETCH(int, key);
    QFETCH(int, result);

    TCommSettingsForm form;
    // Neither value is what a fresh form returns, so a reset on closing would show in the last two
    // checks.
    form.ShowPort("COM2");
    form.ShowBaud(9600);
    const TModalResult got = run_modal(form, [&](TForm& shown) {
        QWidget* target = widget_of(shown, qPrintable(focus));
        target->setFocus();
        // The key rows depend on where the focus is, and it may need a few turns of the event loop
        // to arrive. Without the wait, "Enter on Cancel" could press Enter somewhere else.
        QTRY_VERIFY(target->hasFocus());
        switch (how) {
        case Close::ClickOk: QTest::mouseClick(widget_of(shown, "BitBtn1"), Qt::LeftButton); break;
        case Close::ClickCancel: QTest::mouseClick(widget_of(shown, "BitBtn2"), Qt::LeftButton); break;
        case Close::Key:
            // Qt marks events from the keypad with this modifier, so the simulated key carries it
            // too.
            press_key(shown, Qt::Key(key), key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
            break;
        case Close::CloseRequest: request_close(shown); break;
        }
    });
    QVERIFY(!modal_left_open());
    QCOMPARE(got, result);
    // Closing changes nothing that the caller reads back.
    QCOMPARE(chosen_port(form), QStringLiteral("COM2"));
    QCOMPARE(form.ChosenBaud(), 9600);
}

void CommSettingsTest::okKeepsAPortAndRateTheListsDoNotHold() {
    TCommSettingsForm form;
    form.ShowPort("/dev/serial/by-id/usb-no-such-adapter");
    form.ShowBaud(38400);
    // Leaves through OK with both extra entries selected, which the rows of closing() do not do:
    // their COM2 and 9600 are in the lists.
    const TModalResult got = run_modal(form, [](TForm& shown) { press_key(shown, Qt::Key_Return); });
    QVERIFY(!modal_left_open());
    QCOMPARE(got, mrOk);
    QCOMPARE(chosen_port(form), QStringLiteral("/dev/serial/by-id/usb-no-such-adapter"));
    QCOMPARE(form.ChosenBaud(), 38400);
}

void CommSettingsTest::okWithNothingChosenGivesEmptyPortAndRateZero() {
    TCommSettingsForm form;
    form.ShowPort("");
    form.ShowBaud(0);
    const TModalResult got = run_modal(form, [](TForm& shown) { press_key(shown, Qt::Key_Return); });
    QVERIFY(!modal_left_open());
    // OK is accepted with nothing selected, so a caller has to expect an empty port and rate 0
    // together with mrOk.
    QCOMPARE(got, mrOk);
    QCOMPARE(chosen_port(form), QString());
    QCOMPARE(form.ChosenBaud(), 0);
}

void CommSettingsTest::pickingTheEmptyBaudEntryGivesRateZero() {
    TCommSettingsForm form;
    form.ShowPort("COM1");
    form.ShowBaud(115200);
    // Shows that the rate starts out nonzero, so the 0 at the end comes from the user's pick.
    QCOMPARE(form.ChosenBaud(), 115200);
    const TModalResult got = run_modal(form, [](TForm& shown) {
        auto* baud = qobject_cast<QComboBox*>(widget_of(shown, "BaudBox"));
        baud->setFocus();
        QTRY_VERIFY(baud->hasFocus());
        press_key(shown, Qt::Key_Down);  // from "115200" to the empty entry below it
        // Checked before Return, so that a Down key which did not move the selection is reported
        // here and not as a wrong rate later.
        QCOMPARE(baud->currentIndex(), 7);
        press_key(shown, Qt::Key_Return);
    });
    QVERIFY(!modal_left_open());
    QCOMPARE(got, mrOk);
    QCOMPARE(chosen_port(form), QStringLiteral("COM1"));
    QCOMPARE(form.ChosenBaud(), 0);
}

void CommSettingsTest::formAsStored() {
    TCommSettingsForm form;
    QWidget* window = vcl_qt::qt_widget(form);
    QCOMPARE(window->objectName(), QStringLiteral("CommSettingsForm"));
    QCOMPARE(window->font().family(), QStringLiteral("MS Sans Serif"));
    QCOMPARE(window->font().pixelSize(), 11);
    QCOMPARE(widget_of(form, "PortBox")->font().pixelSize(), 11);
    QVERIFY(window->windowFlags().testFlag(Qt::WindowSystemMenuHint));

    for (const char* name : {"PortBox", "BaudBox"}) QVERIFY(!box(form, name)->isEditable());
    QStringList ports;
    // Stops after eight because the system's devices may follow.
    for (int i = 0; i < 8; ++i) ports << box(form, "PortBox")->itemText(i);
    QCOMPARE(ports, QStringList({"COM1", "COM2", "COM3", "COM4", "COM5", "COM6", "COM7", "COM8"}));

    QVERIFY(form.Bevel1->Shape == TBevelShape::bsTopLine);
    QVERIFY(form.Bevel1->Style == TBevelStyle::bsRaised);
    QVERIFY(form.BitBtn1->Kind() == TBitBtnKind::bkOK);
    QVERIFY(form.BitBtn2->Kind() == TBitBtnKind::bkCancel);
    auto* ok = qobject_cast<QPushButton*>(widget_of(form, "BitBtn1"));
    auto* cancel = qobject_cast<QPushButton*>(widget_of(form, "BitBtn2"));
    // The default button answers Enter and the Cancel button below answers Esc; the key rows of
    // closing_data() rest on these two settings.
    QVERIFY(ok->isDefault());
    QVERIFY(form.BitBtn2->Cancel);
    QVERIFY(!ok->icon().isNull());
    QVERIFY(!cancel->icon().isNull());
}

void CommSettingsTest::layoutIsTidy() {
    TCommSettingsForm form;
    const QStringList problems = layout_problems(form);
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join("; ")));
}

PENRELAY_VCL_TEST_MAIN(CommSettingsTest)
#include "commsettings_test.moc"
