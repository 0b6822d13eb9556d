#include "app/MainForm.h"

#include "app/CommErrorMessage.h"
#include "app/MainFormLayout.h"
#include "app/ReadingRecovery.h"
#include "dialogs/DlgAbout.h"
#include "dialogs/commsettings.h"
#include "serial/BackgroundCommThread.h"
#include "vcl/EventDispatch.h"
#include "vcl/ExecutablePaths.h"
#include "vcl/MessageBoxes.h"
#include "vcl/SysUtils.h"
#include "vcl/TThread.h"

TMainForm* MainForm = nullptr;

namespace {

const char* const Section = "config";

}  // namespace

TMainForm::TMainForm(TComponent* owner)
    : TForm(main_form_layout(), owner),
      ButtonLoop(Find<TButton>("ButtonLoop")),
      Memo1(Find<TMemo>("Memo1")),
      ButtonClear(Find<TButton>("ButtonClear")),
      ScrollBarSpeed(Find<TScrollBar>("ScrollBarSpeed")),
      MainMenu1(Find<TMainMenu>("MainMenu1")),
      Settings1(Find<TMenuItem>("Settings1")),
      Menu1(Find<TMenuItem>("Menu1")),
      About1(Find<TMenuItem>("About1")),
      Label1(Find<TLabel>("Label1")),
      Button1(Find<TButton>("Button1")),
      Image1(Find<TImage>("Image1")),
      TraceTimer(new TTimer(this)) {
    // The form from its stored layout, its handlers bound. The texts start
    // empty and the decoder block zero.
    Publish<TMainForm>({
        {"ScrollBarSpeedChange", &TMainForm::ScrollBarSpeedChange},
        {"Settings1Click", &TMainForm::Settings1Click},
        {"About1Click", &TMainForm::About1Click},
        {"ButtonLoopClick", &TMainForm::ButtonLoopClick},
        {"ButtonClearClick", &TMainForm::ButtonClearClick},
        {"Button1Click", &TMainForm::Button1Click},
    });
    Memo1->Lines.SetLimit(MemoLineLimit);
    TraceTimer->Interval = TraceInterval;
    TraceTimer->OnTimer = [this](TObject*) { AddTraceLinesToMemo(); };
    add_error_message_source(&comm_error_message_of);
    SetTraceSink(this);

    IniFile = std::make_unique<TIniFile>(settings_files(executable_path()));
    LoadSettings();
    // The text as read, not ScaleFactor: the scroll bar clamps it, and calls
    // ScrollBarSpeedChange only if that moves it off 1.
    ScrollBarSpeed->Position = StrToInt(ScaleText);

    Reader = std::make_unique<TBackgroundCommThread>(
        *this, [](const std::string& text) { ShowMessage(text); },
        [this](const TReadingLoss& loss) { run_event_handler([this, &loss] { Recovery->Lost(loss); }); });
    Recovery = std::make_unique<TReadingRecovery>(this, *Reader);
    // The port is still closed: this only stores rate and name. A rate that
    // is no number fails here, before anything was opened.
    Reader->Reconfigure(static_cast<std::uint32_t>(StrToInt(BaudText)), PortText);
    // Last, with everything set: from here on the reader's thread may run
    // the decoder. A port that does not open is tried again.
    Recovery->Start([this] { Reader->StartReading(); });
}

TMainForm::~TMainForm() { BeforeDestruction(); }

void TMainForm::BeforeDestruction() {
    if (!Reader) return;  // done already
    Recovery.reset();
    if (!Reader->Paused()) {
        Reader->Terminate();
        Reader->WaitFor();
    }
    Reader.reset();  // closes the port
    // The reader is gone: no trace line comes any more, and none queued
    // must reach the memo while the window goes.
    TThread::RemoveQueuedEvents(this);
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

void TMainForm::ScrollBarSpeedChange(TObject*) {
    const int position = ScrollBarSpeed->Position;
    ScaleFactor = position;
    ScaleText = IntToStr(position);
}

void TMainForm::Settings1Click(TObject*) {
    auto dialog = std::make_unique<TCommSettingsForm>();
    dialog->ShowPort(Reader->CommPort.GetPortName());
    dialog->ShowBaud(static_cast<std::int32_t>(Reader->CommPort.GetBaud()));
    if (dialog->ShowModal() != mrOk) return;

    const std::int32_t baud = dialog->ChosenBaud();
    const std::string port = dialog->ChosenPort();
    Reader->Reconfigure(static_cast<std::uint32_t>(baud), port);
    BaudText = IntToStr(baud);
    PortText = port;
    // A port that was open Reconfigure has reopened already: this sends the
    // device its wake-up byte once more (or reports a failed open once
    // more). One that was closed (a failed start, a device gone) opens now.
    // Either way the tries go on while it does not.
    Recovery->Start([this] { Reader->StartReading(); });
}

void TMainForm::About1Click(TObject*) {
    auto dialog = std::make_unique<TAboutDlg>();
    dialog->ShowModal();
}

void TMainForm::ButtonLoopClick(TObject*) {}

void TMainForm::ButtonClearClick(TObject*) { Memo1->Lines.Clear(); }

void TMainForm::Button1Click(TObject*) {
    Recovery->Stop();
    Reader->StopReading();
    Reader->Pause();
    MainForm->Close();
}

// The reader's thread: queue the line and, unless the window's thread knows
// of waiting lines already, tell it so. Neither step waits for the window's
// thread.
void TMainForm::PostTraceLine(const char* line) noexcept {
    TraceLines.Push(line);
    if (!TraceLinesAnnounced.exchange(true)) TThread::Queue(this, [this] { TraceTimer->Enabled = true; });
}

// The window's thread, at each tick while lines come: the lines to Memo1.
// A tick that finds none switches the timer off; the next line switches it
// on again.
void TMainForm::AddTraceLinesToMemo() {
    // Cleared before draining: a line queued after this point finds the
    // flag down and announces itself again.
    TraceLinesAnnounced.store(false);
    const std::size_t taken = TraceLines.Drain([this](const char* line) { Memo1->Lines.Add(line); });
    if (taken > 0)
        TraceLinesAnnounced.store(true);  // more may follow: the timer keeps ticking
    else
        TraceTimer->Enabled = false;
}
