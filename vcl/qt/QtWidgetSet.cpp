#include "vcl/qt/QtWidgetSet.h"

#include <QApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QFont>
#include <QIcon>
#include <QMessageBox>
#include <QThread>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <unistd.h>

#include "platform/wayland_display.h"
#include "platform/x_display.h"

#include "vcl/Application.h"
#include "vcl/TThread.h"
#include "vcl/qt/CloseSignals.h"
#include "vcl/qt/PointerBacklogFilter.h"
#include "vcl/qt/QtForm.h"

TWidgetSet& WidgetSet() { return vcl_qt::QtWidgetSet::Instance(); }

namespace vcl_qt {

namespace {

// The layouts name the Windows sans fonts. Where they are missing, fonts with
// the same metrics keep the text to its designed size; the desktop's default
// sans (DejaVu Sans, as a rule) runs wider.
void substitute_windows_fonts() {
    const QStringList sameMetrics = {QStringLiteral("Arial"), QStringLiteral("Liberation Sans"),
                                     QStringLiteral("Arimo")};
    QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"), sameMetrics);
    QFont::insertSubstitutions(QStringLiteral("Microsoft Sans Serif"), sameMetrics);
}

// Without a display Qt ends the process from inside its own start (abort,
// status 134, "Reinstalling the application may fix this problem"). Say
// what is missing instead, before Qt can. An X display or a Wayland
// compositor will do; where only the compositor answers, Qt is told to use
// it (its own default would try X first and give up). Gives the platform
// plugin to ask for, or nothing to leave the choice to Qt.
std::string require_a_display() {
    auto value = [](const char* name) {
        const char* v = std::getenv(name);
        return std::string(v != nullptr ? v : "");
    };
    const std::string platform = value("QT_QPA_PLATFORM");
    const bool xNamed = platform.rfind("xcb", 0) == 0, waylandNamed = platform.rfind("wayland", 0) == 0;
    // Another platform plugin (offscreen, vnc, ...) was asked for by name.
    if (!platform.empty() && !xNamed && !waylandNamed) return {};
    const std::string display = value("DISPLAY"), wayland = value("WAYLAND_DISPLAY");

    std::string xWhy = "DISPLAY is not set";
    if (!display.empty() && !waylandNamed) {
        const std::optional<XDisplayProblem> problem = x_display_problem(display, std::chrono::seconds(3));
        if (!problem) return {};
        xWhy = "cannot connect to DISPLAY " + display +
               (*problem == XDisplayProblem::NoAnswer ? " (it does not answer)" : "");
    }
    std::string waylandWhy = "WAYLAND_DISPLAY is not set";
    if (!wayland.empty() && !xNamed) {
        const std::optional<std::string> problem = wayland_display_problem(wayland, value("XDG_RUNTIME_DIR"));
        if (!problem) return platform.empty() ? "wayland" : std::string();
        waylandWhy = "cannot connect to the Wayland display " + wayland + " (" + *problem + ")";
    }
    if (xNamed) throw Exception("no X display (QT_QPA_PLATFORM=" + platform + "): " + xWhy);
    if (waylandNamed) throw Exception("no Wayland display (QT_QPA_PLATFORM=" + platform + "): " + waylandWhy);
    throw Exception("no display: " + xWhy + ", and " + waylandWhy + "; start Penrelay from a desktop session");
}

// Qt's platform plugins end the process themselves when their connection to
// the window system breaks, the X server or the compositor gone: the X
// plugin calls exit(1), also from Xlib's I/O error handler, the Wayland one
// _exit(1). Each says so first, in a warning; that warning is the end of the
// session. Caught there, before the exit and its handlers have undone
// anything, the program ends the normal way instead: on the main thread
// inside a message loop (the main one, a modal window's or a message box's)
// from the warning itself; the plugin's own thread asks the main thread to,
// and gives it a few seconds to do so. Both may see the connection break:
// once the main thread has begun the end, a warning on another thread waits
// for it as well, or the plugin's exit would cut it short.
enum class SessionEnd { NotWatched, Watched, Ending };
std::atomic<SessionEnd> session_end_state{SessionEnd::NotWatched};
void (*session_end)() = nullptr;  // set while not watched
std::thread::id main_thread;

bool end_session_here() {
    if (std::this_thread::get_id() != main_thread || QThread::currentThread()->loopLevel() == 0) return false;
    // Once: whatever ends it must not start it again.
    SessionEnd watched = SessionEnd::Watched;
    if (!session_end_state.compare_exchange_strong(watched, SessionEnd::Ending)) return false;
    session_end();
    return true;
}

bool says_the_connection_broke(const QString& message) {
    return message.startsWith(QLatin1String("The X11 connection broke")) ||
           message.startsWith(QLatin1String("The Wayland connection"));
}

QtMessageHandler previous_message_handler = nullptr;

void watch_messages(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (previous_message_handler != nullptr) previous_message_handler(type, context, message);
    if (!says_the_connection_broke(message)) return;
    if (session_end_state.load() == SessionEnd::NotWatched || end_session_here()) return;
    if (session_end_state.load() == SessionEnd::Watched) TThread::Queue(nullptr, [] { end_session_here(); });
    std::this_thread::sleep_for(std::chrono::seconds(5));
}

void check_synchronize_soon() {
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, &TThread::CheckSynchronize, Qt::QueuedConnection);
}

}  // namespace

QFont qfont_of(const TFont& font) {
    QFont f(QString::fromStdString(font.Name));
    // The character height in pixels, whatever logical dpi the screen
    // reports, keeps the text where it was designed to be.
    f.setPixelSize(font.Height);
    f.setUnderline(font.Underline);
    return f;
}

QColor qcolor_of(TColor color) {
    switch (color) {
    case TColor::clBlue: return QColor(0, 0, 255);
    case TColor::clBtnFace: return QApplication::palette().color(QPalette::Window);
    case TColor::clWindowText: break;
    }
    return QApplication::palette().color(QPalette::WindowText);
}

QtFormWindow& form_window(TFormPeer& peer) { return dynamic_cast<QtFormWindow&>(peer); }

QtWidgetSet& QtWidgetSet::Instance() {
    static QtWidgetSet* const widgets = new QtWidgetSet;
    return *widgets;
}

QtWidgetSet::QtWidgetSet() = default;
QtWidgetSet::~QtWidgetSet() = default;

void QtWidgetSet::Initialize(const std::string& programName) {
    if (!App) {
        const std::string platform = require_a_display();
        // For the start of Qt alone: the programs Penrelay starts (the web
        // browser) choose for themselves.
        if (!platform.empty()) qputenv("QT_QPA_PLATFORM", QByteArray::fromStdString(platform));
        // The windows are small, drawn as well through plain requests as
        // through the X server's shared memory, whose segment for each new
        // window (each menu that opens) is passed as a descriptor: under a
        // flood of input events that passing failed now and then, and broke
        // the connection.
        const bool sharedMemoryChosen = qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM");
        if (!sharedMemoryChosen) qputenv("QT_XCB_NO_MITSHM", "1");
        ProgramName = programName;
        Argc = 1;
        Argv[0] = ProgramName.data();
        App = std::make_unique<QApplication>(Argc, Argv);
        if (!platform.empty()) qunsetenv("QT_QPA_PLATFORM");
        if (!sharedMemoryChosen) qunsetenv("QT_XCB_NO_MITSHM");
        InputFilter = install_pointer_backlog_filter();
    }
    // The message loop ends when the application says so (its main window
    // closed), not when Qt sees no window left.
    QApplication::setQuitOnLastWindowClosed(false);
    substitute_windows_fonts();
    // Desktops match the windows to the program's desktop entry by this.
    QGuiApplication::setDesktopFileName(QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName());
    TThread::SetWakeMainThread(&check_synchronize_soon);
    TerminateAsked = false;
}

void QtWidgetSet::SetApplicationIcon(const TPictureData& picture) {
    QImage image;
    image.loadFromData(picture.Bytes.data(), static_cast<int>(picture.Bytes.size()));
    QApplication::setWindowIcon(QIcon(QPixmap::fromImage(image)));
}

void QtWidgetSet::Finalize() {
    TThread::SetWakeMainThread(nullptr);
    session_end_state = SessionEnd::NotWatched;
    Signals.reset();
    InputFilter.reset();
    App.reset();
}

void QtWidgetSet::WatchCloseRequests(void (*onRequest)()) {
    if (!Signals) Signals = std::make_unique<CloseSignals>([onRequest] { onRequest(); });
}

void QtWidgetSet::WatchSessionEnd(void (*onEnd)()) {
    static const bool installed = [] {
        previous_message_handler = qInstallMessageHandler(&watch_messages);
        return true;
    }();
    (void)installed;
    main_thread = std::this_thread::get_id();
    session_end_state = SessionEnd::NotWatched;
    session_end = onEnd;
    if (onEnd != nullptr) session_end_state = SessionEnd::Watched;
}

void QtWidgetSet::EndProcess() {
    std::fflush(nullptr);
    ::_exit(0);
}

void QtWidgetSet::RunMessageLoop() {
    if (TerminateAsked) {
        TerminateAsked = false;
        return;
    }
    // A loop of our own, so that ending it leaves a modal window's loop
    // (which QCoreApplication::quit would end too) alone.
    // Work queued before the loop woke it already: it runs from inside.
    QEventLoop loop;
    MainLoop = &loop;
    loop.exec();
    MainLoop = nullptr;
    TerminateAsked = false;
}

void QtWidgetSet::Terminate() {
    // Asked from inside a window's own loop before the main loop runs (a
    // message box shown from queued work), exit() would be forgotten when
    // exec() starts; the flag is not.
    TerminateAsked = true;
    if (MainLoop != nullptr) MainLoop->exit();
}

void QtWidgetSet::WakeMainThread() { check_synchronize_soon(); }

void QtWidgetSet::ShowMessageBox(TMessageBoxKind kind, const std::string& caption, const std::string& text) {
    const bool error = kind == TMessageBoxKind::Error;
    QMessageBox box(error ? QMessageBox::Critical : QMessageBox::NoIcon, QString::fromStdString(caption),
                    QString::fromStdString(text), QMessageBox::Ok);
    // Object names let whoever drives the program (tests, accessibility
    // tools) tell the two kinds apart.
    box.setObjectName(error ? QStringLiteral("ErrorBox") : QStringLiteral("MessageBox"));
    box.setTextFormat(Qt::PlainText);
    OpenBoxes.insert(&box);
    box.exec();
    OpenBoxes.remove(&box);
}

void QtWidgetSet::CloseMessageBoxes() {
    for (QMessageBox* box : std::as_const(OpenBoxes)) box->reject();
    // A menu's own loop (QMenu::exec) ends when its menu closes.
    while (QWidget* popup = QApplication::activePopupWidget())
        if (!popup->close()) break;
}

std::unique_ptr<TFormPeer> QtWidgetSet::CreateForm(TForm& form) { return std::make_unique<QtForm>(form); }

}  // namespace vcl_qt
