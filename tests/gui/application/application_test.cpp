// The application object over Qt: forms created with their reference set
// first, the error and message boxes, the one way into event handlers, and
// SIGTERM, SIGINT and SIGHUP closing the main window.
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <csignal>
#include <stdexcept>
#include <thread>
#include <vector>

#include "modal_driver.h"
#include "vcl/Application.h"
#include "vcl/EventDispatch.h"
#include "vcl/ExecutablePaths.h"
#include "vcl/MessageBoxes.h"
#include "vcl/TThread.h"
#include "vcl/WidgetSet.h"

namespace {

const TFormLayout& plain_layout() {
    static const TFormLayout layout{.Name = "Plain",
                                    .Caption = "Plain",
                                    .ClientWidth = 120,
                                    .ClientHeight = 80,
                                    .Font = {.Name = "MS Sans Serif", .Height = 11}};
    return layout;
}

class ProbeForm;
ProbeForm* Probe = nullptr;

// Notes whether its reference pointed at it while its constructor ran.
class ProbeForm : public TForm {
public:
    ProbeForm() : TForm(plain_layout()) { referenceWasSet = Probe == this; }
    bool referenceWasSet = false;
};

class FailingForm;
FailingForm* Failing = nullptr;
bool failingSawItself = false;

class FailingForm : public TForm {
public:
    FailingForm() : TForm(plain_layout()) {
        failingSawItself = Failing == this;
        throw Exception("cannot build");
    }
};

class PlainDialog : public TForm {
public:
    PlainDialog() : TForm(plain_layout()) {}
};

// An error type that the framework does not know, and a source naming it.
struct DeviceGone {};
std::optional<std::string> device_gone_message(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const DeviceGone&) {
        return std::string("The device went away");
    } catch (...) {
        return std::nullopt;
    }
}

struct ShownBox {
    QString objectName, caption, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    int buttons = 0;
};

// Records the next message box and closes it with its OK button.
ShownBox* record_next_box(ShownBox& box) {
    when_modal_shown([&box](QWidget* modal) {
        auto* shown = qobject_cast<QMessageBox*>(modal);
        if (shown == nullptr) return;
        box = {shown->objectName(), shown->windowTitle(), shown->text(), shown->icon(),
               static_cast<int>(shown->buttons().size())};
        shown->button(QMessageBox::Ok)->click();
    });
    return &box;
}

// Runs the application's loop, ended after a generous time if nothing else
// ends it; true if something else did.
bool run_until_closed() {
    bool timedOut = false;
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [&timedOut] {
        timedOut = true;
        QCoreApplication::exit(1);
    });
    guard.start(30000);
    Application->Run();
    return !timedOut;
}

}  // namespace

class ApplicationTest : public QObject {
    Q_OBJECT

private slots:
    void cleanup();
    void titleComesFromTheExecutableName();
    void createFormSetsTheReferenceFirst();
    void failedConstructorResetsTheReference();
    void errorBox_data();
    void errorBox();
    void plainMessageBox();
    void handlerErrors_data();
    void handlerErrors();
    void handlerWithoutErrorShowsNothing();
    void signalClosesTheMainWindow_data();
    void signalClosesTheMainWindow();
    void signalClosesAModalWindowFirst();
    void signalClosesAnOpenMenuFirst();
    void afterASignalNoFurtherWindowOpens();
    void workQueuedWhileQueuedWorkShowsABoxRunsInTheBoxsLoop();
};

void ApplicationTest::cleanup() { Application->DestroyComponents(); }

void ApplicationTest::titleComesFromTheExecutableName() { QCOMPARE(Application->Title, std::string("penrelay")); }

void ApplicationTest::createFormSetsTheReferenceFirst() {
    Application->CreateForm(Probe);
    QVERIFY(Probe != nullptr);
    QVERIFY(Probe->referenceWasSet);
    QCOMPARE(Application->MainForm(), static_cast<TForm*>(Probe));

    // Later forms are not the main window.
    ProbeForm* second = nullptr;
    Application->CreateForm(second);
    QCOMPARE(Application->MainForm(), static_cast<TForm*>(Probe));

    Application->DestroyComponents();
    QCOMPARE(Probe, nullptr);
    QCOMPARE(second, nullptr);
    QCOMPARE(Application->MainForm(), nullptr);
}

void ApplicationTest::failedConstructorResetsTheReference() {
    failingSawItself = false;
    try {
        Application->CreateForm(Failing);
        QFAIL("the constructor's error did not pass on");
    } catch (const Exception& error) {
        QCOMPARE(error.Message, std::string("cannot build"));
    }
    QVERIFY(failingSawItself);
    QCOMPARE(Failing, nullptr);
    QCOMPARE(Application->MainForm(), nullptr);
    // The next form created is the main window.
    Application->CreateForm(Probe);
    QCOMPARE(Application->MainForm(), static_cast<TForm*>(Probe));
}

void ApplicationTest::errorBox_data() {
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");
    QTest::newRow("full stop added") << "'abc' is not a valid integer value"
                                     << "'abc' is not a valid integer value.";
    QTest::newRow("full stop kept") << "Unable to write."
                                    << "Unable to write.";
    QTest::newRow("after a bracket none") << "error (5)"
                                          << "error (5)";
}

void ApplicationTest::errorBox() {
    QFETCH(QString, message);
    QFETCH(QString, shown);
    ShownBox box;
    record_next_box(box);
    Application->ShowException(Exception(message.toStdString()));
    QVERIFY(!modal_left_open());
    QCOMPARE(box.objectName, QStringLiteral("ErrorBox"));
    QCOMPARE(box.caption, QStringLiteral("penrelay"));
    QCOMPARE(box.text, shown);
    QCOMPARE(box.icon, QMessageBox::Critical);
    QCOMPARE(box.buttons, 1);
}

void ApplicationTest::plainMessageBox() {
    ShownBox box;
    record_next_box(box);
    ShowMessage("Error opening comm port.");
    QVERIFY(!modal_left_open());
    QCOMPARE(box.objectName, QStringLiteral("MessageBox"));
    QCOMPARE(box.caption, QStringLiteral("penrelay"));
    QCOMPARE(box.text, QStringLiteral("Error opening comm port."));
    QCOMPARE(box.icon, QMessageBox::NoIcon);
    QCOMPARE(box.buttons, 1);
}

enum class Thrown { FrameworkError, ConversionError, SourcedError, StandardError, Unknown };
Q_DECLARE_METATYPE(Thrown)

void ApplicationTest::handlerErrors_data() {
    QTest::addColumn<Thrown>("thrown");
    QTest::addColumn<QString>("shown");
    QTest::newRow("Exception") << Thrown::FrameworkError << "Unable to write to /x/penrelay.INI.";
    QTest::newRow("EConvertError") << Thrown::ConversionError << "'fast' is not a valid integer value.";
    QTest::newRow("a type a source names") << Thrown::SourcedError << "The device went away.";
    QTest::newRow("std::exception") << Thrown::StandardError << "An unexpected error occurred: lost.";
    QTest::newRow("anything else") << Thrown::Unknown << "An unexpected error occurred.";
}

// Entered the way Qt enters our handlers, from a signal of the event loop;
// the loop goes on to the next event afterwards.
void ApplicationTest::handlerErrors() {
    QFETCH(Thrown, thrown);
    QFETCH(QString, shown);
    add_error_message_source(&device_gone_message);
    add_error_message_source(&device_gone_message);

    ShownBox box;
    record_next_box(box);
    bool returned = false;
    bool nextEventRan = false;
    QTimer::singleShot(0, [&] {
        run_event_handler([thrown] {
            switch (thrown) {
            case Thrown::FrameworkError: throw Exception("Unable to write to /x/penrelay.INI");
            case Thrown::ConversionError: StrToInt("fast"); break;
            case Thrown::SourcedError: throw DeviceGone{};
            case Thrown::StandardError: throw std::runtime_error("lost");
            case Thrown::Unknown: throw 42;
            }
        });
        returned = true;
    });
    QTimer::singleShot(0, [&] { nextEventRan = true; });
    QTRY_VERIFY_WITH_TIMEOUT(returned && nextEventRan, 30000);
    QVERIFY(!modal_left_open());
    QCOMPARE(box.objectName, QStringLiteral("ErrorBox"));
    QCOMPARE(box.text, shown);
}

void ApplicationTest::handlerWithoutErrorShowsNothing() {
    bool ran = false;
    run_event_handler([&ran] { ran = true; });
    QVERIFY(ran);
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
}

void ApplicationTest::signalClosesTheMainWindow_data() {
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGTERM") << SIGTERM;
    QTest::newRow("SIGINT") << SIGINT;
    QTest::newRow("SIGHUP") << SIGHUP;
}

void ApplicationTest::signalClosesTheMainWindow() {
    QFETCH(int, signal);
    Application->CreateForm(Probe);
    QTimer::singleShot(0, [signal] { ::raise(signal); });
    QVERIFY2(run_until_closed(), "the signal did not end the message loop");
    QVERIFY(!Probe->Visible());
}

// A modal dialog in front of the main window would keep the loop going: it
// is closed as Cancel would close it, and then the main window.
void ApplicationTest::signalClosesAModalWindowFirst() {
    Application->CreateForm(Probe);
    TModalResult result = mrNone;
    QTimer::singleShot(0, [&result] {
        PlainDialog dialog;
        when_modal_shown([](QWidget*) { ::raise(SIGTERM); });
        result = dialog.ShowModal();
    });
    QVERIFY2(run_until_closed(), "the signal did not end the message loop");
    QCOMPARE(result, mrCancel);
    QVERIFY(!Probe->Visible());
}

// A menu open over the main window (a context menu, a menu of the menu
// bar) runs a loop of its own, which would keep the program going: it is
// closed as well.
void ApplicationTest::signalClosesAnOpenMenuFirst() {
    Application->CreateForm(Probe);
    Probe->Show();
    bool menuReturned = false;
    QTimer::singleShot(0, [&menuReturned] {
        QMenu menu;
        menu.addAction(QStringLiteral("Scroll here"));
        // Once the menu's own loop runs.
        QTimer::singleShot(0, [] { ::raise(SIGTERM); });
        menu.exec(QPoint(10, 10));
        menuReturned = true;
    });
    QVERIFY2(run_until_closed(), "the signal did not end the message loop");
    QVERIFY(menuReturned);
    QVERIFY(!Probe->Visible());
}

// The handler under way when the signal came goes on to its end, but no
// window opens any more: a further dialog ends at once as Cancel would end
// it, and a message box is not shown (its text goes to standard error).
void ApplicationTest::afterASignalNoFurtherWindowOpens() {
    Application->CreateForm(Probe);
    TModalResult first = mrNone, second = mrNone;
    bool handlerReturned = false;
    QTimer::singleShot(0, [&] {
        PlainDialog dialog;
        when_modal_shown([](QWidget*) { ::raise(SIGTERM); });
        first = dialog.ShowModal();
        ShowMessage("Error opening comm port.");
        ShowErrorBox("Unable to write to /x/penrelay.INI");
        PlainDialog another;
        second = another.ShowModal();
        handlerReturned = true;
    });
    QVERIFY2(run_until_closed(), "a window opened after the signal kept the program running");
    QVERIFY(handlerReturned);
    QCOMPARE(first, mrCancel);
    QCOMPARE(second, mrCancel);
    QVERIFY(!Probe->Visible());
}

// Work queued from another thread while earlier queued work shows a message
// box (the news of a lost device, with more news waiting behind it) runs in
// the box's loop: the end of the session, say, cannot wait for the user to
// close the box.
void ApplicationTest::workQueuedWhileQueuedWorkShowsABoxRunsInTheBoxsLoop() {
    bool laterRan = false, ranWhileTheBoxWasUp = false, waitingRan = false;
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { WidgetSet().CloseMessageBoxes(); });
    TThread::Queue(nullptr, [&] {
        std::thread other([&] {
            TThread::Queue(nullptr, [&] {
                laterRan = true;
                WidgetSet().CloseMessageBoxes();
            });
        });
        guard.start(30000);
        ShowMessage("Lost the comm port /dev/ttyUSB0: Input/output error. Reading resumes when it is back.");
        guard.stop();
        other.join();
        ranWhileTheBoxWasUp = laterRan;
    });
    TThread::Queue(nullptr, [&] { waitingRan = true; });
    QTRY_VERIFY_WITH_TIMEOUT(laterRan && waitingRan, 60000);
    QVERIFY2(ranWhileTheBoxWasUp, "the work waited until the box was closed");
}

int main(int argc, char** argv) {
    set_executable_path_for_testing("/opt/tools/penrelay");
    TApplication application(argc, argv);
    application.Initialize();
    ApplicationTest test;
    // QtTest's crash handler would take the signals that these tests send.
    std::vector<char*> args(argv, argv + argc);
    char noCrashHandler[] = "-nocrashhandler";
    args.push_back(noCrashHandler);
    return QTest::qExec(&test, static_cast<int>(args.size()), args.data());
}

#include "application_test.moc"
