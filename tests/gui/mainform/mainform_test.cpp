// The main window with a pty as its serial port and a real settings file in
// a temporary folder, as the program would find it beside its executable:
// the settings read at start-up and written back at exit, the scroll bar,
// the port settings dialog, the trace memo and its bounds, the order of
// shutting down, and errors shown while the program goes on.
#include <QComboBox>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "app/MainForm.h"
#include "app/ReadingRecovery.h"
#include "form_inspection.h"
#include "modal_driver.h"
#include "pty_pair.h"
#include "serial/BackgroundCommThread.h"
#include "vcl/Application.h"
#include "vcl/EventDispatch.h"
#include "vcl/ExecutablePaths.h"
#include "vcl/IniFiles.h"
#include "vcl/qt/QtAccess.h"
#include "vcl/qt/QtWidgetSet.h"

namespace {

constexpr int kDeadlineMs = 30000;

struct ShownBox {
    QString objectName, caption, text;
    bool operator==(const ShownBox&) const = default;
};

char* toString(const ShownBox& box) {
    return QTest::toString(QStringLiteral("%1 \"%2\": %3").arg(box.objectName, box.caption, box.text));
}

ShownBox message(const char* text) { return {"MessageBox", "penrelay", text}; }
ShownBox error_box(const QString& text) { return {"ErrorBox", "penrelay", text}; }

const char* const kInUse = "Error opening comm port. Port already in use?";

Bytes as_bytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

// A packet that moves right by dx (0..63) and presses nothing.
Bytes move_right(int dx) { return {0x40, static_cast<std::uint8_t>(dx), 0x00}; }
QString move_right_line(int dx, int factor = 1) { return QString::asprintf("01,%02x,00", dx * factor); }

QStringList memo_lines() {
    QStringList lines;
    for (int i = 0; i < MainForm->Memo1->Lines.Count(); ++i) lines << QString::fromStdString(MainForm->Memo1->Lines[i]);
    return lines;
}

QWidget* main_window() { return vcl_qt::qt_widget(*MainForm); }
QScrollBar* scroll_bar() { return qobject_cast<QScrollBar*>(widget_of(*MainForm, "ScrollBarSpeed")); }
QAction* menu_item(const char* name) { return main_window()->findChild<QAction*>(name); }
void show_main_window() {
    MainForm->Show();
    QVERIFY(QTest::qWaitForWindowExposed(main_window()));
}

QComboBox* box_of(QWidget* dialog, const char* name) { return dialog->findChild<QComboBox*>(name); }
void click(QWidget* form, const char* name) { QTest::mouseClick(form->findChild<QWidget*>(name), Qt::LeftButton); }

}  // namespace

class MainFormTest : public QObject {
    Q_OBJECT

private:
    QString SettingsPath() const { return Folder->filePath(QStringLiteral("penrelay.INI")); }
    void WriteSettings(const QByteArray& text);
    QByteArray SettingsText() const;
    std::string Setting(const char* key) const;
    void WriteConfig(const QString& port, const QString& baud, const QString& scale);
    void Start();
    void Finish() { Application->DestroyComponents(); }
    void CloseBoxes();

    std::unique_ptr<QTemporaryDir> Folder;
    std::unique_ptr<PtyPair> Device;       // the port the settings name, also as COM1
    std::unique_ptr<PtyPair> OtherDevice;  // COM3, for the settings dialog
    QTimer BoxCloser;
    QList<ShownBox> Boxes;                  // every message box shown, in order
    std::function<void()> WhileBoxIsShown;  // runs before a box is closed

private slots:
    void init();
    void cleanup();

    void formAsStored();

    void scalingFactor_data();
    void scalingFactor();
    void unconvertibleSetting_data();
    void unconvertibleSetting();
    void noSettingsFile();
    void emptyPortIsReportedAndWrittenBack();
    void baudRateNotInTheDialogIsUsed();
    void scrollBarSetsTheFactor();

    void cancelChangesNothing_data();
    void cancelChangesNothing();
    void okWhileReadingRestartsOnTheChosenPort();
    void okWhileReadingWithAPortThatCannotOpen();
    void okWhileStoppedOpensTheChosenPort_data();
    void okWhileStoppedOpensTheChosenPort();
    void okKeepsAPortAndRateTheListsDoNotHold_data();
    void okKeepsAPortAndRateTheListsDoNotHold();
    void aboutDialogOpensAndCloses();

    void traceLinesReachTheMemoInOrder();
    void memoKeepsTheNewestLines();
    void stalledWindowDropsAndCountsTraceLines();
    void hiddenButtons();

    void portIsClosedBeforeSettingsAreWritten();
    void errorInAHandlerIsShownAndTheProgramGoesOn();
};

void MainFormTest::init() {
    Folder = std::make_unique<QTemporaryDir>();
    QVERIFY(Folder->isValid());
    set_executable_path_for_testing(Folder->filePath(QStringLiteral("penrelay")).toStdString());
    try {
        Device = std::make_unique<PtyPair>();
        OtherDevice = std::make_unique<PtyPair>();
    } catch (const std::exception& error) {
        QSKIP(qPrintable(QStringLiteral("no pty here: %1").arg(error.what())));
    }
    qputenv("PENRELAY_COM1", QByteArray::fromStdString(Device->SlavePath()));
    qputenv("PENRELAY_COM3", QByteArray::fromStdString(OtherDevice->SlavePath()));

    // Message boxes come from inside the window's own calls (its constructor
    // among them): each is noted and closed with OK when it is up.
    Boxes.clear();
    WhileBoxIsShown = nullptr;
    BoxCloser.setInterval(5);
    connect(&BoxCloser, &QTimer::timeout, this, &MainFormTest::CloseBoxes, Qt::UniqueConnection);
    BoxCloser.start();
}

void MainFormTest::cleanup() {
    Finish();
    BoxCloser.stop();
    qunsetenv("PENRELAY_COM1");
    qunsetenv("PENRELAY_COM3");
    qunsetenv("PENRELAY_COM4");
    OtherDevice.reset();
    Device.reset();
    set_executable_path_for_testing({});
    Folder.reset();
}

void MainFormTest::CloseBoxes() {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr || !box->isVisible()) return;
    Boxes.append({box->objectName(), box->windowTitle(), box->text()});
    if (WhileBoxIsShown) WhileBoxIsShown();
    box->button(QMessageBox::Ok)->click();
}

void MainFormTest::WriteSettings(const QByteArray& text) {
    QFile file(SettingsPath());
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(text), text.size());
}

QByteArray MainFormTest::SettingsText() const {
    QFile file(SettingsPath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<no file>");
}

std::string MainFormTest::Setting(const char* key) const {
    return TIniFile(SettingsPath().toStdString()).ReadString("config", key, "<missing>");
}

void MainFormTest::WriteConfig(const QString& port, const QString& baud, const QString& scale) {
    WriteSettings(QStringLiteral("[config]\nPort=%1\nBaudRate=%2\nScalingFactor=%3\n").arg(port, baud, scale).toUtf8());
}

void MainFormTest::Start() {
    Application->CreateForm(MainForm);
    QVERIFY(MainForm != nullptr);
}

// ---- the stored layout ----------------------------------------------------

void MainFormTest::formAsStored() {
    WriteConfig(QString::fromStdString(Device->SlavePath()), "57600", "1");
    Start();
    show_main_window();

    QWidget* window = main_window();
    auto* bar1 = window->findChild<QMenuBar*>("MainMenu1");
    QVERIFY(bar1 != nullptr);
    // Shown, the client area keeps its stored size below the menu bar.
    QCOMPARE(window->size(), QSize(MainForm->ClientWidth, MainForm->ClientHeight + bar1->height()));

    QCOMPARE(memo_lines(), QStringList({"M", "e", "m", "o", "1"}));
    QCOMPARE(MainForm->Memo1->Lines.Limit(), std::size_t(TMainForm::MemoLineLimit));
    QScrollBar* bar = scroll_bar();
    QCOMPARE(bar->orientation(), Qt::Horizontal);
    QCOMPARE(bar->minimum(), 1);
    QCOMPARE(bar->maximum(), 10);
    QCOMPARE(bar->singleStep(), 1);
    QCOMPARE(bar->pageStep(), 1);
    QCOMPARE(vcl_qt::picture_shown_by(widget_of(*MainForm, "Image1")).size(), QSize(32, 32));

    QCOMPARE(bar1->actions().size(), 1);
    QMenu* menu = bar1->actions().first()->menu();
    QCOMPARE(menu->objectName(), QStringLiteral("Menu1"));
    QCOMPARE(menu->title(), QStringLiteral("Menu"));
    QStringList items;
    for (QAction* item : menu->actions()) {
        items << item->objectName() + "=" + item->text();
        QVERIFY(item->shortcut().isEmpty());
    }
    QCOMPARE(items, QStringList({"Settings1=Settings", "About1=About"}));
}

// ---- settings at start-up and at exit ---------------------------------------

void MainFormTest::scalingFactor_data() {
    QTest::addColumn<QString>("stored");  // "<none>": no such key
    QTest::addColumn<int>("factor");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("written");

    QTest::newRow("key missing") << "<none>" << 1 << 1 << "1";
    QTest::newRow("0 is used as 1") << "0" << 1 << 1 << "0";
    QTest::newRow("1") << "1" << 1 << 1 << "1";
    QTest::newRow("5") << "5" << 5 << 5 << "5";
    QTest::newRow("05 goes back as 5") << "05" << 5 << 5 << "5";
    QTest::newRow("10") << "10" << 10 << 10 << "10";
    QTest::newRow("25 is cut to 10") << "25" << 10 << 10 << "10";
    QTest::newRow("-3 reverses") << "-3" << -3 << 1 << "-3";
    QTest::newRow("hexadecimal") << "$A" << 10 << 10 << "10";
}

void MainFormTest::scalingFactor() {
    QFETCH(QString, stored);
    QFETCH(int, factor);
    QFETCH(int, position);
    QFETCH(QString, written);
    const QString port = QString::fromStdString(Device->SlavePath());
    if (stored == "<none>")
        WriteSettings(QStringLiteral("[config]\nPort=%1\nBaudRate=57600\n").arg(port).toUtf8());
    else
        WriteConfig(port, "57600", stored);

    Start();
    QCOMPARE(MainForm->ScaleFactor.load(), factor);
    QCOMPARE(scroll_bar()->value(), position);
    // The factor applies to the movement, also a reversing one.
    Device->Write(move_right(2));
    QTRY_COMPARE_WITH_TIMEOUT(memo_lines().last(), QString::asprintf("01,%02x,00", static_cast<unsigned>(2 * factor)),
                              kDeadlineMs);
    Finish();
    QCOMPARE(QString::fromStdString(Setting("ScalingFactor")), written);
    QCOMPARE(QString::fromStdString(Setting("Port")), port);
    QCOMPARE(Setting("BaudRate"), std::string("57600"));
    QVERIFY(Boxes.isEmpty());
}

void MainFormTest::unconvertibleSetting_data() {
    QTest::addColumn<QString>("baud");
    QTest::addColumn<QString>("scale");
    QTest::addColumn<QString>("message");
    QTest::newRow("ScalingFactor abc") << "57600"
                                       << "abc"
                                       << "'abc' is not a valid integer value";
    QTest::newRow("ScalingFactor empty") << "57600"
                                         << ""
                                         << "'' is not a valid integer value";
    QTest::newRow("BaudRate fast") << "fast"
                                   << "2"
                                   << "'fast' is not a valid integer value";
}

// The window is not built and the file stays as it was. A bad rate comes to
// light after the reader was made, but before it ever opened the port.
void MainFormTest::unconvertibleSetting() {
    QFETCH(QString, baud);
    QFETCH(QString, scale);
    QFETCH(QString, message);
    WriteConfig(QString::fromStdString(Device->SlavePath()), baud, scale);
    const QByteArray before = SettingsText();

    try {
        Application->CreateForm(MainForm);
        QFAIL("the window was built");
    } catch (const EConvertError& error) {
        QCOMPARE(QString::fromStdString(error.Message), message);
    }
    QCOMPARE(MainForm, nullptr);
    QCOMPARE(Application->MainForm(), nullptr);
    Finish();
    QCOMPARE(SettingsText(), before);
    QVERIFY(Device->ReadFor(std::chrono::milliseconds(200)).empty());
    QVERIFY(Boxes.isEmpty());
}

void MainFormTest::noSettingsFile() {
    Start();
    // COM1, which PENRELAY_COM1 points at the pty, at 57600 baud.
    QCOMPARE(Device->Read(1), as_bytes("\r"));
    QVERIFY(Device->SlaveHeld());
    QCOMPARE(Device->LineRate(), 57600u);
    QCOMPARE(MainForm->ScaleFactor.load(), 1);
    QVERIFY(!QFile::exists(SettingsPath()));  // nothing is written while the program runs
    Finish();
    QCOMPARE(SettingsText(), QByteArray("[config]\nPort=COM1\nBaudRate=57600\nScalingFactor=1\n"));
    QVERIFY(Boxes.isEmpty());
}

void MainFormTest::emptyPortIsReportedAndWrittenBack() {
    WriteConfig("", "57600", "4");
    Start();
    QCOMPARE(Boxes, QList<ShownBox>({message(kInUse)}));
    QVERIFY(!MainForm->Reader->CommPort.IsOpen());
    QVERIFY(MainForm->Reader->Paused());
    show_main_window();
    Finish();
    QCOMPARE(Setting("Port"), std::string());
    QCOMPARE(Setting("BaudRate"), std::string("57600"));
    QCOMPARE(Setting("ScalingFactor"), std::string("4"));
}

// 38400 is not among the dialog's rates: the port runs at it all the same,
// and the dialog shows it in an entry of its own after the listed rates.
void MainFormTest::baudRateNotInTheDialogIsUsed() {
    WriteConfig("COM1", "38400", "1");
    Start();
    QCOMPARE(Device->Read(1), as_bytes("\r"));
    QCOMPARE(Device->LineRate(), 38400u);

    int portIndex = -2, baudIndex = -2;
    when_modal_shown([&](QWidget* dialog) {
        portIndex = box_of(dialog, "PortBox")->currentIndex();
        baudIndex = box_of(dialog, "BaudBox")->currentIndex();
        click(dialog, "BitBtn2");
    });
    menu_item("Settings1")->trigger();
    QVERIFY(!modal_left_open());
    QCOMPARE(portIndex, 0);  // COM1
    QCOMPARE(baudIndex, 8);
    Finish();
    QCOMPARE(Setting("BaudRate"), std::string("38400"));
}

void MainFormTest::scrollBarSetsTheFactor() {
    WriteConfig("COM1", "57600", "1");
    Start();
    show_main_window();
    QScrollBar* bar = scroll_bar();
    bar->setFocus();
    QTRY_VERIFY(bar->hasFocus());

    // Each key and where it leaves the bar; the factor follows at once.
    const QList<QPair<Qt::Key, int>> keys = {
        {Qt::Key_End, 10}, {Qt::Key_Right, 10}, {Qt::Key_Left, 9},     {Qt::Key_Home, 1},
        {Qt::Key_Left, 1}, {Qt::Key_Right, 2},  {Qt::Key_Down, 3},     {Qt::Key_PageDown, 4},
        {Qt::Key_Up, 3},   {Qt::Key_PageUp, 2}, {Qt::Key_PageDown, 3},
    };
    for (const auto& [key, position] : keys) {
        QTest::keyClick(bar, key);
        QCOMPARE(bar->value(), position);
        QCOMPARE(MainForm->ScaleFactor.load(), position);
    }
    // The arrow button at the right end moves it up by one as well.
    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() - 3, bar->height() / 2));
    QCOMPARE(bar->value(), 4);
    QTest::keyClick(bar, Qt::Key_Left);
    QCOMPARE(bar->value(), 3);

    Device->Write(move_right(2));
    QTRY_COMPARE_WITH_TIMEOUT(memo_lines().last(), move_right_line(2, 3), kDeadlineMs);
    QVERIFY(QFile::exists(SettingsPath()));
    QCOMPARE(Setting("ScalingFactor"), std::string("1"));  // the file gets it only at exit
    Finish();
    QCOMPARE(Setting("ScalingFactor"), std::string("3"));
}

// ---- the settings dialog --------------------------------------------------

enum class Dismiss { CancelButton, EscKey, CloseBox };
Q_DECLARE_METATYPE(Dismiss)

void MainFormTest::cancelChangesNothing_data() {
    QTest::addColumn<Dismiss>("how");
    QTest::newRow("Cancel button") << Dismiss::CancelButton;
    QTest::newRow("Esc") << Dismiss::EscKey;
    QTest::newRow("close box") << Dismiss::CloseBox;
}

void MainFormTest::cancelChangesNothing() {
    QFETCH(Dismiss, how);
    WriteConfig("COM1", "57600", "2");
    const QByteArray before = SettingsText();
    Start();
    QCOMPARE(Device->Read(1), as_bytes("\r"));

    when_modal_shown([how](QWidget* dialog) {
        // A choice made and then thrown away.
        box_of(dialog, "PortBox")->setCurrentIndex(2);
        box_of(dialog, "BaudBox")->setCurrentIndex(3);
        switch (how) {
        case Dismiss::CancelButton: click(dialog, "BitBtn2"); break;
        case Dismiss::EscKey: press_key(dialog, Qt::Key_Escape); break;
        case Dismiss::CloseBox: request_close(dialog); break;
        }
    });
    menu_item("Settings1")->trigger();
    QVERIFY(!modal_left_open());

    QVERIFY(MainForm->Reader->CommPort.IsOpen());
    QVERIFY(!MainForm->Reader->Paused());
    QCOMPARE(MainForm->Reader->CommPort.GetPortName(), std::string("COM1"));
    QCOMPARE(MainForm->Reader->CommPort.GetBaud(), 57600u);
    QVERIFY(Device->ReadFor(std::chrono::milliseconds(200)).empty());
    QVERIFY(!OtherDevice->SlaveHeld());
    Finish();
    QCOMPARE(SettingsText(), before);
    QVERIFY(Boxes.isEmpty());
}

// Reading moves to the chosen port at the chosen rate, and the device there
// is woken twice: once by the restart, once by the second start.
void MainFormTest::okWhileReadingRestartsOnTheChosenPort() {
    WriteConfig("COM1", "57600", "1");
    Start();
    QCOMPARE(Device->Read(1), as_bytes("\r"));

    when_modal_shown([](QWidget* dialog) {
        box_of(dialog, "PortBox")->setCurrentIndex(2);  // COM3
        box_of(dialog, "BaudBox")->setCurrentIndex(3);  // 9600
        click(dialog, "BitBtn1");
    });
    menu_item("Settings1")->trigger();
    QVERIFY(!modal_left_open());

    QCOMPARE(OtherDevice->Read(2), as_bytes("\r\r"));
    QVERIFY(OtherDevice->ReadFor(std::chrono::milliseconds(200)).empty());
    QVERIFY(OtherDevice->SlaveHeld());
    QCOMPARE(OtherDevice->LineRate(), 9600u);
    QVERIFY(!Device->SlaveHeld());
    QCOMPARE(MainForm->PortText, std::string("COM3"));
    QCOMPARE(MainForm->BaudText, std::string("9600"));

    OtherDevice->Write(move_right(7));
    QTRY_COMPARE_WITH_TIMEOUT(memo_lines().last(), move_right_line(7), kDeadlineMs);
    Finish();
    QCOMPARE(Setting("Port"), std::string("COM3"));
    QCOMPARE(Setting("BaudRate"), std::string("9600"));
    QVERIFY(Boxes.isEmpty());
}

// The restart and the second start each try the port and say so.
void MainFormTest::okWhileReadingWithAPortThatCannotOpen() {
    qputenv("PENRELAY_COM4", QByteArray::fromStdString(missing_port_name()));
    WriteConfig("COM1", "57600", "1");
    Start();
    QCOMPARE(Device->Read(1), as_bytes("\r"));

    when_modal_shown([](QWidget* dialog) {
        box_of(dialog, "PortBox")->setCurrentIndex(3);  // COM4
        box_of(dialog, "BaudBox")->setCurrentIndex(6);  // 115200
        click(dialog, "BitBtn1");
    });
    menu_item("Settings1")->trigger();
    QVERIFY(!modal_left_open());

    QCOMPARE(Boxes, QList<ShownBox>({message(kInUse), message(kInUse)}));
    QVERIFY(!MainForm->Reader->CommPort.IsOpen());
    QVERIFY(MainForm->Reader->Paused());
    QVERIFY(!Device->SlaveHeld());
    Finish();
    QCOMPARE(Setting("Port"), std::string("COM4"));
    QCOMPARE(Setting("BaudRate"), std::string("115200"));
}

// Stopped (the port failed at start-up), OK opens the chosen port at once:
// a port that opens gets its one carriage return and reading starts; one
// that fails is reported once, and is tried again from then on.
void MainFormTest::okWhileStoppedOpensTheChosenPort_data() {
    QTest::addColumn<int>("portPick");
    QTest::addColumn<bool>("opens");
    QTest::newRow("a port that opens") << 2 << true;         // COM3: the other pty
    QTest::newRow("a port that cannot open") << 3 << false;  // COM4: no device
}

void MainFormTest::okWhileStoppedOpensTheChosenPort() {
    QFETCH(int, portPick);
    QFETCH(bool, opens);
    qputenv("PENRELAY_COM4", QByteArray::fromStdString(missing_port_name()));
    WriteConfig(QString::fromStdString(missing_port_name()), "57600", "1");
    Start();
    QCOMPARE(Boxes, QList<ShownBox>({message(kInUse)}));
    QVERIFY(MainForm->Recovery->Trying());

    when_modal_shown([portPick](QWidget* dialog) {
        // The stored device path, in an entry of its own.
        QCOMPARE(box_of(dialog, "PortBox")->currentText(), QString::fromStdString(missing_port_name()));
        box_of(dialog, "PortBox")->setCurrentIndex(portPick);
        box_of(dialog, "BaudBox")->setCurrentIndex(0);  // 1200
        click(dialog, "BitBtn1");
    });
    menu_item("Settings1")->trigger();
    QVERIFY(!modal_left_open());

    const std::string port = portPick == 2 ? "COM3" : "COM4";
    QCOMPARE(MainForm->Reader->CommPort.GetPortName(), port);
    QCOMPARE(MainForm->Reader->CommPort.GetBaud(), 1200u);
    QCOMPARE(MainForm->Reader->CommPort.IsOpen(), opens);
    QCOMPARE(MainForm->Recovery->Trying(), !opens);
    if (opens) {
        QCOMPARE(Boxes.size(), 1);
        QCOMPARE(OtherDevice->Read(1), as_bytes("\r"));
        QVERIFY(OtherDevice->ReadFor(std::chrono::milliseconds(200)).empty());
        QCOMPARE(OtherDevice->LineRate(), 1200u);
        OtherDevice->Write(move_right(5));
        QTRY_COMPARE_WITH_TIMEOUT(memo_lines().size(), 6, kDeadlineMs);
        QCOMPARE(memo_lines().last(), move_right_line(5));
    } else {
        QCOMPARE(Boxes, QList<ShownBox>({message(kInUse), message(kInUse)}));
        QVERIFY(MainForm->Reader->Paused());
    }
    Finish();
    QCOMPARE(Setting("Port"), port);
    QCOMPARE(Setting("BaudRate"), std::string("1200"));
}

// A device path and a rate that the dialog's lists lack (the normal case for
// a USB adapter on Linux) survive OK when the user changed nothing, and
// survive a change of the other one: nothing of a working setting is lost.
void MainFormTest::okKeepsAPortAndRateTheListsDoNotHold_data() {
    QTest::addColumn<int>("baudPick");  // -1: left as shown
    QTest::addColumn<QString>("baud");
    QTest::newRow("nothing changed") << -1 << "38400";
    QTest::newRow("only the rate changed") << 3 << "9600";
}

void MainFormTest::okKeepsAPortAndRateTheListsDoNotHold() {
    QFETCH(int, baudPick);
    QFETCH(QString, baud);
    const QString path = QString::fromStdString(Device->SlavePath());
    WriteConfig(path, "38400", "1");
    Start();
    QCOMPARE(Device->Read(1), as_bytes("\r"));

    when_modal_shown([baudPick](QWidget* dialog) {
        if (baudPick >= 0) box_of(dialog, "BaudBox")->setCurrentIndex(baudPick);
        click(dialog, "BitBtn1");
    });
    menu_item("Settings1")->trigger();
    QVERIFY(!modal_left_open());

    // Reading goes on at the same device: it is woken twice again.
    QCOMPARE(Device->Read(2), as_bytes("\r\r"));
    QVERIFY(MainForm->Reader->CommPort.IsOpen());
    QCOMPARE(QString::fromStdString(MainForm->Reader->CommPort.GetPortName()), path);
    QCOMPARE(Device->LineRate(), baud.toUInt());
    QVERIFY(Boxes.isEmpty());
    Finish();
    QCOMPARE(QString::fromStdString(Setting("Port")), path);
    QCOMPARE(QString::fromStdString(Setting("BaudRate")), baud);
}

void MainFormTest::aboutDialogOpensAndCloses() {
    WriteConfig("COM1", "57600", "1");
    Start();
    QString title;
    when_modal_shown([&title](QWidget* dialog) {
        title = dialog->windowTitle();
        press_key(dialog, Qt::Key_Return);
    });
    menu_item("About1")->trigger();
    QVERIFY(!modal_left_open());
    QCOMPARE(title, QStringLiteral("About Penrelay"));
    // Destroyed when the handler returns.
    for (QWidget* window : QApplication::topLevelWidgets()) QVERIFY(window->objectName() != QStringLiteral("AboutDlg"));
}

// ---- the trace memo -------------------------------------------------------

void MainFormTest::traceLinesReachTheMemoInOrder() {
    WriteConfig("COM1", "57600", "1");
    Start();
    QStringList expected = memo_lines();
    Bytes stream;
    for (int dx = 1; dx < 64; ++dx) {
        const Bytes p = move_right(dx);
        stream.insert(stream.end(), p.begin(), p.end());
        expected << move_right_line(dx);
    }
    Device->Write(stream);
    QTRY_COMPARE_WITH_TIMEOUT(memo_lines().size(), expected.size(), kDeadlineMs);
    QCOMPARE(memo_lines(), expected);
    QCOMPARE(MainForm->DroppedTraceLines(), 0u);
}

// A long session keeps the memo at its limit: the five starting lines and
// the oldest trace lines go first.
void MainFormTest::memoKeepsTheNewestLines() {
    WriteConfig("COM1", "57600", "1");
    Start();
    QStringList all = memo_lines();
    Bytes stream;
    const int packets = TMainForm::MemoLineLimit + 100;
    for (int i = 0; i < packets; ++i) {
        const int dx = 1 + i % 63;
        const Bytes p = move_right(dx);
        stream.insert(stream.end(), p.begin(), p.end());
        all << move_right_line(dx);
    }
    // Left button down with no movement: a line that comes only once, last.
    stream.insert(stream.end(), {0x60, 0x00, 0x00});
    all << QStringLiteral("03,00,00");
    Device->Write(stream);

    QTRY_COMPARE_WITH_TIMEOUT(memo_lines().last(), QStringLiteral("03,00,00"), kDeadlineMs);
    const QStringList kept = memo_lines();
    QCOMPARE(kept.size(), TMainForm::MemoLineLimit);
    QCOMPARE(kept, all.mid(all.size() - TMainForm::MemoLineLimit));
}

// While the window's thread does nothing, the reader goes on decoding and
// queues what it can; what does not fit is counted, and the queue does not
// grow. Then the memo gets the queued lines in order.
void MainFormTest::stalledWindowDropsAndCountsTraceLines() {
    WriteConfig("COM1", "57600", "1");
    Start();
    const int packets = static_cast<int>(TraceLineQueue::Capacity) + 3000;
    QStringList all;
    Bytes stream;
    for (int i = 0; i < packets; ++i) {
        const int dx = 1 + i % 63;
        const Bytes p = move_right(dx);
        stream.insert(stream.end(), p.begin(), p.end());
        all << move_right_line(dx);
    }
    // From here until the memo is looked at, this thread handles no events.
    Device->Write(stream);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kDeadlineMs);
    while (MainForm->DroppedTraceLines() < 3000u && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    QCOMPARE(MainForm->DroppedTraceLines(), 3000u);

    QTRY_COMPARE_WITH_TIMEOUT(memo_lines().last(), all.at(static_cast<int>(TraceLineQueue::Capacity) - 1), kDeadlineMs);
    const QStringList kept = memo_lines();
    QCOMPARE(kept.size(), TMainForm::MemoLineLimit);
    QCOMPARE(kept,
             all.mid(static_cast<int>(TraceLineQueue::Capacity) - TMainForm::MemoLineLimit, TMainForm::MemoLineLimit));
}

void MainFormTest::hiddenButtons() {
    WriteConfig("COM1", "57600", "1");
    Start();
    show_main_window();
    QCOMPARE(Device->Read(1), as_bytes("\r"));

    qobject_cast<QPushButton*>(widget_of(*MainForm, "ButtonLoop"))->click();
    QCOMPARE(memo_lines(), QStringList({"M", "e", "m", "o", "1"}));
    QVERIFY(!MainForm->Reader->Paused());

    qobject_cast<QPushButton*>(widget_of(*MainForm, "ButtonClear"))->click();
    QCOMPARE(MainForm->Memo1->Lines.Text(), std::string());
    Device->Write(move_right(5));
    QTRY_COMPARE_WITH_TIMEOUT(memo_lines(), QStringList({move_right_line(5)}), kDeadlineMs);

    qobject_cast<QPushButton*>(widget_of(*MainForm, "Button1"))->click();
    QVERIFY(MainForm->Reader->Paused());
    QVERIFY(!MainForm->Reader->CommPort.IsOpen());
    QVERIFY(!Device->SlaveHeld());
    QVERIFY(!MainForm->Visible());
}

// ---- shutting down and errors ---------------------------------------------

// The settings are written only after the port is closed. Here the write
// fails (the folder is gone): the error box says so while the port is
// already closed, and the window is destroyed all the same.
void MainFormTest::portIsClosedBeforeSettingsAreWritten() {
    WriteConfig("COM1", "57600", "1");
    Start();
    QCOMPARE(Device->Read(1), as_bytes("\r"));
    QVERIFY(Device->SlaveHeld());
    const QString path = SettingsPath();
    QVERIFY(Folder->remove());

    bool portHeldWhileWriting = true;
    WhileBoxIsShown = [this, &portHeldWhileWriting] { portHeldWhileWriting = Device->SlaveHeld(); };
    Finish();
    QCOMPARE(Boxes, QList<ShownBox>({error_box("Unable to write to " + path + ".")}));
    QVERIFY(!portHeldWhileWriting);
    QCOMPARE(MainForm, nullptr);
}

// A serial failure that leaves a handler is named in the error box, and the
// window goes on working.
void MainFormTest::errorInAHandlerIsShownAndTheProgramGoesOn() {
    WriteConfig("COM1", "57600", "1");
    Start();
    run_event_handler([] {
        SetLastError(5);
        throw ECommError(ECommError::CloseFailed);
    });
    QCOMPARE(Boxes, QList<ShownBox>({error_box("Serial port error (system error 5): closing the port failed.")}));
    Device->Write(move_right(9));
    QTRY_COMPARE_WITH_TIMEOUT(memo_lines().last(), move_right_line(9), kDeadlineMs);
}

int main(int argc, char** argv) {
    // An invalid choice of backend: whatever desktop the tests run on, the
    // decoded events move no real pointer.
    qputenv("PENRELAY_POINTER", "none-while-testing");
    set_executable_path_for_testing("/opt/tools/penrelay");  // the title; each test moves it
    TApplication application(argc, argv);
    MainFormTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "mainform_test.moc"
