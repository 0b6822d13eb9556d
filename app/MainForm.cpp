#include "app/MainForm.h"

#include <QAction>
#include <QCoreApplication>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStringList>

#include "app/CommErrorMessage.h"
#include "dialogs/DlgAbout.h"
#include "dialogs/commsettings.h"
#include "serial/BackgroundCommThread.h"
#include "ui_MainForm.h"
#include "vcl/EventDispatch.h"
#include "vcl/ExecutablePaths.h"
#include "vcl/MessageBoxes.h"
#include "vcl/SysUtils.h"

TMainForm* MainForm = nullptr;

namespace {

const char* const Section = "config";

// Posted to the window when trace lines wait in the queue.
const QEvent::Type TraceLinesWaiting = static_cast<QEvent::Type>(QEvent::registerEventType());

// Binds a component's event to a handler of the form, entered through the
// event dispatch like every handler of ours.
template <class Component, class Signal>
void bind(TMainForm* form, Component* component, Signal signal, void (TMainForm::*handler)(QObject*)) {
    QObject::connect(component, signal, form, [form, component, handler] {
        run_event_handler([form, component, handler] { (form->*handler)(component); });
    });
}

}  // namespace

TMainForm::TMainForm(QWidget* owner) : TForm(owner), ui(std::make_unique<Ui::MainForm>()) {
    // The form from its stored layout, its handlers bound. The texts start
    // empty and the decoder block zero.
    ui->setupUi(this);
    Loaded();
    ui->Memo1->setMaximumBlockCount(MemoLineLimit);
    add_error_message_source(&comm_error_message_of);
    bind(this, ui->ScrollBarSpeed, &QScrollBar::valueChanged, &TMainForm::ScrollBarSpeedChange);
    bind(this, ui->Settings1, &QAction::triggered, &TMainForm::Settings1Click);
    bind(this, ui->About1, &QAction::triggered, &TMainForm::About1Click);
    bind(this, ui->ButtonLoop, &QPushButton::clicked, &TMainForm::ButtonLoopClick);
    bind(this, ui->ButtonClear, &QPushButton::clicked, &TMainForm::ButtonClearClick);
    bind(this, ui->Button1, &QPushButton::clicked, &TMainForm::Button1Click);
    SetTraceSink(this);

    IniFile = std::make_unique<TIniFile>(settings_files(executable_path()));
    LoadSettings();
    // The text as read, not ScaleFactor: the scroll bar clamps it, and calls
    // ScrollBarSpeedChange only if that moves it off 1.
    ui->ScrollBarSpeed->setValue(StrToInt(ScaleText));

    Reader = std::make_unique<TBackgroundCommThread>(*this, [](const std::string& text) { ShowMessage(text); });
    // The port is still closed: this only stores rate and name. A rate that
    // is no number fails here, before anything was opened.
    Reader->Reconfigure(static_cast<std::uint32_t>(StrToInt(BaudText)), PortText);
    // Last, with everything set: from here on the reader's thread may run
    // the decoder.
    Reader->StartReading();
}

TMainForm::~TMainForm() {
    if (!Reader->Paused()) {
        Reader->Terminate();
        Reader->WaitFor();
    }
    Reader.reset();  // closes the port
    // Nothing can catch an error here: it is shown, and the program ends as
    // it would have.
    run_event_handler([this] { SaveSettings(); });
    IniFile.reset();
}

void TMainForm::LoadSettings() {
    PortText = IniFile->ReadString(Section, "Port", "COM1");
    BaudText = IniFile->ReadString(Section, "BaudRate", "57600");
    ScaleText = IniFile->ReadString(Section, "ScalingFactor", "1");
    std::int32_t factor = StrToInt(ScaleText);
    if (factor == 0) factor = 1;
    if (factor > 10) factor = 10;
    ScaleFactor = factor;
}

void TMainForm::SaveSettings() {
    IniFile->WriteString(Section, "Port", PortText);
    IniFile->WriteString(Section, "BaudRate", BaudText);
    IniFile->WriteString(Section, "ScalingFactor", ScaleText);
}

void TMainForm::ScrollBarSpeedChange(QObject*) {
    const int position = ui->ScrollBarSpeed->value();
    ScaleFactor = position;
    ScaleText = IntToStr(position);
}

void TMainForm::Settings1Click(QObject*) {
    auto dialog = std::make_unique<TCommSettingsForm>();
    dialog->ShowPort(QString::fromStdString(Reader->CommPort.GetPortName()));
    dialog->ShowBaud(static_cast<std::int32_t>(Reader->CommPort.GetBaud()));
    if (dialog->ShowModal() != mrOk) return;

    const bool wasReading = Reader->CommPort.IsOpen();
    const std::int32_t baud = dialog->ChosenBaud();
    const std::string port = dialog->ChosenPort().toStdString();
    Reader->Reconfigure(static_cast<std::uint32_t>(baud), port);
    BaudText = IntToStr(baud);
    PortText = port;
    // Reconfigure has reopened the port already; this sends the device its
    // wake-up byte once more (or reports a failed open once more). A choice
    // made while stopped waits for the next start of the program.
    if (wasReading) Reader->StartReading();
}

void TMainForm::About1Click(QObject*) {
    auto dialog = std::make_unique<TAboutDlg>();
    dialog->ShowModal();
}

void TMainForm::ButtonLoopClick(QObject*) {}

void TMainForm::ButtonClearClick(QObject*) { ui->Memo1->clear(); }

void TMainForm::Button1Click(QObject*) {
    Reader->StopReading();
    Reader->Pause();
    MainForm->close();
}

QPlainTextEdit* TMainForm::Memo1() const { return ui->Memo1; }

QScrollBar* TMainForm::ScrollBarSpeed() const { return ui->ScrollBarSpeed; }

// The reader's thread: queue the line and, unless an announcement is on its
// way already, post one. Neither step waits for the window's thread.
void TMainForm::PostTraceLine(const char* line) noexcept {
    TraceLines.Push(line);
    if (!TraceLinesAnnounced.exchange(true)) QCoreApplication::postEvent(this, new QEvent(TraceLinesWaiting));
}

bool TMainForm::event(QEvent* e) {
    if (e->type() != TraceLinesWaiting) return TForm::event(e);
    AddTraceLinesToMemo();
    return true;
}

void TMainForm::AddTraceLinesToMemo() {
    // Cleared before draining: a line queued after this point finds the
    // flag down and announces itself again.
    TraceLinesAnnounced.store(false);
    QStringList lines;
    TraceLines.Drain([&lines](const char* line) { lines.append(QString::fromLatin1(line)); });
    if (!lines.isEmpty()) ui->Memo1->appendPlainText(lines.join(QLatin1Char('\n')));
}
