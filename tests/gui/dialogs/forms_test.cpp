// Form services that the main window relies on beyond the dialogs: a menu
// bar above the client area, minimise and close boxes without a maximise
// box, a fixed size, and no closing on Esc when shown as a main window.
#include <QLabel>
#include <QMenuBar>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include "form_inspection.h"
#include "modal_driver.h"
#include "vcl/Application.h"
#include "vcl/Forms.h"
#include "vcl/qt/QtAccess.h"
#include "vcl/qt/QtForm.h"
#include "vcl_test_main.h"

namespace {

// A form laid out like the program's main window.
const TFormLayout& main_like_layout() {
    using K = TComponentKind;
    // Built on the first call and kept until the program ends, so the reference handed to each
    // form stays valid. The initializers have to follow the order in which the members are
    // declared. ClientHeight leaves out the menu bar, as the size checks in
    // menuBarSitsAboveTheClientArea() show.
    static const TFormLayout layout{
        .Name = "MainLikeForm",
        .Caption = "Main",
        .BorderStyle = TBorderStyle::bsSingle,
        .BorderIcons = biSystemMenu | biMinimize,
        .Left = 473,
        .Top = 257,
        .ClientWidth = 252,
        .ClientHeight = 101,
        .Font = {.Name = "MS Sans Serif", .Height = 11},
        .Menu = "MainMenu1",
        .Components =
            {
                {.Kind = K::ScrollBar,
                 .Name = "ScrollBarSpeed",
                 .Left = 24,
                 .Top = 64,
                 .Width = 201,
                 .Height = 17,
                 .TabOrder = 0,
                 .Min = 1,
                 .Max = 10,
                 .Position = 1},
                {.Kind = K::MainMenu, .Name = "MainMenu1"},
                {.Kind = K::MenuItem, .Name = "Menu1", .Parent = "MainMenu1", .Caption = "Menu"},
                {.Kind = K::MenuItem, .Name = "Item1", .Parent = "Menu1", .Caption = "Item"},
                {.Kind = K::Label,
                 .Name = "Label1",
                 .Left = 24,
                 .Top = 40,
                 .Width = 52,
                 .Height = 20,
                 .Caption = "Scaling",
                 .Font = TFont{.Name = "Microsoft Sans Serif", .Height = 16}},
            },
    };
    return layout;
}

class MainLikeForm : public TForm {
public:
    MainLikeForm() : TForm(main_like_layout()) {}
};

// The application sets it back to null when it destroys the form, so it
// must outlive the test, as a program's form pointers do.
MainLikeForm* MainLike = nullptr;

// Where the client area begins inside the window. The cast is to a reference, so a peer of another
// type throws std::bad_cast and does not give null.
QPoint client_origin(const TForm& form) { return dynamic_cast<const vcl_qt::QtForm&>(*form.Peer()).clientOrigin(); }

}  // namespace

class FormsTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this after each test function. It destroys what CreateForm() handed to the
    // application; the forms that tests keep on the stack are gone by then.
    void cleanup() { Application->DestroyComponents(); }
    void menuBarSitsAboveTheClientArea();
    void titleBarHasMinimiseAndCloseOnly();
    void opensAtItsDesignedPosition();
    void escDoesNotCloseAFormWithoutCancelButton();
    void closeRequestClosesAModelessForm();
    void closingTheMainWindowEndsTheApplication();
};

void FormsTest::menuBarSitsAboveTheClientArea() {
    MainLikeForm form;
    QWidget* window = vcl_qt::qt_widget(form);
    auto* menuBar = window->findChild<QMenuBar*>("MainMenu1");
    // The height depends on style and font, so it is measured and the expected places are worked
    // out from it. With a bar of 22 pixels, Label1 belongs at 24,62 and the window is 123 high.
    const int bar = menuBar->height();
    QVERIFY(bar > 0);
    QCOMPARE(client_origin(form), QPoint(0, bar));
    QCOMPARE(menuBar->geometry(), QRect(0, 0, 252, bar));
    QCOMPARE(widget_of(form, "Label1")->pos(), client_origin(form) + QPoint(24, 40));
    QCOMPARE(widget_of(form, "ScrollBarSpeed")->geometry(),
             QRect(client_origin(form) + QPoint(24, 64), QSize(201, 17)));
    QCOMPARE(window->size(), QSize(252, 101 + bar));
    // Equal limits are what keeps the user from resizing the window.
    QCOMPARE(window->minimumSize(), window->maximumSize());
    QCOMPARE(widget_of(form, "Label1")->font().pixelSize(), 16);  // 12 points at 96 dpi
    QCOMPARE(widget_of(form, "ScrollBarSpeed")->font().pixelSize(), 11);
}

void FormsTest::titleBarHasMinimiseAndCloseOnly() {
    MainLikeForm form;
    const Qt::WindowFlags flags = vcl_qt::qt_widget(form)->windowFlags();
    // Compares the whole type: Qt::Dialog contains the bit of Qt::Window, so testing for that bit
    // alone would accept a dialog too.
    QCOMPARE(flags & Qt::WindowType_Mask, Qt::Window);
    QVERIFY(flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(flags.testFlag(Qt::WindowSystemMenuHint));
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
}

void FormsTest::opensAtItsDesignedPosition() {
    MainLikeForm form;
    form.Show();
    QVERIFY(QTest::qWaitForWindowExposed(vcl_qt::qt_widget(form)));
    // The stored position is that of the frame's corner, title bar included, not of the client
    // area.
    QCOMPARE(vcl_qt::qt_widget(form)->frameGeometry().topLeft(), QPoint(473, 257));
}

void FormsTest::escDoesNotCloseAFormWithoutCancelButton() {
    MainLikeForm form;
    form.Show();
    QVERIFY(QTest::qWaitForWindowExposed(vcl_qt::qt_widget(form)));
    // Sends Esc through a child that has the focus, as when a user has been working the scroll
    // bar.
    widget_of(form, "ScrollBarSpeed")->setFocus();
    press_key(form, Qt::Key_Escape);
    press_key(form, Qt::Key_Escape, Qt::KeypadModifier);
    QCoreApplication::processEvents();
    QVERIFY(form.Visible());
}

void FormsTest::closeRequestClosesAModelessForm() {
    MainLikeForm form;
    form.Show();
    QVERIFY(QTest::qWaitForWindowExposed(vcl_qt::qt_widget(form)));
    request_close(form);
    QTRY_VERIFY(!form.Visible());
}

// As the program's main window: its close box ends the application's
// message loop.
void FormsTest::closingTheMainWindowEndsTheApplication() {
    Application->CreateForm(MainLike);
    // A copy for the timer's lambda and the last check. It stays valid until cleanup() destroys
    // the form after the test.
    MainLikeForm* form = MainLike;
    bool timedOut = false;
    // Set up before Run(), which blocks. The timer fires only once events are processed, so the
    // close request comes from inside the message loop.
    QTimer::singleShot(0, [form] {
        QVERIFY(QTest::qWaitForWindowExposed(vcl_qt::qt_widget(*form)));
        request_close(*form);
    });
    QTimer guard;
    guard.setSingleShot(true);
    // Keeps a failure from hanging the test. If the window is never exposed, the lambda above
    // returns without a close request, and only this exit ends Run(); the flag tells that end from
    // the expected one.
    connect(&guard, &QTimer::timeout, [&timedOut] {
        timedOut = true;
        QCoreApplication::exit(1);
    });
    guard.start(30000);
    Application->Run();
    QVERIFY(!timedOut);
    QVERIFY(!form->Visible());
}

PENRELAY_VCL_TEST_MAIN(FormsTest)
#include "forms_test.moc"
